// The input controls against hostile clients: values no page of theirs would send (a radio index
// outside the items, a spin value that is no whole number or lies outside MinValue..MaxValue, a
// switch state that is not a boolean) change nothing, run no handler, and are answered with the
// control's state again; the instance keeps working afterwards.
#include "e2eServer.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

std::string event(long long AHandle, const std::string& AControl, const std::string& AEvent, const std::string& AValue)
{
    return "{\"m\":\"event\",\"i\":" + std::to_string(AHandle) + ",\"c\":\"" + AControl + "\",\"v\":\"" + AValue
        + "\",\"e\":\"" + AEvent + "\"}";
}

struct THostileInputCase
{
    const char* Control;
    const char* Event;
    std::string Value;
    std::string Resent;  // a statement the answer sends again
};

} // namespace

TEST(HostileInputControls, ValuesOutsideTheControlChangeNothingAndSendItsStateAgain)
{
    TE2EFolder folder;
    const QDir renderers(QStringLiteral(VN_STANDARD_VCLS_DIR));
    for (const QString& file : renderers.entryList({QStringLiteral("*.dll")}, QDir::Files))
        ASSERT_TRUE(QFile::copy(renderers.filePath(file), folder.Path() + QLatin1String("vcls/") + file));
    ASSERT_TRUE(QFile::copy(QStringLiteral(VN_INPUT_APP), folder.Path() + QLatin1String("apps/inputcontrols.dll")));
    TE2EServer server(folder.Path());
    ASSERT_TRUE(server.Start()) << server.Log().toStdString();

    const THttpReply page = server.Get("/inputcontrols");
    ASSERT_EQ(page.Status, 200);
    const long long id = vnE2EClientIdOf(page.Body);
    ASSERT_GT(id, 0);

    const std::string radio = " this.radiogroupsize__idx=0;";
    const std::string spin = " this.spineditcount__val=3;";
    const std::string toggle = " this.toggleswitchwifi__on=false;";
    const std::vector<THostileInputCase> cases = {
        {"radiogroupsize", "onclick", "4", radio},
        {"radiogroupsize", "onclick", "-1", radio},
        {"radiogroupsize", "onclick", "1e0", radio},
        {"radiogroupsize", "onclick", "4294967297", radio},
        {"radiogroupsize", "onclick", "", radio},
        {"radiogroupsize", "onchange", "%u0039", radio},  // escaped "9"
        {"spineditcount", "onchange", "21", spin},
        {"spineditcount", "onchange", "0", spin},
        {"spineditcount", "onchange", "-2147483649", spin},
        {"spineditcount", "onchange", "3.5", spin},
        {"spineditcount", "onchange", "undefined", spin},
        {"spineditcount", "onchange", "", spin},
        {"spineditcount", "onchange", std::string(5000, '9'), spin},
        {"toggleswitchwifi", "onclick", "1", toggle},
        {"toggleswitchwifi", "onclick", "on", toggle},
        {"toggleswitchwifi", "onclick", "TRUE", toggle},
        {"toggleswitchwifi", "onclick", "null", toggle},
        {"toggleswitchwifi", "onclick", "", toggle},
        {"toggleswitchwifi", "onchange", std::string(3000, 't'), toggle},
    };
    for (const THostileInputCase& c : cases) {
        SCOPED_TRACE(std::string(c.Control) + " " + c.Event + " " + c.Value.substr(0, 40));
        const THttpReply answer = server.Post("/vorna/post", event(id, c.Control, c.Event, c.Value));
        ASSERT_EQ(answer.Status, 200);
        EXPECT_EQ(answer.Body.find("labelstatus__cap"), std::string::npos) << answer.Body;  // no handler ran
        EXPECT_NE(answer.Body.find(c.Resent), std::string::npos) << answer.Body.substr(0, 400);
    }

    // The instance works on: real values still reach the handlers.
    THttpReply answer = server.Post("/vorna/post", event(id, "radiogroupsize", "onclick", "3"));
    EXPECT_NE(answer.Body.find("this.labelstatus__cap=\\\"Size: Huge\\\";"), std::string::npos) << answer.Body;
    answer = server.Post("/vorna/post", event(id, "spineditcount", "onchange", "20"));
    EXPECT_NE(answer.Body.find("this.labelstatus__cap=\\\"Count: 20\\\";"), std::string::npos) << answer.Body;
    answer = server.Post("/vorna/post", event(id, "toggleswitchwifi", "onclick", "true"));
    EXPECT_NE(answer.Body.find("this.labelstatus__cap=\\\"Wi-Fi: on\\\";"), std::string::npos) << answer.Body;
}
