// The engine runs without any window: a core application object is all it needs.
#include "engineFixture.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    qputenv("QT_NO_GLIB", "1");
    QCoreApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    testing::AddGlobalTestEnvironment(new TEngineEnvironment);
    return RUN_ALL_TESTS();
}
