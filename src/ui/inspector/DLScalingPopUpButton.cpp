/*
 * Shows a canvas's scaling as a pop-up menu and writes the user's choice back to the selection.
 * Values come in through two bindings, set up in awakeFromNib and received in takeValueForBinding;
 * choices go out through setScaling. Both directions meet in setScaling, so m_takingBinding marks
 * the incoming one and stops it from being written back. Each change of either property rebuilds
 * the whole menu from m_hasSymbolFrame and m_scaling.
 */
#include "ui/inspector/DLScalingPopUpButton.h"

#include "platform/Binding.h"
#include "platform/Assert.h"

#include <QPointer>

namespace {
// Shared by the binding and by the reads and writes in setScaling, so that all of them address the
// same property.
const QString kScalingKeyPath = QStringLiteral("items.selection.scaling");
} // namespace

// Builds a menu straight away, so the button is not empty before awakeFromNib runs.
DLScalingPopUpButton::DLScalingPopUpButton(QWidget* parent) : PopUpButton(parent) { updateMenu(); }

DLScalingPopUpButton::~DLScalingPopUpButton()
{
    // These names must match the ones bound in awakeFromNib; a binding left in place would go on
    // addressing a destroyed button.
    platform::unbind(this, QStringLiteral("scaling"));
    platform::unbind(this, QStringLiteral("hasSymbolFrame"));
}

void DLScalingPopUpButton::awakeFromNib()
{
    // The target has to be set before this call, since setTargetObject binds nothing by itself.
    if (m_targetObject) {
        platform::BindingOptions numbers;
        numbers.noSelectionPlaceholder = platform::Value(qint64(0));
        numbers.multipleValuesPlaceholder = platform::Value(qint64(0));
        numbers.nullPlaceholder = platform::Value(qint64(0));
        platform::bind(this, QStringLiteral("scaling"), m_targetObject, kScalingKeyPath, numbers);
        platform::BindingOptions flags;
        // True disables the button in updateMenu, so an empty or mixed selection offers no choice
        // that could be written to it.
        flags.noSelectionPlaceholder = platform::Value(true);
        flags.multipleValuesPlaceholder = platform::Value(true);
        flags.nullPlaceholder = platform::Value(true);
        platform::bind(this, QStringLiteral("hasSymbolFrame"), m_targetObject,
                       QStringLiteral("items.selection.hasSymbolFrame"), flags);
    }
    updateMenu();
}

bool DLScalingPopUpButton::takeValueForBinding(const QString& binding, const platform::Value& value,
                                               const platform::BindingValueInfo& info)
{
    const bool scalingBinding = binding == QLatin1String("scaling");
    if (!scalingBinding && binding != QLatin1String("hasSymbolFrame"))
        return PopUpButton::takeValueForBinding(binding, value, info);
    // What the model shows is never written back: a placeholder for a mixed
    // selection must not overwrite every canvas.
    m_takingBinding = true;
    platform::ScopeGuard done([this] { m_takingBinding = false; });
    // Negative numbers are raised to 0 before the cast; -1 would otherwise become
    // 18446744073709551615.
    if (scalingBinding)
        setScaling(quint64(std::max<qint64>(0, value.toInteger())));
    else
        setHasSymbolFrame(value.toBool());
    return true;
}

// An item's tag is the scaling it stands for. It is read here, before setScaling replaces the menu
// the item belongs to.
void DLScalingPopUpButton::menuDidChangeSelection(platform::MenuItem& item) { setScaling(quint64(item.tag())); }

void DLScalingPopUpButton::updateMenu()
{
    auto menu = std::make_shared<platform::Menu>(QStringLiteral("Scaling Pop Up Button Menu"));
    // The menu is shared and its items may outlive the button. The QPointer turns null when the
    // button is destroyed, and the action then does nothing.
    QPointer<DLScalingPopUpButton> self(this);
    const auto add = [&](const QString& title, qint64 tag) {
        auto item = menu->addItem(title);
        item->setTag(tag);
        item->setAction([self](platform::MenuItem& sender) {
            if (self)
                self->menuDidChangeSelection(sender);
        });
    };
    if (m_hasSymbolFrame) {
        add(QStringLiteral("Handled by Frame"), 0);
        setEnabled(false);
    } else {
        add(QStringLiteral("Using Method Parameters"), 1);
        add(QStringLiteral("None"), 0);
        setEnabled(true);
    }
    setMenu(menu);
    // With a frame the single item shows, whatever the scaling stored.
    if (m_hasSymbolFrame)
        selectItemAtIndex(0);
    else
        selectItemWithTag(qint64(m_scaling));
}

void DLScalingPopUpButton::setScaling(quint64 scaling)
{
    m_scaling = scaling;
    updateMenu();
    // Field and menu are already up to date here; a value that came from the model stops at this
    // point.
    if (m_takingBinding || !m_targetObject)
        return;
    const platform::Value there = platform::valueForBindingKeyPath(m_targetObject, kScalingKeyPath);
    const platform::Value chosen{qint64(scaling)};
    // An equal number is not written again. Anything that is not a number counts as different, so
    // the choice is stored.
    if (!there.isNumber() || there.toInteger() != chosen.toInteger())
        platform::setValueForBindingKeyPath(m_targetObject, kScalingKeyPath, chosen);
}

void DLScalingPopUpButton::setHasSymbolFrame(bool hasFrame)
{
    // m_scaling is left alone, so the earlier choice is selected again once the frame is gone.
    // This also lets the two bindings deliver in either order.
    m_hasSymbolFrame = hasFrame;
    updateMenu();
}
