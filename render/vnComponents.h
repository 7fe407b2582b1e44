/// \file
/// Names and class tests of components, and finding a live form by its window handle.
#pragma once

#include <QString>
#include <QtGlobal>

class QMetaObject;
class QObject;
class TComponent;
class TCustomForm;

/// True for an object of class TForm1 (letter case aside): the class of every application's
/// main form.
bool vnIsMainFormClass(const QObject* AObject);
/// The owner's Name followed by "__", unless the component has no owner or is owned by an
/// application's main form (class TForm1): then the empty text.
QString vnOwnerPrefix(const TComponent* AComponent);
/// vnOwnerPrefix + Name, lower-cased: the name under which the browser addresses a control.
QString vnFullName(const TComponent* AComponent);
/// The live form whose window handle is AHandle; nullptr for a negative or unknown handle.
TCustomForm* vnFindForm(qint64 AHandle);

/// True when the component's class publishes a property of that name.
bool vnHasProp(const TComponent* AComponent, const char* AProp);
/// A form: its class publishes both WindowState and PrintScale.
bool vnIsForm(const TComponent* AComponent);
/// Walking up from the parent class, TWinControl comes before TControl, TComponent and
/// TGraphicControl.
bool vnIsWindowed(const TComponent* AComponent);

/// vnHasProp for a class.
bool vnClassHasProp(const QMetaObject* AClass, const char* AProp);
bool vnClassIsForm(const QMetaObject* AClass);        ///< vnIsForm for a class
bool vnClassIsWindowed(const QMetaObject* AClass);    ///< vnIsWindowed for a class
