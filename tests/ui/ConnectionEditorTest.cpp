// The connection button's title and clicks, and the binding editor it opens
// through the inspector panel: the variable pop-up of the attribute's types,
// the offset field of number attributes, the pop-up widths, and what a
// closing lets go of.

#include "app/AppTestSupport.h"
#include "artwork/DLLooksmith.h"
#include "model/document/DLDocument.h"
#include "model/graphics/DLGroup.h"
#include "model/graphics/DLRoundedRectangle.h"
#include "model/graphics/DLPathGraphic.h"
#include "model/library/DLColor.h"
#include "model/library/DLLibrary.h"
#include "model/library/DLVariable.h"
#include "platform/NumberFormatter.h"
#include "platform/ui/EventTracker.h"
#include "platform/ui/ScrollView.h"
#include "ui/inspector/DLColorViewControllerInspector.h"
#include "ui/inspector/DLConnectionButton.h"
#include "ui/inspector/DLConnectionViewController.h"
#include "ui/inspector/DLInspectorView.h"
#include "ui/inspector/DLInspectorViewController.h"
#include "ui/inspector/DLLibraryPopUpButton.h"
#include "ui/inspector/DLTextField.h"
#include "ui/inspector/DLVariablePopUpButton.h"
#include "ui/sidebar/DLConnectionDestination.h"

#include <QImage>

#include <gtest/gtest.h>

using platform::Point;
using platform::Rect;
using platform::ui::Event;
using platform::ui::EventScript;
using platform::ui::EventType;

namespace {

Event connectionEditorEvent(EventType type, double x, double y) { return Event::mouse(type, Point{x, y}); }

// Each test starts from a bound state: two rectangles are selected and both take displayWidth from
// the Span variable, so the position section shows a connection button in place of its plain width
// field. The tests press that button or call the panel directly, then read the result back from
// the graphics by key.
class ConnectionEditorTest : public DocumentTest {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        document = newDocument();
        canvas = document->allCanvases().front();
        // Two number variables and one condition: Span is bound in advance, Gap is there to switch
        // to, and Shown must stay out of a number attribute's menu.
        width = document->library()->addVariableWithName(QStringLiteral("Span"), DLVariable::KindNumber);
        other = document->library()->addVariableWithName(QStringLiteral("Gap"), DLVariable::KindNumber);
        flag = document->library()->addVariableWithName(QStringLiteral("Shown"), DLVariable::KindCondition);
        panel = std::make_shared<DLInspectorViewController>();
        panel->setDocument(document);
        panel->loadView();
        panel->scrollView()->resize(260, 600);
        panel->scrollView()->show();
        canvas->beginChanges();
        for (int i = 0; i < 2; ++i) {
            auto graphic = DLGraphic::graphicWithCanvas<DLRectangle>(canvas);
            canvas->rootGroup()->addGraphic(graphic);
            // With i = 0 and 1 the frames start at x 10 and 60, each 40 wide, so the rectangles
            // never overlap.
            place(*graphic, Rect(10 + 50 * i, 10, 40, 30));
            graphics.push_back(graphic);
        }
        DLCanvas::GraphicSet set(graphics.begin(), graphics.end());
        canvas->setSelection(set);
        canvas->endChanges();
        {
            // The bracket lives in its own block so that it closes, and the binding is finished,
            // before the test body starts looking for the button.
            DLChangeBracket bracket(document);
            for (const auto& g : graphics)
                g->useVariable(width, QStringLiteral("displayWidth"));
        }
    }
    void TearDown() override
    {
        // Fixture members are destroyed only after TearDown has run, so the panel is let go by
        // hand here, while the document it shows and the base fixture's set-up still exist.
        panel.reset();
        DocumentTest::TearDown();
    }
    // Finds the button by the attribute of its destination, since a section may hold several.
    // Returns null when the section, its view or a matching button is absent, so callers assert on
    // the result before they use it.
    DLConnectionButton* widthButton() const
    {
        auto* section = panel->inspectorNamed(QStringLiteral("DLPositionInspector"));
        if (!section || !section->view())
            return nullptr;
        for (auto* button : section->view()->findChildren<DLConnectionButton*>())
            if (button->connectionDestination() && button->connectionDestination()->attribute() == QLatin1String("displayWidth"))
                return button;
        return nullptr;
    }
    // A click on the button at x (its own coordinates), released at releaseX.
    void click(DLConnectionButton& button, double x, double releaseX)
    {
        // Mouse events carry window coordinates, and converting to a null view gives those. The
        // caller can therefore think in the button's own space, whatever the row's place in the
        // panel.
        const Point down = button.convertPointToView(Point{x, button.bounds().midY()}, nullptr);
        const Point up = button.convertPointToView(Point{releaseX, button.bounds().midY()}, nullptr);
        // The script has to exist before mouseDown is called: the button follows the mouse inside
        // that call and takes the drag and the release from the script, so click returns with the
        // whole gesture done.
        EventScript script({connectionEditorEvent(EventType::LeftMouseDragged, up.x, up.y),
                            connectionEditorEvent(EventType::LeftMouseUp, up.x, up.y)});
        Event event = connectionEditorEvent(EventType::LeftMouseDown, down.x, down.y);
        button.mouseDown(event);
    }
    double offsetOf(int index) const
    {
        // The offset is kept on the graphic beside the bound variable, under the attribute's name
        // with __VAROFFSET added; the variable itself is under __VAR.
        return graphics[std::size_t(index)]->valueForKey(QStringLiteral("displayWidth__VAROFFSET")).toDouble();
    }

    std::shared_ptr<DLDocument> document;
    std::shared_ptr<DLCanvas> canvas;
    std::shared_ptr<DLVariable> width, other, flag;
    std::shared_ptr<DLInspectorViewController> panel;
    std::vector<std::shared_ptr<DLGraphic>> graphics;
};

TEST_F(ConnectionEditorTest, AClickOnTheBodyOpensTheEditorBelowWithTheAttributesVariablesAndOffset)
{
    DLConnectionButton* button = widthButton();
    ASSERT_TRUE(button);
    ASSERT_FALSE(button->isHidden());
    // 60 points in is well right of the close symbol, which takes up about the first 18 points, so
    // this counts as a click on the body.
    click(*button, 60, 60);
    DLInspectorItemEditors& editors = panel->itemEditors();
    ASSERT_TRUE(editors.connectionPopover.isShown());
    EXPECT_EQ(editors.connectionPopover.effectiveEdge(), platform::ui::RectEdge::MinY);
    EXPECT_EQ(panel->lastViewUsedForEditingItem(), button);
    DLConnectionViewController& editor = editors.connectionEditor;
    DLVariablePopUpButton* popUp = editor.popupButton();
    // A number attribute shares the row with the offset field, hence 159 points. Types without an
    // offset get 257, which is 98 more.
    EXPECT_EQ(popUp->width(), 159);
    // isVisibleTo asks whether the view would show if the editor's view did, so the answer does
    // not depend on a window being on screen.
    EXPECT_TRUE(editor.offsetView()->isVisibleTo(editor.view()));
    EXPECT_TRUE(popUp->includedVariableTypes().contains(2));
    EXPECT_FALSE(popUp->includedVariableTypes().contains(4));
    EXPECT_EQ(popUp->title(), QStringLiteral("Span"));
    popUp->updateMenu();
    QStringList titles;
    for (const auto& item : popUp->menu()->items())
        titles << item->title();
    EXPECT_TRUE(titles.contains(QStringLiteral("Gap")));
    EXPECT_FALSE(titles.contains(QStringLiteral("Shown"))) << "a condition is no number";

    // The offset is edited for every inspected graphic.
    DLTextField* offset = editor.offsetTextField();
    EXPECT_EQ(offset->text(), QStringLiteral("0"));
    // No key press or change of focus ends the editing in a test, so the field is committed by
    // hand after its text is set.
    offset->setText(QStringLiteral("5"));
    EXPECT_TRUE(offset->commitEditing());
    EXPECT_DOUBLE_EQ(offsetOf(0), 5);
    EXPECT_DOUBLE_EQ(offsetOf(1), 5);

    // Another variable from the pop-up.
    popUp->updateMenu();
    const auto gap = popUp->menu()->itemWithTitle(QStringLiteral("Gap"));
    // The item is dereferenced in the next step, so a missing title has to end the test here.
    ASSERT_TRUE(gap);
    popUp->menuDidChangeSelection(*gap);
    EXPECT_EQ(popUp->title(), QStringLiteral("Gap"));
    // Both graphics must hold the very same variable object, which shows that the pop-up writes to
    // the whole selection and not just to the first graphic.
    EXPECT_EQ(graphics[0]->valueForKey(QStringLiteral("displayWidth__VAR")).objectAs<DLVariable>(), other);
    EXPECT_EQ(graphics[1]->valueForKey(QStringLiteral("displayWidth__VAR")).objectAs<DLVariable>(), other);

    // Closing lets go of everything.
    const double kept = offsetOf(0);
    editors.connectionPopover.close();
    EXPECT_FALSE(button->isHighlighted());
    EXPECT_TRUE(popUp->targetKeyPath().isEmpty());
    EXPECT_EQ(panel->lastViewUsedForEditingItem(), nullptr);
    // The field object is still there after the closing, so it can be typed into. If its binding
    // had survived, the 9 would reach the graphics and differ from the kept value.
    offset->setText(QStringLiteral("9"));
    offset->commitEditing();
    EXPECT_DOUBLE_EQ(offsetOf(0), kept) << "an unbound field writes nothing";
}

TEST_F(ConnectionEditorTest, DraggingOutBeforeReleaseDoesNothingAndTheCloseSymbolUnbinds)
{
    DLConnectionButton* button = widthButton();
    ASSERT_TRUE(button);
    // The press starts on the body and the release comes 40 points past the right edge. The
    // binding must survive this, or the click on the close symbol further down would have nothing
    // left to unbind.
    click(*button, 60, button->bounds().width() + 40);
    EXPECT_FALSE(panel->itemEditors().connectionPopover.isShown());
    EXPECT_TRUE(graphics[0]->hasVariableValueForAttribute(QStringLiteral("displayWidth")));
    EXPECT_FALSE(button->isHighlighted());
    // 4 points in lies within the close symbol. This click removes the variable and opens no
    // editor, and with nothing bound the button hides.
    click(*button, 4, 4);
    EXPECT_FALSE(graphics[0]->hasVariableValueForAttribute(QStringLiteral("displayWidth")));
    EXPECT_TRUE(button->isHidden());
}

TEST_F(ConnectionEditorTest, TheOffsetShowsOnlyForNumbers)
{
    DLConnectionButton* button = widthButton();
    ASSERT_TRUE(button);
    struct Case {
        const char* type;
        int popUpWidth;
        bool offset;
    };
    // The attribute and the button stay the same in all five rounds and only the type's name
    // changes, so the width and the offset field are shown to follow the type alone. Real is
    // written with a capital here and in lower case in the title test, and counts as a number both
    // times.
    for (const Case& c : {Case{"number", 159, true}, Case{"Real", 159, true}, Case{"bool", 257, false},
                          Case{"string", 257, false}, Case{"color", 257, false}}) {
        SCOPED_TRACE(c.type);
        panel->editConnectionOfAttribute(QStringLiteral("displayWidth"), QStringLiteral("displayWidth"),
                                         QString::fromLatin1(c.type), button);
        DLConnectionViewController& editor = panel->itemEditors().connectionEditor;
        ASSERT_TRUE(panel->itemEditors().connectionPopover.isShown());
        EXPECT_EQ(editor.popupButton()->width(), c.popUpWidth);
        EXPECT_EQ(editor.offsetView()->isVisibleTo(editor.view()), c.offset);
        // Each round has to close its popover, or the isShown check of the next one would pass on
        // the popover left open by the last.
        panel->stopEditing();
        EXPECT_FALSE(panel->itemEditors().connectionPopover.isShown());
    }
}

// ---- the button's title and close symbol -------------------------------------------------------

TEST(ConnectionButtonLook, TitlesFollowTheAttributesType)
{
    struct Case {
        const char* type;
        platform::Value value;
        QString title;
        bool leftAligned;
    };
    // A bool attribute without a value reads OFF, the same as false. Numbers go through the
    // formatter, so 12.5 keeps its fraction and the integer 3 gains none. Only the numbers are not
    // left aligned.
    const Case cases[] = {
        {"bool", platform::Value(true), QStringLiteral("ON"), true},
        {"Boolean", platform::Value(false), QStringLiteral("OFF"), true},
        {"bool", platform::Value(), QStringLiteral("OFF"), true},
        {"string", platform::Value(QStringLiteral("Hello")), QStringLiteral("Hello"), true},
        {"number", platform::Value(12.5), QStringLiteral("12.5"), false},
        {"real", platform::Value(3), QStringLiteral("3"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // The button is given a bare pointer, so the destination is declared first: locals are
        // destroyed in reverse order, and the button goes before it.
        auto destination = std::make_shared<DLConnectionDestinationControls>();
        destination->setType(QString::fromLatin1(c.type));
        DLConnectionButton button(Rect(0, 0, 120, 20));
        button.setConnectionDestination(destination.get());
        button.setNumberFormatter(DLConnectionDestinationControls::defaultNumberFormatter());
        button.setValue(c.value);
        // Seeded with the opposite of the expected answer, so a title call that never writes its
        // out parameter fails the check.
        bool left = !c.leftAligned;
        EXPECT_EQ(button.title(&left), c.title);
        EXPECT_EQ(left, c.leftAligned);
    }
}

TEST(ConnectionButtonLook, AClampedValueDrawsTheCloseSymbolDifferently)
{
    auto destination = std::make_shared<DLConnectionDestinationControls>();
    destination->setType(QStringLiteral("number"));
    DLConnectionButton button(Rect(0, 0, 120, 20));
    button.setConnectionDestination(destination.get());
    button.setValue(platform::Value(4));
    const QImage free = button.grab().toImage();
    button.setIsBeingLimited(true);
    const QImage limited = button.grab().toImage();
    ASSERT_EQ(free.size(), limited.size());
    // A grab may have more pixels than the button has points. On a display of ratio 2 the image is
    // 240 wide, the scale is 2 and the close symbol ends at pixel 36.
    const double scale = free.width() / 120.0;
    bool closeDiffers = false, restDiffers = false;
    // Each differing pixel raises one of two flags, by the side of the 18 point line it falls on:
    // 16 points of symbol moved 2 to the right.
    for (int y = 0; y < free.height(); ++y)
        for (int x = 0; x < free.width(); ++x)
            if (free.pixel(x, y) != limited.pixel(x, y))
                (x < 18 * scale ? closeDiffers : restDiffers) = true;
    EXPECT_TRUE(closeDiffers);
    EXPECT_FALSE(restDiffers) << "only the close symbol shows the limit";
}

TEST(ConnectionButtonLook, TheCloseSymbolIsARoundCrossInTheConnectionOrTheInvalidColour)
{
    // The close symbol's disc is centred in the left 16 points moved 2 to
    // the right: (10, 10) in the 120 × 20 button, its white cross through
    // the centre.
    auto destination = std::make_shared<DLConnectionDestinationControls>();
    destination->setType(QStringLiteral("number"));
    DLConnectionButton button(Rect(0, 0, 120, 20));
    button.setConnectionDestination(destination.get());
    button.setValue(platform::Value(4));
    // Grabs the button anew on each call, so a later call sees the limit set in between. Points
    // count from the image's top left corner.
    const auto pixelAt = [&](double x, double y) {
        const QImage image = button.grab().toImage();
        const double scale = image.width() / 120.0;
        return QColor(image.pixel(int(x * scale), int(y * scale)));
    };
    // Compares in sRGB with a tolerance of 0.03 per channel, about 8 steps of 255, which leaves
    // room for rounding and antialiasing.
    const auto near = [](const QColor& got, const platform::Color& want) {
        const platform::RGBA c = want.srgbComponents();
        return std::abs(got.redF() - c.red) < 0.03 && std::abs(got.greenF() - c.green) < 0.03
            && std::abs(got.blueF() - c.blue) < 0.03;
    };
    // (10.5, 6.5) is 3.5 points above the centre, on the disc but clear of the white cross, so it
    // shows the disc's own colour.
    EXPECT_TRUE(near(pixelAt(10.5, 6.5), DLLooksmith::connectionColor()));
    EXPECT_TRUE(near(pixelAt(10, 10), platform::Color::whiteColor()));
    button.setIsBeingLimited(true);
    EXPECT_TRUE(near(pixelAt(10.5, 6.5), DLLooksmith::invalidColor()));
}

} // namespace

// ---- the inspector rows that pick items ------------------------------------------------------------

namespace {

TEST_F(ConnectionEditorTest, TheFillAndVisibilityRowsPickFromTheLibrary)
{
    auto brick = document->library()->addColorWithName(QStringLiteral("Brick"),
                                                        platform::Color::colorWithSRGBRed(0.8, 0.2, 0.1, 1));
    // Looks a control up by its section's name and its object name. Anything absent gives null,
    // and a dynamic_cast of null is null again, so one assertion covers a missing control and one
    // of the wrong class.
    const auto findIn = [&](const char* nib, const char* key) -> QWidget* {
        auto* section = panel->inspectorNamed(QString::fromLatin1(nib));
        return section && section->view() ? section->view()->findChild<QWidget*>(QString::fromLatin1(key)) : nullptr;
    };
    auto* fill = dynamic_cast<DLLibraryPopUpButton*>(findIn("DLFillSettingsInspector", "fill"));
    ASSERT_TRUE(fill);
    EXPECT_TRUE(fill->includeColors && fill->includeGradients && fill->includeImages);
    // Picks the colour as a menu choice would, without a click. Every selected path must then hold
    // the library's colour object itself.
    fill->menuDidChangeSelection(platform::Value(platform::ObjectPtr(brick)), nullptr);
    for (const auto& g : graphics)
        EXPECT_EQ(std::dynamic_pointer_cast<DLPathGraphic>(g)->fill(), brick);
    EXPECT_EQ(fill->title(), QStringLiteral("Brick"));

    auto* shadow = dynamic_cast<DLLibraryPopUpButton*>(findIn("DLFillShadowInspector", "fillOuterShadow"));
    ASSERT_TRUE(shadow);
    EXPECT_EQ(shadow->title(), QStringLiteral("No Shadow"));

    auto* visible = dynamic_cast<DLVariableVisibilityPopUpButton*>(findIn("DLVisibilityInspector", "visibilityMode__VAR"));
    ASSERT_TRUE(visible);
    EXPECT_EQ(visible->title(), QStringLiteral("Always Visible"));
    // The menu is filled before the lookup. The condition's own name makes up the title, so the
    // variable Shown is listed as "Visible if Shown".
    visible->updateMenu();
    const auto shown = visible->menu()->itemWithTitle(QStringLiteral("Visible if Shown"));
    ASSERT_TRUE(shown);
    visible->menuDidChangeSelection(*shown);
    for (const auto& g : graphics)
        EXPECT_TRUE(g->hasVariableValueForAttribute(QStringLiteral("visibilityMode")));
}

} // namespace
