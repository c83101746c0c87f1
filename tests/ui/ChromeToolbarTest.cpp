/*
 * Covers toolbar buttons, their icon cells and the helpers that add and remove toolbar items. Tool
 * changes reach the buttons as notifications, which they filter by sender and match against their
 * tag. The icon tests first check the colour table as data, then render the cell into a bitmap and
 * compare it with the artwork drawn directly. The toolbar tests build small toolbars from
 * identifier lists and compare the lists after each operation.
 */
#include "ui/chrome/DLMainToolbar.h"
#include "ui/chrome/DLToolbarButton.h"

#include "artwork/DLLooksmith.h"
#include "foundation/NRVNotificationCenter.h"
#include "platform/Object.h"
#include "platform/Value.h"
#include "platform/ui/Appearance.h"
#include "platform/ui/View.h"
#include "support/ArtworkProbeSupport.h"

#include <gtest/gtest.h>

#include <string>

using platform::Color;
using platform::Object;
using platform::ObjectPtr;
using platform::Value;
using platform::ValueDictionary;
using platform::ui::Toolbar;

namespace {

// Stands in for a canvas view announcing its new tool. The number travels in the user info under
// "tool" and is compared with the buttons' tags, while the sender says which document the change
// belongs to.
void postTool(const ObjectPtr& sender, qint64 tool)
{
    ValueDictionary info;
    info.insert(Value(QStringLiteral("tool")), Value(tool));
    NRVNotificationCenter::postNotificationName(QStringLiteral("DLCanvasViewToolDidChangeNotification"), sender, info);
}

// Makes an item for every identifier.
class AnyItems : public platform::ui::ToolbarDelegate {
public:
    std::shared_ptr<platform::ui::ToolbarItem> itemForItemIdentifier(Toolbar&, const QString& identifier,
                                                                     bool) override
    {
        return std::make_shared<platform::ui::ToolbarItem>(identifier);
    }
};

// The delegate must be set before the first insertion, since it supplies the item for each
// identifier. It is passed by address, so callers declare it before the toolbar and it is
// destroyed after it. Inserting at the current item count appends, which keeps the order of the
// list, duplicates included.
std::unique_ptr<Toolbar> toolbarWith(AnyItems& delegate, const QStringList& identifiers)
{
    auto toolbar = std::make_unique<Toolbar>(QStringLiteral("test"));
    toolbar->setDelegate(&delegate);
    for (const QString& identifier : identifiers)
        toolbar->insertItemWithItemIdentifier(identifier, int(toolbar->items().size()));
    return toolbar;
}

} // namespace

TEST(ChromeToolButtons, AToolChangeTurnsOnExactlyTheMatchingButton)
{
    const auto document = std::make_shared<Object>();
    const auto other = std::make_shared<Object>();
    std::vector<std::unique_ptr<DLToolbarButton>> buttons;
    // All four buttons share one icon name, so only the tag can tell them apart.
    for (const qint64 tag : {0, 1, 3, 11})
        buttons.push_back(std::make_unique<DLToolbarButton>(QStringLiteral("rect"), tag));
    for (auto& button : buttons)
        button->setToolChangeSender(document);
    // Switched on by hand so that a tool change that wrongly cleared tag 11 would show.
    buttons[3]->setState(1);

    // Tool 3 belongs to the third button, at index 2, because the tags are 0, 1, 3 and 11.
    postTool(document, 3);
    EXPECT_EQ(buttons[0]->state(), 0);
    EXPECT_EQ(buttons[1]->state(), 0);
    EXPECT_EQ(buttons[2]->state(), 1);
    EXPECT_EQ(buttons[3]->state(), 1); // tag 11 keeps its state
    postTool(document, 1);
    EXPECT_EQ(buttons[1]->state(), 1);
    EXPECT_EQ(buttons[2]->state(), 0);
    EXPECT_EQ(buttons[3]->state(), 1);
    // Another window's tool changes are not ours.
    postTool(other, 0);
    // Had the other sender's tool 0 been accepted, button 0 would now be on and button 1 off.
    EXPECT_EQ(buttons[0]->state(), 0);
    EXPECT_EQ(buttons[1]->state(), 1);
}

TEST(ChromeToolButtons, IconsDimInInactiveWindowsAndWhenDisabled)
{
    struct Case {
        bool enabled;
        bool key;
        double opacity;
    };
    // Each of the two conditions multiplies the opacity by 0.6, so a disabled button in a window
    // that is not key gets 0.6 * 0.6 = 0.36.
    for (const Case c : {Case{true, true, 1}, Case{false, true, 0.6}, Case{true, false, 0.6}, Case{false, false, 0.36}})
        EXPECT_DOUBLE_EQ(DLToolbarButtonCell::drawingOpacity(c.enabled, c.key), c.opacity)
            << c.enabled << " " << c.key;
}

TEST(ChromeToolButtons, IconColoursFollowToolAppearanceAndState)
{
    struct Case {
        const char* tool;
        bool dark;
        bool on;
        Color item;
        Color secondary;
    };
    // The columns are tool, dark, on, then the two expected colours. "flickstage" appears three
    // times because its main colour depends on the state as well as the appearance; "canvas"
    // appears twice because its main colour changes from silver in dark to white in light.
    const Case cases[] = {
        {"flickstage", true, true, DLLooksmith::greenItem(), DLLooksmith::secondaryWhiteItem()},
        {"flickstage", true, false, DLLooksmith::yellowItem(), DLLooksmith::secondaryWhiteItem()},
        {"flickstage", false, true, DLLooksmith::strokeMenu(), DLLooksmith::secondaryYellowItem()},
        {"canvas", true, false, DLLooksmith::silverItem(), DLLooksmith::secondaryWhiteItem()},
        {"canvas", false, false, DLLooksmith::whiteItem(), DLLooksmith::secondaryWhiteItem()},
        {"rect", false, false, DLLooksmith::greenItem(), DLLooksmith::secondaryGreenItem()},
        {"union", true, false, DLLooksmith::blueItem(), DLLooksmith::secondaryBlueItem()},
        {"symbol", true, false, DLLooksmith::whiteItem(), DLLooksmith::secondaryWhiteItem()},
        {"feedback", false, false, DLLooksmith::yellowItem(), DLLooksmith::secondaryYellowItem()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.tool) + (c.dark ? " dark" : " light") + (c.on ? " on" : " off"));
        const auto icon = DLToolbarButtonCell::iconForTool(QString::fromLatin1(c.tool), c.dark, c.on);
        EXPECT_EQ(icon.drawing, QString::fromLatin1(c.tool));
        EXPECT_EQ(icon.item, c.item);
        EXPECT_EQ(icon.secondary, c.secondary);
    }
    EXPECT_TRUE(DLToolbarButtonCell::iconForTool(QStringLiteral("unknown"), false, false).drawing.isEmpty());
}

TEST(ChromeToolbars, AppendingAndInsertingKeepOneVisibleItemPerIdentifier)
{
    AnyItems delegate;
    auto toolbar = toolbarWith(delegate, {QStringLiteral("a"), QStringLiteral("b")});
    // Both identifiers are already present, so neither call adds a second item, and inserting "b"
    // at 0 does not move the existing one there.
    dlAppendItemWithIdentifier(*toolbar, QStringLiteral("a"));
    dlInsertItemWithIdentifier(*toolbar, QStringLiteral("b"), 0);
    EXPECT_EQ(toolbar->itemIdentifiers(), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_TRUE(dlIsVisibleItemWithIdentifier(*toolbar, QStringLiteral("b")));
    EXPECT_FALSE(dlIsVisibleItemWithIdentifier(*toolbar, QStringLiteral("c")));

    // Appending a new identifier also puts a flexible space after it, so the list grows by two
    // entries.
    dlAppendItemWithIdentifier(*toolbar, QStringLiteral("c"));
    EXPECT_EQ(toolbar->itemIdentifiers(),
              (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"),
                           Toolbar::flexibleSpaceItemIdentifier}));
    dlInsertItemWithIdentifier(*toolbar, QStringLiteral("d"), 1);
    EXPECT_EQ(toolbar->itemIdentifiers().at(1), QStringLiteral("d"));
}

TEST(ChromeToolbars, RemovingTidiesOnlyTheSpaceBeforeTheItem)
{
    const QString flex = Toolbar::flexibleSpaceItemIdentifier;
    const QString space = Toolbar::spaceItemIdentifier;
    const QString a = QStringLiteral("a"), b = QStringLiteral("b");
    struct Case {
        const char* name;
        QStringList before;
        QString removed;
        bool alsoSpace;
        QStringList after;
    };
    // Only a space directly before the removed item goes with it, and only when asked. Removing
    // "a" from a, flexible space, b therefore leaves the space that followed it. An identifier
    // that is not found changes nothing, even with a space at the end, and of two equal
    // identifiers the first is removed.
    const Case cases[] = {
        {"flexible space before", {a, flex, b}, b, true, {a}},
        {"space before", {a, space, b}, b, true, {a}},
        {"space kept when not asked", {a, space, b}, b, false, {a, space}},
        {"no space before", {a, b}, b, true, {a}},
        {"the first item", {a, flex, b}, a, true, {flex, b}},
        {"unknown identifier", {a, flex}, b, true, {a, flex}},
        {"only the first of two", {b, a, b}, b, true, {a, b}},
    };
    AnyItems delegate;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new toolbar for each case, so that one removal cannot affect the next; the delegate
        // keeps no state and can be shared.
        auto toolbar = toolbarWith(delegate, c.before);
        dlRemoveItemWithIdentifier(*toolbar, c.removed, c.alsoSpace);
        EXPECT_EQ(toolbar->itemIdentifiers(), c.after);
    }
}

TEST(ChromeToolbars, EveryToolbarInstanceHasItsOwnIdentifier)
{
    DLToolbar first(QStringLiteral("CanvasExport"));
    DLToolbar second(QStringLiteral("CanvasExport"));
    // Both were given the same name, so the difference comes from what the constructor adds after
    // it, as the prefix and length checks below confirm.
    EXPECT_NE(first.identifier(), second.identifier());
    EXPECT_TRUE(first.identifier().startsWith(QStringLiteral("CanvasExport")));
    EXPECT_GT(first.identifier().size(), QStringLiteral("CanvasExport").size());

    DLMainToolbar main(QStringLiteral("Main"));
    EXPECT_EQ(main.displayMode(), Toolbar::DisplayMode::IconAndLabel);
}

TEST(ChromeToolbars, MainItemsMirrorTheirMenuFormAndEnableTheirButton)
{
    DLToolbarButton button(QStringLiteral("rect"), 1);
    DLMainToolbarItem item(QStringLiteral("rect"));
    item.setLabel(QStringLiteral("Rectangle"));
    item.setTag(1);
    int ran = 0;
    item.setAction([&ran](platform::ui::ToolbarItem&) { ++ran; });
    // The item works on a button that lives on the test's stack; the button is declared first and
    // so outlives the item.
    item.setView(&button);
    // Disabled beforehand so that the check after awake() shows the item turned it on, rather than
    // finding it enabled from the start.
    button.setEnabled(false);
    // The menu form takes its title and tag from the item here, so label and tag have to be set
    // before this call.
    item.awake();
    ASSERT_TRUE(item.menuFormRepresentation());
    EXPECT_EQ(item.menuFormRepresentation()->title(), QStringLiteral("Rectangle"));
    EXPECT_EQ(item.menuFormRepresentation()->tag(), 1);
    EXPECT_TRUE(button.isEnabled());
    item.setEnabled(false);
    EXPECT_FALSE(button.isEnabled());
    EXPECT_FALSE(item.isEnabled());
}

TEST(ChromeToolButtons, DarkWindowsDrawTheToolTablesIconInItsColours)
{
    // The cell asks the window it draws in, not the application: a dark view
    // in a light application gets the artwork's icon, tinted by the table.
    struct Case {
        const char* tool;
        bool on;
    };
    const Case cases[] = {{"rect", false}, {"flickstage", true}, {"flickstage", false}, {"union", false}};
    // Only the view's own appearance is changed, never the application's. The view is in no
    // window, which is why the cell draws as it does outside the key window.
    const auto draw = [](const char* tool, bool on, bool dark) {
        platform::ui::View view(platform::Rect(0, 0, 24, 24));
        if (dark)
            platform::ui::setAppearance(&view, platform::ui::Appearance::Dark);
        DLToolbarButtonCell cell(QString::fromLatin1(tool));
        cell.setState(on ? 1 : 0);
        return testsupport::renderArtwork({24, 24}, 2, [&] {
            platform::Context& context = *platform::Context::current();
            context.translateCTM(0, 24);
            context.scaleCTM(1, -1); // a view's flipped space
            cell.drawWithFrame(platform::Rect(0, 0, 24, 24), view);
        });
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.tool) + (c.on ? " on" : " off"));
        const auto dark = draw(c.tool, c.on, true);
        // The table's icon for the tool and state, dimmed to 0.6 as in a
        // window that is not the key window.
        const auto expected = testsupport::renderArtwork({24, 24}, 2, [&] {
            platform::Context& context = *platform::Context::current();
            context.translateCTM(0, 24);
            context.scaleCTM(1, -1);
            // The alpha is set before the layer begins, so the finished icon is dimmed once as a
            // whole. Without the layer, overlapping parts would each be dimmed and show through
            // one another.
            context.setAlpha(0.6);
            context.beginTransparencyLayer();
            DLLooksmith::drawToolbarIconInFlippedFrame(
                DLLooksmith::toolbarIconForTool(QString::fromLatin1(c.tool), c.on), platform::Rect(0, 0, 24, 24));
            context.endTransparencyLayer();
        });
        EXPECT_TRUE(dark.bitmap.hasSamePixels(expected.bitmap));
        // Two blank bitmaps would also be equal, so the middle of the icon must have been painted.
        EXPECT_GT(testsupport::probeArtwork(dark, {12, 12}).a, 0);
        EXPECT_FALSE(dark.bitmap.hasSamePixels(draw(c.tool, c.on, false).bitmap)) << "the light stand-in differs";
    }
    // Live preview's state tints the icon.
    EXPECT_FALSE(draw("flickstage", true, true).bitmap.hasSamePixels(draw("flickstage", false, true).bitmap));
    EXPECT_TRUE(draw("unknown", false, true).bitmap.hasSamePixels(draw("", false, true).bitmap));
}
