#pragma once
// The tiles of the catalog grid. A tile is a small model object that knows
// what it stands for (a library item, a canvas, a control desk, or for an
// add tile the class of items to add), its caption, its size, its selection,
// press, hover and temporary states, how it draws itself and how it answers
// the mouse. Each tile owns one DLCatalogItemView, which the grid places as
// a subview and which hands the view's mouse events to the tile.
//
// Tiles are long-lived: the data source keeps them and hands the same tile
// back on every reload, so the grid can tell kept tiles from new ones by
// identity.
//
// Kinds: DLLibraryCatalogItem (colours, gradients, shadows, images),
// DLCanvasCatalogItem, DLControlCatalogItem (a live simulated control),
// DLAddCatalogItem and DLTitleCatalogItem.
//
// Main thread only.

#include "platform/ClassRegistry.h"
#include "platform/Geometry.h"
#include "platform/Object.h"
#include "platform/Services.h"
#include "platform/TextLayout.h"
#include "ui/sidebar/DLCatalogItemView.h"

#include <QPointer>
#include <QString>

#include <memory>
#include <optional>

class DLCatalogView;
class DLSimulatedControl;

namespace platform {
class Color;
class Context;
class Image;
namespace ui {
class Event;
}
} // namespace platform

// Draws the image upright into `rect` of the context (source over, the
// image's representation that suits the context's scale), whose user space
// is flipped (y down) when `flipped` is set.
void DLCatalogDrawImage(platform::Context& context, const platform::Image& image, const platform::Rect& rect,
                        bool flipped);

class DLCatalogItem : public std::enable_shared_from_this<DLCatalogItem> {
public:
    DLCatalogItem();
    virtual ~DLCatalogItem();
    DLCatalogItem(const DLCatalogItem&) = delete;
    DLCatalogItem& operator=(const DLCatalogItem&) = delete;

    // A tile of the class T showing `object` under `title`; its view is made
    // with the frame (0, 0) and the tile's size.
    template <class T>
    static std::shared_ptr<T> catalogItemWithObject(const platform::ObjectPtr& object, const QString& title,
                                                   platform::Size contentSize)
    {
        auto item = std::make_shared<T>();
        item->initWithObject(object, title, contentSize);
        return item;
    }
    // Stores the fields and makes the view; kinds that need more extend it.
    virtual void initWithObject(const platform::ObjectPtr& object, const QString& title, platform::Size contentSize);

    // Width: the content width limited to 30…200; height: the content height
    // plus 40, limited to 20…200.
    virtual platform::Size size() const;
    // The cursor over the tile, if any.
    virtual std::optional<platform::Cursor> hoverCursor() const { return std::nullopt; }
    virtual bool wantsMouseMovedEvents() const { return false; }
    virtual bool isSelectable() const { return false; }
    virtual bool isDraggable() const { return false; }
    platform::Rect bounds() const;
    // The content size centred across the tile at its top, made integral.
    platform::Rect contentBounds() const;
    // Draws into the current context in the view's flipped space, top-left
    // corner at the origin.
    virtual void draw() const;

    // The view's mouse events.
    virtual void mouseDown(platform::ui::Event& event);
    virtual void mouseUp(platform::ui::Event& event);
    virtual void mouseDragged(platform::ui::Event& event);
    virtual void mouseMoved(platform::ui::Event& event);
    virtual void mouseEntered(platform::ui::Event& event);
    virtual void mouseExited(platform::ui::Event& event);
    // Asks the grid to remove this tile.
    void remove();

    const platform::ObjectPtr& object() const { return m_object; }
    void setObject(const platform::ObjectPtr& object) { m_object = object; }
    const QString& title() const { return m_title; }
    void setTitle(const QString& title) { m_title = title; }
    platform::Size contentSize() const { return m_contentSize; }
    void setContentSize(platform::Size size) { m_contentSize = size; }
    // The setters only store; redrawing is the caller's business.
    bool isSelected() const { return m_isSelected; }
    void setIsSelected(bool selected) { m_isSelected = selected; }
    bool isPressed() const { return m_isPressed; }
    void setIsPressed(bool pressed) { m_isPressed = pressed; }
    bool isHovered() const { return m_isHovered; }
    void setIsHovered(bool hovered) { m_isHovered = hovered; }
    bool isTemporary() const { return m_isTemporary; }
    void setIsTemporary(bool temporary) { m_isTemporary = temporary; }
    // The tile's own view (owned by the tile).
    DLCatalogItemView* view() const { return m_view.data(); }
    // The grid showing the tile (not owned), set by the grid.
    DLCatalogView* catalog() const;
    void setCatalog(DLCatalogView* catalog);

    // Marks the tile's view for redisplay; counted, so that callers can tell
    // a tile was asked to redraw.
    void setNeedsDisplay(bool flag = true);
    int displayRequestCount() const { return m_displayRequests; }

protected:
    // The caption in "Avenir-Medium" (the system font when it is missing),
    // hanging from the rect's top, clipped to it.
    void drawCaption(const platform::Rect& rect, double fontSize, const platform::Color& color,
                     platform::TextAlignment alignment) const;
    std::shared_ptr<DLCatalogItem> self() { return shared_from_this(); }

private:
    platform::ObjectPtr m_object;
    QString m_title;
    platform::Size m_contentSize;
    bool m_isSelected = false;
    bool m_isPressed = false;
    bool m_isHovered = false;
    bool m_isTemporary = false;
    int m_displayRequests = 0;
    QPointer<DLCatalogItemView> m_view;
    QPointer<platform::ui::View> m_catalog;
};

using DLCatalogItemPtr = std::shared_ptr<DLCatalogItem>;

// A colour, gradient, shadow or image of the library: its picture in a
// 100 × 100 area and the caption below.
class DLLibraryCatalogItem : public DLCatalogItem {
public:
    bool isSelectable() const override { return true; }
    bool isDraggable() const override { return true; }
    void draw() const override;
    static platform::Color shadeColor();
    // Where an image of `imageSize` points is drawn: fitted into 82 × 82
    // keeping its proportions, each side kept within 1…82, centred in
    // (9, 9, 82, 82) with a whole-point origin.
    static platform::Rect imagePictureRect(platform::Size imageSize);

private:
    void drawColor() const;
    void drawGradient() const;
    void drawShadow() const;
    void drawImage() const;
};

// A drawing canvas: its picture scaled to fit above the caption.
class DLCanvasCatalogItem : public DLCatalogItem {
public:
    bool isSelectable() const override { return true; }
    bool isDraggable() const override { return true; }
    // 200 wide; the canvas height plus 20, limited to 20…200, high.
    platform::Size size() const override;
    // Also asks the grid to focus on the canvas on the second click.
    void mouseDown(platform::ui::Event& event) override;
    void draw() const override;
    // The picture of a canvas in a tile of `tileSize`: the canvas scaled
    // down (never up) to fit the tile less 10 points above and below, on
    // whole points, centred above the caption. `scale` receives the scale.
    static platform::Rect canvasPictureRect(platform::Size canvasSize, platform::Size tileSize, double* scale);
};

// A control desk shown as a live simulated control (none for kinds that are
// not simulated: the tile then shows only its caption).
class DLControlCatalogItem : public DLCatalogItem {
public:
    DLControlCatalogItem();
    ~DLControlCatalogItem() override;
    void initWithObject(const platform::ObjectPtr& object, const QString& title, platform::Size contentSize) override;
    bool isSelectable() const override { return true; }
    // The control's width; its height plus 20, limited to 20…200.
    platform::Size size() const override;
    void draw() const override;
    void mouseDown(platform::ui::Event& event) override;
    void mouseUp(platform::ui::Event& event) override;
    void mouseDragged(platform::ui::Event& event) override;
    void mouseMoved(platform::ui::Event& event) override;
    void mouseEntered(platform::ui::Event& event) override;
    void mouseExited(platform::ui::Event& event) override;
    DLSimulatedControl* simulatedControl() const { return m_control.get(); }
    void setSimulatedControl(std::unique_ptr<DLSimulatedControl> control);

private:
    platform::Point pointInView(const platform::ui::Event& event) const;
    std::unique_ptr<DLSimulatedControl> m_control;
};

// A plus that adds items of a kind: a disc or a rounded square. Its kind is
// the class of the items to add (the tile has no object).
class DLAddCatalogItem : public DLCatalogItem {
public:
    static std::shared_ptr<DLAddCatalogItem> addCatalogItemWithObject(const platform::ClassInfo* itemClass,
                                                                      const QString& title,
                                                                      platform::Size contentSize, bool circular);
    std::optional<platform::Cursor> hoverCursor() const override;
    bool wantsMouseMovedEvents() const override { return true; }
    // Pressed for the duration of the add, then released; never selected.
    void mouseDown(platform::ui::Event& event) override;
    void draw() const override;
    const platform::ClassInfo* itemClass() const { return m_itemClass; }
    bool isCircular() const { return m_circular; }
    void setIsCircular(bool circular) { m_circular = circular; }

private:
    const platform::ClassInfo* m_itemClass = nullptr;
    bool m_circular = false;
};

// A section title across the grid's width less the margins.
class DLTitleCatalogItem : public DLCatalogItem {
public:
    // (grid width − 60) × 50; (−60) × 50 before the tile is in a grid.
    platform::Size size() const override;
    void draw() const override;
};
