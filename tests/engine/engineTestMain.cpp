// The engine tests run the real main window: an application object on the offscreen platform
// comes before any widget.
#include "engineFixture.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_NO_GLIB", "1");
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    testing::InitGoogleTest(&argc, argv);
    testing::AddGlobalTestEnvironment(new TEngineEnvironment);
    return RUN_ALL_TESTS();
}
