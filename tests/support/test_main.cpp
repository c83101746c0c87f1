// Test entry: creates the Qt application object first, as the program does,
// so tests see the same locale set-up (Qt calls setlocale from the environment).
#include "support/TestSupport.h"

#include "platform/Assert.h"

#include <QDebug>

#include <cstdio>

#include <gtest/gtest.h>
#ifdef DRAWLUME_GUI_TESTS
#include "platform/ui/Application.h"
#else
#include <QCoreApplication>
#endif

int main(int argc, char** argv)
{
#ifdef DRAWLUME_GUI_TESTS
    // Offscreen unless asked otherwise; a program asking for the X display
    // when there is none falls back to offscreen, where its tests skip.
    const QByteArray qpa = qgetenv("QT_QPA_PLATFORM");
    if (qpa.isEmpty() || (qpa == "xcb" && qEnvironmentVariableIsEmpty("DISPLAY")))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // As in the program: OpenGL views and the tile caches' contexts share textures.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    platform::ui::Application app(argc, argv);
#else
    QCoreApplication app(argc, argv);
#endif
    ::testing::InitGoogleTest(&argc, argv);
    // A soft assertion is an internal fault: a test that trips one fails
    // unless it declares that it expects it (ExpectSoftAssertions) or takes
    // the log over itself to check what is written.
    platform::setLogHandler([](const QString& line) {
        if (line.startsWith(QLatin1String("ASSERT FAILED: ")) && !testsupport::softAssertionsExpected()
            && ::testing::UnitTest::GetInstance()->current_test_info() != nullptr)
            ADD_FAILURE() << "unexpected soft assertion: " << line.toStdString();
        qWarning().noquote() << line;
    });
    const int status = RUN_ALL_TESTS();
    // CTest runs a whole suite per process; it reports the suite as skipped
    // only on this line, which never appears when a case passed or failed.
    const ::testing::UnitTest& unit = *::testing::UnitTest::GetInstance();
    if (unit.skipped_test_count() > 0 && unit.successful_test_count() == 0
        && unit.failed_test_count() == 0)
        std::printf("DRAWLUME: every test skipped\n");
    return status;
}
