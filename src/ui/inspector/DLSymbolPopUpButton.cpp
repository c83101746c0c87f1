/*
 * Shows the symbol provider of the inspector's selection as a pop-up menu and writes the user's
 * choice back. Two bindings feed it, the current ID and the list of valid providers, and each
 * value that arrives rebuilds the menu. A menu choice goes through the same setter as a bound ID;
 * a flag set while the binding delivers tells them apart, so only the choice is written to the
 * model. An ID that no valid canvas has is kept and drawn in the invalid colour.
 */
#include "ui/inspector/DLSymbolPopUpButton.h"

#include "artwork/DLLooksmith.h"
#include "artwork/DLStyle.h"
#include "model/document/DLCanvas.h"
#include "model/document/DLDocument.h"
#include "model/library/DLSymbolProviderID.h"
#include "platform/Assert.h"
#include "platform/Binding.h"
#include "platform/Font.h"
#include "ui/inspector/DLItemInspectorController.h"

#include <QMouseEvent>
#include <QPointer>
#include <QStyleOptionComboBox>
#include <QStylePainter>

namespace {

// Shared by the binding and by the comparison and write in setSymbolProviderID, so all of them
// mean the same model value.
const QString kProviderKeyPath = QStringLiteral("items.selection.symbolProviderID");

QColor symbolTitleColor(const platform::Color& color)
{
    const platform::RGBA c = color.srgbComponents();
    return QColor::fromRgbF(float(c.red), float(c.green), float(c.blue), float(c.alpha));
}

bool isSameSymbolProvider(const platform::Value& object, const DLSymbolProviderID* id)
{
    const auto other = object.objectAs<DLSymbolProviderID>();
    return DLSymbolProviderID::equal(other.get(), id);
}

void symbolMenuAddSeparatorIfNeeded(platform::Menu& menu)
{
    if (menu.numberOfItems() > 0 && !menu.itemAtIndex(menu.numberOfItems() - 1)->isSeparatorItem())
        menu.addSeparator();
}

// Depth first: an item's submenu right after the item.
void forEachSymbolMenuItem(const platform::Menu& menu, const std::function<void(const std::shared_ptr<platform::MenuItem>&)>& f)
{
    // Walks a separate vector of the items, so f can change this menu's item list during the loop.
    for (const auto& item : std::vector(menu.items())) {
        f(item);
        if (item->submenu())
            forEachSymbolMenuItem(*item->submenu(), f);
    }
}

} // namespace

const QString& DLSymbolPopUpButton::noSymbolImageName()
{
    // The artwork's missing-symbol placeholder, by its getter's name.
    static const QString name = QStringLiteral("imageOfIconNoSymbol");
    return name;
}

DLSymbolPopUpButton::DLSymbolPopUpButton(QWidget* parent) : PopUpButton(parent) {}

DLSymbolPopUpButton::~DLSymbolPopUpButton()
{
    // The names must match those bound in awakeFromNib.
    platform::unbind(this, QStringLiteral("symbolProviderID"));
    platform::unbind(this, QStringLiteral("validSymbolProviders"));
}

std::shared_ptr<DLDocument> DLSymbolPopUpButton::document() const
{
    return m_targetObject ? m_targetObject->document() : nullptr;
}

void DLSymbolPopUpButton::awakeFromNib()
{
    // Qt geometry grows downwards: the same frame moved down and made taller.
    setGeometry(x(), y(), width(), height() + 16);
    // Without a target the button still keeps an ID, but has no document to list canvases from and
    // no model to write to.
    if (!m_targetObject)
        return;
    platform::bind(this, QStringLiteral("symbolProviderID"), m_targetObject, kProviderKeyPath);
    platform::bind(this, QStringLiteral("validSymbolProviders"), m_targetObject,
                   QStringLiteral("items.selection.validSymbolProviders"));
}

bool DLSymbolPopUpButton::takeValueForBinding(const QString& binding, const platform::Value& value,
                                              const platform::BindingValueInfo& info)
{
    if (binding == QLatin1String("validSymbolProviders")) {
        std::vector<platform::ObjectPtr> providers;
        // A value that is not an array leaves the list empty, and null entries are dropped. With
        // an empty list textColor treats any ID as invalid.
        if (value.type() == platform::Value::Type::Array)
            for (const auto& provider : value.toArray())
                if (const auto object = provider.toObject())
                    providers.push_back(object);
        setValidSymbolProviders(std::move(providers));
        return true;
    }
    if (binding != QLatin1String("symbolProviderID"))
        return PopUpButton::takeValueForBinding(binding, value, info);
    // What the model shows (none for a mixed selection) is not written back.
    m_takingBinding = true;
    // Clears the flag on every way out, even by an exception; left on, it would keep later menu
    // choices from reaching the model.
    platform::ScopeGuard done([this] { m_takingBinding = false; });
    setSymbolProviderID(value.objectAs<DLSymbolProviderID>());
    return true;
}

void DLSymbolPopUpButton::menuDidChangeSelection(platform::MenuItem& item)
{
    // The "No Symbol" item has no represented object, so choosing it passes null and clears the
    // provider.
    setSymbolProviderID(item.representedObject().objectAs<DLSymbolProviderID>());
}

// Builds a new menu in steps that depend on their order: attach the actions and find the current
// item, put "No Symbol" first, bring the current item to the top level or add a row for an
// unlisted ID, then install the menu and select.
void DLSymbolPopUpButton::updateMenu()
{
    const auto doc = document();
    DLObjectSet<DLCanvas> valid;
    for (const auto& provider : m_validSymbolProviders)
        valid.insert(std::dynamic_pointer_cast<DLCanvas>(provider));
    std::shared_ptr<platform::Menu> menu =
        doc ? doc->menuWithSymbolProviders(&valid) : std::make_shared<platform::Menu>(QStringLiteral("Symbol Providers Menu"));
    if (!menu)
        menu = std::make_shared<platform::Menu>(QStringLiteral("Symbol Providers Menu"));

    // The menu items can outlive the button, so their action holds a guarded pointer.
    QPointer<DLSymbolPopUpButton> self(this);
    const auto choose = [self](platform::MenuItem& sender) {
        if (self)
            self->menuDidChangeSelection(sender);
    };
    std::shared_ptr<platform::MenuItem> current;
    forEachSymbolMenuItem(*menu, [&](const std::shared_ptr<platform::MenuItem>& item) {
        if (item->submenu())
            return;
        item->setAction(choose);
        if (m_symbolProviderID && isSameSymbolProvider(item->representedObject(), m_symbolProviderID.get()))
            current = item;
    });
    // A null ID counts as found, because the "No Symbol" row stands for it.
    const bool found = !m_symbolProviderID || current;

    auto none = platform::MenuItem::create(QStringLiteral("No Symbol"));
    none->setAction(choose);
    none->setIconName(noSymbolImageName());
    menu->insertItem(none, 0);
    // The separator is added only if other items follow: three items become five, while an empty
    // menu ends up with "No Symbol" alone.
    if (menu->numberOfItems() >= 2)
        menu->insertItem(platform::MenuItem::separatorItem(), 1);

    // The button shows only top-level items: the current canvas leaves its desk's submenu.
    if (current && current->menu() != menu.get()) {
        // current shares ownership of the item, which keeps it alive between leaving one menu and
        // joining the other.
        current->menu()->removeItem(*current);
        symbolMenuAddSeparatorIfNeeded(*menu);
        menu->addItem(current);
    }
    // The ID's canvas is not in the menu, so the ID gets a row of its own and carries itself for
    // the search below. In an otherwise empty menu "No Symbol" is at 0, a separator at 1 and this
    // row at 2.
    if (!found) {
        symbolMenuAddSeparatorIfNeeded(*menu);
        auto invalid = platform::MenuItem::create(m_symbolProviderID->name());
        invalid->setRepresentedObject(platform::Value(platform::ObjectPtr(m_symbolProviderID)));
        invalid->setAction(choose);
        invalid->setIconName(noSymbolImageName());
        invalid->setAttributedTitle({{m_symbolProviderID->name(), QStringLiteral("invalidColor"), menu->fontName(), menu->fontSize()}});
        menu->addItem(invalid);
    }
    // Installed before selecting, since the search runs over the button's own items. If nothing
    // matches, row 0 is "No Symbol".
    setMenu(menu);
    if (!selectItemWithSymbolProviderID(m_symbolProviderID))
        selectItemAtIndex(0);
    update();
}

void DLSymbolPopUpButton::setValidSymbolProviders(std::vector<platform::ObjectPtr> providers)
{
    m_validSymbolProviders = std::move(providers);
    updateMenu();
}

// Searches the top level only, which is why updateMenu moves the current item out of its submenu.
// The first match wins.
bool DLSymbolPopUpButton::selectItemWithSymbolProviderID(const std::shared_ptr<DLSymbolProviderID>& providerID)
{
    for (int i = 0; i < numberOfItems(); ++i) {
        const auto item = itemAtIndex(i);
        if (!item->isSeparatorItem() && isSameSymbolProvider(item->representedObject(), providerID.get())) {
            selectItemAtIndex(i);
            return true;
        }
    }
    return false;
}

void DLSymbolPopUpButton::setSymbolProviderID(const std::shared_ptr<DLSymbolProviderID>& providerID)
{
    m_symbolProviderID = providerID;
    // A value that came from the binding, or a button without a target, changes only the menu.
    if (m_takingBinding || !m_targetObject) {
        updateMenu();
        return;
    }
    const platform::Value there = platform::valueForBindingKeyPath(m_targetObject, kProviderKeyPath);
    // An unchanged ID is not written again. A marker, as for a mixed selection, never counts as
    // equal, so the choice is written even then.
    if (!there.isMarker() && isSameSymbolProvider(there, providerID.get())) {
        updateMenu();
        return;
    }
    // The model's change comes back through the binding and rebuilds the menu.
    platform::setValueForBindingKeyPath(m_targetObject, kProviderKeyPath, platform::Value(platform::ObjectPtr(providerID)));
    updateMenu();
}

const platform::Color& DLSymbolPopUpButton::invalidSymbolColor() { return DLLooksmith::invalidColor(); }

const platform::Color& DLSymbolPopUpButton::textColor() const
{
    // Checks the bound list, not the menu: with canvases A and B valid, an ID for C gives the
    // invalid colour, while no ID gives the normal one.
    if (m_symbolProviderID) {
        const bool valid = std::any_of(m_validSymbolProviders.begin(), m_validSymbolProviders.end(),
                                       [this](const platform::ObjectPtr& provider) {
                                           const auto canvas = std::dynamic_pointer_cast<DLCanvas>(provider);
                                           return canvas && DLSymbolProviderID::equal(canvas->symbolProviderID().get(),
                                                                                      m_symbolProviderID.get());
                                       });
        if (!valid)
            return invalidSymbolColor();
    }
    return DLStyle::popUpTextColor();
}

void DLSymbolPopUpButton::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    option.initFrom(this);
    option.currentText = title();
    option.editable = false;
    if (m_highlighted)
        option.state |= QStyle::State_Sunken;
    const QColor ink = symbolTitleColor(textColor());
    // Which palette role colours the label depends on the Qt style, so the ink goes into all
    // three.
    option.palette.setColor(QPalette::ButtonText, ink);
    option.palette.setColor(QPalette::Text, ink);
    option.palette.setColor(QPalette::WindowText, ink);
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

void DLSymbolPopUpButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !isEnabled()) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_highlighted = true;
    update();
    // Rebuilt at each press, so the menu that opens reflects the document as it is now.
    updateMenu();
    if (menu()) {
        menu()->setFont(QString(), platform::Font::defaultSizeForRole(platform::FontRole::System));
        menu()->setMinimumWidth(width() - kMenuWidthReduction);
    }
    // The button can be destroyed while popUpAt runs, for instance as a result of the choice, so
    // its members are touched afterwards only if the guard still holds.
    QPointer<DLSymbolPopUpButton> self(this);
    popUpAt(QPoint(kMenuOffsetX, kMenuOffsetY));
    if (!self)
        return;
    m_highlighted = false;
    update();
}
