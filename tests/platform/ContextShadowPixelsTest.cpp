// Shadows at every kind of blur, pixel for pixel against renderings kept as
// fixtures: the blur's inner loops are tuned for speed, and a faster blur
// must still give exactly the same bytes. Everything is drawn in black (a
// black shadow under black content), so every pixel is (0, 0, 0, alpha) and
// survives the PNG round trip exactly; the alpha channel is the blurred mask.

#include "platform/Context.h"

#include "platform/CairoBitmap.h"
#include "platform/ShadowInstructions.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cairo.h>

using namespace platform;

namespace {

Color black(double alpha) { return Color::colorWithSRGBRed(0, 0, 0, alpha); }

BezierPath ovalPath(const Rect& r)
{
    BezierPath p;
    p.appendBezierPathWithOvalInRect(r);
    return p;
}

// One panel of 120 × 100 pixels per way a shadow is made: a translucent
// layer (its own pixels are read), an opaque layer with a translucent part
// sticking out (the shadow round its hidden middle is blurred in parts), a
// shape drawn directly at a fractional offset (drawn again into a surface of
// its own), and a narrow translucent layer (a part blurred column-wise).
Bitmap shadowPanels(double blur)
{
    Bitmap b(480, 100);
    auto c = Context::bitmapContext(b, 1, true);
    const auto panel = [&](int index, Size offset, const std::function<void()>& draw) {
        c->saveGState();
        c->clipToRect(Rect(index * 120, 0, 120, 100));
        c->translateCTM(index * 120, 0);
        c->setShadow(offset, blur, black(0.9));
        draw();
        c->restoreGState();
    };
    panel(0, Size{5, -4}, [&] {
        c->beginTransparencyLayer();
        c->setFillColor(black(0.7));
        c->fillRect(Rect(25, 20, 60, 50));
        c->setFillColor(black(0.5));
        c->fillPath(ovalPath(Rect(55.3, 40.6, 40, 33)));
        c->endTransparencyLayer();
    });
    panel(1, Size{-3, 6}, [&] {
        c->beginTransparencyLayer();
        c->setFillColor(black(1));
        c->fillRect(Rect(20, 15, 80, 70));
        c->setFillColor(black(0.3));
        c->fillRect(Rect(90, 60, 25, 25));
        c->endTransparencyLayer();
    });
    panel(2, Size{2.5, -3.25}, [&] {
        c->setFillColor(black(0.8));
        c->fillPath(ovalPath(Rect(30.5, 25.25, 55, 45)));
    });
    panel(3, Size{4, -4}, [&] {
        c->beginTransparencyLayer();
        c->setFillColor(black(0.6));
        c->fillRect(Rect(50, 10, 12, 75));
        c->endTransparencyLayer();
    });
    c->finish();
    return b;
}

// An opaque layer with wide translucent sides: the shadow round its hidden
// middle is blurred in parts wider than a strip of columns, the right one
// starting part-way into the plane (its window not at a whole strip).
Bitmap shadowRoundAnOpaqueMiddle(double blur)
{
    Bitmap b(300, 120);
    auto c = Context::bitmapContext(b, 1, true);
    c->setShadow(Size{3, -3}, blur, black(0.9));
    c->beginTransparencyLayer();
    c->setFillColor(black(0.4));
    c->fillRect(Rect(10, 40, 280, 40));
    c->setFillColor(black(1));
    c->fillRect(Rect(100, 10, 100, 100));
    c->endTransparencyLayer();
    c->finish();
    return b;
}

// Every byte of the rendering against tests/fixtures/graphics/<name>.png.
// With DRAWLUME_WRITE_FIXTURES=1 a missing fixture is written instead.
void expectSameBytesAsFixture(const Bitmap& b, const QString& name)
{
    const QString path = testsupport::fixturePath(QStringLiteral("graphics/%1.png").arg(name));
    if (!QFileInfo::exists(path)) {
        if (qEnvironmentVariableIntValue("DRAWLUME_WRITE_FIXTURES") == 1) {
            QDir().mkpath(QFileInfo(path).absolutePath());
            cairo_surface_t* s = createCairoSurface(b);
            cairo_surface_write_to_png(s, QFile::encodeName(path).constData());
            cairo_surface_destroy(s);
            ADD_FAILURE() << "fixture written: " << path.toStdString();
            return;
        }
        FAIL() << "missing fixture " << path.toStdString();
    }
    cairo_surface_t* png = cairo_image_surface_create_from_png(QFile::encodeName(path).constData());
    ASSERT_EQ(cairo_surface_status(png), CAIRO_STATUS_SUCCESS) << path.toStdString();
    const Bitmap expected = bitmapFromCairoSurface(png);
    cairo_surface_destroy(png);
    ASSERT_EQ(expected.width(), b.width());
    ASSERT_EQ(expected.height(), b.height());
    int different = 0;
    for (int y = 0; y < b.height(); ++y)
        for (int x = 0; x < b.width(); ++x) {
            const RGBA8 p = b.pixelRGBA8(x, y), q = expected.pixelRGBA8(x, y);
            if (p.a != q.a || p.r != q.r || p.g != q.g || p.b != q.b) {
                if (different < 5)
                    ADD_FAILURE() << name.toStdString() << " at " << x << ", " << y << ": alpha " << int(p.a)
                                  << " instead of " << int(q.a);
                ++different;
            }
        }
    EXPECT_EQ(different, 0) << name.toStdString();
}

} // namespace

// Narrow blurs (the Gaussian's own weights), the box passes at full density
// up to the deviation where the density drops, and wide blurs at a lower
// density.
TEST(ContextShadowPixels, EveryBlurGivesTheSameBytesAsBefore)
{
    for (const double blur : {0.3, 1.0, 2.0, 3.0, 4.0, 5.0, 7.0, 8.0, 9.0, 20.0, 100.0}) {
        SCOPED_TRACE(testing::Message() << "blur " << blur);
        expectSameBytesAsFixture(shadowPanels(blur), QStringLiteral("shadow-pixels-blur-%1").arg(blur));
    }
}

// The box passes on parts wider than a strip, with and without a window
// that starts at a whole strip, and the last few columns of a part.
TEST(ContextShadowPixels, WideSidesOfAHiddenMiddleGiveTheSameBytesAsBefore)
{
    for (const double blur : {4.0, 5.0, 8.0}) {
        SCOPED_TRACE(testing::Message() << "blur " << blur);
        expectSameBytesAsFixture(shadowRoundAnOpaqueMiddle(blur), QStringLiteral("shadow-wide-sides-blur-%1").arg(blur));
    }
}

// The narrower instruction paths (the baseline fallback, and AVX2 where the
// processor has AVX-512) give the same bytes as the widest: every scene
// above again under each lower limit.
TEST(ContextShadowPixels, NarrowerInstructionsGiveTheSameBytes)
{
    struct Level {
        ShadowInstructions limit;
        const char* name;
    };
    const Level levels[] = {{ShadowInstructions::Baseline, "baseline"}, {ShadowInstructions::AVX2, "AVX2"}};
    struct Restore {
        ~Restore() { setShadowInstructionsLimit(ShadowInstructions::AVX512); }
    } restore;
    for (const Level& level : levels) {
        if (level.limit >= widestShadowInstructions())
            continue;
        setShadowInstructionsLimit(level.limit);
        ASSERT_EQ(shadowInstructions(), level.limit);
        SCOPED_TRACE(level.name);
        for (const double blur : {0.3, 1.0, 2.0, 3.0, 4.0, 5.0, 7.0, 8.0, 9.0, 20.0, 100.0}) {
            SCOPED_TRACE(testing::Message() << "blur " << blur);
            expectSameBytesAsFixture(shadowPanels(blur), QStringLiteral("shadow-pixels-blur-%1").arg(blur));
        }
        for (const double blur : {4.0, 5.0, 8.0}) {
            SCOPED_TRACE(testing::Message() << "wide sides, blur " << blur);
            expectSameBytesAsFixture(shadowRoundAnOpaqueMiddle(blur),
                                     QStringLiteral("shadow-wide-sides-blur-%1").arg(blur));
        }
    }
}
