// Helpers of the renderer tests: the real renderer table, event messages, action lists, and the
// checks of a page with node (script syntax) and Vue's template compiler.
#pragma once

#include "vclsTestForms.h"

#include "vnBasePrivate.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <utility>
#include <vector>
#include <gtest/gtest.h>

// Loads the program folder's vcls/ once for the test program.
void useStandardRenderers();

// {"m":"event","i":<handle>,"c":<full name>,"v":escape(value),"e":event} for a component.
QString eventMessage(TComponent* AComponent, const QString& AEvent, const QString& AValue);
// Calls the component's renderer module with that message (the form module for forms).
void sendEvent(TComponent* AComponent, const QString& AEvent, const QString& AValue = QString());

// The statements that vnGetAction of the component's module returns.
QStringList actionsOf(TComponent* AComponent);
// The statements of the form's update after the change: the difference of two collections.
QString updateAfter(TCustomForm* AForm, const std::function<void()>& AChange);
// A property change and the texts its update must and must not hold.
struct TVclsStateCase
{
    const char* Name;
    std::function<void(TForm1*)> Change;
    QStringList Expected;  // texts that the update holds
    QStringList Absent;    // texts it must not hold
};

// An event a browser sends to a control, and what it must leave on the form.
struct TVclsEventCase
{
    const char* Name;
    std::function<TComponent*(TForm1*)> Target;
    const char* Event;
    QString Value;
    std::function<void(TForm1*)> Check;
    bool Refused = false;  // the control's state is sent again
};

// Each case on a new TForm1 (AForm is replaced).
void runStateCases(TForm1*& AForm, const std::vector<TVclsStateCase>& ACases);
void runEventCases(TForm1*& AForm, const std::vector<TVclsEventCase>& ACases);


// Form states that reach every branch of the renderers' output: texts that need escaping,
// fonts, colours, alignments, disabled and hidden controls, hint styles and attributes,
// sub-forms and names, handlers and markup switches. Each applies its change to a new TForm1.
using TVclsFormState = std::pair<const char*, std::function<void(TForm1*)>>;
std::vector<TVclsFormState> vclsFormStates();

// The page with its placeholders filled as the page assembly does.
QString fillPlaceholders(const QString& APage);
// The text of the inline <script> blocks.
QString inlineScripts(const QString& APage);
// The app frame: from <div id="app" to its end marker, as Vue compiles it in the browser.
QString appTemplate(const QString& APage);
// node --check on the script; the error text on failure.
bool scriptParses(const QString& AScript, QString* AError);
// Vue 2's template compiler (development build) on the template; the warnings on failure.
// False with AError "skip" when node_modules holds no Vue.
bool templateCompiles(const QString& ATemplate, QString* AError);

class VclsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        useStandardRenderers();
        Form = new TForm1(nullptr);
    }
    void TearDown() override { delete Form; }

    TForm1* Form = nullptr;
};
