// Hot update: newer builds dropped next to an application module as name__1.dll..name__10.dll
// take over at the next load; the code that runs tells which build was loaded.
#include "modules_test_kit.h"
#include "vnHotUpdate.h"

#include <climits>

using modtest::baseTime;
using modtest::inodeOf;
using modtest::TProgramFolder;
using modtest::tagOf;

class HotUpdate : public TProgramFolder
{
protected:
    QDateTime writeTime(const QString& name) const
    {
        return QFileInfo(inApps(name)).lastModified();
    }
};

TEST_F(HotUpdate, NewestStrictlyLaterCopyReplacesTheBase)
{
    constexpr int kNone = INT_MIN;
    const struct {
        const char* label;
        int copy3;  // seconds after the base, or kNone
        int copy7;
        int expectedTag;
    } cases[] = {
        {"no copies", kNone, kNone, 0},
        {"copy 7 newest", 10, 20, 7},
        {"copy 3 newest", 30, 20, 3},
        {"same time as the base", 0, kNone, 0},
        {"one second later, same two-second step", 1, kNone, 0},
        {"two seconds later", 2, kNone, 3},
        {"older than the base", -10, -4, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const QString base = install("modtest_v0", "myapp.dll");
        // An open descriptor stands for a process that maps the old base: its file must stay
        // as it was (the inode stays allocated, so a new file gets a new number).
        QFile oldBase(base);
        ASSERT_TRUE(oldBase.open(QIODevice::ReadOnly));
        const ino_t baseInode = inodeOf(base);
        QDateTime expectedTime = baseTime();
        if (c.copy3 != kNone)
            install("modtest_v3", "myapp__3.dll", baseTime().addSecs(c.copy3));
        if (c.copy7 != kNone)
            install("modtest_v7", "myapp__7.dll", baseTime().addSecs(c.copy7));
        if (c.expectedTag == 3)
            expectedTime = baseTime().addSecs(c.copy3);
        if (c.expectedTag == 7)
            expectedTime = baseTime().addSecs(c.copy7);

        const TVNAppModule module = vnLoadAppModule("myapp");
        ASSERT_NE(module.handle, 0u);
        EXPECT_EQ(module.path, base);
        EXPECT_EQ(tagOf(module.handle), c.expectedTag);
        EXPECT_FALSE(QFile::exists(inApps("myapp__3.dll")));
        EXPECT_FALSE(QFile::exists(inApps("myapp__7.dll")));
        EXPECT_EQ(writeTime("myapp.dll"), expectedTime) << "a copy keeps its write time";
        if (c.expectedTag == 0)
            EXPECT_EQ(inodeOf(base), baseInode) << "the base stays untouched";
        else
            EXPECT_NE(inodeOf(base), baseInode) << "the base is replaced by a new file";
        EXPECT_EQ(oldBase.readAll(), pluginBytes("modtest_v0"));
        EXPECT_TRUE(vnReleaseModule(module.handle));
        EXPECT_FALSE(vnModuleFileHeld(base));
    }
}

TEST_F(HotUpdate, BaseInUseLoadsTheNewestCopyByItsOwnPath)
{
    const QString base = install("modtest_v0", "myapp.dll");
    const TVNAppModule first = vnLoadAppModule("myapp");
    ASSERT_EQ(tagOf(first.handle), 0);

    // A live instance runs the base: the new build runs beside it and stays on disk.
    const QString copy = install("modtest_v7", "myapp__7.dll", baseTime().addSecs(20));
    install("modtest_v3", "myapp__3.dll", baseTime().addSecs(10));
    const TVNAppModule second = vnLoadAppModule("myapp");
    ASSERT_NE(second.handle, 0u);
    EXPECT_EQ(second.path, copy);
    EXPECT_EQ(tagOf(second.handle), 7);
    EXPECT_EQ(tagOf(first.handle), 0) << "the old instance keeps its code";
    EXPECT_TRUE(QFile::exists(copy));
    EXPECT_FALSE(QFile::exists(inApps("myapp__3.dll"))) << "an unused older copy goes";
    EXPECT_EQ(writeTime("myapp.dll"), baseTime());

    // While the base is still in use, the next instance shares the copy.
    const TVNAppModule third = vnLoadAppModule("myapp");
    EXPECT_EQ(third.handle, second.handle);
    EXPECT_EQ(vnModuleReferences(second.handle), 2);

    // The old instance is freed: the next load moves the copy over the base, and the copy
    // stays while instances still run it.
    EXPECT_TRUE(vnReleaseModule(first.handle));
    const TVNAppModule fourth = vnLoadAppModule("myapp");
    EXPECT_EQ(fourth.path, base);
    EXPECT_EQ(tagOf(fourth.handle), 7);
    EXPECT_TRUE(QFile::exists(copy));

    // Once nothing runs the copy, it is consumed by the next load (same time: not preferred).
    EXPECT_TRUE(vnReleaseModule(second.handle));
    EXPECT_TRUE(vnReleaseModule(third.handle));
    const TVNAppModule fifth = vnLoadAppModule("myapp");
    EXPECT_EQ(fifth.path, base);
    EXPECT_EQ(fifth.handle, fourth.handle);
    EXPECT_FALSE(QFile::exists(copy));

    EXPECT_TRUE(vnReleaseModule(fourth.handle));
    EXPECT_TRUE(vnReleaseModule(fifth.handle));
    EXPECT_FALSE(vnModuleFileHeld(base));
}

TEST_F(HotUpdate, NamesMatchWithoutRegardToCaseAndMayNameSubFolders)
{
    const QString base = install("modtest_v0", "MyApp.DLL");
    install("modtest_v7", "MYAPP__7.dll", baseTime().addSecs(20));
    const TVNAppModule module = vnLoadAppModule("myapp");
    EXPECT_EQ(module.path, base);
    EXPECT_EQ(tagOf(module.handle), 7);
    EXPECT_FALSE(QFile::exists(inApps("MYAPP__7.dll")));
    vnReleaseModule(module.handle);

    const QString tool = install("modtest_v0", "Sub/Tool.dll");
    install("modtest_v3", "Sub/tool__10.dll", baseTime().addSecs(4));
    const TVNAppModule sub = vnLoadAppModule("SUB\\tool");
    EXPECT_EQ(sub.path, tool);
    EXPECT_EQ(tagOf(sub.handle), 3);
    vnReleaseModule(sub.handle);
}

TEST_F(HotUpdate, MissingOrOutsideBaseLoadsNothing)
{
    install("modtest_v7", "ghost__7.dll", baseTime().addSecs(20));
    const TVNAppModule ghost = vnLoadAppModule("ghost");
    EXPECT_EQ(ghost.handle, 0u);
    EXPECT_EQ(vnLastModuleErrorCode(), 2);
    EXPECT_TRUE(QFile::exists(inApps("ghost__7.dll"))) << "nothing happens without a base";

    install("modtest_v0", "../outside.dll");
    EXPECT_EQ(vnLoadAppModule("../outside").handle, 0u);
    EXPECT_EQ(vnLoadAppModule("..\\outside").handle, 0u);
    EXPECT_EQ(vnLoadAppModule("").handle, 0u);
}
