// The PDF importer: opening and its two failure messages, pages and their
// canvases, the conversion of each kind of layer (groups with clip and mask,
// paths with fills, strokes, shadows and image patterns, images, text), the
// progress count, and the pages' problems as placed warnings.
//
// Most cases hand the importer a layer tree of their own through the page's
// content scanner, so that each shows one conversion; the file around it is
// a small real PDF.

#include "support/ImporterTestSupport.h"
#include "PDFImportTestSupport.h"
#include "support/PDFTestFiles.h"

#include "foundation/DLProgress.h"
#include "import/DLImportLimits.h"
#include "import/DLPDFDocument.h"
#include "import/DLPDFImporter.h"
#include "import/DLPDFLayer.h"
#include "import/DLPDFPage.h"
#include "model/document/DLUndoManager.h"
#include "model/graphics/DLGroup.h"
#include "model/graphics/DLPathGraphic.h"
#include "model/library/DLFont.h"
#include "model/library/DLGradient.h"
#include "model/library/DLImage.h"
#include "model/library/DLShadow.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace importertest;

namespace {

// Runs the PDF importer on small PDFs built in memory and checks the graphics, names, sizes,
// issues and progress that come out. Most cases install a content scanner that returns a
// hand-built layer tree, run the importer through the fixture, and read the result from its
// document and recording delegate. The importer subclasses differ in what they do when the tree is
// to be optimised: leave it alone, dissolve the root, or note the progress phase. Scanner and
// limits are process-wide settings, so scope objects put the earlier values back. Cases that
// import several times replace the delegate between runs, so that each run's results stand alone.
const QString kImporterPDFType = QStringLiteral("com.adobe.pdf");
const QString kImporterAIType = QStringLiteral("com.adobe.illustrator.ai-image");

// Installs a content scanner for the scope's lifetime.
class ImporterScannerScope {
public:
    // The initialiser saves the scanner in force before the body replaces it; reading it later
    // would save the new one.
    explicit ImporterScannerScope(DLPDFPage::ContentScanner scanner) : m_previous(DLPDFPage::contentScanner())
    {
        DLPDFPage::setContentScanner(std::move(scanner));
    }
    // Many of the scanners capture locals of their test by reference, so one left installed would
    // be called after those locals are gone.
    ~ImporterScannerScope() { DLPDFPage::setContentScanner(m_previous); }
    // A copy would put the earlier scanner back a second time, possibly while another scope is
    // still active.
    ImporterScannerScope(const ImporterScannerScope&) = delete;
    ImporterScannerScope& operator=(const ImporterScannerScope&) = delete;

private:
    DLPDFPage::ContentScanner m_previous;
};

// The bounds a test sets for the scope's lifetime.
class ImporterLimitsScope {
public:
    // Takes a full set of limits. The tests copy the current ones and change a single field, so
    // the other bounds keep their values.
    explicit ImporterLimitsScope(const DLImportLimits& limits) : m_previous(DLImportLimits::current())
    {
        DLImportLimits::setCurrent(limits);
    }
    ~ImporterLimitsScope() { DLImportLimits::setCurrent(m_previous); }

private:
    DLImportLimits m_previous;
};

QByteArray importerPagesOfSizes(const QList<QByteArray>& mediaBoxes, const QByteArray& content = "0 0 1 rg 10 10 30 20 re f")
{
    QByteArray kids;
    QList<QByteArray> objects{"<< /Type /Catalog /Pages 2 0 R >>", QByteArray()};
    for (const QByteArray& box : mediaBoxes) {
        // Objects are numbered from 1 in list order. The catalog is 1 and the page tree 2, so the
        // first page becomes 3 with its content in 4, the second 5 with its content in 6.
        const qsizetype page = objects.size() + 1;
        kids += QByteArray::number(page) + " 0 R ";
        objects << "<< /Type /Page /Parent 2 0 R /MediaBox [" + box + "] /Contents " + QByteArray::number(page + 1)
                       + " 0 R >>";
        objects << testsupport::pdfStream("", content);
    }
    // The page tree holds the second place from the start, so that pages can name it as their
    // parent, but it is written last, when the kids and their count are known.
    objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(mediaBoxes.size()) + " >>";
    return testsupport::pdfFile(objects);
}

QByteArray importerOnePage(const QByteArray& content = "0 0 1 rg 10 10 30 20 re f")
{
    return importerPagesOfSizes({"0 0 200 100"}, content);
}

// The colour is made by the same colour space that the paint is given, with components from 0 to
// 1.
DLPDFPaint importerRGBPaint(double r, double g, double b)
{
    DLPDFPaint paint;
    paint.setColorSpace(DLPDFColorSpace::deviceRGB());
    paint.setSolidColor(DLPDFColorSpace::deviceRGB().colorWithComponents({r, g, b}));
    return paint;
}

// Filled red unless told otherwise. Clips and shapes that are only stroked pass nullopt, which
// leaves the layer without any fill.
std::shared_ptr<DLPDFBezierLayer> importerRect(const platform::Rect& rect, std::optional<DLPDFPaint> fill = importerRGBPaint(1, 0, 0))
{
    auto layer = DLPDFBezierLayer::layer();
    layer->setBezierPath(platform::BezierPath::bezierPathWithRect(rect));
    layer->setFill(std::move(fill));
    return layer;
}

std::shared_ptr<DLPDFGroupLayer> importerGroup(std::vector<std::shared_ptr<DLPDFLayer>> layers)
{
    auto group = DLPDFGroupLayer::layer();
    group->setSublayers(std::move(layers));
    return group;
}

std::shared_ptr<DLPDFTextLayer> importerText(const platform::AttributedString& text)
{
    auto layer = DLPDFTextLayer::layer();
    layer->setText(text);
    return layer;
}

platform::TextAttributes importerFontAttributes(const QString& name, double size = 12)
{
    platform::TextAttributes attributes;
    attributes.font = platform::Font::fontWithName(name, size);
    return attributes;
}

// An image pattern paint whose image is placed by the transform.
DLPDFPaint importerImagePattern(const platform::AffineTransform& transform)
{
    platform::Bitmap bitmap(4, 4);
    bitmap.fill(0xFF00FF00);
    auto image = DLPDFImageLayer::layer();
    image->setImage(platform::Image::imageWithBitmap(bitmap));
    image->setImageTransform(transform);
    DLPDFPaint paint;
    // The image sits inside a group, since a pattern's content is a layer tree. Pattern tests
    // without an image build the same group around a path.
    paint.setPatternLayer(importerGroup({image}));
    // The two steps differ, so that swapped axes would show; the graphic's pattern offsets are
    // later expected to be 7 and 9.
    paint.setPatternStep({7, 9});
    return paint;
}

// Imports the layer tree as the interpreter built it, as with no optimiser
// passes: the conversion tests look at exactly the layers they built.
class TreeKeepingImporter : public DLPDFImporter {
public:
    using DLPDFImporter::DLPDFImporter;

protected:
    // Leaves the tree as it is. The root then arrives on the canvas as one group, which is what
    // onlyChild and most of the tests count on.
    bool optimizeLayerTree(DLPDFGroupLayer&) override { return false; }
};

class PDFImporterTest : public ::testing::Test {
protected:
    void SetUp() override { document = DLDocument::document(); }

    // Runs the importer as a batch; answers whether it succeeded.
    template <class Importer = TreeKeepingImporter>
    std::shared_ptr<Importer> run(const QByteArray& bytes, const QString& type = kImporterPDFType,
                                  const std::shared_ptr<DLCanvas>& preferred = nullptr)
    {
        // Built directly rather than looked up by type, so that the test chooses the importer
        // class. Issues and canvases go to the fixture's delegate, and the returned importer can
        // be asked for its title, pages or progress.
        auto importer = std::make_shared<Importer>(bytes, type, document);
        importer->setTitle(QStringLiteral("file.pdf"));
        // A function with a return value cannot use ASSERT, so the checks in these helpers are
        // EXPECT and the code after them must cope with a failure.
        EXPECT_TRUE(DLImporter::runImporters({importer}, preferred, {0, 0}, &delegate));
        services.runBatch();
        return importer;
    }

    // The graphics of the one canvas the import made.
    std::vector<DLGraphicPtr> importedTopLevel()
    {
        EXPECT_EQ(delegate.createdCanvases.size(), 1u) << delegate.messages.join('\n').toStdString();
        // An empty list lets the caller's own size check fail in the ordinary way, where front()
        // on an empty vector would be undefined.
        if (delegate.createdCanvases.empty())
            return {};
        return delegate.createdCanvases.front()->rootGroup()->shapesAndGroups();
    }

    // The one graphic of a scanned tree whose root group holds just it.
    template <class T = DLPathGraphic>
    std::shared_ptr<T> onlyChild()
    {
        const auto top = importedTopLevel();
        EXPECT_EQ(top.size(), 1u);
        auto group = top.empty() ? nullptr : std::dynamic_pointer_cast<DLGroup>(top.front());
        EXPECT_TRUE(group);
        // Returns the first child and does not check for others; the test with two patterned
        // rectangles makes use of that. The answer is null when there is no group, when it is
        // empty, or when the child is of another type, so callers assert it first.
        if (!group || group->shapesAndGroups().empty())
            return nullptr;
        return std::dynamic_pointer_cast<T>(group->shapesAndGroups().front());
    }

    BatchServices services;
    // Shared by all runs of a test, so a loop assigns a new one before each run to count only that
    // run's issues and canvases.
    RecordingDelegate delegate;
    std::shared_ptr<DLDocument> document;
};

// Converts the layers as if the optimiser had dissolved the root (its clip
// dropped), which the optimiser does when the clip is the page itself.
class DissolvingImporter : public DLPDFImporter {
public:
    using DLPDFImporter::DLPDFImporter;

protected:
    bool optimizeLayerTree(DLPDFGroupLayer& root) override
    {
        // The clip has to go as well as the group, since a clip would still need a group to act
        // on.
        root.setClip(nullptr);
        return true;
    }
};

} // namespace

TEST_F(PDFImporterTest, RegistryTakesPDFAndIllustrationFiles)
{
    for (const QString& type : {kImporterPDFType, kImporterAIType}) {
        SCOPED_TRACE(type.toStdString());
        // Both types go to the same importer; the checks below show that only the second counts as
        // an Illustrator file.
        EXPECT_TRUE(DLPDFImporter::supportsUTI(type));
    }
    EXPECT_FALSE(DLPDFImporter::supportsUTI(QStringLiteral("public.svg-image")));
    EXPECT_TRUE(DLPDFImporter::isAdobeIllustratorUTI(kImporterAIType));
    EXPECT_FALSE(DLPDFImporter::isAdobeIllustratorUTI(kImporterPDFType));
    const DLImporterClass record = DLPDFImporter::importerClass();
    EXPECT_TRUE(record.isSubclassOf(QStringLiteral("DLMultipageImporter")));
    EXPECT_TRUE(record.accepts(kImporterAIType));
}

TEST_F(PDFImporterTest, DataThatDoesNotOpenFailsWithTheMessageOfItsType)
{
    struct Case {
        QString type;
        QString message;
    };
    const Case cases[] = {
        {kImporterPDFType, QStringLiteral("Could not open the file as PDF.")},
        {kImporterAIType,
         QStringLiteral("Could not open the Adobe Illustrator file, because it was not exported with PDF compatibility.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type.toStdString());
        delegate = RecordingDelegate();
        // The same bytes are given under both types, so the message can depend only on the type
        // and not on the content.
        run(QByteArray("%!PS-Adobe-3.0 not a PDF at all"), c.type);
        ASSERT_EQ(delegate.failedIssues.size(), 1u);
        EXPECT_EQ(delegate.failedIssues.front().message(), c.message);
        EXPECT_TRUE(delegate.createdCanvases.empty());
    }
    // A damaged PDF (its cross-reference table and objects cut off) is damaged data too.
    delegate = RecordingDelegate();
    // Unlike the text above, these bytes do start as a PDF does, so the failure comes from what is
    // cut off and not from a foreign beginning.
    run(importerOnePage().left(20));
    ASSERT_EQ(delegate.failedIssues.size(), 1u);
    EXPECT_EQ(delegate.failedIssues.front().message(), QStringLiteral("Could not open the file as PDF."));
}

TEST_F(PDFImporterTest, TitleTypeAndPageSizes)
{
    auto importer = run(importerPagesOfSizes({"0 0 300 200", "0 0 100 400"}));
    EXPECT_EQ(importer->typeDescription(), QStringLiteral("PDF Document"));
    EXPECT_EQ(importer->title(), QStringLiteral("file.pdf"));
    EXPECT_EQ(importer->numberOfPages(), 2);
    EXPECT_EQ(importer->sizeForPageAtIndex(1), (platform::Size{100, 400}));
    // An index past the last page answers an empty size and is not an error.
    EXPECT_EQ(importer->sizeForPageAtIndex(5), (platform::Size{0, 0}));
    ASSERT_EQ(delegate.createdCanvases.size(), 2u);
    EXPECT_EQ(delegate.createdCanvases[0]->size(), (platform::Size{300, 200}));
    EXPECT_EQ(delegate.createdCanvases[1]->size(), (platform::Size{100, 400}));
    // Each page's rectangle lies where the page has it, 10 points from the
    // page's left and bottom edges, whatever the other page's height.
    for (const auto& canvas : delegate.createdCanvases) {
        const auto top = canvas->rootGroup()->shapesAndGroups();
        ASSERT_EQ(top.size(), 1u);
        auto group = std::dynamic_pointer_cast<DLGroup>(top.front());
        // Takes the rectangle from inside a group or straight from the canvas, so the check does
        // not depend on whether the page got a group.
        auto rect = group ? group->shapesAndGroups().front() : top.front();
        const platform::Rect placed = rect->rectInCanvasSpace();
        // Both pages expect the same 10. Had the position been measured from the other edge, the
        // rectangle of height 20 would lie at 170 on the page of height 200 and at 370 on the one
        // of height 400.
        EXPECT_NEAR(placed.origin.y, 10, 1e-9);
        EXPECT_NEAR(placed.origin.x, 10, 1e-9);
    }

    // The information dictionary's title wins over the file's name.
    const QByteArray titled = testsupport::pdfWithPage("/MediaBox [0 0 50 50]", {"<< /Title (Poster) >>"},
                                                       "/Info 4 0 R");
    // The helper sets the file's name as the title before each run, so here the document's own
    // title has to replace one that is already set.
    EXPECT_EQ(run(titled)->title(), QStringLiteral("Poster"));
}

TEST_F(PDFImporterTest, PagesPastTheBoundAreLeftOutWithOneWarning)
{
    // Starts from the limits in force, so that the page count is the only bound that changes.
    DLImportLimits limits = DLImportLimits::current();
    limits.maximumPageCount = 2;
    ImporterLimitsScope scope(limits);
    run(importerPagesOfSizes({"0 0 50 50", "0 0 60 60", "0 0 70 70"}));
    EXPECT_TRUE(delegate.failedIssues.empty()) << delegate.messages.join('\n').toStdString();
    EXPECT_EQ(delegate.createdCanvases.size(), 2u);
    // Leaving pages out is reported with a finished import, as a warning, and not as a failure:
    // two of the three pages are still there.
    ASSERT_EQ(delegate.finishedIssues.size(), 1u);
    EXPECT_EQ(delegate.finishedIssues.front().level(), DLImportIssue::warningLevel);
    EXPECT_TRUE(delegate.finishedIssues.front().message().contains(QStringLiteral("only the first 2")));
}

TEST_F(PDFImporterTest, ARootClipMakesOneGroupWithTheClipLastAndNamed)
{
    // A canvas that already has a "Clip": the clip takes the next free name.
    auto canvas = DLCanvas::canvasWithDesk(document->selectedDesk());
    canvas->setSize({200, 100});
    document->selectedDesk()->addCanvas(canvas);
    // Occupies the name before the import. It also stays on the canvas as the first graphic, so
    // the imported group is expected after it.
    auto taken = DLGraphic::graphicWithCanvas<DLRectangle>(canvas);
    taken->setName(QStringLiteral("Clip"));
    canvas->rootGroup()->addGraphic(taken);

    ImporterScannerScope scanner([](DLPDFPage&) {
        auto root = importerGroup({importerRect({10, 10, 20, 20}), importerRect({40, 10, 20, 20})});
        auto mask = importerGroup({importerRect({0, 0, 50, 50})});
        root->setMask(mask);
        // A clip needs only its outline, so it has no fill. The mask and the clip are both set to
        // show in which order they are added.
        root->setClip(importerRect({5, 5, 100, 60}, std::nullopt));
        root->setOpacity(0.5);
        root->setBlendMode(1);
        return root;
    });
    // The canvas is passed as the preferred one, and the import is expected on it and not on a new
    // canvas.
    run(importerOnePage(), kImporterPDFType, canvas);
    EXPECT_TRUE(delegate.failedIssues.empty()) << delegate.messages.join('\n').toStdString();
    const auto top = canvas->rootGroup()->shapesAndGroups();
    // The rectangle that took the name, then the one imported group.
    ASSERT_EQ(top.size(), 2u);
    auto group = std::dynamic_pointer_cast<DLGroup>(top.back());
    ASSERT_TRUE(group);
    EXPECT_DOUBLE_EQ(group->alpha(), 0.5);
    EXPECT_EQ(group->blendMode(), 1);
    // Content, then the mask in destination-in, then the clip.
    const auto children = group->shapesAndGroups();
    // Two rectangles, the mask and the clip. The indexes below rest on this count, so it has to
    // stop the test when it is wrong.
    ASSERT_EQ(children.size(), 4u);
    auto mask = std::dynamic_pointer_cast<DLGroup>(children[2]);
    ASSERT_TRUE(mask);
    EXPECT_EQ(mask->blendMode(), 22);
    // The clip is one of the group's own children and not a separate object, so the same pointer
    // is expected in both places.
    EXPECT_EQ(group->clip(), children[3]);
    EXPECT_EQ(children[3]->name(), QStringLiteral("Clip 2"));
}

TEST_F(PDFImporterTest, ADissolvedRootPutsItsLayersOnTheCanvasWithoutAGroup)
{
    ImporterScannerScope scanner([](DLPDFPage&) {
        auto root = importerGroup({importerRect({10, 10, 20, 20}), importerRect({40, 10, 20, 20})});
        // The clip is as large as the page, 200 by 100, so dropping it takes nothing away from the
        // two rectangles.
        root->setClip(importerRect({0, 0, 200, 100}, std::nullopt));
        return root;
    });
    run<DissolvingImporter>(importerOnePage());
    const auto top = importedTopLevel();
    ASSERT_EQ(top.size(), 2u);
    for (const auto& graphic : top)
        EXPECT_FALSE(std::dynamic_pointer_cast<DLGroup>(graphic));
}

TEST_F(PDFImporterTest, APageClipEqualToTheDocumentIsOptimisedAway)
{
    // Kept as built, the page's clip makes one group whose clip comes last.
    run(importerOnePage("0 0 1 rg 10 10 30 20 re f 1 0 0 rg 50 10 30 20 re f"));
    EXPECT_TRUE(delegate.failedIssues.empty()) << delegate.messages.join('\n').toStdString();
    auto top = importedTopLevel();
    ASSERT_EQ(top.size(), 1u);
    auto group = std::dynamic_pointer_cast<DLGroup>(top.front());
    // Checks the clip together with the group, because the next lines read the name through it.
    ASSERT_TRUE(group && group->clip());
    EXPECT_EQ(group->shapesAndGroups().back(), group->clip());
    EXPECT_EQ(group->clip()->name(), QStringLiteral("Clip"));
    // A group is named as the Group command names one, not left blank.
    EXPECT_EQ(group->name(), QStringLiteral("Group"));

    // Optimised, a crop box equal to the media box at the origin clips
    // nothing: the two rectangles land on the canvas without a group.
    document = DLDocument::document();
    delegate = RecordingDelegate();
    // Uses the importer itself, with its real optimiser, on the same content. The only difference
    // from the first half is the optimisation.
    run<DLPDFImporter>(importerOnePage("0 0 1 rg 10 10 30 20 re f 1 0 0 rg 50 10 30 20 re f"));
    EXPECT_TRUE(delegate.failedIssues.empty()) << delegate.messages.join('\n').toStdString();
    top = importedTopLevel();
    ASSERT_EQ(top.size(), 2u);
    for (const auto& graphic : top)
        EXPECT_FALSE(std::dynamic_pointer_cast<DLGroup>(graphic));
}

TEST_F(PDFImporterTest, CountingLayersCountsGroupsChildrenAndClipsButNotMasks)
{
    auto nested = importerGroup({importerRect({0, 0, 1, 1}), importerRect({0, 0, 1, 1})});
    nested->setClip(importerRect({0, 0, 1, 1}));
    auto masked = importerGroup({importerRect({0, 0, 1, 1})});
    masked->setMask(importerGroup({importerRect({0, 0, 1, 1}), importerRect({0, 0, 1, 1})}));
    struct Case {
        const char* what;
        std::shared_ptr<DLPDFLayer> layer;
        qint64 count;
    };
    // Each group, path and clip counts one. The group with a clip is 1 + 2 + 1 = 4, and the outer
    // group adds itself and a path to make 6. The masked group stays at 1 + 1 = 2, since the three
    // layers of its mask are left out.
    const Case cases[] = {
        {"none", nullptr, 0},
        {"a path", importerRect({0, 0, 1, 1}), 1},
        {"an empty group", DLPDFGroupLayer::layer(), 1},
        {"a group of two with a clip", nested, 4},
        {"nested groups", importerGroup({nested, importerRect({0, 0, 1, 1})}), 6},
        {"a masked group", masked, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DLPDFImporter::countLayers(c.layer), c.count) << c.what;
}

TEST_F(PDFImporterTest, PathsTakeFillStrokeBlendingAndShadow)
{
    ImporterScannerScope scanner([](DLPDFPage&) {
        auto filled = importerRect({10, 10, 30, 20}, importerRGBPaint(0, 0, 1));
        filled->setShadow(platform::Shadow(platform::Color::blackColor(), {2, -2}, 3));
        filled->setOpacity(0.25);
        filled->setBlendMode(2);
        auto stroked = importerRect({50, 10, 30, 20}, std::nullopt);
        stroked->setStroke(importerRGBPaint(0, 1, 0));
        stroked->setShadow(platform::Shadow(platform::Color::blackColor(), {1, 1}, 1));
        // With a shadow but neither fill nor stroke, this one tests that the shadow is dropped and
        // not put on either of them.
        auto bare = importerRect({90, 10, 30, 20}, std::nullopt);
        bare->setShadow(platform::Shadow(platform::Color::blackColor(), {1, 1}, 1));
        return importerGroup({filled, stroked, bare});
    });
    run(importerOnePage());
    const auto top = importedTopLevel();
    ASSERT_EQ(top.size(), 1u);
    const auto children = std::dynamic_pointer_cast<DLGroup>(top.front())->shapesAndGroups();
    ASSERT_EQ(children.size(), 3u);
    auto filled = std::dynamic_pointer_cast<DLPathGraphic>(children[0]);
    auto stroked = std::dynamic_pointer_cast<DLPathGraphic>(children[1]);
    auto bare = std::dynamic_pointer_cast<DLPathGraphic>(children[2]);
    // Stops before the pointers are used; the cast gives null for a graphic of another kind.
    ASSERT_TRUE(filled && stroked && bare);

    EXPECT_TRUE(filled->isFillColor());
    // A graphic without a stroke still returns a colour object, which answers isNull, so it is the
    // object that is asked and not the pointer. Shadows follow the same pattern.
    EXPECT_TRUE(filled->strokeColor()->isNull());
    EXPECT_DOUBLE_EQ(filled->alpha(), 0.25);
    EXPECT_EQ(filled->blendMode(), 2);
    EXPECT_FALSE(filled->fillOuterShadow()->isNull());
    EXPECT_TRUE(filled->strokeShadow()->isNull());

    EXPECT_FALSE(stroked->hasFill());
    EXPECT_FALSE(stroked->strokeColor()->isNull());
    EXPECT_TRUE(stroked->fillOuterShadow()->isNull());
    // With no fill, the shadow moves to the stroke. The filled path above shows the opposite
    // choice, so each shadow is expected in exactly one of the two places.
    EXPECT_FALSE(stroked->strokeShadow()->isNull());

    // Neither fill nor stroke: the shadow has nothing to fall from.
    EXPECT_TRUE(bare->fillOuterShadow()->isNull());
    EXPECT_TRUE(bare->strokeShadow()->isNull());
}

TEST_F(PDFImporterTest, GradientFillsChooseRadialOrTwoPoint)
{
    struct Case {
        const char* what;
        double startRadius, endRadius; // NaN: an axial end
        qint64 type;
        double expectedStart, expectedEnd;
    };
    const double axial = std::nan("");
    // A radius at either end is enough to make the gradient radial, which is type 1; only with
    // none at both ends is it type 2. The missing radius counts as 0, so an end radius of 30 alone
    // gives radii 0 and 30.
    const Case cases[] = {
        {"axial", axial, axial, 2, 0, 0},
        {"radial", 5, 30, 1, 5, 30},
        {"radial end only", axial, 30, 1, 0, 30},
        {"radial start only", 5, axial, 1, 5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ImporterScannerScope scanner([&](DLPDFPage&) {
            DLPDFPaint paint;
            paint.setGradient(platform::Gradient(platform::Color::redColor(), platform::Color::blueColor()));
            DLPDFGradientEndpoint start, end;
            start.setPoint({10, 10});
            // The radius is set even when it is NaN, because NaN is how an axial end is marked.
            start.setRadius(c.startRadius);
            end.setPoint({40, 30});
            end.setRadius(c.endRadius);
            paint.setGradientStart(start);
            paint.setGradientEnd(end);
            return importerGroup({importerRect({10, 10, 30, 20}, paint)});
        });
        delegate = RecordingDelegate();
        run(importerOnePage());
        auto graphic = onlyChild();
        ASSERT_TRUE(graphic);
        EXPECT_TRUE(graphic->isFillGradient());
        EXPECT_EQ(graphic->fillGradientType(), c.type);
        // The expected radii have no meaning for the axial case, so they are compared only for
        // radial gradients.
        if (c.type == 1) {
            EXPECT_DOUBLE_EQ(graphic->fillGradientStartRadius(), c.expectedStart);
            EXPECT_DOUBLE_EQ(graphic->fillGradientEndRadius(), c.expectedEnd);
        }
        // The ends are offsets from the shape's centre: the rectangle's corners.
        EXPECT_NEAR(graphic->fillGradientStartCenter().x, -15, 1e-9);
        EXPECT_NEAR(graphic->fillGradientEndCenter().x, 15, 1e-9);
        // The rectangle runs from 10, 10 to 40, 30, so its centre is 25, 20 and the ends lie 15
        // and 10 away from it. The height is compared without its sign, so the check does not
        // depend on which way the y axis points.
        EXPECT_NEAR(std::fabs(graphic->fillGradientEndCenter().y), 10, 1e-9);
    }
}

TEST_F(PDFImporterTest, ImagePatternPlacement)
{
    // Builds a turn combined with a scale along the image's own axes, from which the placement has
    // to recover both the angle and the two factors.
    const auto rotated = [](double degrees, double sx, double sy) {
        platform::AffineTransform t = platform::AffineTransform::rotationByDegrees(degrees);
        t.scale(sx, sy);
        return t;
    };
    struct Case {
        const char* what;
        std::optional<DLPDFPaint> fill;
        double scaleX, scaleY, rotation;
    };
    const double nan = std::nan("");
    const Case cases[] = {
        {"no fill", std::nullopt, 1, 1, 0},
        {"a colour", importerRGBPaint(1, 0, 0), 1, 1, 0},
        {"a pattern without image", [] {
             // The function is called on the spot, so the paint can be built inside the table. Its
             // group holds a path and no image, and the placement falls back to scale 1 without a
             // turn.
             DLPDFPaint paint;
             paint.setPatternLayer(importerGroup({importerRect({0, 0, 1, 1})}));
             return std::optional<DLPDFPaint>(paint);
         }(), 1, 1, 0},
        {"scaled", importerImagePattern(rotated(0, 2, 3)), 2, 3, 0},
        {"rotated a quarter", importerImagePattern(rotated(90, 2, 2)), 2, 2, 90},
        {"rotated a half turn", importerImagePattern(platform::AffineTransform(-2, 0, 0, -3, 0, 0)), -2, -3, 0},
        {"mirrored", importerImagePattern(platform::AffineTransform(2, 0, 0, -3, 0, 0)), 2, -3, 0},
        {"zero scale", importerImagePattern(platform::AffineTransform(0, 0, 0, 0, 5, 5)), 1, 1, 0},
        {"flat", importerImagePattern(platform::AffineTransform(2, 0, 0, 0, 5, 5)), 1, 1, 0},
        {"not finite", importerImagePattern(platform::AffineTransform(nan, 0, 0, 1, 0, 0)), 1, 1, 0},
    };
    for (const Case& c : cases) {
        // Needs no import: the placement is worked out from the paint alone. A half turn is given
        // as two negative scales with rotation 0, not as 180 degrees. A matrix with a zero or NaN
        // scale falls back to 1, 1, 0 as a whole, so the flat case loses its good factor of 2 too.
        const auto placement = DLPDFImporter::patternPlacementForPaint(c.fill);
        EXPECT_NEAR(placement.scaleX, c.scaleX, 1e-9) << c.what;
        EXPECT_NEAR(placement.scaleY, c.scaleY, 1e-9) << c.what;
        EXPECT_NEAR(placement.rotation, c.rotation, 1e-9) << c.what;
    }
}

TEST_F(PDFImporterTest, AnImagePatternFillKeepsItsScaleAndAngleOnTheGraphic)
{
    struct Case {
        const char* what;
        platform::AffineTransform transform;
        double scaleX, scaleY, rotation;
    };
    const Case cases[] = {
        {"half turn", platform::AffineTransform(-1, 0, 0, -1, 0, 0), -1, -1, 0},
        {"scaled", platform::AffineTransform(2, 0, 0, 2, 0, 0), 2, 2, 0},
        // A degenerate pattern would divide the path by zero.
        {"zero scale", platform::AffineTransform(0, 0, 0, 0, 0, 0), 1, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The scanner reads the loop's case by reference, which holds because the scope ends with
        // the same pass of the loop.
        ImporterScannerScope scanner([&](DLPDFPage&) { return importerGroup({importerRect({10, 10, 40, 20}, importerImagePattern(c.transform))}); });
        delegate = RecordingDelegate();
        run(importerOnePage());
        auto graphic = onlyChild();
        ASSERT_TRUE(graphic);
        EXPECT_NEAR(graphic->rotation(), c.rotation, 1e-9);
        EXPECT_NEAR(graphic->scaleX(), c.scaleX, 1e-9);
        EXPECT_NEAR(graphic->scaleY(), c.scaleY, 1e-9);
        // Would catch a path divided by a zero scale, which gives infinity or NaN.
        EXPECT_TRUE(std::isfinite(graphic->width()) && std::isfinite(graphic->height()));
        // Scaled back, the graphic covers the path it came from.
        EXPECT_NEAR(std::fabs(graphic->width() * graphic->scaleX()), 40, 1e-6);
        // The graphic stores its size before scaling: at scale 2 the 40 by 20 path is kept as 20
        // by 10. The signs are dropped because a half turn makes the scales negative.
        EXPECT_NEAR(std::fabs(graphic->height() * graphic->scaleY()), 20, 1e-6);
        EXPECT_TRUE(graphic->isFillImage());
        EXPECT_EQ(graphic->fillPatternType(), 1);
        // The offsets are the pattern's step, 7 and 9, and they are the same in each case, so the
        // scale does not change them.
        EXPECT_DOUBLE_EQ(graphic->fillPatternOffsetX(), 7);
        EXPECT_DOUBLE_EQ(graphic->fillPatternOffsetY(), 9);
    }
}

TEST_F(PDFImporterTest, APatternWithoutImageKeepsItsFillAndWarnsOnce)
{
    ImporterScannerScope scanner([](DLPDFPage&) {
        DLPDFPaint paint;
        paint.setPatternLayer(importerGroup({importerRect({0, 0, 1, 1})}));
        // Two shapes use the same pattern, so a warning for each shape would give two issues where
        // one is expected.
        return importerGroup({importerRect({10, 10, 20, 20}, paint), importerRect({40, 10, 20, 20}, paint)});
    });
    run(importerOnePage());
    auto graphic = onlyChild();
    ASSERT_TRUE(graphic);
    // The new graphic has no fill of its own, and the pattern that cannot be shown does not give
    // it one.
    EXPECT_FALSE(graphic->hasFill());
    ASSERT_EQ(delegate.finishedIssues.size(), 1u);
    EXPECT_EQ(delegate.finishedIssues.front().subject(), QStringLiteral("Tiling Patterns"));
    EXPECT_EQ(delegate.finishedIssues.front().place(), QStringLiteral("page 1"));
}

TEST_F(PDFImporterTest, ImagesBecomePlacedPictureRectangles)
{
    ImporterScannerScope scanner([](DLPDFPage&) {
        platform::Bitmap bitmap(8, 4);
        bitmap.fill(0xFFFF0000);
        auto image = DLPDFImageLayer::layer();
        image->setImage(platform::Image::imageWithBitmap(bitmap));
        // The scale is added after the translation and so acts on the image alone, not on the
        // offset. The 8 by 4 bitmap becomes 8 * 5 by 4 * 10, a square of 40 with its corner at 20,
        // 10, just like the path beside it.
        platform::AffineTransform placement = platform::AffineTransform::translation(20, 10);
        placement.scale(5, 10);
        image->setImageTransform(placement);
        image->setOpacity(0.75);
        image->setBlendMode(3);
        // A path over the same area, placed by the same rules.
        return importerGroup({image, importerRect({20, 10, 40, 40})});
    });
    run(importerOnePage());
    const auto top = importedTopLevel();
    ASSERT_EQ(top.size(), 1u);
    const auto children = std::dynamic_pointer_cast<DLGroup>(top.front())->shapesAndGroups();
    ASSERT_EQ(children.size(), 2u);
    auto picture = std::dynamic_pointer_cast<DLPathGraphic>(children[0]);
    ASSERT_TRUE(picture);
    EXPECT_TRUE(picture->isFillImage());
    EXPECT_DOUBLE_EQ(picture->alpha(), 0.75);
    EXPECT_EQ(picture->blendMode(), 3);
    const platform::Rect placed = picture->rectInCanvasSpace();
    const platform::Rect path = children[1]->rectInCanvasSpace();
    // Compares the image with the path and not with fixed numbers, so the test holds however page
    // positions are turned into canvas positions.
    EXPECT_NEAR(placed.origin.x, path.origin.x, 1e-9);
    EXPECT_NEAR(placed.origin.y, path.origin.y, 1e-9);
    EXPECT_NEAR(placed.size.width, 40, 1e-9);
    EXPECT_NEAR(placed.size.height, 40, 1e-9);
}

TEST_F(PDFImporterTest, TextInTwoFontsTakesTheFirstAndWarnsOncePerPage)
{
    ImporterScannerScope scanner([](DLPDFPage& page) {
        std::vector<std::shared_ptr<DLPDFLayer>> layers;
        // Three labels of two fonts each, so that a warning for each label would be noticed
        // against the single one expected for the page.
        for (int i = 0; i < 3; ++i) {
            platform::AttributedString text(QStringLiteral("Mixed"), importerFontAttributes(QStringLiteral("DejaVuSans"), 14));
            text.append(QStringLiteral(" fonts"), importerFontAttributes(QStringLiteral("DejaVuSans-Bold"), 14));
            auto layer = importerText(text);
            layer->setTextTransform(platform::AffineTransform::translation(10, 20 + 30 * i));
            layers.push_back(layer);
        }
        // Page 1 of 1; a second page would be placed at "pages 1 and 2".
        (void)page;
        return importerGroup(layers);
    });
    run(importerOnePage());
    const auto top = importedTopLevel();
    ASSERT_EQ(top.size(), 1u);
    const auto labels = std::dynamic_pointer_cast<DLGroup>(top.front())->shapesAndGroups();
    ASSERT_EQ(labels.size(), 3u);
    auto label = std::dynamic_pointer_cast<DLPathGraphic>(labels.front());
    ASSERT_TRUE(label && label->font());
    // The whole text is kept, including the part in the second font; only that part's font is
    // lost.
    EXPECT_EQ(label->text(), QStringLiteral("Mixed fonts"));
    EXPECT_EQ(label->font()->fontName(), QStringLiteral("DejaVuSans"));
    EXPECT_DOUBLE_EQ(label->fontSize(), 14);
    ASSERT_EQ(delegate.finishedIssues.size(), 1u);
    EXPECT_EQ(delegate.finishedIssues.front().subject(), QStringLiteral("Rich Text"));
    EXPECT_EQ(delegate.finishedIssues.front().place(), QStringLiteral("page 1"));
}

TEST_F(PDFImporterTest, ALabelWithAShadowGrowsByItsReachAndIsCentred)
{
    struct Case {
        const char* what;
        QString text;
        std::optional<platform::Shadow> shadow;
        double grownX, grownY;
    };
    const platform::Shadow shadow(platform::Color::blackColor(), {-3, 2}, 4);
    // The label grows on each side by the size of the shadow's offset plus its blur: 3 + 4 = 7
    // across and 2 + 4 = 6 up and down. Text of two lines and a shadow in a clear colour do not
    // grow.
    const Case cases[] = {
        {"one line", QStringLiteral("Shadowed"), shadow, 7, 6},
        {"two lines", QStringLiteral("Two\nlines"), shadow, 0, 0},
        {"clear shadow", QStringLiteral("Shadowed"), platform::Shadow(platform::Color::clearColor(), {-3, 2}, 4), 0, 0},
        {"no shadow", QStringLiteral("Shadowed"), std::nullopt, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ImporterScannerScope scanner([&](DLPDFPage&) {
            // The two labels differ only in the shadow, so the first one measures the text and the
            // test needs no fixed font widths.
            platform::TextAttributes plain = importerFontAttributes(QStringLiteral("DejaVuSans"), 12);
            platform::TextAttributes shadowed = plain;
            shadowed.shadow = c.shadow;
            return importerGroup({importerText(platform::AttributedString(c.text, plain)),
                            importerText(platform::AttributedString(c.text, shadowed))});
        });
        delegate = RecordingDelegate();
        run(importerOnePage());
        const auto top = importedTopLevel();
        ASSERT_EQ(top.size(), 1u);
        const auto labels = std::dynamic_pointer_cast<DLGroup>(top.front())->shapesAndGroups();
        ASSERT_EQ(labels.size(), 2u);
        auto plain = std::dynamic_pointer_cast<DLPathGraphic>(labels[0]);
        auto padded = std::dynamic_pointer_cast<DLPathGraphic>(labels[1]);
        ASSERT_TRUE(plain && padded);
        // Growing on both sides moves the left edge by 7 and widens the label by 14, so the text
        // itself stays where it was.
        EXPECT_NEAR(plain->x() - padded->x(), c.grownX, 1e-9);
        EXPECT_NEAR(padded->width() - plain->width(), 2 * c.grownX, 1e-9);
        EXPECT_NEAR(padded->height() - plain->height(), 2 * c.grownY, 1e-9);
        // Expected in all four cases, whether the label grew or not.
        EXPECT_EQ(padded->horizontalAlignment(), 2u);
    }
}

TEST_F(PDFImporterTest, TextExpansionBecomesAWidthFactor)
{
    struct Case {
        double expansion;
        double scaleX;
    };
    // The expansion is the natural logarithm of the width factor, so the scale is its exponential:
    // 0 gives 1, ln 2 gives 2 and minus ln 2 gives 0.5. The height keeps its scale of 1.
    for (const Case& c : {Case{0, 1}, Case{std::numbers::ln2, 2}, Case{-std::numbers::ln2, 0.5}}) {
        SCOPED_TRACE(c.expansion);
        ImporterScannerScope scanner([&](DLPDFPage&) {
            platform::TextAttributes attributes = importerFontAttributes(QStringLiteral("DejaVuSans"), 12);
            attributes.expansion = c.expansion;
            auto layer = importerText(platform::AttributedString(QStringLiteral("Wide"), attributes));
            layer->setTextTransform(platform::AffineTransform::translation(10, 10));
            return importerGroup({layer});
        });
        delegate = RecordingDelegate();
        run(importerOnePage());
        auto label = onlyChild();
        ASSERT_TRUE(label);
        EXPECT_NEAR(label->scaleX(), c.scaleX, 1e-12);
        EXPECT_NEAR(label->scaleY(), 1, 1e-12);
    }
}

TEST_F(PDFImporterTest, EmptyTextMakesNoLabel)
{
    ImporterScannerScope scanner([](DLPDFPage&) {
        // One layer has an empty text and the other was never given one. They come before the
        // rectangle, so a label made for either would be the first child and fail the check below.
        return importerGroup({importerText(platform::AttributedString()), DLPDFTextLayer::layer(), importerRect({1, 1, 5, 5})});
    });
    run(importerOnePage());
    auto only = onlyChild();
    ASSERT_TRUE(only);
    EXPECT_FALSE(only->hasTextContent());
}

TEST_F(PDFImporterTest, PageProblemsArePlacedOnTheirPages)
{
    ImporterScannerScope scanner([](DLPDFPage& page) {
        // Pages are numbered from 1. The same subject on two pages has to become one issue naming
        // both, while the single report on page 3 keeps its own kind.
        if (page.number() == 2 || page.number() == 5)
            page.reportLimitedSupport(QStringLiteral("Shadings"));
        if (page.number() == 3)
            page.reportUnsupportedFeature(QStringLiteral("Blend Groups"));
        return importerGroup({importerRect({1, 1, 5, 5})});
    });
    run(importerPagesOfSizes({"0 0 50 50", "0 0 50 50", "0 0 50 50", "0 0 50 50", "0 0 50 50"}));
    EXPECT_TRUE(delegate.failedIssues.empty()) << delegate.messages.join('\n').toStdString();
    struct Expected {
        QString subject, type, place;
    };
    const Expected expected[] = {
        {QStringLiteral("Shadings"), QStringLiteral("Limited Support"), QStringLiteral("pages 2 and 5")},
        {QStringLiteral("Blend Groups"), QStringLiteral("Unsupported Feature"), QStringLiteral("page 3")},
    };
    // Three reports give two issues, in the order in which their subjects first appeared: page 2
    // before page 3.
    ASSERT_EQ(delegate.finishedIssues.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        const DLImportIssue& issue = delegate.finishedIssues[i];
        EXPECT_EQ(issue.level(), DLImportIssue::warningLevel);
        EXPECT_EQ(issue.subject(), expected[i].subject);
        EXPECT_EQ(issue.type(), expected[i].type);
        EXPECT_EQ(issue.place(), expected[i].place);
        EXPECT_FALSE(issue.message().isEmpty());
    }
}

TEST_F(PDFImporterTest, GraphicsInsideGroupsCountAgainstTheImportBound)
{
    DLImportLimits limits = DLImportLimits::current();
    limits.maximumGraphicCount = 5;
    ImporterLimitsScope scope(limits);
    ImporterScannerScope scanner([](DLPDFPage&) {
        std::vector<std::shared_ptr<DLPDFLayer>> many;
        for (int i = 0; i < 50; ++i)
            many.push_back(importerRect({double(i), 1, 1, 1}));
        // The rectangles lie two groups deep, so the canvas itself gets a single graphic. The
        // bound of 5 is passed only if graphics inside groups are counted.
        return importerGroup({importerGroup(many)});
    });
    run(importerOnePage());
    ASSERT_EQ(delegate.failedIssues.size(), 1u) << delegate.messages.join('\n').toStdString();
    // The failed import is undone: nothing of it is left in the document.
    for (const auto& canvas : document->selectedDesk()->canvases())
        EXPECT_TRUE(canvas->rootGroup()->shapesAndGroups().empty());
}

namespace {

// Records the progress phase that is current while the page is scanned and
// while its tree is optimised.
class PhaseRecordingImporter : public DLPDFImporter {
public:
    using DLPDFImporter::DLPDFImporter;
    // Both the scanner and the override below append to this one list, so it shows the order in
    // which the phases follow each other.
    QStringList phases;

protected:
    bool optimizeLayerTree(DLPDFGroupLayer& root) override
    {
        phases << currentProgress()->title();
        // Passes the tree on to the real optimiser, so that noting the phase does not change the
        // import.
        return DLPDFImporter::optimizeLayerTree(root);
    }
};

} // namespace

TEST_F(PDFImporterTest, ProgressRunsThroughThePhasesOfEveryPage)
{
    // The scanner is installed before the importer exists, so it captures this pointer by
    // reference and finds it filled in when the batch runs. The fixture's run() would not do,
    // since it hands out its importer only after the import is over.
    PhaseRecordingImporter* importer = nullptr;
    ImporterScannerScope scanner([&](DLPDFPage&) {
        if (importer)
            importer->phases << importer->currentProgress()->title();
        return importerGroup({importerRect({1, 1, 5, 5})});
    });
    auto made = std::make_shared<PhaseRecordingImporter>(importerPagesOfSizes({"0 0 50 50", "0 0 60 60"}),
                                                         kImporterPDFType, document);
    // `made` keeps the importer alive until the end of the test, so the plain pointer stays valid
    // for each scan.
    importer = made.get();
    ASSERT_TRUE(DLImporter::runImporters({made}, nullptr, {0, 0}, &delegate));
    services.runBatch();
    // The phases alternate page by page: the second page is not parsed until the first one has
    // been optimised.
    EXPECT_EQ(made->phases, QStringList({QStringLiteral("Parsing"), QStringLiteral("Optimizing"),
                                         QStringLiteral("Parsing"), QStringLiteral("Optimizing")}));
    EXPECT_TRUE(made->mainProgress()->isFinished());
}

TEST_F(PDFImporterTest, ImportsThatYieldNoPageFailWithAReasonAndLeaveTheDocumentAsItWas)
{
    // Done before the canvases are counted, so that the count describes the loaded document and
    // not one still being set up.
    document->finishLoading();
    const size_t canvasesBefore = document->allCanvases().size();
    struct Case {
        const char* what;
        QByteArray input;
        const char* reason;
    };
    // The first three open as PDF but yield no page, and so fail with a different reason than data
    // that does not open at all.
    const Case cases[] = {
        {"a page tree whose type key is damaged", pdftest::fixtureBytes(QStringLiteral("damaged-page-tree.pdf")),
         "Document is empty."},
        {"a page tree whose kid is missing", pdftest::fixtureBytes(QStringLiteral("missing-kid.pdf")),
         "Document is empty."},
        {"an empty page tree",
         testsupport::pdfFile({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [] /Count 0 >>"}),
         "Document is empty."},
        {"no PDF", QByteArray("not a PDF"), "Could not open the file as PDF."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Only the delegate is replaced. The document stays the same through the loop, so anything
        // a failed import left behind would also show in the later cases.
        delegate = RecordingDelegate();
        run(c.input);
        ASSERT_EQ(delegate.failedIssues.size(), 1u) << delegate.messages.join('|').toStdString();
        EXPECT_EQ(delegate.failedIssues.front().message(), QString::fromUtf8(c.reason));
        EXPECT_FALSE(document->isBeingChanged());
        // No undo group is left open for the next change to fall into.
        EXPECT_EQ(document->undoManager().groupingLevel(), 0);
        // The failed import is taken back, but it must not be offered as a step to redo, or the
        // user could bring the unfinished result back.
        EXPECT_FALSE(document->undoManager().canRedo());
        EXPECT_FALSE(document->isMultipleNamesAdditionOpen());
        EXPECT_EQ(document->allCanvases().size(), canvasesBefore);
    }
}
