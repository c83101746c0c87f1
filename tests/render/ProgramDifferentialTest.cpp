// The two ways a canvas is drawn must agree: its compiled program, run with
// the document renderer as host, and its render snapshot. Each fixture
// canvas is drawn both ways at scales 1 and 2, unflipped and flipped, and
// the bitmaps are compared pixel by pixel. A mismatch is a fault in one of
// the two paths; the tolerance only absorbs antialiasing (wider for text,
// whose glyph edges the two paths may place a fraction apart).

#include "RenderTestSupport.h"
#include "support/TestSupport.h"

#include "Quillbox/QBX/QBXCompiler.h"
#include "Quillbox/QBX/QBXInterpret.h"
#include "model/providers/DLValueProvider.h"
#include "expressions/KXError.h"
#include "model/document/DLDesk.h"
#include "model/document/DLDocument.h"
#include "model/graphics/DLFrame.h"
#include "model/graphics/DLGroup.h"
#include "model/graphics/DLOval.h"
#include "model/graphics/DLStar.h"
#include "model/graphics/DLSymbol.h"
#include "model/graphics/DLFrameParameterRect.h"
#include "model/library/DLSymbolParameter.h"
#include "model/library/DLVariable.h"
#include "platform/ImageCodecs.h"
#include "render/DLCanvasRenderer.h"
#include "render/DLDocumentRenderer.h"

#include <QFile>

#include <functional>

using platform::Bitmap;
using platform::Color;
using platform::Context;
using platform::Rect;

namespace {

constexpr int kDiffWidth = 120;
constexpr int kDiffHeight = 80;
// Levels (of 255) a premultiplied channel may lie outside the range of the
// other drawing's neighbourhood: rounding in blending and blurring.
constexpr int kDiffTolerance = 3;

// Whether each channel of the pixel (x, y) of `a` lies within `tolerance`
// of the range that channel spans in the 3 × 3 pixels around (x, y) in `b`:
// an edge drawn a fraction of a pixel apart (two equal outlines built from
// different curves, flattened apart) passes, a wrong colour, a missing
// shadow or a shifted shape does not.
bool diffWithinNeighbourhood(const Bitmap& a, const Bitmap& b, int x, int y, int tolerance)
{
    const uint32_t p = a.pixelPremultiplied(x, y);
    for (int shift = 0; shift < 32; shift += 8) {
        const int value = int((p >> shift) & 0xFF);
        int low = 255, high = 0;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const int nx = x + dx, ny = y + dy;
                if (nx < 0 || ny < 0 || nx >= b.width() || ny >= b.height())
                    continue;
                const int v = int((b.pixelPremultiplied(nx, ny) >> shift) & 0xFF);
                low = std::min(low, v);
                high = std::max(high, v);
            }
        if (value < low - tolerance || value > high + tolerance)
            return false;
    }
    return true;
}

// Pixels of either bitmap that the other does not account for within
// antialiasing (see above).
int diffMismatches(const Bitmap& a, const Bitmap& b, int tolerance)
{
    if (a.width() != b.width() || a.height() != b.height())
        return a.width() * a.height() + 1;
    int count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (!diffWithinNeighbourhood(a, b, x, y, tolerance) || !diffWithinNeighbourhood(b, a, x, y, tolerance))
                ++count;
    return count;
}

// Where the mismatching pixels are (x, y from the top) and the largest
// channel difference, for the failure message.
std::string diffWhere(const Bitmap& a, const Bitmap& b, int tolerance)
{
    if (a.width() != b.width() || a.height() != b.height())
        return "sizes differ";
    int minX = a.width(), minY = a.height(), maxX = -1, maxY = -1, worst = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const uint32_t p = a.pixelPremultiplied(x, y), q = b.pixelPremultiplied(x, y);
            for (int shift = 0; shift < 32; shift += 8)
                worst = std::max(worst, std::abs(int((p >> shift) & 0xFF) - int((q >> shift) & 0xFF)));
            if (!diffWithinNeighbourhood(a, b, x, y, tolerance) || !diffWithinNeighbourhood(b, a, x, y, tolerance)) {
                minX = std::min(minX, x);
                minY = std::min(minY, y);
                maxX = std::max(maxX, x);
                maxY = std::max(maxY, y);
            }
        }
    return QStringLiteral("mismatches in x %1…%2, y %3…%4 (from the top); largest difference %5")
        .arg(minX).arg(maxX).arg(minY).arg(maxY).arg(worst).toStdString();
}

class ProgramDifferentialTest : public RenderTest {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        canvas->setBounds(Rect(0, 0, kDiffWidth, kDiffHeight));
        canvas->setIdentifier(QStringLiteral("Sheet"));
        red = color(QStringLiteral("Red"), Color::colorWithSRGBRed(0.9, 0.1, 0.1));
        blue = color(QStringLiteral("Blue"), Color::colorWithSRGBRed(0.1, 0.2, 0.9));
        green = color(QStringLiteral("Green"), Color::colorWithSRGBRed(0.1, 0.7, 0.3, 0.8));
        step();
    }

    template <class T>
    std::shared_ptr<T> shape(const Rect& frame, const std::shared_ptr<DLGroup>& parent = nullptr)
    {
        auto s = DLGraphic::graphicWithCanvas<T>(canvas);
        (parent ? parent : canvas->rootGroup())->addGraphic(s);
        place(*s, frame);
        s->setFill(document->library()->nullItem());
        s->setStrokeColor(document->library()->nullItem());
        step();
        return s;
    }

    Bitmap snapshotBitmap(double scale)
    {
        const auto renderer = DLCanvasRenderer::rendererWithCanvas(*canvas);
        return renderer->bitmapForRect(Rect(0, 0, kDiffWidth, kDiffHeight), scale, DLCanvasRenderModeContent,
                                       platform::ColorSpace::SRGB);
    }

    Bitmap programBitmap(double scale, const platform::ValueDictionary& values = {})
    {
        DLObjectSet<DLGraphic> selection;
        for (const auto& graphic : canvas->allNonHiddenGraphics())
            selection.insert(graphic);
        const auto program = QBXCompiler::bytecodeWithCanvas(canvas, selection, document->library(), QString());
        const auto host = DLDocumentRenderer::rendererWithDocument(document);
        const bool flipped = canvas->isFlipped();
        return rendertest::drawn(kDiffWidth, kDiffHeight, scale, [&](Context& c) {
            if (flipped) {
                c.translateCTM(0, kDiffHeight);
                c.scaleCTM(1, -1);
            }
            const platform::Point origin = canvas->originConsideringFlipness();
            c.translateCTM(origin.x, origin.y);
            QBXInterpret(program->data(), c, platform::ColorSpace::SRGB, values, scale, flipped, host.get(),
                         document->isIOS7());
        });
    }

    // Both drawings at scales 1 and 2 agree; on a mismatch both bitmaps
    // are written to the temporary folder for a look.
    void expectSameDrawing(const char* name, int tolerance = kDiffTolerance, int allowedMismatches = 0)
    {
        for (const double scale : {1.0, 2.0}) {
            SCOPED_TRACE(testing::Message() << name << " at scale " << scale << (canvas->isFlipped() ? " flipped" : ""));
            const Bitmap expected = snapshotBitmap(scale);
            const Bitmap actual = programBitmap(scale);
            EXPECT_FALSE(rendertest::isClear(expected)) << "the fixture draws nothing";
            expectSameBitmaps(QStringLiteral("%1-%2%3")
                                  .arg(QLatin1String(name))
                                  .arg(scale)
                                  .arg(canvas->isFlipped() ? QStringLiteral("-flipped") : QString()),
                              actual, expected, tolerance, allowedMismatches);
        }
    }

    // On a mismatch both bitmaps are written to the temporary folder.
    static void expectSameBitmaps(const QString& name, const Bitmap& actual, const Bitmap& expected, int tolerance,
                                  int allowedMismatches)
    {
        const int mismatches = diffMismatches(actual, expected, tolerance);
        EXPECT_LE(mismatches, allowedMismatches) << diffWhere(actual, expected, tolerance);
        if (mismatches <= allowedMismatches)
            return;
        const QString stem = QStringLiteral("/tmp/differential-") + name;
        for (const auto& [suffix, bitmap] : {std::pair{"-snapshot.png", &expected}, {"-program.png", &actual}}) {
            QFile file(stem + QLatin1String(suffix));
            if (file.open(QIODevice::WriteOnly))
                file.write(platform::encodePNG(*bitmap));
        }
    }

    // The fixture built on an unflipped canvas, compared, then compared
    // again with the canvas flipped (its graphics keep their place on the
    // canvas), and removed.
    void bothOrientations(const char* name, const std::function<void()>& build, int tolerance = kDiffTolerance,
                          int allowedMismatches = 0)
    {
        canvas->setIsFlipped(false);
        step();
        build();
        step();
        expectSameDrawing(name, tolerance, allowedMismatches);
        canvas->setIsFlipped(true);
        step();
        expectSameDrawing(name, tolerance, allowedMismatches);
        canvas->setIsFlipped(false);
        DLObjectSet<DLGraphic> all;
        for (const auto& graphic : canvas->rootGroup()->shapesAndGroups())
            all.insert(graphic);
        canvas->rootGroup()->removeGraphics(all);
        step();
    }

    // `anchorAtTopLeft`: on a flipped canvas, the frame keeps its anchor
    // where the user's y axis starts it; otherwise at its y-up origin.
    void frameResizedAwayFromItsDesignSize(bool flipped, bool anchorAtTopLeft = true);

    // The same rect with the anchor at its top-left corner (y up: the
    // maximum y), as graphics made on a flipped canvas have it.
    void defaultOrigin(DLRectangularGraphic& graphic)
    {
        const Rect r(graphic.anchorX() + graphic.x(), graphic.anchorY() + graphic.y(), graphic.width(),
                     graphic.height());
        graphic.setAnchorY(r.origin.y + r.size.height);
        graphic.setY(-r.size.height);
        step();
    }

    std::shared_ptr<DLColor> red, blue, green;
};

TEST_F(ProgramDifferentialTest, FillsStrokesAndShapes)
{
    bothOrientations("filled and stroked rectangle", [&] {
        auto r = shape<DLRectangle>(Rect(10, 10, 50, 30));
        r->setFill(red);
        r->setStrokeColor(blue);
        r->setStrokeWidth(3);
    });
    bothOrientations("rounded rectangle and oval", [&] {
        auto r = shape<DLRoundedRectangle>(Rect(10, 10, 50, 40));
        r->setCornerRadius(8);
        r->setFill(green);
        auto o = shape<DLOval>(Rect(60, 20, 50, 40));
        o->setFill(blue);
        o->setStrokeColor(red);
        o->setStrokeWidth(2);
    });
    bothOrientations("even-odd star with a dashed, capped and joined stroke", [&] {
        auto s = shape<DLStar>(Rect(20, 10, 60, 60));
        s->setFill(red);
        s->setWindingRule(1);
        s->setStrokeColor(blue);
        s->setStrokeWidth(4);
        s->setLineCapStyle(1);
        s->setLineJoinStyle(2);
        s->setMiterLimit(4);
        s->setHasStrokePattern(true);
        s->setStrokePatternDash(6);
        s->setStrokePatternGap(3);
        s->setStrokePatternPhase(2);
    });
    bothOrientations("alpha and blend mode", [&] {
        auto back = shape<DLRectangle>(Rect(10, 10, 60, 40));
        back->setFill(blue);
        auto r = shape<DLRectangle>(Rect(40, 20, 60, 40));
        r->setFill(red);
        r->setStrokeColor(green);
        r->setStrokeWidth(6);
        r->setAlpha(0.5);
        auto m = shape<DLOval>(Rect(20, 30, 40, 40));
        m->setFill(green);
        m->setBlendMode(2);
    });
    bothOrientations("rotated and scaled", [&] {
        auto r = shape<DLRectangle>(Rect(30, 20, 40, 20));
        r->setFill(red);
        r->setRotation(30);
        r->setScaleX(1.5);
    });
}

TEST_F(ProgramDifferentialTest, GradientsImagesAndShadows)
{
    auto fade = gradient(QStringLiteral("Fade"), red, blue);
    auto drop = shadow(QStringLiteral("Drop"), blue, 3, -3, 4);
    auto glow = shadow(QStringLiteral("Glow"), red, 0, 0, 5);
    auto checker = checkerImage(QStringLiteral("Checker"), 16);
    for (const qint64 type : {0, 1, 2}) {
        bothOrientations("gradient", [&] {
            auto o = shape<DLOval>(Rect(10, 10, 80, 50));
            o->setFill(fade);
            o->setFillGradientType(type);
            o->setFillGradientAngle(30);
            o->setFillGradientStartCenter({-20, 5});
            o->setFillGradientEndCenter({20, -5});
            o->setFillGradientStartRadius(3);
            o->setFillGradientEndRadius(30);
        });
    }
    bothOrientations("outer and inner fill shadow, stroke shadow", [&] {
        auto r = shape<DLRoundedRectangle>(Rect(15, 15, 50, 40));
        r->setCornerRadius(6);
        r->setFill(green);
        r->setFillOuterShadow(drop);
        r->setFillInnerShadow(glow);
        auto o = shape<DLOval>(Rect(70, 20, 40, 40));
        o->setStrokeColor(blue);
        o->setStrokeWidth(3);
        o->setStrokeShadow(drop);
    });
    bothOrientations("gradient without the outer shadow", [&] {
        auto o = shape<DLOval>(Rect(20, 15, 60, 45));
        o->setFill(fade);
    });
    bothOrientations("gradient under an outer shadow", [&] {
        auto o = shape<DLOval>(Rect(20, 15, 60, 45));
        o->setFill(fade);
        o->setFillOuterShadow(drop);
    });
    for (const qint64 pattern : {0, 1}) {
        bothOrientations("image fill", [&] {
            auto r = shape<DLRectangle>(Rect(10, 10, 60, 40));
            r->setFill(checker);
            r->setFillPatternType(pattern);
        });
    }
}

// Fills and shadows bound to expressions that make their colour or shadow:
// the program must compute what the snapshot draws (the made items belong
// to no library, so the host cannot be asked for them by name).
TEST_F(ProgramDifferentialTest, FillsAndShadowsMadeByExpressions)
{
    auto level = document->library()->addVariableWithName(QStringLiteral("level"), DLVariable::KindNumber);
    level->setDoubleValue(40);
    step();
    const auto bind = [&](DLGraphic& graphic, const char* property, const char* expression) {
        KXError error;
        auto provider =
            DLValueProviderExpression::providerWithExpression(QString::fromLatin1(expression), &graphic, &error);
        ASSERT_TRUE(provider) << expression << ": " << error.message().toStdString();
        DLPropertyValueProviders providers = graphic.propertyValueProviders();
        providers.set(QString::fromLatin1(property), provider);
        graphic.setPropertyValueProviders(providers);
        step();
    };
    std::shared_ptr<DLStar> star;
    bothOrientations("star and label bound to made colours and shadows", [&] {
        star = shape<DLStar>(Rect(5, 10, 50, 50));
        bind(*star, "fill", "makeColor(1, 0, 0, 1)");
        bind(*star, "fillOuterShadow", "makeShadow(makeColor(0, 0, 1, 1), 4, -4, 2)");
        auto label = shape<DLRectangle>(Rect(60, 10, 55, 50));
        bind(*label, "fill", "makeColor(level / 100, 0.5, 0, 1)");
        bind(*label, "fillInnerShadow", "level > 10 ? makeShadow(makeColor(1, 1, 0, 1), 2, 2, 3) : MISSING_SHADOW");
        label->setText(QStringLiteral("Hi"));
        label->setFontSize(20);
        label->setFontColor(blue);
        bind(*label, "textOuterShadow", "makeShadow(makeColor(0, 1, 0, 1), 2, -2, 1)");
        // The star's centre is red, and its shadow shows blue around it.
        const Bitmap drawing = snapshotBitmap(1);
        const uint32_t centre = drawing.pixelPremultiplied(30, kDiffHeight - 35);
        EXPECT_GT((centre >> 16) & 0xFF, 240u);
        EXPECT_LT((centre >> 8) & 0xFF, 16u);
        EXPECT_LT(centre & 0xFF, 16u);
        int shadowPixels = 0;
        for (int y = 0; y < kDiffHeight; ++y)
            for (int x = 0; x < 58; ++x) {
                const uint32_t p = drawing.pixelPremultiplied(x, y);
                shadowPixels += (p & 0xFF) > 64 && ((p >> 16) & 0xFF) == 0;
            }
        EXPECT_GT(shadowPixels, 20) << "the star's blue shadow";
    });
}

TEST_F(ProgramDifferentialTest, TextByAlignment)
{
    // A fractional height leaves a fractional free space: the program and
    // the snapshot must round it the same way.
    for (const double height : {60.0, 41.4})
    for (const qint64 vertical : {0, 1, 2}) {
        SCOPED_TRACE(testing::Message() << "height " << height << ", alignment " << vertical);
        bothOrientations(
            "text",
            [&] {
                auto r = shape<DLRectangle>(Rect(10, 10, 100, height));
                r->setFill(green);
                r->setText(QStringLiteral("Hi there"));
                r->setFontColor(blue);
                r->setFontSize(14);
                r->setVerticalAlignment(vertical);
                r->setHorizontalAlignment(2);
                r->setTextInsetHorizontal(4);
                r->setTextInsetVertical(3);
            },
            kDiffTolerance, 0);
    }
}

// A long text shown by three graphics, at each vertical alignment: the
// program writes its characters once and reads them back for each graphic,
// which draws as the snapshot does.
TEST_F(ProgramDifferentialTest, ALongTextShownByManyGraphics)
{
    QString text;
    while (text.size() < 600)
        text += QStringLiteral("Lorem ipsum dolor sit amet, consectetur adipiscing elit. ");
    bothOrientations("long text", [&] {
        for (const qint64 vertical : {0, 1, 2}) {
            auto r = shape<DLRectangle>(Rect(5 + 38 * double(vertical), 5, 34, 70));
            r->setText(text);
            r->setFontColor(blue);
            r->setFontSize(7);
            r->setVerticalAlignment(vertical);
        }
    });
}

// Text with an outer and an inner shadow: the program draws the glyphs,
// their shadows and the inner shadow where the snapshot does, at both
// scales. The cases: shadows within the text's box; an unblurred outer
// shadow reaching past the box's top (it stops at the box's edge) with an
// inner one without offset; a wide blur round large wrapped text, reaching
// past the box too; a frame at fractional coordinates (the inner shadow
// keeps the glyphs' antialiased edges where they fall inside a pixel).
TEST_F(ProgramDifferentialTest, TextWithOuterAndInnerShadows)
{
    const struct {
        double outerX, outerY, outerBlur, innerX, innerY, innerBlur, fontSize;
        Rect frame;
    } cases[] = {
        {2, -2, 2, 1, 1, 2, 28, Rect(10, 10, 100, 60)},
        {3, 3, 0, 0, 0, 4, 14, Rect(10.3, 10.6, 100, 60)},
        {0, 0, 6, -2, 2, 5, 40, Rect(5, 5, 110, 70)},
        {4, -4, 3, 2, 2, 3, 20, Rect(12.5, 8.25, 90, 50)},
    };
    int k = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << k);
        auto drop = shadow(QStringLiteral("Drop%1").arg(k), red, c.outerX, c.outerY, c.outerBlur);
        auto inner = shadow(QStringLiteral("Inner%1").arg(k), green, c.innerX, c.innerY, c.innerBlur);
        const std::string label = "text-shadows-case" + std::to_string(k);
        ++k;
        bothOrientations(label.c_str(), [&] {
            auto r = shape<DLRectangle>(c.frame);
            r->setText(QStringLiteral("Shade"));
            r->setFontColor(blue);
            r->setFontSize(c.fontSize);
            r->setTextOuterShadow(drop);
            r->setTextInnerShadow(inner);
        });
    }
}

TEST_F(ProgramDifferentialTest, GroupOptions)
{
    auto drop = shadow(QStringLiteral("Drop"), blue, 4, -4, 3);
    const auto content = [&](const std::shared_ptr<DLGroup>& group) {
        auto a = shape<DLRectangle>(Rect(10, 10, 50, 40), group);
        a->setFill(red);
        auto b = shape<DLOval>(Rect(40, 25, 50, 40), group);
        b->setFill(blue);
        b->setStrokeColor(green);
        b->setStrokeWidth(3);
        return b;
    };
    bothOrientations("group with a clip", [&] {
        auto group = newGroup();
        content(group);
        auto mask = shape<DLOval>(Rect(20, 15, 60, 50), group);
        group->setClip(mask);
    });
    bothOrientations("group with alpha and blend mode", [&] {
        auto back = shape<DLRectangle>(Rect(0, 0, 120, 30));
        back->setFill(green);
        auto group = newGroup();
        content(group);
        group->setAlpha(0.6);
        group->setBlendMode(3);
    });
    bothOrientations("group with a shadow", [&] {
        auto group = newGroup();
        content(group);
        group->setShadow(drop);
    });
    bothOrientations("rotated group", [&] {
        auto group = newGroup();
        content(group);
        group->setRotation(15);
    });
}

TEST_F(ProgramDifferentialTest, SymbolsWithParameters)
{
    auto desk = document->desks().front();
    auto provider = desk->addCanvasWithSize({40, 30}, {400, 0});
    provider->setIsFlipped(false);
    provider->setIdentifier(QStringLiteral("Badge"));
    auto tint = color(QStringLiteral("Tint"), Color::colorWithSRGBRed(0.2, 0.6, 0.2));
    tint->setUsage(DLLibraryItem::UsageParameter);
    auto width = document->library()->addVariableWithName(QStringLiteral("barWidth"), DLVariable::KindNumber);
    width->setUsage(DLLibraryItem::UsageParameter);
    width->setDoubleValue(20);
    {
        auto body = DLGraphic::graphicWithCanvas<DLRoundedRectangle>(provider);
        provider->rootGroup()->addGraphic(body);
        place(*body, Rect(2, 2, 36, 26));
        body->setCornerRadius(5);
        body->setFill(tint);
        body->setStrokeColor(document->library()->nullItem());
        auto bar = DLGraphic::graphicWithCanvas<DLRectangle>(provider);
        provider->rootGroup()->addGraphic(bar);
        place(*bar, Rect(5, 5, 20, 6));
        bar->setFill(red);
        bar->setStrokeColor(document->library()->nullItem());
        bar->useVariable(width, QStringLiteral("displayWidth"));
    }
    step();
    ASSERT_EQ(provider->symbolParameters().size(), 2u);
    for (const bool providerFlipped : {false, true}) {
        provider->setIsFlipped(providerFlipped);
        step();
        bothOrientations(providerFlipped ? "symbols of a flipped provider" : "symbols", [&] {
            const auto instance = [&](const Rect& frame) {
                auto symbol = DLGraphic::graphicWithCanvas<DLSymbol>(canvas);
                canvas->rootGroup()->addGraphic(symbol);
                place(*symbol, frame);
                symbol->setSymbolProviderID(provider->symbolProviderID());
                step();
                return symbol;
            };
            instance(Rect(5, 5, 40, 30));
            auto stretched = instance(Rect(50, 10, 60, 60));
            stretched->setValueForKey(platform::Value(blue), DLSymbolParameter::baseName(tint->identifier()));
            stretched->setValueForKey(platform::Value(30.0), DLSymbolParameter::baseName(width->identifier()));
            step();
        });
    }
}

// A toolbar button: a condition parameter chooses its colour and its
// shadow (one choice the missing shadow), and the chosen colour is used
// plainly elsewhere too. Both paths draw each instance's choice, and
// nothing is reported amiss.
TEST_F(ProgramDifferentialTest, SymbolsChoosingByACondition)
{
    auto desk = document->desks().front();
    auto provider = desk->addCanvasWithSize({40, 30}, {400, 0});
    provider->setIsFlipped(false);
    provider->setIdentifier(QStringLiteral("Tool"));
    auto on = document->library()->addVariableWithName(QStringLiteral("on"), DLVariable::KindCondition);
    on->setUsage(DLLibraryItem::UsageParameter);
    document->library()->addShadowWithName(QStringLiteral("glow"), green, 2, -2, 2, 1);
    const auto bind = [&](DLGraphic& graphic, const QString& property, const QString& expression) {
        KXError error;
        auto bound = DLValueProviderExpression::providerWithExpression(expression, &graphic, &error);
        ASSERT_TRUE(bound) << expression.toStdString() << ": " << error.message().toStdString();
        DLPropertyValueProviders providers = graphic.propertyValueProviders();
        providers.set(property, bound);
        graphic.setPropertyValueProviders(providers);
    };
    {
        auto body = DLGraphic::graphicWithCanvas<DLRectangle>(provider);
        provider->rootGroup()->addGraphic(body);
        place(*body, Rect(4, 4, 32, 22));
        body->setFill(red);
        body->setStrokeColor(document->library()->nullItem());
        bind(*body, QStringLiteral("fill"), QStringLiteral("on ? %1 : %2").arg(red->identifier(), blue->identifier()));
        bind(*body, QStringLiteral("fillOuterShadow"), QStringLiteral("on ? glow : MISSING_SHADOW"));
        auto mark = DLGraphic::graphicWithCanvas<DLRectangle>(provider);
        provider->rootGroup()->addGraphic(mark);
        place(*mark, Rect(10, 10, 20, 10));
        mark->setFill(red);
        mark->setStrokeColor(document->library()->nullItem());
    }
    step();
    testsupport::LogCapture log;
    ASSERT_EQ(provider->symbolParameters().size(), 1u);
    bothOrientations("buttons on and off", [&] {
        for (const bool state : {true, false}) {
            auto symbol = DLGraphic::graphicWithCanvas<DLSymbol>(canvas);
            canvas->rootGroup()->addGraphic(symbol);
            place(*symbol, Rect(state ? 5 : 60, 10, 40, 30));
            symbol->setSymbolProviderID(provider->symbolProviderID());
            symbol->setValueForKey(platform::Value(state), DLSymbolParameter::baseName(on->identifier()));
            step();
        }
        // One button is on (red), the other off (blue).
        const Bitmap drawing = snapshotBitmap(1);
        int redPixels = 0, bluePixels = 0;
        for (int y = 0; y < kDiffHeight; ++y)
            for (int x = 0; x < kDiffWidth; ++x) {
                const uint32_t p = drawing.pixelPremultiplied(x, y);
                const uint32_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
                redPixels += r > 200 && g < 60 && b < 60;
                bluePixels += b > 200 && r < 60 && g < 80;
            }
        EXPECT_GT(redPixels, 20);
        EXPECT_GT(bluePixels, 20);
    });
    for (const QString& line : log.lines)
        EXPECT_FALSE(line.contains(QStringLiteral("ASSERT"))) << line.toStdString();
}

// The canvas's frame is a parameter: the program resizes what the frame
// governs by the value passed, the model by resizing the frame.
void ProgramDifferentialTest::frameResizedAwayFromItsDesignSize(bool flipped, bool anchorAtTopLeft)
{
    {
        canvas->setIsFlipped(flipped);
        step();
        auto frame = newFrame(Rect(10, 10, 60, 40));
        // On a flipped canvas graphics keep their anchor at their top-left
        // corner, where the user's y axis starts them.
        if (flipped && anchorAtTopLeft)
            defaultOrigin(*frame);
        auto pinned = shape<DLRectangle>(Rect(20.5, 20, 20, 20));
        pinned->setFill(red);
        if (flipped)
            defaultOrigin(*pinned);
        pinned->setFlexibleMinX(true);
        pinned->setFlexibleMaxX(true);
        pinned->setFlexibleWidth(false);
        auto stretched = shape<DLRectangle>(Rect(15, 45, 50, 3));
        stretched->setFill(blue);
        if (flipped)
            defaultOrigin(*stretched);
        stretched->setFlexibleWidth(true);
        stretched->setFlexibleMinX(false);
        stretched->setFlexibleMaxX(false);
        step();
        DLObjectSet<DLGraphic> selection;
        for (const auto& graphic : canvas->allNonHiddenGraphics())
            selection.insert(graphic);
        const auto program = QBXCompiler::bytecodeWithCanvas(canvas, selection, document->library(), QString());
        const auto parameters = program->parametersForColorSpace(platform::ColorSpace::SRGB);
        ASSERT_FALSE(parameters.empty());
        if (qEnvironmentVariableIsSet("DIFFERENTIAL_LISTING"))
            qInfo().noquote() << program->description();
        // At its design size the frame's default value draws the canvas as it is.
        expectSameDrawing(flipped ? "frame at design size" : "frame at design size, unflipped");

        // The model resized as the user would drag the frame.
        const auto context = modificationContext(*frame);
        canvas->lockAutoresizing();
        frame->setX(0, flipped && anchorAtTopLeft ? -55 : 0, 95, 55, DLAnchorModeKeep, context);
        canvas->unlockAutoresizing();
        step();
        // The value that stands for the resized frame: its rectangle from
        // where its graphics are measured, whatever corner its anchor is at.
        const Rect user = DLFrameParameterRect(*frame);
        for (const double scale : {1.0, 2.0}) {
            SCOPED_TRACE(testing::Message() << "frame at scale " << scale << (flipped ? " flipped" : ""));
            const platform::ValueDictionary values{{platform::Value(frame->identifier()), platform::Value(user)}};
            const auto host = DLDocumentRenderer::rendererWithDocument(document);
            const Bitmap actual = rendertest::drawn(kDiffWidth, kDiffHeight, scale, [&](Context& c) {
                if (flipped) {
                    c.translateCTM(0, kDiffHeight);
                    c.scaleCTM(1, -1);
                }
                const platform::Point origin = canvas->originConsideringFlipness();
                c.translateCTM(origin.x, origin.y);
                QBXInterpret(program->data(), c, platform::ColorSpace::SRGB, values, scale, flipped, host.get(), false);
            });
            expectSameBitmaps(QStringLiteral("frame-%1%2%3")
                                  .arg(scale)
                                  .arg(flipped ? QStringLiteral("-flipped") : QString())
                                  .arg(anchorAtTopLeft ? QString() : QStringLiteral("-anchor-below")),
                              actual, snapshotBitmap(scale), kDiffTolerance, 0);
        }
    }
}

TEST_F(ProgramDifferentialTest, FramesResizedAwayFromTheirDesignSize)
{
    frameResizedAwayFromItsDesignSize(false);
}

TEST_F(ProgramDifferentialTest, FramesResizedAwayFromTheirDesignSizeOnAFlippedCanvas)
{
    frameResizedAwayFromItsDesignSize(true);
}

TEST_F(ProgramDifferentialTest, FrameAnchoredAtItsLowerCornerOnAFlippedCanvas)
{
    frameResizedAwayFromItsDesignSize(true, false);
}

} // namespace
