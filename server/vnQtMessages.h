// Qt's own diagnostics ("XDG_RUNTIME_DIR not set", platform plug-in remarks) are not the
// operator's business on a terminal: they go to the debug log like every other line. Critical
// and fatal messages still reach standard error; VORNA_DEBUG=1 shows them all there.
#pragma once

// Installs the message handler; call before the application object is created.
void vnRouteQtMessages();
