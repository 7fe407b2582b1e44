// The orders demo against hostile clients, on the real server with its SQLite account: search
// texts and order fields written to reach the SQL stay plain values, over-long texts are cut,
// bad amounts are refused with their message, grid rows outside the grid are refused, and the
// dialog's buttons do nothing unless the dialog is up (and the list's buttons nothing while it is).
#include "e2eServer.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <cctype>
#include <cstdio>

#include <gtest/gtest.h>

namespace {

const std::string kEmptyUpdate = "{\"m\":\"update\",\"o\":\"\"}";

// An ASCII value as the page sends it: JavaScript's escape().
std::string escaped(const std::string& AText)
{
    static const std::string plain = "@*_+-./";
    std::string out;
    char hex[4];
    for (const unsigned char c : AText) {
        if (std::isalnum(c) || plain.find(char(c)) != std::string::npos) {
            out.push_back(char(c));
        } else {
            std::snprintf(hex, sizeof(hex), "%%%02X", c);
            out += hex;
        }
    }
    return out;
}

// An event message as the page posts it: the value escaped, then the whole message once more.
std::string event(long long AHandle, const std::string& AControl, const std::string& AEvent, const std::string& AValue)
{
    return escaped("{\"m\":\"event\",\"i\":" + std::to_string(AHandle) + ",\"c\":\"" + AControl + "\",\"v\":\""
        + escaped(AValue) + "\",\"e\":\"" + AEvent + "\"}");
}

// The statement that sets a label's caption, as it stands in an answer's body.
std::string caption(const std::string& ALabel, const std::string& AText)
{
    return "this." + ALabel + "__cap=\\\"" + AText + "\\\";";
}

class HostileOrders : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const QString program = QStringLiteral(VN_PROGRAM_DIR);
        const QDir renderers(program + QLatin1String("/vcls"));
        for (const QString& file : renderers.entryList({QStringLiteral("*.dll")}, QDir::Files))
            ASSERT_TRUE(QFile::copy(renderers.filePath(file), FFolder.Path() + QLatin1String("vcls/") + file));
        ASSERT_TRUE(QFile::copy(program + QLatin1String("/apps/orders.dll"), FFolder.Path() + QLatin1String("apps/orders.dll")));
        FFolder.WriteFile(QStringLiteral("config.json"),
                          R"({"database":[{"name":"demo","secret":0,"string":"DriverID=SQLite;Database=orders.db",)"
                          R"("enabled":1,"remark":"","params":[]}]})");
        FServer = std::make_unique<TE2EServer>(FFolder.Path());
        ASSERT_TRUE(FServer->Start()) << FServer->Log().toStdString();
        const THttpReply page = FServer->Get("/orders");
        ASSERT_EQ(page.Status, 200);
        FId = vnE2EClientIdOf(page.Body);
        ASSERT_GT(FId, 0);
        ASSERT_NE(page.Body.find("5 orders"), std::string::npos);
    }

    std::string send(const std::string& AControl, const std::string& AEvent, const std::string& AValue)
    {
        const THttpReply answer = FServer->Post("/vorna/post", event(FId, AControl, AEvent, AValue));
        EXPECT_EQ(answer.Status, 200);
        return answer.Body;
    }

    std::string search(const std::string& AText) { return send("editsearch", "onchange", AText); }
    std::string click(const std::string& AButton) { return send(AButton, "onclick", ""); }

    TE2EFolder FFolder;
    std::unique_ptr<TE2EServer> FServer;
    long long FId = 0;
};

} // namespace

TEST_F(HostileOrders, SearchTextIsAValueNeverSql)
{
    struct TCase
    {
        std::string Text;
        std::string Count;
    };
    const std::vector<TCase> cases = {
        {"x' OR '1'='1", "0 orders found"},
        {"') OR 1=1 --", "0 orders found"},
        {"%", "0 orders found"},        // no wildcard: no order has a "%"
        {"_", "0 orders found"},
        {"!", "0 orders found"},        // the pattern's own escape character
        {std::string(5000, 'a'), "0 orders found"},  // cut to the edit's length
        {"lamp", "1 order found"},
        {"  ", "5 orders"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Text.substr(0, 40));
        // An answer carries what changed: first a search with another count.
        search(c.Count == "1 order found" ? " " : "lamp");
        const std::string answer = search(c.Text);
        EXPECT_NE(answer.find(caption("labelcount", c.Count)), std::string::npos) << answer.substr(0, 400);
    }
}

TEST_F(HostileOrders, OrderFieldsAreCheckedAndStoredAsTheyAre)
{
    // The dialog's buttons do nothing while it is not up.
    EXPECT_EQ(click("buttonsave"), kEmptyUpdate);
    EXPECT_EQ(click("buttonconfirmdelete"), kEmptyUpdate);

    EXPECT_NE(click("buttonadd").find("panelshade__vis=true"), std::string::npos);
    // Nor do the list's buttons while it is.
    EXPECT_EQ(click("buttonadd"), kEmptyUpdate);
    EXPECT_EQ(click("buttondelete"), kEmptyUpdate);
    EXPECT_EQ(click("buttonedit"), kEmptyUpdate);

    send("editcustomer", "onchange", "Robert'); DROP TABLE orders; --");
    send("edititem", "onchange", std::string(3000, 'i'));  // cut to 100
    struct TCase
    {
        std::string Amount;
        std::string Error;
    };
    const std::vector<TCase> refused = {
        {"1e308", "The amount must be a number, like 12.50."},
        {"NaN", "The amount must be a number, like 12.50."},
        {"12; DELETE FROM orders", "The amount must be a number, like 12.50."},
        {"-0.5", "The amount cannot be negative."},
        {std::string(5000, '9'), "The amount must be below 1000000000."},  // cut to 20 digits
        {"0.001", "At most two decimals."},
    };
    for (const TCase& c : refused) {
        SCOPED_TRACE(c.Amount.substr(0, 40));
        // An answer carries what changed: first an empty amount, with its own message.
        send("editamount", "onchange", "");
        EXPECT_NE(click("buttonsave").find(caption("labelamounterror", "Enter the amount.")), std::string::npos);
        send("editamount", "onchange", c.Amount);
        const std::string answer = click("buttonsave");
        EXPECT_NE(answer.find(caption("labelamounterror", c.Error)), std::string::npos) << answer.substr(0, 400);
        EXPECT_EQ(answer.find("labelcount__cap"), std::string::npos);  // nothing written, the list as it was
    }
    send("editamount", "onchange", "12");
    const std::string saved = click("buttonsave");
    EXPECT_NE(saved.find(caption("labelstatus", "Order added.")), std::string::npos) << saved.substr(0, 400);
    EXPECT_NE(saved.find(caption("labelcount", "6 orders")), std::string::npos) << saved.substr(0, 400);
    EXPECT_NE(saved.find("this.stringgrid1__c6_2=\\\"" + std::string(100, 'i') + "\\\";"), std::string::npos);

    // The table is still there and holds the text literally.
    EXPECT_NE(search("drop table").find(caption("labelcount", "1 order found")), std::string::npos);
    EXPECT_NE(search(" ").find(caption("labelcount", "6 orders")), std::string::npos);
}

TEST_F(HostileOrders, RowsOutsideTheGridAreRefused)
{
    for (const std::string value : {"1,999999", "1,0", "1,-1", "99,1", "1,2147483648", "x,y"}) {
        SCOPED_TRACE(value);
        const std::string answer = send("stringgrid1", "onselectcell", value);
        EXPECT_NE(answer.find("this.stringgrid1__row=1;"), std::string::npos) << answer.substr(0, 400);  // sent again
        EXPECT_EQ(answer.find("labelstatus__cap"), std::string::npos);
    }
    EXPECT_TRUE(FServer->WaitForLog(QStringLiteral("event refused by stringgrid1")));
    // The selection stayed on a real order: Delete asks about order 1.
    const std::string answer = click("buttondelete");
    EXPECT_NE(answer.find(caption("labelconfirm", "Delete order #1 (Alice Martin, Desk lamp)?")), std::string::npos)
        << answer.substr(0, 400);
}
