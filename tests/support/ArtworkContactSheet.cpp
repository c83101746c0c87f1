// artwork_contact_sheet <output folder>: every drawing of DLLooksmith's
// drawing table, rendered at 1× and at 2× and labelled with its selector and
// arguments, on a light page (artwork-light.png) and a dark one
// (artwork-dark.png), for looking the artwork over by eye.

#include "artwork/DLArtworkDrawing.h"
#include "artwork/DLLooksmith.h"
#include "platform/Bitmap.h"
#include "platform/Context.h"
#include "platform/ImageCodecs.h"

#include <QCoreApplication>
#include <QDir>
#include <QSaveFile>

#include <algorithm>
#include <cmath>
#include <cstdio>

using platform::Bitmap;
using platform::Color;
using platform::Context;
using platform::Rect;

namespace {

constexpr double kRowHeight = 64;
constexpr double kMargin = 12;
constexpr double kLabelWidth = 300;
// The label column starts at 480 - 12 - 300 = 168. The 2× image starts at 68, which leaves it 100
// points, enough for a drawing 50 points wide.
constexpr double kSheetWidth = 480;

Bitmap renderDrawing(const DLLooksmith::DrawingEntry& entry, double scale)
{
    // Rounds up so that a fractional size loses no edge: a width of 17.5 gives 18 pixels at 1× and
    // 35 at 2×.
    Bitmap bitmap(int(std::ceil(entry.size.width * scale)), int(std::ceil(entry.size.height * scale)), true);
    bitmap.setColorSpace(platform::ColorSpace::SRGB);
    auto context = Context::bitmapContext(bitmap, scale);
    // draw() is handed no context, so the bitmap's context has to be the current one while it
    // runs.
    Context::Scope current(context.get());
    entry.draw();
    context->finish();
    return bitmap;
}

Bitmap renderSheet(const Color& page, const Color& ink)
{
    const auto& table = DLLooksmith::drawingTable();
    double height = kMargin;
    // This sum has to use the same row formula as the drawing loop below, or the rows would not
    // fit the sheet. A height of 20 gives 48 and so takes the minimum of 64; a height of 40 gives
    // 88.
    for (const auto& entry : table)
        height += std::max(kRowHeight, entry.size.height * 2 + 8);
    height += kMargin;
    Bitmap sheet(int(kSheetWidth), int(std::ceil(height)), true);
    sheet.setColorSpace(platform::ColorSpace::SRGB);
    auto context = Context::bitmapContext(sheet, 1);
    Context::Scope current(context.get());
    context->setFillColor(page);
    context->fillRect(Rect(0, 0, kSheetWidth, height));
    const platform::Font font = DLArtworkFont(platform::FontRole::System, DLArtworkFontSize::Label);
    // Rows are laid out from the largest y downwards, so each row's bottom is the next one's top.
    double top = height - kMargin;
    for (const auto& entry : table) {
        const double row = std::max(kRowHeight, entry.size.height * 2 + 8);
        const double bottom = top - row;
        // Pixels as drawn: the 1× bitmap a point per pixel, the 2× one at
        // twice the size, each framed by its design rectangle.
        const Bitmap one = renderDrawing(entry, 1);
        const Bitmap two = renderDrawing(entry, 2);
        // Both images are centred in the row: with a height of 20 in a row of 64, the 1× image
        // sits 22 above the bottom and the 2× one 12.
        const Rect oneRect(kMargin, bottom + (row - entry.size.height) * 0.5, entry.size.width, entry.size.height);
        const Rect twoRect(kMargin + 56, bottom + (row - entry.size.height * 2) * 0.5, entry.size.width * 2,
                           entry.size.height * 2);
        context->drawImage(one, oneRect);
        context->drawImage(two, twoRect);
        context->setStrokeColor(ink.colorWithAlphaComponent(0.25));
        context->setLineWidth(1);
        // Moving the one-point line out by half its width puts it just outside the image, so the
        // frame covers none of the artwork.
        context->strokeRect(oneRect.insetBy(-0.5, -0.5));
        context->strokeRect(twoRect.insetBy(-0.5, -0.5));
        // The line break is added only when there are arguments, so a bare selector stays a single
        // line.
        const QString label = QString::fromLatin1(entry.selector)
            + (entry.arguments[0] ? QStringLiteral("\n") + QString::fromLatin1(entry.arguments) : QString());
        // No context is passed here, so this relies on the sheet's context being current again
        // once renderDrawing() has returned.
        DLDrawTextBlock(label, Rect(kSheetWidth - kMargin - kLabelWidth, bottom, kLabelWidth, row), font, ink, 0);
        top = bottom;
    }
    context->finish();
    return sheet;
}

// Encoding comes first, so a bitmap that cannot be encoded never touches the file.
bool writePNG(const Bitmap& bitmap, const QString& path)
{
    QString error;
    const QByteArray data = platform::encodePNG(bitmap, &error);
    if (data.isEmpty()) {
        std::fprintf(stderr, "artwork_contact_sheet: cannot encode %s: %s\n", qPrintable(path), qPrintable(error));
        return false;
    }
    QSaveFile file(path);
    // The steps run in order and stop at the first failure. QSaveFile replaces the target only on
    // commit, so a failed or short write leaves an earlier image as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit()) {
        std::fprintf(stderr, "artwork_contact_sheet: cannot write %s: %s\n", qPrintable(path),
                     qPrintable(file.errorString()));
        return false;
    }
    return true;
}

} // namespace

// Returns 0 when both sheets were written, 1 when the folder or a sheet failed, and 2 for wrong
// usage.
int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: artwork_contact_sheet <output folder>\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    if (!folder.exists() && !QDir().mkpath(folder.path())) {
        std::fprintf(stderr, "artwork_contact_sheet: cannot make the folder %s\n", argv[1]);
        return 1;
    }
    // Each result is stored before the two are combined, so the dark sheet is still attempted when
    // the light one fails.
    const bool light = writePNG(renderSheet(Color::colorWithRed(0.93, 0.93, 0.93, 1), Color::blackColor()),
                                folder.filePath(QStringLiteral("artwork-light.png")));
    const bool dark = writePNG(renderSheet(Color::colorWithRed(0.16, 0.16, 0.16, 1), Color::whiteColor()),
                               folder.filePath(QStringLiteral("artwork-dark.png")));
    return light && dark ? 0 : 1;
}
