// The common controls against hostile clients: values no page of theirs would send (a tab index
// outside the pages, a slider position outside Min..Max, a date that does not parse, a grid cell
// outside the grid or on its fixed part, a menu item that does not exist or is disabled) change
// nothing, run no handler, and are answered with the control's state again (menus, whose page
// state a click never changes, with an empty update); the instance keeps working afterwards.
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

struct THostileCase
{
    const char* Control;
    const char* Event;
    std::string Value;
    std::string Resent;  // a statement the answer sends again; empty: the answer is an empty update
};

} // namespace

TEST(HostileControls, ValuesOutsideTheControlChangeNothingAndSendItsStateAgain)
{
    TE2EFolder folder;
    const QDir renderers(QStringLiteral(VN_STANDARD_VCLS_DIR));
    for (const QString& file : renderers.entryList({QStringLiteral("*.dll")}, QDir::Files))
        ASSERT_TRUE(QFile::copy(renderers.filePath(file), folder.Path() + QLatin1String("vcls/") + file));
    ASSERT_TRUE(QFile::copy(QStringLiteral(VN_COMMON_APP), folder.Path() + QLatin1String("apps/common.dll")));
    TE2EServer server(folder.Path());
    ASSERT_TRUE(server.Start()) << server.Log().toStdString();

    const THttpReply page = server.Get("/common");
    ASSERT_EQ(page.Status, 200);
    const long long id = vnE2EClientIdOf(page.Body);
    ASSERT_GT(id, 0);

    const std::string tab = " this.pagecontrol1__act=\\\"0\\\";";
    const std::string slider = " this.trackbar1__pos=0;";
    const std::string date = " this.datetimepicker1__val=\\\"2026-03-10\\\";";
    const std::string grid = " this.stringgrid1__top=1;";
    const std::vector<THostileCase> cases = {
        {"pagecontrol1", "onchange", "2", tab},
        {"pagecontrol1", "onchange", "-1", tab},
        {"pagecontrol1", "onchange", "1e0", tab},
        {"pagecontrol1", "onchange", "4294967297", tab},
        {"trackbar1", "onchange", "21", slider},
        {"trackbar1", "onchange", "-2147483648", slider},
        {"trackbar1", "onchange", "0x10", slider},
        {"trackbar1", "onchange", "%u0031%u0030%u0030", slider},  // escaped "100"
        {"datetimepicker1", "onchange", "2026-02-30", date},
        {"datetimepicker1", "onchange", "not a date", date},
        {"datetimepicker1", "onchange", "", date},
        {"datetimepicker1", "onchange", std::string(5000, '9'), date},
        {"stringgrid1", "onselectcell", "5,1", grid},
        {"stringgrid1", "onselectcell", "1,2001", grid},
        {"stringgrid1", "onselectcell", "0,7", grid},  // the fixed column
        {"stringgrid1", "onselectcell", "1", grid},
        {"stringgrid1", "onsetedittext", "1,0,header", grid},  // the fixed row
        {"stringgrid1", "onsetedittext", "-1,5,x", grid},
        {"stringgrid1", "onsetedittext", "2,3", grid},
        {"stringgrid1", "ontopleft", "2001,1", grid},
        {"stringgrid1", "ontopleft", "0,1", grid},
        {"stringgrid1", "ontopleft", "1,9", grid},
        {"radiosmall", "onclick", "false", " this.radiosmall__chk=true;"},
        {"mainmenu1", "onclick", "8", ""},
        {"mainmenu1", "onclick", "-1", ""},
        {"mainmenu1", "onclick", "4", ""},  // the separator
        {"mainmenu1", "onclick", "5", ""},  // Exit, disabled
        {"mainmenu1", "onclick", "about", ""},
        {"popupmenu1", "onclick", "2", ""},
    };
    for (const THostileCase& c : cases) {
        SCOPED_TRACE(std::string(c.Control) + " " + c.Event + " " + c.Value.substr(0, 40));
        const THttpReply answer = server.Post("/vorna/post", event(id, c.Control, c.Event, c.Value));
        ASSERT_EQ(answer.Status, 200);
        EXPECT_EQ(answer.Body.find("labelstatus__cap"), std::string::npos) << answer.Body;  // no handler ran
        if (c.Resent.empty())
            EXPECT_EQ(answer.Body, "{\"m\":\"update\",\"o\":\"\"}");
        else
            EXPECT_NE(answer.Body.find(c.Resent), std::string::npos) << answer.Body.substr(0, 400);
    }

    // The instance works on: real values still reach the handlers.
    THttpReply answer = server.Post("/vorna/post", event(id, "trackbar1", "onchange", "7"));
    EXPECT_NE(answer.Body.find("this.labelstatus__cap=\\\"Slider: 7\\\";"), std::string::npos) << answer.Body;
    answer = server.Post("/vorna/post", event(id, "mainmenu1", "onclick", "3"));
    EXPECT_NE(answer.Body.find("this.labelstatus__cap=\\\"Menu: Report 2026\\\";"), std::string::npos) << answer.Body;
    answer = server.Post("/vorna/post", event(id, "stringgrid1", "onsetedittext", "2,1,a,b"));
    EXPECT_NE(answer.Body.find("this.labelstatus__cap=\\\"Edited: 2,1=a,b\\\";"), std::string::npos) << answer.Body;
    EXPECT_NE(answer.Body.find("this.stringgrid1__c1_2=\\\"a,b\\\";"), std::string::npos) << answer.Body;
}
