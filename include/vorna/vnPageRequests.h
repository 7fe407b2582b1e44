/// \file
/// What an application asks of its page, written as what it means instead of the property
/// channel member that carries it (vorna/vnPropertyChannel.h). Header-only: an application module
/// needs nothing but the component class library.
///
/// \code
/// Button1->OnClick = [this](TObject*) {
///     vnQueueScript(this, "this.$message('Saved');");
/// };
/// \endcode
///
/// Threading: call these on the host's one thread (inside an event handler or a timer), never
/// from a thread of the module's own.
#pragma once

#include "vnForms.h"

#include <QString>

/// Runs the script in the browser after the answer to the current message (or from the page's
/// mounted section when the page is built or re-rendered next). Scripts queued one after another
/// run in that order.
inline void vnQueueScript(TCustomForm* AForm, const QString& AScript)
{
    AForm->SetHelpFile(AForm->HelpFile() + AScript);
}

/// The answer to the current message rebuilds the whole page instead of sending what changed.
inline void vnRequestFullRender(TCustomForm* AForm)
{
    AForm->SetDockSite(true);
}

/// The control's state statements are sent with the next answer even when they did not change.
/// (On a form the same member means something else: its next state collection is skipped.)
inline void vnResendState(TControl* AControl)
{
    AControl->SetParentCustomHint(false);
}
