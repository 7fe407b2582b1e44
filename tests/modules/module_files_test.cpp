// Module names as clients send them: case, back slashes, sub-folders, and names that try to
// leave the apps/ folder.
#include "modules_test_kit.h"
#include "vnModuleFiles.h"

using modtest::TProgramFolder;

TEST(ModuleNames, SafeForms)
{
    // An empty safe name means refused. Back slashes become slashes, and "." and doubled slashes
    // drop out. A name that climbs out, starts at a root or drive, or holds a wildcard is refused
    // whole, not repaired.
    const struct { const char* name; const char* safe; } cases[] = {
        {"api.dll", "api.dll"},
        {"sub\\api.dll", "sub/api.dll"},
        {"./sub//api.dll", "sub/api.dll"},
        {"..\\config.json", ""},
        {"sub/../../x.dll", ""},
        {"/etc/passwd", ""},
        {"\\\\server\\share\\x.dll", ""},
        {"c:\\x.dll", ""},
        {"a*.dll", ""},
        {"a?.dll", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(vnSafeModuleName(QString::fromUtf8(c.name)), QString::fromUtf8(c.safe)) << c.name;
    // Kept out of the table because a plain C string would end at the zero character and test only
    // "a".
    EXPECT_EQ(vnSafeModuleName(QStringLiteral("a") + QChar(0) + QStringLiteral(".dll")), QString());
}

class ModuleFiles : public TProgramFolder {};

TEST_F(ModuleFiles, FindsNamesWithoutRegardToCase)
{
    install("modtest_v0", "myapp.dll");
    install("modtest_v0", "Sub/Deeper/Api.DLL");
    // The result carries the spelling on disk, not the one asked for, in the folder parts as well
    // as in the file name.
    EXPECT_EQ(vnFindModuleFile(apps(), "myapp.dll"), inApps("myapp.dll"));
    EXPECT_EQ(vnFindModuleFile(apps(), "MyApp.DLL"), inApps("myapp.dll"));
    EXPECT_EQ(vnFindModuleFile(apps(), "sub\\deeper\\api.dll"), inApps("Sub/Deeper/Api.DLL"));
    EXPECT_EQ(vnFindModuleFile(apps(), "SUB/deeper/API.dll"), inApps("Sub/Deeper/Api.DLL"));
    EXPECT_EQ(vnFindModuleFile(apps(), "missing.dll"), QString());
    EXPECT_EQ(vnFindModuleFile(apps(), "sub"), QString()) << "a folder is no module";
}

TEST_F(ModuleFiles, ExactSpellingWinsOverOtherCases)
{
    // Both files can exist side by side only on a case-sensitive file system. "TWIN.DLL" matches
    // neither exactly, and "Twin.dll" is taken because an upper-case T sorts before a lower-case
    // one.
    install("modtest_v0", "Twin.dll");
    install("modtest_v3", "twin.dll");
    EXPECT_EQ(vnFindModuleFile(apps(), "twin.dll"), inApps("twin.dll"));
    EXPECT_EQ(vnFindModuleFile(apps(), "Twin.dll"), inApps("Twin.dll"));
    EXPECT_EQ(vnFindModuleFile(apps(), "TWIN.DLL"), inApps("Twin.dll")) << "first in name order";
}

TEST_F(ModuleFiles, SeesFilesThatChangeRightAfterALookup)
{
    // A miss must not be remembered either: the file appears, changes its spelling and vanishes,
    // and each lookup follows the change at once.
    EXPECT_EQ(vnFindModuleFile(apps(), "late.dll"), QString());
    install("modtest_v0", "LATE.dll");
    EXPECT_EQ(vnFindModuleFile(apps(), "late.dll"), inApps("LATE.dll"));
    QFile::remove(inApps("LATE.dll"));
    install("modtest_v0", "Late.dll");
    EXPECT_EQ(vnFindModuleFile(apps(), "late.dll"), inApps("Late.dll"));
    QFile::remove(inApps("Late.dll"));
    EXPECT_EQ(vnFindModuleFile(apps(), "late.dll"), QString());
}

TEST_F(ModuleFiles, NamesThatLeaveTheFolderAreRefused)
{
    // The files outside really exist, so an empty result below means a refusal and not just a file
    // that was not there.
    QFile secret(dir.path() + "/config.json");
    ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
    secret.write("{}");
    secret.close();
    QTemporaryDir outside;
    QFile foreign(outside.path() + "/foreign.dll");
    ASSERT_TRUE(foreign.open(QIODevice::WriteOnly));
    foreign.close();
    install("modtest_v0", "inside.dll");
    // Three links: a file link and a folder link that lead out, and one that stays inside. The
    // names of the first two look harmless, so only their targets can decide.
    ASSERT_TRUE(QFile::link(outside.path() + "/foreign.dll", inApps("linked.dll")));
    ASSERT_TRUE(QFile::link(outside.path(), inApps("outdir")));
    ASSERT_TRUE(QFile::link(inApps("inside.dll"), inApps("alias.dll")));

    const char* refused[] = {"../config.json", "..\\config.json", "sub/../../config.json",
                             "linked.dll", "LINKED.DLL", "outdir/foreign.dll", "OutDir\\Foreign.dll"};
    for (const char* name : refused)
        EXPECT_EQ(vnFindModuleFile(apps(), name), QString()) << name;
    // An absolute path is refused even though it names an existing file.
    EXPECT_EQ(vnFindModuleFile(apps(), dir.path() + "/config.json"), QString());
    // The link's own path is returned, not that of its target.
    EXPECT_EQ(vnFindModuleFile(apps(), "alias.dll"), inApps("alias.dll")) << "a link inside apps/";
}

// Canonical paths are remembered between lookups; every change on the way must still count.
TEST_F(ModuleFiles, LinksChangedAfterALookupAreJudgedAgain)
{
    install("modtest_v0", "realA/x.dll");
    ASSERT_TRUE(QFile::link(inApps("realA"), inApps("lnk")));
    // The temporary folder may itself be reached through a link, so expected paths are built on
    // its canonical form.
    const QString canonicalApps = QFileInfo(apps()).canonicalFilePath();
    EXPECT_EQ(vnCanonicalPath(inApps("lnk/x.dll")), canonicalApps + "/realA/x.dll");

    // The same file under a new name: the remembered canonical path is gone.
    ASSERT_TRUE(QDir(apps()).rename("realA", "realB"));
    // The link keeps its name and only its target changes, so an answer remembered by name alone
    // would be stale.
    ASSERT_TRUE(QFile::remove(inApps("lnk")));
    ASSERT_TRUE(QFile::link(inApps("realB"), inApps("lnk")));
    EXPECT_EQ(vnCanonicalPath(inApps("lnk/x.dll")), canonicalApps + "/realB/x.dll");
    // The lookup judges the canonical path but returns the path through the link.
    EXPECT_EQ(vnFindModuleFile(apps(), "lnk/x.dll"), inApps("lnk/x.dll"));

    // The link now leads out of the folder: refused although it was found a moment ago.
    QTemporaryDir outside;
    QFile foreign(outside.path() + "/x.dll");
    ASSERT_TRUE(foreign.open(QIODevice::WriteOnly));
    foreign.close();
    ASSERT_TRUE(QFile::remove(inApps("lnk")));
    ASSERT_TRUE(QFile::link(outside.path(), inApps("lnk")));
    EXPECT_EQ(vnFindModuleFile(apps(), "lnk/x.dll"), QString());
    // vnCanonicalPath only resolves and knows no folder limit; the refusal above comes from
    // vnFindModuleFile.
    EXPECT_EQ(vnCanonicalPath(inApps("lnk/x.dll")), QFileInfo(outside.path() + "/x.dll").canonicalFilePath());

    ASSERT_TRUE(QFile::remove(inApps("lnk")));
    // The target file still exists, but without the link the path leads nowhere and gives an empty
    // string.
    EXPECT_EQ(vnCanonicalPath(inApps("lnk/x.dll")), QString()) << "gone is gone";
}
