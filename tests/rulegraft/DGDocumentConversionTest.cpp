// Documents and canvases as rule-engine trees: the style class's metadata,
// library, desks and requirements, the canvas node with its flags, image
// options and local items, and the model's selections behind them (which
// canvases and items the style class holds, scalable canvases, non-linear
// gradients, cap insets, the order of a group's children for code).
//
// The graphics and symbol parameters inside a canvas are converted by the
// graphic and symbol conversions; these tests read only how many there are.
#include "rulegraft/DGConversionCache.h"
#include "rulegraft/conversion/DGCanvasConversion.h"
#include "rulegraft/conversion/DGDocumentConversion.h"
#include "rulegraft/conversion/DGModelConversion.h"

#include "DGModelConversionTestSupport.h"

#include "foundation/ApplicationInfo.h"
#include "foundation/ProductWebAddress.h"
#include "model/document/DLCanvas.h"
#include "model/document/DLDesk.h"
#include "model/document/DLDocument.h"
#include "model/document/DLUndoManager.h"
#include "model/graphics/DLFrame.h"
#include "model/graphics/DLGroup.h"
#include "model/graphics/DLRoundedRectangle.h"
#include "model/graphics/DLSymbol.h"
#include "model/library/DLColor.h"
#include "model/library/DLGradient.h"
#include "model/library/DLGradientLinearityStep.h"
#include "model/library/DLImage.h"
#include "model/library/DLLibrary.h"
#include "model/library/DLNullItem.h"
#include "model/library/DLShadow.h"
#include "model/library/DLVariable.h"
#include "platform/Services.h"

#include <gtest/gtest.h>

using dgmodeltest::brief;

namespace {

// Texts compared as std::string, so a failure prints them readably.
std::string dgText(const QString& text) { return text.toStdString(); }
// An empty list joins to an empty text, and the entries keep their order, so a comparison of two
// lists checks order as well as content.
std::string dgText(const QStringList& texts) { return texts.join(QStringLiteral(" | ")).toStdString(); }

} // namespace

// The argument's type picks the dgText overload. A braced list has commas the preprocessor would
// split on, so callers wrap a QStringList in parentheses. With no semicolon at the end, a message
// can still be streamed after the macro.
#define EXPECT_TEXT(actual, expected) EXPECT_EQ(dgText(actual), dgText(expected))

namespace {

// Each test starts from a fresh document with one known canvas, changes the model through the
// helpers, converts again and compares the short text of the resulting tree. A tree is a picture
// of the model at conversion time, so every model change needs a new conversion before it can be
// checked.
class DGDocumentConversion : public ::testing::Test {
protected:
    void SetUp() override
    {
        // This runs before every test, not once per program, so registering the converters again
        // has to be harmless.
        DGRegisterModelConverters();
        // A fixed time given in UTC keeps the expected date free of the machine's clock and time
        // zone.
        clock = std::make_shared<platform::ManualClock>(QDateTime(QDate(2026, 3, 4), QTime(12, 30), Qt::UTC));
        // Only the clock is filled in; the other services stay as a default Services holds them.
        // Installing hands back the set that was in force, which TearDown needs.
        platform::Services replacement;
        replacement.clock = clock;
        previous = platform::installServices(replacement);
        document = DLDocument::document();
        document->finishLoading();
        document->undoManager().endAutomaticGrouping();
        library = document->library();
        // This relies on a new document already holding a canvas, since front() has no answer for
        // an empty list.
        canvas = document->allCanvases().front();
        canvas->setName(QStringLiteral("Button"));
        // Usage works as two bits: 1 is the drawing method, 2 the image method, 3 both and 0
        // neither. With 1 the canvas is in the style class from the start, so whatever a test
        // draws on it counts as used.
        canvas->setUsage(1);
        // With scaling 0 the canvas asks for no resizing by itself, so a test that expects a
        // scalable canvas has to set that up.
        canvas->setScaling(0);
    }
    // The test framework calls this even when an ASSERT has ended the test early, so the manual
    // clock never stays installed for the tests that follow.
    void TearDown() override { platform::installServices(previous); }

    // Without a desk the canvas goes to the document's first one. Canvases are added one after
    // another, and the expected listings name them in the order of these calls.
    std::shared_ptr<DLCanvas> addCanvas(const QString& name, quint64 usage, std::shared_ptr<DLDesk> desk = nullptr)
    {
        if (!desk)
            desk = document->desks().front();
        auto added = DLCanvas::canvasWithDesk(desk);
        desk->addCanvas(added);
        added->setName(name);
        added->setUsage(usage);
        added->setScaling(0);
        return added;
    }
    // The new desk is taken from the end of the list. It comes with a canvas of its own, which the
    // callers rename instead of adding one.
    std::shared_ptr<DLDesk> addDesk()
    {
        document->addNewDesk();
        return document->desks().back();
    }
    // Puts a symbol on one canvas that draws another. The size is arbitrary; what counts is the
    // link, which makes the provider part of the style class whenever the canvas it is drawn on
    // is.
    static void addSymbolOf(const std::shared_ptr<DLCanvas>& on, const std::shared_ptr<DLCanvas>& provider)
    {
        auto symbol = DLGraphic::graphicWithCanvas<DLSymbol>(on);
        on->rootGroup()->addGraphic(symbol);
        symbol->setWidth(40);
        symbol->setHeight(30);
        // The link is the provider's identifier and not a pointer, so the symbol can outlast a
        // provider that no longer serves symbols.
        symbol->setSymbolProviderID(provider->symbolProviderID());
    }
    // The fill may be a colour, a gradient or an image. The shape is returned so that a caller can
    // add shadows, a stroke, a variable or hide it. Shapes are added in call order, which decides
    // the order of the local items they bring in.
    static std::shared_ptr<DLRectangle> addFilled(const std::shared_ptr<DLCanvas>& on,
                                                  const std::shared_ptr<DLLibraryItem>& fill)
    {
        auto shape = DLGraphic::graphicWithCanvas<DLRectangle>(on);
        shape->setWidth(20);
        shape->setHeight(10);
        on->rootGroup()->addGraphic(shape);
        shape->setFill(fill);
        // No stroke or text colour: a shape's defaults are system colours,
        // which would stand among the local colours (their usage is 0).
        shape->setStrokeColor(DLNullItem::nullItem());
        shape->setFontColor(DLNullItem::nullItem());
        return shape;
    }
    // A frame in the root group is what makes hasSymbolFrame() true for the canvas.
    static void addFrame(const std::shared_ptr<DLCanvas>& on)
    {
        auto frame = DLGraphic::graphicWithCanvas<DLFrame>(on);
        frame->setWidth(30);
        frame->setHeight(20);
        on->rootGroup()->addGraphic(frame);
    }
    // All these colours have the same red, so tests tell them apart by name, usage and derivation
    // only. The default usage is local: such a colour shows up only when something uses it.
    std::shared_ptr<DLColor> color(const QString& name, qint64 usage = DLLibraryItem::UsageLocal)
    {
        auto made = library->addColorWithName(name, platform::Color::colorWithSRGBRed(1, 0, 0));
        made->setUsage(usage);
        return made;
    }

    // A null tree, or one that is not a node, gives null, so calls can be nested without checks
    // between them. The result points into the tree: keep the DGTreeRef in a local, or finish
    // reading within the same expression.
    static const DGTree* child(const DGTree* tree, const char* key)
    {
        const DGNode* node = tree ? tree->asNode() : nullptr;
        return node ? node->child(DGKey(key)) : nullptr;
    }
    // The text is returned by value, so a lambda may convert, read one child and let its tree go.
    static QString briefChild(const DGTree* tree, const char* key) { return brief(child(tree, key)); }
    // The names of the canvases under each desk of a Looksmith tree.
    static QStringList deskListing(const DGTree* looksmith)
    {
        QStringList out;
        const DGTree* desks = child(looksmith, "desks");
        // The casts are unchecked: the tree has to be a Looksmith node whose desks, and each
        // desk's canvases, are sequences. Each entry reads like First:Button,Badge and a desk
        // without canvases gives just Third: with nothing after the colon.
        for (const DGTree* desk : *static_cast<const DGSequence*>(desks)) {
            QStringList names;
            for (const DGTree* canvas : *static_cast<const DGSequence*>(child(desk, "canvases")))
                names << child(canvas, "name")->asString()->text();
            out << child(desk, "name")->asString()->text() + u':' + names.join(u',');
        }
        return out;
    }
    // Names come out in the set's own order, so tests on the selection compare order too.
    static QStringList names(const DLObjectSet<DLCanvas>& canvases)
    {
        QStringList out;
        for (const auto& c : canvases)
            out << c->name();
        return out;
    }

    // The same object that is installed as the service, kept so that a test can move time forward.
    std::shared_ptr<platform::ManualClock> clock;
    // What was installed before this test, put back by TearDown.
    platform::Services previous;
    std::shared_ptr<DLDocument> document;
    std::shared_ptr<DLLibrary> library;
    // The document's first canvas, called Button, with usage 1 and scaling 0 until a test changes
    // it.
    std::shared_ptr<DLCanvas> canvas;
};

// ---------------------------------------------------------------- metadata

TEST_F(DGDocumentConversion, MetadataNamesTheFileTheClassAndTheClock)
{
    document->setLooksmithName(QStringLiteral("Style Kit"));
    document->setProjectName(QStringLiteral("Tour"));
    document->setPackageName(QStringLiteral("com.example.tour"));
    document->setAuthorName(QStringLiteral("Ann"));
    document->setCompanyName(QStringLiteral("Acme"));
    // No file URL has been set yet, so the document's name is nil at this point, while the other
    // fields already carry what was set above.
    const DGTreeRef unsaved = DGConvertDocumentMetadataToTree(*document);
    ASSERT_TRUE(unsaved && unsaved->asNode(u"LooksmithMetadata"));
    EXPECT_TEXT(briefChild(unsaved, "document"), QStringLiteral("nil"));
    EXPECT_TEXT(briefChild(unsaved, "looksmith"), QStringLiteral("\"Style Kit\""));
    EXPECT_TEXT(briefChild(unsaved, "project"), QStringLiteral("\"Tour\""));
    EXPECT_TEXT(briefChild(unsaved, "package"), QStringLiteral("\"com.example.tour\""));
    EXPECT_TEXT(briefChild(unsaved, "author"), QStringLiteral("\"Ann\""));
    EXPECT_TEXT(briefChild(unsaved, "company"), QStringLiteral("\"Acme\""));
    EXPECT_TEXT(briefChild(unsaved, "app"), QStringLiteral("\"Drawlume\""));
    EXPECT_TEXT(briefChild(unsaved, "version"), u'"' + DLBundleShortVersionString() + u'"');
    EXPECT_TEXT(briefChild(unsaved, "website"), u'"' + DLProductWebAddress() + u'"');
    // The installed clock's time, in seconds since 1970.
    EXPECT_TEXT(briefChild(unsaved, "date"),
              QStringLiteral("Date{UNIX: %1}").arg(clock->now().toSecsSinceEpoch()));
    // After 90 seconds the date in a new conversion has to be 90 higher, which shows that the
    // clock is read at each conversion and the first value is not kept.
    clock->advance(90);
    EXPECT_TEXT(briefChild(DGConvertDocumentMetadataToTree(*document), "date"),
              QStringLiteral("Date{UNIX: %1}").arg(clock->now().toSecsSinceEpoch()));

    // Only the last extension is dropped: icons.v2.dlvd becomes icons.v2. A name without a dot
    // stays whole, and a leading dot does not start an extension, so .hidden does not turn into an
    // empty name.
    const struct {
        const char* path;
        const char* name;
    } files[] = {
        {"/tmp/Tour Guide.dlvd", "\"Tour Guide\""},
        {"/tmp/icons.v2.dlvd", "\"icons.v2\""},
        {"/tmp/Plain", "\"Plain\""},
        {"/tmp/.hidden", "\".hidden\""},
    };
    for (const auto& f : files) {
        document->setFileURL(QUrl::fromLocalFile(QString::fromUtf8(f.path)));
        EXPECT_TEXT(briefChild(DGConvertDocumentMetadataToTree(*document), "document"), QString::fromUtf8(f.name))
            << f.path;
    }
}

// ---------------------------------------------------------------- desks and canvases

TEST_F(DGDocumentConversion, StyleClassCanvasesAndTheSymbolsTheyDraw)
{
    // Button (drawing) draws Outer, which draws Inner on another desk; Badge
    // is an image method only; Sketch and the second desk's Spare are left out.
    auto badge = addCanvas(QStringLiteral("Badge"), 2);
    // Usage 0 and drawn by nobody: the one canvas on the first desk that must not appear in the
    // listing.
    auto sketch = addCanvas(QStringLiteral("Sketch"), 0);
    auto outer = addCanvas(QStringLiteral("Outer"), 0);
    auto second = addDesk();
    second->setName(QStringLiteral("Second"));
    auto inner = second->canvases().front();
    inner->setName(QStringLiteral("Inner"));
    inner->setUsage(0);
    // Neither Outer nor Inner has a usage of its own, so Inner can be found only by following
    // symbols two steps from Button.
    addSymbolOf(outer, inner);
    addSymbolOf(canvas, outer);
    auto third = addDesk();
    third->setName(QStringLiteral("Third"));
    third->canvases().front()->setName(QStringLiteral("Spare"));
    third->canvases().front()->setUsage(0);
    document->desks().front()->setName(QStringLiteral("First"));

    // Button and Badge are in by their own usage, Outer through Button and Inner through Outer.
    // Looking only at symbols placed directly on canvases with a usage would lose Inner.
    EXPECT_TEXT(names(document->canvasesUsedByLooksmith()),
              (QStringList{"Button", "Badge", "Outer", "Inner"}));
    const DGTreeRef tree = DGConversionCache::convert(document);
    ASSERT_TRUE(tree && tree->asNode(u"Looksmith"));
    // A desk whose canvases are all left out still has its Desk node.
    EXPECT_TEXT(deskListing(tree), (QStringList{"First:Button,Badge,Outer", "Second:Inner", "Third:"}));

    // Flags by canvas: a symbol's canvas with usage 0 has no method of its
    // own to show and is private; Badge is private too (no drawing method).
    const struct {
        std::shared_ptr<DLCanvas> canvas;
        const char* usedAsDrawing;
        const char* usedAsImage;
        const char* isPrivate;
        const char* isUsedAsSymbol;
    } flags[] = {
        {canvas, "YES", "NO", "NO", "NO"},
        {badge, "NO", "YES", "YES", "NO"},
        {outer, "NO", "NO", "YES", "YES"},
        {inner, "NO", "NO", "YES", "YES"},
        {sketch, "NO", "NO", "YES", "NO"},
    };
    // Each canvas is converted by itself here, so Sketch gets a node although the document's tree
    // leaves it out. Its flags differ from Outer's only in isUsedAsSymbol.
    for (const auto& f : flags) {
        const DGTreeRef node = DGConversionCache::convert(f.canvas);
        ASSERT_TRUE(node && node->asNode(u"Canvas")) << f.canvas->name().toStdString();
        EXPECT_TEXT(briefChild(node, "usedAsDrawing"), QString::fromUtf8(f.usedAsDrawing)) << f.canvas->name().toStdString();
        EXPECT_TEXT(briefChild(node, "usedAsImage"), QString::fromUtf8(f.usedAsImage)) << f.canvas->name().toStdString();
        EXPECT_TEXT(briefChild(node, "isPrivate"), QString::fromUtf8(f.isPrivate)) << f.canvas->name().toStdString();
        EXPECT_TEXT(briefChild(node, "isUsedAsSymbol"), QString::fromUtf8(f.isUsedAsSymbol))
            << f.canvas->name().toStdString();
    }

    // Usage 3 is both methods; nothing of the style class: no canvases.
    badge->setUsage(3);
    // Usage 3 includes the drawing method, and that alone lifts the privacy Badge had with usage
    // 2.
    EXPECT_TEXT(briefChild(DGConversionCache::convert(badge), "isPrivate"), QStringLiteral("NO"));
    // The symbols stay in place, but once Button has no usage nothing leads to Outer and Inner any
    // more, so the whole selection empties.
    for (const auto& c : document->allCanvases())
        c->setUsage(0);
    EXPECT_TRUE(document->canvasesUsedByLooksmith().isEmpty());
    EXPECT_TEXT(deskListing(DGConversionCache::convert(document)), (QStringList{"First:", "Second:", "Third:"}));
}

TEST_F(DGDocumentConversion, CanvasNodeCarriesEveryKeyAndItsImageOptions)
{
    // Mode 3 puts both pairs of caps in force, top with bottom and left with right. The four
    // positions all differ, so a mix-up of two sides would show in the result.
    canvas->setScissorsMode(3);
    canvas->setCapTopEffectivePosition(3);
    canvas->setCapLeftEffectivePosition(4);
    canvas->setCapBottomEffectivePosition(5);
    canvas->setCapRightEffectivePosition(6);
    const DLCanvas::EdgeInsets caps = canvas->capEdgeInsets();
    EXPECT_EQ((std::array{caps.top, caps.left, caps.bottom, caps.right}), (std::array{3.0, 4.0, 5.0, 6.0}));

    const DGTreeRef tree = DGConversionCache::convert(canvas);
    ASSERT_TRUE(tree && tree->asNode(u"Canvas"));
    QStringList keys;
    for (const auto& pair : *tree->asNode())
        keys << pair.key.string();
    // Sorted because the test fixes which keys the node has, not the order they stand in.
    keys.sort();
    // This list is exact: a key added to the Canvas node or taken from it fails here, and the list
    // has to change along with the conversion.
    EXPECT_TEXT(keys, (QStringList{"arguments", "graphics", "hasTextOrImage", "identifier", "image", "isDownwards",
                                 "isPrivate", "isScalable", "isUsedAsSymbol", "locals", "name", "originFromTopLeft", "usedAsDrawing",
                                 "usedAsImage"}));
    EXPECT_TEXT(briefChild(tree, "identifier"), u'"' + canvas->identifier() + u'"');
    EXPECT_TEXT(briefChild(tree, "name"), QStringLiteral("\"Button\""));
    EXPECT_TEXT(briefChild(tree, "arguments"), QStringLiteral("[]"));
    EXPECT_TEXT(briefChild(tree, "graphics"), QStringLiteral("[]"));
    EXPECT_TEXT(briefChild(tree, "hasTextOrImage"), QStringLiteral("NO"));
    // A canvas that draws nothing still has the full LocalItems node, with six empty lists instead
    // of missing keys.
    EXPECT_TEXT(briefChild(tree, "locals"), QStringLiteral("LocalItems{colors: [], gradients: [], shadows: [], "
                                                         "images: [], variables: [], allImages: []}"));
    // The size is read from the model, so the test does not depend on what size a new canvas is
    // given.
    const platform::Size size = canvas->size();
    // The tree names the insets in the order top, left, right, bottom, unlike the model's top,
    // left, bottom, right; hence 3, 4, 6, 5 here.
    EXPECT_TEXT(briefChild(tree, "image"),
              QStringLiteral("ImageOptions{size: Size{width: %1, height: %2}, isTemplate: nil, isTiled: NO, "
                             "capInsets: Insets{top: 3, left: 4, right: 6, bottom: 5}, isSelected: NO}")
                  .arg(size.width)
                  .arg(size.height));

    // Caps count only while the scissors mode puts their pair in force.
    canvas->setScissorsMode(1);
    // Mode 1 keeps only the left and right pair: positions 3, 4, 5, 6 become top 0, left 4, right
    // 6, bottom 0. The stored positions were not touched, only their effect.
    const DGTreeRef partly = DGConversionCache::convert(canvas);
    EXPECT_TEXT(briefChild(child(partly, "image"), "capInsets"),
              QStringLiteral("Insets{top: 0, left: 4, right: 6, bottom: 0}"));

    // Three separate mappings share each row. Rendering mode 1 gives NO, 2 gives YES and anything
    // else nil; only resizing mode 0 tiles; only selector 1 selects, so 2 still gives NO.
    const struct {
        qint64 renderingMode;
        qint64 resizingMode;
        qint64 selector;
        const char* isTemplate;
        const char* isTiled;
        const char* isSelected;
    } options[] = {
        {0, 0, 1, "nil", "YES", "YES"},
        {1, 1, 0, "NO", "NO", "NO"},
        {2, 2, 0, "YES", "NO", "NO"},
        // Only a damaged file holds another rendering mode.
        {7, -1, 2, "nil", "NO", "NO"},
    };
    for (const auto& o : options) {
        // The mapping is checked alone before it is read through a canvas, so a failure tells
        // whether the function or the canvas conversion is wrong.
        EXPECT_TEXT(brief(DGTreeNodeForRenderingMode(o.renderingMode)), QString::fromUtf8(o.isTemplate));
        canvas->setImageRenderingMode(o.renderingMode);
        canvas->setResizingMode(o.resizingMode);
        canvas->setImageCustomizationSelector(o.selector);
        const DGTreeRef tree = DGConversionCache::convert(canvas);
        // This points into the tree of the current pass, which lives until the end of the loop
        // body.
        const DGTree* image = child(tree, "image");
        EXPECT_TEXT(briefChild(image, "isTemplate"), QString::fromUtf8(o.isTemplate)) << o.renderingMode;
        EXPECT_TEXT(briefChild(image, "isTiled"), QString::fromUtf8(o.isTiled)) << o.resizingMode;
        EXPECT_TEXT(briefChild(image, "isSelected"), QString::fromUtf8(o.isSelected)) << o.selector;
    }
}

TEST_F(DGDocumentConversion, ScalableCanvases)
{
    // A canvas with a symbol frame is never scalable; otherwise scaling 1
    // or being drawn as a symbol in the style class makes it so.
    auto host = addCanvas(QStringLiteral("Host"), 1);
    // With usage 0 this canvas joins the style class only when Host, which has usage 1, draws it.
    // That lets the drawnAsSymbol column alone decide whether it is used as a symbol.
    auto provider = addCanvas(QStringLiteral("Provider"), 0);
    // All eight combinations of the three inputs. The last column is true when there is no frame
    // and either scaling is 1 or the canvas is drawn as a symbol.
    const struct {
        bool frame;
        quint64 scaling;
        bool drawnAsSymbol;
        bool scalable;
    } cases[] = {
        {false, 0, false, false}, {false, 1, false, true}, {false, 0, true, true}, {false, 1, true, true},
        {true, 0, false, false},  {true, 1, false, false}, {true, 0, true, false}, {true, 1, true, false},
    };
    for (const auto& c : cases) {
        // Both canvases are emptied first, or the frame and symbol of an earlier row would still
        // count in this one.
        provider->rootGroup()->setFrames({});
        host->rootGroup()->setShapesAndGroups({});
        if (c.frame)
            addFrame(provider);
        if (c.drawnAsSymbol)
            addSymbolOf(host, provider);
        provider->setScaling(c.scaling);
        // The row has just changed the provider's contents and scaling, so anything it cached
        // about itself as a symbol is dropped before it is asked.
        provider->invalidateSymbolCache();
        // Three digits in the order frame, scaling, drawn: 011 is a canvas without a frame, with
        // scaling 1, drawn by Host.
        const std::string label = std::to_string(c.frame) + std::to_string(c.scaling) + std::to_string(c.drawnAsSymbol);
        // Checks that the row was really set up as it says; if not, the results below would mean
        // nothing, so the test stops here.
        ASSERT_EQ(provider->hasSymbolFrame(), c.frame) << label;
        EXPECT_EQ(DGCanvasIsScalable(*provider, provider->isUsedAsSymbolInGeneratedLooksmithCode()), c.scalable)
            << label;
        const DGTreeRef tree = DGConversionCache::convert(provider);
        EXPECT_TEXT(briefChild(tree, "isScalable"), c.scalable ? QStringLiteral("YES") : QStringLiteral("NO")) << label;
        EXPECT_TEXT(briefChild(tree, "isUsedAsSymbol"), c.drawnAsSymbol ? QStringLiteral("YES") : QStringLiteral("NO"))
            << label;
    }

    // The document: a style-class canvas of scaling 1, the provider's
    // scaling counting only while the host draws it.
    const auto resizingBehavior = [&] {
        // The document is converted anew on each call, so the answer follows the changes made
        // between calls.
        const DGTreeRef tree = DGConversionCache::convert(document);
        return briefChild(child(tree, "requirements"), "resizingBehaviorEnum");
    };
    // Host draws nothing now, so the provider leaves the style class and its scaling of 1 does not
    // count.
    host->rootGroup()->setShapesAndGroups({});
    provider->setScaling(1);
    EXPECT_FALSE(document->hasScalableCanvases());
    EXPECT_TEXT(resizingBehavior(), QStringLiteral("NO"));
    addSymbolOf(host, provider);
    // The provider still has the frame added by the last row of the table. The document's answer
    // goes by scaling and membership, so it is true here even though the canvas itself would not
    // be scalable.
    EXPECT_TRUE(document->hasScalableCanvases());
    EXPECT_TEXT(resizingBehavior(), QStringLiteral("YES"));
    // The provider is still drawn by Host but has scaling 0, so Button with its scaling of 1 is
    // now the only reason for a true answer.
    provider->setScaling(0);
    canvas->setScaling(1);
    EXPECT_TRUE(document->hasScalableCanvases());
    // Without a usage Button is outside the style class. The provider, though drawn as a symbol,
    // does not count with scaling 0: for the document, unlike for a single canvas, being drawn is
    // not enough.
    canvas->setUsage(0);
    EXPECT_FALSE(document->hasScalableCanvases());
}

// ---------------------------------------------------------------- library and requirements

TEST_F(DGDocumentConversion, UsedAndGlobalItemsKeepTheirOrder)
{
    auto a = color(QStringLiteral("a"));
    auto b = color(QStringLiteral("b"), DLLibraryItem::UsageStyleClass);
    auto c = color(QStringLiteral("c"), DLLibraryItem::UsageParameter);
    auto d = color(QStringLiteral("d"));
    addFilled(canvas, c);
    addFilled(canvas, a);
    const auto identifiers = [](const std::vector<std::shared_ptr<DLColor>>& colors) {
        QStringList out;
        for (const auto& color : colors)
            out << color->identifier();
        return out;
    };
    // The order differs from the order of creation, and there is a null entry in the middle, so
    // both the kept order and the skipping of nulls are put to the test.
    const std::vector<std::shared_ptr<DLColor>> list{d, c, nullptr, b, a};
    // Colours c and a are in because shapes use them, b because it is global although nothing
    // draws it; d is neither and drops out.
    EXPECT_TEXT(identifiers(DLDocument::usedLibraryItemsFrom(list)), (QStringList{"c", "b", "a"}));
    // Being used does not make an item global: c is drawn, but it is a parameter and stays out.
    EXPECT_TEXT(identifiers(DLDocument::globalLibraryItemsFrom(list)), (QStringList{"b"}));
    EXPECT_TRUE(DLDocument::usedLibraryItemsFrom(std::vector<std::shared_ptr<DLColor>>()).empty());
}

TEST_F(DGDocumentConversion, ShadowsInTheRequirements)
{
    // Gives both flags as one text, oneLineShadows before the slash and settingShadows after it,
    // so that each step checks the pair.
    const auto shadowFlags = [&] {
        const DGTreeRef tree = DGConversionCache::convert(document);
        const DGTree* requirements = child(tree, "requirements");
        return briefChild(requirements, "oneLineShadows") + u'/' + briefChild(requirements, "settingShadows");
    };
    EXPECT_TEXT(shadowFlags(), QStringLiteral("NO/NO")) << "no shadow";
    auto drop = library->addShadowWithName(QStringLiteral("drop"), color(QStringLiteral("ink")), 1, 2, 3, 1);
    EXPECT_TEXT(shadowFlags(), QStringLiteral("NO/NO")) << "a local shadow nothing uses";
    drop->setUsage(DLLibraryItem::UsageStyleClass);
    EXPECT_TEXT(shadowFlags(), QStringLiteral("YES/YES")) << "a global shadow";
    // Back to local first, so that the next YES can come only from the shape that uses the shadow.
    drop->setUsage(DLLibraryItem::UsageLocal);
    addFilled(canvas, color(QStringLiteral("paint")))->setFillOuterShadow(drop);
    EXPECT_TEXT(shadowFlags(), QStringLiteral("YES/YES")) << "a local shadow a shape uses";
}

TEST_F(DGDocumentConversion, MidpointsOffTheCentreNeedMixedColours)
{
    const auto red = color(QStringLiteral("red"));
    const auto blue = color(QStringLiteral("blue"));
    const auto gradient = library->addGradientWithName(QStringLiteral("fade"), red, blue);
    // As a global item the gradient counts as used with nothing drawing it, so the table below
    // varies the midpoints alone.
    gradient->setUsage(DLLibraryItem::UsageStyleClass);
    const auto mixing = [&] {
        const DGTreeRef tree = DGConversionCache::convert(document);
        return briefChild(child(tree, "requirements"), "mixingColors");
    };
    // A small deviation from 0.5 is tolerated on either side: 0.0009 away, as in 0.5009 and
    // 0.4991, still counts as the centre, while 0.002 away does not. One step off the centre is
    // enough, as the 0.25 after two centred steps shows.
    const struct {
        std::vector<double> midpoints;
        bool nonLinear;
    } cases[] = {
        {{0.5}, false},
        {{0.5009}, false},
        {{0.4991}, false},
        {{0.502}, true},
        {{0.498}, true},
        {{0.5, 0.5, 0.25}, true},
        {{0.5, 0.5004, 0.4996}, false},
    };
    for (const auto& c : cases) {
        DLGradient::LinearitySteps steps;
        for (double midpoint : c.midpoints)
            steps.push_back(DLGradientLinearityStep::linearityStepWithLocation(midpoint, gradient));
        // The whole list is replaced in each pass, so no step from an earlier row remains.
        gradient->setLinearitySteps(steps);
        EXPECT_EQ(DLDocument::hasNonLinearGradient({gradient}), c.nonLinear) << c.midpoints.back();
        EXPECT_TEXT(mixing(), c.nonLinear ? QStringLiteral("YES") : QStringLiteral("NO")) << c.midpoints.back();
    }
    EXPECT_FALSE(DLDocument::hasNonLinearGradient({}));
    // A null entry is passed over and does not count as a non-linear gradient.
    EXPECT_FALSE(DLDocument::hasNonLinearGradient({nullptr}));
    // Only used gradients count: a local one nothing draws with does not.
    gradient->setLinearitySteps({DLGradientLinearityStep::linearityStepWithLocation(0.25, gradient)});
    // The midpoint stays at 0.25 from here on, so the change from NO to YES comes only from
    // whether a shape uses the gradient.
    gradient->setUsage(DLLibraryItem::UsageLocal);
    EXPECT_TEXT(mixing(), QStringLiteral("NO"));
    addFilled(canvas, gradient);
    EXPECT_TEXT(mixing(), QStringLiteral("YES"));
}

TEST_F(DGDocumentConversion, LibraryListsTheGlobalItemsInDeclarationOrder)
{
    // The global colours with the component declarations their derivations
    // need; local items stay out; the other kinds in declaration order.
    auto brand = color(QStringLiteral("brand"), DLLibraryItem::UsageStyleClass);
    auto light = color(QStringLiteral("light"), DLLibraryItem::UsageStyleClass);
    // A highlight is worked out from its parent's RGB components, so their declaration has to
    // stand between brand and light in the list below.
    light->setOperation(DLColor::Highlight);
    light->setParentColor(brand);
    color(QStringLiteral("loose"));
    auto fade = library->addGradientWithName(QStringLiteral("fade"), brand, light);
    fade->setUsage(DLLibraryItem::UsageStyleClass);
    library->addGradientWithName(QStringLiteral("local"), brand, light);
    auto drop = library->addShadowWithName(QStringLiteral("drop"), brand, 1, 2, 3, 1);
    drop->setUsage(DLLibraryItem::UsageStyleClass);
    auto logo = library->addImageWithName(QStringLiteral("logo"));
    logo->setUsage(DLLibraryItem::UsageStyleClass);
    auto unusedImage = library->addImageWithName(QStringLiteral("spare"));

    const DGTreeRef tree = DGConversionCache::convert(document);
    // Brand comes first, then its components, then light, which needs them. The colour loose and
    // the gradient local are missing because neither is global, and the components are declared
    // once, just before their first use.
    EXPECT_TEXT(briefChild(tree, "library"),
              QStringLiteral("LooksmithLibrary{colors: [LibraryColor(brand), DeclareRGBComponents{color: "
                             "LibraryColor(brand)}, LibraryColor(light)], gradients: [LibraryGradient(fade)], "
                             "shadows: [LibraryShadow(drop)], images: [LibraryImage(logo)]}"));
    EXPECT_TEXT(briefChild(child(tree, "requirements"), "usedImages"), QStringLiteral("[LibraryImage(logo)]"));
    // Set to local outright, so that only the shape drawn next can bring the image into the
    // requirements.
    unusedImage->setUsage(DLLibraryItem::UsageLocal);
    addFilled(canvas, unusedImage);
    const DGTreeRef used = DGConversionCache::convert(document);
    // The requirements' usedImages covers global images and drawn ones alike, so spare is in this
    // list without becoming global.
    EXPECT_TEXT(briefChild(child(used, "requirements"), "usedImages"),
              QStringLiteral("[LibraryImage(logo), LibraryImage(spare)]"));
}

// ---------------------------------------------------------------- local items

TEST_F(DGDocumentConversion, LocalItemsOfACanvas)
{
    auto global = color(QStringLiteral("global"), DLLibraryItem::UsageStyleClass);
    auto light = color(QStringLiteral("light"));
    // The three operations differ in what they need from the parent: Highlight its RGB components,
    // Copy none, and Hue its HSB components. The expected lists below follow from that.
    light->setOperation(DLColor::Highlight);
    light->setParentColor(global);
    auto twin = color(QStringLiteral("twin"));
    twin->setOperation(DLColor::Copy);
    twin->setParentColor(global);
    auto shade = color(QStringLiteral("shade"));
    shade->setOperation(DLColor::Hue);
    shade->setParentColor(light);
    auto unused = color(QStringLiteral("unused"));
    auto parameter = color(QStringLiteral("parameter"), DLLibraryItem::UsageParameter);

    // Converts the canvas again on each call, so every expectation sees the shapes as they stand
    // at that moment.
    const auto colorsOf = [&] {
        const DGTreeRef tree = DGConversionCache::convert(canvas);
        return briefChild(child(tree, "locals"), "colors");
    };
    // A local colour whose parent is global: listed without the parent,
    // after the parent's component declaration when it needs one.
    auto lightShape = addFilled(canvas, light);
    // The declaration names the global parent, but there is no entry for the parent itself: the
    // method needs its components and not a second copy of the colour.
    EXPECT_TEXT(colorsOf(), QStringLiteral("[DeclareRGBComponents{color: LibraryColor(global)}, LibraryColor(light)]"));
    // A copy takes the parent colour as it is, so the component declaration disappears with the
    // highlight.
    lightShape->setFill(twin);
    EXPECT_TEXT(colorsOf(), QStringLiteral("[LibraryColor(twin)]"));
    // Through a shadow and a derivation chain; the parameter colour and the
    // unused one stay out, and hidden graphics use nothing.
    lightShape->setFill(parameter);
    // No shape is filled with light any more, but shade derives from it, so light is still
    // declared. The chain reads: components of global, light, components of light, shade, each
    // entry after what it depends on.
    addFilled(canvas, shade);
    addFilled(canvas, unused)->setIsHidden(true);
    EXPECT_TEXT(colorsOf(), QStringLiteral("[DeclareRGBComponents{color: LibraryColor(global)}, LibraryColor(light), "
                                         "DeclareHSBComponents{color: LibraryColor(light)}, LibraryColor(shade)]"));
    // A system colour a shape draws with is local too (its usage is 0);
    // the first graphic's items come first.
    lightShape->setStrokeColor(library->systemColorWithName(QStringLiteral("redColor")));
    // The shape with the new stroke was added before the one filled with shade, so the system
    // colour moves to the front; its parameter fill still adds nothing.
    EXPECT_TEXT(colorsOf(), QStringLiteral("[SystemColor{selector: \"redColor\"}, DeclareRGBComponents{color: "
                                         "LibraryColor(global)}, LibraryColor(light), DeclareHSBComponents{color: "
                                         "LibraryColor(light)}, LibraryColor(shade)]"));
}

TEST_F(DGDocumentConversion, LocalItemsOfEachKindAndAllImages)
{
    // This colour is reached four ways, through the shadow, both ends of the gradient and a plain
    // fill, yet the list of colours must hold it once.
    auto ink = color(QStringLiteral("ink"));
    auto drop = library->addShadowWithName(QStringLiteral("drop"), ink, 1, 2, 3, 1);
    // A global shadow makes its colour global too.
    auto globalDrop =
        library->addShadowWithName(QStringLiteral("globalDrop"), color(QStringLiteral("shadowInk")), 1, 2, 3, 1);
    globalDrop->setUsage(DLLibraryItem::UsageStyleClass);
    auto fade = library->addGradientWithName(QStringLiteral("fade"), ink, ink);
    auto photo = library->addImageWithName(QStringLiteral("photo"));
    auto logo = library->addImageWithName(QStringLiteral("logo"));
    logo->setUsage(DLLibraryItem::UsageStyleClass);
    // Drawn only by a hidden shape, so it must be missing from allImages as well as from the
    // method's own images.
    auto spare = library->addImageWithName(QStringLiteral("spare"));
    auto angle = library->addVariableWithName(QStringLiteral("angle"), DLVariable::KindAngle);
    angle->setUsage(DLLibraryItem::UsageLocal);
    auto size = library->addVariableWithName(QStringLiteral("size"), DLVariable::KindNumber);
    // Both variables are used by a visible shape, so usage alone separates them: angle is local
    // and is declared in the method, while size is a parameter and is not.
    size->setUsage(DLLibraryItem::UsageParameter);

    addFilled(canvas, fade)->setFillOuterShadow(drop);
    addFilled(canvas, photo)->setFillInnerShadow(globalDrop);
    auto logoShape = addFilled(canvas, logo);
    logoShape->useVariable(angle, QStringLiteral("displayRotation"));
    addFilled(canvas, spare)->setIsHidden(true);
    addFilled(canvas, ink)->useVariable(size, QStringLiteral("displayRotation"));

    // Both conversions run inside one perform so that they share their results; the pointer
    // comparison at the end depends on it. An ASSERT that fails in here leaves only the lambda,
    // not the test.
    DGConversionCache::perform([&] {
        const DGTreeRef locals = DGConvertCanvasLocalsToTree(*canvas);
        ASSERT_TRUE(locals && locals->asNode(u"LocalItems"));
        EXPECT_TEXT(briefChild(locals, "colors"), QStringLiteral("[LibraryColor(ink)]"));
        EXPECT_TEXT(briefChild(locals, "gradients"), QStringLiteral("[LibraryGradient(fade)]"));
        EXPECT_TEXT(briefChild(locals, "shadows"), QStringLiteral("[LibraryShadow(drop)]"));
        // The global logo is declared by the style class, not by the method,
        // but its image is still one the method's canvas draws.
        EXPECT_TEXT(briefChild(locals, "images"), QStringLiteral("[LibraryImage(photo)]"));
        // Both images, in the order the graphics' items are walked.
        const DGTree* allImages = child(locals, "allImages");
        QStringList drawn;
        for (const DGTree* image : *allImages->asSequence())
            drawn << brief(image);
        // Sorted, so that the check does not depend on the order in which the images were reached.
        drawn.sort();
        EXPECT_TEXT(drawn, (QStringList{"LibraryImage(logo)", "LibraryImage(photo)"}));
        EXPECT_TEXT(briefChild(locals, "variables"), QStringLiteral("[LibraryVariable(angle)]"));
        // One conversion: the logo in allImages is the tree the style
        // class's library holds.
        const DGTreeRef document = DGConvertToTree(this->document);
        // The logo is the only global image, so it is the first entry. The local variable hides
        // the fixture's document, which is why the conversion names the member through this.
        const DGTree* libraryLogo = child(child(document, "library"), "images")->asSequence()->at(0);
        const DGTree* drawnLogo = nullptr;
        // If the logo were not among the images the pointer would stay null, and the comparison
        // below would fail instead of reading a missing entry.
        for (const DGTree* image : *allImages->asSequence())
            if (brief(image) == u"LibraryImage(logo)")
                drawnLogo = image;
        // This compares addresses and not texts: two equal trees built separately would fail.
        EXPECT_EQ(drawnLogo, libraryLogo);
    });
}

// ---------------------------------------------------------------- structure and safety

TEST_F(DGDocumentConversion, GraphicsAndArgumentsFollowTheModel)
{
    // The graphics in the order code declares them (frames reversed, then
    // shapes and groups, without the clip), one tree each; one argument per
    // symbol parameter. What each tree holds is the graphic and symbol
    // conversions' matter.
    auto group = DLGroup::groupWithCanvas(canvas);
    auto first = DLGraphic::graphicWithCanvas<DLRectangle>(canvas);
    auto second = DLGraphic::graphicWithCanvas<DLRectangle>(canvas);
    auto clip = DLGraphic::graphicWithCanvas<DLRectangle>(canvas);
    auto frameA = DLGraphic::graphicWithCanvas<DLFrame>(canvas);
    auto frameB = DLGraphic::graphicWithCanvas<DLFrame>(canvas);
    // The clip is added before the shapes and the frames after them, so the order of adding
    // differs from the expected order for code. The list type is spelled out because the graphics
    // have different classes.
    for (const auto& graphic : std::initializer_list<DLGraphicPtr>{clip, first, second, frameA, frameB})
        group->addGraphic(graphic);
    group->setClip(clip);
    EXPECT_EQ(group->subgraphicsOrderedForCode(), (std::vector<DLGraphicPtr>{frameB, frameA, first, second}));
    // With a frame as the clip, that frame is the one left out, and the former clip returns as an
    // ordinary shape in its old place before first.
    group->setClip(frameA);
    EXPECT_EQ(group->subgraphicsOrderedForCode(), (std::vector<DLGraphicPtr>{frameB, clip, first, second}));
    EXPECT_TRUE(DLGroup::groupWithCanvas(canvas)->subgraphicsOrderedForCode().empty());

    canvas->rootGroup()->addGraphic(group);
    addFrame(canvas);
    auto angle = library->addVariableWithName(QStringLiteral("angle"), DLVariable::KindAngle);
    angle->setUsage(DLLibraryItem::UsageParameter);
    addFilled(canvas, color(QStringLiteral("ink")))->useVariable(angle, QStringLiteral("displayRotation"));
    // The canvas has just gained graphics and a parameter, so its cached symbol data is dropped
    // before the parameters are counted.
    canvas->invalidateSymbolCache();
    const DGTreeRef tree = DGConversionCache::convert(canvas);
    EXPECT_EQ(child(tree, "graphics")->asSequence()->count(),
              canvas->rootGroup()->subgraphicsOrderedForCode().size());
    EXPECT_EQ(child(tree, "arguments")->asSequence()->count(), canvas->symbolParameters().size());
    // Without this fixed number the comparison above would also pass if the model and the tree
    // both had no parameters.
    EXPECT_EQ(canvas->symbolParameters().size(), 2u);
}

TEST_F(DGDocumentConversion, SymbolLoopsAndAnEmptyDocumentConvert)
{
    // Two canvases drawing each other (a damaged file) and a symbol whose
    // canvas is gone: the document still converts, each canvas once.
    auto a = addCanvas(QStringLiteral("A"), 0);
    auto b = addCanvas(QStringLiteral("B"), 0);
    addSymbolOf(a, b);
    addSymbolOf(b, a);
    // Button gets a symbol of this canvas while it can still provide one; only then is it
    // withdrawn, which leaves a symbol whose link leads nowhere.
    auto gone = addCanvas(QStringLiteral("Gone"), 0);
    addSymbolOf(canvas, a);
    addSymbolOf(canvas, gone);
    gone->setIsAvailableAsSymbol(false);
    // The search reaches A from Button, B from A, and then A again, where it has to stop. Gone has
    // no usage and no longer serves as a symbol, so it is left out.
    EXPECT_TEXT(names(document->canvasesUsedByLooksmith()), (QStringList{"Button", "A", "B"}));
    document->desks().front()->setName(QStringLiteral("First"));
    EXPECT_TEXT(deskListing(DGConversionCache::convert(document)), (QStringList{"First:Button,A,B"}));
    // Converting one canvas of the loop by itself has to come to an end as well.
    EXPECT_TEXT(briefChild(DGConversionCache::convert(a), "isUsedAsSymbol"), QStringLiteral("YES"));

    // An empty desk list cannot be stored; a desk without canvases lists none.
    document->desks().front()->setCanvases({});
    const DGTreeRef empty = DGConversionCache::convert(document);
    ASSERT_TRUE(empty);
    EXPECT_TEXT(briefChild(child(empty, "desks")->asSequence()->at(0), "canvases"), QStringLiteral("[]"));
    // With no canvases and no global items every requirement is NO or empty, but all five keys are
    // still present.
    EXPECT_TEXT(briefChild(empty, "requirements"),
              QStringLiteral("LooksmithRequirements{mixingColors: NO, oneLineShadows: NO, settingShadows: NO, "
                             "resizingBehaviorEnum: NO, usedImages: []}"));
}

} // namespace
