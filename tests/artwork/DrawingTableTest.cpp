/*
 * Walks DLLooksmith's drawing table and holds its entries to common rules: a unique name, a real
 * size, a context left as found, ink within the stated size, and an image under a matching getter
 * name. The tests loop over the table itself, so a new entry is covered without a change here.
 * When DL_ARTWORK_CONTACT_SHEET is defined, a further test runs the program it names and checks
 * the PNG pages and exit codes.
 */
#include "artwork/DLLooksmith.h"
#include "support/ArtworkProbeSupport.h"
#include "support/TestSupport.h"

#include "platform/AffineTransform.h"
#include "platform/Bitmap.h"
#include "platform/Context.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QSet>

using platform::Context;
using platform::Rect;

TEST(ArtworkDrawingTable, EntriesAreNamedOnceAndSized)
{
    QSet<QString> selectors;
    for (const auto& entry : DLLooksmith::drawingTable()) {
        const QString selector = QString::fromLatin1(entry.selector);
        // The prefix is more than a convention: the image getter test below cuts off these four
        // letters to build the getter's name.
        EXPECT_TRUE(selector.startsWith(QStringLiteral("draw"))) << entry.selector;
        EXPECT_FALSE(selectors.contains(selector)) << entry.selector;
        selectors.insert(selector);
        EXPECT_GT(entry.size.width, 0) << entry.selector;
        EXPECT_GT(entry.size.height, 0) << entry.selector;
        // Fatal, since the drawing is called without a check in the next test.
        ASSERT_TRUE(entry.draw) << entry.selector;
    }
    // Without this an empty table would pass, as the loop would have nothing to object to.
    EXPECT_FALSE(selectors.isEmpty());
}

TEST(ArtworkDrawingTable, EveryDrawingLeavesTheContextAsFoundAndPaintsInsideItsSize)
{
    // A context already transformed, clipped and faded, as a caller's would
    // be: the drawing must hand all of it back unchanged.
    for (const auto& entry : DLLooksmith::drawingTable())
        for (const double scale : {1.0, 2.0}) {
            // Leaves 4 points free on all sides of the design rectangle, so that stray ink has
            // somewhere to land and can be found.
            const platform::Size canvas{entry.size.width + 8, entry.size.height + 8};
            int depth = -1;
            double alpha = -1;
            platform::AffineTransform ctm;
            Rect clip;
            const auto rendering = testsupport::renderArtwork(canvas, scale, [&] {
                Context& context = *Context::current();
                context.saveGState();
                context.translateCTM(4, 4);
                // The clip reaches 2 points beyond the design on each side, wider than the 1 point
                // tolerated below, so an overshoot still gets to the bitmap and is not hidden by
                // the clip.
                context.clipToRect(Rect(-2, -2, entry.size.width + 4, entry.size.height + 4));
                context.setAlpha(0.9);
                // These are read after the setup and right before the drawing, so they describe
                // exactly what it was handed.
                depth = context.gStateDepth();
                ctm = context.ctm();
                clip = context.clipBoundingBox();
                alpha = context.alpha();
                entry.draw();
                EXPECT_EQ(context.gStateDepth(), depth) << entry.selector;
                // A transparency layer left open is counted apart from the saved states, so both
                // depths are checked.
                EXPECT_EQ(context.transparencyLayerDepth(), 0) << entry.selector;
                EXPECT_EQ(context.ctm(), ctm) << entry.selector;
                EXPECT_EQ(context.clipBoundingBox(), clip) << entry.selector;
                EXPECT_EQ(context.alpha(), alpha) << entry.selector;
                EXPECT_FALSE(context.shadow()) << entry.selector;
                context.restoreGState();
            });
            // Something was drawn, and nothing outside the design rectangle
            // grown by a point for antialiasing.
            bool inked = false;
            for (int y = 0; y < rendering.bitmap.height(); ++y)
                for (int x = 0; x < rendering.bitmap.width(); ++x) {
                    if (rendering.bitmap.pixelRGBA8(x, y).a == 0)
                        continue;
                    inked = true;
                    // Turns a pixel back into design coordinates: bitmap rows run down and design
                    // y runs up, so y + 1 gives the pixel's lower edge. For a design 16 high at 2×
                    // the canvas is 24 high; row 6 gives 24 - 3.5 - 4 = 16.5, still within the
                    // 1-point margin, while row 5 gives 17 and fails.
                    const double px = x / scale - 4, py = canvas.height - (y + 1) / scale - 4;
                    EXPECT_TRUE(px >= -1 && py >= -1 && px < entry.size.width + 1 && py < entry.size.height + 1)
                        << entry.selector << " inks (" << px << ", " << py << ")";
                }
            EXPECT_TRUE(inked) << entry.selector;
        }
}

TEST(ArtworkDrawingTable, ArgumentLessDrawingsAreNamedImagesForTheChrome)
{
    // Menus and toolbars ask for icons by getter name: each drawing that
    // takes no arguments answers as "imageOf" + its name, at its design size.
    for (const auto& entry : DLLooksmith::drawingTable()) {
        const QString selector = QString::fromLatin1(entry.selector);
        // A colon in the selector marks a drawing with arguments, which a plain name cannot
        // supply. Entries without an image getter are passed over too.
        if (selector.contains(QLatin1Char(':')) || !entry.hasImageGetter)
            continue;
        // Dropping "draw" turns a selector such as drawStar into imageOfStar.
        const QString getter = QStringLiteral("imageOf") + selector.mid(4);
        const auto image = DLLooksmith::imageNamed(getter);
        ASSERT_TRUE(image) << getter.toStdString();
        EXPECT_EQ(image->size(), entry.size) << getter.toStdString();
    }
}

#ifdef DL_ARTWORK_CONTACT_SHEET
TEST(ArtworkContactSheet, WritesTwoValidPages)
{
    DL_REQUIRE_PROGRAM("pngcheck");
    const QString folder = testsupport::outputPath(QStringLiteral("artwork_contact_sheet"));
    const QStringList pages = {QStringLiteral("artwork-light.png"), QStringLiteral("artwork-dark.png")};
    // Pages from an earlier run are removed first; otherwise finding them afterwards would not
    // show that this run wrote them.
    for (const QString& page : pages)
        QFile::remove(QDir(folder).filePath(page));
    ASSERT_EQ(testsupport::runProgram(QStringLiteral(DL_ARTWORK_CONTACT_SHEET), {folder}), 0);
    for (const QString& page : pages) {
        const QString path = QDir(folder).filePath(page);
        ASSERT_TRUE(QFileInfo::exists(path)) << page.toStdString();
        // Keeps what pngcheck prints, so a damaged page fails with the tool's own explanation.
        QByteArray output;
        EXPECT_EQ(testsupport::runProgram(QStringLiteral("pngcheck"), {path}, &output), 0) << output.constData();
    }
    // A folder that cannot be made is an error, not a crash.
    EXPECT_EQ(testsupport::runProgram(QStringLiteral(DL_ARTWORK_CONTACT_SHEET),
                                      {QStringLiteral("/proc/no-such-folder/sheet")}),
              1);
    // Run without a folder, the program answers 2, which sets wrong usage apart from the 1 for a
    // folder it could not make.
    EXPECT_EQ(testsupport::runProgram(QStringLiteral(DL_ARTWORK_CONTACT_SHEET), {}), 2);
}
#endif
