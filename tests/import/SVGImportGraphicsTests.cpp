// SVG files imported as graphics: where shapes land on the new canvas (SVG's
// y points down, the canvas's up), empty outlines, label alignment on the
// text's anchor, radial gradients with a focus, clip runs, unsupported
// entries reported once, unreadable files, titles, nested groups through
// undo and redo, and cancelling.

#include "support/ImporterTestSupport.h"
#include "support/TestSupport.h"

#include "import/DLImportLimits.h"
#include "import/DLSVGImporter.h"
#include "import/SVGImporter.h"
#include "model/document/DLUndoManager.h"
#include "model/graphics/DLGroup.h"
#include "model/graphics/DLRoundedRectangle.h"
#include "model/library/DLColor.h"
#include "model/library/DLFont.h"
#include "model/library/DLGradient.h"
#include "model/library/DLLibrary.h"
#include "model/library/DLNullItem.h"
#include "platform/Assert.h"
#include "platform/TextLayout.h"
#include "platform/UndoManager.h"

#include <QFile>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

using namespace importertest;

namespace {

const QString kSVGImageType = QStringLiteral("public.svg-image");

QByteArray svg(const char* body, const char* size = "width=\"100\" height=\"100\"")
{
    return QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\" ") + size + ">" + body + "</svg>";
}

class SVGImport : public ::testing::Test {
protected:
    void SetUp() override { document = DLDocument::document(); }

    std::shared_ptr<DLSVGImporter> run(const QByteArray& bytes)
    {
        auto importer = std::dynamic_pointer_cast<DLSVGImporter>(DLImporter::importerForData(bytes, kSVGImageType, document));
        EXPECT_TRUE(importer);
        if (!importer)
            return nullptr;
        EXPECT_TRUE(DLImporter::runImporters({importer}, nullptr, {}, &delegate));
        services.runBatch();
        if (!delegate.createdCanvases.empty())
            imported = delegate.createdCanvases.back();
        return importer;
    }
    std::vector<std::shared_ptr<DLGraphic>> graphics(const QByteArray& bytes)
    {
        run(bytes);
        return imported ? imported->rootGroup()->shapesAndGroups() : std::vector<std::shared_ptr<DLGraphic>>{};
    }

    BatchServices services;
    RecordingDelegate delegate;
    std::shared_ptr<DLDocument> document;
    std::shared_ptr<DLCanvas> imported;
};

} // namespace

TEST_F(SVGImport, IsTheRegistrysClassForSVGFiles)
{
    const auto record = DLImporter::importerSubclassForUTI(kSVGImageType);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->className, QStringLiteral("DLSVGImporter"));
    auto importer = DLImporter::importerForData(svg(""), kSVGImageType, document);
    ASSERT_TRUE(importer);
    EXPECT_EQ(importer->typeDescription(), QStringLiteral("SVG Image"));
}

TEST_F(SVGImport, ARectangleLandsWhereTheFileShowsIt)
{
    const auto result = graphics(svg("<rect x=\"5\" y=\"5\" width=\"10\" height=\"20\" fill=\"red\"/>"));
    ASSERT_TRUE(imported);
    EXPECT_EQ(imported->size(), (platform::Size{100, 100}));
    ASSERT_EQ(result.size(), 1u) << delegate.messages.join('\n').toStdString();
    auto rectangle = std::dynamic_pointer_cast<DLRectangle>(result.front());
    ASSERT_TRUE(rectangle);
    const platform::Rect rect = rectangle->rectInCanvasSpace();
    EXPECT_DOUBLE_EQ(rect.origin.x, 5);
    // 5 from the top edge of a canvas whose y points up.
    EXPECT_DOUBLE_EQ(rect.origin.y, 100 - 5 - 20);
    EXPECT_DOUBLE_EQ(rect.size.width, 10);
    EXPECT_DOUBLE_EQ(rect.size.height, 20);
    EXPECT_NE(rectangle->fill(), document->library()->nullItem()) << "red fill";
    EXPECT_EQ(rectangle->strokeColor(), document->library()->nullItem()) << "no stroke in the file";
}

TEST_F(SVGImport, APathKeepsItsShapeAndPlace)
{
    // A triangle pointing down in the file points down on the canvas too.
    const auto result = graphics(svg("<path d=\"M10 10 L50 10 L30 40 Z\" fill=\"blue\"/>"));
    ASSERT_EQ(result.size(), 1u);
    const platform::Rect rect = result.front()->rectInCanvasSpace();
    EXPECT_NEAR(rect.origin.x, 10, 1e-9);
    EXPECT_NEAR(rect.origin.y, 100 - 40, 1e-9);
    EXPECT_NEAR(rect.size.width, 40, 1e-9);
    EXPECT_NEAR(rect.size.height, 30, 1e-9);
}

TEST_F(SVGImport, AnEmptyOrInvalidOutlineGivesNoGraphicAndItsGroupStaysEmpty)
{
    for (const char* d : {"", "Z 10 10", "M"}) {
        SCOPED_TRACE(d);
        document = DLDocument::document();
        delegate.messages.clear();
        delegate.createdCanvases.clear();
        delegate.questions = 0;
        imported.reset();
        const QByteArray body = QByteArray("<g id=\"box\"><path d=\"") + d + "\" fill=\"red\"/></g>";
        const auto result = graphics(svg(body.constData()));
        ASSERT_EQ(result.size(), 1u);
        auto group = std::dynamic_pointer_cast<DLGroup>(result.front());
        ASSERT_TRUE(group);
        EXPECT_EQ(group->name(), QStringLiteral("box"));
        EXPECT_TRUE(group->shapesAndGroups().empty());
    }
}

TEST_F(SVGImport, GroupsWithoutAnIdentifierAreNamedAsTheGroupCommandNamesThem)
{
    const auto result = graphics(svg("<g><rect width=\"5\" height=\"5\"/></g><g id=\"logo\"><g>"
                                     "<rect width=\"5\" height=\"5\"/></g></g>"));
    ASSERT_EQ(result.size(), 2u);
    const auto first = std::dynamic_pointer_cast<DLGroup>(result[0]);
    const auto second = std::dynamic_pointer_cast<DLGroup>(result[1]);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->name(), QStringLiteral("Group"));
    EXPECT_EQ(second->name(), QStringLiteral("logo"));
    ASSERT_EQ(second->shapesAndGroups().size(), 1u);
    EXPECT_EQ(second->shapesAndGroups().front()->name(), QStringLiteral("Group 2"));
}

TEST_F(SVGImport, TextAnchorsPlaceTheLabelOnItsX)
{
    struct Case {
        const char* anchor;
        double expectedAnchorFraction; // where x falls on the label: 0 left, 0.5 centre, 1 right
        quint64 alignment;
    };
    const Case cases[] = {{"start", 0, 0}, {"middle", 0.5, 2}, {"end", 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.anchor);
        document = DLDocument::document();
        delegate = RecordingDelegate();
        imported.reset();
        const QByteArray body = QByteArray("<text x=\"50\" y=\"60\" font-size=\"12\" text-anchor=\"") + c.anchor
                                + "\">Hello</text>";
        const auto result = graphics(svg(body.constData()));
        ASSERT_EQ(result.size(), 1u) << delegate.messages.join('\n').toStdString();
        auto label = std::dynamic_pointer_cast<DLRectangle>(result.front());
        ASSERT_TRUE(label);
        EXPECT_EQ(label->text(), QStringLiteral("Hello"));
        EXPECT_EQ(label->name(), QStringLiteral("Label"));
        EXPECT_EQ(label->horizontalAlignment(), c.alignment);
        const platform::Rect rect = label->rectInCanvasSpace();
        ASSERT_GT(rect.size.width, 5);
        EXPECT_NEAR(rect.origin.x + c.expectedAnchorFraction * rect.size.width, 50, 1e-6);
        // The baseline (SVG y 60, canvas y 40) lies inside the label.
        EXPECT_LT(rect.origin.y, 40);
        EXPECT_GT(rect.maxY(), 40);
    }
}

// A label is set in the face its weight and style ask for: the normal weight
// is the family's plain face (its slanted one when slanted), not the first
// face the family lists (its lightest). A family not installed falls back to
// Helvetica.
TEST_F(SVGImport, ALabelTakesTheFaceOfItsWeightAndStyle)
{
    struct Case {
        const char* attributes;
        const char* fontName;
    };
    const Case cases[] = {
        {"", "Helvetica"},
        {"font-family=\"No Such Family\" font-weight=\"normal\"", "Helvetica"},
        {"font-style=\"oblique\"", "Helvetica-Oblique"},
        {"font-weight=\"bold\"", "Helvetica-Bold"},
        {"font-weight=\"bold\" font-style=\"oblique\"", "Helvetica-BoldOblique"},
        {"font-weight=\"300\"", "Helvetica-Light"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes);
        document = DLDocument::document();
        delegate = RecordingDelegate();
        imported.reset();
        const QByteArray body =
            QByteArray("<text x=\"10\" y=\"30\" font-size=\"12\" ") + c.attributes + ">Hello</text>";
        const auto result = graphics(svg(body.constData()));
        ASSERT_EQ(result.size(), 1u) << delegate.messages.join('\n').toStdString();
        auto label = std::dynamic_pointer_cast<DLRectangle>(result.front());
        ASSERT_TRUE(label);
        ASSERT_TRUE(label->font());
        EXPECT_EQ(label->font()->fontName(), QString::fromLatin1(c.fontName));
    }
}

// A label's box is made for its text. Written with the two decimals that
// generated code (and the drawing program an image export runs) gives a
// frame, the box must still hold the text on one line: a box exactly as wide
// as the text broke its last word onto a second line whenever the width was
// rounded down.
TEST_F(SVGImport, ALabelsTextStaysOnOneLineAtTheWidthCodeWritesForIt)
{
    const char* const texts[] = {"Hello SVG", "Hello, World!", "Drawlume", "iiiWWW", "A label of several words"};
    for (const char* fontSize : {"11", "17", "24", "31"}) {
        for (const char* words : texts) {
            SCOPED_TRACE(std::string(words) + " at " + fontSize);
            document = DLDocument::document();
            delegate = RecordingDelegate();
            imported.reset();
            const QByteArray body = QByteArray("<text x=\"10\" y=\"40\" font-size=\"") + fontSize + "\">" + words
                                    + "</text>";
            const auto result = graphics(svg(body.constData(), "width=\"400\" height=\"100\""));
            ASSERT_EQ(result.size(), 1u) << delegate.messages.join('\n').toStdString();
            auto label = std::dynamic_pointer_cast<DLRectangle>(result.front());
            ASSERT_TRUE(label);
            const double written = std::round(label->width() * 100) / 100 - 2 * label->textInsetHorizontal();
            const platform::TextLayout layout(label->attributedString(), written);
            EXPECT_EQ(layout.lineFragments().size(), 1u) << "width " << label->width();
        }
    }
}

TEST_F(SVGImport, ARadialGradientStartsAtItsFocusAndEndsAtItsCentre)
{
    const auto result = graphics(svg("<defs><radialGradient id=\"glow\" gradientUnits=\"userSpaceOnUse\" cx=\"50\" "
                                     "cy=\"50\" r=\"40\" fx=\"30\" fy=\"40\"><stop offset=\"0\" stop-color=\"white\"/>"
                                     "<stop offset=\"1\" stop-color=\"black\"/></radialGradient></defs>"
                                     "<rect x=\"0\" y=\"0\" width=\"100\" height=\"100\" fill=\"url(#glow)\"/>"));
    ASSERT_EQ(result.size(), 1u);
    auto rectangle = std::dynamic_pointer_cast<DLRectangle>(result.front());
    ASSERT_TRUE(rectangle);
    auto gradient = std::dynamic_pointer_cast<DLGradient>(rectangle->fill());
    ASSERT_TRUE(gradient) << "the fill is the library gradient";
    EXPECT_EQ(gradient->name(), QStringLiteral("glow"));
    EXPECT_EQ(rectangle->fillGradientType(), 1);
    EXPECT_DOUBLE_EQ(rectangle->fillGradientStartRadius(), 0);
    EXPECT_DOUBLE_EQ(rectangle->fillGradientEndRadius(), 40);
    // Relative to the centre of the 100 × 100 rectangle, y up: the centre
    // (50, 50) is the origin, the focus (30, 40) lies left and above it.
    EXPECT_NEAR(rectangle->fillGradientEndCenter().x, 0, 1e-9);
    EXPECT_NEAR(rectangle->fillGradientEndCenter().y, 0, 1e-9);
    EXPECT_NEAR(rectangle->fillGradientStartCenter().x, -20, 1e-9);
    EXPECT_NEAR(std::abs(rectangle->fillGradientStartCenter().y), 10, 1e-9);
}

TEST_F(SVGImport, GradientStopsKeepTheFilesColours)
{
    const auto result = graphics(svg("<defs><linearGradient id=\"g\"><stop offset=\"0\" stop-color=\"#ff0000\"/>"
                                     "<stop offset=\"1\" stop-color=\"#0000ff\"/></linearGradient></defs>"
                                     "<rect width=\"50\" height=\"50\" fill=\"url(#g)\"/>"));
    ASSERT_EQ(result.size(), 1u);
    auto gradient = std::dynamic_pointer_cast<DLGradient>(std::dynamic_pointer_cast<DLRectangle>(result.front())->fill());
    ASSERT_TRUE(gradient);
    const auto colors = gradient->colors();
    ASSERT_EQ(colors.size(), 2u);
    const platform::RGBA first = colors.front()->nsColor().srgbComponents();
    const platform::RGBA last = colors.back()->nsColor().srgbComponents();
    EXPECT_NEAR(first.red, 1, 1e-6);
    EXPECT_NEAR(first.green, 0, 1e-6);
    EXPECT_NEAR(first.blue, 0, 1e-6);
    EXPECT_NEAR(last.red, 0, 1e-6);
    EXPECT_NEAR(last.blue, 1, 1e-6);
}

// The members of each open group join it as one run: nesting and order
// must come out as the file has them, one undo step takes the import back
// and redo brings the same tree; a cancel with groups still open leaves
// the document as it was, without a complaint.
TEST_F(SVGImport, NestedGroupsKeepTheirMembersThroughUndoRedoAndCancel)
{
    const QByteArray file =
        svg("<g id=\"outer\"><rect id=\"r1\" x=\"1\" y=\"1\" width=\"5\" height=\"5\"/>"
            "<g id=\"inner\"><circle id=\"c1\" cx=\"20\" cy=\"20\" r=\"4\"/>"
            "<path id=\"p1\" d=\"M30 30 L40 32 L35 45 Z\"/></g>"
            "<rect id=\"r2\" x=\"50\" y=\"5\" width=\"8\" height=\"3\"/></g>"
            "<rect id=\"r3\" x=\"60\" y=\"60\" width=\"9\" height=\"9\"/>");
    // Names in depth-first order, a group's members in brackets.
    std::function<QString(const std::vector<std::shared_ptr<DLGraphic>>&)> tree =
        [&](const std::vector<std::shared_ptr<DLGraphic>>& members) {
            QStringList names;
            for (const auto& graphic : members) {
                QString name = graphic->name();
                if (auto group = std::dynamic_pointer_cast<DLGroup>(graphic))
                    name += u'[' + tree(group->shapesAndGroups()) + u']';
                names << name;
            }
            return names.join(u' ');
        };
    const QString expected = QStringLiteral("outer[r1 inner[c1 p1] r2] r3");
    {
        testsupport::LogCapture log;
        const size_t canvasesBefore = document->allCanvases().size();
        const auto result = graphics(file);
        ASSERT_TRUE(imported) << delegate.messages.join('\n').toStdString();
        EXPECT_EQ(tree(result), expected);
        DLUndoManager& undoManager = document->undoManager();
        EXPECT_EQ(undoManager.undoActionName(), QStringLiteral("Import"));
        undoManager.undo();
        EXPECT_EQ(document->allCanvases().size(), canvasesBefore);
        undoManager.redo();
        ASSERT_EQ(document->allCanvases().size(), canvasesBefore + 1);
        EXPECT_EQ(tree(imported->rootGroup()->shapesAndGroups()), expected);
        EXPECT_TRUE(log.lines.isEmpty()) << log.lines.join('\n').toStdString();
    }
    // Cancelled at each entry in turn, inside one group, two or none.
    for (int question = 2; question <= 9; ++question) {
        SCOPED_TRACE(question);
        testsupport::LogCapture log;
        document = DLDocument::document();
        delegate = RecordingDelegate();
        imported.reset();
        const size_t canvasesBefore = document->allCanvases().size();
        delegate.cancelAtQuestion = question;
        run(file);
        EXPECT_TRUE(delegate.messages.contains(QStringLiteral("cancelled")));
        EXPECT_EQ(document->allCanvases().size(), canvasesBefore);
        EXPECT_TRUE(log.lines.isEmpty()) << log.lines.join('\n').toStdString();
    }
}

TEST_F(SVGImport, AClipOutlineIsAMemberOfItsGroupAndItsClip)
{
    const auto result = graphics(svg("<defs><clipPath id=\"c\"><rect x=\"10\" y=\"10\" width=\"30\" height=\"30\"/>"
                                     "</clipPath></defs><g clip-path=\"url(#c)\"><rect x=\"0\" y=\"0\" width=\"50\" "
                                     "height=\"50\" fill=\"red\"/></g>"));
    std::shared_ptr<DLGroup> clipped;
    std::function<void(const std::vector<std::shared_ptr<DLGraphic>>&)> find =
        [&](const std::vector<std::shared_ptr<DLGraphic>>& members) {
            for (const auto& graphic : members)
                if (auto group = std::dynamic_pointer_cast<DLGroup>(graphic)) {
                    if (group->clip())
                        clipped = group;
                    find(group->shapesAndGroups());
                }
        };
    find(result);
    ASSERT_TRUE(clipped) << delegate.messages.join('\n').toStdString();
    const auto members = clipped->shapesAndGroups();
    EXPECT_NE(std::find(members.begin(), members.end(), clipped->clip()), members.end());
    const platform::Rect clipRect = clipped->clip()->rectInCanvasSpace();
    EXPECT_NEAR(clipRect.origin.x, 10, 1e-9);
    EXPECT_NEAR(clipRect.size.width, 30, 1e-9);
}

TEST_F(SVGImport, UnsupportedEntriesGiveOneWarning)
{
    auto importer = run(svg("<rect x=\"1\" y=\"1\" width=\"5\" height=\"5\"/>"));
    ASSERT_TRUE(importer);
    for (int i = 0; i < 3; ++i)
        importer->reportUnsupportedDictionary({});
    int unsupported = 0;
    for (const auto& issue : importer->issues())
        if (issue.type() == QStringLiteral("Unsupported Feature")) {
            ++unsupported;
            EXPECT_EQ(issue.message(), QStringLiteral("Some SVG features are not supported."));
            EXPECT_EQ(issue.level(), DLImportIssue::warningLevel);
        }
    EXPECT_EQ(unsupported, 1);
}

TEST_F(SVGImport, UnreadableXMLFailsAndBuildsNothing)
{
    const size_t canvasesBefore = document->allCanvases().size();
    run(QByteArray("<svg><rect"));
    ASSERT_EQ(delegate.failedIssues.size(), 1u) << delegate.messages.join('\n').toStdString();
    EXPECT_EQ(delegate.failedIssues.front().message(), QStringLiteral("Could not parse SVG file."));
    EXPECT_TRUE(delegate.failedIssues.front().isFatal());
    EXPECT_EQ(document->allCanvases().size(), canvasesBefore);
}

TEST_F(SVGImport, TheTitleElementNamesTheImport)
{
    run(svg("<title>Sunrise</title><rect x=\"1\" y=\"1\" width=\"5\" height=\"5\"/>"));
    ASSERT_TRUE(imported);
    EXPECT_TRUE(delegate.messages.contains(QStringLiteral("begin SVG Image|Sunrise")))
        << delegate.messages.join('\n').toStdString();
    EXPECT_TRUE(imported->name().startsWith(QStringLiteral("Sunrise"))) << imported->name().toStdString();
}

TEST_F(SVGImport, CancellingBetweenEntriesUndoesTheImport)
{
    const size_t canvasesBefore = document->allCanvases().size();
    delegate.cancelAtQuestion = 3;
    run(svg("<rect x=\"1\" y=\"1\" width=\"5\" height=\"5\"/><rect x=\"10\" y=\"1\" width=\"5\" height=\"5\"/>"
            "<rect x=\"20\" y=\"1\" width=\"5\" height=\"5\"/><rect x=\"30\" y=\"1\" width=\"5\" height=\"5\"/>"));
    EXPECT_TRUE(delegate.messages.contains(QStringLiteral("cancelled"))) << delegate.messages.join('\n').toStdString();
    EXPECT_EQ(document->allCanvases().size(), canvasesBefore);
}

// What the import leaves out on purpose (the README lists it): a dashed
// stroke comes in solid, and an element not displayed or not visible is
// drawn like any other.
TEST_F(SVGImport, DashesAndHidingAreNotRead)
{
    struct Case {
        const char* what;
        const char* body;
    };
    const Case cases[] = {
        {"dash attributes", "<path d=\"M0 10 H90\" stroke=\"red\" stroke-dasharray=\"10 5\" stroke-dashoffset=\"3\"/>"},
        {"a dash style rule", "<style>.d { stroke: red; stroke-dasharray: 6,2 }</style><path class=\"d\" d=\"M0 10 H90\"/>"},
        {"visibility hidden", "<path d=\"M0 10 H90\" stroke=\"red\" style=\"visibility:hidden\"/>"},
        {"display none", "<path d=\"M0 10 H90\" stroke=\"red\" display=\"none\"/>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        delegate = RecordingDelegate();
        imported.reset();
        const auto result = graphics(svg(c.body));
        ASSERT_EQ(result.size(), 1u) << delegate.messages.join('\n').toStdString();
        const auto path = std::dynamic_pointer_cast<DLPathGraphic>(result.front());
        ASSERT_TRUE(path);
        EXPECT_FALSE(path->hasStrokePattern());
        EXPECT_FALSE(path->isHidden());
    }
}

// Seven levels of groups that each use the one below ten times draw the
// element at the bottom ten million times from a file of a few kilobytes.
// The reader counts the graphics and path segments as it goes and stops at
// the import's bounds: the import fails naming the bound, and the document
// is as it was (the crafted files are the SVG fuzz target's seeds).
TEST_F(SVGImport, ReferencesThatMultiplyElementsFailAtTheImportsBoundsNamingThem)
{
    DLImportLimits limits = DLImportLimits::current();
    const DLImportLimits saved = limits;
    limits.maximumGraphicCount = 2000;
    limits.maximumPathSegments = 40000;
    DLImportLimits::setCurrent(limits);
    platform::ScopeGuard restore([&] { DLImportLimits::setCurrent(saved); });
    struct Case {
        const char* file;
        const char* message;
    };
    const Case cases[] = {
        // A 400-segment path: the segments' bound comes first.
        {"use-fanout-path.svg", "The file's paths hold more than 40000 segments, the most one import takes."},
        {"use-fanout-rect.svg", "The file draws more than 2000 graphics, the most one import takes."},
        {"use-fanout-text.svg", "The file draws more than 2000 graphics, the most one import takes."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        QFile file(testsupport::fixturePath(QStringLiteral("svg/hostile/") + QString::fromLatin1(c.file)));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        SVGImporter reader;
        const auto list = reader.parseXMLData(bytes);
        ASSERT_TRUE(list);
        ASSERT_TRUE(reader.failure());
        EXPECT_EQ(*reader.failure(), QString::fromUtf8(c.message));
        // Cut short at the bound: a group's two markers and a drawn element at most per graphic.
        EXPECT_LE(list->size(), size_t(3 * limits.maximumGraphicCount));

        delegate = RecordingDelegate();
        imported.reset();
        run(bytes);
        ASSERT_EQ(delegate.failedIssues.size(), 1u) << delegate.messages.join('|').toStdString();
        EXPECT_EQ(delegate.failedIssues.front().message(), QString::fromUtf8(c.message));
        EXPECT_EQ(document->allCanvases().size(), 1u) << "the failed import is undone";
    }
}
