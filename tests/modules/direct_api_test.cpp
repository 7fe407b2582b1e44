// Direct-API calls: one text in, one text out, the module loaded only for the call.
#include "modules_test_kit.h"
#include "vnDirectApi.h"

using modtest::TProgramFolder;

class DirectApi : public TProgramFolder
{
protected:
    void SetUp() override
    {
        TProgramFolder::SetUp();
        install("modtest_v7", "api.dll");
        install("modtest_v3", "Sub/Api.dll");
        install("modtest_noexport", "noexport.dll");
        install("modtest_v0", "../outside.dll");
    }
};

TEST_F(DirectApi, AnswersAndFailures)
{
    using O = TVNDirectOutcome;
    const struct {
        const char* module;
        const char* argument;
        O outcome;
        const char* text;
    } cases[] = {
        {"api.dll", "hello", O::Answered, "v7:hello"},
        {"API.DLL", "", O::Answered, "v7:"},
        {"sub\\api.dll", "x=1", O::Answered, "v3:x=1"},
        {"api.dll", "null", O::Answered, ""},
        {"missing.dll", "hello", O::NoLibrary, "no library"},
        {"../outside.dll", "hello", O::NoLibrary, "no library"},
        {"noexport.dll", "hello", O::NoExport, "no library"},
        {"api.dll", "throw std", O::Failed, ""},
        {"api.dll", "throw other", O::Failed, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.module) + " " + c.argument);
        const TVNDirectAnswer answer = vnCallDirect(c.module, c.argument);
        EXPECT_EQ(answer.outcome, c.outcome);
        EXPECT_EQ(answer.text, QString::fromUtf8(c.text));
        EXPECT_EQ(answer.contentType, QString());
    }
    // Nothing stays loaded after a call, whatever happened in it.
    for (const char* file : {"api.dll", "Sub/Api.dll", "noexport.dll"})
        EXPECT_FALSE(vnModuleFileHeld(inApps(file))) << file;
}

TEST_F(DirectApi, TextCrossesTheBoundaryAsUtf16)
{
    const QString text = QStringLiteral("数据 \"quoted\" é 😀");
    EXPECT_EQ(vnCallDirect("api.dll", text).text, QStringLiteral("v7:") + text);
}

TEST_F(DirectApi, JsonMarkSetsTheContentType)
{
    const TVNDirectAnswer json = vnCallDirect("api.dll", "a=1&json=1");
    EXPECT_EQ(json.outcome, TVNDirectOutcome::Answered);
    EXPECT_EQ(json.contentType, "application/json");

    // The probed text may differ from the argument (the body of a WeChat call, for example).
    EXPECT_EQ(vnCallDirect("api.dll", "{\"data\":\"\"}", "json=1").contentType, "application/json");
    EXPECT_EQ(vnCallDirect("api.dll", "json=1", "plain").contentType, QString());

    // No answer, no JSON content type.
    EXPECT_EQ(vnCallDirect("missing.dll", "json=1").contentType, QString());
    EXPECT_EQ(vnCallDirect("api.dll", "throw std", "json=1").contentType, QString());
}

TEST_F(DirectApi, AFailedCallLeavesTheModulesCallable)
{
    using O = TVNDirectOutcome;
    const struct {
        const char* module;
        const char* argument;
        O outcome;
    } failures[] = {
        {"api.dll", "throw std", O::Failed},
        {"api.dll", "throw other", O::Failed},
        {"noexport.dll", "", O::NoExport},
    };
    for (const auto& c : failures) {
        SCOPED_TRACE(std::string(c.module) + " " + c.argument);
        EXPECT_EQ(vnCallDirect(c.module, c.argument).outcome, c.outcome);
        EXPECT_FALSE(vnModuleFileHeld(inApps(c.module)));
        // The failure is over with the call: the same and other modules answer the next one.
        const TVNDirectAnswer next = vnCallDirect("api.dll", "again");
        EXPECT_EQ(next.outcome, O::Answered);
        EXPECT_EQ(next.text, QStringLiteral("v7:again"));
    }
}
