#include <QCoreApplication>
#include <gtest/gtest.h>

// An application object, so that deleteLater and processEvents work as in the server.
int main(int argc, char** argv)
{
  QCoreApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
