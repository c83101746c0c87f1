/*
 * Keeps a pop-up menu and the clip of the selected group in step in both directions. Bindings
 * deliver the clip and the list of possible clips through takeValueForBinding, while a picked item
 * arrives through menuDidChangeSelection. A clip from either side ends in setClip, which moves the
 * menu's selection. Only a picked one goes on to the model, since m_takingBinding blocks the write
 * during a delivery.
 */
#include "ui/inspector/DLClipShapePopUpButton.h"

#include "platform/Assert.h"
#include "platform/Binding.h"

#include <QPointer>

#include <algorithm>

namespace {
const QString kClipKeyPath = QStringLiteral("items.selection.clip");
} // namespace

DLClipShapePopUpButton::DLClipShapePopUpButton(QWidget* parent) : PopUpButton(parent) { updateMenu(); }

DLClipShapePopUpButton::~DLClipShapePopUpButton()
{
    platform::unbind(this, QStringLiteral("clip"));
    platform::unbind(this, QStringLiteral("validClips"));
}

void DLClipShapePopUpButton::awakeFromNib()
{
    if (!m_targetObject)
        return;
    platform::bind(this, QStringLiteral("clip"), m_targetObject, kClipKeyPath);
    platform::bind(this, QStringLiteral("validClips"), m_targetObject, QStringLiteral("items.selection.validClips"));
}

bool DLClipShapePopUpButton::takeValueForBinding(const QString& binding, const platform::Value& value,
                                                 const platform::BindingValueInfo& info)
{
    if (binding == QLatin1String("validClips")) {
        // Anything but an array leaves this empty, so the menu shrinks to "No Clip".
        std::vector<platform::ObjectPtr> clips;
        if (value.type() == platform::Value::Type::Array)
            for (const auto& clip : value.toArray())
                if (const auto object = clip.toObject())
                    clips.push_back(object);
        setValidClips(std::move(clips));
        return true;
    }
    if (binding != QLatin1String("clip"))
        return PopUpButton::takeValueForBinding(binding, value, info);
    // The clip the model shows (none for a mixed selection) is not written back.
    m_takingBinding = true;
    platform::ScopeGuard done([this] { m_takingBinding = false; });
    setClip(value.toObject());
    return true;
}

void DLClipShapePopUpButton::menuDidChangeSelection(platform::MenuItem& item)
{
    setClip(item.representedObject().toObject());
}

void DLClipShapePopUpButton::updateMenu()
{
    auto menu = std::make_shared<platform::Menu>(QStringLiteral("Clip Shape Pop Up Button Menu"));
    menu->setShowsStateColumn(true);
    // The menu is shared and may outlive the button, so its actions hold a guarded pointer that
    // turns null with the button.
    QPointer<DLClipShapePopUpButton> self(this);
    const auto add = [&](const QString& title, const platform::Value& object) {
        auto item = menu->addItem(title);
        item->setRepresentedObject(object);
        item->setAction([self](platform::MenuItem& sender) {
            if (self)
                self->menuDidChangeSelection(sender);
        });
    };
    add(QStringLiteral("No Clip"), platform::Value());
    for (const auto& clip : m_validClips)
        add(clip->valueForKey(QStringLiteral("name")).toString(), platform::Value(clip));
    setMenu(menu);
    // The new menu knows nothing of the earlier choice. This also picks up a clip that arrived
    // before the list holding it.
    selectItemOfClip();
}

void DLClipShapePopUpButton::setValidClips(std::vector<platform::ObjectPtr> clips)
{
    m_validClips = std::move(clips);
    updateMenu();
}

void DLClipShapePopUpButton::selectItemOfClip()
{
    if (!m_clip) {
        selectItemAtIndex(0);
        return;
    }
    // Item 0 is "No Clip", so positions shift by one: the clip at position 2 of the list is item
    // 3.
    const auto found = std::find(m_validClips.begin(), m_validClips.end(), m_clip);
    // A clip that may not clip the group (any more) has no item: none is shown.
    selectItemAtIndex(found == m_validClips.end() ? -1 : int(found - m_validClips.begin()) + 1);
}

void DLClipShapePopUpButton::setClip(const platform::ObjectPtr& clip)
{
    m_clip = clip;
    selectItemOfClip();
    if (m_takingBinding || !m_targetObject)
        return;
    // A marker stands for no single clip and must be replaced even by "No Clip", which a
    // comparison of objects alone could take for equal.
    const platform::Value there = platform::valueForBindingKeyPath(m_targetObject, kClipKeyPath);
    if (there.isMarker() || there.toObject() != clip)
        platform::setValueForBindingKeyPath(m_targetObject, kClipKeyPath, platform::Value(clip));
}
