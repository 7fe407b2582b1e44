// Parsers under hostile input through the real server: messages nested without end, and bodies
// so long that logging them whole would flood the debug log.
#include "e2eServer.h"

#include <QRegularExpression>
#include <QStringList>
#include <QThread>

#include <gtest/gtest.h>

namespace {

std::string heart(long long AHandle)
{
    return "{\"m\":\"heart\",\"i\":" + std::to_string(AHandle) + "}";
}

// `depth` levels of arrays and objects around a number, closed or left open.
std::string nested(int depth, bool closed)
{
    std::string text;
    for (int i = 0; i < depth; ++i)
        text += (i % 2) ? "{\"k\":" : "[";
    text += "1";
    if (closed) {
        for (int i = depth - 1; i >= 0; --i)
            text += (i % 2) ? "}" : "]";
    }
    return text;
}

std::string repeated(const std::string& piece, size_t bytes)
{
    std::string text;
    text.reserve(bytes + piece.size());
    while (text.size() < bytes)
        text += piece;
    return text;
}

} // namespace

class HostileParsers : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        FFolder = new TE2EFolder;
        FFolder->AddModule(QStringLiteral("apps/e2eapp_base.dll"), QStringLiteral("apps/myapp.dll"));
        for (const char* renderer : {"vntform", "vntbutton", "vntlabel", "vntedit"})
            FFolder->AddModule(QStringLiteral("vcls/%1.dll").arg(QLatin1String(renderer)),
                               QStringLiteral("vcls/%1.dll").arg(QLatin1String(renderer)));
        // Interaction bodies may be larger than the default here, so that megabyte nestings reach the
        // JSON reader instead of being refused by their size.
        FFolder->WriteFile(QStringLiteral("config.json"),
                           "{\"port\": 1, \"max_upload_size\": 4, \"max_post_kb\": 4096}");
        FServer = new TE2EServer(FFolder->Path());
        ASSERT_TRUE(FServer->Start()) << FServer->Log().toStdString();
    }

    static void TearDownTestSuite()
    {
        delete FServer;
        FServer = nullptr;
        delete FFolder;
        FFolder = nullptr;
    }

    // A live instance that answers its heartbeat: the server still serves.
    static void ExpectServing(long long AHandle)
    {
        const THttpReply ok = FServer->Post("/vorna/post", heart(AHandle));
        EXPECT_EQ(ok.Status, 200);
        EXPECT_EQ(ok.Body, "{\"m\":\"ok\"}");
        EXPECT_EQ(FServer->Get("/myapp").Status, 200);
    }

    static TE2EFolder* FFolder;
    static TE2EServer* FServer;
};

TE2EFolder* HostileParsers::FFolder = nullptr;
TE2EServer* HostileParsers::FServer = nullptr;

TEST_F(HostileParsers, DeeplyNestedMessagesAreAnsweredLikeBadJson)
{
    const long long handle = vnE2EClientIdOf(FServer->Get("/myapp").Body);
    ASSERT_GT(handle, 0);

    // What any message that is not JSON gets.
    const THttpReply bad = FServer->Post("/vorna/post", "{\"m\":");
    ASSERT_EQ(bad.Status, 200);

    const struct {
        const char* what;
        std::string body;
    } cases[] = {
        {"1 MB of open brackets after {\"m\":", "{\"m\":" + std::string(1 << 20, '[')},
        {"1 MB of brackets, all closed", "{\"m\":" + std::string(1 << 19, '[') + std::string(1 << 19, ']') + "}"},
        {"1 MB of open objects", repeated("{\"a\":", 1 << 20)},
        {"deep and closed", "{\"m\":" + nested(5000, true) + "}"},
        {"just past the limit", "{\"m\":\"heart\",\"i\":" + std::to_string(handle) + ",\"x\":" + nested(200, true) + "}"},
        {"escaped brackets", "%7B%22m%22%3A" + repeated("%5B", 300000)},
        {"escaped long form", repeated("%u005B", 100000)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const THttpReply reply = FServer->Post("/vorna/post", c.body);
        EXPECT_EQ(reply.Status, bad.Status);
        EXPECT_EQ(reply.Body, bad.Body);
        EXPECT_FALSE(reply.Closed && reply.Status == 0);
        ExpectServing(handle);
    }

    // The same shape inside a request path, as GET routing decodes it.
    const THttpReply inPath = FServer->Get("/%7B%22m%22:" + std::string(40000, '['));
    EXPECT_NE(inPath.Status, 0);
    ExpectServing(handle);

    // Nesting that real pages use still works.
    const std::string modest = "{\"m\":\"heart\",\"i\":" + std::to_string(handle) + ",\"x\":" + nested(20, true) + "}";
    const THttpReply fine = FServer->Post("/vorna/post", modest);
    EXPECT_EQ(fine.Body, "{\"m\":\"ok\"}");
}

TEST_F(HostileParsers, LongBodiesAreCutInTheDebugLog)
{
    const long long handle = vnE2EClientIdOf(FServer->Get("/myapp").Body);
    ASSERT_GT(handle, 0);
    const std::string pad(300000, 'x');
    const std::string head = "{\"m\":\"heart\",\"i\":" + std::to_string(handle) + ",\"pad\":\"";
    const std::string body = head + pad + "\"}";
    const qsizetype logBefore = FServer->Log().toUtf8().size();
    const THttpReply reply = FServer->Post("/vorna/post", body);
    EXPECT_EQ(reply.Body, "{\"m\":\"ok\"}");

    // The body went through the log (its received bytes are logged), yet the log grew by far
    // less than the body: no line carries it whole.
    ASSERT_TRUE(FServer->WaitForLog(QStringLiteral(" -> PostedRawData : ") + QString::fromStdString(head) + "xxxx"));
    QThread::msleep(200);  // the lines written after the answer
    const QString log = FServer->Log();
    EXPECT_LT(log.toUtf8().size() - logBefore, qsizetype(pad.size() / 4));
    for (const QString& line : log.split(QLatin1Char('\n')))  // "hh:mm:ss zzz " + a bounded message
        EXPECT_LE(line.size(), 13 + 4096 + 32) << line.left(120).toStdString();
    ExpectServing(handle);
}
