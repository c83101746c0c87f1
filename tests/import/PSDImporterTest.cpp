// The Photoshop import on documents from the test writer: the layer stack
// walk with groups and clipping compositions, blend-mode keys and wrapper
// groups, layer conversion with its library items, cancellation, the
// no-layer fallback and refused documents.

#include "import/photoshop/DLPSDImporter.h"
#include "import/photoshop/DLPhotoshopDocument.h"
#include "import/photoshop/DLPhotoshopGraphicWrapping.h"

#include "model/graphics/DLBezier.h"
#include "model/graphics/DLGroup.h"
#include "model/graphics/DLRoundedRectangle.h"
#include "model/library/DLColor.h"
#include "model/library/DLImage.h"
#include "model/library/DLImageResource.h"
#include "model/library/DLLibrary.h"
#include "model/library/DLNullItem.h"
#include "support/ImporterTestSupport.h"
#include "support/PSDWriter.h"
#include "support/TestSupport.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace importertest;

namespace {

// Fills samples and leaves the compression at the writer's default. Id -1 is the transparency
// plane, and 0, 1 and 2 are red, green and blue.
psdwriter::Channel psdChannel(std::int16_t id, const QByteArray& samples)
{
    psdwriter::Channel channel;
    channel.id = id;
    channel.samples = samples;
    return channel;
}

const QString kPSDType = QStringLiteral("com.adobe.photoshop-image");

// An opaque pixel layer of one colour.
psdwriter::Layer psdPixelLayer(const QByteArray& name, int top, int left, int bottom, int right, unsigned clipping = 0,
                               unsigned grey = 0x80)
{
    psdwriter::Layer layer;
    layer.name = name;
    layer.top = top, layer.left = left, layer.bottom = bottom, layer.right = right;
    layer.clipping = clipping;
    // One byte per pixel, and the same plane serves red, green and blue, so the layer is grey.
    const QByteArray plane(qsizetype(layer.width()) * layer.height(), char(grey));
    const QByteArray opaque(plane.size(), char(0xFF));
    // Tests reach into this list by index: channels[0] is the transparency and channels[2] is
    // green. Changing the order would alter which plane they edit.
    layer.channels = {psdChannel(-1, opaque), psdChannel(0, plane), psdChannel(1, plane), psdChannel(2, plane)};
    return layer;
}

// A section divider: 3 opens a group (bottom to top), 1 or 2 closes it.
psdwriter::Layer psdDivider(const QByteArray& name, std::uint32_t type, bool hidden = false)
{
    psdwriter::Layer layer;
    layer.name = name;
    // Flag value 2 hides the layer; on a closing divider it ends up hiding the whole group, as in
    // "Folder[A]~".
    layer.flags = hidden ? 2 : 0;
    // The bounds stay at their defaults and the four planes are empty, since a divider has no
    // pixels of its own.
    layer.channels = {psdChannel(-1, {}), psdChannel(0, {}), psdChannel(1, {}), psdChannel(2, {})};
    layer.blocks.push_back(psdwriter::sectionDividerBlock(type));
    return layer;
}

// Layers are given bottom to top, so the first one in the list becomes the first child of the
// imported root group.
QByteArray psdDocumentBytes(const std::vector<psdwriter::Layer>& layers, std::uint32_t width = 200,
                            std::uint32_t height = 200)
{
    psdwriter::Document document;
    document.width = width;
    document.height = height;
    document.layers = layers;
    return psdwriter::writeDocument(document);
}

// "A", a group as "Name[A,B]", with "@20" for a blend mode, "~" for hidden and
// "%0.502" for an alpha.
QString describePSDGraphic(const std::shared_ptr<DLGraphic>& graphic)
{
    // Calls itself for the children of a group, so nesting shows as nested brackets. The marks
    // follow in a fixed order of blend mode, alpha and hidden, and the expected strings must keep
    // to it. A group without a name starts directly with its bracket.
    QString text;
    if (auto group = std::dynamic_pointer_cast<DLGroup>(graphic)) {
        QStringList children;
        for (const auto& child : group->shapesAndGroups())
            children << describePSDGraphic(child);
        text = QStringLiteral("[%1]").arg(children.join(QLatin1Char(',')));
        text.prepend(group->name());
    } else {
        text = graphic->name();
    }
    if (auto shape = std::dynamic_pointer_cast<DLRectangularGraphic>(graphic)) {
        // Mode 0 and full alpha print nothing, so a mark in the text means that the value was
        // really set on that graphic.
        if (shape->blendMode() != 0)
            text += QStringLiteral("@%1").arg(shape->blendMode());
        if (shape->alpha() != 1)
            text += QStringLiteral("%%1").arg(shape->alpha(), 0, 'f', 3);
    }
    if (graphic->isHidden())
        text += QLatin1Char('~');
    return text;
}

// Gives each test a new document, a recording delegate and the batch services. importPSD runs a
// whole import and returns the graphics it placed, and describeImport turns these into one line of
// text. The delegate collects over several imports, so tests that look at issues inside a loop
// replace it before importing again.
class PSDImport : public ::testing::Test {
protected:
    void SetUp() override
    {
        document = DLDocument::document();
        // Used by tests that build graphics themselves or import into an existing canvas;
        // importPSD does not import into it.
        canvas = document->selectedDesk()->canvases().front();
    }

    // Imports into a canvas of the import's own; answers its root's children.
    std::vector<std::shared_ptr<DLGraphic>> importPSD(const QByteArray& bytes)
    {
        auto importer = DLImporter::importerForData(bytes, kPSDType, document);
        // An ASSERT cannot be used in a function that returns a value, hence the check followed by
        // an early return.
        EXPECT_TRUE(importer);
        if (!importer)
            return {};
        EXPECT_TRUE(DLImporter::runImporters({importer}, nullptr, {}, &delegate));
        // Must come between starting the importers and reading the delegate; the canvases and
        // issues are looked at once the batch has run.
        services.runBatch();
        if (delegate.createdCanvases.empty())
            return {};
        // Takes the newest canvas, since the delegate may still hold those of earlier imports in
        // the same test.
        importedCanvas = delegate.createdCanvases.back();
        return importedCanvas->rootGroup()->shapesAndGroups();
    }

    // Joins the descriptions of the root's children from bottom to top, such as "[A,[B]@20],D".
    QString describeImport(const QByteArray& bytes)
    {
        QStringList parts;
        for (const auto& graphic : importPSD(bytes))
            parts << describePSDGraphic(graphic);
        return parts.join(QLatin1Char(','));
    }

    BatchServices services;
    RecordingDelegate delegate;
    std::shared_ptr<DLDocument> document;
    std::shared_ptr<DLCanvas> canvas;
    // Set when an import created a canvas; an import without one leaves the previous value in
    // place.
    std::shared_ptr<DLCanvas> importedCanvas;
};

} // namespace

TEST(PSDBlendModes, KeysOfLayersAndEffects)
{
    struct Case {
        const char* key;
        qint32 code;
        bool logged;
    };
    // Layers and effects spell the same mode differently: "mul " and "Mltp" both give 1. The
    // trailing space is part of the key. "diss", "pass" and "blendDivide" are known keys that fall
    // to 0 without a log line, while an unknown or empty key also gives 0 but is logged.
    const Case cases[] = {
        {"norm", 0, false}, {"Nrml", 0, false}, {"mul ", 1, false}, {"Mltp", 1, false}, {"scrn", 2, false},
        {"over", 3, false}, {"dark", 4, false}, {"Lghn", 5, false}, {"div ", 6, false}, {"CBrn", 7, false},
        {"sLit", 8, false}, {"HrdL", 9, false}, {"diff", 10, false}, {"Xclu", 11, false}, {"hue ", 12, false},
        {"Strt", 13, false}, {"colr", 14, false}, {"Lmns", 15, false}, {"diss", 0, false}, {"pass", 0, false},
        {"blendDivide", 0, false}, {"xxxx", 0, true},  {"", 0, true},
    };
    for (const Case& c : cases) {
        // A new capture per case keeps the line logged for one key from being counted for the
        // next.
        testsupport::LogCapture log;
        EXPECT_EQ(DLBlendModeByPhotoshopBlendMode(QString::fromLatin1(c.key)), c.code) << c.key;
        EXPECT_EQ(log.lines.contains(QStringLiteral("unknown blend mode: %1").arg(QString::fromLatin1(c.key))),
                  c.logged)
            << c.key << " " << log.lines.join(QLatin1Char('|')).toStdString();
    }
}

TEST_F(PSDImport, WrappersCarryOpacityAndBlendMode)
{
    auto rectangle = DLGraphic::graphicWithCanvas<DLRectangle>(canvas);
    EXPECT_EQ(DLGraphicBySettingAlpha(rectangle, 1.0), rectangle);
    // An alpha this close to 1 counts as full, so no wrapper group is made for a rounding
    // difference.
    EXPECT_EQ(DLGraphicBySettingAlpha(rectangle, 0.9995), rectangle);
    EXPECT_EQ(DLGraphicBySettingPhotoshopBlendMode(rectangle, QStringLiteral("norm")), rectangle);

    // A plain graphic is put into a new group, and the group carries the alpha. Setting it on the
    // rectangle as well would apply the opacity twice.
    auto wrapped = std::dynamic_pointer_cast<DLGroup>(DLGraphicBySettingAlpha(rectangle, 0.5));
    ASSERT_TRUE(wrapped);
    EXPECT_DOUBLE_EQ(wrapped->alpha(), 0.5);
    EXPECT_DOUBLE_EQ(rectangle->alpha(), 1.0) << "the graphic itself keeps full opacity";
    EXPECT_EQ(rectangle->group(), wrapped);
    // A group takes the next wrapping itself.
    EXPECT_EQ(DLGraphicBySettingAlpha(wrapped, 0.25), wrapped);
    EXPECT_DOUBLE_EQ(wrapped->alpha(), 0.25);
    EXPECT_EQ(DLGraphicBySettingPhotoshopBlendMode(wrapped, QStringLiteral("mul ")), wrapped);
    EXPECT_EQ(wrapped->blendMode(), 1);
    EXPECT_EQ(rectangle->blendMode(), 0);

    auto other = DLGraphic::graphicWithCanvas<DLRectangle>(canvas);
    // With nothing to add to, the graphic comes back alone. When the first argument is a group it
    // takes the second as its last child; when it is a plain graphic a new group is made around
    // both.
    EXPECT_EQ(DLAddGraphicToGroupOrCreateGroup(other, nullptr), other);
    EXPECT_EQ(DLAddGraphicToGroupOrCreateGroup(wrapped, other), wrapped);
    EXPECT_EQ(wrapped->shapesAndGroups().back(), other);
    auto third = DLGraphic::graphicWithCanvas<DLRectangle>(canvas);
    auto fourth = DLGraphic::graphicWithCanvas<DLRectangle>(canvas);
    auto made = std::dynamic_pointer_cast<DLGroup>(DLAddGraphicToGroupOrCreateGroup(third, fourth));
    ASSERT_TRUE(made);
    ASSERT_EQ(made->shapesAndGroups().size(), 2u);
    // The first argument ends up in front of the list, which is the bottom of the stack, so the
    // order of the arguments decides which graphic lies on top.
    EXPECT_EQ(made->shapesAndGroups().front(), third);
}

TEST_F(PSDImport, StackWalkWithGroupsAndClipping)
{
    using L = psdwriter::Layer;
    // All layers share the same bounds, since these cases are about structure and not about
    // position.
    const auto pixel = [](const char* name, unsigned clipping = 0) {
        return psdPixelLayer(name, 10, 10, 20, 20, clipping);
    };
    struct Case {
        const char* what;
        std::vector<L> layers;
        const char* expected;
    };
    // A base and the clipped layers above it become a nameless group, with the clipped ones in an
    // inner group of mode 20: A, B and C with the last two clipped give "[A,[B,C]@20]". A clipped
    // layer with no base below it in its own group is placed as a plain layer. The closing divider
    // supplies the name and the hidden flag of its group. Groups left open are closed from the
    // inside out, so the inner one becomes "Group" and the outer "Group 2".
    const Case cases[] = {
        {"background only", {pixel("Background")}, "Background"},
        {"two clipped over a base, one above",
         {pixel("A"), pixel("B", 1), pixel("C", 1), pixel("D")},
         "[A,[B,C]@20],D"},
        {"two compositions, the first below",
         {pixel("A"), pixel("B", 1), pixel("D"), pixel("E", 1)},
         "[A,[B]@20],[D,[E]@20]"},
        {"clipping layer at the bottom stays plain", {pixel("B", 1), pixel("A")}, "B,A"},
        {"base-less clipped layers join no later composition",
         {pixel("B", 1), pixel("A"), pixel("C", 1)},
         "B,[A,[C]@20]"},
        {"clipping layer above a divider stays plain",
         {pixel("A"), psdDivider("", 3), pixel("B", 1), psdDivider("Shapes", 1)},
         "A,Shapes[B]"},
        {"a divider settles the composition below it",
         {psdDivider("", 3), pixel("A"), pixel("B", 1), psdDivider("Shapes", 1), pixel("C", 1)},
         "Shapes[[A,[B]@20]],C"},
        {"hidden named folder", {psdDivider("", 3), pixel("A"), psdDivider("Folder", 1, true)}, "Folder[A]~"},
        {"nested groups",
         {psdDivider("", 3), pixel("A"), psdDivider("", 3), pixel("B"), psdDivider("Inner", 1), pixel("C"),
          psdDivider("Outer", 1)},
         "Outer[A,Inner[B],C]"},
        {"a closing divider without a group is ignored", {pixel("A"), psdDivider("Stray", 1), pixel("B")}, "A,B"},
        {"groups never closed are closed at the end",
         {psdDivider("", 3), pixel("A"), psdDivider("", 3), pixel("B")},
         "Group 2[A,Group[B]]"},
        {"hidden layer", {[&] { L l = pixel("A"); l.flags = 2; return l; }()}, "A~"},
        {"names stay unique", {pixel("A"), pixel("A")}, "A,A 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new document and delegate per case, so that names and issues of one case cannot show
        // up in the next.
        document = DLDocument::document();
        delegate = RecordingDelegate();
        EXPECT_EQ(describeImport(psdDocumentBytes(c.layers)).toStdString(), c.expected);
        EXPECT_TRUE(delegate.failedIssues.empty());
    }
}

TEST_F(PSDImport, FolderNameTakenInTheCanvasGetsANumber)
{
    // The existing rectangle takes the name first, so the imported group has to give way to it.
    auto existing = DLGraphic::graphicWithCanvas<DLRectangle>(canvas);
    existing->setName(QStringLiteral("Folder"));
    canvas->rootGroup()->addGraphic(existing);
    const QByteArray bytes =
        psdDocumentBytes({psdDivider("", 3), psdPixelLayer("A", 0, 0, 5, 5), psdDivider("Folder", 1)});
    auto importer = DLImporter::importerForData(bytes, kPSDType, document);
    ASSERT_TRUE(importer);
    // Passes the fixture's canvas, unlike importPSD, so the new group joins the graphics already
    // there and its name is compared with theirs.
    ASSERT_TRUE(DLImporter::runImporters({importer}, canvas, {}, &delegate));
    services.runBatch();
    QStringList names;
    for (const auto& graphic : canvas->rootGroup()->shapesAndGroups())
        names << graphic->name();
    EXPECT_EQ(names.join(QLatin1Char(',')).toStdString(), "Folder,Folder 2");
}

TEST_F(PSDImport, OpacityAndBlendModeGoToOneWrapperGroup)
{
    struct Case {
        unsigned opacity;
        const char* key;
        const char* expected;
    };
    // 128 of 255 is 0.50196, printed as 0.502. Opacity and mode share one wrapper: 128 with "mul "
    // gives a single "Graphic" group with both marks. "diss" maps to mode 0, so at full opacity it
    // needs no wrapper.
    const Case cases[] = {
        {255, "norm", "A"},
        {128, "norm", "Graphic[A]%0.502"},
        {128, "mul ", "Graphic[A]@1%0.502"},
        {255, "diff", "Graphic[A]@10"},
        {255, "diss", "A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        document = DLDocument::document();
        psdwriter::Layer layer = psdPixelLayer("A", 0, 0, 10, 10);
        layer.opacity = c.opacity;
        layer.blendModeKey = c.key;
        EXPECT_EQ(describeImport(psdDocumentBytes({layer})).toStdString(), c.expected);
    }
}

TEST_F(PSDImport, PixelLayerBecomesAnImageFilledRectangle)
{
    // The bounds are top 10, left 20, bottom 60, right 120 in a document 200 high. Canvas y runs
    // up from the bottom, so the origin is at 200 - 60 = 140, and the size is 120 - 20 = 100 by 60
    // - 10 = 50.
    const auto graphics = importPSD(psdDocumentBytes({psdPixelLayer("Photo", 10, 20, 60, 120)}, 300, 200));
    ASSERT_EQ(graphics.size(), 1u);
    auto rectangle = std::dynamic_pointer_cast<DLRectangle>(graphics.front());
    ASSERT_TRUE(rectangle);
    const platform::Rect rect = rectangle->rectInCanvasSpace();
    EXPECT_DOUBLE_EQ(rect.origin.x, 20);
    EXPECT_DOUBLE_EQ(rect.origin.y, 140);
    EXPECT_DOUBLE_EQ(rect.size.width, 100);
    EXPECT_DOUBLE_EQ(rect.size.height, 50);
    auto image = std::dynamic_pointer_cast<DLImage>(rectangle->fill());
    ASSERT_TRUE(image);
    EXPECT_EQ(image->name(), QStringLiteral("Photo Image"));
    ASSERT_EQ(image->imageResources().size(), 1u);
    // No stroke is expressed by the library's null item and not by a null pointer.
    EXPECT_EQ(document->library()->nullItem(), rectangle->strokeColor());
}

TEST_F(PSDImport, LayersKeepTheirPlaceInsideGroupsAndWrappers)
{
    psdwriter::Layer faded = psdPixelLayer("Faded", 10, 20, 60, 120);
    faded.opacity = 100;
    // The same bounds are placed bare, in one folder, in two nested folders, in an opacity wrapper
    // and clipped over a base. In all five stacks the rectangle has to land on the same spot of
    // the canvas.
    const std::vector<std::vector<psdwriter::Layer>> stacks = {
        {psdPixelLayer("Photo", 10, 20, 60, 120)},
        {psdDivider("", 3), psdPixelLayer("Photo", 10, 20, 60, 120), psdDivider("Folder", 1)},
        {psdDivider("", 3), psdDivider("", 3), psdPixelLayer("Photo", 10, 20, 60, 120), psdDivider("In", 1),
         psdDivider("Out", 1)},
        {faded},
        {psdPixelLayer("Base", 0, 0, 200, 300), psdPixelLayer("Photo", 10, 20, 60, 120, 1)},
    };
    for (const auto& layers : stacks) {
        SCOPED_TRACE(layers.size());
        document = DLDocument::document();
        delegate = RecordingDelegate();
        const auto graphics = importPSD(psdDocumentBytes(layers, 300, 200));
        ASSERT_FALSE(graphics.empty());
        // Used as a stack to search the tree. Groups are replaced by their children until the
        // layer's rectangle turns up, so the search does not depend on how deeply the import
        // nested it.
        std::vector<std::shared_ptr<DLGraphic>> pending(graphics.begin(), graphics.end());
        std::shared_ptr<DLRectangle> photo;
        while (!pending.empty() && !photo) {
            // Copies the pointer before pop_back removes the element; a reference would dangle.
            const auto graphic = pending.back();
            pending.pop_back();
            if (auto group = std::dynamic_pointer_cast<DLGroup>(graphic))
                pending.insert(pending.end(), group->shapesAndGroups().begin(), group->shapesAndGroups().end());
            else if (graphic->name() == QStringLiteral("Photo") || graphic->name() == QStringLiteral("Faded"))
                photo = std::dynamic_pointer_cast<DLRectangle>(graphic);
        }
        ASSERT_TRUE(photo);
        // Measured in canvas space, so the offsets of the groups around the rectangle are
        // included; the small tolerance allows for that arithmetic.
        const platform::Rect rect = photo->rectInCanvasSpace();
        EXPECT_NEAR(rect.origin.x, 20, 1e-6);
        EXPECT_NEAR(rect.origin.y, 140, 1e-6);
        EXPECT_NEAR(rect.size.width, 100, 1e-6);
        EXPECT_NEAR(rect.size.height, 50, 1e-6);
    }
}

TEST_F(PSDImport, PixelLayerImageKeepsTheLayersColoursAndAlpha)
{
    struct Case {
        unsigned alpha;
        unsigned grey;
    };
    // Covers opaque, half, barely visible and fully transparent layers.
    const Case cases[] = {{255, 0x80}, {128, 0xC0}, {1, 0xFF}, {0, 0x40}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.alpha);
        document = DLDocument::document();
        psdwriter::Layer layer = psdPixelLayer("Soft", 0, 0, 4, 4, 0, c.grey);
        // Index 0 is the transparency plane, and 16 samples cover the 4 by 4 layer.
        layer.channels[0].samples = QByteArray(16, char(c.alpha));
        const auto graphics = importPSD(psdDocumentBytes({layer}, 4, 4));
        ASSERT_EQ(graphics.size(), 1u);
        auto image = std::dynamic_pointer_cast<DLImage>(std::dynamic_pointer_cast<DLRectangle>(graphics[0])->fill());
        ASSERT_TRUE(image && !image->imageResources().empty());
        const auto picture = image->imageResources().front()->bitmapImage();
        ASSERT_TRUE(picture && !picture->representations().empty());
        // The whole image has one colour, so any pixel would do; this one is away from the edge.
        const platform::RGBA8 pixel = picture->representations().front().bitmap.pixelRGBA8(1, 1);
        EXPECT_EQ(pixel.a, c.alpha);
        // The colour is compared from half opacity up. At alpha 1 or 0 little or nothing of it
        // need survive in eight-bit pixels, so there the alpha alone is checked.
        if (c.alpha >= 128)
            EXPECT_NEAR(pixel.r, c.grey, 2);
    }
}

// Documents of 16 and 32 bits per channel (their layers in an "Lr16" or
// "Lr32" block) import their pixel layers with the colours they show.
TEST_F(PSDImport, PixelLayersOfDeepDocumentsKeepTheirColours)
{
    // Sixteen samples fill the 4 by 4 plane, whatever the size of one sample in bytes.
    const auto repeated = [](const QByteArray& sample) { return sample.repeated(16); };
    struct Case {
        const char* what;
        unsigned depth;
        QByteArray key;
        QByteArray colour, opaque; // one sample each, big-endian
        unsigned expected;
    };
    // 0x8080 is 0x80 times 257, so it comes down to exactly 128 in eight bits. 0x3F000000 is the
    // float 0.5 and 0x3F800000 is 1.0. The sRGB curve gives 1.055 * 0.5^(1/2.4) - 0.055, about
    // 0.735, and 255 times that is 187.5, rounded to 188.
    const Case cases[] = {
        {"16 bits", 16, "Lr16", QByteArray::fromHex("8080"), QByteArray::fromHex("FFFF"), 128},
        // Linear 0.5 is sRGB 188.
        {"32 bits", 32, "Lr32", QByteArray::fromHex("3F000000"), QByteArray::fromHex("3F800000"), 188},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        document = DLDocument::document();
        psdwriter::Layer layer = psdPixelLayer("Deep", 0, 0, 4, 4);
        // The planes from psdPixelLayer have one byte per pixel, too few for these depths, so the
        // bytes are supplied ready-made in data with compression 0, which means raw.
        for (auto& channel : layer.channels) {
            channel.compression = 0;
            channel.data = repeated(channel.id == -1 ? c.opaque : c.colour);
        }
        psdwriter::Document doc;
        doc.width = 4;
        doc.height = 4;
        doc.depth = c.depth;
        doc.deepLayersKey = c.key;
        doc.layers = {layer};
        const auto graphics = importPSD(psdwriter::writeDocument(doc));
        ASSERT_EQ(graphics.size(), 1u) << delegate.messages.join('|').toStdString();
        auto image = std::dynamic_pointer_cast<DLImage>(std::dynamic_pointer_cast<DLRectangle>(graphics[0])->fill());
        ASSERT_TRUE(image && !image->imageResources().empty());
        const auto picture = image->imageResources().front()->bitmapImage();
        ASSERT_TRUE(picture && !picture->representations().empty());
        EXPECT_EQ(picture->representations().front().bitmap.pixelRGBA8(1, 1),
                  (platform::RGBA8{std::uint8_t(c.expected), std::uint8_t(c.expected), std::uint8_t(c.expected), 255}));
    }
}

TEST_F(PSDImport, PixelLayerWithoutPixelsHasNoFill)
{
    // Borrows the divider's empty channels, then drops its block so that the result is an ordinary
    // layer without pixels and not a group boundary.
    psdwriter::Layer empty = psdDivider("Empty", 0);
    empty.blocks.clear();
    const auto graphics = importPSD(psdDocumentBytes({empty}));
    ASSERT_EQ(graphics.size(), 1u);
    auto rectangle = std::dynamic_pointer_cast<DLRectangle>(graphics.front());
    ASSERT_TRUE(rectangle);
    // The layer still gets its rectangle; the missing image shows as the library's null item.
    EXPECT_EQ(rectangle->fill(), document->library()->nullItem());
}

namespace {

// A vector mask ("vmsk") of one closed subpath through the corners given as
// fractions of the document (x, y from the top left).
psdwriter::TaggedBlock psdVectorMask(const std::vector<std::pair<double, double>>& corners)
{
    // After eight bytes of header come records of 26 bytes: one of selector 6 with 24 zeros, one
    // of selector 0 with the number of corners and 22 zeros, and one of selector 1 per corner with
    // six four-byte numbers. The padding has to change together with the fields or the following
    // records shift.
    psdwriter::Bytes b;
    b.u32(3).u32(0);
    b.u16(6).zeros(24);
    b.u16(0).u16(unsigned(corners.size())).zeros(22);
    // Fixed-point numbers with 24 fraction bits: 0.25 becomes 0.25 * 16777216 = 0x00400000. Going
    // through the signed type keeps negative fractions in two's complement, since converting a
    // negative double straight to unsigned is undefined.
    const auto fixed = [](double v) { return std::uint32_t(std::int32_t(v * (1 << 24))); };
    for (const auto& [x, y] : corners) {
        b.u16(1);
        // The two control points coincide with the corner itself, which makes the sides straight.
        // In each pair y is written before x.
        for (int i = 0; i < 3; ++i)
            b.u32(fixed(y)).u32(fixed(x));
    }
    return {"vmsk", b.data};
}

} // namespace

TEST_F(PSDImport, VectorMaskBecomesABezierAnchoredAtZero)
{
    psdwriter::Layer shape = psdPixelLayer("Shape", 50, 50, 150, 150);
    // Fractions of a document 200 wide and high: 0.25 is 50 and 0.75 is 150, so the path is 100 on
    // each side.
    shape.blocks.push_back(psdVectorMask({{0.25, 0.25}, {0.75, 0.25}, {0.75, 0.75}, {0.25, 0.75}}));
    // Reads the document directly, without an importer, to get at the layer's own path graphic.
    DLPhotoshopDocument psd(psdDocumentBytes({shape}));
    ASSERT_TRUE(psd.isValid());
    const auto& layer = psd.layers().front();
    ASSERT_TRUE(layer->containsVectorMask());
    auto bezier = layer->basicPathGraphicWithCanvas(canvas);
    ASSERT_TRUE(std::dynamic_pointer_cast<DLBezier>(bezier));
    EXPECT_DOUBLE_EQ(bezier->anchorY(), 0);
    EXPECT_EQ(bezier->name(), QStringLiteral("Shape"));
    const platform::Rect rect = bezier->rectInGroupSpace();
    EXPECT_NEAR(rect.size.width, 100, 0.01);
    EXPECT_NEAR(rect.size.height, 100, 0.01);

    // A mask without a path makes no graphic, and the import skips the layer.
    psdwriter::Layer broken = psdPixelLayer("Broken", 0, 0, 10, 10);
    // No corners means a subpath record with count 0. The layer has pixels as well, but they do
    // not stand in for the path, so just the layer after it arrives.
    broken.blocks.push_back(psdVectorMask({}));
    EXPECT_EQ(describeImport(psdDocumentBytes({broken, psdPixelLayer("After", 0, 0, 10, 10)})),
              QStringLiteral("After"));
}

namespace {

// A pixel layer with a solid colour block added. The optional opacity decides whether the "iOpa"
// block is written at all, since a layer without it counts as opaque.
psdwriter::Layer psdSolidColorLayer(const QByteArray& name, double red, double green, double blue,
                                    std::optional<unsigned> fillOpacity)
{
    psdwriter::Layer layer = psdPixelLayer(name, 0, 0, 10, 10);
    psdwriter::Descriptor fill;
    fill.add("Clr ", psdwriter::descriptorItem(psdwriter::rgbColor(red, green, blue)));
    layer.blocks.push_back(psdwriter::descriptorBlock("SoCo", fill));
    if (fillOpacity)
        layer.blocks.push_back({"iOpa", QByteArray(1, char(*fillOpacity)) + QByteArray(3, '\0')});
    return layer;
}

} // namespace

TEST_F(PSDImport, SolidColorFillMakesOneLibraryColorPerLayerName)
{
    // Two layers agree in name, colour and opacity, and the third differs in name and has no fill
    // opacity. The first two must share one library item, while the third gets its own.
    const auto graphics = importPSD(psdDocumentBytes({psdSolidColorLayer("Sky", 0, 128, 255, 128),
                                                      psdSolidColorLayer("Sky", 0, 128, 255, 128),
                                                      psdSolidColorLayer("Sea", 0, 0, 255, std::nullopt)}));
    ASSERT_EQ(graphics.size(), 3u);
    auto first = std::dynamic_pointer_cast<DLRectangle>(graphics[0]);
    auto second = std::dynamic_pointer_cast<DLRectangle>(graphics[1]);
    auto third = std::dynamic_pointer_cast<DLRectangle>(graphics[2]);
    ASSERT_TRUE(first && second && third);
    auto color = std::dynamic_pointer_cast<DLColor>(first->fill());
    ASSERT_TRUE(color);
    EXPECT_EQ(color->name(), QStringLiteral("Sky Color"));
    // The fill opacity goes into the colour's alpha: 128 / 255 is about 0.502.
    EXPECT_NEAR(color->nsColor().alphaComponent(), 0.502, 0.001);
    EXPECT_NEAR(color->nsColor().greenComponent(), 128.0 / 255, 0.001);
    EXPECT_EQ(second->fill(), color) << "the same name and colour reuse the item";
    auto opaque = std::dynamic_pointer_cast<DLColor>(third->fill());
    ASSERT_TRUE(opaque);
    EXPECT_EQ(opaque->name(), QStringLiteral("Sea Color"));
    EXPECT_DOUBLE_EQ(opaque->nsColor().alphaComponent(), 1);
}

namespace {

// Builds a pattern fill with phase (3, 4) and an effects reference point of (10, 20). With an
// empty align the "Algn" item is left out, which is a different input from one that says false.
psdwriter::Layer psdPatternLayer(std::optional<bool> align, const QString& identifier)
{
    psdwriter::Layer layer = psdPixelLayer("Tiles", 0, 0, 10, 10);
    psdwriter::Descriptor pattern;
    pattern.add("Nm  ", psdwriter::textItem(QStringLiteral("dots")));
    pattern.add("Idnt", psdwriter::textItem(identifier));
    psdwriter::Descriptor phase;
    phase.add("Hrzn", psdwriter::doubleItem(3)).add("Vrtc", psdwriter::doubleItem(4));
    psdwriter::Descriptor fill;
    fill.add("Ptrn", psdwriter::descriptorItem(pattern));
    fill.add("phase", psdwriter::descriptorItem(phase));
    if (align)
        fill.add("Algn", psdwriter::boolItem(*align ? 1 : 0));
    layer.blocks.push_back(psdwriter::descriptorBlock("PtFl", fill));
    psdwriter::Bytes reference;
    // The reference point is stored as two doubles, horizontal first.
    reference.f64(10).f64(20);
    layer.blocks.push_back({"fxrp", reference.data});
    return layer;
}

} // namespace

TEST_F(PSDImport, PatternFillOffsetFollowsTheEffectsReferenceUnlessUnaligned)
{
    struct Case {
        const char* what;
        std::optional<bool> align;
        platform::Point offset;
    };
    // Phase and reference count down from the top while the canvas counts up from the bottom, so
    // the vertical parts are taken from the height of 200. Aligned gives (3 + 10, 200 - 4 - 20) =
    // (13, 176), and unaligned leaves the reference out: (3, 196). A missing alignment item
    // behaves like true.
    const Case cases[] = {
        {"no alignment item", std::nullopt, {3 + 10, 200 - 4 - 20}},
        {"aligned", true, {3 + 10, 200 - 4 - 20}},
        {"not aligned", false, {3, 200 - 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        document = DLDocument::document();
        // The document holds no pattern with this identifier, yet the fill is still an image item
        // with its offset, named "Pattern".
        const auto graphics = importPSD(psdDocumentBytes({psdPatternLayer(c.align, QStringLiteral("missing-id"))}));
        ASSERT_EQ(graphics.size(), 1u);
        auto rectangle = std::dynamic_pointer_cast<DLRectangle>(graphics.front());
        ASSERT_TRUE(rectangle);
        auto image = std::dynamic_pointer_cast<DLImage>(rectangle->fill());
        ASSERT_TRUE(image);
        EXPECT_EQ(image->name(), QStringLiteral("Pattern"));
        EXPECT_EQ(rectangle->fillPatternType(), 2);
        EXPECT_DOUBLE_EQ(rectangle->fillPatternOffset().x, c.offset.x);
        EXPECT_DOUBLE_EQ(rectangle->fillPatternOffset().y, c.offset.y);
    }
}

TEST_F(PSDImport, PatternFillTakesTheDocumentsPatternImage)
{
    psdwriter::Document doc;
    doc.width = 200;
    doc.height = 200;
    doc.layers = {psdPatternLayer(std::nullopt, QStringLiteral("dots-id"))};
    // The record's identifier matches the one in the layer's fill, which is how the two are
    // brought together. Its planes have 3 * 2 = 6 bytes each, and the size of 3 by 2 checked below
    // shows that the picture came from this record.
    doc.documentBlocks.push_back(
        {"Patt", psdwriter::patternRecord("dots-id", 3, 2, {QByteArray(6, 'r'), QByteArray(6, 'g'), QByteArray(6, 'b')})});
    const auto graphics = importPSD(psdwriter::writeDocument(doc));
    ASSERT_EQ(graphics.size(), 1u);
    auto image = std::dynamic_pointer_cast<DLImage>(std::dynamic_pointer_cast<DLRectangle>(graphics[0])->fill());
    ASSERT_TRUE(image && !image->imageResources().empty());
    const auto picture = image->imageResources().front()->bitmapImage();
    ASSERT_TRUE(picture);
    EXPECT_DOUBLE_EQ(picture->size().width, 3);
    EXPECT_DOUBLE_EQ(picture->size().height, 2);
}

TEST_F(PSDImport, CancelAfterTheSecondLayerStopsTheImport)
{
    // Answers yes as soon as the import's canvas holds two graphics. It decides by what has been
    // placed and not by how often it was asked, so extra questions between layers do not disturb
    // the test.
    class CancelAtTwo : public RecordingDelegate {
    public:
        bool importShouldCancel() override
        {
            RecordingDelegate::importShouldCancel();
            // The import may ask before it has made its canvas; that counts as nothing placed.
            const auto canvas = createdCanvases.empty() ? nullptr : createdCanvases.back();
            const size_t placed = canvas ? canvas->rootGroup()->shapesAndGroups().size() : 0;
            most = std::max(most, placed);
            return placed >= 2;
        }
        // The highest number seen at any question. It stays at 2 when the import stops in time,
        // and a question asked after a third placement would raise it.
        size_t most = 0;
    } cancelling;
    const QByteArray bytes = psdDocumentBytes(
        {psdPixelLayer("A", 0, 0, 5, 5), psdPixelLayer("B", 0, 0, 5, 5), psdPixelLayer("C", 0, 0, 5, 5)});
    auto importer = DLImporter::importerForData(bytes, kPSDType, document);
    ASSERT_TRUE(importer);
    // Uses the cancelling delegate and not the fixture's, so canvases and messages have to be read
    // from it.
    ASSERT_TRUE(DLImporter::runImporters({importer}, nullptr, {}, &cancelling));
    services.runBatch();
    EXPECT_TRUE(cancelling.messages.contains(QStringLiteral("cancelled"))) << cancelling.messages.join('|').toStdString();
    EXPECT_EQ(cancelling.most, 2u) << "the third layer is never placed";
    // Taking the import back takes its library images back too.
    for (const auto& item : document->library()->allItems())
        EXPECT_FALSE(item->name().endsWith(QStringLiteral(" Image"))) << item->name().toStdString();
}

TEST_F(PSDImport, DocumentWithoutLayersFallsBackToTheBitmapImporters)
{
    // Takes the place of the bitmap importer for this test and accepts the Photoshop type alone.
    FakePlace image(DLImporterPlace::Image, QStringLiteral("DLImageImporter"), {QStringLiteral("DLImporter")},
                    QStringLiteral("public.image"), [](const QString& type) { return type == kPSDType; });
    // The list is shared between tests, so it is emptied before the import; otherwise the count of
    // one below could include importers made earlier.
    madeImporters().clear();
    importPSD(psdDocumentBytes({}));
    services.runBatch();
    ASSERT_EQ(madeImporters().size(), 1u) << "the bitmap importer takes the same data";
    EXPECT_EQ(madeImporters().front()->UTI(), kPSDType);
    bool fallback = false;
    for (const auto& issue : delegate.finishedIssues)
        fallback |= issue.level() == 2 && issue.message() == QStringLiteral("Imported as bitmap image.");
    EXPECT_TRUE(fallback) << delegate.messages.join('|').toStdString();
}

// The bitmap importer of a document without layers runs within the
// Photoshop import: when it fails, the failure names the Photoshop file, not
// the bitmap importer's own title, and the whole import is taken back with
// no word of one that could not be.
TEST_F(PSDImport, AFailedCompositeImportNamesTheFileAndIsTakenBack)
{
    FakePlace image(DLImporterPlace::Image, QStringLiteral("DLImageImporter"), {QStringLiteral("DLImporter")},
                    QStringLiteral("public.image"), [](const QString& type) { return type == kPSDType; },
                    [](FakeImporter& importer) {
                        // Named at its set-up, after the Photoshop import
                        // handed it the file's title, as the image importer
                        // names itself after its picture.
                        importer.onSetup = [](FakeImporter& self) { self.setTitle(QStringLiteral("Image")); };
                        importer.onImport = [](FakeImporter&) { return false; };
                    });
    // Compared again after the failure: an equal count shows that no canvas of the failed import
    // stayed behind.
    const size_t canvasesBefore = document->allCanvases().size();
    auto importer = DLImporter::importerForData(psdDocumentBytes({}), kPSDType, document);
    ASSERT_TRUE(importer);
    // This is the name the failure must carry, although the inner importer calls itself "Image"
    // during its set-up.
    importer->setTitle(QStringLiteral("Flat.psd"));
    testsupport::LogCapture log;
    ASSERT_TRUE(DLImporter::runImporters({importer}, nullptr, {}, &delegate));
    services.runBatch();
    ASSERT_EQ(delegate.failedIssues.size(), 1u) << delegate.messages.join('|').toStdString();
    EXPECT_EQ(delegate.failedIssues.front().place(), QStringLiteral("Flat.psd"));
    EXPECT_EQ(document->allCanvases().size(), canvasesBefore);
    for (const QString& line : log.lines)
        EXPECT_FALSE(line.contains(QStringLiteral("rolled back"))) << line.toStdString();
}

TEST_F(PSDImport, RefusedDocumentsFailWithAClearIssue)
{
    // These four documents each change one header field and keep the writer's defaults for the
    // rest, so the refusal can be put down to that field.
    psdwriter::Document cmyk;
    cmyk.colorMode = 4;
    psdwriter::Document sevenBits;
    sevenBits.depth = 7;
    psdwriter::Document largeDocument;
    largeDocument.version = 2;
    psdwriter::Document unknownVersion;
    unknownVersion.version = 3;
    // The first 200 bytes keep the header intact, so the document is recognised and then runs out
    // of data. That gives the damage message and not the one for a file of another kind.
    const QByteArray truncated = psdDocumentBytes({psdPixelLayer("A", 0, 0, 50, 50)}).left(200);
    struct Case {
        const char* what;
        QByteArray bytes;
        const char* message; // empty: any failure
    };
    const Case cases[] = {
        {"not RGB", psdwriter::writeDocument(cmyk), "Color modes other than RGB are not supported"},
        {"7 bits per channel", psdwriter::writeDocument(sevenBits), "Documents of 7 bits per channel are not supported"},
        // Said as damage, not as an error of the program's own.
        {"cut short", truncated, "Document appears to be damaged."},
        {"not a Photoshop file", QByteArray("GIF89a........"), "The file is not a Photoshop document."},
        {"a large document", psdwriter::writeDocument(largeDocument), "Large Photoshop documents (version 2) are not supported."},
        {"a version that is not Photoshop's", psdwriter::writeDocument(unknownVersion),
         "Photoshop documents of version 3 are not supported."},
        {"no layers and no bitmap importer", psdDocumentBytes({}),
         "The document has no layers, and its composite image cannot be read."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The bitmap importers read Photoshop composites; one that does not
        // leaves the Photoshop importer without a way to read the document.
        std::optional<FakePlace> noBitmaps;
        // The case is recognised by the start of its label. Renaming it without changing this line
        // would leave the real bitmap importer in place, and the expected failure would not be set
        // up.
        if (QByteArray(c.what).startsWith("no layers"))
            noBitmaps.emplace(DLImporterPlace::Image, QStringLiteral("DLImageImporter"),
                              QStringList{QStringLiteral("DLImporter")}, QStringLiteral("public.image"),
                              [](const QString&) { return false; });
        // Without a new delegate the failures of earlier cases would add up and break the count of
        // one.
        delegate = RecordingDelegate();
        importPSD(c.bytes);
        ASSERT_EQ(delegate.failedIssues.size(), 1u) << delegate.messages.join('|').toStdString();
        if (*c.message)
            EXPECT_EQ(delegate.failedIssues.front().message(), QString::fromLatin1(c.message));
    }
}

TEST(PSDImporterClass, RegisteredForPhotoshopImages)
{
    const auto record = DLImporter::importerSubclassForUTI(kPSDType);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->className, QStringLiteral("DLPSDImporter"));
    // No import is run here: an importer can be made and asked for its description before its data
    // is read, so a document without layers will do.
    auto importer = DLImporter::importerForData(psdDocumentBytes({}), kPSDType, DLDocument::document());
    ASSERT_TRUE(importer);
    EXPECT_EQ(importer->typeDescription(), QStringLiteral("PSD Document"));
}

// A file cut short anywhere (inside the layers, their channels or the
// composite image after them, which the reader does not decode for a
// layered document) fails its import: none imports with wrong colours or
// layers out of place. Files made by the test writer with raw and
// run-length channels, and by another program (a flat picture written as
// one layer, and a layered one with transparency); a document without
// layers, whose composite is its picture, fails as one whose composite
// cannot be read when the cut is there.
TEST_F(PSDImport, CutFilesFailTheirImportAsDamaged)
{
    // The layer lies inside the 16 by 12 document: 8 rows from 2 to 10 and 9 columns from 3 to 12.
    psdwriter::Layer raw = psdPixelLayer("Raw", 2, 3, 10, 12);
    for (auto& channel : raw.channels)
        channel.compression = 0;
    psdwriter::Document flat;
    flat.width = 16;
    flat.height = 12;
    // Has no layer section at all, and its composite picture is run-length coded, so here a cut
    // hits the composite itself.
    flat.layerSection = false;
    flat.compositeCompression = 1;
    const auto fixture = [](const char* name) {
        QFile file(testsupport::fixturePath(QStringLiteral("psd/") + QString::fromLatin1(name)));
        // Not an ASSERT, because the lambda returns a value. A fixture that cannot be opened gives
        // empty bytes, and the check of the whole file below then fails as well.
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
        return file.readAll();
    };
    struct Case {
        const char* what;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"layers with run-length channels", psdDocumentBytes({psdPixelLayer("A", 0, 0, 8, 10), psdPixelLayer("B", 4, 4, 12, 16)}, 16, 12)},
        {"a layer with raw channels", psdDocumentBytes({raw}, 16, 12)},
        {"no layers", psdwriter::writeDocument(flat)},
        {"a flat picture as one layer", fixture("flat-rgb.psd")},
        {"layers with transparency", fixture("layered-rgba.psd")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        delegate = RecordingDelegate();
        importPSD(c.bytes);
        // The whole file has to import first; otherwise the failures of the cut copies would prove
        // nothing about the cut.
        ASSERT_TRUE(delegate.failedIssues.empty()) << "whole: " << delegate.messages.join('|').toStdString();
        testsupport::LogCapture quiet;
        // From a cut early in the file to one just short of its end. The kept length is rounded
        // down, so even 0.999 loses at least one byte: of 1500 bytes, 1498 remain.
        for (const double kept : {0.3, 0.63, 0.8, 0.95, 0.999}) {
            SCOPED_TRACE(kept);
            delegate = RecordingDelegate();
            importPSD(c.bytes.left(qsizetype(double(c.bytes.size()) * kept)));
            // Exactly one failure per cut: the damage must neither pass unnoticed nor be reported
            // twice.
            ASSERT_EQ(delegate.failedIssues.size(), 1u) << delegate.messages.join('|').toStdString();
            const QString message = delegate.failedIssues.front().message();
            EXPECT_TRUE(message == QStringLiteral("Document appears to be damaged.")
                        || message == QStringLiteral("The document has no layers, and its composite image cannot be read."))
                << message.toStdString();
        }
    }
}

// A channel in a compression the reader does not know loses its pixels:
// the log line stays, and the import says which pixels it left out.
TEST_F(PSDImport, AChannelOfAnUnknownCompressionIsAnImportIssue)
{
    psdwriter::Layer layer = psdPixelLayer("Odd", 0, 0, 4, 4);
    // Index 2 is the channel with id 1, green, which is the name the message has to give. Sixteen
    // bytes of data match the 4 by 4 layer, so the compression number is what stands out.
    layer.channels[2].compression = 7;
    layer.channels[2].data = QByteArray(16, '\x55');
    testsupport::LogCapture log;
    importPSD(psdDocumentBytes({layer}, 8, 8));
    // The loss of one channel does not fail the import; it finishes with a single warning that
    // names the channel, the layer and the compression.
    ASSERT_TRUE(delegate.failedIssues.empty()) << delegate.messages.join('|').toStdString();
    EXPECT_TRUE(log.lines.contains(QStringLiteral("unimplemented compression"))) << log.lines.join('|').toStdString();
    ASSERT_EQ(delegate.finishedIssues.size(), 1u) << delegate.messages.join('|').toStdString();
    const DLImportIssue& issue = delegate.finishedIssues.front();
    EXPECT_EQ(issue.level(), DLImportIssue::warningLevel);
    EXPECT_EQ(issue.type(), QStringLiteral("Unsupported Feature"));
    EXPECT_EQ(issue.message(),
              QStringLiteral("The green channel of layer “Odd” uses compression 7, which is not read; its pixels were left out."));
}
