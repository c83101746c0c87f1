// Font selection of the text section over the installed fonts: the recent
// families of the family menu, entries sized in a fallback font for a family
// that cannot show "a", the Shift preview while the family menu is open,
// the named sizes of iOS and macOS fonts, and the faces of the macOS system
// fonts.

#include "app/AppTestSupport.h"
#include "model/graphics/DLGroup.h"
#include "model/graphics/DLOval.h"
#include "platform/ArrayController.h"
#include "platform/Assert.h"
#include "platform/Services.h"
#include "platform/TextLayout.h"
#include "platform/ui/MenuAdapter.h"
#include "platform/ui/TextField.h"
#include "ui/inspector/DLFontSelectionController.h"
#include "ui/inspector/DLItemInspectorController.h"

#include <QProcess>
#include <QSet>

#include <gtest/gtest.h>

namespace {

using platform::Menu;
using platform::MenuItem;

// Flattens a menu's own level into one list, with "-" for a separator, so a single comparison
// checks titles, order and grouping together. A submenu shows up only by its own title; its
// entries are not visited.
QStringList fontMenuTitles(const Menu& menu)
{
    QStringList titles;
    for (const auto& item : menu.items())
        titles << (item->isSeparatorItem() ? QStringLiteral("-") : item->title());
    return titles;
}

// Family names fc-list prints for a pattern (a face may have several names).
QSet<QString> fcListFamilies(const QString& pattern)
{
    QProcess process;
    process.start(QStringLiteral("fc-list"), {pattern, QStringLiteral("family")});
    // False when fc-list cannot be started or runs longer than 30 seconds. The empty set then
    // leaves the calling test without a letter family, which stops it at its ASSERT.
    if (!process.waitForFinished(30000))
        return {};
    QSet<QString> families;
    // One line may carry several names of the same family, parted by commas, and each becomes an
    // entry of its own. Faces of one family repeat the name; the set keeps it once.
    for (const QString& line : QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n')))
        for (const QString& name : line.split(QLatin1Char(',')))
            if (!name.trimmed().isEmpty())
                families.insert(name.trimmed());
    return families;
}

// Wires the real family, face and size buttons to one selected oval. A choice in a menu runs
// through the font controller and the key path of the section into the oval, and a change of the
// oval comes back into the titles and menus, so the tests look at both ends.
class FontSelectionTest : public DocumentTest {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        document = newDocument();
        const auto canvas = document->allCanvases().front();
        oval = DLGraphic::graphicWithCanvas<DLOval>(canvas);
        canvas->rootGroup()->addGraphic(oval);
        // A known start: the tests rely on the macOS system font being shown first, in its Regular
        // face.
        oval->setFont(DLFont::osxSystemFont());
        oval->setFontSize(13);
        section = std::make_shared<DLItemInspectorController>();
        items = std::make_shared<platform::ArrayController>();
        const platform::ValueArray values{platform::Value(platform::ObjectPtr(oval))};
        items->setContent(platform::Value(values));
        // The key paths below go through items.selection, so the oval has to be selected in the
        // array controller as well as being its content.
        items->setSelectedObjects(values);
        section->setItems(items);
        // Only graphics selected on their canvas announce their changes.
        canvas->selectGraphic(oval);

        // The links a nib would make are set by hand. The awakeFromNib calls come after all of
        // them, the buttons first and the controller last, so each finds its partners in place.
        controller = std::make_shared<DLFontSelectionController>();
        controller->setTargetObject(section.get());
        controller->setTargetKeyPath(QStringLiteral("items.selection.font"));
        family.setFontSelectionController(controller.get());
        face.setFontSelectionController(controller.get());
        size.setTargetObject(section.get());
        size.setTargetKeyPath(QStringLiteral("items.selection.fontSize"));
        size.setSizeTextField(&customSize);
        controller->setFamilyPopUp(&family);
        controller->setFacePopUp(&face);
        controller->setSizePopUp(&size);
        family.awakeFromNib();
        face.awakeFromNib();
        size.awakeFromNib();
        controller->awakeFromNib();

        // Answers popUpAt with the titles given to scriptChoices, so no menu waits for a user. The
        // driver that was installed before is kept for TearDown.
        driver = std::make_shared<platform::ui::ScriptedMenuPopUpDriver>();
        previousDriver = platform::ui::installMenuPopUpDriver(driver);
    }
    void TearDown() override
    {
        // The menu driver and the modifier flags are shared by the whole process; left as they
        // are, they would reach into the next test.
        platform::ui::installMenuPopUpDriver(previousDriver);
        platform::currentModifierState().setModifierFlags(0);
        // The controller was given a plain pointer to the section, so it is released before the
        // section.
        controller.reset();
        section.reset();
        document.reset();
        DocumentTest::TearDown();
    }
    // The family entry of a submenu ("macOS Fonts", "iOS Fonts") of the shown menu.
    std::shared_ptr<MenuItem> familyEntry(const QString& submenu, const QString& name)
    {
        // Null when the submenu or the family is absent, which callers assert on before they use
        // the entry. The menu is asked for on each call, so the entry belongs to the menu as it is
        // now.
        const auto item = family.menu()->itemWithTitle(submenu);
        return item && item->submenu() ? item->submenu()->itemWithTitle(name) : nullptr;
    }
    // Keeps the order of the dictionary; the tests pick families by index from this list.
    static QStringList installedFamilies()
    {
        QStringList families;
        for (const auto& [name, fonts] : DLFont::osxFontsDictionary())
            families << name;
        return families;
    }

    std::shared_ptr<DLDocument> document;
    std::shared_ptr<DLOval> oval;
    std::shared_ptr<DLItemInspectorController> section;
    std::shared_ptr<platform::ArrayController> items;
    std::shared_ptr<DLFontSelectionController> controller;
    DLFontFamilyPopUpButton family;
    DLFontFacePopUpButton face;
    DLFontSizePopUpButton size;
    platform::ui::TextField customSize;
    std::shared_ptr<platform::ui::ScriptedMenuPopUpDriver> driver;
    std::shared_ptr<platform::ui::MenuPopUpDriver> previousDriver;
};

TEST_F(FontSelectionTest, TheFiveNewestFamiliesComeFirstOnceEach)
{
    const QStringList families = installedFamilies();
    // Six families are one more than the menu remembers, so the oldest choice has to drop out.
    ASSERT_GE(families.size(), 6);
    EXPECT_EQ(family.titleOfSelectedItem(), QStringLiteral("macOS System Font"));
    for (int i = 0; i < 6; ++i) {
        const auto entry = familyEntry(QStringLiteral("macOS Fonts"), families[i]);
        ASSERT_TRUE(entry) << families[i].toStdString();
        // Reports the choice straight to the button, without popping up the menu; the font must
        // have reached the oval when the call returns.
        family.menuDidChangeSelection(*entry);
        EXPECT_EQ(oval->font()->familyName(), families[i]);
    }
    // Families 0 to 5 were chosen in turn, so the newest five run from 5 down to 1 and family 0 is
    // gone.
    const QStringList newestFirst{families[5], families[4], families[3], families[2], families[1]};
    const QStringList titles = fontMenuTitles(*family.menu());
    // The separator in sixth place proves that there is no sixth recent family and that the
    // starting system font was not counted as one.
    EXPECT_EQ(titles.mid(0, 6), newestFirst + QStringList{QStringLiteral("-")});
    EXPECT_EQ(titles.mid(6, 2), (QStringList{"macOS System Font", "iOS System Font"}));
    EXPECT_EQ(family.titleOfSelectedItem(), families[5]);
    EXPECT_FALSE(family.itemAtIndex(0)->hasAttributedTitle()) << "recent entries read plain";

    // Choosing a recent family from the top again adds nothing.
    driver->scriptChoices({families[3]});
    family.popUpAt(QPoint(0, 0));
    EXPECT_EQ(oval->font()->familyName(), families[3]);
    // families[3] stays in third place: choosing it again neither doubles it nor moves it to the
    // front.
    EXPECT_EQ(fontMenuTitles(*family.menu()).mid(0, 6), newestFirst + QStringList{QStringLiteral("-")});
    EXPECT_EQ(family.titleOfSelectedItem(), families[3]);
}

// fc-list serves as a second opinion on which families have the letter, independent of the code
// that sizes the entries.
TEST_F(FontSelectionTest, EntriesAre20PointsHighAndAFamilyWithoutAIsMeasuredInTheFallback)
{
    // The charset value is hexadecimal: 61 is U+0061, the letter "a".
    const QSet<QString> withA = fcListFamilies(QStringLiteral(":charset=61"));
    const QSet<QString> all = fcListFamilies(QStringLiteral(":"));
    QString symbolFamily;
    QString letterFamily;
    for (const QString& name : installedFamilies()) {
        // The name must also be in the full list. A family that fc-list does not know by this name
        // would otherwise pass for one without the letter.
        if (symbolFamily.isEmpty() && all.contains(name) && !withA.contains(name))
            symbolFamily = name;
        if (letterFamily.isEmpty() && withA.contains(name))
            letterFamily = name;
    }
    ASSERT_FALSE(letterFamily.isEmpty());

    const auto letters = familyEntry(QStringLiteral("macOS Fonts"), letterFamily);
    ASSERT_TRUE(letters);
    // With exactly one run, its font and size hold for the whole title.
    ASSERT_EQ(letters->attributedTitle().size(), 1u);
    const auto& run = letters->attributedTitle().front();
    // The 12 only makes a font to measure from; the size the menu chose is put in for the layout
    // below.
    const platform::Font own = platform::Font::fontWithName(run.fontName, 12);
    ASSERT_FALSE(own.isNull());
    EXPECT_DOUBLE_EQ(run.fontSize, DLFontFamilyPopUpButton::displaySizeForFamily(letterFamily, own));
    // Lays out the name afresh at the chosen size, so the height of 20 is measured and not just
    // taken from displaySizeForFamily.
    const platform::TextLayout layout(letterFamily, own.withSize(run.fontSize), platform::Color::blackColor(),
                                      platform::ParagraphStyle(), 0);
    EXPECT_NEAR(layout.usedRect().size.height, 20, 0.5);

    // Whether such a family exists depends on the machine, so its absence skips the rest. The
    // checks on the letter family have already run by then.
    if (symbolFamily.isEmpty())
        GTEST_SKIP() << "fc-list finds no installed family without the letter a";
    const auto symbols = familyEntry(QStringLiteral("macOS Fonts"), symbolFamily);
    ASSERT_TRUE(symbols);
    ASSERT_EQ(symbols->attributedTitle().size(), 1u);
    EXPECT_DOUBLE_EQ(symbols->attributedTitle().front().fontSize,
                     DLFontFamilyPopUpButton::displaySizeForFamily(symbolFamily, DLFontFamilyPopUpButton::fallbackFont()));
    // Still shown in its own face.
    EXPECT_NE(symbols->attributedTitle().front().fontName, DLFontFamilyPopUpButton::fallbackFont().fontName());
}

// Sends the menu callbacks by hand in the order of real tracking: the menu opens, then the
// submenu, an entry is highlighted and left, and both close from the inside out. No entry is
// chosen, so the oval must end with the font it had.
TEST_F(FontSelectionTest, ShiftPreviewsFamiliesWhileTheMenuIsOpenAndClosingWithoutAChoiceRestores)
{
    // This is the system font, so a preview of an installed family shows up as a different family
    // name.
    const DLFontPtr before = oval->font();
    const QString other = installedFamilies().front();
    const auto menu = family.menu();
    const auto fonts = menu->itemWithTitle(QStringLiteral("macOS Fonts"));
    ASSERT_TRUE(fonts && fonts->submenu());
    const auto submenu = fonts->submenu();
    const auto entry = submenu->itemWithTitle(other);
    ASSERT_TRUE(entry);

    struct Case {
        const char* title;
        quint64 flags;
        bool previews;
    };
    const Case cases[] = {{"with Shift", platform::ModifierFlag::Shift, true}, {"without", 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        // Set before the menu opens, so the flags hold through opening and highlighting alike.
        platform::currentModifierState().setModifierFlags(c.flags);
        menu->willOpen();
        submenu->willOpen();
        submenu->highlightItem(entry.get());
        EXPECT_EQ(controller->isInLiveFontPreview(), c.previews);
        // Comparing two truth values covers both cases: with Shift the oval has the highlighted
        // family, without it the family is unchanged.
        EXPECT_EQ(oval->font()->familyName() == other, c.previews);
        submenu->highlightItem(nullptr);
        submenu->didClose();
        menu->didClose();
        EXPECT_EQ(oval->font(), before);
        EXPECT_FALSE(controller->isInLiveFontPreview());
    }
}

TEST_F(FontSelectionTest, NamedSizesFollowTheFontsSystem)
{
    const DLFontPtr ios = DLFont::iosFontsDictionary().front().second.front();
    oval->setFont(ios);
    // 16 lies between the named sizes 14 and 17 and matches none of them, so the button shows
    // Custom.
    oval->setFontSize(16);
    EXPECT_EQ(fontMenuTitles(*size.menu()), (QStringList{"Custom", "-", "Small System", "System", "Label", "Button"}));
    EXPECT_EQ(size.titleOfSelectedItem(), QStringLiteral("Custom"));
    const struct {
        const char* title;
        double points;
    } ios_sizes[] = {{"Small System", 12}, {"System", 14}, {"Label", 17}, {"Button", 18}};
    for (const auto& s : ios_sizes) {
        SCOPED_TRACE(s.title);
        EXPECT_EQ(size.menu()->itemWithTitle(QString::fromLatin1(s.title))->representedObject().toDouble(), s.points);
    }
    // Choosing writes the size; the custom size comes from its field.
    driver->scriptChoices({QStringLiteral("Label")});
    size.popUpAt(QPoint(0, 0));
    EXPECT_EQ(oval->fontSize(), 17);
    EXPECT_EQ(size.titleOfSelectedItem(), QStringLiteral("Label"));
    // Filling the field does not choose anything yet; the 21 is read when Custom is picked.
    customSize.setValue(platform::Value(21.0));
    driver->scriptChoices({QStringLiteral("Custom")});
    size.popUpAt(QPoint(0, 0));
    EXPECT_EQ(oval->fontSize(), 21);

    oval->setFont(DLFont::osxSystemFont());
    // Drops "Custom" and the separator. The rest is sorted by name because the order in the menu
    // depends on the platform's sizes, which the loop below checks.
    QStringList named = fontMenuTitles(*size.menu()).mid(2);
    named.sort();
    EXPECT_EQ(named, (QStringList{"Control Mini", "Control Regular", "Control Small", "Font Default", "Label",
                                  "Small System", "System"}));
    // Ordered by size.
    double last = 0;
    for (int i = 2; i < size.numberOfItems(); ++i) {
        const double points = size.itemAtIndex(i)->representedObject().toDouble();
        // Equal neighbours are allowed, since two roles may share a size.
        EXPECT_GE(points, last);
        last = points;
    }
    EXPECT_EQ(size.menu()->itemWithTitle(QStringLiteral("Control Mini"))->representedObject().toDouble(),
              platform::Font::defaultSizeForRole(platform::FontRole::ControlMini));
}

// The face menu of the system font has two groups, weights above and interface fonts below, with a
// single separator between them.
TEST_F(FontSelectionTest, SystemFacesSeparateTheWeightsFromTheInterfaceFontsOnce)
{
    const QStringList titles = fontMenuTitles(*face.menu());
    EXPECT_EQ(titles.count(QStringLiteral("-")), 1);
    const int separator = int(titles.indexOf(QStringLiteral("-")));
    // value() gives an empty string past the end, so a separator in last place fails the
    // comparison instead of reading outside the list.
    EXPECT_EQ(titles.value(separator + 1), QStringLiteral("Control Content Font"));
    for (const char* weight : {"Ultra Light", "Thin", "Light", "Regular", "Medium", "Semibold", "Bold", "Heavy", "Black"})
        EXPECT_LT(titles.indexOf(QString::fromLatin1(weight)), separator) << weight;
    EXPECT_EQ(face.titleOfSelectedItem(), QStringLiteral("Regular"));

    driver->scriptChoices({QStringLiteral("Bold")});
    face.popUpAt(QPoint(0, 0));
    // A system face is told apart by its system name, not by a family and face of the catalogue.
    EXPECT_EQ(oval->font()->systemName(), QStringLiteral("boldSystemFont"));

    // Asking for the system family with 4 breaks a precondition and throws; it does not return an
    // empty list.
    EXPECT_THROW(DLFontSelectionController::facesForFamily(DLFontSelectionController::systemFamily(), 4),
                 platform::PreconditionFailure);
}

TEST_F(FontSelectionTest, AFontOfNoCatalogueStillShowsItsFace)
{
    // Built from names alone, for a family no catalogue lists. The buttons then have only the font
    // itself to take their titles from.
    const auto absent = DLFont::fontWithFamily(QStringLiteral("Nowhere Sans"), QStringLiteral("Regular"),
                                               QStringLiteral("NowhereSans-Regular"), DLFont::MacOS);
    oval->setFont(absent);
    EXPECT_EQ(family.titleOfSelectedItem(), QStringLiteral("Nowhere Sans"));
    // The face menu falls back to the font's own face as its one entry. The ASSERT stops here if
    // it is missing, before the selection is read.
    ASSERT_EQ(fontMenuTitles(*face.menu()), QStringList{QStringLiteral("Regular")});
    EXPECT_EQ(face.titleOfSelectedItem(), QStringLiteral("Regular"));
}

} // namespace
