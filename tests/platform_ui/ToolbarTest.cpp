/*
 * Exercises toolbars and touch bars from the model down to the widgets that show them. Items are
 * named by identifier strings; a delegate or a set of template items turns a name into an item,
 * and a ToolbarWidget or TouchBarStrip puts its view in a window. The tests change the model and
 * then look at the widget. After a change to a bar already in a strip they call
 * QCoreApplication::processEvents() before checking, so that posted rebuilding and layout work has
 * run. Two tests also follow the life of a view through a QPointer, which turns null once the view
 * is deleted.
 */
#include "platform/ui/Toolbar.h"
#include "platform/ui/TouchBar.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QLayout>
#include <QToolButton>
#include <QVBoxLayout>
#include <QEvent>

#include <algorithm>
#include <memory>
#include <vector>

using namespace platform;
using namespace platform::ui;

namespace {

// Makes an item for each identifier except "unknown" and records what it made, so a test can tell
// which names reached the delegate.
struct Maker : ToolbarDelegate {
    QStringList made;
    QLabel* zoomView = nullptr;
    std::shared_ptr<ToolbarItem> itemForItemIdentifier(Toolbar&, const QString& identifier, bool) override
    {
        // Refused before it is recorded, so the list holds only identifiers that got an item.
        if (identifier == QLatin1String("unknown"))
            return nullptr;
        made << identifier;
        auto item = std::make_shared<ToolbarItem>(identifier);
        // Upper case sets the label apart from the identifier: a button reading "SELECT" shows the
        // label, one reading "select" would show the name.
        item->setLabel(identifier.toUpper());
        if (identifier == QLatin1String("zoom"))
            item->setView(zoomView);
        return item;
    }
    QStringList toolbarDefaultItemIdentifiers(Toolbar&) override
    {
        // The space takes an index of its own between the ordinary items: select is 0, the space 1
        // and zoom 2.
        return {QStringLiteral("select"), Toolbar::flexibleSpaceItemIdentifier, QStringLiteral("zoom")};
    }
};

} // namespace

TEST(Toolbar, ItemsAreMadeByIdentifier)
{
    // Declared before the toolbar and so destroyed after it, since the toolbar is given a bare
    // pointer to it.
    Maker maker;
    Toolbar toolbar(QStringLiteral("main"));
    toolbar.setDelegate(&maker);
    EXPECT_EQ(toolbar.itemIdentifiers(), (QStringList{"select", "FlexibleSpace", "zoom"}));
    EXPECT_EQ(maker.made, (QStringList{"select", "zoom"})) << "spaces need no delegate";

    // The delegate returns null, so nothing goes in; otherwise pen would end up at 4 below instead
    // of 3.
    EXPECT_EQ(toolbar.insertItemWithItemIdentifier(QStringLiteral("unknown"), 0), nullptr);
    // An index past the end means the end: with three items there, 99 puts pen at 3.
    auto pen = toolbar.insertItemWithItemIdentifier(QStringLiteral("pen"), 99);
    ASSERT_NE(pen, nullptr);
    EXPECT_EQ(toolbar.indexOfItemWithIdentifier(QStringLiteral("pen")), 3);
    EXPECT_EQ(pen->toolbar(), &toolbar);
    toolbar.removeItemAtIndex(0);
    // Out of range, so nothing is removed; only the call before it took an item, select, away.
    toolbar.removeItemAtIndex(42);
    EXPECT_EQ(toolbar.itemIdentifiers(), (QStringList{"FlexibleSpace", "zoom", "pen"}));
}

TEST(Toolbar, WidgetShowsTheItemsAndFollowsChanges)
{
    Maker maker;
    auto* zoom = new QLabel(QStringLiteral("100%"));
    // Tells at the end whether destroying the widget took the label with it.
    QPointer<QLabel> guard(zoom);
    maker.zoomView = zoom;
    auto toolbar = std::make_shared<Toolbar>(QStringLiteral("main"));
    toolbar->setDelegate(&maker);
    int ran = 0;
    toolbar->items()[0]->setAction([&](ToolbarItem&) { ++ran; });
    {
        // Lives only to the end of this block, so its destructor has run before the zoom label is
        // checked.
        ToolbarWidget widget(toolbar);
        auto* button = qobject_cast<QToolButton*>(widget.widgetForItem(*toolbar->items()[0]));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text(), QStringLiteral("SELECT"));
        button->click();
        EXPECT_EQ(ran, 1);
        // An item with a view of its own is shown by that very widget, not by a button made for
        // it.
        EXPECT_EQ(widget.widgetForItem(*toolbar->items()[2]), zoom);

        toolbar->items()[0]->setEnabled(false);
        // Goes in behind select: text becomes 1, the space moves to 2 and zoom to 3.
        toolbar->insertItemWithItemIdentifier(QStringLiteral("text"), 1);
        // No events are processed in between, so the widget has to know the new item as soon as
        // the insertion returns.
        button = qobject_cast<QToolButton*>(widget.widgetForItem(*toolbar->items()[1]));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text(), QStringLiteral("TEXT"));
        EXPECT_FALSE(widget.widgetForItem(*toolbar->items()[0])->isEnabled());
    }
    // An assertion that ends the test on failure, so the delete below cannot free a label that is
    // already gone.
    ASSERT_FALSE(guard.isNull()) << "item views belong to their items";
    delete zoom;
}

namespace {
// Makes a new item on each call, and none for identifiers beginning with x, which play the names
// nobody can supply.
struct BarMaker : TouchBarDelegate {
    std::shared_ptr<TouchBarItem> makeItemForIdentifier(TouchBar&, const QString& identifier) override
    {
        return identifier.startsWith(u'x') ? nullptr : std::make_shared<TouchBarItem>(identifier);
    }
};
} // namespace

TEST(TouchBar, ItemsComeFromTemplatesThenTheDelegateOnce)
{
    BarMaker maker;
    TouchBar bar;
    bar.setDelegate(&maker);
    auto zoom = std::make_shared<TouchBarItem>(QStringLiteral("zoom"));
    bar.addTemplateItem(zoom);
    // Four names give two items: zoom has a template, grid comes from the delegate, the small
    // space adds nothing to the list, and xmissing is refused.
    bar.setDefaultItemIdentifiers({QStringLiteral("zoom"), TouchBar::fixedSpaceSmallIdentifier, QStringLiteral("grid"),
                                   QStringLiteral("xmissing")});
    const auto items = bar.items();
    ASSERT_EQ(items.size(), 2u);
    // The delegate would make a zoom item too, so only the identity of the pointers shows that the
    // template went first.
    EXPECT_EQ(items[0], zoom);
    EXPECT_EQ(items[1]->identifier(), QStringLiteral("grid"));
    // The very same object: a second call to the delegate would have returned another item with an
    // equal identifier.
    EXPECT_EQ(bar.itemForIdentifier(QStringLiteral("grid")), items[1]);
}

// Nests three bars: main holds a group showing left, and left holds a popover item that opens
// shapes. Each step changes one of them and reads back what the strip lists.
TEST(TouchBar, StripShowsGroupsPopoversAndTheEscapeReplacement)
{
    QWidget window;
    auto* strip = new TouchBarStrip(&window);
    auto main = std::make_shared<TouchBar>();
    auto left = std::make_shared<TouchBar>();
    auto shapes = std::make_shared<TouchBar>();
    for (const char* id : {"rect", "oval"})
        shapes->addTemplateItem(std::make_shared<TouchBarItem>(QString::fromLatin1(id)));
    shapes->setDefaultItemIdentifiers({QStringLiteral("rect"), QStringLiteral("oval")});
    auto popover = std::make_shared<PopoverTouchBarItem>(QStringLiteral("createShape"), shapes);
    left->addTemplateItem(popover);
    left->addTemplateItem(std::make_shared<TouchBarItem>(QStringLiteral("newCanvas")));
    // The opposite order to the one the templates were added in; the strip follows this list.
    left->setDefaultItemIdentifiers({QStringLiteral("newCanvas"), QStringLiteral("createShape")});
    auto group = std::make_shared<GroupTouchBarItem>(QStringLiteral("left"), left);
    main->addTemplateItem(group);
    // A template the default identifiers leave out, so it stays hidden until the escape key
    // replacement names it.
    main->addTemplateItem(std::make_shared<TouchBarItem>(QStringLiteral("doneEditing")));
    main->setDefaultItemIdentifiers({QStringLiteral("left")});
    strip->setTouchBar(main);
    // The window is never shown, so isVisible() would be false all along; isVisibleTo() asks
    // whether the strip would appear if the window did.
    EXPECT_TRUE(strip->isVisibleTo(&window));
    // The group's own identifier is not listed; the items of the bar inside it take its place.
    EXPECT_EQ(strip->shownIdentifiers(), (QStringList{"newCanvas", "createShape"}));

    main->setEscapeKeyReplacementItemIdentifier(QStringLiteral("doneEditing"));
    QCoreApplication::processEvents();
    EXPECT_EQ(strip->shownIdentifiers(), (QStringList{"doneEditing", "newCanvas", "createShape"}));

    // An open popover takes over the whole strip: its own identifier leads, its bar's items
    // follow, and doneEditing and newCanvas are gone meanwhile.
    popover->showPopover();
    QCoreApplication::processEvents();
    EXPECT_EQ(strip->shownIdentifiers(), (QStringList{"createShape", "rect", "oval"}));
    popover->dismissPopover();
    QCoreApplication::processEvents();
    // With the popover open the last identifier was oval, so the last one alone tells the two
    // states apart.
    EXPECT_EQ(strip->shownIdentifiers().last(), QStringLiteral("createShape"));

    // Emptying the group leaves only doneEditing, which belongs to main and not to the group.
    group->setGroupTouchBar(std::make_shared<TouchBar>());
    QCoreApplication::processEvents();
    EXPECT_EQ(strip->shownIdentifiers(), (QStringList{"doneEditing"}));

    strip->setStripEnabled(false);
    EXPECT_FALSE(strip->isVisibleTo(&window));
}

TEST(TouchBar, StripKeepsThePrincipalItemInItsMiddle)
{
    QWidget window;
    window.resize(600, 40);
    auto* strip = new TouchBarStrip(&window);
    // No layout places the strip here, so its size is set by hand to give the positions below
    // known numbers.
    strip->setGeometry(0, 0, 600, 40);
    auto bar = std::make_shared<TouchBar>();
    auto* before = new QLabel(QStringLiteral("before"));
    before->setFixedWidth(40);
    auto* principal = new QLabel(QStringLiteral("principal"));
    principal->setFixedWidth(80);
    bar->addTemplateItem(std::make_shared<ControlTouchBarItem>(QStringLiteral("before"), before));
    bar->addTemplateItem(std::make_shared<ControlTouchBarItem>(QStringLiteral("principal"), principal));
    bar->setDefaultItemIdentifiers({QStringLiteral("before"), QStringLiteral("principal")});
    strip->setTouchBar(bar);
    window.show();
    QCoreApplication::processEvents();
    // The item's centre is expected near 80, 40 for the label before it and half of its own 80,
    // plus margins and spacing.
    EXPECT_LT(principal->geometry().center().x(), 200) << "an ordinary item keeps to the left";

    bar->setPrincipalItemIdentifier(QStringLiteral("principal"));
    QCoreApplication::processEvents();
    // Runs the layout at once, so the geometry read next belongs to the rebuilt strip.
    strip->layout()->activate();
    EXPECT_EQ(strip->shownIdentifiers(), (QStringList{"before", "principal"}));
    const int centre = principal->geometry().center().x();
    // The room right of the 40 wide label runs from 40 to 600 and has its middle at 320, which is
    // 600 / 2 + 20. The tolerance accepts 290 to 350, leaving space for margins and spacing.
    EXPECT_NEAR(centre, strip->width() / 2 + 20, 30) << "in the room the items before it leave";
    EXPECT_LT(before->geometry().left(), 20);
}

// The strip sits under the window's panes: taking it apart and filling it
// again must not hand its height to the panes and take it back, since every
// such round trip costs a pane that rounds its sizes a little. A strip that
// keeps the captioned height also keeps a height once taken; a plain one
// gives it back.
TEST(TouchBar, StripKeepsItsHeightWhileItsItemsAreReplaced)
{
    // Notes the height of the watched widget at each resize. Qt sends the event after the new
    // geometry is set, so height() is already the new value.
    struct ResizeLog : QObject {
        std::vector<int> heights;
        bool eventFilter(QObject* o, QEvent* e) override
        {
            if (e->type() == QEvent::Resize)
                heights.push_back(static_cast<QWidget*>(o)->height());
            // False passes the event on to the pane; true would swallow it.
            return false;
        }
    };
    for (const bool keepsCaptionedValueHeight : {false, true}) {
        SCOPED_TRACE(keepsCaptionedValueHeight ? "keeping the captioned height" : "plain");
        QWidget window;
        window.resize(400, 300);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        auto* pane = new QWidget(&window);
        // Only the pane stretches, so it gets whatever the strip leaves, and with no margins or
        // spacing a change of the strip's height shows up as an equal and opposite one here.
        layout->addWidget(pane, 1);
        auto* strip = new TouchBarStrip(&window);
        strip->setKeepsCaptionedValueHeight(keepsCaptionedValueHeight);
        layout->addWidget(strip);
        // Builds a bar of labels all 20 high, so bars made here differ in the number and text of
        // their items but not in height.
        auto barOf = [](const QStringList& names) {
            auto bar = std::make_shared<TouchBar>();
            for (const QString& name : names) {
                auto* label = new QLabel(name);
                label->setFixedHeight(20);
                bar->addTemplateItem(std::make_shared<ControlTouchBarItem>(name, label));
            }
            bar->setDefaultItemIdentifiers(names);
            return bar;
        };
        const auto first = barOf({QStringLiteral("a"), QStringLiteral("b")});
        strip->setTouchBar(first);
        window.show();
        QCoreApplication::processEvents();
        const int paneHeight = pane->height();
        const int shortHeight = strip->height();
        ASSERT_GT(shortHeight, 20);
        EXPECT_EQ(paneHeight + shortHeight, 300);

        ResizeLog log;
        // Installed after the first layout, so the sizes from showing the window are not in the
        // log. The log is destroyed before the window, and Qt then drops it from the pane's
        // filters.
        pane->installEventFilter(&log);
        const auto second = barOf({QStringLiteral("c"), QStringLiteral("d"), QStringLiteral("e")});
        for (const auto& bar : {second, first, second}) {
            strip->setTouchBar(bar);
            QCoreApplication::processEvents();
        }
        // The same path without a new bar: the items are taken out and put back with the touch bar
        // unchanged.
        strip->rebuild();
        QCoreApplication::processEvents();
        // The message is put together only when the check fails, and then the log has a first
        // entry to read.
        EXPECT_TRUE(log.heights.empty()) << "the pane went to " << log.heights.front() << " points";
        EXPECT_EQ(pane->height(), paneHeight);

        // A taller bar (taller than the strip's least height, whatever the
        // font makes that): the pane gives up the difference once.
        const int tallItem = std::max(shortHeight, strip->minimumHeight()) + 20;
        auto tall = barOf({QStringLiteral("f")});
        // The labels come 20 high, so this one is raised through its item before the strip sees
        // the bar.
        tall->itemForIdentifier(QStringLiteral("f"))->view()->setFixedHeight(tallItem);
        strip->setTouchBar(tall);
        QCoreApplication::processEvents();
        // Exactly one entry: a stop at some height on the way would add another. For a strip 60
        // high the log would be 240 alone.
        EXPECT_EQ(log.heights, (std::vector<int>{300 - strip->height()}));
        EXPECT_GT(strip->height(), tallItem);

        // Back to a shorter bar: a strip keeping its height keeps it and the
        // pane stays; a plain one gives the height back to the pane.
        const int tallHeight = strip->height();
        strip->setTouchBar(first);
        QCoreApplication::processEvents();
        if (keepsCaptionedValueHeight) {
            EXPECT_EQ(strip->height(), tallHeight);
            // Still the single entry from growing, so the pane did not even move and come back.
            EXPECT_EQ(log.heights.size(), 1u) << "the pane went to " << log.heights.back() << " points";
        } else {
            EXPECT_EQ(strip->height(), shortHeight);
            EXPECT_EQ(pane->height(), paneHeight);
        }
    }
}

// Bars follow the keyboard focus: a click into the library shows a colour's
// bar (captions over values), a click on the canvas its one-line buttons. The
// panes above must not move between the two, or the next click lands on
// another row than the one under the pointer.
TEST(TouchBar, StripIsAsTallForOneLineAsForACaptionOverAValue)
{
    QWidget window;
    window.resize(400, 300);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* pane = new QWidget(&window);
    layout->addWidget(pane, 1);
    auto* strip = new TouchBarStrip(&window);
    strip->setKeepsCaptionedValueHeight(true);
    layout->addWidget(strip);

    auto buttons = std::make_shared<TouchBar>();
    for (const char* name : {"zoomIn", "zoomOut"}) {
        auto* button = new QToolButton();
        button->setText(QString::fromLatin1(name));
        buttons->addTemplateItem(std::make_shared<ControlTouchBarItem>(QString::fromLatin1(name), button));
    }
    buttons->setDefaultItemIdentifiers({QStringLiteral("zoomIn"), QStringLiteral("zoomOut")});

    auto components = std::make_shared<TouchBar>();
    auto* captioned = new QWidget();
    auto* column = new QVBoxLayout(captioned);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new QLabel(QStringLiteral("Hex")));
    auto* value = new QLabel(QStringLiteral("#CC5252"));
    // The font the strip itself names for such values; in another one the two lines could come out
    // taller than the height it keeps.
    value->setFont(TouchBarStrip::captionedValueFont());
    column->addWidget(value);
    components->addTemplateItem(std::make_shared<ControlTouchBarItem>(QStringLiteral("components"), captioned));
    components->setDefaultItemIdentifiers({QStringLiteral("components")});

    // The one-line bar goes first, so the pane's height is taken before any captioned bar was
    // shown. A strip growing only on demand would fail in the first round below.
    strip->setTouchBar(buttons);
    window.show();
    QCoreApplication::processEvents();
    const int paneHeight = pane->height();
    for (const auto& bar : {components, buttons, components, buttons}) {
        strip->setTouchBar(bar);
        QCoreApplication::processEvents();
        EXPECT_EQ(pane->height(), paneHeight);
    }
    // An unmoved pane would also result from a strip that cuts the second line off; this rules
    // that out.
    EXPECT_GE(strip->height(), captioned->sizeHint().height());
}

TEST(TouchBar, SegmentedControlTapsOnlyEnabledSegmentsAndReportsTheirTags)
{
    TouchBarSegmentedControl control(3);
    std::vector<qint64> tapped;
    // Reads the tag from the sender, so the selection must already be the new one when the action
    // runs.
    control.setAction([&](TouchBarSegmentedControl& sender) { tapped.push_back(sender.selectedTag()); });
    control.setTag(6, 0);
    control.setTag(7, 1);
    control.setEnabled(false, 2);
    EXPECT_EQ(control.selectedSegment(), -1);
    EXPECT_EQ(control.selectedTag(), -1);
    EXPECT_TRUE(control.tapSegment(1));
    EXPECT_FALSE(control.tapSegment(2)) << "disabled";
    EXPECT_FALSE(control.tapSegment(5)) << "no such segment";
    // One entry for three taps: the two refused ones returned false and ran no action.
    EXPECT_EQ(tapped, (std::vector<qint64>{7}));
    EXPECT_EQ(control.selectedSegment(), 1);
    EXPECT_EQ(control.segmentForTag(6), 0);
    EXPECT_EQ(control.segmentForTag(9), -1);
    // A click on the shown segment goes the same way.
    control.buttonForSegment(0)->click();
    // Segment 0 carries tag 6, which is added behind the 7 from the first tap.
    EXPECT_EQ(tapped, (std::vector<qint64>{7, 6}));
    EXPECT_TRUE(control.buttonForSegment(0)->isChecked());
    EXPECT_FALSE(control.buttonForSegment(1)->isChecked());
    // Fewer segments: the selection beyond them is dropped.
    control.setSegmentCount(1);
    control.setSelectedSegment(0);
    // Index 0 is valid with one segment but lies beyond the end with none, so the selection falls
    // back to -1.
    control.setSegmentCount(0);
    EXPECT_EQ(control.selectedSegment(), -1);
}

TEST(TouchBar, OnOffButtonFlipsItsStateAndPicture)
{
    TouchBarButton button;
    int presses = 0;
    button.setAction([&](TouchBarButton&) { ++presses; });
    button.setImageName(QStringLiteral("imageOfEyeOpen"));
    button.setAlternateImageName(QStringLiteral("imageOfEyeClosed"));
    EXPECT_TRUE(button.press());
    EXPECT_FALSE(button.isOn()) << "a push button has no state";
    button.setOnOffButton(true);
    button.click();
    EXPECT_TRUE(button.isOn());
    EXPECT_EQ(button.shownImageName(), QStringLiteral("imageOfEyeClosed"));
    EXPECT_EQ(button.text(), QStringLiteral("Eye Closed")) << "no picture: a stand-in";
    button.setEnabled(false);
    EXPECT_FALSE(button.press());
    EXPECT_TRUE(button.isOn());
    // The push and the click count; the press on the disabled button neither ran the action nor
    // flipped the state.
    EXPECT_EQ(presses, 2);
}

TEST(TouchBar, ColorPickerAndControlItemsOwnTheirViews)
{
    Color picked;
    auto picker = std::make_shared<ColorPickerTouchBarItem>(QStringLiteral("colorPicker"));
    picker->setAction([&](ColorPickerTouchBarItem& sender) { picked = sender.color(); });
    EXPECT_EQ(picker->color(), Color::whiteColor());
    picker->setColor(Color::colorWithRed(1, 0, 0));
    // Still the default colour: setColor() changes what is shown, while pickColor() below acts as
    // the user's choice and runs the action.
    EXPECT_EQ(picked, Color()) << "showing a colour runs nothing";
    picker->pickColor(Color::colorWithRed(0, 0, 1));
    EXPECT_EQ(picked, Color::colorWithRed(0, 0, 1));
    QPointer<QWidget> pickerView = picker->view();
    ASSERT_TRUE(pickerView);

    auto* label = new QLabel(QStringLiteral("x"));
    QPointer<QWidget> shown = label;
    {
        QWidget window;
        auto* strip = new TouchBarStrip(&window);
        auto bar = std::make_shared<TouchBar>();
        bar->addTemplateItem(std::make_shared<ControlTouchBarItem>(QStringLiteral("label"), label));
        bar->addTemplateItem(picker);
        bar->setDefaultItemIdentifiers({QStringLiteral("label"), QStringLiteral("colorPicker")});
        strip->setTouchBar(bar);
        EXPECT_EQ(strip->shownIdentifiers(), (QStringList{QStringLiteral("label"), QStringLiteral("colorPicker")}));
        // Showing an item makes its view a child of the strip, so a strip must let go of the view
        // without deleting what the item still owns.
        EXPECT_EQ(label->parent(), strip);
        // Takes the bar out of the strip, so at the closing brace the bar goes and the label's
        // item with it. The picker is also held outside the block and keeps its view until
        // reset().
        strip->setTouchBar(nullptr);
    }
    EXPECT_FALSE(shown) << "gone with its item";
    picker.reset();
    EXPECT_FALSE(pickerView);
}
