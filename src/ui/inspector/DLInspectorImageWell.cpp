/*
 * Connects a picture well to a bound model key in both directions. Values from the binding are
 * unwrapped into the shown picture, with markers shown as an empty well. User changes go the other
 * way: the well's action, or the erase keys, wrap the shown picture again and apply it to the
 * binding.
 */
#include "ui/inspector/DLInspectorImageWell.h"

#include "platform/ArchivedObjects.h"
#include "platform/Bitmap.h"
#include "platform/ui/Event.h"
#include "platform/ui/WidgetProperties.h"


DL_DEFINE_CLASS(DLInspectorImageWell, [](auto& c) {
    using C = DLInspectorImageWell;
    c.property("value", [](const C& o) { return o.value(); }, [](C& o, const platform::Value& v) { o.setValue(v); });
    platform::ui::defineEnabledAndHiddenProperties(c);
})

DLInspectorImageWell::DLInspectorImageWell(const platform::Rect& frame, QWidget* parent) : DLImageView(frame, parent)
{
    setEditable(true);
    // Qt gives the focus on a click but not on Tab; the erase keys need it.
    setFocusPolicy(Qt::ClickFocus);
    setAction([](platform::ui::ImageView& sender) { static_cast<DLInspectorImageWell&>(sender).writeBack(); });
}

DLInspectorImageWell::~DLInspectorImageWell() = default;

platform::Value DLInspectorImageWell::value() const
{
    // An empty well gives a null value and not an image object without a picture.
    if (!image())
        return platform::Value();
    return platform::Value(std::make_shared<platform::ImageObject>(image()));
}

void DLInspectorImageWell::setValue(const platform::Value& value)
{
    // A value that holds no image object empties the well.
    const auto object = value.objectAs<platform::ImageObject>();
    DLImageView::setImage(object ? object->image() : nullptr);
}

bool DLInspectorImageWell::takeValueForBinding(const QString& binding, const platform::Value& value,
                                               const platform::BindingValueInfo& info)
{
    if (binding != QLatin1String("value"))
        return false;
    // Several pictures, or none selected, show as an empty well.
    setValue(info.isMarker() ? platform::Value() : value);
    return true;
}

void DLInspectorImageWell::writeBack()
{
    platform::applyBindingValue(this, QStringLiteral("value"), value());
}

void DLInspectorImageWell::keyDown(platform::ui::Event& event)
{
    using platform::ui::KeyCode::Delete;
    using platform::ui::KeyCode::ForwardDelete;
    const bool erase = event.keyCode == Delete || event.keyCode == ForwardDelete;
    if (erase && isEnabled() && image()) {
        // Clearing must come first, since writeBack() sends whatever the well shows at that
        // moment. On a disabled or empty well the key goes to the base class instead.
        DLImageView::setImage(nullptr);
        writeBack();
        return;
    }
    DLImageView::keyDown(event);
}
