// What the number view copies, as another program reads it from the X
// clipboard: the percent field's text with "%", the colour's with "#".

#include "ui/inspector/DLNumberView.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>

namespace {

bool onRealDisplay()
{
    return qgetenv("QT_QPA_PLATFORM") != "offscreen" && !qEnvironmentVariableIsEmpty("DISPLAY")
        && QGuiApplication::platformName() == QLatin1String("xcb");
}

// Runs xclip while this program keeps answering the X server (it owns the
// clipboard, so it has to hand the text over). Null when xclip failed.
QString readXClipboard()
{
    QProcess xclip;
    xclip.start(QStringLiteral("xclip"), {QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("clipboard")});
    QElapsedTimer timer;
    timer.start();
    while (xclip.state() != QProcess::NotRunning && timer.elapsed() < 10000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        xclip.waitForFinished(20);
    }
    if (xclip.state() != QProcess::NotRunning) {
        xclip.kill();
        xclip.waitForFinished();
        return QString();
    }
    return xclip.exitCode() == 0 ? QString::fromUtf8(xclip.readAllStandardOutput()) : QString();
}

TEST(NumberViewClipboard, OtherProgramsReadTheTextWithItsUnit)
{
    if (!onRealDisplay())
        GTEST_SKIP() << "no X display";
    if (QStandardPaths::findExecutable(QStringLiteral("xclip")).isEmpty())
        GTEST_SKIP() << "xclip is not installed";

    DLNumberView percent;
    percent.typing().setUnit(DLNumberTyping::Percent);
    percent.typing().setValue(50);
    percent.setBeingEdited(true);
    percent.copy();
    EXPECT_EQ(readXClipboard(), QStringLiteral("50%"));

    DLNumberView colour;
    colour.typing().setFormat(DLNumberTyping::Hexadecimal);
    colour.typing().setUnit(DLNumberTyping::HexadecimalColor);
    colour.typing().setValue(0xFF0000);
    colour.setBeingEdited(true);
    colour.copy();
    EXPECT_EQ(readXClipboard(), QStringLiteral("#FF0000"));
}

} // namespace
