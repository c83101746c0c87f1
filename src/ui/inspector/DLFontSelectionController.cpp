/*
 * Keeps a font stored under a key path of a target object in step with three pop-up menus for its
 * family, face and size. A chosen family is first turned into a concrete face by matching against
 * the current font; that face, or one chosen directly, goes to setSelectedFont, which refreshes
 * the pop-ups and then writes to the target if the font there differs. The size pop-up gets the
 * font for its list of named sizes, but reads and writes the size through a target and key path of
 * its own. Targets, key paths and controller pointers have to be set before awakeFromNib, which
 * makes the bindings and builds the family menu with the controller as delegate.
 */
#include "ui/inspector/DLFontSelectionController.h"

#include "platform/Assert.h"
#include "platform/Color.h"
#include "platform/Services.h"
#include "platform/TextLayout.h"
#include "platform/ui/TextField.h"

#include <QCollator>

#include <algorithm>
#include <cmath>

using platform::Menu;
using platform::MenuItem;
using platform::Value;

DL_DEFINE_CLASS(DLFontSelectionController)

namespace {

// Adds nothing to an empty menu or after an existing separator, so a menu never starts with a
// separator or shows two in a row through this call.
void fontMenuAddSeparatorIfNeeded(Menu& menu)
{
    if (menu.numberOfItems() > 0 && !menu.itemAtIndex(menu.numberOfItems() - 1)->isSeparatorItem())
        menu.addSeparator();
}

// The first item, depth first (an item's submenu right after the item),
// whose represented object is that family and whose tag is equal.
std::shared_ptr<MenuItem> fontMenuItemFor(const Menu& menu, const QString& family, qint64 tag)
{
    for (const auto& item : menu.items()) {
        // Both system font items carry the same family string, so the tag, which holds the
        // operating system, is what tells them apart. The type check passes over items without a
        // string, such as those that only open a submenu.
        if (!item->isSeparatorItem() && item->tag() == tag && item->representedObject().type() == Value::Type::String
            && item->representedObject().toString() == family)
            return item;
        if (item->submenu())
            if (auto found = fontMenuItemFor(*item->submenu(), family, tag))
                return found;
    }
    return nullptr;
}

// Declared ahead because the two copy functions call each other: a menu copies its items, and an
// item copies its submenu.
std::shared_ptr<MenuItem> copyFontMenuItem(const MenuItem& item);

// Deep copy down through the submenus, so that items can be added to or removed from the copy
// while the source keeps its structure. The delegate is carried over too; without it the
// controller would hear nothing from the menu on screen.
std::shared_ptr<Menu> copyFontMenu(const Menu& menu)
{
    auto copy = std::make_shared<Menu>(menu.title());
    copy->setShowsStateColumn(menu.showsStateColumn());
    copy->setFont(menu.fontName(), menu.fontSize());
    copy->setMinimumWidth(menu.minimumWidth());
    copy->setDelegate(menu.delegate());
    for (const auto& item : menu.items())
        copy->addItem(copyFontMenuItem(*item));
    return copy;
}

std::shared_ptr<MenuItem> copyFontMenuItem(const MenuItem& item)
{
    if (item.isSeparatorItem())
        return MenuItem::separatorItem();
    auto copy = MenuItem::create(item.title(), item.actionName(), item.keyEquivalent());
    copy->setKeyEquivalentModifierMask(item.keyEquivalentModifierMask());
    if (item.hasAttributedTitle())
        copy->setAttributedTitle(item.attributedTitle());
    // The same action works for the copy because it captures only the button and reads family and
    // system from the item passed as sender.
    copy->setAction(item.action());
    copy->setTag(item.tag());
    copy->setState(item.state());
    copy->setEnabled(item.isEnabled());
    copy->setHidden(item.isHidden());
    copy->setIconName(item.iconName());
    copy->setRepresentedObject(item.representedObject());
    copy->setToolTip(item.toolTip());
    copy->setIndentationLevel(item.indentationLevel());
    if (item.submenu())
        copy->setSubmenu(copyFontMenu(*item.submenu()));
    return copy;
}

QStringList sortedFamilies(const DLFont::Dictionary& dictionary)
{
    QStringList families;
    for (const auto& [family, fonts] : dictionary)
        families << family;
    // Names as the user reads them: numbers by value, case folded.
    QCollator collator;
    // With numeric mode "Font 9" sorts before "Font 10"; a plain character comparison would put
    // "Font 10" first.
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::sort(families.begin(), families.end(),
              [&collator](const QString& a, const QString& b) { return collator.compare(a, b) < 0; });
    return families;
}

// Null equals only null. Two distinct objects count as equal when isEqualTo says so, which matters
// because a font read back from the target need not be the same object as the one in a menu.
bool isFontEqual(const DLFont* a, const DLFont* b)
{
    if (!a || !b)
        return a == b;
    return a == b || a->isEqualTo(*b);
}

} // namespace

// ---- controller ------------------------------------------------------------------------------

const QString& DLFontSelectionController::systemFamily()
{
    // A marker rather than a real family name: the system font items carry it as represented
    // object, and facesForFamily compares against it before it looks in a catalogue.
    static const QString name = QStringLiteral("!SYSTEM!");
    return name;
}

DLFontSelectionController::DLFontSelectionController() = default;

// Uses the same binding name as awakeFromNib, so the binding does not keep pointing at a destroyed
// controller.
DLFontSelectionController::~DLFontSelectionController() { platform::unbind(this, QStringLiteral("selectedFont")); }

void DLFontSelectionController::awakeFromNib()
{
    m_isInLiveFontPreview = false;
    if (m_targetObject && !m_targetKeyPath.isEmpty())
        platform::bind(this, QStringLiteral("selectedFont"), m_targetObject, m_targetKeyPath);
}

// Values from the target enter through setSelectedFont like a user's choice does; the comparison
// at its end keeps them from being written straight back.
bool DLFontSelectionController::takeValueForBinding(const QString& binding, const Value& value,
                                                    const platform::BindingValueInfo& info)
{
    if (binding != QLatin1String("selectedFont"))
        return BindingTarget::takeValueForBinding(binding, value, info);
    setSelectedFont(value.objectAs<DLFont>());
    return true;
}

DLFont::List DLFontSelectionController::facesForFamily(const QString& family, quint64 operatingSystem)
{
    if (operatingSystem != DLFont::MacOS && operatingSystem != DLFont::IOS)
        platform::preconditionFailed(QStringLiteral("Font OS is neither macOS nor iOS."));
    const bool mac = operatingSystem == DLFont::MacOS;
    if (family == systemFamily())
        return mac ? DLFont::osxSystemFonts() : DLFont::iosSystemFonts();
    // Looks only in the catalogue of the requested system, then in the fonts that are not
    // installed. The result can still be empty, and callers have to cope with that.
    DLFont::List fonts = DLFont::fontsOfFamily(mac ? DLFont::osxFontsDictionary() : DLFont::iosFontsDictionary(), family);
    if (fonts.empty())
        fonts = DLFont::fontsOfFamily(DLFont::nonInstalledFontsDictionary(), family);
    return fonts;
}

// The single way in for a new font, whether from the binding, a menu choice, a live preview or the
// restore after one. A null font is stored, but the pop-ups and the target stay as they were.
void DLFontSelectionController::setSelectedFont(const DLFontPtr& font)
{
    m_selectedFont = font;
    if (!font)
        return;
    const QString family = font->isSystemFont() ? systemFamily() : font->familyName();
    if (m_familyPopUp) {
        // The system has to be set before the family: only setSelectedFamily rebuilds the menu,
        // and it looks the family up by both values.
        m_familyPopUp->setSelectedOperatingSystem(font->operatingSystem());
        m_familyPopUp->setSelectedFamily(family);
    }
    if (m_facePopUp) {
        // A font of no catalogue here (a platform font the system does not
        // have, as the default one on most desktops) still shows its face.
        DLFont::List faces = facesForFamily(family, font->operatingSystem());
        if (faces.empty())
            faces.push_back(font);
        // The face pop-up's setters only store, so updateMenu comes last and builds the menu once
        // from the new list and the new selection together.
        m_facePopUp->setFonts(faces);
        m_facePopUp->setSelectedFont(font);
        m_facePopUp->updateMenu();
    }
    if (m_sizePopUp)
        m_sizePopUp->setDlFont(font);
    if (!m_targetObject || m_targetKeyPath.isEmpty())
        return;
    // A font that arrived through the binding is already there.
    const Value there = platform::valueForBindingKeyPath(m_targetObject, m_targetKeyPath);
    // A marker in place of a value counts as no font, so the new font is written over it. If a
    // write comes back through the binding, the fonts then compare equal and the round ends here.
    const auto current = there.isMarker() ? nullptr : there.objectAs<DLFont>();
    if (!current || !isFontEqual(current.get(), font.get()))
        platform::setValueForBindingKeyPath(m_targetObject, m_targetKeyPath, Value(platform::ObjectPtr(font)));
}

// Moves to another family while staying as near as bestFaceFromFonts can get to the current font.
// If it finds no face, the selected font and the target are left unchanged.
void DLFontSelectionController::didChangeFamily(const QString& family, quint64 operatingSystem)
{
    const DLFont::List faces = facesForFamily(family, operatingSystem);
    if (m_facePopUp)
        m_facePopUp->setFonts(faces);
    if (const DLFontPtr best = DLFont::bestFaceFromFonts(faces, m_selectedFont.get()))
        setSelectedFont(best);
}

void DLFontSelectionController::didChangeFont(const DLFontPtr& font) { setSelectedFont(font); }

void DLFontSelectionController::menuWillOpen(Menu& menu)
{
    // Holding Shift already at opening turns preview mode on before any item is highlighted. The
    // current font is kept so that menuDidClose can bring it back.
    m_isInLiveFontPreview = platform::currentModifierState().isShiftDown();
    m_lastSelectedFont = m_selectedFont;
    // The menu on screen is the family pop-up's own, made with its last
    // selection; another menu of ours brings it up to date.
    if (!m_familyPopUp)
        return;
    // Climbs from the opening menu through its parents. If the family pop-up's menu is among them,
    // it is already on screen, and updateMenu would replace it with a new copy while it is open.
    const Menu* shown = m_familyPopUp->menu().get();
    for (const Menu* m = &menu; m; m = m->supermenu())
        if (m == shown)
            return;
    m_familyPopUp->updateMenu();
}

void DLFontSelectionController::willHighlightItem(Menu&, MenuItem* item)
{
    // Cleared on every highlight, so releasing Shift ends the preview mode at the next item.
    // Separators and the items that open the family submenus have no represented object and
    // therefore change nothing.
    m_isInLiveFontPreview = false;
    if (!item || item->representedObject().isNull() || !platform::currentModifierState().isShiftDown())
        return;
    // Must be set before didChangeFamily: that call reaches the family pop-up's updateMenu, which
    // leaves the open menu in place only while this flag is true. The face and size pop-ups still
    // follow the preview.
    m_isInLiveFontPreview = true;
    didChangeFamily(item->representedObject().toString(), quint64(item->tag()));
}

// The flag has to fall before the old font is set again, otherwise the family pop-up would skip
// its rebuild and keep the menu of before. With an item highlighted the font is left alone, since
// the choice arrives through the item's action.
void DLFontSelectionController::menuDidClose(Menu& menu)
{
    if (!menu.highlightedItem() && m_lastSelectedFont) {
        // Closed without a choice: the font of before the preview comes back.
        m_isInLiveFontPreview = false;
        setSelectedFont(m_lastSelectedFont);
    }
    m_isInLiveFontPreview = false;
}

// ---- family pop-up ----------------------------------------------------------------------------

DLFontFamilyPopUpButton::DLFontFamilyPopUpButton(QWidget* parent) : PopUpButton(parent) {}

DLFontFamilyPopUpButton::~DLFontFamilyPopUpButton()
{
    // The menus name the controller as their delegate; they may outlive it.
    const std::function<void(Menu&)> forget = [&forget](Menu& menu) {
        // The cached menu and the shown one are separate copies, each with submenus that hold the
        // delegate pointer, so both trees are walked.
        menu.setDelegate(nullptr);
        for (const auto& item : menu.items())
            if (item->submenu())
                forget(*item->submenu());
    };
    if (m_cachedMenu)
        forget(*m_cachedMenu);
    if (menu())
        forget(*menu());
}

void DLFontFamilyPopUpButton::awakeFromNib() { updateMenu(); }

void DLFontFamilyPopUpButton::setSelectedFamily(const QString& family)
{
    m_selectedFamily = family;
    updateMenu();
}

void DLFontFamilyPopUpButton::menuDidChangeSelection(MenuItem& item)
{
    if (m_controller)
        m_controller->didChangeFamily(item.representedObject().toString(), quint64(item.tag()));
}

platform::Font DLFontFamilyPopUpButton::fallbackFont()
{
    const platform::Font italic = platform::Font::fontWithName(QStringLiteral("HelveticaNeue-Italic"), 12);
    return italic.isNull() ? platform::Font::systemFont(12) : italic;
}

// Assumes that text height grows in proportion to point size. A name measured 15 high at 12 points
// gives 12 * 20 / 15 = 16 points. A height of zero, or one that is not a number, keeps the
// measuring size and avoids the division.
double DLFontFamilyPopUpButton::displaySizeForFamily(const QString& family, const platform::Font& measuringFont)
{
    const platform::TextLayout layout(family, measuringFont, platform::Color::blackColor(), platform::ParagraphStyle(), 0);
    const double height = layout.usedRect().size.height;
    if (!(height > 0))
        return measuringFont.pointSize();
    return measuringFont.pointSize() * kEntryHeight / height;
}

// Family goes into the represented object and system into the tag, the pair that selection,
// preview and lookup all read back. The guarded pointer turns the action into a no-op once the
// button is gone, as a menu can live longer than its button.
std::shared_ptr<MenuItem> DLFontFamilyPopUpButton::familyItem(const QString& title, const QString& family,
                                                              quint64 operatingSystem)
{
    auto item = MenuItem::create(title);
    item->setTag(qint64(operatingSystem));
    item->setRepresentedObject(Value(family));
    QPointer<DLFontFamilyPopUpButton> self(this);
    item->setAction([self](MenuItem& sender) {
        if (self)
            self->menuDidChangeSelection(sender);
    });
    return item;
}

// The parent item gets neither represented object nor tag, which is how the highlight callback and
// the search for the selection tell it from a family entry.
std::shared_ptr<MenuItem> DLFontFamilyPopUpButton::menuItemWithTitle(const QString& title, const QStringList& families,
                                                                     quint64 operatingSystem)
{
    auto item = MenuItem::create(title);
    auto submenu = std::make_shared<Menu>(title);
    submenu->setDelegate(m_controller);
    const platform::Font fallback = fallbackFont();
    for (const QString& family : families) {
        const auto members = platform::Font::availableMembersOfFontFamily(family);
        const platform::Font sample =
            members.empty() ? platform::Font() : platform::Font::fontWithName(members.front().postScriptName, 12);
        // A symbol font has no letters to measure: the fallback stands in.
        const platform::Font& measuring = !sample.isNull() && sample.hasGlyphForCharacter(U'a') ? sample : fallback;
        const double size = displaySizeForFamily(family, measuring);
        auto entry = familyItem(family, family, operatingSystem);
        // The face named here and the one measured can differ: a symbol font is still drawn in its
        // own face, only its size comes from the fallback. A family without a usable sample gets
        // the fallback for both.
        entry->setAttributedTitle({{family, QString(), sample.isNull() ? fallback.fontName() : sample.fontName(), size}});
        submenu->addItem(entry);
    }
    item->setSubmenu(submenu);
    return item;
}

// Rebuilds the shown menu from the cached one in a fixed order: copy, look up the selected family,
// put the recent entries on top, then find the index to select. The index comes last because the
// insertions shift every item below them.
void DLFontFamilyPopUpButton::updateMenu()
{
    if (m_controller && m_controller->isInLiveFontPreview())
        return;
    // The cached menu is never put on screen; all later changes go to copies of it. The catalogues
    // are read only on this first pass, and so is the controller pointer that becomes the
    // delegate, so setting another controller afterwards does not reach the menu.
    if (!m_cachedMenu) {
        m_cachedMenu = std::make_shared<Menu>(QStringLiteral("Font Menu"));
        m_cachedMenu->setShowsStateColumn(true);
        m_cachedMenu->setDelegate(m_controller);
        m_cachedMenu->addItem(familyItem(QStringLiteral("macOS System Font"), DLFontSelectionController::systemFamily(),
                                         DLFont::MacOS));
        m_cachedMenu->addItem(familyItem(QStringLiteral("iOS System Font"), DLFontSelectionController::systemFamily(),
                                         DLFont::IOS));
        m_cachedMenu->addSeparator();
        m_cachedMenu->addItem(menuItemWithTitle(QStringLiteral("macOS Fonts"), sortedFamilies(DLFont::osxFontsDictionary()),
                                                DLFont::MacOS));
        m_cachedMenu->addItem(menuItemWithTitle(QStringLiteral("iOS Fonts"), sortedFamilies(DLFont::iosFontsDictionary()),
                                                DLFont::IOS));
        m_recentItems.clear();
    }
    auto shown = copyFontMenu(*m_cachedMenu);

    if (!m_selectedFamily.isEmpty()) {
        auto item = fontMenuItemFor(*shown, m_selectedFamily, qint64(m_selectedOperatingSystem));
        if (!item) {
            // A family that is not installed still shows under its name.
            item = familyItem(m_selectedFamily, m_selectedFamily, DLFont::MacOS);
        }
        // Only the two system font items sit directly in the shown menu, and they never become
        // recent. An entry found in a submenu has that submenu as its menu, and a family just made
        // above has none, so both are pushed.
        if (item->menu() != shown.get()) {
            // A recent entry reads plain: the title without its face and size.
            const QString plain = item->title();
            item->setAttributedTitle({});
            item->setTitle(plain);
            pushRecentItem(item);
        }
    }
    // Walking backwards and inserting at index 0 keeps the list's order: for A, B, C the
    // insertions are C, B, A, and the menu reads A, B, C with the separator at index 3.
    for (auto it = m_recentItems.rbegin(); it != m_recentItems.rend(); ++it) {
        const auto& recent = *it;
        // A newly pushed entry still belongs to a submenu of this copy and is taken out of it. The
        // cached menu keeps its own entry, so the next rebuild lists the family there again. What
        // goes on top is a copy, so the recent item itself stays without a menu.
        if (Menu* owner = recent->menu())
            owner->removeItem(*recent);
        recent->setState(MenuItem::State::Off);
        shown->insertItem(copyFontMenuItem(*recent), 0);
    }
    if (!m_recentItems.empty())
        shown->insertItem(MenuItem::separatorItem(), int(m_recentItems.size()));
    setMenu(shown);
    // Searches top-level items only. With two recent families the separator is at 2 and the macOS
    // system font at 3, so choosing that font gives 3; without recent families it would be 0.
    int selected = -1;
    for (int i = 0; i < shown->numberOfItems(); ++i) {
        const auto item = shown->itemAtIndex(i);
        if (!item->isSeparatorItem() && !item->submenu() && item->tag() == qint64(m_selectedOperatingSystem)
            && item->representedObject().toString() == m_selectedFamily) {
            selected = i;
            break;
        }
    }
    // A family of the other system's list that is not recent yet has no
    // top-level item; the button then shows nothing rather than another family.
    selectItemAtIndex(selected);
}

// A title already in the list returns early and keeps its place. A new one goes to the front, and
// a sixth entry pushes the last one out.
void DLFontFamilyPopUpButton::pushRecentItem(const std::shared_ptr<MenuItem>& item)
{
    for (const auto& recent : m_recentItems)
        if (recent->title() == item->title())
            return;
    m_recentItems.insert(m_recentItems.begin(), item);
    if (m_recentItems.size() > size_t(kMaximumRecentItems))
        m_recentItems.resize(kMaximumRecentItems);
}

// ---- face pop-up ------------------------------------------------------------------------------

DLFontFacePopUpButton::DLFontFacePopUpButton(QWidget* parent) : PopUpButton(parent) {}

// Keyed by the system font's internal name; updateMenu shows that name itself when it has no entry
// here.
const std::map<QString, QString>& DLFontFacePopUpButton::prettySystemNames()
{
    static const std::map<QString, QString> names = {
        {QStringLiteral("ultraLightSystemFont"), QStringLiteral("Ultra Light")},
        {QStringLiteral("thinSystemFont"), QStringLiteral("Thin")},
        {QStringLiteral("lightSystemFont"), QStringLiteral("Light")},
        {QStringLiteral("systemFont"), QStringLiteral("Regular")},
        {QStringLiteral("mediumSystemFont"), QStringLiteral("Medium")},
        {QStringLiteral("semiboldSystemFont"), QStringLiteral("Semibold")},
        {QStringLiteral("boldSystemFont"), QStringLiteral("Bold")},
        {QStringLiteral("heavySystemFont"), QStringLiteral("Heavy")},
        {QStringLiteral("blackSystemFont"), QStringLiteral("Black")},
        {QStringLiteral("italicSystemFont"), QStringLiteral("Italic")},
        {QStringLiteral("controlContentFont"), QStringLiteral("Control Content Font")},
        {QStringLiteral("labelFont"), QStringLiteral("Label Font")},
        {QStringLiteral("menuFont"), QStringLiteral("Menu Font")},
        {QStringLiteral("menuBarFont"), QStringLiteral("Menu Bar Font")},
        {QStringLiteral("messageFont"), QStringLiteral("Message Font")},
        {QStringLiteral("paletteFont"), QStringLiteral("Palette Font")},
        {QStringLiteral("titleBarFont"), QStringLiteral("Title Bar Font")},
        {QStringLiteral("toolTipsFont"), QStringLiteral("Tool Tips Font")},
    };
    return names;
}

void DLFontFacePopUpButton::menuDidChangeSelection(MenuItem& item)
{
    if (m_controller)
        m_controller->didChangeFont(item.representedObject().objectAs<DLFont>());
}

// Sorts a copy, so m_fonts keeps the order it was given in. The separator also counts as an item,
// which is why the selected index is taken from the menu's length and not from the position in the
// font list.
void DLFontFacePopUpButton::updateMenu()
{
    auto menu = std::make_shared<Menu>(QStringLiteral("Font Face Menu"));
    menu->setShowsStateColumn(true);
    DLFont::List fonts = m_fonts;
    DLFont::sortFonts(fonts);
    QPointer<DLFontFacePopUpButton> self(this);
    int selected = -1;
    for (const auto& font : fonts) {
        // The interface fonts follow the weights of the system font.
        if (font->isSystemFont() && font->systemName() == QLatin1String("controlContentFont"))
            fontMenuAddSeparatorIfNeeded(*menu);
        QString title = font->faceName();
        if (font->isSystemFont()) {
            const auto pretty = prettySystemNames().find(font->systemName());
            title = pretty != prettySystemNames().end() ? pretty->second : font->systemName();
        }
        auto item = menu->addItem(title);
        item->setTag(0);
        item->setRepresentedObject(Value(platform::ObjectPtr(font)));
        item->setAction([self](MenuItem& sender) {
            if (self)
                self->menuDidChangeSelection(sender);
        });
        // The first equal face wins. If none matches, the index stays -1, as it does when there is
        // no selected font.
        if (selected < 0 && isFontEqual(font.get(), m_selectedFont.get()))
            selected = menu->numberOfItems() - 1;
    }
    setMenu(menu);
    selectItemAtIndex(selected);
}

// ---- size pop-up ------------------------------------------------------------------------------

DLFontSizePopUpButton::DLFontSizePopUpButton(QWidget* parent) : PopUpButton(parent) { updateMenu(); }

DLFontSizePopUpButton::~DLFontSizePopUpButton() { platform::unbind(this, QStringLiteral("dlFontSize")); }

void DLFontSizePopUpButton::awakeFromNib()
{
    if (!m_targetObject || m_targetKeyPath.isEmpty())
        return;
    // Placeholders of 0 give setDlFontSize a number even when the target has no selection, several
    // values or null.
    platform::BindingOptions options;
    options.noSelectionPlaceholder = Value(0.0);
    options.multipleValuesPlaceholder = Value(0.0);
    options.nullPlaceholder = Value(0.0);
    platform::bind(this, QStringLiteral("dlFontSize"), m_targetObject, m_targetKeyPath, options);
}

// Only stores the incoming size and rebuilds the menu; nothing is written back to the target on
// this path.
bool DLFontSizePopUpButton::takeValueForBinding(const QString& binding, const Value& value,
                                                const platform::BindingValueInfo& info)
{
    if (binding != QLatin1String("dlFontSize"))
        return PopUpButton::takeValueForBinding(binding, value, info);
    setDlFontSize(value.toDouble());
    return true;
}

// The font decides which named sizes exist, so the menu is rebuilt even though the size itself has
// not changed.
void DLFontSizePopUpButton::setDlFont(const DLFontPtr& font)
{
    m_dlFont = font;
    updateMenu();
}

void DLFontSizePopUpButton::setDlFontSize(double size)
{
    m_dlFontSize = size;
    updateMenu();
}

// A null font gets the macOS list, because only an iOS font takes the first branch. "Font Default"
// is added for macOS system fonts alone, with the size that their platform font comes with.
std::map<QString, double> DLFontSizePopUpButton::sizesForFont(const DLFont* font)
{
    if (font && font->operatingSystem() == DLFont::IOS)
        return {{QStringLiteral("Label"), 17},
                {QStringLiteral("Button"), 18},
                {QStringLiteral("Small System"), 12},
                {QStringLiteral("System"), 14}};
    using platform::Font;
    using platform::FontRole;
    std::map<QString, double> sizes = {
        {QStringLiteral("Label"), Font::defaultSizeForRole(FontRole::Label)},
        {QStringLiteral("Small System"), Font::defaultSizeForRole(FontRole::SmallSystem)},
        {QStringLiteral("System"), Font::defaultSizeForRole(FontRole::System)},
        {QStringLiteral("Control Regular"), Font::defaultSizeForRole(FontRole::ControlRegular)},
        {QStringLiteral("Control Small"), Font::defaultSizeForRole(FontRole::ControlSmall)},
        {QStringLiteral("Control Mini"), Font::defaultSizeForRole(FontRole::ControlMini)},
    };
    if (font && font->isSystemFont())
        sizes[QStringLiteral("Font Default")] = DLFont::nsFontForSystemFontName(font->systemName()).pointSize();
    return sizes;
}

void DLFontSizePopUpButton::updateMenu()
{
    auto menu = std::make_shared<Menu>(QStringLiteral("Font Face Menu"));
    menu->setShowsStateColumn(true);
    QPointer<DLFontSizePopUpButton> self(this);
    const auto add = [&](const QString& title, qint64 tag, const Value& size) {
        auto item = menu->addItem(title);
        item->setTag(tag);
        item->setRepresentedObject(size);
        item->setAction([self](MenuItem& sender) {
            if (self)
                self->menuDidChangeSelection(sender);
        });
    };
    // Tag 0 marks "Custom" and tag 1 a named size; menuDidChangeSelection relies on this to know
    // where to take the number from.
    add(QStringLiteral("Custom"), 0, Value());
    menu->addSeparator();
    const auto named = sizesForFont(m_dlFont.get());
    std::vector<std::pair<QString, double>> ordered(named.begin(), named.end());
    // The map delivers the sizes by name, and the stable sort keeps that name order among equal
    // sizes. The iOS list becomes Small System 12, System 14, Label 17, Button 18.
    std::stable_sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
    // Index 0 is "Custom" and also means that nothing has matched yet, which works because named
    // sizes start at index 2, after the separator.
    int selected = 0;
    for (const auto& [name, size] : ordered) {
        add(name, 1, Value(size));
        // Compares whole points and keeps the first match. For an iOS font at 16.6 points the size
        // rounds to 17, so Label at index 4 is selected; 16 points matches no iOS entry and leaves
        // "Custom".
        if (selected == 0 && std::lround(size) == std::lround(m_dlFontSize))
            selected = menu->numberOfItems() - 1;
    }
    setMenu(menu);
    selectItemAtIndex(selected);
}

// The chosen size goes only to the target; m_dlFontSize changes when the binding delivers it.
// "Custom" takes the number from the text field, preferring its numeric value over its text, and
// without a field nothing is written.
void DLFontSizePopUpButton::menuDidChangeSelection(MenuItem& item)
{
    double size = 0;
    if (item.tag() != 0)
        size = item.representedObject().toDouble();
    else if (m_sizeTextField)
        size = m_sizeTextField->value().isNumber() ? m_sizeTextField->value().toDouble() : m_sizeTextField->text().toDouble();
    else
        return;
    if (m_targetObject && !m_targetKeyPath.isEmpty())
        platform::setValueForBindingKeyPath(m_targetObject, m_targetKeyPath, Value(size));
}
