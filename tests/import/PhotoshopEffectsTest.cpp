// Photoshop layer effects on documents from the test writer: overlays
// stacked over fill layers or painted into a pixel layer's bitmap, the
// vector stroke and the stroke effect, drop and inner shadows, and the
// effects descriptors read against psd-tools.

#include "import/DLData.h"
#include "import/DLImportLimits.h"
#include "import/photoshop/DLPhotoshopDescriptor.h"
#include "import/photoshop/DLPhotoshopDocument.h"
#include "import/photoshop/DLPhotoshopLayer.h"

#include "model/graphics/DLGroup.h"
#include "model/graphics/DLRoundedRectangle.h"
#include "model/library/DLColor.h"
#include "model/library/DLGradient.h"
#include "model/library/DLImage.h"
#include "model/library/DLImageResource.h"
#include "model/library/DLLibrary.h"
#include "model/library/DLNullItem.h"
#include "model/library/DLShadow.h"
#include "support/ImporterTestSupport.h"
#include "support/PSDWriter.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <limits>

using namespace importertest;

namespace {

// Handed to importerForData together with the raw bytes. importOne and the one test that runs an
// import by hand both use it, so they ask for an importer in the same way.
const QString kEffectsPSDType = QStringLiteral("com.adobe.photoshop-image");

psdwriter::Channel fxChannel(std::int16_t id, const QByteArray& samples)
{
    psdwriter::Channel channel;
    channel.id = id;
    channel.samples = samples;
    return channel;
}

// A layer at (0, 0, 10, 10) of one opaque grey; `alpha` when given is its
// transparency plane (and sets the width to its length, one row high).
psdwriter::Layer fxLayer(const QByteArray& name, std::optional<QByteArray> alpha = std::nullopt)
{
    psdwriter::Layer layer;
    layer.name = name;
    // With an alpha plane of four bytes the layer becomes 4 × 1 instead of 10 × 10. Both edges are
    // set before the sample plane is built, because its size comes from width() and height(): 100
    // bytes by default.
    layer.right = alpha ? int(alpha->size()) : 10;
    layer.bottom = alpha ? 1 : 10;
    const QByteArray plane(qsizetype(layer.width()) * layer.height(), char(0x80));
    // Channel -1 carries the transparency and 0, 1 and 2 carry red, green and blue. The three
    // colour channels share one plane of 0x80, which makes the grey. Each channel must hold width
    // × height samples, so the default alpha takes its length from that plane.
    layer.channels = {fxChannel(-1, alpha ? *alpha : QByteArray(plane.size(), char(0xFF))), fxChannel(0, plane),
                      fxChannel(1, plane), fxChannel(2, plane)};
    return layer;
}

// A solid colour fill layer of opaque green.
psdwriter::Layer fxFillLayer(const QByteArray& name)
{
    psdwriter::Layer layer = fxLayer(name);
    psdwriter::Descriptor fill;
    fill.add("Clr ", psdwriter::descriptorItem(psdwriter::rgbColor(0, 255, 0)));
    // This block is what turns the layer into a fill layer. The grey channels from fxLayer stay in
    // the file, but the import is expected to give a graphic for the fill, which overlays can then
    // be stacked on.
    layer.blocks.push_back(psdwriter::descriptorBlock("SoCo", fill));
    return layer;
}

// The settings that the colour, gradient and pattern overlays have in common. A default value
// means enabled, normal blending and 100 %, so a test changes only the field it is about, and `{}`
// stands for a plain opaque overlay.
struct PSDFxOverlay {
    bool enabled = true;
    QByteArray mode = "Nrml";
    // An empty optional leaves the key out of the file, which is a different case from an opacity
    // of 0. The tests expect a missing opacity to be read differently for graphics and for pixels.
    std::optional<double> opacity = 100;
};

// Appends to a descriptor the caller has already started, so it also works on one built by
// psdwriter::Gradient. Keys shorter than four characters are padded with spaces, as in "Md  ", and
// would not match without them.
void fxAddCommon(psdwriter::Descriptor& d, const PSDFxOverlay& o)
{
    d.add("enab", psdwriter::boolItem(o.enabled ? 1 : 0));
    d.add("Md  ", psdwriter::enumItem("BlnM", o.mode));
    if (o.opacity)
        d.add("Opct", psdwriter::unitFloatItem("#Prc", *o.opacity));
}

// The default blue differs from the green of fxFillLayer and the grey of fxLayer, so a test can
// tell from the colour whether the overlay or the layer below it was read.
psdwriter::Descriptor fxColorOverlay(const PSDFxOverlay& o, double red = 0, double green = 0, double blue = 255)
{
    psdwriter::Descriptor d;
    d.classID = "SoFi";
    fxAddCommon(d, o);
    d.add("Clr ", psdwriter::descriptorItem(psdwriter::rgbColor(red, green, blue)));
    return d;
}

// A red to yellow gradient whose last transparency stop has `endAlpha` percent. Anything below 100
// leaves part of the gradient see-through, so it can no longer hide what lies below it even at
// full opacity.
psdwriter::Descriptor fxGradientOverlay(const PSDFxOverlay& o, double endAlpha = 100)
{
    psdwriter::Gradient gradient;
    gradient.angle = 90;
    gradient.colors = std::vector<psdwriter::GradientColorStop>{{0, 50, psdwriter::rgbColor(255, 0, 0)},
                                                                {4096, 50, psdwriter::rgbColor(255, 255, 0)}};
    // Stops run from 0 to 4096 with the midpoint at 50. The first stop stays at 100 %, so only the
    // end of the gradient can be transparent.
    gradient.transparencies = std::vector<psdwriter::GradientTransparencyStop>{{0, 50, 100}, {4096, 50, endAlpha}};
    psdwriter::Descriptor d = gradient.descriptor();
    // The class is set after descriptor() has built the gradient's own keys, since the overlay is
    // that same descriptor with the common keys added to it rather than one nested inside another.
    d.classID = "GrFl";
    fxAddCommon(d, o);
    return d;
}

// `identifier` must equal that of a pattern block in the document for the overlay to find its
// image; the name "dots" plays no part in the tests. An empty `align` or `scale` leaves its key
// out, so the reader's own default applies.
psdwriter::Descriptor fxPatternOverlay(const PSDFxOverlay& o, const QString& identifier, std::optional<bool> align,
                                       std::optional<double> scale = std::nullopt)
{
    psdwriter::Descriptor pattern;
    pattern.add("Nm  ", psdwriter::textItem(QStringLiteral("dots")));
    pattern.add("Idnt", psdwriter::textItem(identifier));
    psdwriter::Descriptor phase;
    // Both phases have a fraction, so the expected offsets show that they are rounded to the
    // nearest whole number: 2.6 gives 3 and 4.2 gives 4.
    phase.add("Hrzn", psdwriter::doubleItem(2.6)).add("Vrtc", psdwriter::doubleItem(4.2));
    psdwriter::Descriptor d;
    d.classID = "patternFill";
    fxAddCommon(d, o);
    d.add("Ptrn", psdwriter::descriptorItem(pattern));
    d.add("phase", psdwriter::descriptorItem(phase));
    if (align)
        d.add("Algn", psdwriter::boolItem(*align ? 1 : 0));
    if (scale)
        d.add("Scl ", psdwriter::unitFloatItem("#Prc", *scale));
    return d;
}

// `angle` is the light's own angle for this effect and counts only while `globalLight` is false.
// Colour and blur are fixed, and ShadowItems compares against them, so changing them here means
// changing that test too. An empty opacity leaves the key out.
psdwriter::Descriptor fxShadow(bool enabled, double angle, double distance, bool globalLight = false,
                               std::optional<double> opacity = 75)
{
    psdwriter::Descriptor d;
    d.add("enab", psdwriter::boolItem(enabled ? 1 : 0));
    d.add("Md  ", psdwriter::enumItem("BlnM", "Mltp"));
    d.add("Clr ", psdwriter::descriptorItem(psdwriter::rgbColor(10, 20, 30)));
    if (opacity)
        d.add("Opct", psdwriter::unitFloatItem("#Prc", *opacity));
    d.add("uglg", psdwriter::boolItem(globalLight ? 1 : 0));
    d.add("lagl", psdwriter::unitFloatItem("#Ang", angle));
    d.add("Dstn", psdwriter::unitFloatItem("#Pxl", distance));
    d.add("blur", psdwriter::unitFloatItem("#Pxl", 4));
    return d;
}

// Red, 50 % and 7 pixels wide by default. The vector stroke of fxVectorStrokeBlock is blue, and
// the tests give it a width of 3, so the width and alpha of the imported stroke tell which of the
// two was used.
psdwriter::Descriptor fxStrokeEffect(bool enabled, double size = 7)
{
    psdwriter::Descriptor d;
    d.classID = "FrFX";
    d.add("enab", psdwriter::boolItem(enabled ? 1 : 0));
    d.add("Sz  ", psdwriter::unitFloatItem("#Pxl", size));
    d.add("Opct", psdwriter::unitFloatItem("#Prc", 50));
    d.add("Clr ", psdwriter::descriptorItem(psdwriter::rgbColor(255, 0, 0)));
    return d;
}

// The effects block: the master switch and the effects by key.
psdwriter::TaggedBlock fxEffects(bool master, std::vector<std::pair<QByteArray, psdwriter::Descriptor>> effects)
{
    psdwriter::Descriptor d;
    d.classID = "null";
    d.add("Scl ", psdwriter::unitFloatItem("#Prc", 100));
    d.add("masterFXSwitch", psdwriter::boolItem(master ? 1 : 0));
    // An effect that isn't listed gets no key at all, which differs from one written with "enab"
    // off. The effects are written in the order given.
    for (auto& [key, effect] : effects)
        d.add(key, psdwriter::descriptorItem(effect));
    return psdwriter::effectsBlock(d);
}

// The canvas height of 200 enters the expected pattern offsets, which are measured from the other
// vertical edge: a phase of 4 becomes 196. Patterns go into `documentBlocks`, because they belong
// to the document and not to a layer.
QByteArray fxDocumentBytes(const std::vector<psdwriter::Layer>& layers,
                           const std::vector<psdwriter::TaggedBlock>& documentBlocks = {})
{
    psdwriter::Document document;
    document.width = 200;
    document.height = 200;
    document.layers = layers;
    document.documentBlocks = documentBlocks;
    return psdwriter::writeDocument(document);
}

// An opaque 2 × 2 pattern of one colour.
psdwriter::TaggedBlock fxPatternBlock(const QByteArray& identifier, char red, char green, char blue)
{
    // Each plane holds 2 × 2 = 4 equal samples. The identifier is what a pattern overlay's "Idnt"
    // text refers to.
    return {"Patt", psdwriter::patternRecord(identifier, 2, 2, {QByteArray(4, red), QByteArray(4, green), QByteArray(4, blue)})};
}

// "A", a group as "[A,B]" (its own name left out), "@1" for a blend mode,
// "~" for hidden and "%0.500" for an alpha.
QString fxDescribe(const std::shared_ptr<DLGraphic>& graphic)
{
    QString text;
    if (auto group = std::dynamic_pointer_cast<DLGroup>(graphic)) {
        QStringList children;
        for (const auto& child : group->shapesAndGroups())
            children << fxDescribe(child);
        text = QStringLiteral("[%1]").arg(children.join(QLatin1Char(',')));
    } else {
        text = graphic->name();
    }
    // Groups pass this cast as well, so their blend mode and alpha follow the closing bracket: a
    // group with blend mode 1 reads "[A ColorOverlay]@1". Defaults add nothing, which leaves a
    // plain graphic as its bare name.
    if (auto shape = std::dynamic_pointer_cast<DLRectangularGraphic>(graphic)) {
        if (shape->blendMode() != 0)
            text += QStringLiteral("@%1").arg(shape->blendMode());
        // In "%%1" the first percent sign stays as text and only "%1" is replaced, so an alpha of
        // 0.5 gives "%0.500".
        if (shape->alpha() != 1)
            text += QStringLiteral("%%1").arg(shape->alpha(), 0, 'f', 3);
    }
    if (graphic->isHidden())
        text += QLatin1Char('~');
    return text;
}

// Searches depth first and returns the first path graphic with the name. A group is only descended
// into and is not itself a match, even when its name is the one asked for. Returns null when
// nothing matches.
std::shared_ptr<DLPathGraphic> fxFind(const std::shared_ptr<DLGraphic>& graphic, const QString& name)
{
    if (auto group = std::dynamic_pointer_cast<DLGroup>(graphic)) {
        for (const auto& child : group->shapesAndGroups())
            if (auto found = fxFind(child, name))
                return found;
        return nullptr;
    }
    auto path = std::dynamic_pointer_cast<DLPathGraphic>(graphic);
    return path && path->name() == name ? path : nullptr;
}

// A null pointer and a DLNullItem both count as no item and give "-", so a test can compare names
// without caring which of the two a graphic holds.
QString fxItemName(const std::shared_ptr<DLLibraryItem>& item)
{
    if (!item || std::dynamic_pointer_cast<DLNullItem>(item))
        return QStringLiteral("-");
    return item->name();
}

// Reads the pixel at `x` in the first row of the graphic's fill image. A fill that is no image, or
// an image without a bitmap, gives transparent black, so a test must also check a pixel that
// should be opaque to notice a missing image. The bitmap image must have at least one
// representation.
platform::RGBA8 fxImagePixel(const std::shared_ptr<DLPathGraphic>& graphic, int x)
{
    auto image = std::dynamic_pointer_cast<DLImage>(graphic->fill());
    if (!image || image->imageResources().empty() || !image->imageResources().front()->bitmapImage())
        return {0, 0, 0, 0};
    return image->imageResources().front()->bitmapImage()->representations().front().bitmap.pixelRGBA8(x, 0);
}

// Runs whole imports and keeps what they create. Each test starts with a new document; tests that
// loop over cases replace both the document and the delegate per case, so names and canvases of
// one import can't show up in the next. `services` is declared first and therefore outlives the
// delegate and the document.
class PSDEffects : public ::testing::Test {
protected:
    void SetUp() override { document = DLDocument::document(); }

    // Imports the bytes into the fixture's document and returns the single top-level graphic of
    // the newest canvas, or null. It uses EXPECT rather than ASSERT because a function that
    // returns a value can't contain ASSERT macros; callers therefore check the result before using
    // it.
    std::shared_ptr<DLGraphic> importOne(const QByteArray& bytes)
    {
        auto importer = DLImporter::importerForData(bytes, kEffectsPSDType, document);
        EXPECT_TRUE(importer);
        if (!importer)
            return nullptr;
        EXPECT_TRUE(DLImporter::runImporters({importer}, nullptr, {}, &delegate));
        // The batch has to run between runImporters and the look at the created canvases; the
        // imported graphics are read only after it.
        services.runBatch();
        if (delegate.createdCanvases.empty())
            return nullptr;
        const auto graphics = delegate.createdCanvases.back()->rootGroup()->shapesAndGroups();
        // With several top-level graphics the test is marked as failed here, yet the first one is
        // still returned and the caller's checks go on.
        EXPECT_EQ(graphics.size(), 1u);
        return graphics.empty() ? nullptr : graphics.front();
    }

    BatchServices services;
    RecordingDelegate delegate;
    std::shared_ptr<DLDocument> document;
};

} // namespace

// Gives one fill layer a colour overlay, both shadows and a stroke, and checks which graphic ends
// up with each. Shadows and stroke must move as the overlay changes between covering the fill,
// lying over it and being hidden.
TEST_F(PSDEffects, ColorOverlayOnAFillLayer)
{
    PSDFxOverlay half;
    half.opacity = 50;
    PSDFxOverlay off;
    off.enabled = false;
    PSDFxOverlay multiply;
    multiply.mode = "Mltp";
    struct Case {
        const char* what;
        bool master;
        PSDFxOverlay overlay;
        const char* expected;
        // Names of the graphics given the drop shadow, inner shadow and stroke ("" none).
        const char* dropShadowOn;
        const char* innerShadowOn;
        const char* strokeOn;
        // The alpha of the overlay's colour. A colour overlay keeps its opacity there and not on
        // the graphic, which is why the 50 % case expects 0.5 here but no "%0.500" in its
        // description.
        double overlayAlpha;
    };
    // The drop shadow goes to the lowest visible graphic and the inner shadow and stroke to the
    // topmost visible one. At 50 % that is "A" for the first and the overlay for the other two; a
    // hidden overlay gets none. With the master switch off the overlay is hidden and the drop
    // shadow is absent, while the inner shadow and stroke are still expected on "A".
    const Case cases[] = {
        // Placed alone in the canvas, the graphic's name is kept apart from the
        // library colour of the same name.
        {"solid: the overlay alone", true, {}, "A ColorOverlay 2", "A ColorOverlay 2", "A ColorOverlay 2",
         "A ColorOverlay 2", 1},
        {"50 %: fill and overlay", true, half, "[A,A ColorOverlay]", "A", "A ColorOverlay", "A ColorOverlay", 0.5},
        {"disabled: a hidden overlay", true, off, "[A,A ColorOverlay~]", "A", "A", "A", 1},
        {"multiply is never solid", true, multiply, "[A,[A ColorOverlay]@1]", "A", "A ColorOverlay",
         "A ColorOverlay", 1},
        {"master switch off", false, {}, "[A,A ColorOverlay~]", "", "A", "A", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        document = DLDocument::document();
        delegate = RecordingDelegate();
        psdwriter::Layer layer = fxFillLayer("A");
        layer.blocks.push_back(fxEffects(c.master, {{"SoFi", fxColorOverlay(c.overlay)},
                                                    {"DrSh", fxShadow(true, 90, 5)},
                                                    {"IrSh", fxShadow(true, 0, 2)},
                                                    {"FrFX", fxStrokeEffect(true)}}));
        const auto result = importOne(fxDocumentBytes({layer}));
        ASSERT_TRUE(result);
        EXPECT_EQ(fxDescribe(result).toStdString(), c.expected);

        // The overlay's name depends on the case: it gets the suffix " 2" when it stands alone in
        // the canvas. The library colour checked below has no suffix in either case.
        auto overlay = fxFind(result, QStringLiteral("A ColorOverlay"));
        if (!overlay)
            overlay = fxFind(result, QStringLiteral("A ColorOverlay 2"));
        ASSERT_TRUE(overlay);
        auto color = std::dynamic_pointer_cast<DLColor>(overlay->fill());
        ASSERT_TRUE(color);
        EXPECT_EQ(color->name(), QStringLiteral("A ColorOverlay"));
        EXPECT_NEAR(color->nsColor().alphaComponent(), c.overlayAlpha, 1e-6);
        // Blue stays at 1 even at 50 %, because the opacity goes into the alpha component and
        // isn't mixed into the colour.
        EXPECT_NEAR(color->nsColor().blueComponent(), 1, 1e-6);

        // Tests each graphic that exists for what it must have and for what it must not have, so a
        // shadow or stroke given to two graphics at once fails as well. Names that the case
        // doesn't produce are skipped.
        for (const char* candidate : {"A", "A ColorOverlay", "A ColorOverlay 2"}) {
            const auto graphic = fxFind(result, QString::fromLatin1(candidate));
            if (!graphic)
                continue;
            SCOPED_TRACE(candidate);
            // The conversion to std::string makes this a comparison of text; two plain `const
            // char*` would compare addresses. An empty expectation equals none of the candidates,
            // so it means that no graphic has the effect.
            const bool drop = std::string(c.dropShadowOn) == candidate;
            const bool inner = std::string(c.innerShadowOn) == candidate;
            const bool stroke = std::string(c.strokeOn) == candidate;
            EXPECT_EQ(fxItemName(graphic->fillOuterShadow()), drop ? QStringLiteral("A DropShadow") : QStringLiteral("-"));
            EXPECT_EQ(fxItemName(graphic->fillInnerShadow()), inner ? QStringLiteral("A InnerShadow") : QStringLiteral("-"));
            EXPECT_EQ(fxItemName(graphic->strokeColor()), stroke ? QStringLiteral("A StrokeColor") : QStringLiteral("-"));
            if (stroke)
                EXPECT_DOUBLE_EQ(graphic->strokeWidth(), 7);
        }
    }
}

// Puts a pattern and a gradient overlay on one fill layer. The graphics are expected from bottom
// to top as fill, pattern, gradient, and an overlay that is solid removes everything below it from
// the result.
TEST_F(PSDEffects, OverlaysStackOverTheFillAndSolidOnesHideWhatIsBelow)
{
    PSDFxOverlay half;
    half.opacity = 50;
    PSDFxOverlay noOpacity;
    noOpacity.opacity = std::nullopt;
    struct Case {
        const char* what;
        PSDFxOverlay pattern;
        PSDFxOverlay gradient;
        // Percent of the gradient's last stop. At 0 the gradient isn't solid even though its own
        // opacity is 100, so the fill and the pattern have to stay.
        double gradientEndAlpha;
        const char* expected;
    };
    // Unlike a colour overlay, a half transparent pattern or gradient is wrapped in a group of its
    // own that carries the alpha, as in "[A PatternOverlay]%0.500". At full opacity there is no
    // such group.
    const Case cases[] = {
        {"an opaque gradient hides the pattern and the fill", {}, {}, 100, "A GradientOverlay"},
        {"an opaque pattern hides the fill; a half gradient lies over it", {}, half, 100,
         "[A PatternOverlay,[A GradientOverlay]%0.500]"},
        {"a gradient with a transparent stop is not solid", half, {}, 0,
         "[A,[A PatternOverlay]%0.500,A GradientOverlay]"},
        {"without an opacity the gradient graphic is opaque", half, noOpacity, 0,
         "[A,[A PatternOverlay]%0.500,A GradientOverlay]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        document = DLDocument::document();
        delegate = RecordingDelegate();
        psdwriter::Layer layer = fxFillLayer("A");
        layer.blocks.push_back(
            fxEffects(true, {{"patternFill", fxPatternOverlay(c.pattern, QStringLiteral("dots-id"), std::nullopt)},
                             {"GrFl", fxGradientOverlay(c.gradient, c.gradientEndAlpha)}}));
        const auto result = importOne(fxDocumentBytes({layer}, {fxPatternBlock("dots-id", 1, 2, 3)}));
        ASSERT_TRUE(result);
        EXPECT_EQ(fxDescribe(result).toStdString(), c.expected);
        // A GradientOverlay appears in the expected text of each case, so this check applies to
        // all of them once the description matches.
        if (const auto gradient = fxFind(result, QStringLiteral("A GradientOverlay")))
            EXPECT_TRUE(std::dynamic_pointer_cast<DLGradient>(gradient->fill()));
    }
}

// Checks the image, its size and its offset for a pattern overlay. The overlay graphic has to
// exist in each case, also when no image can be made for it; then only its fill is missing.
TEST_F(PSDEffects, PatternOverlayGraphic)
{
    struct Case {
        const char* what;
        QString identifier;
        std::optional<bool> align;
        std::optional<double> scale;
        // The x offset is the rounded phase and the y offset is counted from the canvas height of
        // 200: 200 - 4 = 196. With alignment the reference point is added, giving 10 + 3 = 13 and
        // 200 - 20 - 4 = 176. A scale of 200 % widens the image from 2 to 4 but leaves the offset
        // at (3, 196).
        platform::Point offset;
        double patternWidth; // 0: no image, the overlay fills nothing
    };
    // The scale is a percentage. The largest finite one, 2e6, is a factor of 20000 and would turn
    // the 2-pixel pattern into one of 40000 pixels a side, so it is refused just like 0 and
    // infinity.
    const double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        // Hrzn 2.6 and Vrtc 4.2 round to 3 and 4; the reference point is (10, 20).
        {"without alignment the reference point is not added", QStringLiteral("dots-id"), std::nullopt, {}, {3, 196}, 2},
        {"aligned", QStringLiteral("dots-id"), true, {}, {13, 176}, 2},
        {"scaled", QStringLiteral("dots-id"), false, 200, {3, 196}, 4},
        {"a missing pattern", QStringLiteral("other"), std::nullopt, {}, {}, 0},
        {"a scale of 0", QStringLiteral("dots-id"), std::nullopt, 0, {}, 0},
        {"an infinite scale", QStringLiteral("dots-id"), std::nullopt, inf, {}, 0},
        {"a scale past the side limit", QStringLiteral("dots-id"), std::nullopt, 2e6, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        document = DLDocument::document();
        delegate = RecordingDelegate();
        PSDFxOverlay half;
        // At half opacity the overlay isn't solid, so the fill stays below it and the overlay is
        // looked up by name inside the group.
        half.opacity = 50;
        psdwriter::Layer layer = fxFillLayer("A");
        layer.blocks.push_back(fxEffects(true, {{"patternFill", fxPatternOverlay(half, c.identifier, c.align, c.scale)}}));
        // Written in each case, so that the offsets without alignment show the reference point
        // being ignored and not merely absent.
        layer.blocks.push_back(psdwriter::referencePointBlock(10, 20));
        const auto result = importOne(fxDocumentBytes({layer}, {fxPatternBlock("dots-id", 1, 2, 3)}));
        ASSERT_TRUE(result);
        const auto overlay = fxFind(result, QStringLiteral("A PatternOverlay"));
        ASSERT_TRUE(overlay);
        auto image = std::dynamic_pointer_cast<DLImage>(overlay->fill());
        if (c.patternWidth == 0) {
            EXPECT_FALSE(image);
            continue;
        }
        ASSERT_TRUE(image);
        EXPECT_EQ(image->name(), QStringLiteral("Pattern"));
        EXPECT_EQ(overlay->fillPatternType(), 2);
        EXPECT_DOUBLE_EQ(overlay->fillPatternOffset().x, c.offset.x);
        EXPECT_DOUBLE_EQ(overlay->fillPatternOffset().y, c.offset.y);
        ASSERT_FALSE(image->imageResources().empty());
        EXPECT_DOUBLE_EQ(image->imageResources().front()->bitmapImage()->size().width, c.patternWidth);
    }
}

// The offset points away from the light: x is -cos(angle) × distance and y is -sin(angle) ×
// distance. Light at 180° and a distance of 2 gives (2, 0), and light at 90° and 5 gives (0, -5).
TEST(PhotoshopEffects, ShadowOffsetFromTheLight)
{
    struct Case {
        const char* what;
        double angle, distance;
        bool globalLight;
        platform::Point offset;
    };
    // Both parts of the offset for 45° and a distance of 5. The case that uses it writes an angle
    // of 90°, which must be ignored because the global light is on.
    const double diagonal = -5 / std::sqrt(2.0);
    const Case cases[] = {
        {"light from above", 90, 5, false, {0, -5}},
        {"global light is 45°", 90, 5, true, {diagonal, diagonal}},
        {"light from the left", 180, 2, false, {2, 0}},
        {"no distance", 30, 0, false, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        psdwriter::Bytes bytes;
        // Writes the descriptor by itself and parses it again, so shadowOffsetForEffectDescriptor
        // gets what a file would give without a document around it.
        fxShadow(true, c.angle, c.distance, c.globalLight).write(bytes);
        DLData data(bytes.data);
        const auto descriptor = DLPhotoshopDescriptor::descriptorFromData(data);
        const platform::Point offset = DLPhotoshopLayer::shadowOffsetForEffectDescriptor(descriptor);
        EXPECT_NEAR(offset.x, c.offset.x, 1e-9);
        EXPECT_NEAR(offset.y, c.offset.y, 1e-9);
    }
    EXPECT_NEAR(diagonal, -3.536, 0.001);
}

// Checks the shadow items themselves, including their names, colours, offsets and opacity. With no
// overlay on the layer the import gives a single path graphic and no group, so the cast of the
// result succeeds.
TEST_F(PSDEffects, ShadowItems)
{
    // The drop shadow leaves its opacity out and the inner shadow has 40 %, so the two expect 1
    // and 0.4.
    psdwriter::Layer layer = fxFillLayer("A");
    layer.blocks.push_back(fxEffects(true, {{"DrSh", fxShadow(true, 90, 5, false, std::nullopt)},
                                            {"IrSh", fxShadow(true, 0, 3, false, 40)}}));
    const auto result = std::dynamic_pointer_cast<DLPathGraphic>(importOne(fxDocumentBytes({layer})));
    ASSERT_TRUE(result);
    auto drop = std::dynamic_pointer_cast<DLShadow>(result->fillOuterShadow());
    auto inner = std::dynamic_pointer_cast<DLShadow>(result->fillInnerShadow());
    ASSERT_TRUE(drop && inner);
    EXPECT_EQ(drop->name(), QStringLiteral("A DropShadow"));
    EXPECT_EQ(fxItemName(drop->color()), QStringLiteral("A DropShadowColor"));
    // EXPECT_DOUBLE_EQ allows only a few units in the last place, which around 0 is next to
    // nothing. A tiny remainder from the cosine of 90° would fail here, while the test of the
    // offset alone allows 1e-9.
    EXPECT_DOUBLE_EQ(drop->xOffset(), 0);
    EXPECT_DOUBLE_EQ(drop->yOffset(), -5);
    EXPECT_DOUBLE_EQ(drop->blurRadius(), 4);
    EXPECT_DOUBLE_EQ(drop->opacity(), 1) << "without an opacity the shadow is opaque";
    EXPECT_EQ(inner->name(), QStringLiteral("A InnerShadow"));
    EXPECT_EQ(fxItemName(inner->color()), QStringLiteral("A InnerShadowColor"));
    // Light at 0° comes from the right, so a distance of 3 moves the shadow to -3.
    EXPECT_DOUBLE_EQ(inner->xOffset(), -3);
    EXPECT_DOUBLE_EQ(inner->opacity(), 0.4);
    auto shadowColor = std::dynamic_pointer_cast<DLColor>(drop->color());
    ASSERT_TRUE(shadowColor);
    EXPECT_NEAR(shadowColor->nsColor().greenComponent(), 20.0 / 255, 1e-6);

    // Disabled shadows are not made.
    document = DLDocument::document();
    // The second import needs its own document and delegate, so that neither items nor canvases of
    // the first one are mixed into it.
    delegate = RecordingDelegate();
    psdwriter::Layer off = fxFillLayer("B");
    off.blocks.push_back(fxEffects(true, {{"DrSh", fxShadow(false, 90, 5)}, {"IrSh", fxShadow(false, 0, 3)}}));
    const auto plain = std::dynamic_pointer_cast<DLPathGraphic>(importOne(fxDocumentBytes({off})));
    ASSERT_TRUE(plain);
    EXPECT_EQ(fxItemName(plain->fillOuterShadow()), QStringLiteral("-"));
    EXPECT_EQ(fxItemName(plain->fillInnerShadow()), QStringLiteral("-"));
}

namespace {

// Settings for the vector stroke block. Empty optionals and an empty dash list leave their keys
// out. A cap or join makes the importer ask for the vector mask's shape, and a layer without such
// a mask then gives no graphic, so tests that import a visible stroke must leave both unset.
struct PSDFxVectorStroke {
    bool enabled = true;
    QByteArray contentClass = "solidColorLayer";
    std::optional<QByteArray> cap;
    std::optional<QByteArray> join;
    std::optional<double> width;
    std::vector<double> dashes;
    std::optional<double> opacity;
};

// Writes a blue colour for any content class, also for "gradientLayer", so it is the class and not
// a missing colour that decides whether the stroke can be used.
psdwriter::TaggedBlock fxVectorStrokeBlock(const PSDFxVectorStroke& s)
{
    psdwriter::Descriptor content;
    content.classID = s.contentClass;
    content.add("Clr ", psdwriter::descriptorItem(psdwriter::rgbColor(0, 0, 255)));
    // The opacity belongs to the content descriptor; the other settings, such as width and dashes,
    // go into the outer one.
    if (s.opacity)
        content.add("strokeStyleOpacity", psdwriter::unitFloatItem("#Prc", *s.opacity));
    psdwriter::Descriptor d;
    d.classID = "strokeStyle";
    d.add("strokeStyleVersion", psdwriter::longItem(2));
    d.add("strokeEnabled", psdwriter::boolItem(s.enabled ? 1 : 0));
    d.add("fillEnabled", psdwriter::boolItem(1));
    if (s.width)
        d.add("strokeStyleLineWidth", psdwriter::unitFloatItem("#Pxl", *s.width));
    if (!s.dashes.empty()) {
        std::vector<psdwriter::Item> items;
        for (double v : s.dashes)
            items.push_back(psdwriter::unitFloatItem("#Nne", v));
        d.add("strokeStyleLineDashSet", psdwriter::listItem(items));
    }
    // The same string serves as the key and as the enumeration's type, here and for the join.
    if (s.cap)
        d.add("strokeStyleLineCapType", psdwriter::enumItem("strokeStyleLineCapType", *s.cap));
    if (s.join)
        d.add("strokeStyleLineJoinType", psdwriter::enumItem("strokeStyleLineJoinType", *s.join));
    d.add("strokeStyleContent", psdwriter::descriptorItem(content));
    return psdwriter::descriptorBlock("vstk", d);
}

} // namespace

// Shows which stroke wins. An enabled vector stroke of a solid colour comes before the stroke
// effect; a gradient or disabled one leaves the graphic to the effect, and without an effect there
// is no stroke colour.
TEST_F(PSDEffects, VectorStrokeAndStrokeEffect)
{
    PSDFxVectorStroke dashed;
    dashed.width = 3;
    // The first value becomes the dash and the second the gap; the third is not used. The values
    // arrive as written, 4 and 2, and aren't multiplied by the line width of 3.
    dashed.dashes = {4, 2, 9};
    dashed.opacity = 25;
    PSDFxVectorStroke oneDash;
    oneDash.width = 3;
    // A single value gives no gap to pair with the dash, so no stroke pattern is expected.
    oneDash.dashes = {4};
    PSDFxVectorStroke gradient;
    gradient.contentClass = "gradientLayer";
    gradient.width = 3;
    PSDFxVectorStroke off;
    off.enabled = false;
    off.width = 3;
    struct Case {
        const char* what;
        PSDFxVectorStroke stroke;
        bool strokeEffect;
        double width;
        bool dashed;
        double alpha; // of the stroke colour; 0: no stroke colour
    };
    const Case cases[] = {
        {"dashed solid stroke", dashed, true, 3, true, 0.25},
        {"one dash value stays solid", oneDash, false, 3, false, 1},
        {"a gradient stroke gives way to the stroke effect", gradient, true, 7, false, 0.5},
        {"a disabled stroke gives way to the stroke effect", off, true, 7, false, 0.5},
        {"neither", gradient, false, 1, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        document = DLDocument::document();
        delegate = RecordingDelegate();
        psdwriter::Layer layer = fxFillLayer("A");
        layer.blocks.push_back(fxVectorStrokeBlock(c.stroke));
        if (c.strokeEffect)
            layer.blocks.push_back(fxEffects(true, {{"FrFX", fxStrokeEffect(true)}}));
        const auto result = std::dynamic_pointer_cast<DLPathGraphic>(importOne(fxDocumentBytes({layer})));
        ASSERT_TRUE(result);
        auto color = std::dynamic_pointer_cast<DLColor>(result->strokeColor());
        // Without a stroke colour there is nothing more to compare, so the case ends once its
        // absence is confirmed.
        if (c.alpha == 0) {
            EXPECT_FALSE(color);
            continue;
        }
        ASSERT_TRUE(color);
        EXPECT_EQ(color->name(), QStringLiteral("A StrokeColor"));
        // The alpha comes from the opacity of whichever stroke was used: 25 % gives 0.25, a vector
        // stroke without an opacity gives 1, and the stroke effect gives 0.5.
        EXPECT_NEAR(color->nsColor().alphaComponent(), c.alpha, 1e-6);
        EXPECT_DOUBLE_EQ(result->strokeWidth(), c.width);
        EXPECT_EQ(result->hasStrokePattern(), c.dashed);
        if (c.dashed) {
            EXPECT_DOUBLE_EQ(result->strokePatternDash(), 4);
            EXPECT_DOUBLE_EQ(result->strokePatternGap(), 2);
            EXPECT_DOUBLE_EQ(result->strokePatternPhase(), 0);
        }
    }
}

// Calls the layer's own methods on a rectangle and runs no import, since a cap or join on a layer
// without a vector mask would leave no graphic to look at.
TEST(PhotoshopEffects, VectorStrokeCapsJoinsAndMiter)
{
    struct Case {
        QByteArray cap, join;
        quint64 expectedCap, expectedJoin;
    };
    // A new graphic has butt caps and miter joins; unknown values leave them.
    const Case cases[] = {
        {"strokeStyleRoundCap", "strokeStyleBevelJoin", 1, 2},
        {"strokeStyleSquareCap", "strokeStyleRoundJoin", 2, 1},
        {"strokeStyleButtCap", "strokeStyleMiterJoin", 0, 0},
        {"other", "other", 0, 0},
    };
    // One document and canvas serve all cases. What must be new each time is the rectangle,
    // because unknown caps and joins are expected to leave its initial values in place.
    auto document = DLDocument::document();
    auto canvas = document->selectedDesk()->canvases().front();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cap.toStdString());
        PSDFxVectorStroke stroke;
        stroke.cap = c.cap;
        stroke.join = c.join;
        psdwriter::Layer written = fxFillLayer("A");
        written.blocks.push_back(fxVectorStrokeBlock(stroke));
        const DLPhotoshopDocument psd(fxDocumentBytes({written}));
        ASSERT_TRUE(psd.isValid());
        const auto& layer = psd.layers().front();
        // Holds for "other" as well: it is enough that a cap or join is written, whether or not
        // its value is known.
        EXPECT_TRUE(layer->bezierIsForcedByStrokeSettings()) << "a cap or join asks for the vector mask's shape";
        auto graphic = DLGraphic::graphicWithCanvas<DLRectangle>(canvas);
        // Also expected to succeed with unknown values and without a width, so true doesn't mean
        // that the cap or join was applied; the two checks below settle that.
        ASSERT_TRUE(layer->setStrokeByVSTKForGraphic(graphic, document->library()));
        EXPECT_EQ(graphic->lineCapStyle(), c.expectedCap);
        EXPECT_EQ(graphic->lineJoinStyle(), c.expectedJoin);
    }
}

// The first layer has a cap but no vector mask and must be skipped. The second one shows that the
// import carries on past it and still delivers the remaining layer.
TEST_F(PSDEffects, ForcedBezierWithoutAVectorMaskMakesNothing)
{
    PSDFxVectorStroke stroke;
    stroke.cap = "strokeStyleRoundCap";
    psdwriter::Layer forced = fxFillLayer("Forced");
    forced.blocks.push_back(fxVectorStrokeBlock(stroke));
    // Goes through the same steps as importOne but with ASSERT, so a failed step ends the test
    // before the canvases are read.
    auto importer = DLImporter::importerForData(fxDocumentBytes({forced, fxFillLayer("After")}), kEffectsPSDType, document);
    ASSERT_TRUE(importer);
    ASSERT_TRUE(DLImporter::runImporters({importer}, nullptr, {}, &delegate));
    services.runBatch();
    ASSERT_FALSE(delegate.createdCanvases.empty());
    const auto graphics = delegate.createdCanvases.back()->rootGroup()->shapesAndGroups();
    ASSERT_EQ(graphics.size(), 1u);
    EXPECT_EQ(graphics.front()->name(), QStringLiteral("After"));
}

// On a pixel layer the overlays are painted into the bitmap and no graphics are made for them.
// Each case checks an opaque, a transparent and a half transparent pixel, since painting may
// change the colour but not the layer's own alpha.
TEST_F(PSDEffects, OverlaysDrawnIntoPixels)
{
    // Four pixels: opaque, transparent, half transparent, opaque; grey 0x80.
    const QByteArray alpha = QByteArray::fromHex("FF0080FF");
    PSDFxOverlay half;
    half.opacity = 50;
    // For pixels a missing opacity means that the gradient or pattern isn't drawn, whereas the
    // gradient graphic over a fill layer is opaque in the same situation.
    PSDFxOverlay noOpacity;
    noOpacity.opacity = std::nullopt;
    PSDFxOverlay multiply;
    multiply.mode = "Mltp";
    using Effects = std::vector<std::pair<QByteArray, psdwriter::Descriptor>>;
    struct Case {
        const char* what;
        Effects effects;
        platform::RGBA8 opaque; // the first pixel
        bool covers = false;    // the paint's colour is the overlay's, whatever its alpha
    };
    // Half blue over grey gives (0x80 + 0) / 2 = 0x40 for red and green and (0x80 + 0xFF) / 2,
    // about 0xC0, for blue. Multiplying by (255, 0, 255) keeps red and blue at 0x80 and takes
    // green to 0. The colour overlay is painted after the gradient, so it covers it. In the last
    // case `{false}` sets only `enabled` and leaves the other defaults.
    const Case cases[] = {
        {"a colour overlay covers the paint", {{"SoFi", fxColorOverlay({})}}, {0, 0, 255, 255}, true},
        {"a half gradient under a full colour shows the colour",
         {{"GrFl", fxGradientOverlay(half)}, {"SoFi", fxColorOverlay({})}},
         {0, 0, 255, 255},
         true},
        {"a gradient without an opacity draws nothing", {{"GrFl", fxGradientOverlay(noOpacity)}}, {0x80, 0x80, 0x80, 255}},
        {"a pattern without an opacity draws nothing",
         {{"patternFill", fxPatternOverlay(noOpacity, QStringLiteral("dots-id"), true)}},
         {0x80, 0x80, 0x80, 255}},
        {"a pattern at full opacity", {{"patternFill", fxPatternOverlay({}, QStringLiteral("dots-id"), true)}},
         {10, 20, 30, 255}},
        {"a half colour overlay mixes", {{"SoFi", fxColorOverlay(half)}}, {0x40, 0x40, 0xC0, 255}},
        {"a multiplied colour overlay", {{"SoFi", fxColorOverlay(multiply, 255, 0, 255)}}, {0x80, 0, 0x80, 255}},
        {"a disabled overlay is not drawn", {{"SoFi", fxColorOverlay({false})}}, {0x80, 0x80, 0x80, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        document = DLDocument::document();
        delegate = RecordingDelegate();
        psdwriter::Layer layer = fxLayer("P", alpha);
        layer.blocks.push_back(fxEffects(true, c.effects));
        const auto result =
            std::dynamic_pointer_cast<DLPathGraphic>(importOne(fxDocumentBytes({layer}, {fxPatternBlock("dots-id", 10, 20, 30)})));
        ASSERT_TRUE(result);
        // The bare name also proves that the result is no group and has the default blend mode and
        // alpha, so the overlay's mode and opacity must have gone into the pixels.
        EXPECT_EQ(fxDescribe(result), QStringLiteral("P")) << "no overlay graphics for pixel layers";
        const platform::RGBA8 first = fxImagePixel(result, 0);
        // The small tolerance leaves room for rounding when the colours are blended in 8 bits.
        EXPECT_NEAR(first.r, c.opaque.r, 2);
        EXPECT_NEAR(first.g, c.opaque.g, 2);
        EXPECT_NEAR(first.b, c.opaque.b, 2);
        EXPECT_EQ(first.a, 255);
        EXPECT_EQ(fxImagePixel(result, 1).a, 0) << "transparent pixels stay transparent";
        const platform::RGBA8 halfPixel = fxImagePixel(result, 2);
        EXPECT_NEAR(halfPixel.a, 0x80, 1) << "the layer's own alpha is kept";
        // The pixel's colour is expected without its alpha multiplied in: blue must be near 255,
        // while a premultiplied value would be about 0x80.
        if (c.covers)
            EXPECT_NEAR(halfPixel.b, c.opaque.b, 3);
    }
}

// Checks the direction and spacing of a gradient painted into pixels by reading the whole row. Red
// is 255 at both ends, so only green changes along the axis.
TEST_F(PSDEffects, GradientOverlayDrawnIntoPixelsFollowsItsAxis)
{
    // A 10-pixel row, red at the left to yellow at the right (angle 0).
    psdwriter::Gradient gradient;
    gradient.angle = 0;
    gradient.colors = std::vector<psdwriter::GradientColorStop>{{0, 50, psdwriter::rgbColor(255, 0, 0)},
                                                                {4096, 50, psdwriter::rgbColor(255, 255, 0)}};
    // Built here step by step because fxGradientOverlay fixes the angle at 90°, which would leave
    // a row one pixel high without any change from left to right.
    psdwriter::Descriptor overlay = gradient.descriptor();
    fxAddCommon(overlay, {});
    psdwriter::Layer layer = fxLayer("P", QByteArray(10, char(0xFF)));
    layer.blocks.push_back(fxEffects(true, {{"GrFl", overlay}}));
    const auto result = std::dynamic_pointer_cast<DLPathGraphic>(importOne(fxDocumentBytes({layer})));
    ASSERT_TRUE(result);
    // Starts below any possible channel value, so the first pixel passes the comparison even if
    // its green is 0.
    int previous = -1;
    for (int x = 0; x < 10; ++x) {
        const platform::RGBA8 pixel = fxImagePixel(result, x);
        EXPECT_EQ(pixel.r, 255) << x;
        // The gradient is sampled at pixel centres: green is 0.5 / 10 × 255 = 12.75 at x = 0 and
        // 242.25 at x = 9. Neighbours are 25.5 apart, so a tolerance of 4 can't hide a shift by a
        // whole pixel.
        EXPECT_NEAR(pixel.g, (x + 0.5) / 10 * 255, 4) << x;
        EXPECT_GT(int(pixel.g), previous) << x;
        previous = pixel.g;
    }
}

// Tests the resizing that scaled patterns need, with a 4 × 2 bitmap: scales near 1 return the same
// image, valid ones a new size, and unusable ones null.
TEST(PhotoshopEffects, ImageFromImageResizedWithScale)
{
    platform::Bitmap bitmap(4, 2, true);
    bitmap.fill(0xFF336699u);
    const auto image = platform::Image::imageWithBitmap(bitmap);
    // Compares pointers, so the very same image object has to come back and not an equal copy.
    EXPECT_EQ(DLPhotoshopLayer::imageFromImage(image, 1.0005), image) << "a scale of 1 keeps the image";
    const auto half = DLPhotoshopLayer::imageFromImage(image, 0.5);
    ASSERT_TRUE(half);
    EXPECT_EQ(half->size(), (platform::Size{2, 1}));
    // The fill value reads as alpha, red, green, blue. A bitmap of one colour must keep exactly
    // that colour when it is scaled down.
    EXPECT_EQ(half->representations().front().bitmap.pixelRGBA8(1, 0), (platform::RGBA8{0x33, 0x66, 0x99, 255}));

    testsupport::LogCapture log;
    // Besides zero, negative and non-finite scales, two finite ones fail because of the resulting
    // size: 0.01 leaves 4 × 0.01 = 0.04 of a pixel, and 10000 would need 40000 × 20000 pixels.
    for (double scale : {0.0, -1.0, std::nan(""), std::numeric_limits<double>::infinity(), 0.01, 10000.0})
        EXPECT_FALSE(DLPhotoshopLayer::imageFromImage(image, scale)) << scale;
    EXPECT_FALSE(DLPhotoshopLayer::imageFromImage(nullptr, 2));
}

namespace {

// Every item of the effects and vector stroke descriptors psd-tools reads,
// as JSON: booleans, numbers, enumerated values and texts, descriptors as
// objects, lists as arrays.
const char* const kPSDToolsEffects = R"(
import json, sys
from psd_tools import PSDImage
from psd_tools.constants import Tag
from psd_tools.psd import descriptor as D
def plain(v):
    if isinstance(v, D.Descriptor):
        return {k.decode('latin-1') if isinstance(k, bytes) else str(k): plain(x) for k, x in v.items()}
    if isinstance(v, D.List):
        return [plain(x) for x in v]
    if isinstance(v, D.Enumerated):
        e = v.enum
        return e.decode('latin-1') if isinstance(e, bytes) else str(e)
    if isinstance(v, D.Bool):
        return bool(v.value)
    if isinstance(v, (D.UnitFloat, D.Double, D.Integer)):
        return float(v.value)
    if isinstance(v, D.String):
        return str(v.value).rstrip('\0')
    return None
psd = PSDImage.open(sys.argv[1])
out = []
for layer in psd.descendants():
    entry = {}
    for tag, key in ((Tag.OBJECT_BASED_EFFECTS_LAYER_INFO, 'lfx2'), (Tag.VECTOR_STROKE_DATA, 'vstk')):
        block = layer.tagged_blocks.get(tag)
        if block is not None:
            entry[key] = plain(block.data.descriptor if hasattr(block.data, 'descriptor') else block.data)
    out.append(entry)
print(json.dumps(out))
)";

// Declared ahead because descriptors hold items and items can hold descriptors, so the two
// functions call each other.
QJsonValue fxOurValue(const std::shared_ptr<DLPhotoshopItem>& item);

// Turns a parsed descriptor into the same JSON shape that the Python script prints. An entry that
// is no DLPhotoshopItem is left out, and then shows up as a difference if psd-tools lists its key.
QJsonObject fxOurDescriptor(const std::shared_ptr<DLPhotoshopDescriptor>& descriptor)
{
    QJsonObject object;
    for (const auto& [key, value] : descriptor->items().entries())
        if (const auto item = value.objectAs<DLPhotoshopItem>())
            object.insert(key.toString(), fxOurValue(item));
    return object;
}

// The counterpart of plain() in the script; the two must treat the types alike, so a type added to
// one has to be added to the other. `item` must not be null. Nested descriptors and lists are
// converted recursively.
QJsonValue fxOurValue(const std::shared_ptr<DLPhotoshopItem>& item)
{
    const QString type = item->type();
    if (type == QLatin1String("Objc") || type == QLatin1String("GlbO"))
        return fxOurDescriptor(item->descriptorValue());
    if (type == QLatin1String("VlLs")) {
        QJsonArray array;
        for (const auto& entry : item->listValue().value_or(DLPhotoshopItemList()))
            array.append(fxOurValue(entry));
        return array;
    }
    // Only the value is kept and not the enumeration's type, as in the script, so a difference in
    // the type alone would go unnoticed.
    if (type == QLatin1String("enum"))
        return item->enumValue().value_or(QString());
    if (type == QLatin1String("bool"))
        return item->booleanValue();
    if (type == QLatin1String("UntF"))
        return item->unitFloatValue();
    if (type == QLatin1String("doub"))
        return item->doubleValue();
    // Converted to double because the script prints numbers as floats, for instance 2.0 for a
    // stroke style version of 2.
    if (type == QLatin1String("long"))
        return double(item->integerValue());
    if (type == QLatin1String("TEXT"))
        return item->textValue().value_or(QString());
    // Matches the None of the script. A type that neither side handles therefore compares as
    // equal, and only its key is checked.
    return QJsonValue::Null;
}

} // namespace

// Writes one document, reads it with psd-tools and with DLPhotoshopDocument, and compares the
// effects and vector stroke descriptors as JSON. This checks the parser against an independent
// reader and not just against the test writer.
TEST(PhotoshopOracle, EffectsAndVectorStrokeDescriptorsAgreeWithPSDTools)
{
    const QString python = QStringLiteral("/usr/bin/python3");
    // Importing the module is tried first, since an interpreter alone isn't enough to run the
    // script.
    DL_REQUIRE_TOOL(testsupport::runProgram(python, {QStringLiteral("-c"), QStringLiteral("import psd_tools")}) == 0,
                    "python3-psd-tools");
    PSDFxOverlay half;
    half.opacity = 50;
    half.mode = "Mltp";
    PSDFxVectorStroke stroke;
    stroke.cap = "strokeStyleRoundCap";
    stroke.join = "strokeStyleBevelJoin";
    stroke.width = 3;
    stroke.dashes = {4, 2};
    stroke.opacity = 80;
    psdwriter::Layer first = fxFillLayer("Effects");
    // The six effects differ in what they write: one has another blend mode, one a partly
    // transparent stop, one a scale and an alignment, one the global light, and one is disabled
    // and has no opacity.
    first.blocks.push_back(fxEffects(true, {{"SoFi", fxColorOverlay(half, 1, 2, 3)},
                                            {"GrFl", fxGradientOverlay({}, 40)},
                                            {"patternFill", fxPatternOverlay({}, QStringLiteral("dots-id"), false, 150)},
                                            {"DrSh", fxShadow(true, 120, 6, true)},
                                            {"IrSh", fxShadow(false, 30, 2, false, std::nullopt)},
                                            {"FrFX", fxStrokeEffect(true, 2.5)}}));
    psdwriter::Layer second = fxFillLayer("Stroke");
    second.blocks.push_back(fxVectorStrokeBlock(stroke));
    // The overlay itself is enabled and only the master switch is off, which the checks at the end
    // of the test rely on.
    second.blocks.push_back(fxEffects(false, {{"SoFi", fxColorOverlay({})}}));
    const QByteArray bytes = fxDocumentBytes({first, second});

    const QString path = testsupport::outputPath(QStringLiteral("import/oracle-effects.psd"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    // Closing flushes the buffered bytes to disk. The script runs in another process and could
    // otherwise read an incomplete file.
    file.close();
    QByteArray output;
    ASSERT_EQ(testsupport::runProgram(python, {QStringLiteral("-c"), QString::fromUtf8(kPSDToolsEffects), path}, &output), 0)
        << output.toStdString();
    // Output that isn't valid JSON gives an empty array here, so it is caught by the comparison of
    // the layer counts, which prints the raw output.
    const QJsonArray theirs = QJsonDocument::fromJson(output).array();

    const DLPhotoshopDocument ours(bytes);
    ASSERT_TRUE(ours.isValid());
    // Layers are paired by index from here on, so the counts must agree before the loop, and both
    // readers have to list the layers in the same order.
    ASSERT_EQ(qsizetype(ours.layers().size()), theirs.size()) << output.toStdString();
    for (std::size_t i = 0; i < ours.layers().size(); ++i) {
        const auto& layer = ours.layers()[i];
        SCOPED_TRACE(layer->name.toStdString());
        const QJsonObject entry = theirs[qsizetype(i)].toObject();
        for (const char* key : {"lfx2", "vstk"}) {
            const auto descriptor =
                layer->additionalInformation.value(QString::fromLatin1(key)).objectAs<DLPhotoshopDescriptor>();
            // Presence must agree in both directions: the first layer has no vector stroke block,
            // and then psd-tools must not report one either. Only after that may a missing
            // descriptor be skipped.
            ASSERT_EQ(bool(descriptor), entry.contains(QString::fromLatin1(key))) << key;
            if (!descriptor)
                continue;
            const QJsonObject mine = fxOurDescriptor(descriptor);
            const QJsonObject other = entry[QString::fromLatin1(key)].toObject();
            // Objects compare by key and value, so the order in which either reader lists the keys
            // doesn't matter. Both sides are printed in full on a mismatch.
            EXPECT_EQ(mine, other) << key << "\nours:   " << QJsonDocument(mine).toJson(QJsonDocument::Compact).toStdString()
                                   << "\ntheirs: " << QJsonDocument(other).toJson(QJsonDocument::Compact).toStdString();
        }
    }
    // What the conversion asks of them.
    const auto& effects = ours.layers()[0];
    // The first layer has the master switch and all three overlays on, so each of these queries
    // must say yes.
    EXPECT_TRUE(effects->isMasterFXEnabled());
    EXPECT_TRUE(effects->isColorOverlayEnabled());
    EXPECT_TRUE(effects->isGradientOverlayEnabled());
    EXPECT_TRUE(effects->isPatternOverlayEnabled());
    const auto& stroked = ours.layers()[1];
    EXPECT_FALSE(stroked->isMasterFXEnabled());
    EXPECT_FALSE(stroked->isColorOverlayEnabled()) << "the master switch is off";
    // Being switched off doesn't remove the descriptor: it can still be fetched, while the
    // gradient overlay, which the second layer doesn't have, gives null.
    EXPECT_TRUE(stroked->colorOverlayDescriptor());
    EXPECT_FALSE(stroked->gradientOverlayDescriptor());
}
