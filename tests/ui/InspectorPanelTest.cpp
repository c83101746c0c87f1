// The inspector panel: which sections a selection shows (desk, style-class
// view, mixed graphics, Bézier editing, symbol parameters), the coalescing of
// refresh requests, focus across a layout, and edits made through the bound
// fields, pop-ups and segmented controls reaching the graphics with undo.

#include "app/AppTestSupport.h"
#include "export/DLCanvasExporter.h"
#include "model/graphics/DLBezier.h"
#include "model/graphics/DLFrame.h"
#include "model/graphics/DLGroup.h"
#include "model/graphics/DLOval.h"
#include "model/graphics/DLStar.h"
#include "model/graphics/DLRoundedRectangle.h"
#include "model/graphics/DLSymbol.h"
#include "model/library/DLColor.h"
#include "model/library/DLGradient.h"
#include "model/library/DLImage.h"
#include "model/library/DLLibrary.h"
#include "model/library/DLShadow.h"
#include "model/library/DLSymbolParameter.h"
#include "model/library/DLVariable.h"
#include "platform/Bitmap.h"
#include "platform/ui/PopUpButton.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"
#include "support/TestSupport.h"
#include "ui/colour/DLColorPreviews.h"
#include "ui/colour/DLGraphicColorTarget.h"
#include "ui/inspector/DLCanvasExportersController.h"
#include "ui/inspector/DLColorViewControllerInspector.h"
#include "ui/inspector/DLInspectorImageWell.h"
#include "ui/inspector/DLInspectorRowSpec.h"
#include "ui/inspector/DLInspectorSections.h"
#include "ui/inspector/DLInspectorView.h"
#include "ui/inspector/DLInspectorViewController.h"
#include "ui/inspector/DLLibraryPopUpButton.h"
#include "ui/inspector/DLTextField.h"
#include "ui/chrome/DLSegmentedCell.h"
#include "ui/chrome/DLStringButtonView.h"
#include "model/graphics/DLGraphicContext.h"
#include "platform/Menu.h"
#include "platform/ui/PopUpButton.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QToolButton>

#include <cmath>
#include <functional>
#include <set>

#include <gtest/gtest.h>

namespace {

// Gives each test a fresh document with its desk, first canvas and loaded inspector panel, then
// selects objects or works the panel's controls and checks the result in the model, in the
// controls and after undo. Model changes sit between beginChanges and endChanges, and the panel is
// read after the bracket has closed. Controls are found by section name and by the key they are
// bound to. Undo checks first close the automatic group, which separates the edit under test from
// the set-up before it. The later fixtures build on this one for symbols, canvas orientation and
// rows of choices.
class InspectorPanelTest : public DocumentTest {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        document = newDocument();
        desk = document->selectedDesk();
        canvas = document->allCanvases().front();
        // The panel gets its document before its view is loaded. From here on the tests count on
        // loaded section views, since field() and choicePopUp() answer null for a section without
        // one.
        panel = std::make_shared<DLInspectorViewController>();
        panel->setDocument(document);
        panel->loadView();
    }
    void TearDown() override
    {
        // The panel is released first so that it is gone before the base fixture takes its own
        // state down.
        panel.reset();
        DocumentTest::TearDown();
    }

    // Puts the Bézier into point editing with exactly these points selected.
    void editPointsSelecting(const std::shared_ptr<DLBezier>& bezier, const std::vector<qint64>& indexes)
    {
        canvas->beginChanges();
        bezier->setIsBeingEdited(true);
        // The point selection is part of the path, so a copy receives the records and is then set
        // on the Bézier as a whole. Setting it replaces the earlier selection, which is why a
        // caller can go from points {0, 1} to {0} with one more call.
        auto path = bezier->path()->copy();
        DLSelectedPathPointSet records;
        for (qint64 index : indexes)
            records.insert(DLSelectedPathPoint{index, 0, DLControlPointTypeCentral});
        path->setSelectedPathPoints(records);
        bezier->setPath(path);
        canvas->endChanges();
    }

    // The new graphic goes into the canvas's root group at x, 10 with a size of 40 × 30, numbers
    // that later tests rely on when they expect "40" or "30" in a field. Two graphics added with
    // the default x lie on top of each other. The graphic is not selected; a test calls select()
    // for that.
    template <class T>
    std::shared_ptr<T> add(const std::shared_ptr<DLCanvas>& on, double x = 10)
    {
        auto graphic = DLGraphic::graphicWithCanvas<T>(on);
        on->beginChanges();
        on->rootGroup()->addGraphic(graphic);
        place(*graphic, platform::Rect(x, 10, 40, 30));
        on->endChanges();
        return graphic;
    }
    // Replaces the whole selection in one bracket. An empty list is a valid argument and makes the
    // panel inspect the canvas itself.
    void select(const std::shared_ptr<DLCanvas>& on, const std::vector<std::shared_ptr<DLGraphic>>& graphics)
    {
        DLCanvas::GraphicSet set;
        for (const auto& g : graphics)
            set.insert(g);
        on->beginChanges();
        on->setSelection(set);
        on->endChanges();
    }
    // A 30 × 20 rectangle as a Bézier on the canvas, selected.
    std::shared_ptr<DLBezier> selectedRectangleBezier()
    {
        // The rectangle keeps its own coordinates instead of going through place(), so its corners
        // lie at x 0 and 30 and at y 0 and 20. The tests that edit control points pick two of
        // those corners by index.
        auto bezier = DLBezier::bezierWithBezierPath(
            platform::BezierPath::bezierPathWithRect(platform::Rect(0, 0, 30, 20)), canvas);
        canvas->beginChanges();
        canvas->rootGroup()->addGraphic(bezier);
        canvas->endChanges();
        select(canvas, {bezier});
        return bezier;
    }
    // The names come in the order of the panel, and tests use that order: they look at the first
    // name, at the last two, or at those right after a given section.
    QStringList shown() const
    {
        QStringList names;
        for (auto* section : panel->shownInspectors())
            names << section->nibName();
        return names;
    }
    // The lookup goes by the widget's object name, which is the key it is bound to. It also finds
    // fields in sections that are loaded but not shown at the moment, so finding a field does not
    // prove that the user can see it. The result is null when the section, its view or a text
    // field of that name is absent, and callers assert on it before use.
    platform::ui::TextField* field(const QString& nib, const QString& key) const
    {
        auto* section = panel->inspectorNamed(nib);
        return section && section->view() ? section->view()->findChild<platform::ui::TextField*>(key) : nullptr;
    }

    platform::ui::PopUpButton* choicePopUp(const QString& nib, const QString& key) const
    {
        auto* section = panel->inspectorNamed(nib);
        return section && section->view() ? section->view()->findChild<platform::ui::PopUpButton*>(key) : nullptr;
    }
    // Picks the entry that stands for `tag`, as the user would.
    static void choose(platform::ui::PopUpButton& popUp, qint64 tag)
    {
        // An ASSERT in a helper leaves the helper and not the calling test. With an unknown tag
        // the failure is recorded here, nothing is chosen, and the caller goes on to its own
        // checks.
        const int index = popUp.menu()->indexOfItemWithTag(tag);
        ASSERT_GE(index, 0);
        popUp.choose(*popUp.itemAtIndex(index));
    }
    // Answers true as well when the panel knows no such section or has not loaded its view. Tests
    // therefore pair it with a check that the same name gives false in another selection.
    bool sectionHidden(const QString& nib) const
    {
        auto* section = panel->inspectorNamed(nib);
        return !section || !section->view() || section->view()->isHidden();
    }
    void undo()
    {
        // Edits gather in an open automatic group. Closing it first turns what was done since the
        // last close into one finished step, and that step is what undo() takes back. A test that
        // wants a single edit undone must also close the group just before that edit.
        document->undoManager().endAutomaticGrouping();
        document->undoManager().undo();
    }

    std::shared_ptr<DLDocument> document;
    std::shared_ptr<DLDesk> desk;
    std::shared_ptr<DLCanvas> canvas;
    std::shared_ptr<DLInspectorViewController> panel;
};

TEST_F(InspectorPanelTest, WithoutSelectedCanvasTheDeskIsInspected)
{
    // The selected canvas belongs to the desk, so the change is bracketed on the document and not
    // on the canvas. Once no canvas is selected the desk is the one inspected object, and item()
    // can return it because there is exactly one.
    document->beginChanges();
    desk->setSingleSelectedCanvas(nullptr);
    document->endChanges();
    EXPECT_EQ(shown(), QStringList{QStringLiteral("DLIdentityInspector")});
    ASSERT_EQ(panel->items()->selectedObjects().size(), 1u);
    EXPECT_EQ(panel->items()->selectedObjects().front().toObject(), desk);
    EXPECT_EQ(panel->item(), desk);
}

TEST_F(InspectorPanelTest, StyleClassViewShowsOnlyTheLooksmithBox)
{
    // No bracket is needed here: the section list is right as soon as the call returns. While the
    // canvas is off the document itself is the inspected item, and switching back removes the
    // section again.
    document->setShowCanvas(false);
    EXPECT_EQ(shown(), QStringList{QStringLiteral("DLLooksmithInspector")});
    EXPECT_EQ(panel->item(), document);
    document->setShowCanvas(true);
    EXPECT_FALSE(shown().contains(QStringLiteral("DLLooksmithInspector")));
}

// A section shows when it applies to all of the selected objects. A rectangle alone has the
// corners section; with an oval beside it both the corners and the oval sections drop out, while
// position and fill remain because both shapes have them. item() stands for a single object, so it
// becomes null as soon as two are selected.
TEST_F(InspectorPanelTest, SectionsNeedEverySelectedObject)
{
    auto rectangle = add<DLRectangle>(canvas, 10);
    auto oval = add<DLOval>(canvas, 80);
    select(canvas, {rectangle});
    EXPECT_TRUE(shown().contains(QStringLiteral("DLCornersInspector")));
    EXPECT_EQ(shown().front(), QStringLiteral("DLIdentityInspector"));  // every graphic has a name
    EXPECT_EQ(panel->item(), rectangle);

    select(canvas, {rectangle, oval});
    const QStringList both = shown();
    EXPECT_FALSE(both.contains(QStringLiteral("DLCornersInspector")));
    EXPECT_FALSE(both.contains(QStringLiteral("DLOvalInspector")));
    EXPECT_TRUE(both.contains(QStringLiteral("DLPositionInspector")));
    EXPECT_TRUE(both.contains(QStringLiteral("DLFillToggleInspector")));
    EXPECT_EQ(panel->item(), nullptr);
    // Detached sections let go of the items controller.
    EXPECT_EQ(panel->inspectorNamed(QStringLiteral("DLCornersInspector"))->items(), nullptr);
    // The section's controller and its view survive being dropped: both can still be asked for by
    // name, but the view has no parent and the controller no items. Keeping the items would leave
    // a section that nobody sees bound to the selection.
    EXPECT_EQ(panel->inspectorNamed(QStringLiteral("DLCornersInspector"))->view()->superview(), nullptr);
    EXPECT_EQ(panel->inspectorNamed(QStringLiteral("DLPositionInspector"))->items(), panel->items());

    // Nothing selected on the canvas: the canvas is inspected.
    select(canvas, {});
    EXPECT_TRUE(shown().contains(QStringLiteral("DLCanvasInspector")));
    EXPECT_FALSE(shown().contains(QStringLiteral("DLPositionInspector")));
}

TEST_F(InspectorPanelTest, BezierShowsPositionOrControlPointSection)
{
    auto bezier = selectedRectangleBezier();
    EXPECT_TRUE(shown().contains(QStringLiteral("DLBezierPositionInspector")));
    EXPECT_FALSE(shown().contains(QStringLiteral("DLControlPointInspector")));

    canvas->beginChanges();
    bezier->setIsBeingEdited(true);
    auto path = bezier->path()->copy();
    path->selectPathPointAtIndex(0, 0, DLControlPointTypeCentral);
    bezier->setPath(path);
    // The refresh is requested while the canvas bracket is still open, and the sections are read
    // only after endChanges() has closed it. At that point the path has a selected point and the
    // Bézier is being edited, which swaps the position section for the control point section.
    document->beginInspectorRefresh();
    document->endInspectorRefresh();
    canvas->endChanges();
    EXPECT_FALSE(shown().contains(QStringLiteral("DLBezierPositionInspector")));
    EXPECT_TRUE(shown().contains(QStringLiteral("DLControlPointInspector")));
}

TEST(InspectorSectionTables, SymbolParameterNibByTypeAndKind)
{
    struct Case {
        std::vector<int> types;
        qint64 kind;
        const char* nib;
    };
    // The first type in the list decides, so {3, 2} gives the string section although 2 follows.
    // Only type 2 looks at the kind as well: kind 3 gives the angle section, kind 2 the ratio
    // section, kinds 0 and 1 the plain number section. Type 12 with kind 3 stays a plain number,
    // and an empty list falls back to the number section.
    const Case cases[] = {
        {{2}, 3, "DLAngleAttributeInspector"},     {{2}, 2, "DLRatioAttributeInspector"},
        {{2}, 0, "DLNumberAttributeInspector"},    {{2}, 1, "DLNumberAttributeInspector"},
        {{3}, 0, "DLStringAttributeInspector"},    {{4}, 0, "DLBoolAttributeInspector"},
        {{5}, 0, "DLColorAttributeInspector"},     {{6}, 0, "DLGradientAttributeInspector"},
        {{7}, 0, "DLShadowAttributeInspector"},    {{8}, 0, "DLImageAttributeInspector"},
        {{9}, 0, "DLPointAttributeInspector"},     {{10}, 0, "DLRectangleAttributeInspector"},
        {{11}, 0, "DLSizeAttributeInspector"},     {{12}, 3, "DLNumberAttributeInspector"},
        {{}, 0, "DLNumberAttributeInspector"},     {{3, 2}, 3, "DLStringAttributeInspector"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DLInspectorNibNameForAttribute(c.types, c.kind), QString::fromLatin1(c.nib))
            << (c.types.empty() ? -1 : c.types.front()) << " kind " << c.kind;
}

TEST(InspectorSectionTables, AttributeSectionsAreOrderedAndExporterRowsFollowTheToggle)
{
    const auto sections = DLInspectorAttributeSections();
    // The count and the index constant must move together with the table. The rows of the
    // exporters are placed right after the entry at that index, so a section inserted before it
    // without changing the constant would put them under another box.
    ASSERT_EQ(sections.size(), 48u);
    EXPECT_STREQ(sections[kDLInspectorImageExportToggleIndex].nibName, "DLImageExportToggleInspector");
    EXPECT_STREQ(sections.front().nibName, "DLIdentityInspector");
    EXPECT_STREQ(sections.back().nibName, "DLGroupShadowInspector");
    // The toggle sections head their boxes.
    QString previous;
    // Neighbouring entries with the same section name form one box. A collapsible header must
    // differ in name from the entry before it, which means it opens its box. For the first entry
    // the previous name is still null, so it passes whatever box it begins.
    for (const auto& s : sections) {
        if (s.collapsibleHeader)
            EXPECT_NE(previous, QString::fromUtf8(s.sectionName)) << s.nibName;
        previous = QString::fromUtf8(s.sectionName);
    }
}

class InspectorSymbolsTest : public InspectorPanelTest {
protected:
    // Makes a canvas for symbols to refer to. Each named variable is looked up in the library
    // first and created only when it is absent, so "turn" in two providers is one and the same
    // variable. That identity is what lets two symbols of different canvases share a parameter.
    std::shared_ptr<DLCanvas> provider(const QString& name, const std::vector<std::pair<QString, int>>& variables)
    {
        auto c = DLCanvas::canvasWithDesk(desk);
        desk->addCanvas(c);
        c->setName(name);
        for (const auto& [variableName, kind] : variables) {
            std::shared_ptr<DLVariable> variable;
            for (const auto& item : document->library()->variables())
                if (item->name() == variableName)
                    variable = std::dynamic_pointer_cast<DLVariable>(item);
            if (!variable) {
                variable = document->library()->addVariableWithName(variableName, kind);
                variable->setUsage(DLLibraryItem::UsageParameter);
            }
            auto shape = add<DLRectangle>(c);
            // One rectangle per variable uses it for its alpha, whatever the variable's kind. The
            // symbols test asserts that a symbol of this canvas then has as many parameters as
            // variables were passed in.
            shape->useVariable(variable, QStringLiteral("alpha"));
        }
        return c;
    }
    std::shared_ptr<DLSymbol> symbolOf(const std::shared_ptr<DLCanvas>& of)
    {
        // The symbol is added to the main canvas and then linked to its provider by identifier, in
        // a second bracket. Its parameters come from the provider, so the provider has to be
        // filled before this is called.
        auto symbol = add<DLSymbol>(canvas);
        canvas->beginChanges();
        symbol->setSymbolProviderID(of->symbolProviderID());
        canvas->endChanges();
        return symbol;
    }
    // Joins each parameter's description and its section name with a colon, so that one string
    // list shows both the order of the parameters and the kind of section each received.
    QStringList symbolSections() const
    {
        QStringList list;
        for (const auto& section : panel->virtualAttributeInspectors())
            list << section->virtualAttribute()->description() + QLatin1Char(':') + section->nibName();
        return list;
    }
};

TEST_F(InspectorSymbolsTest, SharedParametersGetOneSectionEachAndKeepIt)
{
    auto first = provider(QStringLiteral("First"), {{QStringLiteral("turn"), DLVariable::KindAngle},
                                                    {QStringLiteral("size"), DLVariable::KindNumber},
                                                    {QStringLiteral("part"), DLVariable::KindFraction}});
    auto second = provider(QStringLiteral("Second"), {{QStringLiteral("part"), DLVariable::KindFraction},
                                                      {QStringLiteral("turn"), DLVariable::KindAngle}});
    // The inspected graphics are those of the desk's selected canvas. Two provider canvases have
    // just been added to the desk, so the main canvas is selected explicitly before symbols are
    // put on it.
    document->beginChanges();
    desk->setSingleSelectedCanvas(canvas);
    document->endChanges();
    auto a = symbolOf(first);
    auto b = symbolOf(second);
    ASSERT_EQ(a->virtualAttributes().size(), 3);
    ASSERT_EQ(b->virtualAttributes().size(), 2);

    select(canvas, {a});
    ASSERT_EQ(panel->virtualAttributeInspectors().size(), 3u);
    // This is a copy of the list and of its shared pointers, not a reference. It keeps the section
    // controllers alive after the selection changes, so the test can compare identities and ask
    // the dropped one for its items.
    const auto kept = panel->virtualAttributeInspectors();

    select(canvas, {a, b});
    // The first symbol has turn, size, part and the second has part, turn. Shared are turn and
    // part, and in the first symbol's order that gives the angle section, then the ratio section;
    // the second symbol's order would give the reverse.
    const QStringList both = symbolSections();
    ASSERT_EQ(both.size(), 2) << both.join(u' ').toStdString();
    // In the first symbol's order; angle and fraction parameters get their own files.
    EXPECT_TRUE(both[0].endsWith(QStringLiteral(":DLAngleAttributeInspector"))) << both[0].toStdString();
    EXPECT_TRUE(both[1].endsWith(QStringLiteral(":DLRatioAttributeInspector"))) << both[1].toStdString();
    // The same controllers as before, for the parameters still shared.
    EXPECT_EQ(panel->virtualAttributeInspectors()[0], kept[0]);
    for (const auto& section : panel->virtualAttributeInspectors()) {
        EXPECT_EQ(section->sectionName(), QStringLiteral("Symbol"));
        EXPECT_TRUE(section->isViewLoaded());  // loaded before its items were set
        EXPECT_EQ(section->items(), panel->items());
    }
    // The dropped parameter's section let go of the items.
    for (const auto& old : kept)
        if (std::find(panel->virtualAttributeInspectors().begin(), panel->virtualAttributeInspectors().end(), old)
            == panel->virtualAttributeInspectors().end())
            EXPECT_EQ(old->items(), nullptr);
    // Symbol parameters come after the fixed sections, so the two shared ones must be the last two
    // names of the panel.
    const QStringList names = shown();
    EXPECT_EQ(names.mid(names.size() - 2),
              (QStringList{QStringLiteral("DLAngleAttributeInspector"), QStringLiteral("DLRatioAttributeInspector")}));
}

TEST_F(InspectorPanelTest, RefreshRequestsInOneBracketGiveOneLayout)
{
    auto rectangle = add<DLRectangle>(canvas);
    select(canvas, {rectangle});
    // The recorder is created after the selection has been made, so the one record it expects
    // belongs to the bracket below and not to the set-up.
    ChangeRecorder recorder(document);
    const int before = panel->layoutCount();
    document->beginChanges();
    // Five complete refresh requests inside one document bracket are held back until it closes and
    // then cost one layout. A layout for each request would make the count rise by five.
    for (int i = 0; i < 5; ++i) {
        panel->beginInspectorRefresh();
        panel->endInspectorRefresh();
    }
    document->endChanges();
    EXPECT_EQ(recorder.records.size(), 1u);
    EXPECT_EQ(panel->layoutCount(), before + 1);

    // A section view that is hidden twice asks once.
    auto* view = panel->inspectorNamed(QStringLiteral("DLPositionInspector"))->view();
    const int beforeHide = panel->layoutCount();
    // The second call changes nothing and so must not ask for a layout. A hidden view is inactive
    // and has an alpha of 0, which differs from a section in a closed box: that one has the same
    // alpha but stays active.
    view->setHidden(true);
    view->setHidden(true);
    EXPECT_EQ(panel->layoutCount(), beforeHide + 1);
    EXPECT_FALSE(view->isActive());
    EXPECT_EQ(view->alphaValue(), 0);
    view->setHidden(false);
    EXPECT_EQ(view->alphaValue(), 1);
}

// Scrolled to the end of a long inspector, a shorter one that replaces it
// is scrolled back so that it ends at the bottom of the clip (or shows from
// its top when it fits), never leaving empty space below it.
TEST_F(InspectorPanelTest, AShorterInspectorKeepsTheScrollInsideIt)
{
    auto* scroll = panel->scrollView();
    ASSERT_TRUE(scroll);
    // At 300 points high the clip is shorter than a rectangle's inspector. The assertion below
    // demands at least 100 points of overflow, so that there is a real distance to scroll back.
    scroll->setFrameSize(platform::Size{260, 300});
    auto rectangle = add<DLRectangle>(canvas, 10);
    auto group = add<DLGroup>(canvas, 80);
    select(canvas, {rectangle});
    const double clipHeight = scroll->contentView()->frame().size.height;
    const double longHeight = panel->documentView()->frame().size.height;
    ASSERT_GT(longHeight, clipHeight + 100);
    // The target lies past the end on purpose. Scrolling stops where the content's end meets the
    // clip's bottom: with content 900 high and a clip of 300, a request for 900 ends at 600.
    scroll->contentView()->scrollToPoint(platform::Point{0, longHeight});
    ASSERT_NEAR(scroll->contentView()->bounds().origin.y, longHeight - clipHeight, 1);

    // A rectangle and a group together share fewer sections than a rectangle alone, and an empty
    // selection inspects the canvas. Both give a shorter document than the one scrolled to the
    // end.
    for (const auto& shorter : {std::vector<std::shared_ptr<DLGraphic>>{rectangle, group},
                                std::vector<std::shared_ptr<DLGraphic>>{}}) {
        // Each pass starts again from the long inspector at its end, so the second case does not
        // inherit the scroll position that the first one left.
        select(canvas, {rectangle});
        scroll->contentView()->scrollToPoint(platform::Point{0, longHeight});
        select(canvas, shorter);
        const double height = panel->documentView()->frame().size.height;
        ASSERT_LT(height, longHeight);
        // With a clip of 300, a new height of 450 must leave the origin at 150, while a height of
        // 200 fits and must leave it at 0.
        EXPECT_NEAR(scroll->contentView()->bounds().origin.y, std::max(0.0, height - clipHeight), 1)
            << shorter.size() << " selected";
    }
}

TEST_F(InspectorPanelTest, LayoutStacksTheShownViews)
{
    auto rectangle = add<DLRectangle>(canvas);
    select(canvas, {rectangle});
    double bottom = 0;
    bool first = true;
    for (auto* section : panel->shownInspectors()) {
        auto* view = section->view();
        ASSERT_EQ(view->superview(), panel->documentView()) << section->nibName().toStdString();
        EXPECT_EQ(view->frame().size.width, 260);
        EXPECT_EQ(view->autoresizingMask(), 36u);
        if (first)
            EXPECT_FALSE(view->drawSeparator());
        first = false;
        // The lowest edge of the stacked views is gathered here and must equal the document view's
        // height below. A larger document would show empty space at the end, a smaller one would
        // cut off the last section.
        bottom = std::max(bottom, view->frame().maxY());
    }
    EXPECT_EQ(panel->documentView()->frame().size.height, bottom);
    EXPECT_EQ(panel->documentView()->frame().size.width, 260);
}

TEST_F(InspectorPanelTest, FocusSurvivesRefresh)
{
    auto rectangle = add<DLRectangle>(canvas);
    select(canvas, {rectangle});
    auto* width = field(QStringLiteral("DLPositionInspector"), QStringLiteral("displayWidth"));
    ASSERT_TRUE(width);
    panel->scrollView()->resize(260, 600);
    panel->scrollView()->show();
    // Focus needs a shown and active window, and some test platforms do not give one. The focused
    // widget is therefore checked after the events have run, and the test is skipped instead of
    // failing where the field could not take focus at all.
    QApplication::setActiveWindow(panel->scrollView());
    width->setFocus();
    QApplication::processEvents();
    if (QApplication::focusWidget() != width)
        GTEST_SKIP() << "the platform gives no keyboard focus";
    // The refresh lays the sections out again. The check compares widget pointers, so it is the
    // same field that must hold the focus afterwards and not a replacement for it.
    panel->refresh();
    EXPECT_EQ(QApplication::focusWidget(), width);
    panel->scrollView()->hide();
}

TEST_F(InspectorPanelTest, TypedWidthChangesTheGraphicWithUndo)
{
    auto rectangle = add<DLRectangle>(canvas);
    select(canvas, {rectangle});
    auto* width = field(QStringLiteral("DLPositionInspector"), QStringLiteral("displayWidth"));
    ASSERT_TRUE(width);
    EXPECT_EQ(width->text(), QStringLiteral("40"));
    // Closes the group that holds the adding of the rectangle. All edits typed from here until the
    // next close share one group, which is why a single undo at the end goes from a width of 1
    // straight back to 40.
    document->undoManager().endAutomaticGrouping();

    width->setText(QStringLiteral("125.5"));
    EXPECT_TRUE(width->commitEditing());
    EXPECT_DOUBLE_EQ(rectangle->displayWidth(), 125.5);
    EXPECT_EQ(width->text(), QStringLiteral("125.5"));

    // Typed text is read as a number, else as an expression, else it gives
    // the field formatter's default (0, which a width raises to its least, 1).
    struct Typed {
        const char* text;
        double width;
        const char* shown;
    };
    // "2*3+4" is worked out to 10, and the comma in "12,25" is taken as a decimal separator.
    // "10/3" shows the two views of a number: the model keeps 3.33333 while the field shows 3.33.
    // The difference from the exact third is about 3.3e-6, which is why the comparison below
    // allows 1e-5.
    for (const Typed& t : {Typed{"2*3+4", 10, "10"}, Typed{"12,25", 12.25, "12.25"}, Typed{"10/3", 10.0 / 3, "3.33"},
                           Typed{"wide", 1, "1"}}) {
        width->setText(QString::fromLatin1(t.text));
        EXPECT_TRUE(width->commitEditing()) << t.text;
        EXPECT_NEAR(rectangle->displayWidth(), t.width, 1e-5) << t.text;  // kept to five decimals
        EXPECT_EQ(width->text(), QString::fromLatin1(t.shown)) << t.text;
    }

    document->undoManager().endAutomaticGrouping();
    ASSERT_TRUE(document->undoManager().canUndo());
    // The fill's gradient follows the new size inside the same step, which
    // keeps the width's name.
    EXPECT_EQ(document->undoManager().undoActionName(), QStringLiteral("Change Dimensions"));
    document->undoManager().undo();
    EXPECT_DOUBLE_EQ(rectangle->displayWidth(), 40);
    EXPECT_EQ(width->text(), QStringLiteral("40"));
}

TEST_F(InspectorPanelTest, SeveralGraphicsShowMultipleValuesAndTakeOneEdit)
{
    auto a = add<DLRectangle>(canvas, 10);
    auto b = add<DLRectangle>(canvas, 90);
    canvas->beginChanges();
    // The widths are now 40 and 55 while both heights remain 30. The width field therefore has no
    // common value and shows the placeholder with an empty text, and the height field shows its
    // number as usual.
    b->setWidth(55);
    canvas->endChanges();
    select(canvas, {a, b});
    auto* w = field(QStringLiteral("DLPositionInspector"), QStringLiteral("displayWidth"));
    auto* h = field(QStringLiteral("DLPositionInspector"), QStringLiteral("displayHeight"));
    ASSERT_TRUE(w && h);
    EXPECT_TRUE(w->text().isEmpty());
    EXPECT_EQ(w->placeholderText(), QStringLiteral("Multiple"));
    EXPECT_EQ(h->text(), QStringLiteral("30"));
    w->setText(QStringLiteral("64"));
    // One commit writes the value into both graphics. They agree from then on, so the field shows
    // the number in place of the placeholder.
    EXPECT_TRUE(w->commitEditing());
    EXPECT_DOUBLE_EQ(a->displayWidth(), 64);
    EXPECT_DOUBLE_EQ(b->displayWidth(), 64);
    EXPECT_EQ(w->text(), QStringLiteral("64"));
}

// A step of a numeric field reaches every selected graphic, and one undo
// takes all of them back.
TEST_F(InspectorPanelTest, SteppingXOfThreeGraphicsIsOneUndoStep)
{
    // All three stand at the same x, so the field shows a number and the step has a common start.
    // With different positions the field would show the placeholder instead.
    auto a = add<DLRectangle>(canvas, 20);
    auto b = add<DLRectangle>(canvas, 20);
    auto c = add<DLRectangle>(canvas, 20);
    select(canvas, {a, b, c});
    auto* x = dynamic_cast<DLTextField*>(field(QStringLiteral("DLPositionInspector"), QStringLiteral("displayAnchorX")));
    ASSERT_TRUE(x);
    EXPECT_TRUE(x->hasStepper());
    const double before = a->displayAnchorX();
    EXPECT_EQ(x->text(), platform::ui::TextField::formattedNumber(before, 2));
    // Without this the adding of the graphics would share a group with the step, and the undo
    // below would take back more than the step.
    document->undoManager().endAutomaticGrouping();

    x->touchBarStepperTapped(1);
    for (const auto& g : {a, b, c})
        EXPECT_DOUBLE_EQ(g->displayAnchorX(), before + 1);
    document->undoManager().endAutomaticGrouping();
    document->undoManager().undo();
    for (const auto& g : {a, b, c})
        EXPECT_DOUBLE_EQ(g->displayAnchorX(), before);
}

// The position shown is where the graphic is: its anchor, which the
// creation tools and moves change, not the rectangle's offset from it (zero
// for a drawn shape).
TEST_F(InspectorPanelTest, PositionFieldsShowWhereTheGraphicIs)
{
    auto a = add<DLRectangle>(canvas, 0);
    select(canvas, {a});
    auto* x = field(QStringLiteral("DLPositionInspector"), QStringLiteral("displayAnchorX"));
    auto* y = field(QStringLiteral("DLPositionInspector"), QStringLiteral("displayAnchorY"));
    ASSERT_TRUE(x && y);
    canvas->beginChanges();
    // Placing the rectangle at x 67 moves its anchor there, while its offset from the anchor stays
    // 0, as the assertion after it makes sure. A field bound to displayX would show 0 here instead
    // of 67.
    place(*a, platform::Rect(67, 29, 40, 24));
    canvas->endChanges();
    ASSERT_DOUBLE_EQ(a->displayX(), 0);
    EXPECT_EQ(x->text(), QStringLiteral("67"));
    EXPECT_EQ(y->text(), platform::ui::TextField::formattedNumber(a->displayAnchorY(), 2));
    EXPECT_NE(y->text(), QStringLiteral("0"));
    x->setText(QStringLiteral("12"));
    // Typing a position moves the anchor as well and leaves the offset at 0, so the field reads
    // and writes the same property.
    EXPECT_TRUE(x->commitEditing());
    EXPECT_DOUBLE_EQ(a->displayAnchorX(), 12);
    EXPECT_DOUBLE_EQ(a->displayX(), 0);
}

// Every row label shows whole within its place ("Corner Radius" lost its
// first letters at the column's edge).
TEST_F(InspectorPanelTest, RowLabelsFitTheirPlace)
{
    auto rectangle = add<DLRoundedRectangle>(canvas);
    auto star = add<DLStar>(canvas);
    // The two shapes bring up different sections, the rounded rectangle those for its corners and
    // the star those for its sides and radius, so that more labels are measured than one selection
    // would show.
    for (const auto& graphic : std::vector<std::shared_ptr<DLGraphic>>{rectangle, star}) {
        select(canvas, {graphic});
        for (auto* section : panel->shownInspectors()) {
            if (!section->view())
                continue;
            for (auto* label : section->view()->findChildren<QLabel*>()) {
                if (label->text().isEmpty())
                    continue;
                // The text is measured in the label's own font and compared with the width the
                // label received, so a label set in smaller type may hold a longer text.
                EXPECT_LE(QFontMetricsF(label->font()).horizontalAdvance(label->text()), label->width())
                    << section->nibName().toStdString() << ": " << label->text().toStdString();
            }
        }
    }
}

// The canvas's pop-ups show each choice whole in the room their face gives
// a title while that choice is shown, as the row labels fit theirs: the
// scaling pop-up lost the end of "Using Method Parameters" at the column's
// edge, and the memory pop-up, which narrows to its chosen title, showed
// "AR" for "ARC".
TEST_F(InspectorPanelTest, PopUpTitlesFitTheirPlace)
{
    const struct {
        const char* nib;
        const char* key;
        QStringList titles;
    } popUps[] = {
        {"DLCanvasScalingInspector", "scaling", {"Using Method Parameters", "None"}},
        {"DLCodeExportInspector", "memoryManagement", {"Retain/Release", "ARC"}},
    };
    for (const auto& c : popUps) {
        SCOPED_TRACE(c.key);
        platform::ui::PopUpButton* popUp = choicePopUp(QString::fromLatin1(c.nib), QString::fromLatin1(c.key));
        ASSERT_TRUE(popUp);
        // The room for the title is asked of the widget style below. That answer holds only while
        // the style draws the button, so a pop-up with a cell of its own would make the
        // measurement meaningless.
        ASSERT_FALSE(popUp->cell()) << "drawn in the widget style";
        QStringList titles;
        for (const auto& item : popUp->menu()->items()) {
            titles << item->title();
            // The title is chosen before its room is measured because the button's width can
            // follow the chosen title. Measuring all titles against one width would test a state
            // the user never sees.
            choose(*popUp, item->tag());
            EXPECT_EQ(popUp->title(), item->title());
            QStyleOptionComboBox option;
            option.initFrom(popUp);
            const double room =
                popUp->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, popUp).width()
                - 2;
            EXPECT_LE(QFontMetricsF(popUp->font()).horizontalAdvance(item->title()), room)
                << item->title().toStdString() << " at width " << popUp->width();
        }
        // The whole list is compared, so an added, missing or reordered entry fails here even when
        // its title would fit.
        EXPECT_EQ(titles, c.titles);
        // Still set in readable type.
        EXPECT_GE(popUp->font().pointSizeF(), 7);
    }
}

// What the user sees of each box: every field clear of the separator its
// box draws along its bottom (the size fields of a one-section box lay
// under the next box's line), every box title at the one inset the toggle
// headers' titles start at (a plain title sat at the column's edge), and
// every field label a gap short of its field ("W" touched its field).
TEST_F(InspectorPanelTest, BoxesKeepTheirRowsTitlesAndLabelsInPlace)
{
    constexpr double kSeparatorBand = 2;
    constexpr double kLeastLabelGap = 2;
    const auto rectangle = add<DLRectangle>(canvas, 10);
    const auto star = add<DLStar>(canvas, 80);
    // The order matters at the end of the list: the style class case switches the canvas off and
    // nothing switches it on again, so a case placed after it would be tested in the wrong view.
    // The Bézier case adds its own graphic when it runs.
    const struct {
        const char* name;
        std::function<void()> select;
    } selections[] = {
        {"rectangle", [&] { select(canvas, {rectangle}); }},
        {"star", [&] { select(canvas, {star}); }},
        {"bezier", [&] { selectedRectangleBezier(); }},
        {"canvas", [&] { select(canvas, {}); }},
        {"style class", [&] { document->setShowCanvas(false); }},
    };
    for (const auto& selection : selections) {
        SCOPED_TRACE(selection.name);
        selection.select();
        // Collects the left starts of plain box titles and of collapse header titles together in
        // one set. When all of them agree the set has one entry, and a box type with another inset
        // adds a second one and fails.
        std::set<int> titleStarts;
        for (auto* section : panel->shownInspectors()) {
            auto* view = section->view();
            if (!view || view->isHidden() || !view->superview())
                continue;
            const std::string nib = section->nibName().toStdString();
            // Qt geometry: y down from the view's top.
            const double boxBottom = view->height() - (view->isLastInBox() ? kSeparatorBand : 0);
            const auto labels = view->findChildren<QLabel*>();
            for (auto* field : view->findChildren<platform::ui::TextField*>()) {
                const QRect f = field->geometry();
                // The lower edge is computed as y plus height because QRect::bottom() gives one
                // less than that for historical reasons, which would let a field reach one pixel
                // too far.
                EXPECT_LE(f.y() + f.height(), boxBottom) << nib << ": " << field->objectName().toStdString();
                // The label just left of the field, on its row.
                const QLabel* label = nullptr;
                // Among the labels whose vertical centre lies within the field's rows and which
                // start left of it, the one with the largest x wins. In a row such as label,
                // field, label, field the second field is thus paired with its own label and not
                // with the first.
                for (auto* l : labels)
                    if (l->geometry().center().y() >= f.top() && l->geometry().center().y() <= f.bottom()
                        && l->x() < f.x() && (!label || l->x() > label->x()))
                        label = l;
                if (!label || label->text().isEmpty())
                    continue;
                const double advance = QFontMetricsF(label->font()).horizontalAdvance(label->text());
                // Where the text ends depends on its alignment. For a label at x 10 that is 60
                // wide with a text of 22, a right-aligned text ends at 70 and a left-aligned one
                // at 32; that end plus the gap must not pass the field's start.
                const double textEnd =
                    label->alignment() & Qt::AlignRight ? label->x() + label->width() : label->x() + advance;
                EXPECT_LE(textEnd + kLeastLabelGap, f.x()) << nib << ": " << label->text().toStdString();
            }
            for (auto* title : view->findChildren<DLInspectorHeaderLabel*>())
                titleStarts.insert(title->x());
            // A collapse header starts further left than its title, so the title's inset inside
            // the header is added before the value is compared with the plain titles.
            for (auto* header : view->findChildren<DLInspectorCollapseHeader*>())
                titleStarts.insert(header->x() + int(kDLInspectorCollapseTitleLeft));
        }
        // A selection whose sections have no titles leaves the set empty, which is allowed. Where
        // there is a title, its start must also lie clear of the column's edge at 0.
        EXPECT_LE(titleStarts.size(), 1u);
        if (!titleStarts.empty())
            EXPECT_GT(*titleStarts.begin(), 0);
    }
}

TEST_F(InspectorPanelTest, PolygonSidesAndStarRadiusAreSteppedFields)
{
    auto star = add<DLStar>(canvas);
    select(canvas, {star});
    auto* sides = dynamic_cast<DLTextField*>(field(QStringLiteral("DLPolygonInspector"), QStringLiteral("numberOfSides")));
    auto* radius =
        dynamic_cast<DLTextField*>(field(QStringLiteral("DLStarInspector"), QStringLiteral("innerRadiusPercentage")));
    // The casts give null for a field of another class, so this also asserts that both keys are
    // bound to stepped fields.
    ASSERT_TRUE(sides && radius);
    EXPECT_EQ(sides->text(), QString::number(star->numberOfSides()));
    const qint64 before = star->numberOfSides();
    // One tap changes the model's whole number of sides by one, while the radius below is typed
    // and stored as the percentage it shows.
    sides->touchBarStepperTapped(1);
    EXPECT_EQ(star->numberOfSides(), before + 1);
    radius->setText(QStringLiteral("40"));
    EXPECT_TRUE(radius->commitEditing());
    EXPECT_DOUBLE_EQ(star->innerRadiusPercentage(), 40);
}

TEST_F(InspectorPanelTest, ExporterRowsFollowTheImageExportToggleSortedAndKept)
{
    auto two = DLCanvasExporterPNG::exporterWithSuffix(QStringLiteral("@2x"), 2, 0);
    auto one = DLCanvasExporterPNG::exporterWithSuffix(QString(), 1, 0);
    canvas->beginChanges();
    DLCanvas::ExporterSet set;
    // The exporters go in with the larger scale first, and the rows are still expected with scale
    // 1 before scale 2. The order of the rows thus comes from sorting and not from the order of
    // insertion.
    set.insert(two);
    set.insert(one);
    canvas->setExporters(set);
    canvas->endChanges();
    select(canvas, {});
    // A copy of the row controllers. After the second refresh the first row is compared with it by
    // pointer: a rebuilt row would show the same exporter and still fail.
    const auto rows = panel->canvasExportersController()->inspectorControllers();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0]->exporter(), one);
    EXPECT_EQ(rows[1]->exporter(), two);
    const QStringList names = shown();
    // The rows have no fixed place in the section table, so the check finds the toggle in the
    // names and expects exactly the two rows right behind it.
    const auto toggle = names.indexOf(QStringLiteral("DLImageExportToggleInspector"));
    ASSERT_GE(toggle, 0);
    EXPECT_EQ(names.mid(toggle + 1, 2),
              (QStringList{QStringLiteral("DLCanvasExportInspector"), QStringLiteral("DLCanvasExportInspector")}));
    // Another pass keeps the rows of the same exporters.
    document->beginInspectorRefresh();
    document->endInspectorRefresh();
    EXPECT_EQ(panel->canvasExportersController()->inspectorControllers()[0], rows[0]);
}

// The exporter rows stand on one pitch, the last too: its frame is taller by
// the box's bottom margin, which stays below its controls instead of
// pushing them down.
TEST_F(InspectorPanelTest, ExporterRowsStandOnARegularPitch)
{
    DLCanvas::ExporterSet set;
    for (const auto& [suffix, scale] : {std::pair{"", 1.0}, std::pair{"@2x", 2.0}, std::pair{"@3x", 3.0}})
        set.insert(DLCanvasExporterPNG::exporterWithSuffix(QString::fromLatin1(suffix), scale, 0));
    canvas->beginChanges();
    canvas->setExporters(set);
    canvas->endChanges();
    select(canvas, {});
    panel->scrollView()->resize(260, 900);
    panel->scrollView()->show();
    // The view is shown and the events are run so that the child widgets have their final geometry
    // before their positions are read.
    QApplication::processEvents();
    const auto rows = panel->canvasExportersController()->inspectorControllers();
    ASSERT_EQ(rows.size(), 3u);
    ASSERT_TRUE(rows.back()->view()->isLastInBox()) << "the last row is the taller one";
    std::vector<int> titleTops;
    std::vector<int> deleteTops;
    std::vector<double> rowTops;
    for (const auto& row : rows) {
        DLInspectorView* view = row->view();
        auto* title = view->findChild<QPushButton*>(QStringLiteral("exporterButton"));
        auto* remove = view->findChild<QToolButton*>(QStringLiteral("deleteExporterButton"));
        ASSERT_TRUE(title && remove);
        // Two kinds of position are gathered: the row's top within the document, which must
        // advance by 28 from row to row, and the tops of the title and the delete button within
        // their own row, which must be the same in all rows. Row tops of 100, 128 and 156 would
        // pass; controls lowered in the taller last row would fail the second check even so.
        rowTops.push_back(view->frame().origin.y);
        titleTops.push_back(title->mapTo(view, QPoint()).y());
        deleteTops.push_back(remove->mapTo(view, QPoint()).y());
    }
    panel->scrollView()->hide();
    for (size_t i = 1; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rowTops[i] - rowTops[i - 1], 28);
        EXPECT_EQ(titleTops[i], titleTops[0]);
        EXPECT_EQ(deleteTops[i], deleteTops[0]);
    }
}

// Toggle headers open and close their boxes: a box the user never touched is
// open, a closed one shows only its header (the next box moves up), and it
// stays closed in the next document until opened again.
TEST_F(InspectorPanelTest, ToggleHeadersCloseTheirBoxesAndNewDocumentsRememberIt)
{
    auto a = add<DLRectangle>(canvas, 10);
    auto b = add<DLRectangle>(canvas, 80);
    select(canvas, {a, b});
    auto* fillHeaderView = panel->inspectorNamed(QStringLiteral("DLFillToggleInspector"))->view();
    auto* fillSettings = panel->inspectorNamed(QStringLiteral("DLFillSettingsInspector"))->view();
    auto* strokeHeaderView = panel->inspectorNamed(QStringLiteral("DLStrokeToggleInspector"))->view();
    auto* header = fillHeaderView->findChild<DLInspectorCollapseHeader*>(QStringLiteral("collapseHeader"));
    ASSERT_TRUE(header);
    EXPECT_EQ(header->cell()->title(), QStringLiteral("Fill"));
    EXPECT_EQ(fillHeaderView->clickDelegate(), header);  // the left half of the section presses it

    // Never touched: open.
    for (const char* box : {"fill", "stroke", "transformation", "shadows", "text", "codeExport", "imageExport"})
        EXPECT_TRUE(document->visibleInspectorBoxes().contains(QString::fromLatin1(box))) << box;
    EXPECT_EQ(header->state(), platform::ui::ControlState::On);
    EXPECT_EQ(fillSettings->alphaValue(), 1);
    // The open state is measured before the click. Closing must then move the stroke box up and
    // shorten the document, and opening again must bring the stroke box back to this very
    // position.
    const double strokeTopOpen = strokeHeaderView->frame().origin.y;
    const double heightOpen = panel->documentView()->frame().size.height;

    // Closing writes through both selected graphics and lays out once.
    const int before = panel->layoutCount();
    header->performClick();
    EXPECT_FALSE(document->visibleInspectorBoxes().contains(QStringLiteral("fill")));
    // The state of the box can be read through a selected graphic as well as from the document.
    // Two graphics are selected, yet the click may cause only one layout.
    EXPECT_FALSE(a->valueForKey(QStringLiteral("isBoxVisible_fill")).toBool());
    EXPECT_EQ(panel->layoutCount(), before + 1);
    EXPECT_EQ(header->state(), platform::ui::ControlState::Off);
    // Closed and hidden are different states. A closed section has an alpha of 0 and is not
    // visible, but isActive() stays true, so opening its box brings it back. A section hidden
    // because it does not apply is inactive.
    EXPECT_EQ(fillSettings->alphaValue(), 0);
    EXPECT_FALSE(fillSettings->isVisibleTo(panel->documentView()));
    EXPECT_TRUE(fillSettings->isActive());  // closed, not hidden
    // With its settings closed the header is the last view of its box, so it takes over what the
    // box's end needs, such as the separator's margin.
    EXPECT_TRUE(fillHeaderView->isLastInBox());
    EXPECT_LT(strokeHeaderView->frame().origin.y, strokeTopOpen);
    EXPECT_LT(panel->documentView()->frame().size.height, heightOpen);
    // The other boxes stay as they were.
    EXPECT_EQ(panel->inspectorNamed(QStringLiteral("DLStrokeSettingsInspector"))->view()->alphaValue(), 1);

    // A new document keeps the fill box closed and the others open.
    {
        auto next = newDocument();
        EXPECT_FALSE(next->visibleInspectorBoxes().contains(QStringLiteral("fill")));
        EXPECT_TRUE(next->visibleInspectorBoxes().contains(QStringLiteral("stroke")));
        // Another document's boxes set as a whole (opened from a file with
        // the fill box open) do not count as the user opening it.
        QSet<QString> opened = next->visibleInspectorBoxes();
        opened.insert(QStringLiteral("fill"));
        next->setVisibleInspectorBoxes(opened);
        EXPECT_FALSE(newDocument()->visibleInspectorBoxes().contains(QStringLiteral("fill")));
    }

    // The second click also puts the remembered state back to open, as the last line confirms.
    // Documents made after this test begin with the fill box open again.
    header->performClick();
    EXPECT_TRUE(document->visibleInspectorBoxes().contains(QStringLiteral("fill")));
    EXPECT_EQ(fillSettings->alphaValue(), 1);
    EXPECT_DOUBLE_EQ(strokeHeaderView->frame().origin.y, strokeTopOpen);
    EXPECT_TRUE(newDocument()->visibleInspectorBoxes().contains(QStringLiteral("fill")));
}

// Every box with a toggle header gets its collapse header, titled as the box.
TEST_F(InspectorPanelTest, EveryToggleSectionHasACollapseHeader)
{
    // The walk goes through the section table and not through a selection, so it also covers
    // headers that no single selection would show together. Each view is found by name, and its
    // header must both carry the box's title and be the view's click delegate.
    for (const auto& entry : DLInspectorAttributeSections()) {
        if (!entry.collapsibleHeader)
            continue;
        SCOPED_TRACE(entry.nibName);
        auto* section = panel->inspectorNamed(QString::fromLatin1(entry.nibName));
        ASSERT_TRUE(section && section->view());
        auto* header = section->view()->findChild<DLInspectorCollapseHeader*>(QStringLiteral("collapseHeader"));
        ASSERT_TRUE(header);
        EXPECT_EQ(header->cell()->title(), DLInspectorBoxTitle(QString::fromUtf8(entry.sectionName)));
        EXPECT_EQ(section->view()->clickDelegate(), header);
    }
}

// The canvas's grid, guides and symbol settings, the frame's strictness and
// the style class's names are fields bound to their objects: an edit reaches
// the model, and undo comes back to the field.
TEST_F(InspectorPanelTest, CanvasFrameAndStyleClassSettingsAreBoundFields)
{
    select(canvas, {});
    auto* grid = field(QStringLiteral("DLCanvasGridInspector"), QStringLiteral("gridSize"));
    auto* columnWidth = field(QStringLiteral("DLCanvasColumnGuidesInspector"), QStringLiteral("layoutMagnetColumnWidth"));
    auto* gutter = field(QStringLiteral("DLCanvasRowGuidesInspector"), QStringLiteral("layoutMagnetGutterHeight"));
    ASSERT_TRUE(grid && columnWidth && gutter);
    EXPECT_EQ(grid->text(), QString::number(canvas->gridSize()));
    // Closes whatever the selection and set-up recorded, so that the undo after the loop reaches
    // back over the typed values and no further.
    document->undoManager().endAutomaticGrouping();

    struct Typed {
        platform::ui::TextField* field;
        const char* text;
        std::function<double()> read;
        double expected;
        const char* shown;
    };
    // The rows run in order on one canvas and each starts from what the row before it left. The
    // third row therefore finds the grid already at its smallest value, 2, and has to keep it
    // there.
    const Typed typed[] = {
        {grid, "24", [&] { return double(canvas->gridSize()); }, 24, "24"},
        {grid, "1", [&] { return double(canvas->gridSize()); }, 2, "2"},  // at least 2
        {grid, "-5", [&] { return double(canvas->gridSize()); }, 2, "2"}, // negative: the smallest, not a wrap
        {columnWidth, "80", [&] { return canvas->layoutMagnetColumnWidth(); }, 80, "80"},
        {columnWidth, "900", [&] { return canvas->layoutMagnetColumnWidth(); }, 500, "500"},  // at most 500
        {gutter, "12.5", [&] { return canvas->layoutMagnetGutterHeight(); }, 12.5, "12.5"},
    };
    for (const Typed& t : typed) {
        SCOPED_TRACE(t.text);
        t.field->setText(QString::fromLatin1(t.text));
        EXPECT_TRUE(t.field->commitEditing());
        EXPECT_DOUBLE_EQ(t.read(), t.expected);
        EXPECT_EQ(t.field->text(), QString::fromLatin1(t.shown));
    }
    document->undoManager().endAutomaticGrouping();
    document->undoManager().undo();
    EXPECT_EQ(gutter->text(), platform::ui::TextField::formattedNumber(canvas->layoutMagnetGutterHeight(), 2));
    EXPECT_NE(gutter->text(), QStringLiteral("12.5"));
    // The grid size is saved with the canvas: typing it is a step of its own.
    const quint64 gridBefore = canvas->gridSize();
    grid->setText(QStringLiteral("30"));
    EXPECT_TRUE(grid->commitEditing());
    document->undoManager().endAutomaticGrouping();
    EXPECT_EQ(document->undoManager().undoActionName(), QStringLiteral("Change Grid Size"));
    document->undoManager().undo();
    EXPECT_EQ(canvas->gridSize(), gridBefore);
    EXPECT_EQ(grid->text(), QString::number(gridBefore));

    // The guide check boxes switch one kind of guides each.
    auto* section = panel->inspectorNamed(QStringLiteral("DLCanvasColumnGuidesInspector"));
    auto* columns = section->view()->findChild<platform::ui::Control*>(QStringLiteral("isColumnsLayoutMagnetEnabled"));
    auto* symbol = panel->inspectorNamed(QStringLiteral("DLCanvasSymbolInspector"))
                       ->view()
                       ->findChild<platform::ui::Control*>(QStringLiteral("isAvailableAsSymbol"));
    ASSERT_TRUE(columns && symbol);
    // Kept to show that the column check box leaves the row guides alone.
    const bool rowsBefore = canvas->isRowsLayoutMagnetEnabled();
    EXPECT_EQ(columns->state() == platform::ui::ControlState::On, canvas->isColumnsLayoutMagnetEnabled());
    // The click is compared with the model in both directions, so the test passes whichever state
    // the guides started in.
    columns->performClick();
    EXPECT_EQ(columns->state() == platform::ui::ControlState::On, canvas->isColumnsLayoutMagnetEnabled());
    EXPECT_EQ(canvas->isRowsLayoutMagnetEnabled(), rowsBefore);
    const bool available = canvas->isAvailableAsSymbol();
    symbol->performClick();
    EXPECT_NE(canvas->isAvailableAsSymbol(), available);
    document->undoManager().endAutomaticGrouping();
    document->undoManager().undo();
    EXPECT_EQ(canvas->isAvailableAsSymbol(), available);
    EXPECT_EQ(symbol->state() == platform::ui::ControlState::On, available);

    // A frame's strictness.
    auto frame = add<DLFrame>(canvas);
    select(canvas, {frame});
    auto* strict = panel->inspectorNamed(QStringLiteral("DLFrameInspector"))
                       ->view()
                       ->findChild<platform::ui::Control*>(QStringLiteral("isStrict"));
    ASSERT_TRUE(strict);
    const bool wasStrict = frame->isStrict();
    strict->performClick();
    EXPECT_NE(frame->isStrict(), wasStrict);

    // The style class's names, in the style-class view.
    document->setShowCanvas(false);
    auto* name = field(QStringLiteral("DLLooksmithInspector"), QStringLiteral("looksmithName"));
    auto* author = field(QStringLiteral("DLLooksmithInspector"), QStringLiteral("authorName"));
    ASSERT_TRUE(name && author);
    EXPECT_EQ(name->text(), document->looksmithName());
    name->setText(QStringLiteral("ShapeKit"));
    EXPECT_TRUE(name->commitEditing());
    EXPECT_EQ(document->looksmithName(), QStringLiteral("ShapeKit"));
    author->setText(QStringLiteral("Ada"));
    EXPECT_TRUE(author->commitEditing());
    EXPECT_EQ(document->authorName(), QStringLiteral("Ada"));
    document->undoManager().endAutomaticGrouping();
    document->undoManager().undo();
    EXPECT_EQ(author->text(), document->authorName());
    EXPECT_NE(author->text(), QStringLiteral("Ada"));
}

// The style class's Java package must be one the generated Android code can
// declare (and its folders name): a component that is no Java identifier
// or a keyword leaves the document's package as it was.
TEST_F(InspectorPanelTest, TheStyleClassPackageFieldKeepsAValidJavaPackage)
{
    document->setShowCanvas(false);
    auto* package = field(QStringLiteral("DLLooksmithInspector"), QStringLiteral("packageName"));
    ASSERT_TRUE(package);
    package->setText(QStringLiteral("com.acme.art"));
    EXPECT_TRUE(package->commitEditing());
    EXPECT_EQ(document->packageName(), QStringLiteral("com.acme.art"));
    // The five names break the rule in different ways: a hyphen, a component that starts with a
    // digit, the keyword new, an empty component in the middle and one at the end. Each must leave
    // the package as the accepted name set it.
    for (const char* bad : {"com.my-app", "com.acme.2d", "com.new.art", "com..art", "com.acme."}) {
        SCOPED_TRACE(bad);
        package->setText(QString::fromUtf8(bad));
        package->commitEditing();
        EXPECT_EQ(document->packageName(), QStringLiteral("com.acme.art"));
    }
    package->setText(QStringLiteral(" org.Example_1.New "));
    // Spaces around the name are trimmed before it is stored. "New" is accepted because Java
    // keywords are case-sensitive, unlike the "new" refused above.
    EXPECT_TRUE(package->commitEditing());
    EXPECT_EQ(document->packageName(), QStringLiteral("org.Example_1.New"));
}

// Cases run on a canvas whose y runs up (false) and one whose y runs down (true).
class InspectorPanelOrientationTest : public InspectorPanelTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override
    {
        InspectorPanelTest::SetUp();
        canvas->beginChanges();
        canvas->setIsFlipped(GetParam());
        canvas->endChanges();
        // Closes the group that holds the flip, so an undo in a test cannot turn the canvas back
        // to the other orientation.
        document->undoManager().endAutomaticGrouping();
    }
};

INSTANTIATE_TEST_SUITE_P(BothOrientations, InspectorPanelOrientationTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "YDown" : "YUp"; });

// The resizing springs: shown for graphics a frame governs (hidden for one
// outside any frame), each toggle bound to one spring flag of every
// selected graphic (mixed where they disagree, undo restores), and the
// frame's resize moving or stretching the child as the flags say. Model y
// runs up on either canvas orientation, so the top toggle (the margin at
// the larger y) stands above the centre on screen on both.
TEST_P(InspectorPanelOrientationTest, ResizingSpringsShowForGraphicsInAFrameAndSetHowTheyFollowIt)
{
    ASSERT_EQ(canvas->isFlipped(), GetParam());
    const QString nib = QStringLiteral("DLResizingInspector");
    // Untransformed: the rectangle hangs below its anchor where y runs down.
    const auto placed = [&](const std::shared_ptr<DLRectangularGraphic>& g, const platform::Rect& r) {
        canvas->beginChanges();
        place(*g, r);
        // Makes both orientations cover the same model rectangle. For the rectangle at 20, 40 of
        // 40 × 30 the anchor goes to y 70 and the offset to -30, so it still spans 40 to 70.
        if (canvas->isFlipped()) {
            g->setAnchorY(r.maxY());
            g->setY(-r.size.height);
        }
        canvas->endChanges();
        return g;
    };
    auto frame = placed(add<DLFrame>(canvas), platform::Rect(0, 0, 200, 200));
    auto child = placed(add<DLRectangle>(canvas), platform::Rect(20, 40, 40, 30));
    auto sibling = placed(add<DLRectangle>(canvas), platform::Rect(100, 40, 40, 30));
    auto outside = placed(add<DLRectangle>(canvas), platform::Rect(400, 40, 40, 30));
    ASSERT_EQ(child->frameCompatibility(), 2);
    ASSERT_TRUE(child->hasFrame());
    ASSERT_FALSE(outside->hasFrame());

    select(canvas, {outside});
    EXPECT_TRUE(sectionHidden(nib));
    select(canvas, {child});
    ASSERT_FALSE(sectionHidden(nib));
    auto* springs = panel->inspectorNamed(nib)->view()->findChild<DLStringButtonView*>(QStringLiteral("flexible"));
    ASSERT_TRUE(springs);
    EXPECT_FALSE(springs->isHidden());
    EXPECT_TRUE(springs->sizeTogglesShown());
    // The toggles on screen, unturned and turned a quarter counter-clockwise
    // (as the editor follows a group turned by 90°): the left one left of the
    // centre, then below it; the top one above, then left of it (widget
    // pixels run down).
    {
        const platform::Rect b = springs->bounds();
        const QPointF centre = springs->widgetPointForPoint(platform::Point{b.midX(), b.midY()});
        // A toggle's centre goes from the springs' own content, which turns with the angle, to the
        // view's points and then to widget pixels. The result is its distance from the view's
        // centre on screen.
        const auto onScreen = [&](const platform::ui::Control* toggle) {
            const platform::Rect f = toggle->frame();
            return springs->widgetPointForPoint(springs->pointForContentPoint(platform::Point{f.midX(), f.midY()})) -
                   centre;
        };
        // The vectors point where each toggle should stand, in pixels whose y runs down: at 90°
        // the left toggle has {0, 1}, below the centre. A dot product above 10 means more than 10
        // pixels in that direction.
        const struct {
            double angle;
            QPointF left, top;
        } turns[] = {{0, {-1, 0}, {0, -1}}, {90, {0, 1}, {-1, 0}}};
        for (const auto& turn : turns) {
            SCOPED_TRACE(turn.angle);
            springs->setAngle(turn.angle);
            const QPointF left = onScreen(springs->leftButton());
            const QPointF top = onScreen(springs->topButton());
            EXPECT_GT(QPointF::dotProduct(left, turn.left), 10) << left.x() << ", " << left.y();
            EXPECT_GT(QPointF::dotProduct(top, turn.top), 10) << top.x() << ", " << top.y();
            // The same mapping run backwards: a pixel 20 away from the centre towards the top
            // toggle must hit that toggle, also when the view is turned.
            EXPECT_EQ(springs->toggleForContentPoint(springs->contentPointForPoint(springs->pointForWidgetPoint(
                          centre + 20 * turn.top))),
                      springs->topButton());
        }
        springs->setAngle(0);
    }
    namespace State = platform::ui::ControlState;
    const auto stateOf = [](bool flexible) { return flexible ? State::On : State::Off; };

    struct Spring {
        const char* what;
        platform::ui::Control* toggle;
        bool (DLRectangularGraphic::*read)() const;
    };
    // Bottom is bound to the smaller y and top to the larger one, on both canvas orientations,
    // because model y runs up.
    const Spring toggles[] = {
        {"left", springs->leftButton(), &DLRectangularGraphic::flexibleMinX},
        {"right", springs->rightButton(), &DLRectangularGraphic::flexibleMaxX},
        {"bottom", springs->bottomButton(), &DLRectangularGraphic::flexibleMinY},
        {"top", springs->topButton(), &DLRectangularGraphic::flexibleMaxY},
        {"width", springs->widthButton(), &DLRectangularGraphic::flexibleWidth},
        {"height", springs->heightButton(), &DLRectangularGraphic::flexibleHeight},
    };
    // Each toggle is clicked and undone before the next, so every one starts from the child's
    // original flags. The group is closed before the click to keep the undo to that one flag.
    for (const Spring& s : toggles) {
        SCOPED_TRACE(s.what);
        const bool before = ((*child).*s.read)();
        EXPECT_EQ(s.toggle->state(), stateOf(before));
        document->undoManager().endAutomaticGrouping();
        s.toggle->performClick();
        EXPECT_NE(((*child).*s.read)(), before);
        EXPECT_EQ(s.toggle->state(), stateOf(!before));
        undo();
        EXPECT_EQ(((*child).*s.read)(), before);
        EXPECT_EQ(s.toggle->state(), stateOf(before));
    }

    // Two children that disagree show the spring mixed; a click sets both.
    canvas->beginChanges();
    sibling->setFlexibleMinX(true);
    canvas->endChanges();
    select(canvas, {child, sibling});
    EXPECT_EQ(springs->leftButton()->state(), State::Mixed);
    springs->leftButton()->performClick();
    EXPECT_TRUE(child->flexibleMinX());
    EXPECT_TRUE(sibling->flexibleMinX());

    // Left margin flexible, width and right margin fixed: widening the
    // frame moves the child by the whole growth; with the width flexible
    // instead, the child grows.
    select(canvas, {child});
    document->undoManager().endAutomaticGrouping();
    // The right margin was flexible until this click. With the left one on and the right margin
    // and the width off, only the left margin can take up the frame's growth.
    springs->rightButton()->performClick();
    ASSERT_TRUE(child->flexibleMinX());
    ASSERT_FALSE(child->flexibleMaxX());
    ASSERT_FALSE(child->flexibleWidth());
    const auto widenFrameBy = [&](double growth) {
        platform::ValueDictionary context;
        // The context carries the frame's rectangle and anchor as they were, so both are read
        // before setX() changes them. Autoresizing is locked around that call and unlocked again
        // before the bracket closes.
        context.insert(platform::Value(DLContextKey::rectInShapeSpace), platform::Value(frame->rectInShapeSpace()));
        context.insert(platform::Value(DLContextKey::anchor), platform::Value(frame->anchor()));
        const platform::Rect r = frame->rectInShapeSpace();
        canvas->beginChanges();
        canvas->lockAutoresizing();
        frame->setX(r.origin.x, r.origin.y, r.size.width + growth, r.size.height, DLAnchorModeKeep, context);
        canvas->unlockAutoresizing();
        canvas->endChanges();
    };
    const platform::Rect before = child->autoresizingRectInGroup();
    widenFrameBy(50);
    platform::Rect after = child->autoresizingRectInGroup();
    // A left edge at 20 goes to 70 when the frame grows by 50, and the width of 40 stays.
    EXPECT_NEAR(after.minX(), before.minX() + 50, 1e-6);
    EXPECT_NEAR(after.width(), before.width(), 1e-6);

    springs->widthButton()->performClick();
    springs->leftButton()->performClick();
    ASSERT_TRUE(child->flexibleWidth());
    ASSERT_FALSE(child->flexibleMinX());
    // Taken after the first widening, so the second is measured from where the child stands now.
    // This time the left edge stays and a width of 40 becomes 90.
    const platform::Rect moved = child->autoresizingRectInGroup();
    widenFrameBy(50);
    after = child->autoresizingRectInGroup();
    EXPECT_NEAR(after.minX(), moved.minX(), 1e-6);
    EXPECT_NEAR(after.width(), moved.width() + 50, 1e-6);

    // A Bézier in the frame: its points' springs, without the size toggles.
    const QString bezierNib = QStringLiteral("DLBezierResizingInspector");
    auto bezier = DLBezier::bezierWithBezierPath(
        platform::BezierPath::bezierPathWithRect(platform::Rect(30, 60, 30, 20)), canvas);
    canvas->beginChanges();
    canvas->rootGroup()->addGraphic(bezier);
    canvas->endChanges();
    select(canvas, {bezier});
    ASSERT_TRUE(bezier->hasFrame());
    ASSERT_FALSE(sectionHidden(bezierNib));
    EXPECT_TRUE(sectionHidden(nib));
    auto* points = panel->inspectorNamed(bezierNib)->view()->findChild<DLStringButtonView*>(
        QStringLiteral("flexibleControlPoint"));
    ASSERT_TRUE(points);
    EXPECT_FALSE(points->sizeTogglesShown());
    const bool minX = bezier->valueForKey(QStringLiteral("flexibleControlPointMinX")).toBool();
    EXPECT_EQ(points->leftButton()->state(), stateOf(minX));
    document->undoManager().endAutomaticGrouping();
    points->leftButton()->performClick();
    EXPECT_EQ(bezier->valueForKey(QStringLiteral("flexibleControlPointMinX")).toBool(), !minX);
    EXPECT_EQ(points->leftButton()->state(), stateOf(!minX));
    undo();
    EXPECT_EQ(bezier->valueForKey(QStringLiteral("flexibleControlPointMinX")).toBool(), minX);
    EXPECT_EQ(points->leftButton()->state(), stateOf(minX));

    // Its points being edited, some selected: the control point section's
    // toggles set the selected points' springs only.
    const QString pointNib = QStringLiteral("DLControlPointResizingInspector");
    const auto selectPoints = [&](const std::vector<qint64>& indexes) { editPointsSelecting(bezier, indexes); };
    // Reading a point's spring selects that point, because the key answers for the selected
    // points. A caller that goes on to click or undo has to select its own point again, as the
    // lines below do.
    const auto pointMinX = [&](qint64 index) {
        selectPoints({index});
        return bezier->valueForKey(QStringLiteral("flexibleControlPointMinX")).toBool();
    };
    const bool first = pointMinX(0), second = pointMinX(1);
    selectPoints({0});
    ASSERT_FALSE(sectionHidden(pointNib));
    auto* selected = panel->inspectorNamed(pointNib)->view()->findChild<DLStringButtonView*>(
        QStringLiteral("flexibleControlPoint"));
    ASSERT_TRUE(selected);
    EXPECT_FALSE(selected->sizeTogglesShown());
    EXPECT_EQ(selected->leftButton()->state(), stateOf(first));
    document->undoManager().endAutomaticGrouping();
    selected->leftButton()->performClick();
    EXPECT_EQ(selected->leftButton()->state(), stateOf(!first));
    EXPECT_EQ(pointMinX(0), !first);
    EXPECT_EQ(pointMinX(1), second) << "an unselected point keeps its spring";
    selectPoints({0});
    undo();
    EXPECT_EQ(pointMinX(0), first);
}

// A rectangle's offset from its anchor is shown beside its rotation and
// scale; its stroke's dash pattern has fields of its own.
TEST_F(InspectorPanelTest, TransformationOffsetAndDashPatternAreFields)
{
    auto rectangle = add<DLRectangle>(canvas);
    select(canvas, {rectangle});
    // The offset from the anchor has its field here under displayX, while the position section
    // binds displayAnchorX. The two must not be mixed up when a row is moved.
    auto* x = field(QStringLiteral("DLTransformationInspector"), QStringLiteral("displayX"));
    ASSERT_TRUE(x);
    EXPECT_EQ(x->text(), platform::ui::TextField::formattedNumber(rectangle->displayX(), 2));
    x->setText(QStringLiteral("7"));
    EXPECT_TRUE(x->commitEditing());
    EXPECT_DOUBLE_EQ(rectangle->displayX(), 7);

    auto* dash = field(QStringLiteral("DLDashPatternInspector"), QStringLiteral("strokePatternDash"));
    auto* gap = field(QStringLiteral("DLDashPatternInspector"), QStringLiteral("strokePatternGap"));
    ASSERT_TRUE(dash && gap);
    dash->setText(QStringLiteral("6"));
    EXPECT_TRUE(dash->commitEditing());
    gap->setText(QStringLiteral("3"));
    EXPECT_TRUE(gap->commitEditing());
    EXPECT_DOUBLE_EQ(rectangle->strokePatternDash(), 6);
    EXPECT_DOUBLE_EQ(rectangle->strokePatternGap(), 3);
}

// A text's content is edited in a multi-line view: the edit reaches the
// graphic when editing ends, and the view's own typing steps end with it, so
// undo takes back the document's step.
TEST_F(InspectorPanelTest, TextContentIsAMultiLineViewWrittenWhenEditingEnds)
{
    auto rectangle = add<DLRectangle>(canvas);
    select(canvas, {rectangle});
    auto* section = panel->inspectorNamed(QStringLiteral("DLTextContentInspector"));
    ASSERT_TRUE(section && section->view());
    if (!shown().contains(QStringLiteral("DLTextContentInspector")))
        GTEST_SKIP() << "rectangles take no text here";
    auto* textView = section->view()->findChild<DLInspectorTextView*>(QStringLiteral("text"));
    ASSERT_TRUE(textView);
    EXPECT_TRUE(qobject_cast<DLInspectorTextScrollView*>(textView->parentWidget()));
    EXPECT_EQ(textView->toPlainText(), rectangle->text());
    const QString before = rectangle->text();
    document->undoManager().endAutomaticGrouping();

    textView->setFocus();
    textView->insertPlainText(QStringLiteral("two\nlines"));
    EXPECT_EQ(rectangle->text(), before);  // not while typing
    textView->textDidEndEditing();
    EXPECT_EQ(rectangle->text(), before + QStringLiteral("two\nlines"));
    // The view's own typing history is empty once the text has been written, so a later undo
    // belongs to the document.
    EXPECT_FALSE(textView->document()->isUndoAvailable());
    // A second end of editing must not add a step; otherwise the single undo below could take back
    // an empty step and leave the text as it is.
    textView->textDidEndEditing();  // nothing edited since: nothing written

    document->undoManager().endAutomaticGrouping();
    document->undoManager().undo();
    EXPECT_EQ(rectangle->text(), before);
    EXPECT_EQ(textView->toPlainText(), before);
}

// The Fill and Stroke boxes' check boxes switch the fill or stroke of every
// selected shape on and off (a new shape's grey fill, a black stroke), each
// click one undo step, and follow undo.
TEST_F(InspectorPanelTest, FillAndStrokeCheckBoxesSwitchEverySelectedShape)
{
    auto a = add<DLRectangle>(canvas, 10);
    auto b = add<DLRectangle>(canvas, 80);
    select(canvas, {a, b});
    document->undoManager().endAutomaticGrouping();
    struct Case {
        const char* nib;
        const char* key;
        std::function<bool(const DLPathGraphic&)> has;
        std::shared_ptr<DLLibraryItem> switchedOn;
    };
    const Case cases[] = {
        {"DLFillToggleInspector", "hasFill", [](const DLPathGraphic& g) { return g.hasFill(); },
         document->library()->grayColor()},
        {"DLStrokeToggleInspector", "hasStroke", [](const DLPathGraphic& g) { return g.hasStroke(); },
         document->library()->blackColor()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        auto* check = panel->inspectorNamed(QString::fromLatin1(c.nib))
                          ->view()
                          ->findChild<platform::ui::Control*>(QString::fromLatin1(c.key));
        ASSERT_TRUE(check);
        const bool before = c.has(*a);
        ASSERT_EQ(c.has(*b), before);
        EXPECT_EQ(check->state() == platform::ui::ControlState::On, before);
        // Switched on, a shape gets the new shape's fill or stroke colour.
        const auto colourOf = [&](const DLPathGraphic& g) {
            return QString::fromLatin1(c.key) == QLatin1String("hasFill") ? g.fill() : g.strokeColor();
        };
        // The shapes may start with or without the fill or stroke, so the loop goes to the
        // opposite state and back. Each click closes its own group, and the two undo calls
        // afterwards pass through the same states in reverse.
        for (const bool expected : {!before, before}) {
            check->performClick();
            document->undoManager().endAutomaticGrouping();
            EXPECT_EQ(c.has(*a), expected);
            EXPECT_EQ(c.has(*b), expected);
            EXPECT_EQ(check->state() == platform::ui::ControlState::On, expected);
            if (expected)
                EXPECT_EQ(colourOf(*b), c.switchedOn);
        }
        document->undoManager().undo();
        EXPECT_EQ(c.has(*a), !before);
        EXPECT_EQ(c.has(*b), !before);
        EXPECT_EQ(check->state() == platform::ui::ControlState::On, !before);
        document->undoManager().undo();
        EXPECT_EQ(c.has(*a), before);
        EXPECT_EQ(c.has(*b), before);
    }
}

// A fill's gradient settings show only while every selected shape is
// filled with a gradient, its picture settings only for a picture fill;
// each row writes every selected shape in one step that undo takes back,
// and the control follows the undo.
TEST_F(InspectorPanelTest, GradientAndPictureFillSettingsShowForTheirFillAndWriteWithUndo)
{
    const QString gradientNib = QStringLiteral("DLFillGradientInspector");
    const QString patternNib = QStringLiteral("DLFillPatternInspector");
    auto& library = *document->library();
    auto red = library.addColorWithName(QStringLiteral("Red"), platform::Color::colorWithSRGBRed(1, 0, 0, 1));
    auto blue = library.addColorWithName(QStringLiteral("Blue"), platform::Color::colorWithSRGBRed(0, 0, 1, 1));
    auto gradient = library.addGradientWithName(QStringLiteral("Sky"), red, blue);
    auto picture = library.addImageWithName(QStringLiteral("Tile"));
    auto a = add<DLRectangle>(canvas, 10);
    auto b = add<DLRectangle>(canvas, 80);
    const auto fill = [&](const std::shared_ptr<DLRectangle>& shape, const std::shared_ptr<DLLibraryItem>& item) {
        canvas->beginChanges();
        shape->setFill(item);
        canvas->endChanges();
    };
    fill(a, red);
    fill(b, gradient);

    struct Shown {
        const char* what;
        std::vector<std::shared_ptr<DLGraphic>> selection;
        bool gradientShown;
        bool patternShown;
    };
    const Shown shownCases[] = {
        {"colour fill", {a}, false, false},
        {"gradient fill", {b}, true, false},
        {"colour and gradient", {a, b}, false, false},
    };
    // The section needs a gradient in every selected shape: with a colour in one and a gradient in
    // the other it stays hidden.
    for (const Shown& c : shownCases) {
        SCOPED_TRACE(c.what);
        select(canvas, c.selection);
        EXPECT_EQ(!sectionHidden(gradientNib), c.gradientShown);
        EXPECT_EQ(!sectionHidden(patternNib), c.patternShown);
    }

    // Both filled with the gradient: the rows write both, one undo step each.
    fill(a, gradient);
    select(canvas, {a, b});
    ASSERT_FALSE(sectionHidden(gradientNib));
    auto* kind = choicePopUp(gradientNib, QStringLiteral("fillGradientType"));
    auto* angle = field(gradientNib, QStringLiteral("fillGradientAngle"));
    auto* startRadius = field(gradientNib, QStringLiteral("fillGradientStartRadius"));
    ASSERT_TRUE(kind && angle && startRadius);
    EXPECT_EQ(kind->selectedTag(), 0);
    document->undoManager().endAutomaticGrouping();

    struct Edit {
        const char* what;
        std::function<void()> edit;
        std::function<double(const DLPathGraphic&)> read;
        double expected;
        std::function<bool()> controlShowsOld;
    };
    const double angleBefore = a->fillGradientAngle();
    const double radiusBefore = a->fillGradientStartRadius();
    const Edit gradientEdits[] = {
        {"kind", [&] { choose(*kind, 1); }, [](const DLPathGraphic& g) { return double(g.fillGradientType()); }, 1,
         [&] { return kind->selectedTag() == 0; }},
        {"angle", [&] { angle->setText(QStringLiteral("45")); angle->commitEditing(); },
         [](const DLPathGraphic& g) { return g.fillGradientAngle(); }, 45,
         [&] { return angle->text() == platform::ui::TextField::formattedNumber(angleBefore, 2); }},
        {"start radius", [&] { startRadius->setText(QStringLiteral("17")); startRadius->commitEditing(); },
         [](const DLPathGraphic& g) { return g.fillGradientStartRadius(); }, 17,
         [&] { return startRadius->text() == platform::ui::TextField::formattedNumber(radiusBefore, 2); }},
    };
    // Each edit is undone before the next, so the values noted before the loop remain what every
    // control has to show again.
    for (const Edit& e : gradientEdits) {
        SCOPED_TRACE(e.what);
        const double before = e.read(*a);
        e.edit();
        EXPECT_DOUBLE_EQ(e.read(*a), e.expected);
        EXPECT_DOUBLE_EQ(e.read(*b), e.expected);
        undo();
        EXPECT_DOUBLE_EQ(e.read(*a), before);
        EXPECT_DOUBLE_EQ(e.read(*b), before);
        EXPECT_TRUE(e.controlShowsOld());
    }

    // A picture fill: its placement and offset.
    fill(a, picture);
    select(canvas, {a});
    EXPECT_TRUE(sectionHidden(gradientNib));
    ASSERT_FALSE(sectionHidden(patternNib));
    auto* tiling = choicePopUp(patternNib, QStringLiteral("fillPatternType"));
    auto* offsetX = field(patternNib, QStringLiteral("displayFillPatternOffsetX"));
    auto* image = panel->inspectorNamed(patternNib)->view()->findChild<DLLibraryPopUpButton*>(QStringLiteral("fill"));
    ASSERT_TRUE(tiling && offsetX && image);
    EXPECT_EQ(image->selectedLibraryItem(), picture);
    EXPECT_EQ(tiling->selectedTag(), a->fillPatternType());
    document->undoManager().endAutomaticGrouping();
    const qint64 tilingBefore = a->fillPatternType();
    const double offsetBefore = a->displayFillPatternOffsetX();
    // The placement and the offset are changed without closing the group between them, so the one
    // undo below has to restore both.
    choose(*tiling, 2);
    EXPECT_EQ(a->fillPatternType(), 2);
    offsetX->setText(QStringLiteral("5"));
    EXPECT_TRUE(offsetX->commitEditing());
    EXPECT_DOUBLE_EQ(a->displayFillPatternOffsetX(), 5);
    undo();
    EXPECT_EQ(a->fillPatternType(), tilingBefore);
    EXPECT_DOUBLE_EQ(a->displayFillPatternOffsetX(), offsetBefore);
    EXPECT_EQ(tiling->selectedTag(), tilingBefore);
    EXPECT_EQ(offsetX->text(), platform::ui::TextField::formattedNumber(offsetBefore, 2));
}

// "Add New ..." of a library picker sets a new item on the attribute and
// opens that item's editor beside the picker, also when the new kind of
// value reshapes the inspector (colour to gradient, gradient to picture).
TEST_F(InspectorPanelTest, AddingANewItemFromAPickerOpensItsEditor)
{
    auto shape = add<DLRectangle>(canvas);
    select(canvas, {shape});
    const auto picker = [&](const char* nib, const char* key) {
        auto* section = panel->inspectorNamed(QString::fromLatin1(nib));
        return section && section->view()
                   ? section->view()->findChild<DLLibraryPopUpButton*>(QString::fromLatin1(key))
                   : nullptr;
    };
    DLInspectorItemEditors& editors = panel->itemEditors();
    struct Case {
        const char* what;
        const char* nib;
        const char* key;
        void (DLLibraryPopUpButton::*addNew)();
        platform::ui::Popover* popover;
        std::function<std::shared_ptr<DLLibraryItem>()> set;
        std::function<std::shared_ptr<DLLibraryItem>()> edited;
    };
    // The cases run in this order on one shape, so its fill goes from colour to gradient, to
    // picture and back to colour. The change of kind reshapes the inspector while the editor
    // opens. The picture case has no editor value to compare and leaves that function empty.
    const Case cases[] = {
        {"gradient", "DLFillSettingsInspector", "fill", &DLLibraryPopUpButton::addNewGradient, &editors.gradientPopover,
         [&] { return shape->fill(); }, [&] { return editors.gradientEditor.gradientControl()->gradient(); }},
        {"picture", "DLFillSettingsInspector", "fill", &DLLibraryPopUpButton::addNewImage, &editors.imagePopover,
         [&] { return shape->fill(); }, nullptr},
        {"colour", "DLFillSettingsInspector", "fill", &DLLibraryPopUpButton::addNewColor, &editors.colorPopover,
         [&] { return shape->fill(); }, [&] { return editors.colorEditor.color(); }},
        {"shadow", "DLFillShadowInspector", "fillOuterShadow", &DLLibraryPopUpButton::addNewShadow,
         &editors.shadowPopover, [&] { return shape->fillOuterShadow(); },
         [&] { return editors.shadowEditor.shadowControlView()->shadow(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* button = picker(c.nib, c.key);
        // The picker is looked up anew in each pass and must still be the view the editor was
        // opened from after the sections have been laid out again.
        ASSERT_TRUE(button);
        const auto before = c.set();
        (button->*c.addNew)();
        ASSERT_NE(c.set(), before);
        EXPECT_TRUE(c.popover->isShown());
        EXPECT_EQ(panel->lastViewUsedForEditingItem(), button);
        if (c.edited)
            EXPECT_EQ(c.edited(), c.set());
        panel->closeAllPopovers();
    }
}

// A canvas's background (colour from the library or the picker, picture,
// offset) and its nine-slice caps are rows bound to the canvas, with undo.
TEST_F(InspectorPanelTest, CanvasBackgroundAndScissorsRowsWriteTheCanvasWithUndo)
{
    const QString backgroundNib = QStringLiteral("DLCanvasBackgroundInspector");
    const QString scissorsNib = QStringLiteral("DLCanvasScissorsInspector");
    select(canvas, {});

    // The caps show only for a canvas whose image stretches.
    EXPECT_TRUE(sectionHidden(scissorsNib));
    canvas->beginChanges();
    // Adds the one flag to the usage and keeps the others; the caps section appears once it is
    // set.
    canvas->setUsage(canvas->usage() | 2);
    canvas->endChanges();
    ASSERT_FALSE(sectionHidden(scissorsNib));
    auto* mode = choicePopUp(scissorsNib, QStringLiteral("scissorsMode"));
    auto* left = field(scissorsNib, QStringLiteral("capLeftInset"));
    auto* top = field(scissorsNib, QStringLiteral("capTopInset"));
    ASSERT_TRUE(mode && left && top);
    EXPECT_EQ(mode->selectedTag(), 0);
    document->undoManager().endAutomaticGrouping();

    // An inset is the line's distance from its own edge, shown and written
    // whether or not the mode puts it in force.
    left->setText(QStringLiteral("12"));
    EXPECT_TRUE(left->commitEditing());
    EXPECT_DOUBLE_EQ(canvas->capLeftPosition() - canvas->controlRectInRootGroupSpace().origin.x, 12);
    EXPECT_DOUBLE_EQ(canvas->capLeftEffectivePosition(), 0);
    EXPECT_EQ(left->text(), QStringLiteral("12"));
    top->setText(QStringLiteral("9"));
    EXPECT_TRUE(top->commitEditing());
    choose(*mode, 3);
    EXPECT_EQ(canvas->scissorsMode(), 3u);
    EXPECT_DOUBLE_EQ(canvas->capLeftEffectivePosition(), 12);
    EXPECT_DOUBLE_EQ(canvas->capTopEffectivePosition(), 9);
    undo();
    EXPECT_EQ(canvas->scissorsMode(), 0u);
    EXPECT_EQ(mode->selectedTag(), 0);
    // Junk typed into an inset leaves the line where it is.
    const double leftBefore = canvas->capLeftPosition();
    // The value is set through the key, past the field's own parsing. NaN compares false with
    // every bound, so a plain range check would not catch it.
    canvas->setValueForKey(platform::Value(std::nan("")), QStringLiteral("capLeftInset"));
    EXPECT_DOUBLE_EQ(canvas->capLeftPosition(), leftBefore);

    // Background colour: a library colour gives its value; the picker writes the canvas's own.
    auto teal = document->library()->addColorWithName(QStringLiteral("Teal"), platform::Color::colorWithSRGBRed(0, 0.5, 0.5, 1));
    auto* colorPopUp =
        panel->inspectorNamed(backgroundNib)->view()->findChild<DLLibraryPopUpButton*>(QStringLiteral("backgroundLibraryColor"));
    ASSERT_TRUE(colorPopUp);
    EXPECT_FALSE(colorPopUp->colorPalette());  // the grid would edit a library colour instead
    const platform::Color colorBefore = canvas->backgroundColor();
    document->undoManager().endAutomaticGrouping();
    colorPopUp->menuDidChangeSelection(platform::Value(platform::ObjectPtr(teal)), nullptr);
    EXPECT_EQ(canvas->backgroundColor(), teal->nsColor());
    EXPECT_EQ(colorPopUp->selectedLibraryItem(), teal);
    undo();
    EXPECT_EQ(canvas->backgroundColor(), colorBefore);
    EXPECT_NE(colorPopUp->selectedLibraryItem(), teal);
    DLGraphicColorTarget picker(*panel->inspectorNamed(backgroundNib), DLGraphicColorTarget::Attribute::CanvasBackground);
    EXPECT_EQ(picker.pickerColor(), colorBefore);
    const platform::Color plum = platform::Color::colorWithSRGBRed(0.5, 0.2, 0.5, 1);
    picker.setPickerColor(plum);
    EXPECT_EQ(canvas->backgroundColor(), plum);
    EXPECT_EQ(teal->nsColor(), platform::Color::colorWithSRGBRed(0, 0.5, 0.5, 1));  // no library colour changed
    undo();
    EXPECT_EQ(canvas->backgroundColor(), colorBefore);

    // Background picture: the well takes one, the canvas grows to hold it
    // and shows it; Delete takes it away again.
    auto* well = panel->inspectorNamed(backgroundNib)->view()->findChild<DLInspectorImageWell*>(QStringLiteral("backgroundImage"));
    auto* useImage = panel->inspectorNamed(backgroundNib)->view()->findChild<platform::ui::Control*>(QStringLiteral("useBackgroundImage"));
    auto* offsetY = field(backgroundNib, QStringLiteral("backgroundOffsetY"));
    ASSERT_TRUE(well && useImage && offsetY);
    EXPECT_FALSE(well->image());
    const platform::Size sizeBefore = canvas->size();
    document->undoManager().endAutomaticGrouping();
    // The picture is 20 wider than the canvas but only 8 high, so the canvas has to grow by 20 in
    // width. Setting the well's image changes the well; sendAction() then writes it to the canvas,
    // and one undo takes back picture and size together.
    auto bitmap = platform::Image::imageWithBitmap(platform::Bitmap(int(sizeBefore.width) + 20, 8));
    well->setImage(bitmap);
    well->sendAction();
    EXPECT_EQ(canvas->backgroundImage(), bitmap);
    EXPECT_TRUE(canvas->useBackgroundImage());
    EXPECT_EQ(useImage->state(), platform::ui::ControlState::On);
    EXPECT_DOUBLE_EQ(canvas->size().width, sizeBefore.width + 20);
    undo();
    EXPECT_FALSE(canvas->backgroundImage());
    EXPECT_FALSE(well->image());
    EXPECT_DOUBLE_EQ(canvas->size().width, sizeBefore.width);
    well->setImage(bitmap);
    well->sendAction();
    document->undoManager().endAutomaticGrouping();
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QApplication::sendEvent(well, &del);
    EXPECT_FALSE(canvas->backgroundImage());
    offsetY->setText(QStringLiteral("-4"));
    EXPECT_TRUE(offsetY->commitEditing());
    EXPECT_DOUBLE_EQ(canvas->backgroundOffsetY(), -4);
    undo();
    EXPECT_DOUBLE_EQ(canvas->backgroundOffsetY(), 0);
    EXPECT_EQ(offsetY->text(), QStringLiteral("0"));

    // Two canvases: one picture shared by both shows; different ones show an empty well.
    auto other = desk->addCanvasWithSize(platform::Size{100, 80}, platform::Point{400, 0});
    const auto selectCanvases = [&](DLDesk::CanvasSet canvases) {
        document->beginChanges();
        desk->setSelectedCanvases(canvases);
        document->endChanges();
    };
    const auto picture = [&](const std::shared_ptr<DLCanvas>& on, const std::shared_ptr<platform::Image>& image) {
        on->beginChanges();
        on->setBackgroundImage(image);
        on->endChanges();
    };
    // Both canvases hold the same image object, so the well can show it. Once the other canvas has
    // none, the selection disagrees and the well is empty.
    picture(canvas, bitmap);
    picture(other, bitmap);
    DLDesk::CanvasSet both;
    both.insert(canvas);
    both.insert(other);
    selectCanvases(both);
    EXPECT_EQ(well->image(), bitmap);
    picture(other, nullptr);
    EXPECT_FALSE(well->image());
}

// The background colour row takes a library colour's value once, when the
// user chooses it: later edits of library colours, renames and menu rebuilds
// never write the canvas; the row shows the colour equal to the background
// (none when the chosen one has changed), and choosing that colour again
// takes its value as it is now.
TEST_F(InspectorPanelTest, BackgroundColourRowWritesOnlyWhatTheUserChooses)
{
    select(canvas, {});
    auto& library = *document->library();
    const platform::Color tealValue = platform::Color::colorWithSRGBRed(0, 0.5, 0.5, 1);
    const platform::Color orange = platform::Color::colorWithSRGBRed(1, 0.5, 0, 1);
    auto teal = library.addColorWithName(QStringLiteral("Teal"), tealValue);
    auto sand = library.addColorWithName(QStringLiteral("Sand"), platform::Color::colorWithSRGBRed(0.9, 0.8, 0.6, 1));
    auto* colorPopUp = panel->inspectorNamed(QStringLiteral("DLCanvasBackgroundInspector"))
                           ->view()
                           ->findChild<DLLibraryPopUpButton*>(QStringLiteral("backgroundLibraryColor"));
    ASSERT_TRUE(colorPopUp);
    // The canvas takes a colour, not a variable.
    EXPECT_FALSE(colorPopUp->includeVariables);
    const auto inBracket = [&](const std::function<void()>& change) {
        document->beginChanges();
        change();
        document->endChanges();
    };

    document->undoManager().endAutomaticGrouping();
    colorPopUp->menuDidChangeSelection(platform::Value(platform::ObjectPtr(teal)), nullptr);
    ASSERT_EQ(canvas->backgroundColor(), tealValue);
    EXPECT_EQ(colorPopUp->selectedLibraryItem(), teal);

    // The library colour changes after it was chosen. The canvas keeps the old teal, and the row
    // stops showing Teal because it looks for a colour equal to the background, which Teal no
    // longer is.
    inBracket([&] { teal->setBasicNSColor(orange); });
    EXPECT_EQ(canvas->backgroundColor(), tealValue);
    EXPECT_NE(colorPopUp->selectedLibraryItem(), teal);
    const std::pair<const char*, std::function<void()>> rebuilds[] = {
        {"rename", [&] { inBracket([&] { sand->setName(QStringLiteral("Dune")); }); }},
        {"new colour", [&] { inBracket([&] { library.addColorWithName(QStringLiteral("Moss"), platform::Color::greenColor()); }); }},
        {"library set again", [&] { colorPopUp->setLibrary(document->library()); }},
    };
    for (const auto& [what, rebuild] : rebuilds) {
        SCOPED_TRACE(what);
        rebuild();
        EXPECT_EQ(canvas->backgroundColor(), tealValue);
    }

    colorPopUp->menuDidChangeSelection(platform::Value(platform::ObjectPtr(teal)), nullptr);
    EXPECT_EQ(canvas->backgroundColor(), orange);
    EXPECT_EQ(colorPopUp->selectedLibraryItem(), teal);
}

// Typed cap insets are kept inside the control and apart from the opposite
// line, as a drag keeps them; the fields follow an undone resize or origin
// move, which carry the lines along.
TEST_F(InspectorPanelTest, TypedCapInsetsStayInsideAndApartAndFollowUndo)
{
    const QString scissorsNib = QStringLiteral("DLCanvasScissorsInspector");
    select(canvas, {});
    canvas->beginChanges();
    canvas->setUsage(canvas->usage() | 2);
    canvas->setWidth(100);
    canvas->setHeight(60);
    canvas->endChanges();
    ASSERT_FALSE(sectionHidden(scissorsNib));
    // Puts all four insets back to known values, in the order left, right, top, bottom, so that no
    // case depends on the one before it.
    const auto setInsets = [&](double left, double right, double top, double bottom) {
        canvas->beginChanges();
        canvas->setCapLeftEffectivePosition(left);
        canvas->setCapRightEffectivePosition(right);
        canvas->setCapTopEffectivePosition(top);
        canvas->setCapBottomEffectivePosition(bottom);
        canvas->endChanges();
    };
    const auto inset = [&](const char* key) { return canvas->valueForKey(QString::fromLatin1(key)).toDouble(); };

    struct Typed {
        const char* key;
        const char* text;
        double expected;
    };
    // 100 × 60 with insets left 20, right 10, top 10, bottom 5.
    const Typed typedCases[] = {
        {"capLeftInset", "40", 40},   {"capLeftInset", "500", 89}, {"capLeftInset", "-30", 0},
        {"capRightInset", "95", 79},  {"capRightInset", "-30", 0}, {"capTopInset", "70", 54},
        {"capBottomInset", "-1", 0},  {"capBottomInset", "50", 49},
    };
    for (const Typed& c : typedCases) {
        SCOPED_TRACE(std::string(c.key) + " " + c.text);
        // The lines keep at least 1 apart. With the right inset at 10, a left inset of 500 stops
        // at 100 - 10 - 1 = 89; with the left at 20, a right one of 95 stops at 79. Down the
        // height of 60 the same rule gives 60 - 5 - 1 = 54 for the top and 60 - 10 - 1 = 49 for
        // the bottom. Negative insets become 0.
        setInsets(20, 10, 10, 5);
        auto* typed = field(scissorsNib, QString::fromLatin1(c.key));
        ASSERT_TRUE(typed);
        typed->setText(QString::fromLatin1(c.text));
        typed->commitEditing();
        EXPECT_DOUBLE_EQ(inset(c.key), c.expected);
        EXPECT_EQ(typed->text(), platform::ui::TextField::formattedNumber(c.expected, 2));
        EXPECT_LT(canvas->capLeftPosition(), canvas->capRightPosition());
        EXPECT_LT(canvas->capBottomPosition(), canvas->capTopPosition());
    }

    const std::pair<const char*, std::function<void()>> moves[] = {
        {"resize", [&] { canvas->setWidth(200); }},
        {"origin", [&] { canvas->setOrigin(platform::Point{30, 20}); }},
    };
    for (const auto& [what, move] : moves) {
        SCOPED_TRACE(what);
        setInsets(20, 10, 10, 5);
        document->undoManager().endAutomaticGrouping();
        canvas->beginChanges();
        move();
        canvas->endChanges();
        // The undone change is the resize or the move, not an edit of the insets. The fields must
        // still read the lines afresh, so each is compared with the canvas's own value.
        undo();
        for (const char* key : {"capLeftInset", "capRightInset", "capTopInset", "capBottomInset"}) {
            SCOPED_TRACE(key);
            EXPECT_EQ(field(scissorsNib, QString::fromLatin1(key))->text(),
                      platform::ui::TextField::formattedNumber(inset(key), 2));
        }
        EXPECT_DOUBLE_EQ(inset("capRightInset"), 10);
    }
}

} // namespace

// ---- rows of choices: blend mode, stroke ends, text shadows, control point ----

namespace {

class InspectorChoiceRowsTest : public InspectorPanelTest {
protected:
    template <class T>
    T* control(const QString& nib, const QString& key) const
    {
        auto* section = panel->inspectorNamed(nib);
        return section && section->view() ? section->view()->findChild<T*>(key) : nullptr;
    }
    void endStep() { document->undoManager().endAutomaticGrouping(); }
    // Hides the base fixture's undo() with the same behaviour: the open group is closed, then one
    // step is taken back.
    void undo()
    {
        endStep();
        document->undoManager().undo();
    }
};

// The text's alignment across and down its rectangle, and the rectangle's
// insets: rows bound to every selected shape, with undo.
TEST_F(InspectorChoiceRowsTest, TextAlignmentAndInsetRowsWriteEverySelectedShape)
{
    const QString nib = QStringLiteral("DLTextSettingsInspector");
    auto a = add<DLRectangle>(canvas, 10);
    auto b = add<DLOval>(canvas, 80);
    select(canvas, {a, b});
    ASSERT_TRUE(shown().contains(nib));
    auto* across = control<platform::ui::PopUpButton>(nib, QStringLiteral("horizontalAlignment"));
    auto* down = control<platform::ui::PopUpButton>(nib, QStringLiteral("verticalAlignment"));
    auto* insetX = control<platform::ui::TextField>(nib, QStringLiteral("textInsetHorizontal"));
    auto* insetY = control<platform::ui::TextField>(nib, QStringLiteral("textInsetVertical"));
    ASSERT_TRUE(across && down && insetX && insetY);
    EXPECT_EQ(across->selectedTag(), qint64(a->horizontalAlignment()));
    EXPECT_EQ(down->selectedTag(), a->verticalAlignment());
    endStep();

    struct Pick {
        platform::ui::PopUpButton* popUp;
        const char* title;
        qint64 value;
        std::function<qint64(const DLPathGraphic&)> read;
    };
    // The two pop-ups number their choices differently: across, Center is 2 and Right is 1, while
    // down, Middle is 1 and Bottom is 2. The values are the model's and not the places in the
    // menu.
    const Pick picks[] = {
        {across, "Center", 2, [](const DLPathGraphic& g) { return qint64(g.horizontalAlignment()); }},
        {across, "Right", 1, [](const DLPathGraphic& g) { return qint64(g.horizontalAlignment()); }},
        {down, "Middle", 1, [](const DLPathGraphic& g) { return g.verticalAlignment(); }},
        {down, "Bottom", 2, [](const DLPathGraphic& g) { return g.verticalAlignment(); }},
    };
    for (const Pick& pick : picks) {
        SCOPED_TRACE(pick.title);
        const qint64 before = pick.read(*a);
        auto item = pick.popUp->menu()->itemWithTitle(QString::fromLatin1(pick.title));
        ASSERT_TRUE(item);
        pick.popUp->choose(*item);
        EXPECT_EQ(pick.read(*a), pick.value);
        EXPECT_EQ(pick.read(*b), pick.value);
        undo();
        EXPECT_EQ(pick.read(*a), before);
        EXPECT_EQ(pick.read(*b), before);
        EXPECT_EQ(pick.popUp->selectedTag(), before);
    }

    insetX->setText(QStringLiteral("4"));
    EXPECT_TRUE(insetX->commitEditing());
    insetY->setText(QStringLiteral("6"));
    EXPECT_TRUE(insetY->commitEditing());
    EXPECT_DOUBLE_EQ(a->textInsetHorizontal(), 4);
    EXPECT_DOUBLE_EQ(b->textInsetHorizontal(), 4);
    EXPECT_DOUBLE_EQ(a->textInsetVertical(), 6);
    EXPECT_DOUBLE_EQ(b->textInsetVertical(), 6);
    // Both insets were typed into one open group, so this single undo returns both to 0.
    undo();
    EXPECT_DOUBLE_EQ(a->textInsetHorizontal(), 0);
    EXPECT_DOUBLE_EQ(a->textInsetVertical(), 0);
    EXPECT_EQ(insetX->text(), platform::ui::TextField::formattedNumber(0, 2));
}

// The blend mode is picked from a pop-up of the 28 modes (grouped by
// separators): the choice reaches every selected graphic as one undo step,
// and a selection that disagrees shows no mode.
TEST_F(InspectorChoiceRowsTest, BlendModeIsAPopUpOfTheModesBoundToEverySelectedGraphic)
{
    auto a = add<DLRectangle>(canvas, 10);
    auto b = add<DLOval>(canvas, 80);
    select(canvas, {a, b});
    ASSERT_TRUE(shown().contains(QStringLiteral("DLBlendingInspector")));
    auto* popUp = control<platform::ui::PopUpButton>(QStringLiteral("DLBlendingInspector"), QStringLiteral("blendMode"));
    ASSERT_TRUE(popUp);
    EXPECT_EQ(popUp->titleOfSelectedItem(), QStringLiteral("Normal"));
    // Separators are skipped in the count, and the remaining tags must run from 0 to 27 in menu
    // order without a gap.
    int modes = 0;
    for (const auto& item : popUp->menu()->items())
        if (!item->isSeparatorItem())
            EXPECT_EQ(item->tag(), modes++) << item->title().toStdString();
    EXPECT_EQ(modes, 28);
    endStep();

    struct Pick {
        const char* title;
        qint32 mode;
    };
    for (const Pick& pick : {Pick{"Multiply", 1}, Pick{"Luminosity", 15}, Pick{"Plus Lighter", 27}}) {
        SCOPED_TRACE(pick.title);
        auto item = popUp->menu()->itemWithTitle(QString::fromLatin1(pick.title));
        ASSERT_TRUE(item);
        popUp->choose(*item);
        EXPECT_EQ(a->blendMode(), pick.mode);
        EXPECT_EQ(b->blendMode(), pick.mode);
        EXPECT_EQ(popUp->titleOfSelectedItem(), QString::fromLatin1(pick.title));
    }
    // The three picks were made without closing the group, so one undo goes from mode 27 back to
    // 0.
    undo();
    EXPECT_EQ(a->blendMode(), 0);
    EXPECT_EQ(b->blendMode(), 0);
    EXPECT_EQ(popUp->titleOfSelectedItem(), QStringLiteral("Normal"));

    // Disagreeing graphics show no mode; a choice then sets both.
    canvas->beginChanges();
    b->setBlendMode(3);
    canvas->endChanges();
    EXPECT_EQ(popUp->indexOfSelectedItem(), -1);
    popUp->choose(*popUp->menu()->itemWithTitle(QStringLiteral("Screen")));
    EXPECT_EQ(a->blendMode(), 2);
    EXPECT_EQ(b->blendMode(), 2);
}

// A stroke's cap and join are segmented controls in the model's numbering:
// a click sets the style, undo takes it back and the control follows.
TEST_F(InspectorChoiceRowsTest, StrokeCapAndJoinAreSegmentsBoundToTheStyle)
{
    auto a = add<DLRectangle>(canvas, 10);
    auto b = add<DLRectangle>(canvas, 80);
    select(canvas, {a, b});
    struct Row {
        const char* key;
        std::vector<const char*> titles;
        std::function<quint64(const DLPathGraphic&)> read;
    };
    const Row rows[] = {
        {"lineCapStyle", {"Butt", "Round", "Square"}, [](const DLPathGraphic& g) { return g.lineCapStyle(); }},
        {"lineJoinStyle", {"Miter", "Round", "Bevel"}, [](const DLPathGraphic& g) { return g.lineJoinStyle(); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.key);
        auto* segments = control<platform::ui::Control>(QStringLiteral("DLStrokeSettingsInspector"),
                                                         QString::fromLatin1(row.key));
        ASSERT_TRUE(segments);
        auto* cell = dynamic_cast<DLSegmentedCell*>(segments->cell());
        ASSERT_TRUE(cell);
        // An ASSERT, because the loop after it uses the segment index to read the titles and must
        // not run past them.
        ASSERT_EQ(cell->segmentCount(), int(row.titles.size()));
        for (int i = 0; i < cell->segmentCount(); ++i)
            EXPECT_EQ(cell->labelForSegment(i), QString::fromLatin1(row.titles[size_t(i)]));
        EXPECT_TRUE(cell->imageProvider());  // pictures of the styles, not titles
        // The segments fit their row.
        EXPECT_LE(segments->frame().maxX(), 260);
        EXPECT_EQ(cell->selectedSegment(), 0);
        endStep();

        for (int style : {2, 1}) {
            // Selecting a segment on the cell and then clicking the control stands for the user's
            // click. Style 2 and then 1 are set in one group, so the undo goes back to 0 and not
            // to 2.
            cell->setSelectedSegment(style);
            segments->performClick();
            EXPECT_EQ(row.read(*a), quint64(style));
            EXPECT_EQ(row.read(*b), quint64(style));
        }
        undo();
        EXPECT_EQ(row.read(*a), 0u);
        EXPECT_EQ(row.read(*b), 0u);
        EXPECT_EQ(cell->selectedSegment(), 0);
        // Disagreeing graphics select no segment.
        canvas->beginChanges();
        b->setValueForKey(platform::Value(qint64(2)), QString::fromLatin1(row.key));
        canvas->endChanges();
        EXPECT_EQ(cell->selectedSegment(), -1);
    }
}

// A text's outer and inner shadows are picked from the library's shadows, as
// the fill's are.
TEST_F(InspectorChoiceRowsTest, TextShadowsArePickedFromTheLibrary)
{
    auto a = add<DLRectangle>(canvas, 10);
    auto b = add<DLRectangle>(canvas, 80);
    select(canvas, {a, b});
    ASSERT_TRUE(shown().contains(QStringLiteral("DLTextShadowInspector")));
    auto library = document->library();
    auto drop = library->addShadowWithName(QStringLiteral("Drop"), library->blackColor(), 2, -2, 4, 1);
    struct Row {
        const char* key;
        std::function<std::shared_ptr<DLLibraryItem>(const DLPathGraphic&)> read;
    };
    const Row rows[] = {
        {"textOuterShadow", [](const DLPathGraphic& g) { return g.textOuterShadow(); }},
        {"textInnerShadow", [](const DLPathGraphic& g) { return g.textInnerShadow(); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.key);
        auto* popUp =
            control<DLLibraryPopUpButton>(QStringLiteral("DLTextShadowInspector"), QString::fromLatin1(row.key));
        ASSERT_TRUE(popUp);
        EXPECT_TRUE(popUp->includeShadows && popUp->includeNullItem);
        EXPECT_FALSE(popUp->includeColors || popUp->includeGradients || popUp->includeImages);
        EXPECT_EQ(popUp->title(), QStringLiteral("No Shadow"));
        endStep();
        popUp->menuDidChangeSelection(platform::Value(platform::ObjectPtr(drop)), nullptr);
        EXPECT_EQ(row.read(*a), drop);
        EXPECT_EQ(row.read(*b), drop);
        EXPECT_EQ(popUp->title(), QStringLiteral("Drop"));
        undo();
        // No shadow is an item whose isNull() answers true and not an empty pointer, so the
        // attribute can be asked directly after the undo.
        EXPECT_TRUE(row.read(*a)->isNull());
        EXPECT_TRUE(row.read(*b)->isNull());
        EXPECT_EQ(popUp->title(), QStringLiteral("No Shadow"));
    }
}

// The selected control point of a Bézier being edited shows its position;
// a typed coordinate moves the point (one undo step), and several selected
// points show a coordinate only where they agree.
TEST_F(InspectorChoiceRowsTest, ControlPointPositionFieldsMoveTheSelectedPoints)
{
    auto bezier = selectedRectangleBezier();
    const auto selectPoints = [&](const std::vector<qint64>& indexes) { editPointsSelecting(bezier, indexes); };
    selectPoints({0});
    ASSERT_TRUE(shown().contains(QStringLiteral("DLControlPointInspector")));
    auto* x = field(QStringLiteral("DLControlPointInspector"), QStringLiteral("displayControlPointX"));
    auto* y = field(QStringLiteral("DLControlPointInspector"), QStringLiteral("displayControlPointY"));
    ASSERT_TRUE(x && y);
    const auto shownAs = [](const platform::Value& v) { return platform::ui::TextField::formattedNumber(v.toDouble(), 2); };
    EXPECT_EQ(x->text(), shownAs(bezier->valueForKey(QStringLiteral("displayControlPointX"))));
    EXPECT_EQ(y->text(), shownAs(bezier->valueForKey(QStringLiteral("displayControlPointY"))));
    const double x0 = bezier->valueForKey(QStringLiteral("displayControlPointX")).toDouble();
    const double y0 = bezier->valueForKey(QStringLiteral("displayControlPointY")).toDouble();
    endStep();

    x->setText(QStringLiteral("%1").arg(x0 + 12));
    EXPECT_TRUE(x->commitEditing());
    EXPECT_DOUBLE_EQ(bezier->valueForKey(QStringLiteral("displayControlPointX")).toDouble(), x0 + 12);
    EXPECT_DOUBLE_EQ(bezier->valueForKey(QStringLiteral("displayControlPointY")).toDouble(), y0);
    undo();
    EXPECT_DOUBLE_EQ(bezier->valueForKey(QStringLiteral("displayControlPointX")).toDouble(), x0);
    EXPECT_EQ(x->text(), shownAs(platform::Value(x0)));

    // Two corners on one vertical side share x, not y.
    selectPoints({0, 1});
    ASSERT_EQ(bezier->selection().size(), 2u);
    // Two neighbouring corners share one coordinate, and which one depends on the path's point
    // order. The key gives a number only where the points agree, so that answer decides which
    // field must show a value and which the placeholder.
    const bool shareX = bezier->valueForKey(QStringLiteral("displayControlPointX")).isNumber();
    platform::ui::TextField* shared = shareX ? x : y;
    platform::ui::TextField* mixed = shareX ? y : x;
    EXPECT_FALSE(shared->text().isEmpty());
    EXPECT_TRUE(mixed->text().isEmpty());
    EXPECT_EQ(mixed->placeholderText(), QStringLiteral("Multiple"));
    // A typed value moves both points to it.
    mixed->setText(QStringLiteral("5"));
    EXPECT_TRUE(mixed->commitEditing());
    EXPECT_EQ(mixed->text(), QStringLiteral("5"));
    EXPECT_DOUBLE_EQ(bezier->valueForKey(shareX ? QStringLiteral("displayControlPointY")
                                                : QStringLiteral("displayControlPointX"))
                         .toDouble(),
                     5);
}

} // namespace
