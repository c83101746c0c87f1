/*
 * Checks how the graphics states of PDF content inherit from their parents, copy, restore, take
 * values from external state dictionaries and turn text settings into page units. Most tests build
 * a one-page document and either drive an unscanned content object by hand or scan the page's
 * operators and inspect the layer tree. Pushing and popping go through the content, which also
 * keeps the list of open groups, so restoring a state is checked on both.
 */
#include "import/DLPDFContent.h"
#include "import/DLPDFGraphicsState.h"
#include "import/DLPDFLayer.h"

#include "import/PDFContentTestSupport.h"
#include "import/PDFImportTestSupport.h"

#include "platform/Assert.h"

#include <gtest/gtest.h>

namespace {

// Makes content without scanning it, so its graphics state is still the initial one. The page is a
// raw pointer owned by file.document, so `file` has to outlive the content's use of the page.
std::shared_ptr<DLPDFContent> freshContent(const pdfcontenttest::PageFile& file)
{
    return DLPDFContent::contentWithPage(file.page);
}

} // namespace

// A pushed state starts from its parent's values, but later changes stay in the pushed state.
TEST(DLPDFGraphicsState, PushedStateInheritsAndOwnsItsValues)
{
    auto file = pdfcontenttest::pageWithContent("");
    ASSERT_TRUE(file.page);
    auto content = freshContent(file);
    auto parent = content->graphicsState();
    EXPECT_EQ(parent->groupLayer(), content->rootGroupLayer());
    auto clip = DLPDFBezierLayer::layer();
    parent->setClip(clip);

    auto pushed = DLPDFGraphicsState::graphicStateWithParent(parent);
    EXPECT_EQ(pushed->parent(), parent);
    EXPECT_EQ(pushed->depth(), 1u);
    // clip() tells only of a clip set on this very state. finalizeClip() falls back to the
    // parent's, which is why the pushed state still yields `clip`.
    EXPECT_FALSE(pushed->clip());
    EXPECT_EQ(pushed->finalizeClip(), clip);
    EXPECT_EQ(pushed->groupLayer(), parent->groupLayer());

    pushed->setLineWidth(7);
    pushed->fill().setOpacity(0.5);
    pushed->mutableTransform().prepend(platform::AffineTransform::scaling(3, 3));
    pushed->text().setLeading(4);
    // The parent still has its initial values: width 1, opacity 1, the identity transform and
    // leading 0.
    EXPECT_EQ(parent->lineWidth(), 1);
    EXPECT_EQ(parent->fill().opacity(), 1);
    EXPECT_EQ(parent->transform(), platform::AffineTransform());
    EXPECT_EQ(parent->text().leading(), 0);

    // A copy keeps the parent, depth, clip and group; its values are its own.
    auto copy = pushed->copy();
    EXPECT_EQ(copy->parent(), parent);
    EXPECT_EQ(copy->depth(), 1u);
    EXPECT_EQ(copy->lineWidth(), 7);
    copy->setLineWidth(2);
    EXPECT_EQ(pushed->lineWidth(), 7);

    // Restoring returns to the parent and closes the groups opened since.
    content->pushGraphicsState();
    // Path, layer and group are added after the push, so that the pop has something to close. The
    // group just begun makes two open groups together with the one open from the start, and
    // popping leaves one.
    content->currentPath().appendBezierPathWithRect(platform::Rect(0, 0, 5, 5));
    content->addLayer(DLPDFBezierLayer::layer());
    content->beginGroupWithClip(DLPDFBezierLayer::layer());
    EXPECT_EQ(content->nestedGroups().size(), 2u);
    content->popGraphicsState();
    EXPECT_EQ(content->graphicsState(), parent);
    EXPECT_EQ(content->nestedGroups().size(), 1u);
}

TEST(DLPDFGraphicsState, ExternalGraphicsStatesApplyAndDescribe)
{
    using platform::Value;
    using platform::ValueArray;
    using platform::ValueDictionary;
    // One dictionary, the text that loading it must return, and a look at the resulting state. A
    // null `check` means that only the text is compared.
    struct Case {
        const char* name;
        ValueDictionary dictionary;
        QString description;
        std::function<void(const DLPDFGraphicsState&)> check;
    };
    // The description names just the entries that were understood, in an order of its own: LW
    // comes before ca although the case lists ca first. An entry of the wrong kind, such as a name
    // for LW, is left out and the state keeps its value.
    const Case cases[] = {
        {"blend array skips Compatible",
         {{QStringLiteral("BM"), ValueArray{QStringLiteral("Compatible"), QStringLiteral("Multiply")}}},
         QStringLiteral("Blend Mode: Multiply"),
         [](const DLPDFGraphicsState& s) { EXPECT_EQ(s.blendMode(), 1); }},
        {"blend array of Compatible alone", {{QStringLiteral("BM"), ValueArray{QStringLiteral("Compatible")}}}, QString(),
         [](const DLPDFGraphicsState& s) { EXPECT_EQ(s.blendMode(), 0); }},
        {"soft and hard light keep the drawing layer's codes", {{QStringLiteral("BM"), QStringLiteral("HardLight")}},
         QStringLiteral("Blend Mode: HardLight"), [](const DLPDFGraphicsState& s) { EXPECT_EQ(s.blendMode(), 9); }},
        {"width and fill alpha in the fixed order",
         {{QStringLiteral("ca"), 0.5}, {QStringLiteral("LW"), qint64(2)}},
         QStringLiteral("Line Width: 2, Fill Alpha: 0.5"),
         [](const DLPDFGraphicsState& s) {
             EXPECT_EQ(s.lineWidth(), 2);
             EXPECT_EQ(s.fill().opacity(), 0.5);
             EXPECT_EQ(s.stroke().opacity(), 1);
         }},
        {"negative zero", {{QStringLiteral("LW"), -0.0}}, QStringLiteral("Line Width: 0"), nullptr},
        {"dash", {{QStringLiteral("D"), ValueArray{ValueArray{qint64(3), qint64(1)}, qint64(0)}}},
         QStringLiteral("[3, 1] from 0"),
         [](const DLPDFGraphicsState& s) {
             EXPECT_EQ(s.dashPattern(), (std::vector<double>{3, 1}));
             EXPECT_EQ(s.dashPhase(), 0);
         }},
        {"caps, joins and unknown codes",
         {{QStringLiteral("LC"), qint64(1)}, {QStringLiteral("LJ"), qint64(7)}, {QStringLiteral("ML"), qint64(4)}},
         QStringLiteral("Line Cap: Round, Line Join: ?, Miter Limit: 4"),
         [](const DLPDFGraphicsState& s) {
             EXPECT_EQ(s.lineCap(), 1u);
             // An unknown join code is stored as it is, though the description shows it as "?".
             EXPECT_EQ(s.lineJoin(), 7u);
         }},
        {"wrong kinds are skipped", {{QStringLiteral("LW"), QStringLiteral("wide")}, {QStringLiteral("CA"), qint64(0)}},
         QStringLiteral("Stroke Alpha: 0"), [](const DLPDFGraphicsState& s) { EXPECT_EQ(s.lineWidth(), 1); }},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // Each case gets a document and content of its own, so no value carries over from the case
        // before.
        auto file = pdfcontenttest::pageWithContent("");
        ASSERT_TRUE(file.page);
        auto content = freshContent(file);
        // Loading both changes the current state and returns the description, so it has to run
        // before `check`.
        EXPECT_EQ(content->loadExternalGraphicsState(testCase.dictionary), testCase.description);
        if (testCase.check)
            testCase.check(*content->graphicsState());
    }
    // SoftLight is 8 and HardLight 9, the reverse of their order in the PDF standard's table. An
    // unknown name falls back to 0, as an array of Compatible alone does.
    EXPECT_EQ(DLPDFGraphicsState::blendModeForName(QStringLiteral("SoftLight")), 8);
    EXPECT_EQ(DLPDFGraphicsState::blendModeForName(QStringLiteral("Luminosity")), 15);
    EXPECT_EQ(DLPDFGraphicsState::blendModeForName(QStringLiteral("Fancy")), 0);
}

TEST(DLPDFGraphicsState, SoftMaskNoneEndsTheMask)
{
    // An alpha mask from a form, then /None: the later layers are outside the masked group.
    auto file = pdfcontenttest::pageWithContent(
        "/M gs 0 0 5 5 re f /N gs 0 0 6 6 re f",
        "/ExtGState << /M << /SMask << /S /Alpha /G 5 0 R /TR /Identity >> >> /N << /SMask /None >> >>",
        {testsupport::pdfStream("/Subtype /Form /BBox [0 0 10 10]", "0 0 10 10 re f")});
    ASSERT_TRUE(file.page);
    auto content = pdfcontenttest::scanned(file);
    EXPECT_TRUE(file.page->issues().empty());
    const auto& root = content->rootGroupLayer();
    ASSERT_EQ(root->sublayers().size(), 2u);
    auto masked = pdfcontenttest::groupAt(root, 0);
    auto unmasked = pdfcontenttest::groupAt(root, 1);
    ASSERT_TRUE(masked && unmasked);
    ASSERT_TRUE(masked->mask());
    // The mask is a layer tree of its own, holding the form's one path. pathLayers walks sublayers
    // and not masks, so the count of 1 for the masked group below is the 5 by 5 rectangle alone.
    EXPECT_EQ(pdfcontenttest::pathLayers(masked->mask()).size(), 1u);
    EXPECT_EQ(pdfcontenttest::pathLayers(masked).size(), 1u);
    EXPECT_FALSE(unmasked->mask());
    EXPECT_EQ(pdfcontenttest::pathLayers(unmasked).size(), 1u);
}

// A Q without its q throws a PreconditionFailure out of the scan. In the first case it stands on
// the page itself, in the second inside a form, where it would undo a state that belongs to the
// content drawing the form.
TEST(DLPDFGraphicsState, UnbalancedRestoreFailsTheImport)
{
    struct Case {
        const char* content;
        QString condition;
    };
    const Case cases[] = {
        {"Q 0 0 5 5 re f", QStringLiteral("These need to be group for every Graphics State.")},
        {"/Fm Do", QStringLiteral("This group is in parent content.")},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.content);
        auto file = pdfcontenttest::pageWithContent(
            testCase.content, "/XObject << /Fm 5 0 R >>",
            {testsupport::pdfStream("/Subtype /Form /BBox [0 0 10 10]", "Q 0 0 1 1 re f")});
        ASSERT_TRUE(file.page);
        try {
            (void)pdfcontenttest::scanned(file);
            ADD_FAILURE() << "no failure";
        } catch (const platform::PreconditionFailure& failure) {
            // Comparing the condition's text makes sure that the expected check failed and not
            // some other one.
            EXPECT_EQ(failure.condition(), testCase.condition);
        }
    }
}

TEST(DLPDFGraphicsState, FinalizedTextStateIsInPageUnits)
{
    DLPDFGraphicsState state;
    state.text().setFont(platform::Font::systemFont(12));
    state.text().setBaselineTransform(platform::AffineTransform::scaling(2, 2));
    state.text().setLeading(1.5);
    state.text().setWordSpacing(0.5);
    state.mutableTransform() = platform::AffineTransform::translation(10, 20);
    const DLPDFTextState finalized = state.finalizeTextState();
    // The baseline's scale moves into the font size, 12 times 2 giving 24, and the baseline
    // transform keeps only the position. Leading and word spacing are multiplied by the same size:
    // 1.5 becomes 36 and 0.5 becomes 12.
    EXPECT_EQ(finalized.fontSize(), 24);
    ASSERT_TRUE(finalized.font());
    EXPECT_EQ(finalized.font()->pointSize(), 24);
    EXPECT_EQ(finalized.leading(), 1.5 * 24);
    EXPECT_EQ(finalized.wordSpacing(), 0.5 * 24);
    EXPECT_EQ(finalized.baselineTransform(), platform::AffineTransform::translation(10, 20));

    // Size 1 under a text matrix scaling by 12: 12 points, though the
    // platform's fonts would raise a size of 1.
    auto file = pdfcontenttest::pageWithContent("BT /F1 1 Tf 12 0 0 12 30 40 Tm probe ET");
    ASSERT_TRUE(file.page);
    // Stays empty if the probe never runs, which the assertion after the scan would show. The
    // state is finalized inside the callback, while the text object is still open.
    std::optional<DLPDFTextState> seen;
    pdfcontenttest::scannedWithProbe(file, [&](DLPDFContent& c) { seen = c.graphicsState()->finalizeTextState(); });
    ASSERT_TRUE(seen);
    // The page has no resources to resolve F1 in, so size and position are checked here and the
    // font is not.
    EXPECT_EQ(seen->fontSize(), 12);
    EXPECT_EQ(seen->baselineTransform(), platform::AffineTransform::translation(30, 40));
}
