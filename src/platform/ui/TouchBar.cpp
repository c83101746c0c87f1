/*
 * Lays out a strip of controls from nested bars and supplies controls to put in it. A bar names
 * its items by identifier and finds them among its templates, the ones already made, or its
 * delegate; groups and popovers hold further bars. The strip walks these bars, registers a change
 * handler on them and queues a full rebuild when one reports a change. Views are lent to the strip
 * and handed back before it is refilled. Controls keep their own state and derive the Qt widgets
 * from it: setters only redraw, while presses and slides also run the action.
 */
#include "platform/ui/TouchBar.h"

#include "platform/ui/MenuAdapter.h"

#include <QColorDialog>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QPainter>
#include <QPixmap>
#include <QScopeGuard>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace platform::ui {

const QString TouchBar::fixedSpaceSmallIdentifier = QStringLiteral("FixedSpaceSmall");
const QString TouchBar::fixedSpaceLargeIdentifier = QStringLiteral("FixedSpaceLarge");
const QString TouchBar::flexibleSpaceIdentifier = QStringLiteral("FlexibleSpace");

// MARK: items

GroupTouchBarItem::GroupTouchBarItem(const QString& identifier, std::shared_ptr<TouchBar> groupTouchBar)
    : TouchBarItem(identifier)
    , m_group(groupTouchBar ? std::move(groupTouchBar) : std::make_shared<TouchBar>())
{
}

void GroupTouchBarItem::setGroupTouchBar(std::shared_ptr<TouchBar> bar)
{
    // Whoever shows the old bar learns of the switch through it.
    const auto old = m_group;
    // A null bar becomes an empty one, so callers can use the group's bar without a check. The
    // local copy above keeps the old bar alive for the call below, even if this item was its last
    // owner.
    m_group = bar ? std::move(bar) : std::make_shared<TouchBar>();
    old->changed();
}

PopoverTouchBarItem::PopoverTouchBarItem(const QString& identifier, std::shared_ptr<TouchBar> popoverTouchBar)
    : TouchBarItem(identifier)
    , m_popover(popoverTouchBar ? std::move(popoverTouchBar) : std::make_shared<TouchBar>())
{
}

void PopoverTouchBarItem::showPopover()
{
    if (m_showing)
        return;
    // The flag is set before the notification because the strip's rebuild reads it to find the
    // open popover. The notice goes through the popover's own bar, which the strip watches even
    // while the popover is collapsed.
    m_showing = true;
    m_popover->changed();
}

void PopoverTouchBarItem::dismissPopover()
{
    if (!m_showing)
        return;
    m_showing = false;
    m_popover->changed();
}

// MARK: TouchBar

void TouchBar::setDefaultItemIdentifiers(const QStringList& identifiers)
{
    m_default = identifiers;
    changed();
}

void TouchBar::addTemplateItem(std::shared_ptr<TouchBarItem> item)
{
    if (!item)
        return;
    // A new template replaces an older one with the same identifier, so at most one template
    // answers for each identifier.
    std::erase_if(m_templates, [&](const auto& t) { return t->identifier() == item->identifier(); });
    m_templates.push_back(std::move(item));
    changed();
}

void TouchBar::setEscapeKeyReplacementItemIdentifier(const QString& identifier)
{
    m_escape = identifier;
    changed();
}

void TouchBar::setPrincipalItemIdentifier(const QString& identifier)
{
    m_principal = identifier;
    changed();
}

std::shared_ptr<TouchBarItem> TouchBar::itemForIdentifier(const QString& identifier)
{
    // An empty identifier means no item, which is how a bar without an Escape replacement yields
    // none.
    if (identifier.isEmpty())
        return nullptr;
    // Templates come before delegate-made items, so a template added later takes over from an item
    // already made under that identifier.
    for (const auto& list : {&m_templates, &m_made}) {
        for (const auto& item : *list) {
            if (item->identifier() == identifier)
                return item;
        }
    }
    if (!m_delegate)
        return nullptr;
    auto item = m_delegate->makeItemForIdentifier(*this, identifier);
    // A mismatched item is refused and not remembered, so the delegate is asked again at the next
    // lookup.
    if (!item || item->identifier() != identifier)
        return nullptr;
    // Kept so that later lookups return the same object. An open popover would otherwise lose its
    // state at the next rebuild.
    m_made.push_back(item);
    return item;
}

std::vector<std::shared_ptr<TouchBarItem>> TouchBar::items()
{
    std::vector<std::shared_ptr<TouchBarItem>> result;
    for (const QString& identifier : m_default) {
        // Spaces have no item object; the strip turns these identifiers into layout spacing
        // itself.
        if (identifier == fixedSpaceSmallIdentifier || identifier == fixedSpaceLargeIdentifier
            || identifier == flexibleSpaceIdentifier)
            continue;
        if (auto item = itemForIdentifier(identifier))
            result.push_back(std::move(item));
    }
    return result;
}

int TouchBar::addChangeHandler(std::function<void()> handler)
{
    return m_handlers.add(std::move(handler));
}

void TouchBar::removeChangeHandler(int token)
{
    m_handlers.remove(token);
}

void TouchBar::changed()
{
    m_handlers.notify();
}

// MARK: generic controls

QString standInLabelForImageName(const QString& name)
{
    // "imageOfTouchBarCreateRectangleWithItemColor(green,…)" → "Create Rectangle".
    QString s = name.section(QLatin1Char('('), 0, 0);
    for (const char* prefix : {"imageOf", "TouchBar", "BezierIcon", "Icon", "M"}) {
        const QString p = QString::fromLatin1(prefix);
        // Each prefix is tried once, in list order, and is cut only before a capital. "IconBold"
        // becomes "Bold", while "Mute" keeps its M because a small letter follows. A name that is
        // only a prefix stays whole.
        if (s.startsWith(p) && s.size() > p.size() && s.at(p.size()).isUpper())
            s = s.mid(p.size());
    }
    // A name that starts with "With" is left alone, since cutting there would leave nothing.
    if (const int with = s.indexOf(QLatin1String("With")); with > 0)
        s = s.left(with);
    QString words;
    for (int i = 0; i < s.size(); ++i) {
        // A space goes only where a capital follows something that is not one, so runs of capitals
        // stay together: "ShowHTMLView" becomes "Show HTMLView".
        if (i > 0 && s.at(i).isUpper() && !s.at(i - 1).isUpper())
            words += QLatin1Char(' ');
        words += s.at(i);
    }
    return words;
}

ControlTouchBarItem::ControlTouchBarItem(const QString& identifier, QWidget* control)
    : TouchBarItem(identifier)
{
    // The item owns the control from here and deletes it in its destructor; a strip only borrows
    // it as a child while showing it.
    setView(control);
}

ControlTouchBarItem::~ControlTouchBarItem()
{
    // The strip may be showing it: deleting takes it off the strip too.
    delete view();
}

TouchBarSegmentedControl::TouchBarSegmentedControl(int segmentCount, QWidget* parent)
    : QWidget(parent)
    , m_layout(new QHBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(1);
    setSegmentCount(segmentCount);
}

void TouchBarSegmentedControl::setSegmentCount(int count)
{
    count = std::max(count, 0);
    while (int(m_segments.size()) > count) {
        // Deleting the button also takes it out of the layout, so only the list entry is left to
        // drop.
        delete m_segments.back().button;
        m_segments.pop_back();
    }
    while (int(m_segments.size()) < count) {
        const int index = int(m_segments.size());
        Segment segment;
        // A new segment's tag starts as its index until setTag() changes it.
        segment.tag = index;
        segment.button = new QToolButton(this);
        segment.button->setCheckable(true);
        // Segments are added and removed only at the end, so the captured index stays right for
        // the button's whole life. Qt has already toggled the button when clicked arrives; a
        // refused tap must therefore redraw it from m_selected, while an accepted one does so
        // through setSelectedSegment().
        connect(segment.button, &QToolButton::clicked, this, [this, index] {
            if (!tapSegment(index))
                updateSegment(index);
        });
        m_layout->addWidget(segment.button);
        m_segments.push_back(segment);
        // Must follow push_back(), because updateSegment() ignores indexes not yet in the list.
        updateSegment(index);
    }
    // Shrinking from five segments to three with segment 4 selected leaves no selection rather
    // than moving it to a neighbour.
    if (m_selected >= count)
        m_selected = -1;
}

qint64 TouchBarSegmentedControl::tagForSegment(int segment) const
{
    // A segment may itself be tagged -1, so this result alone does not prove that the index was
    // out of range.
    return segment >= 0 && segment < segmentCount() ? m_segments[size_t(segment)].tag : -1;
}

void TouchBarSegmentedControl::setTag(qint64 tag, int segment)
{
    if (segment >= 0 && segment < segmentCount())
        m_segments[size_t(segment)].tag = tag;
}

QString TouchBarSegmentedControl::imageNameForSegment(int segment) const
{
    return segment >= 0 && segment < segmentCount() ? m_segments[size_t(segment)].imageName : QString();
}

void TouchBarSegmentedControl::setImageName(const QString& name, int segment)
{
    if (segment < 0 || segment >= segmentCount())
        return;
    m_segments[size_t(segment)].imageName = name;
    updateSegment(segment);
}

QString TouchBarSegmentedControl::labelForSegment(int segment) const
{
    return segment >= 0 && segment < segmentCount() ? m_segments[size_t(segment)].label : QString();
}

void TouchBarSegmentedControl::setLabel(const QString& label, int segment)
{
    if (segment < 0 || segment >= segmentCount())
        return;
    m_segments[size_t(segment)].label = label;
    updateSegment(segment);
}

bool TouchBarSegmentedControl::isEnabledForSegment(int segment) const
{
    // An index out of range counts as disabled, which is what makes tapSegment() refuse it.
    return segment >= 0 && segment < segmentCount() && m_segments[size_t(segment)].enabled;
}

void TouchBarSegmentedControl::setEnabled(bool enabled, int segment)
{
    if (segment < 0 || segment >= segmentCount())
        return;
    m_segments[size_t(segment)].enabled = enabled;
    updateSegment(segment);
}

void TouchBarSegmentedControl::setSelectedSegment(int segment)
{
    const int old = m_selected;
    // An index out of range clears the selection. The new value is stored first because
    // updateSegment() compares against it, and either call may get -1, which it ignores. The
    // action is not run here.
    m_selected = segment >= 0 && segment < segmentCount() ? segment : -1;
    updateSegment(old);
    updateSegment(m_selected);
}

int TouchBarSegmentedControl::segmentForTag(qint64 tag) const
{
    // When tags repeat, the lowest index is returned.
    for (int i = 0; i < segmentCount(); ++i)
        if (m_segments[size_t(i)].tag == tag)
            return i;
    return -1;
}

bool TouchBarSegmentedControl::tapSegment(int segment)
{
    if (!isEnabledForSegment(segment))
        return false;
    // The selection changes before the action runs, so the action reads the new segment. Tapping
    // the selected segment again runs the action again. The result tells whether the tap was
    // accepted, not whether an action was set.
    setSelectedSegment(segment);
    if (m_action)
        m_action(*this);
    return true;
}

QToolButton* TouchBarSegmentedControl::buttonForSegment(int segment) const
{
    return segment >= 0 && segment < segmentCount() ? m_segments[size_t(segment)].button : nullptr;
}

void TouchBarSegmentedControl::updateSegment(int segment)
{
    if (segment < 0 || segment >= segmentCount())
        return;
    const Segment& s = m_segments[size_t(segment)];
    const QIcon icon = iconForName(s.imageName);
    s.button->setIcon(icon);
    // Without a picture the label, else the image's name, says what it is.
    s.button->setText(!icon.isNull() || !s.label.isEmpty() ? s.label : standInLabelForImageName(s.imageName));
    s.button->setToolButtonStyle(icon.isNull() ? Qt::ToolButtonTextOnly : Qt::ToolButtonIconOnly);
    s.button->setEnabled(s.enabled);
    // Checked state comes from m_selected alone, so redrawing the old and the new segment is
    // enough to keep a single button down.
    s.button->setChecked(segment == m_selected);
}

TouchBarButton::TouchBarButton(QWidget* parent)
    : QToolButton(parent)
{
    connect(this, &QToolButton::clicked, this, [this] {
        // Qt flips a checkable button itself; the model's state decides.
        press();
        updateLook();
    });
    updateLook();
}

void TouchBarButton::setTitle(const QString& title)
{
    m_title = title;
    updateLook();
}

void TouchBarButton::setAlternateTitle(const QString& title)
{
    m_alternateTitle = title;
    updateLook();
}

void TouchBarButton::setImageName(const QString& name)
{
    m_imageName = name;
    updateLook();
}

void TouchBarButton::setAlternateImageName(const QString& name)
{
    m_alternateImageName = name;
    updateLook();
}

void TouchBarButton::setOnOffButton(bool onOff)
{
    m_onOff = onOff;
    updateLook();
}

void TouchBarButton::setOn(bool on)
{
    m_on = on;
    updateLook();
}

void TouchBarButton::setBezelHighlighted(bool highlighted)
{
    m_highlighted = highlighted;
    updateLook();
}

bool TouchBarButton::press()
{
    // Qt reports a button as disabled when a parent is disabled, so a press inside a disabled
    // container is refused too.
    if (!isEnabled())
        return false;
    // State and look change before the action, so the action sees the button as it will stay. A
    // button that is not of the on-off kind leaves m_on untouched.
    if (m_onOff)
        m_on = !m_on;
    updateLook();
    if (m_action)
        m_action(*this);
    return true;
}

const QString& TouchBarButton::shownImageName() const
{
    // The alternate applies only to an on-off button that is on and has one set; otherwise the
    // normal image stays. shownTitle() chooses in the same way, independently of the image.
    return m_onOff && m_on && !m_alternateImageName.isEmpty() ? m_alternateImageName : m_imageName;
}

const QString& TouchBarButton::shownTitle() const
{
    return m_onOff && m_on && !m_alternateTitle.isEmpty() ? m_alternateTitle : m_title;
}

void TouchBarButton::setImage(const QIcon& image)
{
    m_image = image;
    updateLook();
}

void TouchBarButton::updateLook()
{
    // An image name takes precedence over an icon given to setImage(), even when the name yields a
    // null icon; the text then stands in for the picture.
    const QIcon icon = shownImageName().isEmpty() ? m_image : iconForName(shownImageName());
    setIcon(icon);
    setText(!icon.isNull() || !shownTitle().isEmpty() ? shownTitle() : standInLabelForImageName(shownImageName()));
    setToolButtonStyle(icon.isNull()              ? Qt::ToolButtonTextOnly
                       : shownTitle().isEmpty() ? Qt::ToolButtonIconOnly
                                                : Qt::ToolButtonTextBesideIcon);
    // The highlight borrows Qt's checked look, so a plain button becomes checkable while
    // highlighted. Checkable has to be set first, since Qt ignores setChecked() without it.
    setCheckable(m_onOff || m_highlighted);
    setChecked((m_onOff && m_on) || m_highlighted);
}

ColorPickerTouchBarItem::ColorPickerTouchBarItem(const QString& identifier)
    : TouchBarItem(identifier)
{
    // Created without a parent: a strip adopts it while showing it, and the item's destructor
    // deletes it.
    auto* button = new QToolButton();
    setView(button);
    QObject::connect(button, &QToolButton::clicked, button, [this, button] {
        const auto c = m_color.srgbComponents();
        const QColor initial = QColor::fromRgbF(float(c.red), float(c.green), float(c.blue), float(c.alpha));
        const QColor picked = QColorDialog::getColor(initial, button->window(), QString(),
                                                     QColorDialog::ShowAlphaChannel);
        // A cancelled dialog returns an invalid colour, and then neither the colour nor the action
        // is touched.
        if (picked.isValid())
            pickColor(Color::colorWithSRGBRed(picked.redF(), picked.greenF(), picked.blueF(), picked.alphaF()));
    });
    updateSwatch();
}

ColorPickerTouchBarItem::~ColorPickerTouchBarItem()
{
    delete view();
}

void ColorPickerTouchBarItem::setColor(const Color& color)
{
    m_color = color;
    updateSwatch();
}

void ColorPickerTouchBarItem::pickColor(const Color& color)
{
    // Stores and redraws first, so the action reads the new colour. Code that must not trigger the
    // action calls setColor() directly.
    setColor(color);
    if (m_action)
        m_action(*this);
}

void ColorPickerTouchBarItem::updateSwatch()
{
    auto* button = qobject_cast<QToolButton*>(view());
    if (!button)
        return;
    QPixmap swatch(20, 20);
    // A new pixmap has undefined contents, and the corners outside the rounded square are never
    // painted.
    swatch.fill(Qt::transparent);
    const auto c = m_color.srgbComponents();
    QPainter painter(&swatch);
    painter.setPen(QColor(128, 128, 128));
    painter.setBrush(QColor::fromRgbF(float(c.red), float(c.green), float(c.blue), float(c.alpha)));
    painter.drawRoundedRect(QRectF(1.5, 1.5, 17, 17), 3, 3);
    // Painting must end before the pixmap is copied into the icon.
    painter.end();
    button->setIcon(QIcon(swatch));
}

// MARK: TouchBarStrip

namespace {

// The popover item open somewhere in the bar (groups searched too), or none.
std::shared_ptr<PopoverTouchBarItem> openPopover(const std::shared_ptr<TouchBar>& bar, int depth = 0)
{
    // Bars can contain one another, so the search stops below depth 8 instead of recursing
    // forever.
    if (!bar || depth > 8)
        return nullptr;
    for (const auto& item : bar->items()) {
        if (auto popover = std::dynamic_pointer_cast<PopoverTouchBarItem>(item)) {
            // A closed popover is not searched, so one left open inside it does not count. Among
            // several open ones, the first in bar order is taken.
            if (popover->isShowingPopover()) {
                // A popover opened inside the open popover wins.
                if (auto inner = openPopover(popover->popoverTouchBar(), depth + 1))
                    return inner;
                return popover;
            }
        } else if (auto group = std::dynamic_pointer_cast<GroupTouchBarItem>(item)) {
            if (auto inner = openPopover(group->groupTouchBar(), depth + 1))
                return inner;
        }
    }
    return nullptr;
}

} // namespace

TouchBarStrip::TouchBarStrip(QWidget* parent)
    : QWidget(parent)
    , m_layout(new QHBoxLayout(this))
{
    m_layout->setContentsMargins(6, 2, 6, 2);
    m_layout->setSpacing(4);
    setObjectName(QStringLiteral("touchBarStrip"));
    // Stays hidden until rebuild() finds a bar while the strip is enabled.
    hide();
}

void TouchBarStrip::setKeepsCaptionedValueHeight(bool keeps)
{
    m_keepsCaptionedValueHeight = keeps;
    if (!keeps)
        return;
    // Taken at once, so the window is laid out once with it.
    raiseFloorHeight();
    setMinimumHeight(m_floorHeight);
}

void TouchBarStrip::raiseFloorHeight()
{
    // Bars follow the keyboard focus, so a strip as tall as each bar's items
    // would move every pane above it up and down between two clicks, and a
    // second click would land on another row than the first. Such a strip is
    // as tall as its tallest usual items (a caption over a value) from the
    // start, and grows, never shrinks, for taller ones. A strip whose bars
    // hold only buttons keeps to its items' height.
    if (!m_keepsCaptionedValueHeight)
        return;
    const QMargins margins = m_layout->contentsMargins();
    // With a 16 pixel caption font, a 20 pixel value font and margins of 2 above and below, the
    // floor is 40. A row that asks for 52 raises it to 52, and a later row asking for 30 leaves it
    // there.
    const int captionedValue = fontMetrics().height() + QFontMetrics(captionedValueFont()).height();
    m_floorHeight = std::max({m_floorHeight, margins.top() + captionedValue + margins.bottom(),
                              m_layout->totalSizeHint().height()});
}

TouchBarStrip::~TouchBarStrip()
{
    // Handlers capture this strip and lent views are its children, so both are released before
    // QWidget's destructor deletes the children.
    clear();
}

void TouchBarStrip::setTouchBar(std::shared_ptr<TouchBar> bar)
{
    m_bar = std::move(bar);
    rebuild();
}

void TouchBarStrip::setStripEnabled(bool enabled)
{
    m_enabled = enabled;
    rebuild();
}

void TouchBarStrip::clear()
{
    // Removes the handlers with the tokens their bars gave out; a bar that no longer exists needs
    // nothing.
    for (auto& [weak, token] : m_watched) {
        if (auto bar = weak.lock())
            bar->removeChangeHandler(token);
    }
    m_watched.clear();
    // Item views are lent by their items: give them back.
    for (const QPointer<QWidget>& view : m_lent) {
        if (view) {
            // The view must leave the layout here, or the loop below would delete a widget that
            // belongs to its item.
            m_layout->removeWidget(view);
            view->hide();
            view->setParent(nullptr);
        }
    }
    m_lent.clear();
    // Only the strip's own buttons and its spacing are left now, and these are remade at each
    // rebuild.
    while (QLayoutItem* li = m_layout->takeAt(0)) {
        delete li->widget();
        delete li;
    }
    m_shownIdentifiers.clear();
}

void TouchBarStrip::watch(const std::shared_ptr<TouchBar>& bar)
{
    // A bar reached twice in one walk gets a single handler, so one change does not queue several
    // rebuilds.
    for (const auto& [weak, token] : m_watched) {
        if (weak.lock() == bar)
            return;
    }
    // Queued: a change may come from inside an item's own action.
    const int token = bar->addChangeHandler([this] {
        // With the strip as context object, Qt discards the queued call if the strip is destroyed
        // first.
        QMetaObject::invokeMethod(this, [this] { rebuild(); }, Qt::QueuedConnection);
    });
    m_watched.emplace_back(bar, token);
}

void TouchBarStrip::rebuild()
{
    // Showing or hiding an item view lays the window out at once: while the
    // strip is taken apart and filled again it keeps the height it has, so
    // the panes above it see one change of height at the end (none when the
    // new items are as tall), never an empty strip in between.
    const int shownHeight = isVisible() ? height() : -1;
    if (shownHeight >= 0)
        setFixedHeight(shownHeight);
    // Runs on each way out, including the early return that hides the strip. Fixing the height set
    // both minimum and maximum, so both are released, the minimum down to the floor rather than to
    // zero.
    const auto release = qScopeGuard([this, shownHeight] {
        if (shownHeight < 0)
            return;
        setMinimumHeight(m_floorHeight);
        setMaximumHeight(QWIDGETSIZE_MAX);
        updateGeometry();
    });
    clear();
    m_centredPrincipal = false;
    if (!m_bar || !m_enabled) {
        hide();
        return;
    }
    // The strip's own bar is watched even when a popover takes over the row, since its items may
    // change meanwhile.
    watch(m_bar);
    if (auto popover = openPopover(m_bar)) {
        // The open popover's bar takes the strip, with a button to close it.
        auto* close = new QToolButton(this);
        close->setText(QStringLiteral("\u2715"));
        std::weak_ptr<PopoverTouchBarItem> weak = popover;
        connect(close, &QToolButton::clicked, close, [weak] {
            if (auto p = weak.lock())
                p->dismissPopover();
        });
        m_layout->addWidget(close);
        m_shownIdentifiers.append(popover->identifier());
        watch(popover->popoverTouchBar());
        // Depth 1 marks this as a nested bar, so its principal item is not centred.
        addItems(popover->popoverTouchBar(), 1);
    } else {
        // The Escape replacement goes in first and so stands at the left end in left-to-right
        // layouts; addItems() skips its identifier to avoid showing it twice.
        if (auto escape = m_bar->itemForIdentifier(m_bar->escapeKeyReplacementItemIdentifier()))
            addItem(escape, 0);
        addItems(m_bar, 0);
    }
    // A centred principal item has the room after it already.
    if (!m_centredPrincipal)
        m_layout->addStretch(1);
    // Reads the layout's size hint, so it must come after the row is filled. A visible strip gets
    // the new floor from the guard above on return, a hidden one from the line below.
    raiseFloorHeight();
    if (shownHeight < 0)
        setMinimumHeight(m_floorHeight);
    show();
}

QFont TouchBarStrip::captionedValueFont()
{
    // raiseFloorHeight() measures the value line with this font, so a change of size here also
    // changes the height the strip reserves.
    QFont digits = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    digits.setPointSize(15);
    digits.setWeight(QFont::Normal);
    return digits;
}

void TouchBarStrip::addItems(const std::shared_ptr<TouchBar>& bar, int depth)
{
    // addItem() calls back here for each group, so this limit also ends the walk when groups
    // contain each other.
    if (depth > 8)
        return;
    for (const QString& identifier : bar->defaultItemIdentifiers()) {
        if (identifier == TouchBar::flexibleSpaceIdentifier) {
            m_layout->addStretch(1);
            continue;
        }
        if (identifier == TouchBar::fixedSpaceSmallIdentifier || identifier == TouchBar::fixedSpaceLargeIdentifier) {
            m_layout->addSpacing(identifier == TouchBar::fixedSpaceSmallIdentifier ? 8 : 24);
            continue;
        }
        if (identifier == bar->escapeKeyReplacementItemIdentifier())
            continue; // shown in the Escape key's place
        auto item = bar->itemForIdentifier(identifier);
        if (!item)
            continue;
        // The principal item of the strip's own bar sits in the middle.
        const bool centred = depth == 0 && identifier == bar->principalItemIdentifier();
        // Equal stretches on both sides share the free room: A, principal, B becomes A, stretch,
        // principal, stretch, B. It sits exactly in the middle when both sides are equally wide.
        if (centred)
            m_layout->addStretch(1);
        addItem(item, depth);
        if (centred) {
            m_layout->addStretch(1);
            m_centredPrincipal = true;
        }
    }
}

void TouchBarStrip::addItem(const std::shared_ptr<TouchBarItem>& item, int depth)
{
    if (auto group = std::dynamic_pointer_cast<GroupTouchBarItem>(item)) {
        // A group has no widget and no entry in m_shownIdentifiers; its members are laid out in
        // line as if they stood in the outer bar.
        watch(group->groupTouchBar());
        addItems(group->groupTouchBar(), depth + 1);
        return;
    }
    m_shownIdentifiers.append(item->identifier());
    if (auto popover = std::dynamic_pointer_cast<PopoverTouchBarItem>(item)) {
        // showPopover() reports through this bar, so without the watch the button below would open
        // nothing in the strip.
        watch(popover->popoverTouchBar());
        auto* button = new QToolButton(this);
        const QIcon icon = iconForName(popover->collapsedRepresentationImageName());
        button->setIcon(icon);
        button->setText(!icon.isNull() || !popover->collapsedRepresentationLabel().isEmpty()
                            ? popover->collapsedRepresentationLabel()
                            : standInLabelForImageName(popover->collapsedRepresentationImageName()));
        std::weak_ptr<PopoverTouchBarItem> weak = popover;
        connect(button, &QToolButton::clicked, button, [weak] {
            if (auto p = weak.lock())
                p->showPopover();
        });
        m_layout->addWidget(button);
        return;
    }
    if (QWidget* view = item->view()) {
        view->setParent(this);
        view->show();
        m_layout->addWidget(view);
        // Recorded so that clear() can give the view back instead of deleting it with the row.
        m_lent.emplace_back(view);
    }
}


// ---- slider with stepping accessories ---------------------------------------------------------

namespace {
// The slider's integer positions across the range.
constexpr int kSliderSteps = 1000;
} // namespace

SliderTouchBarItem::SliderTouchBarItem(const QString& identifier)
    : TouchBarItem(identifier)
{
    auto* container = new QWidget();
    m_layout = new QHBoxLayout(container);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_labelView = new QLabel(container);
    m_labelView->hide();
    m_layout->addWidget(m_labelView);
    m_slider = new QSlider(Qt::Horizontal, container);
    m_slider->setRange(0, kSliderSteps);
    m_slider->setMinimumWidth(120);
    m_layout->addWidget(m_slider);
    QObject::connect(m_slider, &QSlider::valueChanged, m_slider, [this](int position) {
        // Skips changes made by showValue(). Otherwise setting 0.33333 on a range of 0 to 1 would
        // come back from position 333 as 0.333 and also run the action.
        if (m_showing)
            return;
        // Position 250 on a range of 10 to 20 gives 10 + 10 * 250 / 1000 = 12.5.
        slideTo(m_min + (m_max - m_min) * position / kSliderSteps);
    });
    setView(container);
    showValue();
}

SliderTouchBarItem::~SliderTouchBarItem()
{
    // The strip may be showing it: deleting takes it off the strip too.
    delete view();
}

void SliderTouchBarItem::setRange(double minimum, double maximum)
{
    m_min = std::isfinite(minimum) ? minimum : 0;
    // A maximum that is not above the minimum collapses the range to one point: 10 and 5 give 10
    // to 10. This keeps the bounds in the order std::clamp requires.
    m_max = std::isfinite(maximum) && maximum > m_min ? maximum : m_min;
    // The old value is clamped again: 80 becomes 50 when the range shrinks to 0 to 50. The action
    // is not run.
    setDoubleValue(m_value);
}

void SliderTouchBarItem::setDoubleValue(double value)
{
    // NaN is caught separately because std::clamp would pass it through; infinities end at the
    // nearer bound.
    m_value = std::isnan(value) ? m_min : std::clamp(value, m_min, m_max);
    showValue();
}

void SliderTouchBarItem::setLabel(const QString& label)
{
    m_label = label;
    m_labelView->setText(label);
    m_labelView->setVisible(!label.isEmpty());
}

void SliderTouchBarItem::slideTo(double value)
{
    // The action runs after clamping, so it reads the value actually kept.
    setDoubleValue(value);
    if (m_action)
        m_action(*this);
}

void SliderTouchBarItem::showValue()
{
    if (!m_slider)
        return;
    m_showing = true;
    const double span = m_max - m_min;
    // The reverse of the mapping in the constructor: 12.5 on 10 to 20 is 0.25 of the span, so
    // position 250. An empty span goes to 0 rather than dividing by zero.
    m_slider->setValue(span > 0 ? int(std::lround((m_value - m_min) / span * kSliderSteps)) : 0);
    m_showing = false;
}

void SliderTouchBarItem::setMinimumValueAccessory(const QString& imageName, Action action)
{
    // The button's handler reads this member at each press, so a new action takes effect on an
    // existing button without connecting it again.
    m_decrementAction = std::move(action);
    if (imageName.isEmpty()) {
        delete m_decrement;
        m_decrement = nullptr;
        return;
    }
    if (!m_decrement) {
        m_decrement = new TouchBarButton(view());
        // Inserting at the slider's own index puts the button between the label and the slider;
        // the maximum accessory goes one place after the slider.
        m_layout->insertWidget(m_layout->indexOf(m_slider), m_decrement);
        m_decrement->setAction([this](TouchBarButton&) {
            // The press does not move the value itself; any step is up to the action.
            if (m_decrementAction)
                m_decrementAction(*this);
        });
    }
    m_decrement->setImageName(imageName);
}

void SliderTouchBarItem::setMaximumValueAccessory(const QString& imageName, Action action)
{
    m_incrementAction = std::move(action);
    if (imageName.isEmpty()) {
        delete m_increment;
        m_increment = nullptr;
        return;
    }
    if (!m_increment) {
        m_increment = new TouchBarButton(view());
        m_layout->insertWidget(m_layout->indexOf(m_slider) + 1, m_increment);
        m_increment->setAction([this](TouchBarButton&) {
            if (m_incrementAction)
                m_incrementAction(*this);
        });
    }
    m_increment->setImageName(imageName);
}

// Takes the same path as a click, so it returns false when there is no accessory or its button is
// disabled.
bool SliderTouchBarItem::pressMinimumValueAccessory() { return m_decrement && m_decrement->press(); }

bool SliderTouchBarItem::pressMaximumValueAccessory() { return m_increment && m_increment->press(); }

} // namespace platform::ui
