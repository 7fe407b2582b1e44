// The gallery demo: every standard control on one form, one tab per family, each wired to a
// handler that says what happened in the status line. The "Live" tab shows what goes beyond a
// click and its answer: a clock the module pushes down the page's event channel, an upload and
// the way to the other demos and to a direct-API endpoint.
#include "galleryForm.h"

#include "vorna/vnApp.h"

VORNA_EXPORT TForm* vnLoad(const QString&, void*, TApplication*, TScreen*)
{
    return new TForm1(nullptr);
}
