// The list controls against hostile clients: values no page of theirs would send (a splitter size
// outside MinSize..the parent, an item or row index outside the list, a tick on a disabled item,
// a day that does not parse or lies outside MinDate..MaxDate, a tree node number that names no
// node or a node hidden under a collapsed one) change nothing, run no handler, and are answered
// with the control's state again; the instance keeps working afterwards.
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
    std::string Resent;  // a statement the answer sends again
};

class HostileListControls : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const QDir renderers(QStringLiteral(VN_STANDARD_VCLS_DIR));
        for (const QString& file : renderers.entryList({QStringLiteral("*.dll")}, QDir::Files))
            ASSERT_TRUE(QFile::copy(renderers.filePath(file), Folder.Path() + QLatin1String("vcls/") + file));
        ASSERT_TRUE(QFile::copy(QStringLiteral(VN_LIST_APP), Folder.Path() + QLatin1String("apps/listcontrols.dll")));
        Server = std::make_unique<TE2EServer>(Folder.Path());
        ASSERT_TRUE(Server->Start()) << Server->Log().toStdString();
        const THttpReply page = Server->Get("/listcontrols");
        ASSERT_EQ(page.Status, 200);
        Id = vnE2EClientIdOf(page.Body);
        ASSERT_GT(Id, 0);
    }

    std::string post(const std::string& AControl, const std::string& AEvent, const std::string& AValue)
    {
        const THttpReply answer = Server->Post("/vorna/post", event(Id, AControl, AEvent, AValue));
        EXPECT_EQ(answer.Status, 200);
        return answer.Body;
    }

    TE2EFolder Folder;
    std::unique_ptr<TE2EServer> Server;
    long long Id = -1;
};

} // namespace

TEST_F(HostileListControls, ValuesOutsideTheControlChangeNothingAndSendItsStateAgain)
{
    const std::string bar = "this.splitter1__size=220;";
    const std::string checks = "this.checklistbox1__chk=[1];";
    const std::string day = "this.monthcalendar1__val=\\\"2026-03-10\\\";";
    const std::string tree = "this.treeview1__sel=0;";
    const std::string list = "this.listview1__idx=-1;";
    const std::vector<THostileCase> cases = {
        {"splitter1", "onmoved", "79", bar},  // below MinSize
        {"splitter1", "onmoved", "816", bar},  // the form is 900 wide: 900 - 5 - 80 at most
        {"splitter1", "onmoved", "-220", bar},
        {"splitter1", "onmoved", "4294967516", bar},
        {"splitter1", "onmoved", "2.2e2", bar},
        {"splitter1", "onmoved", "%u0039%u0039%u0039", bar},  // escaped "999"
        {"splitter1", "onmoved", "", bar},
        {"checklistbox1", "onclickcheck", "4,1", checks},
        {"checklistbox1", "onclickcheck", "-1,1", checks},
        {"checklistbox1", "onclickcheck", "3,1", checks},  // Cherries, disabled
        {"checklistbox1", "onclickcheck", "0,2", checks},
        {"checklistbox1", "onclickcheck", "0,1,1", checks},
        {"checklistbox1", "onclickcheck", "0", checks},
        {"checklistbox1", "onclickcheck", "99999999999,1", checks},
        {"checklistbox1", "onclick", "4", checks},
        {"monthcalendar1", "onchange", "2025-12-31", day},  // before MinDate
        {"monthcalendar1", "onchange", "2027-01-01", day},  // after MaxDate
        {"monthcalendar1", "onchange", "2026-02-30", day},
        {"monthcalendar1", "onchange", "2026-3-1", day},
        {"monthcalendar1", "onchange", "", day},
        {"monthcalendar1", "onchange", std::string(5000, '2'), day},
        {"treeview1", "onchange", "999", tree},
        {"treeview1", "onchange", "0", tree},
        {"treeview1", "onchange", "-1", tree},
        {"treeview1", "onchange", "p1", tree},  // the page's stand-in rows are never posted
        {"treeview1", "onchange", "3", tree},   // 2025, under collapsed nodes
        {"treeview1", "onchange", "9223372036854775808", tree},
        {"treeview1", "onexpanding", "2", tree},  // Reports, under collapsed Documents
        {"treeview1", "onexpanding", "99", tree},
        {"treeview1", "oncollapsing", "1", tree},  // not expanded
        {"listview1", "onclick", "300", list},
        {"listview1", "onclick", "-1", list},
        {"listview1", "onclick", "1.5", list},
        {"listview1", "ontop", "300", list},
        {"listview1", "ontop", "-20", list},
        {"listview1", "oncolumnclick", "3", list},
    };
    for (const THostileCase& c : cases) {
        SCOPED_TRACE(std::string(c.Control) + " " + c.Event + " " + c.Value.substr(0, 40));
        const std::string answer = post(c.Control, c.Event, c.Value);
        EXPECT_EQ(answer.find("statusbar1__pt"), std::string::npos) << answer.substr(0, 400);  // no handler ran
        EXPECT_NE(answer.find(c.Resent), std::string::npos) << answer.substr(0, 400);
    }

    // The instance works on: real values still reach the handlers.
    std::string answer = post("treeview1", "onexpanding", "1");
    EXPECT_NE(answer.find("Opened: Documents"), std::string::npos) << answer.substr(0, 400);
    answer = post("treeview1", "onchange", "3");
    EXPECT_EQ(answer.find("Node: 2025"), std::string::npos) << "Reports is still collapsed";
    answer = post("treeview1", "onchange", "5");
    EXPECT_NE(answer.find("Node: Letters"), std::string::npos) << answer.substr(0, 400);
    answer = post("listview1", "onclick", "299");
    EXPECT_NE(answer.find("Row: Row 299 (2093)"), std::string::npos) << answer.substr(0, 400);
    answer = post("splitter1", "onmoved", "815");
    EXPECT_NE(answer.find("Side: 815"), std::string::npos) << answer.substr(0, 400);
    answer = post("monthcalendar1", "onchange", "2026-12-31");
    EXPECT_NE(answer.find("Day: 2026-12-31"), std::string::npos) << answer.substr(0, 400);
    answer = post("checklistbox1", "onclickcheck", "0,1");
    EXPECT_NE(answer.find("Apples on, 2 ticked"), std::string::npos) << answer.substr(0, 400);
}

// Paging and selecting a long list answers with the window's rows only, never the whole list.
TEST_F(HostileListControls, ListAnswersStayBoundedByTheWindow)
{
    const std::string answer = post("listview1", "ontop", "280");
    EXPECT_NE(answer.find("this.listview1__r19=[\\\"Row 299\\\""), std::string::npos) << answer.substr(0, 400);
    EXPECT_EQ(answer.find("Row 279"), std::string::npos);
    EXPECT_LT(answer.size(), 4000u);
}
