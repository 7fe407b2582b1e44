// Hot update through the real server: the newest copy of a module is what the next instance
// runs, whether the base is free or held by a live instance.
#include "e2eServer.h"

#include <gtest/gtest.h>

class E2EHotUpdate : public testing::Test
{
protected:
    void SetUp() override
    {
        FFolder.AddModule(QStringLiteral("apps/e2eapp_base.dll"), QStringLiteral("apps/hot.dll"));
        FFolder.SetFileTime(QStringLiteral("apps/hot.dll"), -100);
        FFolder.AddModule(QStringLiteral("vcls/vntform.dll"), QStringLiteral("vcls/vntform.dll"));
        FFolder.AddModule(QStringLiteral("vcls/vntlabel.dll"), QStringLiteral("vcls/vntlabel.dll"));
        FFolder.AddModule(QStringLiteral("vcls/vntbutton.dll"), QStringLiteral("vcls/vntbutton.dll"));
        ASSERT_TRUE(FServer.Start()) << FServer.Log().toStdString();
    }

    // The build an instance made now runs ("versionv7", ...).
    std::string versionOfNewInstance()
    {
        const std::string page = FServer.Get("/hot").Body;
        const size_t at = page.find("labelversion__cap:\"");
        if (at == std::string::npos)
            return page.substr(0, 200);
        const size_t from = at + 19;
        return page.substr(from, page.find('"', from) - from);
    }

    TE2EFolder FFolder;
    TE2EServer FServer{FFolder.Path()};
};

TEST_F(E2EHotUpdate, NewestCopyWinsAndCopiesAreRemoved)
{
    // Base free: the newest copy (7) becomes the base; both copies go.
    FFolder.AddModule(QStringLiteral("apps/e2eapp_v7.dll"), QStringLiteral("apps/hot__7.dll"));
    FFolder.SetFileTime(QStringLiteral("apps/hot__7.dll"), -20);
    FFolder.AddModule(QStringLiteral("apps/e2eapp_v3.dll"), QStringLiteral("apps/hot__3.dll"));
    FFolder.SetFileTime(QStringLiteral("apps/hot__3.dll"), -50);
    EXPECT_EQ(versionOfNewInstance(), "versionv7");
    EXPECT_FALSE(FFolder.Exists(QStringLiteral("apps/hot__3.dll")));
    EXPECT_FALSE(FFolder.Exists(QStringLiteral("apps/hot__7.dll")));
    EXPECT_EQ(versionOfNewInstance(), "versionv7");

    // Base held by the live instances: a newer copy is loaded by its own name and stays on disk
    // while it is in use.
    FFolder.AddModule(QStringLiteral("apps/e2eapp_v3.dll"), QStringLiteral("apps/hot__2.dll"));
    FFolder.SetFileTime(QStringLiteral("apps/hot__2.dll"), -5);
    EXPECT_EQ(versionOfNewInstance(), "versionv3");
    EXPECT_TRUE(FFolder.Exists(QStringLiteral("apps/hot__2.dll")));
    EXPECT_EQ(versionOfNewInstance(), "versionv3");
}
