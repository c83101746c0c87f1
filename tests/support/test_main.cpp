// Test entry: creates the Qt application object first, as the program does,
// so tests see the same locale set-up (Qt calls setlocale from the environment).
#include <gtest/gtest.h>
#ifdef DRAWLUME_GUI_TESTS
#include "platform/ui/Application.h"
#else
#include <QCoreApplication>
#endif

int main(int argc, char** argv)
{
#ifdef DRAWLUME_GUI_TESTS
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    platform::ui::Application app(argc, argv);
#else
    QCoreApplication app(argc, argv);
#endif
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
