/*
 * Checks the Qt menu built from a Menu model: which items become actions, how titles, marks,
 * shortcuts and embedded views show up in it, and how a choice travels back as an item's action, a
 * dispatcher call or a delegate notification. Most tests fill a Menu, wrap it in a ModelMenu and
 * call rebuild() before reading actions(). The pop-up tests go through popUpMenu instead, once
 * with a scripted driver and once with the default driver running a real QMenu. The colour and
 * icon providers, the dispatcher and the driver are set through free functions and outlast a
 * ModelMenu, so a test that installs one puts the earlier or empty state back.
 */
#include "platform/ui/MenuAdapter.h"

#include "platform/Font.h"
#include "platform/Services.h"
#include "platform/TextLayout.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPixmap>
#include <QLabel>
#include <QTimer>
#include <QWidgetAction>

#include <cairo.h>

#include <cmath>
#include <memory>

using namespace platform;
using namespace platform::ui;

namespace {

// Logs the delegate calls as text in the order they arrive, so a test can compare the whole
// sequence with a list. A highlight without an item is logged as "highlight none".
struct Recorder : MenuDelegate {
    QStringList calls;
    void menuNeedsUpdate(Menu& m) override { calls << QStringLiteral("needsUpdate"); }
    void menuWillOpen(Menu&) override { calls << QStringLiteral("willOpen"); }
    void willHighlightItem(Menu&, MenuItem* item) override
    {
        calls << QStringLiteral("highlight %1").arg(item ? item->title() : QStringLiteral("none"));
    }
    void menuDidClose(Menu&) override { calls << QStringLiteral("didClose"); }
};

// Gives six items, of which "Secret" is hidden, so the Qt menu has five actions: 0 Copy, 1 the
// separator, 2 Grid, 3 Rulers, 4 More. Tests rely on these indexes, so a new item belongs at the
// end or the indexes must change too. Copy's action keeps the log pointer, so the log has to live
// as long as Copy can still be run.
std::shared_ptr<Menu> sampleMenu(QStringList* log)
{
    auto menu = std::make_shared<Menu>(QStringLiteral("Sample"));
    auto copy = menu->addItem(QStringLiteral("Copy"), QStringLiteral("copy:"), QStringLiteral("c"));
    copy->setAction([log](MenuItem& item) { *log << QStringLiteral("ran %1").arg(item.title()); });
    menu->addSeparator();
    auto on = menu->addItem(QStringLiteral("Grid"));
    on->setState(MenuItem::State::On);
    auto off = menu->addItem(QStringLiteral("Rulers"));
    off->setEnabled(false);
    auto hidden = menu->addItem(QStringLiteral("Secret"));
    hidden->setHidden(true);
    auto sub = std::make_shared<Menu>(QStringLiteral("More"));
    sub->addItem(QStringLiteral("Inner"));
    menu->addItem(QStringLiteral("More"))->setSubmenu(sub);
    return menu;
}

} // namespace

TEST(MenuAdapter, BuildsActionsFromTheModel)
{
    QStringList log;
    auto menu = sampleMenu(&log);
    ModelMenu qmenu(menu);
    qmenu.rebuild();
    const QList<QAction*> actions = qmenu.actions();
    ASSERT_EQ(actions.size(), 5) << "hidden items are left out";
    EXPECT_EQ(actions[0]->text(), QStringLiteral("Copy"));
    // sampleMenu gives the key "c" without naming a modifier; the expected Ctrl+C shows that the
    // item's default modifier is Command.
    EXPECT_EQ(actions[0]->shortcut(), QKeySequence(QStringLiteral("Ctrl+C")));
    EXPECT_TRUE(actions[1]->isSeparator());
    EXPECT_TRUE(actions[2]->isChecked());
    EXPECT_FALSE(actions[3]->isEnabled());
    ASSERT_NE(actions[4]->menu(), nullptr);
    // This holds only while shortcuts are not enabled on the menu; with them enabled, rebuild()
    // fills the submenus as well.
    EXPECT_EQ(actions[4]->menu()->actions().size(), 0) << "a submenu builds when it opens";
    EXPECT_EQ(qmenu.itemForAction(actions[2]), menu->itemWithTitle(QStringLiteral("Grid")).get());
}

// Only an item that is on shows a mark: an off item made checkable would be
// drawn with an empty box, and the mark follows the state when it changes.
TEST(MenuAdapter, OnlyItemsThatAreOnShowAMark)
{
    auto menu = std::make_shared<Menu>();
    auto on = menu->addItem(QStringLiteral("Grid"));
    on->setState(MenuItem::State::On);
    auto off = menu->addItem(QStringLiteral("Rulers"));
    ModelMenu qmenu(menu);
    qmenu.rebuild();
    const QList<QAction*> actions = qmenu.actions();
    ASSERT_EQ(actions.size(), 2);
    EXPECT_TRUE(actions[0]->isCheckable() && actions[0]->isChecked());
    EXPECT_FALSE(actions[1]->isCheckable()) << "an off item would show an empty box";

    on->setState(MenuItem::State::Off);
    off->setState(MenuItem::State::On);
    // refreshActions works on the actions already there, so the list read before the states were
    // swapped is still the one to check.
    qmenu.refreshActions();
    EXPECT_FALSE(actions[0]->isCheckable());
    EXPECT_TRUE(actions[1]->isCheckable() && actions[1]->isChecked());

    // The item is on, yet neither rebuild() nor refreshActions() may make it checkable here: the
    // menu's setting wins over the item's state.
    auto plain = std::make_shared<Menu>();
    plain->setShowsStateColumn(false);
    plain->addItem(QStringLiteral("Item"))->setState(MenuItem::State::On);
    ModelMenu qplain(plain);
    qplain.rebuild();
    qplain.refreshActions();
    EXPECT_FALSE(qplain.actions()[0]->isCheckable()) << "a menu without a state column shows no marks";
}

TEST(MenuAdapter, KeyEquivalentsMapToQtShortcuts)
{
    struct Case {
        QString key;
        quint64 mask;
        QString shortcut;
    };
    // Command becomes Ctrl, Option becomes Alt and Control becomes Meta. An upper-case letter
    // implies Shift, so "C" with Command alone gives Ctrl+Shift+C, the same form that "z" reaches
    // with an explicit Shift. An empty key gives no shortcut, whatever the mask says.
    const Case cases[] = {
        {"c", ModifierFlag::Command, "Ctrl+C"},
        {"C", ModifierFlag::Command, "Ctrl+Shift+C"},
        {"z", ModifierFlag::Command | ModifierFlag::Shift, "Ctrl+Shift+Z"},
        {"g", ModifierFlag::Command | ModifierFlag::Option, "Ctrl+Alt+G"},
        {"k", ModifierFlag::Control, "Meta+K"},
        {QString(QChar(0xF702)), ModifierFlag::Command, "Ctrl+Left"},
        {QString(QChar(0x7F)), 0, "Backspace"},
        {"", ModifierFlag::Command, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(keySequenceForKeyEquivalent(c.key, c.mask).toString(), c.shortcut) << c.shortcut.toStdString();
}

TEST(MenuAdapter, RunsAndIndentedItemsAndViewsAreDrawnByWidgets)
{
    // Only one colour name resolves; other names get an invalid QColor. The red comes back in the
    // label's rich text as #ffff0000, with the alpha first.
    setMenuColorProvider([](const QString& name) { return name == "invalidColor" ? QColor(Qt::red) : QColor(); });
    auto menu = std::make_shared<Menu>();
    auto runs = menu->addItem(QString());
    runs->setAttributedTitle({{QStringLiteral("Fill "), QString(), QString(), 0},
                              {QStringLiteral("<missing>"), QStringLiteral("invalidColor"), QString(), 0}});
    auto indented = menu->addItem(QStringLiteral("Child"));
    indented->setIndentationLevel(2);
    auto* view = new QLabel(QStringLiteral("view"));
    // The guard turns null if the label is destroyed, which lets the test tell, after the menu is
    // gone, whether the view survived it.
    QPointer<QLabel> guard(view);
    menu->addItem(QStringLiteral("Slider"))->setView(view);
    {
        // The menu lives in a scope of its own because its destructor is part of the test. A
        // QWidget deletes its children, so the view, a child of the menu while shown, must be
        // detached before the menu goes.
        ModelMenu qmenu(menu);
        qmenu.rebuild();
        qmenu.show();
        for (QAction* a : qmenu.actions())
            EXPECT_NE(dynamic_cast<QWidgetAction*>(a), nullptr) << a->text().toStdString();
        auto* label = qobject_cast<QLabel*>(static_cast<QWidgetAction*>(qmenu.actions()[0])->requestWidget(&qmenu));
        ASSERT_NE(label, nullptr);
        EXPECT_TRUE(label->text().contains(QStringLiteral("color:#ffff0000")));
        // Titles are plain text, so the angle brackets must be escaped; left as they are, rich
        // text would take "<missing>" for a tag and not show it.
        EXPECT_TRUE(label->text().contains(QStringLiteral("&lt;missing&gt;")));
        EXPECT_EQ(view->parentWidget(), &qmenu);
        qmenu.hide();
    }
    ASSERT_FALSE(guard.isNull()) << "the item's view is lent to the menu, not given";
    EXPECT_EQ(guard->parentWidget(), nullptr);
    // With no parent left, nothing else deletes the view, so the test does.
    delete view;
    setMenuColorProvider(nullptr);
}

// A derived library colour is an indented item: its label draws the item's
// swatch in the room left of the text, as a plain item shows its icon.
TEST(MenuAdapter, IndentedItemsShowTheirIcon)
{
    setIconProvider([](const QString& name) {
        QPixmap pixmap(16, 16);
        pixmap.fill(Qt::red);
        return name == QLatin1String("swatch") ? QIcon(pixmap) : QIcon();
    });
    auto menu = std::make_shared<Menu>();
    auto child = menu->addItem(QStringLiteral("Gradient Color 2"));
    child->setIndentationLevel(1);
    child->setIconName(QStringLiteral("swatch"));
    {
        ModelMenu qmenu(menu);
        qmenu.rebuild();
        qmenu.show();
        auto* label = qobject_cast<QLabel*>(static_cast<QWidgetAction*>(qmenu.actions()[0])->requestWidget(&qmenu));
        ASSERT_NE(label, nullptr);
        // grab() paints the label at its current size, so it is first given at least the room it
        // asks for.
        label->resize(label->sizeHint().expandedTo(QSize(120, 22)));
        const QImage image = label->grab().toImage();
        // The x is one level of indentation, plus 4, plus 8, which is half the 16 pixel swatch, so
        // the sample lands inside the swatch and not on its edge.
        const QPoint centre(kMenuIndentationPerLevel + 4 + 8, image.height() / 2);
        EXPECT_EQ(image.pixelColor(centre * image.devicePixelRatio()), QColor(Qt::red));
        qmenu.hide();
    }
    setIconProvider(nullptr);
}

// A pop-up button opens its menu on mouse-down with the chosen item under
// the pointer, so the same click's release reaches that item's label. The
// release chooses only after a press on the label or a drag away from where
// the menu opened; a plain click leaves the menu open, as plain items do.
TEST(MenuAdapter, IndentedItemsChooseOnlyOnAReleaseOfTheirOwn)
{
    // The threshold is read from Qt rather than written down, so the cases stay on their side of
    // it under other settings. With Qt's default of 10, the jitter moves 9 pixels and the drag 30.
    const int drag = QApplication::startDragDistance();
    struct Case {
        const char* name;
        bool pressFirst;
        QPoint moved;
        bool chooses;
    };
    const Case cases[] = {
        {"the release of the click that opened the menu", false, QPoint(), false},
        {"a jitter below the drag distance", false, QPoint(drag - 1, 0), false},
        {"a click on the item", true, QPoint(), true},
        {"a drag from the button onto the item", false, QPoint(0, 3 * drag), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList log;
        auto menu = std::make_shared<Menu>();
        auto child = menu->addItem(QStringLiteral("Brand 2"));
        child->setIndentationLevel(1);
        child->setAction([&log](MenuItem& item) { log << item.title(); });
        ModelMenu qmenu(menu);
        qmenu.rebuild();
        qmenu.show();
        const QList<QLabel*> labels = qmenu.findChildren<QLabel*>();
        ASSERT_EQ(labels.size(), 1);
        QLabel* label = labels.first();
        label->resize(label->sizeHint().expandedTo(QSize(120, 22)));
        const QPoint local(10, label->height() / 2);
        // The cursor itself is not moved by the test, so an offset from its position stands for
        // the distance dragged since the menu opened.
        const QPoint global = QCursor::pos() + c.moved;
        if (c.pressFirst) {
            QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(label, &press);
        }
        // For a release, Qt names the button in the first argument and the buttons still held in
        // the second, hence NoButton there. sendEvent delivers at once, so the log and the
        // visibility can be checked on the next lines.
        QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(label, &release);
        EXPECT_EQ(log, c.chooses ? QStringList{QStringLiteral("Brand 2")} : QStringList{});
        EXPECT_EQ(qmenu.isVisible(), !c.chooses) << "a choice closes the menu, a stray release leaves it open";
        qmenu.hide();
    }
}

TEST(MenuAdapter, PopUpTellsTheModelAndRunsTheChosenItem)
{
    QStringList log;
    auto menu = sampleMenu(&log);
    Recorder recorder;
    menu->setDelegate(&recorder);
    auto driver = std::make_shared<ScriptedMenuPopUpDriver>();
    // Each popUpMenu call uses up one scripted title: the first chooses Copy, the second tries
    // Rulers, which sampleMenu has disabled.
    driver->scriptChoices({QStringLiteral("Copy"), QStringLiteral("Rulers")});
    auto previous = installMenuPopUpDriver(driver);
    QWidget view;
    view.setGeometry(50, 60, 100, 100);
    menu->setMinimumWidth(180);
    const auto chosen = popUpMenu(menu, menu->itemWithTitle(QStringLiteral("Grid")).get(), QPoint(9, 3), &view);
    const auto disabled = popUpMenu(menu, nullptr, QPoint(), &view);
    // The earlier driver goes back before the checks, because a failing ASSERT leaves the test at
    // once and would otherwise leave the scripted driver in place for later tests.
    installMenuPopUpDriver(previous);

    EXPECT_EQ(chosen, menu->itemWithTitle(QStringLiteral("Copy")));
    EXPECT_EQ(disabled, nullptr) << "a disabled item cannot be chosen";
    ASSERT_EQ(driver->popUps().size(), 2u);
    EXPECT_EQ(driver->popUps()[0].positioningTitle, QStringLiteral("Grid"));
    // The point passed to popUpMenu is in the view's own coordinates, while the driver gets it in
    // screen coordinates.
    EXPECT_EQ(driver->popUps()[0].globalPoint, view.mapToGlobal(QPoint(9, 3)));
    EXPECT_EQ(driver->popUps()[1].positioningTitle, QStringLiteral("Copy")) << "the first item when none is given";
    // The recorder heard both pop-ups. Only the first four calls, those of the Copy pop-up, are
    // compared.
    recorder.calls = recorder.calls.mid(0, 4);
    EXPECT_EQ(recorder.calls, (QStringList{"needsUpdate", "willOpen", "highlight Copy", "didClose"}));
    EXPECT_EQ(log, (QStringList{"ran Copy"}));
    EXPECT_FALSE(menu->isOpen());
}

TEST(MenuAdapter, MenuBarMenusBuildAtOnceWithActiveShortcutsAndAMinimumWidth)
{
    QStringList log;
    auto menu = sampleMenu(&log);
    menu->setMinimumWidth(240);
    ModelMenu qmenu(menu);
    // Comes before rebuild(), which then fills the submenus too: a shortcut works only if its
    // QAction exists, and a submenu left unbuilt until opened would have none.
    qmenu.setShortcutsEnabled(true);
    qmenu.rebuild();
    EXPECT_EQ(qmenu.actions()[0]->shortcutContext(), Qt::WindowShortcut);
    EXPECT_EQ(qmenu.actions()[4]->menu()->actions().size(), 1) << "submenus too";
    EXPECT_GE(qmenu.minimumWidth(), 240);
}

TEST(MenuAdapter, ItemsWithOnlyAnActionNameGoToTheDispatcher)
{
    auto menu = std::make_shared<Menu>();
    auto item = menu->addItem(QStringLiteral("Paste"), QStringLiteral("paste:"));
    QStringList dispatched;
    // Takes the items that have an action name but no action of their own. The lambda refers to a
    // local list, so it must be removed before the test returns.
    setMenuActionDispatcher([&](MenuItem& i) {
        dispatched << i.actionName();
        return true;
    });
    ModelMenu::perform(*item);
    item->setEnabled(false);
    // The second call runs with the item disabled and must not reach the dispatcher, so the list
    // keeps a single entry.
    ModelMenu::perform(*item);
    setMenuActionDispatcher(nullptr);
    EXPECT_EQ(dispatched, (QStringList{"paste:"}));
}

TEST(MenuAdapter, DelegateCanFillTheMenuWhenItOpens)
{
    // Replaces the menu's content from inside the notification. The actions therefore have to be
    // built after menuNeedsUpdate returns; built earlier, they would still show "Stale".
    struct Filler : MenuDelegate {
        void menuNeedsUpdate(Menu& m) override
        {
            m.removeAllItems();
            m.addItem(QStringLiteral("Fresh"));
        }
    } filler;
    auto menu = std::make_shared<Menu>();
    menu->addItem(QStringLiteral("Stale"));
    menu->setDelegate(&filler);
    ModelMenu qmenu(menu);
    // popup() returns at once, unlike exec(), so the checks below run while the menu is open. No
    // rebuild() is called here: opening has to do it.
    qmenu.popup(QPoint(10, 10));
    ASSERT_EQ(qmenu.actions().size(), 1);
    EXPECT_EQ(qmenu.actions()[0]->text(), QStringLiteral("Fresh"));
    EXPECT_TRUE(menu->isOpen());
    qmenu.hide();
    EXPECT_FALSE(menu->isOpen());
}

TEST(MenuAdapter, TheDefaultDriverRunsTheQtMenuUntilAChoiceIsMade)
{
    QStringList log;
    auto menu = sampleMenu(&log);
    Recorder recorder;
    menu->setDelegate(&recorder);
    QWidget view;
    view.show();
    // While the menu runs its own loop: point at "Copy" and press Return.
    QTimer::singleShot(0, [] {
        // popUpMenu does not hand out its QMenu, so the lambda finds it as the application's
        // active popup.
        auto* shown = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(shown, nullptr);
        for (QAction* a : shown->actions()) {
            if (a->text() == QLatin1String("Copy"))
                shown->setActiveAction(a);
        }
        // Return triggers whichever action is active, so the choice goes through Qt's own key
        // handling and not through a direct call to the item.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(shown, &press);
    });
    // This call blocks until the menu closes, so the timer has to be started before it; the timer
    // then fires inside the menu's own event loop.
    const auto chosen = popUpMenu(menu, nullptr, QPoint(5, 5), &view);
    EXPECT_EQ(chosen, menu->itemWithTitle(QStringLiteral("Copy")));
    EXPECT_EQ(log, (QStringList{"ran Copy"}));
    // Only the first call, the last call and the highlight of Copy are fixed. Other highlights may
    // come in between, so the full list is not compared.
    EXPECT_EQ(recorder.calls.first(), QStringLiteral("needsUpdate"));
    EXPECT_EQ(recorder.calls.last(), QStringLiteral("didClose"));
    EXPECT_TRUE(recorder.calls.contains(QStringLiteral("highlight Copy")));
}

// A title whose runs name installed fonts is drawn by the text layer in
// those faces (a font menu's families, each in its own face); a run naming a
// font that is not installed leaves the whole title to rich text.
TEST(MenuAdapter, RunsInInstalledFontsAreDrawnInThoseFaces)
{
    DL_REQUIRE_TOOL(Font::isInstalled(QStringLiteral("DejaVuSans")), "fonts-dejavu-core");
    setMenuColorProvider([](const QString& name) { return name == "invalidColor" ? QColor(Qt::red) : QColor(); });
    auto menu = std::make_shared<Menu>();
    auto drawn = menu->addItem(QString());
    // Both runs name an installed face, which sends the whole title to the text layer. The first
    // has no colour and takes the label's text colour; the second is red, so the two can be told
    // apart by their pixels.
    drawn->setAttributedTitle({{QStringLiteral("Sans "), QString(), QStringLiteral("DejaVuSans"), 14},
                               {QStringLiteral("Red"), QStringLiteral("invalidColor"), QStringLiteral("DejaVuSans"), 14}});
    auto missing = menu->addItem(QString());
    missing->setAttributedTitle({{QStringLiteral("Nowhere"), QString(), QStringLiteral("NoSuchFont-Regular"), 14}});
    ModelMenu qmenu(menu);
    qmenu.rebuild();
    qmenu.show();
    auto widgetOf = [&](int index) {
        return qobject_cast<QLabel*>(static_cast<QWidgetAction*>(qmenu.actions()[index])->requestWidget(&qmenu));
    };
    QLabel* label = widgetOf(0);
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(label->text().isEmpty()) << "drawn, not rich text";
    const QSize size = label->sizeHint();
    EXPECT_GT(size.width(), 40);
    EXPECT_GT(size.height(), 14);
    label->resize(size);
    const QImage picture = label->grab().toImage();
    bool red = false, dark = false;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            // The limits leave a wide margin for smoothed glyph edges. Pure red (255, 0, 0) counts
            // as red, while an edge blended with white such as (255, 128, 128) counts as neither
            // red nor dark.
            const QColor c = picture.pixelColor(x, y);
            red = red || (c.red() > 180 && c.green() < 80 && c.blue() < 80);
            dark = dark || (c.red() < 80 && c.green() < 80 && c.blue() < 80);
        }
    EXPECT_TRUE(red) << "the coloured run";
    EXPECT_TRUE(dark) << "the run in the label's text colour";
    QLabel* fallback = widgetOf(1);
    ASSERT_NE(fallback, nullptr);
    EXPECT_TRUE(fallback->text().contains(QStringLiteral("Nowhere")));
    qmenu.hide();
    setMenuColorProvider({});
}

// A title in one size is laid out at the font catalogue's size and drawn
// scaled (its faces need no new font at each size): it takes the room and
// covers the pixels the text layer gives the text at that size itself.
TEST(MenuAdapter, ATitleInOneSizeIsAsLargeAsTheTextLaidOutAtThatSize)
{
    DL_REQUIRE_TOOL(Font::isInstalled(QStringLiteral("DejaVuSans")), "fonts-dejavu-core");
    const QString text = QStringLiteral("Scaled Sans");
    // The bounding box of the dark pixels of black text on white.
    auto inkBounds = [](const QImage& picture) {
        // Starts as a null rectangle, which uniting ignores, so the first dark pixel sets the
        // bounds. A picture without dark pixels leaves it empty.
        QRect ink;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                if (picture.pixelColor(x, y).red() < 128)
                    ink |= QRect(x, y, 1, 1);
        return ink;
    };
    // Whole and fractional sizes, small and large, so that both the scaling and the rounding of
    // the label's room are put to the test.
    for (const double size : {7.5, 12.0, 17.25, 31.0}) {
        SCOPED_TRACE(size);
        auto menu = std::make_shared<Menu>();
        menu->addItem(QString())->setAttributedTitle({{text, QString(), QStringLiteral("DejaVuSans"), size}});
        ModelMenu qmenu(menu);
        qmenu.rebuild();
        auto* label = qobject_cast<QLabel*>(static_cast<QWidgetAction*>(qmenu.actions()[0])->requestWidget(&qmenu));
        ASSERT_NE(label, nullptr);
        // inkBounds looks for dark pixels on a light ground, so the label's colours are fixed here
        // instead of being left to the desktop theme.
        QPalette palette = label->palette();
        palette.setColor(QPalette::Window, Qt::white);
        palette.setColor(QPalette::WindowText, Qt::black);
        label->setPalette(palette);

        const TextLayout layout(text, Font::fontWithName(QStringLiteral("DejaVuSans"), size),
                                Color::colorWithSRGBRed(0, 0, 0), ParagraphStyle(), 0);
        const Rect used = layout.usedRect();
        const QMargins margins = label->contentsMargins();
        // The size hint includes the label's margins; without them it must be the room for the
        // text alone, rounded up to whole pixels so that nothing is cut off. A right edge at 80.2
        // needs 81 pixels.
        const QSize room = label->sizeHint().shrunkBy(margins);
        EXPECT_EQ(room, QSize(int(std::ceil(used.maxX())), int(std::ceil(used.maxY()))));

        label->resize(label->sizeHint());
        // The label draws its text inside the margins, the reference starts at (0, 0). Moving the
        // ink back by the left and top margins puts both in the same coordinates.
        const QRect drawn = inkBounds(label->grab().toImage()).translated(-margins.left(), -margins.top());
        // This format has the same pixel layout as Cairo's ARGB32, so Cairo can draw straight into
        // the image's memory. The image keeps ownership of that memory and has to outlive the
        // surface.
        QImage reference(room, QImage::Format_ARGB32_Premultiplied);
        reference.fill(Qt::white);
        cairo_surface_t* surface = cairo_image_surface_create_for_data(
            reference.bits(), CAIRO_FORMAT_ARGB32, reference.width(), reference.height(), int(reference.bytesPerLine()));
        cairo_t* cr = cairo_create(surface);
        cairo_set_source_rgba(cr, 0, 0, 0, 1);
        layout.draw(cr, Point{0, 0}, true);
        // Context and surface are released before the image is read, so that the drawing has fully
        // reached its pixels.
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
        const QRect expected = inkBounds(reference);
        // Without ink in the reference, the edge comparisons below would say nothing about the
        // text.
        ASSERT_FALSE(expected.isEmpty());
        // Each edge may differ by one pixel, because scaled glyphs are smoothed a little
        // differently from glyphs laid out at the final size.
        EXPECT_LE(std::abs(drawn.left() - expected.left()), 1);
        EXPECT_LE(std::abs(drawn.right() - expected.right()), 1);
        EXPECT_LE(std::abs(drawn.top() - expected.top()), 1);
        EXPECT_LE(std::abs(drawn.bottom() - expected.bottom()), 1);
    }
}
