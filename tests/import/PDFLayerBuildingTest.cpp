/*
 * Checks how page content becomes a tree of layers. Some tests scan a short content stream and
 * inspect the tree under the root group; others drive a content object by hand to reach states a
 * stream would hide. Painted paths land in the innermost open group, and clips and blend modes add
 * groups around what follows. The graphics state, the stack of nested groups and the stack of
 * marks are shared by these steps, so the order of operators decides where a layer ends up.
 */
#include "import/DLPDFContent.h"
#include "import/DLPDFLayer.h"

#include "import/PDFContentTestSupport.h"
#include "import/PDFImportTestSupport.h"

#include "platform/Assert.h"

#include <gtest/gtest.h>

namespace {

using pdfcontenttest::groupAt;
using pdfcontenttest::pageWithContent;

// The square starts at the origin and carries no clip or shadow set here, so tests can compare the
// returned pointer itself to see where a layer went.
std::shared_ptr<DLPDFBezierLayer> rectangleLayer(double side)
{
    auto layer = DLPDFBezierLayer::layer();
    layer->setBezierPath(platform::BezierPath::bezierPathWithRect(platform::Rect(0, 0, side, side)));
    return layer;
}

} // namespace

TEST(DLPDFLayerBuilding, FinalizedPathCarriesTheStrokeSettingsInPageSpace)
{
    auto file = pageWithContent("");
    ASSERT_TRUE(file.page);
    struct Case {
        std::vector<double> dash;
        std::vector<double> expected;
    };
    // A single length serves as both dash and gap, so {3} becomes {3, 3}. An empty pattern stays
    // empty, meaning a solid line.
    const Case cases[] = {{{}, {}}, {{3}, {3, 3}}, {{2, 4, 6}, {2, 4}}};
    for (const Case& testCase : cases) {
        auto content = DLPDFContent::contentWithPage(file.page);
        DLPDFGraphicsState& state = *content->graphicsState();
        // The scale is set before the path is built. With factor 2 the line width 1.5 comes out as
        // 3, and the points (1, 1) and (3, 1) land on (2, 2) and (6, 2), which gives bounds of
        // width 4 and height 0.
        state.mutableTransform() = platform::AffineTransform::scaling(2, 2);
        state.setLineWidth(1.5);
        state.setMiterLimit(10);
        state.setDashPattern(testCase.dash);
        state.setDashPhase(1);
        content->currentPath().moveToPoint({1, 1});
        content->currentPath().lineToPoint({3, 1});
        const std::optional<platform::BezierPath> path = content->finalizeCurrentPathAndDiscard(true);
        ASSERT_TRUE(path);
        EXPECT_EQ(path->lineWidth(), 3);
        EXPECT_EQ(path->miterLimit(), 20);
        EXPECT_EQ(path->lineDashPattern(), testCase.expected);
        EXPECT_EQ(path->bounds(), platform::Rect(2, 2, 4, 0));
        // Passing true drops the path once it is returned, so the next one starts from nothing.
        EXPECT_FALSE(content->isCurrentPathDefined());
    }
    auto content = DLPDFContent::contentWithPage(file.page);
    // Finalizing needs a defined path. Merely asking for the current path defines an empty one,
    // after which the call no longer throws but returns no value, and with false the empty path
    // stays in place.
    EXPECT_THROW((void)content->finalizeCurrentPathAndDiscard(true), platform::PreconditionFailure);
    (void)content->currentPath();
    EXPECT_FALSE(content->finalizeCurrentPathAndDiscard(false));
    EXPECT_TRUE(content->isCurrentPathDefined());
}

TEST(DLPDFLayerBuilding, ClipsOpenNestedGroups)
{
    // A first clip on a fresh page: the root carries the crop box, so a group opens under it.
    {
        // W marks the rectangle as a clip and n ends the path without painting it. The clipped
        // group therefore holds just the 5 by 5 fill, and the clip path has line width 0 because
        // it is never stroked.
        auto file = pageWithContent("0 0 50 50 re W n 0 0 5 5 re f");
        ASSERT_TRUE(file.page);
        auto content = pdfcontenttest::scanned(file);
        const auto& root = content->rootGroupLayer();
        ASSERT_TRUE(root->clip());
        auto clipped = groupAt(root, 0);
        ASSERT_TRUE(clipped);
        auto clip = std::dynamic_pointer_cast<DLPDFBezierLayer>(clipped->clip());
        ASSERT_TRUE(clip);
        EXPECT_EQ(clip->bezierPath().bounds(), platform::Rect(0, 0, 50, 50));
        EXPECT_EQ(clip->bezierPath().lineWidth(), 0);
        EXPECT_EQ(clipped->sublayers().size(), 1u);
    }
    // Two clips in one state: the second group inside the first, each with its own clip.
    {
        auto file = pageWithContent("0 0 50 50 re W n 0 0 5 5 re f 10 10 20 20 re W* n 0 0 6 6 re f");
        ASSERT_TRUE(file.page);
        auto content = pdfcontenttest::scanned(file);
        auto first = groupAt(content->rootGroupLayer(), 0);
        ASSERT_TRUE(first);
        // The two sublayers are the 5 by 5 fill and the group opened by the second clip, in
        // painting order. No q or Q restores the state in between, so the first group is still
        // open when the second clip arrives.
        ASSERT_EQ(first->sublayers().size(), 2u);
        auto second = groupAt(first, 1);
        ASSERT_TRUE(second);
        ASSERT_TRUE(second->clip());
        EXPECT_EQ(std::dynamic_pointer_cast<DLPDFBezierLayer>(second->clip())->bezierPath().windingRule(),
                  platform::WindingRule::EvenOdd);
        EXPECT_NE(second->clip(), first->clip());
        // The root counts too: root, first and second are all still open at the end of the stream.
        EXPECT_EQ(content->nestedGroups().size(), 3u);
    }
    // A group without sublayers or clip takes the clip itself.
    {
        auto file = pageWithContent("");
        ASSERT_TRUE(file.page);
        auto content = DLPDFContent::contentWithPage(file.page);
        auto clip = rectangleLayer(5);
        // With the clip placed on the root no group is pushed, so the stack keeps its single
        // entry, yet the graphics state must still report the clip.
        content->beginGroupWithClip(clip);
        EXPECT_EQ(content->rootGroupLayer()->clip(), clip);
        EXPECT_EQ(content->nestedGroups().size(), 1u);
        EXPECT_EQ(content->graphicsState()->clip(), clip);
    }
}

TEST(DLPDFLayerBuilding, BlendModesWrapWhatIsInserted)
{
    // Multiply is set once, before both the first fill and the clip, and shows up as mode 1 on the
    // wrappers.
    auto file = pageWithContent("/Mul gs 0 0 5 5 re f 0 0 50 50 re W n 0 0 6 6 re f", "/ExtGState << /Mul << /BM /Multiply >> >>");
    ASSERT_TRUE(file.page);
    auto content = pdfcontenttest::scanned(file);
    const auto& root = content->rootGroupLayer();
    ASSERT_EQ(root->sublayers().size(), 2u);
    // The painted path alone in a wrapper of the blend mode.
    auto wrapper = groupAt(root, 0);
    ASSERT_TRUE(wrapper);
    EXPECT_EQ(wrapper->blendMode(), 1);
    ASSERT_EQ(wrapper->sublayers().size(), 1u);
    // The mode sits on the wrapper alone; repeating it on the path would apply it a second time
    // inside the group.
    EXPECT_EQ(wrapper->sublayers()[0]->blendMode(), 0);
    EXPECT_TRUE(std::dynamic_pointer_cast<DLPDFBezierLayer>(wrapper->sublayers()[0]));
    // The clip's group in a wrapper of the blend mode; what is painted inside has mode 0.
    auto clipWrapper = groupAt(root, 1);
    ASSERT_TRUE(clipWrapper);
    EXPECT_EQ(clipWrapper->blendMode(), 1);
    auto clipped = groupAt(clipWrapper, 0);
    ASSERT_TRUE(clipped);
    EXPECT_TRUE(clipped->clip());
    ASSERT_EQ(clipped->sublayers().size(), 1u);
    EXPECT_TRUE(std::dynamic_pointer_cast<DLPDFBezierLayer>(clipped->sublayers()[0]));
    // Opening the clip's wrapper resets the state to mode 0. Without that the 6 by 6 fill would
    // get a wrapper of its own and be blended twice.
    EXPECT_EQ(content->graphicsState()->blendMode(), 0);
}

TEST(DLPDFLayerBuilding, ShadowMarksAndPlaceholders)
{
    // The fourth number of the color is read as alpha, which is why 0.5 is expected below although
    // DeviceRGB has three components.
    const QByteArray shadowStyle = "<< /Type /PropertyList /Style << /Type /Style /Subtype /Shadow /Color [0 0 0 0.5] "
                                   "/ColorSpace /DeviceRGB /Radius 3 /Offset [2 -2] >> >>";
    // The 9 by 9 fill stands inside the nested content mark, the 5 by 5 one only inside the shadow
    // mark, and the 6 by 6 one after both have ended. The later marks each break one rule: an
    // unsupported subtype, a wrong outer type and a wrong style type. The inline dictionary with
    // InnerShadow has no Type entries and still gets as far as the subtype check, so a missing
    // type is accepted.
    auto file = pageWithContent(
        "/AAPL:Style /S BDC /AAPL:StyleContent BMC 0 0 9 9 re f EMC 0 0 5 5 re f EMC 0 0 6 6 re f "
        "/AAPL:Style << /Style << /Subtype /InnerShadow >> >> BDC 0 0 7 7 re f EMC "
        "/AAPL:Style << /Type /Other /Style << /Subtype /Shadow >> >> BDC EMC "
        "/AAPL:Style << /Style << /Type /Paint /Subtype /Shadow >> >> BDC EMC /AAPL:Style BMC EMC",
        "/Properties << /S " + shadowStyle + " >>");
    ASSERT_TRUE(file.page);
    // The capture has to exist before the scan, since the messages are logged while the stream is
    // read.
    pdftest::LogCapture log;
    auto content = pdfcontenttest::scanned(file);
    const auto paths = pdfcontenttest::pathLayers(content->rootGroupLayer());
    // The placeholder's copy is left out; the shadow goes to what is painted in the mark only.
    ASSERT_EQ(paths.size(), 3u);
    EXPECT_EQ(paths[0]->bezierPath().bounds(), platform::Rect(0, 0, 5, 5));
    ASSERT_TRUE(paths[0]->shadow());
    EXPECT_EQ(paths[0]->shadow()->shadowBlurRadius(), 3);
    EXPECT_EQ(paths[0]->shadow()->shadowOffset(), (platform::Size{2, -2}));
    ASSERT_TRUE(paths[0]->shadow()->shadowColor());
    EXPECT_EQ(paths[0]->shadow()->shadowColor()->alphaComponent(), 0.5);
    // These are the 6 by 6 and 7 by 7 fills: one is painted after the shadow mark closed, the
    // other under a style that is reported and then ignored.
    EXPECT_FALSE(paths[1]->shadow());
    EXPECT_FALSE(paths[2]->shadow());
    EXPECT_EQ(log.count(QStringLiteral("PDF Import Error: Unsupported Apple Style subtype \u201CInnerShadow\u201D")), 1);
    EXPECT_EQ(log.count(QStringLiteral("PDF Import Error: Marked content has wrong Property List type \u201COther\u201D")), 1);
    EXPECT_EQ(log.count(QStringLiteral("PDF Import Error: Apple Style dictionary has wrong type \u201CPaint\u201D")), 1);
    // Marks with rejected styles are still pushed and popped, so each EMC finds its partner and no
    // shadow outlives its mark.
    EXPECT_TRUE(content->marks().empty());
    EXPECT_FALSE(content->shadow());

    // While a placeholder is built nothing is inserted, yet the last layer follows.
    auto fresh = DLPDFContent::contentWithPage(file.page);
    fresh->setIsBuildingShadowPlaceholder(true);
    auto layer = rectangleLayer(3);
    fresh->addLayer(layer);
    EXPECT_EQ(fresh->lastLayer(), layer);
    EXPECT_TRUE(fresh->rootGroupLayer()->sublayers().empty());
}

TEST(DLPDFLayerBuilding, MarksFormAChain)
{
    auto file = pageWithContent("");
    ASSERT_TRUE(file.page);
    auto content = DLPDFContent::contentWithPage(file.page);
    auto outer = content->beginMark(QStringLiteral("Outer"), std::nullopt);
    // A point mark takes the open mark as parent but is not pushed, so the stack stays at one
    // entry and Inner later hangs from Outer, not from Point.
    auto point = content->mark(QStringLiteral("Point"), std::nullopt);
    EXPECT_EQ(point->parent(), outer);
    EXPECT_EQ(content->marks().size(), 1u);
    auto inner = content->beginMark(QStringLiteral("Inner"), platform::ValueDictionary{{QStringLiteral("A"), qint64(1)}});
    EXPECT_EQ(inner->parent(), outer);
    // Marks close in reverse order of opening, and ending one on an empty stack returns null
    // instead of failing.
    EXPECT_EQ(content->endMark(), inner);
    EXPECT_EQ(content->endMark(), outer);
    EXPECT_EQ(content->endMark(), nullptr);
}
