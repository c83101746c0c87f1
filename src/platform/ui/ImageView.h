#pragma once
// An image view: shows an image scaled down proportionally to fit its
// bounds (never enlarged), centred, on a sunken well. An editable view is a
// drop target for what its owner accepts (subclasses decide, through the
// dragging-destination methods) and takes pastes; an edit sets the image and
// sends the action. Disabled, it shows its image dimmed and takes nothing.
//
// Main thread only.

#include "platform/Bitmap.h"
#include "platform/ui/Dragging.h"
#include "platform/ui/View.h"

#include <functional>
#include <memory>

namespace platform::ui {

class ImageView : public View, public DraggingDestination {
    Q_OBJECT
public:
    using Action = std::function<void(ImageView& sender)>;

    explicit ImageView(const Rect& frame = Rect(), QWidget* parent = nullptr);
    ~ImageView() override;

    const std::shared_ptr<Image>& image() const { return m_image; }
    virtual void setImage(const std::shared_ptr<Image>& image);
    bool isEditable() const { return m_editable; }
    // Registers (or ends) the view as a drop target of `draggedTypes()`.
    void setEditable(bool editable);
    // The pasteboard types a drop may offer (file URLs and PNG/TIFF data by default).
    virtual QStringList draggedTypes() const;
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled);

    void setAction(Action action) { m_action = std::move(action); }
    // Runs the action (false when there is none).
    bool sendAction();

    // Where the image is drawn: its size in points, scaled down to fit the
    // bounds less a 3-point inset, centred.
    Rect imageRect() const;

    void drawRect(const Rect& dirtyRect) override;

    // Dragging destination: refuses everything here.
    DragOperation draggingEntered(DraggingInfo& info) override;
    bool performDragOperation(DraggingInfo& info) override;

private:
    std::shared_ptr<Image> m_image;
    bool m_editable = false;
    bool m_enabled = true;
    Action m_action;
};

} // namespace platform::ui
