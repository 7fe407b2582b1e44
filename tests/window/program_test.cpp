// The real VornaServer executable, started from a temporary program folder.
#include "vnTestKit.h"

#include <QDirIterator>
#include <QProcess>
#include <gtest/gtest.h>

using namespace vntest;

namespace {

// Copies the executable and its lib/ folder (copies, not links: the program folder is the
// executable's real folder).
bool copyProgram(const QString& from, const QString& to)
{
    if (!QFile::copy(from + "/VornaServer", to + "VornaServer"))
        return false;
    QFile::setPermissions(to + "VornaServer", QFile::permissions(from + "/VornaServer"));
    QDir().mkpath(to + "lib");
    QDirIterator it(from + "/lib", QDir::Files);
    while (it.hasNext()) {
        it.next();
        if (!QFile::copy(it.filePath(), to + "lib/" + it.fileName()))
            return false;
    }
    return true;
}

} // namespace

TEST(WindowProgram, StartsFromItsFolderAndServesStaticFiles)
{
    TProgramDir dir;
    ASSERT_TRUE(copyProgram(QStringLiteral(VORNA_TEST_PROGRAM_DIR), dir.Path()));
    ASSERT_TRUE(dir.Write("hello.txt", "static hello"));
    const int port = freePort();

    QProcess server;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("VORNA_DEBUG", "1");
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    env.remove("QT_QPA_PLATFORM");  // the program picks offscreen by itself
    server.setProcessEnvironment(env);
    server.setWorkingDirectory(QDir::tempPath());
    server.start(dir.Path() + "VornaServer", { QString::number(port) });
    ASSERT_TRUE(server.waitForStarted(10000));

    THttpReply reply;
    waitFor([&] {
        reply = httpGet(port, "/hello.txt", 2000);
        return reply.status == 200 || server.state() == QProcess::NotRunning;
    }, 20000);
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.body, QByteArray("static hello"));
    EXPECT_TRUE(QDir(dir.Path() + "apps").exists());

    server.terminate();
    if (!server.waitForFinished(5000)) {
        server.kill();
        server.waitForFinished(5000);
    }
    const QString err = QString::fromUtf8(server.readAllStandardError());
    EXPECT_TRUE(err.contains(QStringLiteral("listening on port %1").arg(port))) << err.toStdString();
}
