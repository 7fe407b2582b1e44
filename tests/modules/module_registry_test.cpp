// One reference per load, unloading with the last release, and what the registry knows about
// the files in use.
#include "modules_test_kit.h"

using modtest::TProgramFolder;
using modtest::tagOf;

class ModuleRegistry : public TProgramFolder {};

TEST_F(ModuleRegistry, CountsReferencesPerLoad)
{
    const QString file = install("modtest_v3", "counted.dll");
    // Both loads give the same handle and each adds one to its count, so the file needs two
    // releases.
    const quint64 first = vnLoadModule(file);
    ASSERT_NE(first, 0u);
    const quint64 second = vnLoadModule(file);
    EXPECT_EQ(second, first) << "one module per file";
    EXPECT_EQ(vnModuleReferences(first), 2);
    EXPECT_EQ(vnModuleFilePath(first), file);
    EXPECT_EQ(tagOf(first), 3);
    EXPECT_TRUE(vnModuleFileHeld(file));
    EXPECT_TRUE(vnModuleFileHeld(apps() + "/./counted.dll")) << "same file, other spelling";

    // The count goes 2, 1, 0 and the file stays held until it reaches 0. From then on the handle
    // is refused, just like 0 or an arbitrary number.
    EXPECT_TRUE(vnReleaseModule(first));
    EXPECT_EQ(vnModuleReferences(first), 1);
    EXPECT_TRUE(vnModuleFileHeld(file));
    EXPECT_TRUE(vnReleaseModule(first));
    EXPECT_EQ(vnModuleReferences(first), 0);
    EXPECT_FALSE(vnModuleFileHeld(file));
    EXPECT_FALSE(vnReleaseModule(first)) << "no references left to give back";
    EXPECT_FALSE(vnReleaseModule(0));
    EXPECT_FALSE(vnReleaseModule(0x1234));
}

TEST_F(ModuleRegistry, LastReleaseReallyUnloads)
{
    // Same path, new file: only a real unload lets the new code run.
    const QString file = install("modtest_v3", "reload.dll");
    const quint64 before = vnLoadModule(file);
    ASSERT_EQ(tagOf(before), 3);
    ASSERT_TRUE(vnReleaseModule(before));
    // install() removes the old file and gives the new one the same write time, so only the tag
    // tells the builds apart: code that was still mapped would answer 3.
    install("modtest_v7", "reload.dll");
    const quint64 after = vnLoadModule(file);
    EXPECT_EQ(tagOf(after), 7);
    vnReleaseModule(after);
}

TEST_F(ModuleRegistry, LoadFailuresKeepTheLoadersReason)
{
    QFile broken(inApps("broken.dll"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("this is no shared object");
    // Closing flushes the buffered text to disk before the loader opens the file.
    broken.close();

    // A file that exists but can't be loaded gives handle 0 and code 8, while a missing file gives
    // code 2.
    EXPECT_EQ(vnLoadModule(inApps("broken.dll")), 0u);
    EXPECT_EQ(vnLastModuleErrorCode(), 8);
    EXPECT_TRUE(vnLastModuleError().contains("broken.dll")) << qPrintable(vnLastModuleError());
    EXPECT_FALSE(vnModuleFileHeld(inApps("broken.dll")));

    EXPECT_EQ(vnLoadModule(inApps("nothing.dll")), 0u);
    EXPECT_EQ(vnLastModuleErrorCode(), 2);
}
