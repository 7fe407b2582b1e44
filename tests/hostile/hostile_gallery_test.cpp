// The gallery demo against hostile clients, on the real server with the build's own modules: its
// direct-API endpoint checks every part of what it reads (length, keys, repeats, the count's form
// and range) and answers a refusal as JSON, on GET and POST alike, never echoing what it was sent; the clock a page starts dies
// with its form, so an expired instance leaves no timer behind that would run into freed code.
#include "e2eServer.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QThread>

#include <gtest/gtest.h>

namespace {

// A click as the page posts it (the message passed through escape(): only "{", "}", quotes,
// colons and commas need it here).
std::string click(long long AHandle, const std::string& AControl)
{
    return "%7B%22m%22%3A%22event%22%2C%22i%22%3A" + std::to_string(AHandle) + "%2C%22c%22%3A%22" + AControl +
           "%22%2C%22v%22%3A%22%22%2C%22e%22%3A%22onclick%22%7D";
}

QJsonObject jsonOf(const THttpReply& AReply)
{
    return QJsonDocument::fromJson(QByteArray::fromStdString(AReply.Body)).object();
}

class HostileGallery : public ::testing::Test
{
protected:
    void start(const QByteArray& AConfig)
    {
        const QString program = QStringLiteral(VN_PROGRAM_DIR);
        const QDir renderers(program + QLatin1String("/vcls"));
        for (const QString& file : renderers.entryList({QStringLiteral("*.dll")}, QDir::Files))
            ASSERT_TRUE(QFile::copy(renderers.filePath(file), FFolder.Path() + QLatin1String("vcls/") + file));
        for (const char* app : {"gallery.dll", "galleryapi.dll"})
            ASSERT_TRUE(QFile::copy(program + QLatin1String("/apps/") + QLatin1String(app),
                                    FFolder.Path() + QLatin1String("apps/") + QLatin1String(app)));
        FFolder.WriteFile(QStringLiteral("config.json"), AConfig);
        FServer = std::make_unique<TE2EServer>(FFolder.Path());
        ASSERT_TRUE(FServer->Start()) << FServer->Log().toStdString();
    }

    TE2EFolder FFolder;
    std::unique_ptr<TE2EServer> FServer;
};

} // namespace

TEST_F(HostileGallery, ApiChecksWhatItReadsAndAnswersJson)
{
    start("{}");
    struct TCase
    {
        std::string Query;  // sent as the query of a GET and as the body of a POST
        int Count;          // the answer's count; -1: refused
    };
    const std::vector<TCase> cases = {
        {"json=1&count=41", 42},
        {"json=1", 1},                                  // no count counts from 0
        {"count=0&json=1", 1},
        {"json=1&count=999999", 1000000},               // the largest count
        {"json=1&count=1000000", -1},                   // past it
        {"json=1&count=99999999999999999999", -1},      // would overflow
        {"json=1&count=-1", -1},
        {"json=1&count=+1", -1},
        {"json=1&count=1e3", -1},
        {"json=1&count=%31", -1},                       // encoded digits are not plain digits
        {"json=1&count=", -1},
        {"json=1&count", -1},
        {"json=1&count=1&count=2", -1},                 // repeated
        {"json=1&json=1&count=1", -1},
        {"json=1&total=1", -1},                         // unknown key
        {"json=1&count=1&" + std::string(400, 'a'), -1}, // too long to read
        {"json=1&%22%7D%7B=1", -1},
    };
    for (const TCase& c : cases) {
        for (const bool post : {false, true}) {
            SCOPED_TRACE((post ? "POST " : "GET ") + c.Query.substr(0, 60));
            const THttpReply reply = post ? FServer->Post("/galleryapi.dll", c.Query)
                                          : FServer->Get("/galleryapi.dll?" + c.Query);
            ASSERT_EQ(reply.Status, 200);
            // The host gives the JSON content type on the POST road; a GET answer is the same text.
            if (post)
                EXPECT_EQ(reply.Header("content-type").rfind("application/json", 0), 0u) << reply.Header("content-type");
            const QJsonObject answer = jsonOf(reply);
            if (c.Count < 0) {
                EXPECT_EQ(answer.value(QStringLiteral("ok")), QJsonValue(false)) << reply.Body;
                EXPECT_FALSE(answer.value(QStringLiteral("error")).toString().isEmpty()) << reply.Body;
                EXPECT_FALSE(answer.contains(QStringLiteral("count"))) << reply.Body;
                EXPECT_EQ(reply.Body.find("%22"), std::string::npos) << reply.Body;
                EXPECT_EQ(reply.Body.find("aaaa"), std::string::npos) << reply.Body;
            } else {
                EXPECT_EQ(answer.value(QStringLiteral("ok")), QJsonValue(true)) << reply.Body;
                EXPECT_EQ(answer.value(QStringLiteral("count")).toInt(), c.Count) << reply.Body;
                EXPECT_FALSE(answer.value(QStringLiteral("time")).toString().isEmpty()) << reply.Body;
            }
        }
    }
    // A body past the server's own bound never reaches the module; the server stays up.
    EXPECT_EQ(FServer->Post("/galleryapi.dll", "json=1&count=" + std::string(2 << 20, '1')).Status, 413);
    EXPECT_EQ(jsonOf(FServer->Get("/galleryapi.dll?json=1&count=7")).value(QStringLiteral("count")).toInt(), 8);
}

TEST_F(HostileGallery, ClockDiesWithItsForm)
{
    // Instances expire a second after creation; the next page of the same client frees them.
    start(R"({"expire": 0, "max_instances_per_client": 1})");
    const long long first = vnE2EClientIdOf(FServer->Get("/gallery").Body);
    ASSERT_GT(first, 0);
    const THttpReply started = FServer->Post("/vorna/post", click(first, "buttonclock"));
    ASSERT_EQ(started.Status, 200);
    ASSERT_NE(started.Body.find("Stop the clock"), std::string::npos) << started.Body.substr(0, 400);
    // Starting and stopping again and again leaves one clock.
    for (int i = 0; i < 20; ++i)
        ASSERT_EQ(FServer->Post("/vorna/post", click(first, "buttonclock")).Status, 200);
    QThread::msleep(2100);

    const long long second = vnE2EClientIdOf(FServer->Get("/gallery").Body);
    ASSERT_GT(second, 0);
    // The first form and its clock are gone; a few seconds of ticks later the server still serves.
    QThread::msleep(2500);
    EXPECT_TRUE(FServer->WaitForLog(QStringLiteral("[FreeLibrary for release app]"))) << FServer->Log().toStdString();
    ASSERT_FALSE(vnE2EProcessGone(FServer->Pid())) << FServer->Log().toStdString();
    const THttpReply hello = FServer->Post("/vorna/post", click(second, "buttonhello"));
    EXPECT_EQ(hello.Status, 200);
    EXPECT_NE(hello.Body.find("Hello! The button was pressed 1 time"), std::string::npos) << hello.Body.substr(0, 400);
}
