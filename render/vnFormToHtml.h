// The page generator: one live form instance -> the complete HTML page text, with the
// placeholders ([!caption!], [!handle!], [!shuntflag!], [!resource!]) and the section markers
// left for the page assembly to fill and cut.
#pragma once

#include <QString>

#include <string>

class TCustomForm;

// Walks the form's controls through their renderer modules and builds the page as UTF-8, the
// form it is sent in. Every line is trimmed and followed by CR LF. An error of a control lying
// directly on the form (or of a main menu or timer it owns) reaches the caller as EVnRenderError.
std::string vnFormToHtmlUtf8(TCustomForm* AForm);
// The same into APage, whose storage is reused (its text is replaced; empty after an error).
void vnFormToHtmlUtf8(TCustomForm* AForm, std::string& APage);
// The same page as text.
QString vnFormToHtml(TCustomForm* AForm);
