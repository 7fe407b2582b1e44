/// \file
/// The contract of an application module (a ".dll" file in the program's apps/ folder).
///
/// An application module exports vnLoad, which creates the application's main form for one
/// browser client; a direct-API module exports vnDirectInteraction instead (one text in, one text
/// out, no form). Modules in publics/ export vnLoad too and are called once at start.
///
/// Host and modules share one C++ runtime, one heap and the component class library (libvornavcl),
/// so QString values and objects cross the module boundary freely. A module must be built against
/// the same library as the host (vorna_add_app from the Vorna CMake package does that) and must
/// not register types in Qt's type registry (qRegisterMetaType): the registry would keep pointers
/// into the module after it is unloaded. The classes' own property types are registered by the
/// library.
///
/// A minimal application module:
///
/// \code
/// #include <vorna/vnApp.h>
/// #include <vnVcl.h>
///
/// class TForm1 : public TForm {
///   Q_OBJECT
/// public:
///   explicit TForm1(TComponent* AOwner = nullptr) : TForm(AOwner) {
///     SetName("Form1");
///     SetCaption("Hello");
///     Button1 = vnCreate<TButton>(this, this, "Button1");
///     Button1->SetCaption("Press");
///     Button1->OnClick = [this](TObject*) { SetCaption("Pressed"); };
///   }
///   TButton* Button1;
/// };
///
/// VORNA_EXPORT TForm* vnLoad(const QString& AParams, void* AConnection,
///                            TApplication* AApplication, TScreen* AScreen)
/// {
///   return new TForm1(nullptr);
/// }
///
/// #include "main.moc"   // when TForm1 is declared in a .cpp file
/// \endcode
///
/// Rules for vnLoad:
/// - AParams: the JSON text of the host's database-handle document ({"db":[...]}); document
///   requests add an "app" object with "name" and "params" (the query parameters).
/// - AConnection: the native client handle of one pooled database connection of the first
///   database account (a sqlite3* or PGconn*, ...), or nullptr (public modules, no account).
/// - AApplication, AScreen: the host's application and screen objects (the same objects that
///   Application() and Screen() return inside the process).
/// - Result: the new main form, of class TForm1, created without owner. The host frees it (with
///   Free()) when the instance expires; the module never frees it. nullptr makes the creation fail.
/// - Exceptions may leave vnLoad; the host catches them.
///
/// The main window's operations that modules may call: Application()->AddDebugMsg(text),
/// Application()->SendWMMsg(text), Application()->SendMsgToForm(handle, script) (pushes the script
/// down the server-sent event channel of the instance with that window handle).
///
/// Threading: the host calls every export on its one thread (the Qt event loop's); a module that
/// starts threads of its own must not touch forms, controls or host functions from them.
#pragma once

#include <QString>

class TForm;
class TApplication;
class TScreen;

#ifndef VORNA_EXPORT
/// Declares an export of a module: C linkage, visible outside the module.
#define VORNA_EXPORT extern "C" __attribute__((visibility("default")))
#endif

/// vnLoad(module parameters, connection handle, application object, screen object) -> main form.
using TVNLoad = TForm* (*)(const QString& AParams, void* AConnection, TApplication* AApplication,
                           TScreen* AScreen);

/// vnDirectInteraction(zero-terminated UTF-16 text) -> zero-terminated UTF-16 text.
/// The returned pointer belongs to the module and must stay valid until the module's next call or
/// its unload; the host copies the text at once. vnKeepDirectResult below does that bookkeeping.
/// When the text the module received contains "json=1", the host answers "application/json".
using TVNDirectInteraction = const char16_t* (*)(const char16_t* AIn);

/// The export of an application module (and of a public module): creates the main form for one
/// browser client. The rules for its arguments and result are in the file's description above.
VORNA_EXPORT TForm* vnLoad(const QString& AParams, void* AConnection, TApplication* AApplication,
                           TScreen* AScreen);
/// The export of a direct-API module: one request text in, one answer text out, no form (see
/// TVNDirectInteraction for who owns the result).
VORNA_EXPORT const char16_t* vnDirectInteraction(const char16_t* AIn);

// Helpers for direct-API modules (compiled into the module: each module keeps its own result).

/// The request text vnDirectInteraction received, as a QString (empty for nullptr).
inline QString vnDirectArgument(const char16_t* AIn)
{
  return AIn ? QString::fromUtf16(AIn) : QString();
}

/// Keeps a copy of the answer in the module until the next call and returns the pointer
/// vnDirectInteraction hands back: `return vnKeepDirectResult(answer);`
inline const char16_t* vnKeepDirectResult(const QString& AResult)
{
  static QString kept;
  kept = AResult;
  return reinterpret_cast<const char16_t*>(kept.utf16());
}
