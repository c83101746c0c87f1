#pragma once
// The touch bar: a model of bars and items by identifier, shown (when the
// window wants it) as a contextual strip along the window's bottom edge.
//
// A bar lists default item identifiers; its items come from its template
// items or, failing that, from its delegate. Group items hold a bar of their
// own, popover items a bar shown in place of the strip's content while the
// popover is open. A bar may name an item that takes the place of the
// Escape key. TouchBarStrip lays out the resolved items and follows changes.
//
// Main thread only.

#include "platform/ui/ChangeHandlers.h"

#include "platform/Color.h"

#include <QPointer>
#include <QString>
#include <QToolButton>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QHBoxLayout;
class QLabel;
class QSlider;

namespace platform::ui {

class TouchBar;

class TouchBarItem {
public:
    explicit TouchBarItem(const QString& identifier) : m_identifier(identifier) {}
    virtual ~TouchBarItem() = default;

    const QString& identifier() const { return m_identifier; }
    const QString& customizationLabel() const { return m_customizationLabel; }
    void setCustomizationLabel(const QString& label) { m_customizationLabel = label; }
    // The control shown for the item (not owned; may be null).
    QWidget* view() const { return m_view; }
    void setView(QWidget* view) { m_view = view; }
    double visibilityPriority() const { return m_priority; }
    void setVisibilityPriority(double priority) { m_priority = priority; }

private:
    QString m_identifier;
    QString m_customizationLabel;
    QPointer<QWidget> m_view;
    double m_priority = 0;
};

// An item showing the items of a bar of its own.
class GroupTouchBarItem : public TouchBarItem {
public:
    GroupTouchBarItem(const QString& identifier, std::shared_ptr<TouchBar> groupTouchBar);
    const std::shared_ptr<TouchBar>& groupTouchBar() const { return m_group; }
    void setGroupTouchBar(std::shared_ptr<TouchBar> bar);

private:
    std::shared_ptr<TouchBar> m_group;
};

// A button that opens a bar of its own in place of the strip's items.
class PopoverTouchBarItem : public TouchBarItem {
public:
    PopoverTouchBarItem(const QString& identifier, std::shared_ptr<TouchBar> popoverTouchBar);
    const std::shared_ptr<TouchBar>& popoverTouchBar() const { return m_popover; }
    const QString& collapsedRepresentationLabel() const { return m_label; }
    void setCollapsedRepresentationLabel(const QString& label) { m_label = label; }
    // Name of an icon in the application's artwork.
    const QString& collapsedRepresentationImageName() const { return m_image; }
    void setCollapsedRepresentationImageName(const QString& name) { m_image = name; }
    bool isShowingPopover() const { return m_showing; }
    void showPopover();
    void dismissPopover();

private:
    std::shared_ptr<TouchBar> m_popover;
    QString m_label;
    QString m_image;
    bool m_showing = false;
};

class TouchBarDelegate {
public:
    virtual ~TouchBarDelegate() = default;
    virtual std::shared_ptr<TouchBarItem> makeItemForIdentifier(TouchBar& bar, const QString& identifier) = 0;
};

class TouchBar {
public:
    // The standard spaces.
    static const QString fixedSpaceSmallIdentifier;
    static const QString fixedSpaceLargeIdentifier;
    static const QString flexibleSpaceIdentifier;

    TouchBar() = default;
    TouchBar(const TouchBar&) = delete;
    TouchBar& operator=(const TouchBar&) = delete;

    const QStringList& defaultItemIdentifiers() const { return m_default; }
    void setDefaultItemIdentifiers(const QStringList& identifiers);
    void addTemplateItem(std::shared_ptr<TouchBarItem> item);
    const std::vector<std::shared_ptr<TouchBarItem>>& templateItems() const { return m_templates; }
    TouchBarDelegate* delegate() const { return m_delegate; }
    void setDelegate(TouchBarDelegate* delegate) { m_delegate = delegate; }
    // The item taking the Escape key's place, by identifier (empty: none).
    const QString& escapeKeyReplacementItemIdentifier() const { return m_escape; }
    void setEscapeKeyReplacementItemIdentifier(const QString& identifier);
    // The item the strip keeps in its middle, by identifier (empty: none).
    const QString& principalItemIdentifier() const { return m_principal; }
    void setPrincipalItemIdentifier(const QString& identifier);

    // The item for an identifier: a template item, else one made by the
    // delegate (kept, so asking again gives the same item), else none.
    std::shared_ptr<TouchBarItem> itemForIdentifier(const QString& identifier);
    // The items of the default identifiers, in order; spaces and unknown
    // identifiers give none.
    std::vector<std::shared_ptr<TouchBarItem>> items();

    // Told after every change (the strip showing it, the bars holding it).
    int addChangeHandler(std::function<void()> handler);
    void removeChangeHandler(int token);
    void changed();

private:
    QStringList m_default;
    std::vector<std::shared_ptr<TouchBarItem>> m_templates;
    std::vector<std::shared_ptr<TouchBarItem>> m_made;
    TouchBarDelegate* m_delegate = nullptr;
    QString m_escape;
    QString m_principal;
    ChangeHandlers m_handlers;
};

// ---- generic controls of touch bars ------------------------------------------------------------
// Images are named as menu icons are (iconForName); where a name gives no
// picture the control shows its label, or a stand-in made from the name.
QString standInLabelForImageName(const QString& name);

// An item that owns the control it shows: the control goes with the item.
class ControlTouchBarItem : public TouchBarItem {
public:
    ControlTouchBarItem(const QString& identifier, QWidget* control);
    ~ControlTouchBarItem() override;
    ControlTouchBarItem(const ControlTouchBarItem&) = delete;
    ControlTouchBarItem& operator=(const ControlTouchBarItem&) = delete;
};

// A row of segments, each with a tag, an image, a label and its own
// enabled flag; at most one is selected. A tap on an enabled segment
// selects it and runs the action.
class TouchBarSegmentedControl : public QWidget {
public:
    using Action = std::function<void(TouchBarSegmentedControl& sender)>;

    explicit TouchBarSegmentedControl(int segmentCount = 0, QWidget* parent = nullptr);

    int segmentCount() const { return int(m_segments.size()); }
    // New segments are enabled, untagged (tag = index) and empty.
    void setSegmentCount(int count);
    // Out-of-range segments read as tag -1, empty and disabled; setters ignore them.
    qint64 tagForSegment(int segment) const;
    void setTag(qint64 tag, int segment);
    QString imageNameForSegment(int segment) const;
    void setImageName(const QString& name, int segment);
    QString labelForSegment(int segment) const;
    void setLabel(const QString& label, int segment);
    bool isEnabledForSegment(int segment) const;
    using QWidget::setEnabled;
    void setEnabled(bool enabled, int segment);
    // -1: none.
    int selectedSegment() const { return m_selected; }
    void setSelectedSegment(int segment);
    // The selected segment's tag, or -1.
    qint64 selectedTag() const { return tagForSegment(m_selected); }
    // The first segment with the tag, or -1.
    int segmentForTag(qint64 tag) const;
    void setAction(Action action) { m_action = std::move(action); }
    // What a tap does; false (nothing happens) for a disabled or unknown segment.
    bool tapSegment(int segment);
    // The segment's button (for those who look at the strip).
    QToolButton* buttonForSegment(int segment) const;

private:
    struct Segment {
        qint64 tag = 0;
        QString imageName;
        QString label;
        bool enabled = true;
        QToolButton* button = nullptr;
    };
    void updateSegment(int segment);
    std::vector<Segment> m_segments;
    int m_selected = -1;
    Action m_action;
    QHBoxLayout* m_layout;
};

// A push button, or an on/off button that flips its state on each press
// and shows its alternate image and title while on. With both an image and
// a title it shows the title beside the image.
class TouchBarButton : public QToolButton {
public:
    using Action = std::function<void(TouchBarButton& sender)>;

    explicit TouchBarButton(QWidget* parent = nullptr);

    const QString& title() const { return m_title; }
    void setTitle(const QString& title);
    const QString& alternateTitle() const { return m_alternateTitle; }
    void setAlternateTitle(const QString& title);
    const QString& imageName() const { return m_imageName; }
    void setImageName(const QString& name);
    const QString& alternateImageName() const { return m_alternateImageName; }
    void setAlternateImageName(const QString& name);
    // A picture made by the caller (drawn for the current colour, say),
    // shown while no image name is set.
    void setImage(const QIcon& image);
    qint64 tag() const { return m_tag; }
    void setTag(qint64 tag) { m_tag = tag; }
    bool isOnOffButton() const { return m_onOff; }
    void setOnOffButton(bool onOff);
    bool isOn() const { return m_on; }
    void setOn(bool on);
    // A highlighted bezel marks a mode that is on (a chosen tool).
    bool isBezelHighlighted() const { return m_highlighted; }
    void setBezelHighlighted(bool highlighted);
    void setAction(Action action) { m_action = std::move(action); }
    // What a press does: flips an on/off button, then runs the action;
    // false (nothing happens) while disabled.
    bool press();
    // The image and title shown for the state.
    const QString& shownImageName() const;
    const QString& shownTitle() const;

private:
    void updateLook();
    QString m_title;
    QString m_alternateTitle;
    QString m_imageName;
    QString m_alternateImageName;
    QIcon m_image;
    qint64 m_tag = 0;
    bool m_onOff = false;
    bool m_on = false;
    bool m_highlighted = false;
    Action m_action;
};

// An item that picks a colour: shows the colour it holds; a pick (from its
// dialog, or pickColor) stores the colour and runs the action.
class ColorPickerTouchBarItem : public TouchBarItem {
public:
    using Action = std::function<void(ColorPickerTouchBarItem& sender)>;

    explicit ColorPickerTouchBarItem(const QString& identifier);
    ~ColorPickerTouchBarItem() override;
    ColorPickerTouchBarItem(const ColorPickerTouchBarItem&) = delete;
    ColorPickerTouchBarItem& operator=(const ColorPickerTouchBarItem&) = delete;

    const Color& color() const { return m_color; }
    // Shows the colour; runs nothing.
    void setColor(const Color& color);
    void setAction(Action action) { m_action = std::move(action); }
    void pickColor(const Color& color);

private:
    void updateSwatch();
    Color m_color = Color::whiteColor();
    Action m_action;
};

// The strip that shows a bar in a window. Hidden while it has no bar or
// while the strip is switched off (it is optional: a user preference).
class TouchBarStrip : public QWidget {
public:
    explicit TouchBarStrip(QWidget* parent = nullptr);
    ~TouchBarStrip() override;

    const std::shared_ptr<TouchBar>& touchBar() const { return m_bar; }
    void setTouchBar(std::shared_ptr<TouchBar> bar);
    bool isStripEnabled() const { return m_enabled; }
    void setStripEnabled(bool enabled);
    // Identifiers shown now, in order, groups expanded (or the open
    // popover's bar), with the Escape replacement first when there is one.
    QStringList shownIdentifiers() const { return m_shownIdentifiers; }
    void rebuild();
    // The font of a value shown under its caption (the colour components).
    static QFont captionedValueFont();
    // Whether the strip is tall enough for a caption over a value from the
    // start and never gives height back (off by default): for a strip whose
    // bars follow the focus, so the panes above stay put between two clicks.
    bool keepsCaptionedValueHeight() const { return m_keepsCaptionedValueHeight; }
    void setKeepsCaptionedValueHeight(bool keeps);

private:
    void clear();
    void watch(const std::shared_ptr<TouchBar>& bar);
    void addItems(const std::shared_ptr<TouchBar>& bar, int depth);
    void addItem(const std::shared_ptr<TouchBarItem>& item, int depth);
    void raiseFloorHeight();

    std::shared_ptr<TouchBar> m_bar;
    bool m_enabled = true;
    QHBoxLayout* m_layout;
    QStringList m_shownIdentifiers;
    std::vector<std::pair<std::weak_ptr<TouchBar>, int>> m_watched;
    std::vector<QPointer<QWidget>> m_lent;
    bool m_centredPrincipal = false;
    bool m_keepsCaptionedValueHeight = false;
    // The least height the strip keeps when it keeps the captioned height:
    // it never gives height back to the panes above it.
    int m_floorHeight = 0;
};


// ---- slider with stepping accessories ----------------------------------------------------------
// A slider between a minimum and a maximum value, with an optional small
// button at each end (the decrement accessory on the left, the increment
// accessory on the right) whose press runs its own action; the owner
// decides how far a press steps. A slide by the user sets the value
// (limited to the range) and runs the slider's action; setDoubleValue only
// shows a value. The item owns its widgets.
class SliderTouchBarItem : public TouchBarItem {
public:
    using Action = std::function<void(SliderTouchBarItem& sender)>;

    explicit SliderTouchBarItem(const QString& identifier);
    ~SliderTouchBarItem() override;
    SliderTouchBarItem(const SliderTouchBarItem&) = delete;
    SliderTouchBarItem& operator=(const SliderTouchBarItem&) = delete;

    double minValue() const { return m_min; }
    double maxValue() const { return m_max; }
    // An empty or inverted range becomes the single value `minimum`.
    void setRange(double minimum, double maximum);
    double doubleValue() const { return m_value; }
    // Shows the value, limited to the range (NaN: the minimum); runs nothing.
    void setDoubleValue(double value);
    const QString& label() const { return m_label; }
    void setLabel(const QString& label);
    void setAction(Action action) { m_action = std::move(action); }
    // What a slide by the user does.
    void slideTo(double value);

    // The accessories: a button named by its image, or none (empty name).
    void setMinimumValueAccessory(const QString& imageName, Action action);
    void setMaximumValueAccessory(const QString& imageName, Action action);
    // Null while the accessory is not set.
    TouchBarButton* minimumValueAccessory() const { return m_decrement; }
    TouchBarButton* maximumValueAccessory() const { return m_increment; }
    // Presses an accessory as a tap would; false when it is not set.
    bool pressMinimumValueAccessory();
    bool pressMaximumValueAccessory();

private:
    void showValue();
    double m_min = 0;
    double m_max = 1;
    double m_value = 0;
    QString m_label;
    Action m_action;
    Action m_decrementAction;
    Action m_incrementAction;
    QHBoxLayout* m_layout = nullptr;
    QSlider* m_slider = nullptr;
    QLabel* m_labelView = nullptr;
    TouchBarButton* m_decrement = nullptr;
    TouchBarButton* m_increment = nullptr;
    bool m_showing = false;
};

} // namespace platform::ui
