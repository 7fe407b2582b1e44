// The real VornaServer executable, started from a temporary program folder.
#include "vnTestKit.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>

using namespace vntest;

namespace {

// Returns false at the first file that can't be copied and leaves what was copied so far.
// QFile::copy never overwrites, so the target must not hold the same files yet. A source folder
// that is empty or absent gives no files and counts as success.
bool copyFolder(const QString& from, const QString& to)
{
    QDir().mkpath(to);
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        // Keeps the path below the source folder: with from "/b/lib", the file "/b/lib/x/y.so"
        // gives "/x/y.so", which goes behind the target folder. This needs from without a slash at
        // its end.
        const QString target = to + it.filePath().mid(from.size());
        // QFile::copy makes no folders, so each file's folder has to exist first.
        QDir().mkpath(QFileInfo(target).path());
        if (!QFile::copy(it.filePath(), target))
            return false;
    }
    return true;
}

// Copies the executable and its lib/ folder (copies, not links: the program folder is the
// executable's real folder); withDemos adds the demo applications, renderers and dist/.
bool copyProgram(const QString& from, const QString& to, bool withDemos = false)
{
    if (!QFile::copy(from + "/VornaServer", to + "VornaServer"))
        return false;
    // The copy must keep its execute permission, or QProcess can't start it.
    QFile::setPermissions(to + "VornaServer", QFile::permissions(from + "/VornaServer"));
    if (!copyFolder(from + "/lib", to + "lib"))
        return false;
    if (withDemos)
        for (const char* folder : { "apps", "vcls", "dist" })
            if (!copyFolder(from + "/" + folder, to + folder))
                return false;
    return true;
}

// The environment of a machine without a display, as a person or a service starts the server.
QProcessEnvironment noDisplay()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("VORNA_DEBUG");
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    env.remove("QT_QPA_PLATFORM");
    // Without this variable Qt may print a remark that names it, which is what the demo test
    // checks for on standard error.
    env.remove("XDG_RUNTIME_DIR");
    return env;
}

// Asks the process to end and kills it after five seconds without an exit. Callers read the output
// afterwards, when it is complete.
void stop(QProcess& server)
{
    server.terminate();
    if (!server.waitForFinished(5000)) {
        server.kill();
        server.waitForFinished(5000);
    }
}

} // namespace

TEST(WindowProgram, StartsFromItsFolderAndServesStaticFiles)
{
    TProgramDir dir;
    ASSERT_TRUE(copyProgram(QStringLiteral(VORNA_TEST_PROGRAM_DIR), dir.Path()));
    ASSERT_TRUE(dir.Write("hello.txt", "static hello"));
    const int port = freePort();

    // Declared after dir, so on an early return the process is destroyed, and thereby killed,
    // before its folder is removed.
    QProcess server;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("VORNA_DEBUG", "1");
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    env.remove("QT_QPA_PLATFORM");  // the program picks offscreen by itself
    server.setProcessEnvironment(env);
    // A folder other than the program's, so that finding hello.txt can't depend on the working
    // directory.
    server.setWorkingDirectory(QDir::tempPath());
    server.start(dir.Path() + "VornaServer", { QString::number(port) });
    ASSERT_TRUE(server.waitForStarted(10000));

    THttpReply reply;
    // Requests get no answer until the server listens, so they are repeated. A process that has
    // exited ends the wait early instead of using up the 20 seconds.
    waitFor([&] {
        reply = httpGet(port, "/hello.txt", 2000);
        return reply.status == 200 || server.state() == QProcess::NotRunning;
    }, 20000);
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.body, QByteArray("static hello"));
    // The copy was made without demos, so the program itself must have created this folder.
    EXPECT_TRUE(QDir(dir.Path() + "apps").exists());

    server.terminate();
    if (!server.waitForFinished(5000)) {
        server.kill();
        server.waitForFinished(5000);
    }
    const QString err = QString::fromUtf8(server.readAllStandardError());
    EXPECT_TRUE(err.contains(QStringLiteral("listening on port %1").arg(port))) << err.toStdString();
}

// Both starts, on a machine without a display: the terminal shows where to go and nothing of
// Qt's platform remarks, and the demo application is served.
TEST(WindowProgram, TellsWhereItListensAndServesTheDemosWithAndWithoutAWindow)
{
    for (const bool headless : { false, true }) {
        SCOPED_TRACE(headless ? "--headless" : "window");
        // Each start gets a new folder, so the second can't profit from what the first left there.
        TProgramDir dir;
        ASSERT_TRUE(copyProgram(QStringLiteral(VORNA_TEST_PROGRAM_DIR), dir.Path(), true));
        const int port = freePort();

        QProcess server;
        server.setProcessEnvironment(noDisplay());
        server.setWorkingDirectory(QDir::tempPath());
        QStringList args = { QString::number(port) };
        if (headless)
            args.prepend(QStringLiteral("--headless"));
        server.start(dir.Path() + "VornaServer", args);
        ASSERT_TRUE(server.waitForStarted(10000));

        THttpReply reply;
        waitFor([&] {
            reply = httpGet(port, "/controls", 5000);
            return reply.status == 200 || server.state() == QProcess::NotRunning;
        }, 30000);
        EXPECT_EQ(reply.status, 200);
        EXPECT_TRUE(reply.body.contains("new Vue")) << reply.body.left(300).toStdString();

        stop(server);
        const QString out = QString::fromUtf8(server.readAllStandardOutput());
        const QString err = QString::fromUtf8(server.readAllStandardError());
        EXPECT_EQ(out, QStringLiteral("Vorna Server listening on port %1: open http://127.0.0.1:%1/\n").arg(port));
        EXPECT_FALSE(err.contains(QStringLiteral("XDG_RUNTIME_DIR"))) << err.toStdString();
        EXPECT_FALSE(err.contains(QStringLiteral("propagateSizeHints"))) << err.toStdString();
    }
}
