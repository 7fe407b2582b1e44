#include <QCoreApplication>
#include <gtest/gtest.h>

// An application object, as in the server (forms use the event loop for deferred frees).
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
