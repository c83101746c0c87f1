#pragma once
// Helpers of the checks that run real tools and compare pictures: a tool run
// with its exit code and output, headless Chromium, and how far a picture
// made elsewhere is from our renderer's, both over white.

#include "platform/Bitmap.h"
#include "support/TestSupport.h"

#include <QImage>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdlib>

struct ToolRun {
    int exitCode = -1;
    QString output;
};

// Standard error joins the output unless `mergeErrors` is off.
inline ToolRun runTool(const QString& program, const QStringList& arguments, bool mergeErrors = true)
{
    QProcess process;
    if (mergeErrors)
        process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForStarted())
        return {-1, program + QStringLiteral(" did not start")};
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
        return {-1, program + QStringLiteral(" did not finish")};
    }
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput())};
}

// Debian's Chromium by either of its names, or empty.
inline QString chromiumProgram()
{
    for (const char* name : {"chromium", "chromium-browser"})
        if (testsupport::haveProgram(QString::fromLatin1(name)))
            return QString::fromLatin1(name);
    return {};
}

// Headless, offline, at pixel ratio 1, with a profile of its own.
inline QStringList chromiumArguments(const QString& profile)
{
    return {QStringLiteral("--headless"), QStringLiteral("--no-sandbox"), QStringLiteral("--disable-gpu"),
            QStringLiteral("--disable-background-networking"), QStringLiteral("--hide-scrollbars"),
            QStringLiteral("--force-device-scale-factor=1"), QStringLiteral("--user-data-dir=") + profile};
}

// How far two pictures of one size are apart: the mean channel difference
// (of 255) and the share of pixels with a channel off by more than 32.
struct Difference {
    double mean = 255;
    double farShare = 1;
};

inline Difference differenceOverWhite(const platform::Bitmap& ours, const QImage& theirs)
{
    if (ours.width() != theirs.width() || ours.height() != theirs.height())
        return {};
    const QImage image = theirs.convertToFormat(QImage::Format_ARGB32);
    double total = 0;
    qint64 far = 0;
    for (int y = 0; y < ours.height(); ++y)
        for (int x = 0; x < ours.width(); ++x) {
            // Premultiplied over white: each channel plus what alpha leaves.
            const uint32_t p = ours.pixelPremultiplied(x, y);
            const int alpha = int(p >> 24);
            const QRgb q = image.pixel(x, y);
            const int qa = qAlpha(q);
            const int a[3] = {int((p >> 16) & 0xFF) + 255 - alpha, int((p >> 8) & 0xFF) + 255 - alpha,
                              int(p & 0xFF) + 255 - alpha};
            const int b[3] = {(qRed(q) * qa + 255 * (255 - qa)) / 255, (qGreen(q) * qa + 255 * (255 - qa)) / 255,
                              (qBlue(q) * qa + 255 * (255 - qa)) / 255};
            int worst = 0;
            for (int c = 0; c < 3; ++c) {
                const int d = std::abs(a[c] - b[c]);
                total += d;
                worst = std::max(worst, d);
            }
            if (worst > 32)
                ++far;
        }
    const double pixels = double(ours.width()) * ours.height();
    return {total / (3 * pixels), double(far) / pixels};
}
