// The library colour editor offscreen: the basic and derived panels with
// the popover's height rule, the look kept when the parent changes, the
// touch-bar strip (which bar it shows, the amount stepping within 0…1),
// the edited colour's write path and the popover's closing rules; and the
// touch-bar slider item it uses.

#include "app/AppTestSupport.h"
#include "model/document/DLDocument.h"
#include "model/library/DLColor.h"
#include "model/library/DLGradient.h"
#include "model/library/DLLibrary.h"
#include "model/library/DLShadow.h"
#include "platform/ui/Popover.h"
#include "platform/ui/TouchBar.h"
#include "platform/ui/View.h"
#include "ui/colour/DLColorPickerController.h"
#include "ui/inspector/DLColorViewController.h"
#include "ui/inspector/DLConnectionButton.h"
#include "ui/inspector/DLColorViewControllerInspector.h"
#include "ui/inspector/DLInspectorViewController.h"
#include "ui/library/DLLibrarySidebarViewController.h"
#include "platform/Services.h"
#include "platform/ui/Application.h"
#include "platform/ui/Event.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

using platform::Color;
using platform::Rect;

namespace {

// The fixture holds one library with two basic colours and one derived from the first, and a
// single editor bound to a popover that most tests leave unshown. The editor keeps a pointer to
// the popover, so it is declared after it and destroyed before it.
class ColorEditorTest : public DocumentTest {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        document = newDocument();
        library = document->library();
        // The components differ from one another, so a mixed-up channel shows; the blue of 0.8 is
        // what a later test expects as the original look.
        base = library->addColorWithName(QStringLiteral("Base"), Color::colorWithSRGBRed(0.2, 0.4, 0.8, 1));
        other = library->addColorWithName(QStringLiteral("Other"), Color::colorWithSRGBRed(0.1, 0.6, 0.3, 1));
        tint = library->addColorWithName(QStringLiteral("Tint"), Color::colorWithSRGBRed(1, 1, 1, 1));
        // The parent is what makes this colour derived: its look comes from base through Highlight
        // at 0.4, not from the white it was added with.
        tint->setParentColor(base);
        tint->setOperation(DLColor::Highlight);
        tint->setOperationAmount(0.4);
        editor.setDocument(document);
        editor.setPopover(&popover);
        // A fatal failure in SetUp keeps the test body from running, so the tests may use the view
        // without checking it again.
        ASSERT_TRUE(editor.view());
    }
    // Reads the size the editor has given the popover, so the height rule can be checked without
    // showing a window.
    double height() const { return popover.contentSize().height(); }

    std::shared_ptr<DLDocument> document;
    std::shared_ptr<DLLibrary> library;
    std::shared_ptr<DLColor> base;
    std::shared_ptr<DLColor> other;
    std::shared_ptr<DLColor> tint;
    platform::ui::Popover popover;
    DLColorViewController editor;
};

// Walks one editor from a basic colour to a derived one and back by removing the parent. Each time
// the attached panel, its offset, the popover height and the touch bar must change together: the
// basic panel sits at y 8 with 76 points added to its height, the derived one at y 10 with 85.
TEST_F(ColorEditorTest, PanelHeightAndStripFollowWhetherTheColourIsDerived)
{
    editor.setColor(base);
    EXPECT_FALSE(editor.isDerived());
    // Just one panel may hang in the editor's view at a time; the other is detached and has no
    // superview, so the two checks belong together.
    EXPECT_EQ(editor.colorBasicView()->superview(), editor.view());
    EXPECT_EQ(editor.colorDerivedView()->superview(), nullptr);
    EXPECT_EQ(height(), editor.colorBasicView()->frame().size.height + 76);
    EXPECT_EQ(editor.colorBasicView()->frame().origin.y, 8);
    EXPECT_EQ(editor.touchBarContent()->groupTouchBar(), editor.pickerTouchBar());
    // The basic colour's strip is the embedded picker's own: a colour picked
    // there becomes the library colour's basic colour.
    ASSERT_TRUE(editor.pickerTouchBar());
    // The bars are compared by pointer, so the picker has to hand out the same bar again rather
    // than build a second one that the strip would not show.
    EXPECT_EQ(editor.pickerTouchBar(), editor.colorPickerController()->makeTouchBar());
    editor.colorPickerController()->touchBarColorPicker()->pickColor(Color::colorWithSRGBRed(0, 0.5, 0, 1));
    EXPECT_EQ(base->basicNSColor().srgbComponents().green, 0.5);

    editor.setColor(tint);
    EXPECT_TRUE(editor.isDerived());
    EXPECT_EQ(editor.colorDerivedView()->superview(), editor.view());
    EXPECT_EQ(editor.colorBasicView()->superview(), nullptr);
    EXPECT_EQ(height(), editor.colorDerivedView()->frame().size.height + 85);
    EXPECT_EQ(editor.colorDerivedView()->frame().origin.y, 10);
    EXPECT_EQ(editor.touchBarContent()->groupTouchBar(), editor.derivationTouchBar());
    // The preview must show the look worked out from the parent, not the white stored in the
    // colour itself.
    EXPECT_EQ(editor.colorPreviewView()->colorA(), tint->nsColor());

    // Removing the parent turns it basic: the popover shrinks, the strip shows the picker.
    editor.changeParent(nullptr);
    // The model and the editor are checked separately, because changeParent has to update the
    // colour and then the panel that shows it.
    EXPECT_FALSE(tint->isDerived());
    EXPECT_FALSE(editor.isDerived());
    EXPECT_EQ(height(), editor.colorBasicView()->frame().size.height + 76);
    EXPECT_EQ(editor.touchBarContent()->groupTouchBar(), editor.pickerTouchBar());
    // Switching again is harmless.
    editor.updateColorViewsWithAnimation(true);
    EXPECT_EQ(height(), editor.colorBasicView()->frame().size.height + 76);
}

TEST_F(ColorEditorTest, NewParentKeepsTheLookAsCloseAsTheOperationsAllow)
{
    editor.setColor(tint);
    // The look has to be taken before the parent changes, since a derived colour's nsColor depends
    // on its parent.
    const Color before = tint->nsColor();
    int operation = 0;
    double amount = 0;
    // Fills both out-parameters with the operation and amount that bring the new parent closest to
    // the old look. The expectation comes from the same function, so the test checks that
    // changeParent passes it the right two colours and stores its answer, not the numbers
    // themselves.
    DLColor::getBestOperation(&operation, &amount, other->nsColor(), before);
    editor.changeParent(other);
    EXPECT_EQ(tint->parentColor(), other);
    EXPECT_EQ(tint->operation(), operation);
    EXPECT_DOUBLE_EQ(tint->operationAmount(), amount);

    // "Copy" stays "Copy", with its amount.
    tint->setOperation(DLColor::Copy);
    tint->setOperationAmount(0.3);
    // With Copy no best match is looked for: going from other to base leaves the operation and its
    // 0.3 as they were.
    editor.changeParent(base);
    EXPECT_EQ(tint->parentColor(), base);
    EXPECT_EQ(tint->operation(), DLColor::Copy);
    EXPECT_DOUBLE_EQ(tint->operationAmount(), 0.3);
}

// The accessories move the amount by 0.1 and stop at the ends: 0.95 + 0.1 gives 1 rather than
// 1.05, and 0.05 − 0.1 gives 0 rather than −0.05. The two cases from 0.5 show the full step.
TEST_F(ColorEditorTest, StripStepsTheAmountWithinZeroAndOne)
{
    editor.setColor(tint);
    auto* slider = editor.touchBarSlider();
    ASSERT_TRUE(slider);
    ASSERT_TRUE(slider->maximumValueAccessory());
    ASSERT_TRUE(slider->minimumValueAccessory());
    struct Case {
        double start;
        bool increment;
        double expected;
    };
    for (const Case& c : {Case{0.95, true, 1}, Case{0.05, false, 0}, Case{0.5, true, 0.6}, Case{0.5, false, 0.4}}) {
        // The start is written to the colour, not to the slider, so the press has to step from the
        // colour's own amount and then bring the slider to the result.
        tint->setOperationAmount(c.start);
        EXPECT_TRUE(c.increment ? slider->pressMaximumValueAccessory() : slider->pressMinimumValueAccessory());
        EXPECT_NEAR(tint->operationAmount(), c.expected, 1e-12) << c.start;
        EXPECT_NEAR(slider->doubleValue(), c.expected, 1e-12) << c.start;
    }
    // slideTo acts as the user's finger and runs the slider's action, which setDoubleValue does
    // not; that action is what carries 0.25 on to the colour and the label.
    slider->slideTo(0.25);
    EXPECT_DOUBLE_EQ(tint->operationAmount(), 0.25);
    EXPECT_EQ(editor.touchBarOperationAmountLabel()->text(), QStringLiteral("0.25"));
    // Picking an operation has to reach the colour and also rename the collapsed popover item,
    // which is all the strip shows of the choice while closed.
    editor.touchBarDidPickOperation(DLColor::Brightness);
    EXPECT_EQ(tint->operation(), DLColor::Brightness);
    EXPECT_EQ(editor.touchBarOperationPopover()->collapsedRepresentationLabel(), QStringLiteral("Brightness"));
}

TEST_F(ColorEditorTest, EditedColourWritesTheBasicColourAndNothingIsOpaqueBlack)
{
    editor.setColor(base);
    // Writes through the picker's path; the second colour of the preview must follow at once,
    // still with the library colour's resolved look.
    editor.setPickerColor(Color::colorWithSRGBRed(0, 1, 0, 0.5));
    EXPECT_EQ(base->basicNSColor().srgbComponents().green, 1);
    EXPECT_EQ(editor.colorPreviewView()->colorB(), base->nsColor());
    // No colour at all is stored as black with alpha 1, so the library colour never ends up empty
    // or transparent this way.
    editor.setEditedNSColor(std::nullopt);
    const auto black = base->basicNSColor().srgbComponents();
    EXPECT_EQ(black.red, 0);
    EXPECT_EQ(black.green, 0);
    EXPECT_EQ(black.blue, 0);
    EXPECT_EQ(black.alpha, 1);
    // The original look stays what it was when editing began.
    EXPECT_NEAR(editor.originalNSColor().srgbComponents().blue, 0.8, 1e-9);
}

// The name field renames through the library's free names: a gradient's
// name typed for the colour gives the colour the next free one.
TEST_F(ColorEditorTest, TheNameFieldGivesATakenNameTheNextFreeOne)
{
    // Colours and gradients share one set of names, so this gradient is enough to make the name
    // taken for a colour.
    library->addGradientWithName(QStringLiteral("Sky"), library->blackColor(), library->whiteColor());
    editor.setColor(base);
    editor.nameTextField()->setText(QStringLiteral("Sky"));
    // QLineEdit does not emit editingFinished from setText, so the end of typing is signalled by
    // hand.
    emit editor.nameTextField()->editingFinished();
    EXPECT_EQ(base->name(), QStringLiteral("Sky 2"));
    // The field must be rewritten with the name really given, or it would go on showing the typed
    // "Sky" for a colour called "Sky 2".
    EXPECT_EQ(editor.nameTextField()->text(), QStringLiteral("Sky 2"));
}

// Keyboard focus inside the editor makes popoverShouldClose refuse, while the Escape notice closes
// the popover regardless and runs the stop handler exactly once.
TEST_F(ColorEditorTest, PopoverStaysOpenWithFocusInsideAndClosesOnEscape)
{
    editor.setColor(base);
    QWidget anchor;
    anchor.resize(100, 100);
    anchor.show();
    int stopped = 0;
    editor.setEditingWasStoppedHandler([&] { ++stopped; });
    popover.setContentView(editor.view());
    popover.showRelativeToRect(Rect(0, 0, 10, 10), &anchor, platform::ui::RectEdge::MaxX);
    ASSERT_TRUE(popover.isShown());
    EXPECT_TRUE(editor.popoverShouldClose(popover));
    editor.nameTextField()->setFocus();
    // Lets Qt deliver the pending window and focus events before the answer is read; focus asked
    // for a moment ago may not have arrived yet.
    QApplication::processEvents();
    EXPECT_FALSE(editor.popoverShouldClose(popover));
    NRVNotificationCenter::postGlobalNotificationName(QStringLiteral("DLEscapeObservingContext"));
    EXPECT_FALSE(popover.isShown());
    EXPECT_EQ(stopped, 1);
    // Takes the editor's view back out of the popover, because the fixture destroys the editor
    // before the popover that would still hold its view.
    popover.setContentView(nullptr);
}

// Follows the whole way of a real key press: the key event goes to the focused field, the local
// event monitor sees it, posts the notice, and the notice closes the popover.
TEST_F(ColorEditorTest, EscapeTypedWithTheFocusInsideReachesTheMonitorAndCloses)
{
    editor.setColor(base);
    QWidget anchor;
    anchor.resize(100, 100);
    anchor.show();
    popover.setContentView(editor.view());
    popover.showRelativeToRect(Rect(0, 0, 10, 10), &anchor, platform::ui::RectEdge::MaxX);
    editor.nameTextField()->setFocus();
    QApplication::processEvents();
    // Makes sure the focus really is inside; otherwise the popover would be free to close and the
    // key would prove nothing.
    ASSERT_FALSE(editor.popoverShouldClose(popover));
    // As the program's delegate does: Escape posts the global notice.
    int escapes = 0;
    platform::ui::setLocalEventMonitor([&](const platform::ui::Event& e) {
        if (e.type == platform::ui::EventType::KeyDown && e.keyCode == platform::ui::KeyCode::Escape) {
            ++escapes;
            NRVNotificationCenter::postGlobalNotificationName(QStringLiteral("DLEscapeObservingContext"));
        }
    });
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // sendEvent delivers before it returns and does not take ownership, so an event on the stack
    // will do and the results can be read straight away.
    QApplication::sendEvent(editor.nameTextField(), &escape);
    // The monitor is global and captures a local by reference, so it must be gone before the test
    // returns.
    platform::ui::setLocalEventMonitor(nullptr);
    EXPECT_EQ(escapes, 1);
    EXPECT_FALSE(popover.isShown());
    popover.setContentView(nullptr);
}

// The panel has its own editors and popovers, apart from the fixture's. Opening one editor closes
// the one before, and each popover stands beside the view that asked for it.
TEST_F(ColorEditorTest, InspectorShowsOneEditorAtATimeBesideTheAskingView)
{
    auto panel = std::make_shared<DLInspectorViewController>();
    panel->setDocument(document);
    QWidget anchor;
    anchor.resize(40, 20);
    anchor.show();
    auto gradient = library->addGradientWithName(QStringLiteral("Fade"), base, other);
    auto shadow = library->addShadowWithName(QStringLiteral("Drop"), base, 1, 1, 1, 1);

    panel->editColor(tint, &anchor);
    auto& editors = panel->itemEditors();
    EXPECT_TRUE(editors.colorPopover.isShown());
    EXPECT_EQ(editors.colorEditor.color(), tint);
    // The popover is placed against the whole 40 × 20 area of the asking view.
    EXPECT_EQ(editors.colorPopover.positioningRect(), Rect(0, 0, 40, 20));
    EXPECT_EQ(panel->lastViewUsedForEditingItem(), &anchor);

    panel->editGradient(gradient, &anchor);
    EXPECT_FALSE(editors.colorPopover.isShown());
    EXPECT_TRUE(editors.gradientPopover.isShown());
    EXPECT_EQ(editors.gradientEditor.gradientControl()->gradient(), gradient);

    panel->editShadow(shadow, &anchor);
    EXPECT_FALSE(editors.gradientPopover.isShown());
    EXPECT_TRUE(editors.shadowPopover.isShown());
    EXPECT_EQ(editors.shadowEditor.shadowControlView()->shadow(), shadow);

    // Escape closes it and the panel forgets the view.
    NRVNotificationCenter::postGlobalNotificationName(QStringLiteral("DLEscapeObservingContext"));
    EXPECT_FALSE(editors.shadowPopover.isShown());
    EXPECT_EQ(panel->lastViewUsedForEditingItem(), nullptr);
    // Opens an editor again after Escape, which shows the panel is still usable, then closes it by
    // the direct call instead of the notice.
    panel->editColor(base, &anchor);
    panel->closeAllPopovers();
    EXPECT_FALSE(editors.colorPopover.isShown());
}

// Adding an item opens its editor only after a delay, so the test puts in an executor it drives by
// hand and runs the waiting work itself.
TEST_F(ColorEditorTest, SidebarPopoversShowTheEditorsOfNewItems)
{
    auto executor = std::make_shared<platform::ManualExecutor>();
    platform::Services services;
    services.executor = executor;
    // The services hold while this scope lives. It is made before the sidebar so that the
    // sidebar's delayed work lands in the manual executor, and it outlasts the sidebar.
    platform::ServicesScope scope(services);
    DLLibrarySidebarViewController sidebar;
    sidebar.setDocument(document);
    sidebar.loadView();
    QWidget window;
    window.resize(240, 700);
    sidebar.view()->setParent(&window);
    sidebar.view()->setFrame(Rect(0, 0, 240, 700));
    window.show();
    using Sidebar = DLLibrarySidebarViewController;
    struct Case {
        DLLibrarySection section;
        Sidebar::PopoverKind kind;
        const char* objectName;
    };
    for (const Case& c : {Case{DLLibrarySection::Colors, Sidebar::ColorPopover, "colorEditor"},
                          Case{DLLibrarySection::Gradients, Sidebar::GradientPopover, "gradientEditor"},
                          Case{DLLibrarySection::Shadows, Sidebar::ShadowPopover, "shadowEditor"}}) {
        auto item = sidebar.addNewItem(c.section);
        ASSERT_TRUE(item);
        // Runs the work due within 0.15 seconds without any real waiting; the popover is expected
        // to be open afterwards.
        executor->runPending(0.15);
        auto& popover = sidebar.popover(c.kind);
        EXPECT_TRUE(popover.isShown()) << c.objectName;
        ASSERT_TRUE(popover.contentView());
        EXPECT_EQ(popover.contentView()->objectName(), QLatin1String(c.objectName));
        // The popover takes the editor's size (a view without a layout has no size hint).
        EXPECT_EQ(popover.contentSize(), QSizeF(popover.contentView()->size())) << c.objectName;
        // Two equal sizes could both be empty, so the height is also required to be a plausible
        // one.
        EXPECT_GT(popover.contentSize().height(), 100) << c.objectName;
        auto* name = popover.contentView()->findChild<QLineEdit*>(QStringLiteral("name"));
        ASSERT_TRUE(name);
        EXPECT_EQ(name->text(), item->name());
        // Closed before the next round, so each section starts with no popover left over from the
        // one before.
        popover.close();
    }
}

// The index counts only the colours before it in the list that have the same parent. B has none,
// so C, third in the list, gets 1 and not 2; a colour that is not a child of the parent gives −1.
TEST(ColorEditorHelpers, IndexOfChildColorCountsSiblingsBefore)
{
    auto parent = DLColor::colorWithName(QStringLiteral("P"), Color::redColor());
    auto a = DLColor::colorWithName(QStringLiteral("A"), Color::redColor());
    auto b = DLColor::colorWithName(QStringLiteral("B"), Color::redColor());
    auto c = DLColor::colorWithName(QStringLiteral("C"), Color::redColor());
    a->setParentColor(parent);
    c->setParentColor(parent);
    const std::vector<std::shared_ptr<DLColor>> list{a, b, c};
    EXPECT_EQ(DLColorViewController::indexOfChildColor(*a, parent.get(), list), 0);
    EXPECT_EQ(DLColorViewController::indexOfChildColor(*c, parent.get(), list), 1);
    EXPECT_EQ(DLColorViewController::indexOfChildColor(*parent, parent.get(), list), -1);
}

// The slider item by itself: values are kept in range, the action runs for slides but not for
// values set by code, and the accessories have actions of their own.
TEST(TouchBarSlider, RangeValueAndAccessories)
{
    platform::ui::SliderTouchBarItem item(QStringLiteral("amount"));
    item.setRange(0, 10);
    int slides = 0;
    item.setAction([&](platform::ui::SliderTouchBarItem&) { ++slides; });
    // 12 lies above the range and becomes 10.
    item.setDoubleValue(12);
    EXPECT_EQ(item.doubleValue(), 10);
    // NaN compares false with everything, so plain clamping could let it through; here it has to
    // end as 0, the low end of the range.
    item.setDoubleValue(std::nan(""));
    EXPECT_EQ(item.doubleValue(), 0);
    EXPECT_EQ(slides, 0);
    // The value was already 0 and −3 is clamped back to it, yet the action still runs: a slide is
    // reported even when the value stays the same.
    item.slideTo(-3);
    EXPECT_EQ(item.doubleValue(), 0);
    EXPECT_EQ(slides, 1);
    // No accessories until set; each press runs its own action only.
    EXPECT_FALSE(item.pressMaximumValueAccessory());
    int up = 0, down = 0;
    item.setMaximumValueAccessory(QStringLiteral("imageOfTouchBarPlusOperator"),
                                  [&](platform::ui::SliderTouchBarItem&) { ++up; });
    item.setMinimumValueAccessory(QStringLiteral("imageOfTouchBarMinusOperator"),
                                  [&](platform::ui::SliderTouchBarItem&) { ++down; });
    EXPECT_TRUE(item.pressMaximumValueAccessory());
    EXPECT_TRUE(item.pressMaximumValueAccessory());
    EXPECT_TRUE(item.pressMinimumValueAccessory());
    EXPECT_EQ(up, 2);
    EXPECT_EQ(down, 1);
    EXPECT_EQ(slides, 1);
    // Setting an accessory with neither image nor action removes it, so the getter returns null
    // again.
    item.setMaximumValueAccessory(QString(), nullptr);
    EXPECT_EQ(item.maximumValueAccessory(), nullptr);
    // An inverted range is the single minimum.
    item.setRange(5, 1);
    EXPECT_EQ(item.maxValue(), 5);
    EXPECT_EQ(item.doubleValue(), 5);
}

} // namespace
