/*
 * Finds the picture for a tool name, paints it to match the button's state and keeps that state in
 * step with the chosen tool. The button installs its own cell at construction, and the cell looks
 * the icon up again at each drawing from the tool name, the appearance and the on state. A tool
 * notification only sets the state. Presses follow the platform's tracking unless the button is
 * marked as having a menu.
 */
#include "ui/chrome/DLToolbarButton.h"

#include "artwork/DLLooksmith.h"
#include "platform/Context.h"
#include "platform/ui/Appearance.h"
#include "platform/ui/Event.h"
#include "ui/chrome/DLChromeIcons.h"

#include <QEvent>
#include <QHash>

using platform::Color;
using platform::Rect;

namespace {

// The table in iconForTool stores these values instead of colours, so pairIcon fetches the colours
// from DLLooksmith at each lookup.
enum class Pair { Green, Blue, White, Yellow };

DLToolbarButtonCell::Icon pairIcon(const QString& drawing, Pair pair)
{
    switch (pair) {
    case Pair::Green:
        return {drawing, DLLooksmith::greenItem(), DLLooksmith::secondaryGreenItem()};
    case Pair::Blue:
        return {drawing, DLLooksmith::blueItem(), DLLooksmith::secondaryBlueItem()};
    case Pair::White:
        return {drawing, DLLooksmith::whiteItem(), DLLooksmith::secondaryWhiteItem()};
    case Pair::Yellow:
        return {drawing, DLLooksmith::yellowItem(), DLLooksmith::secondaryYellowItem()};
    }
    return {};
}

} // namespace

DLToolbarButtonCell::DLToolbarButtonCell(const QString& tool)
    : ButtonCell(platform::ui::ButtonType::Push), m_tool(tool)
{
}

std::unique_ptr<platform::ui::Cell> DLToolbarButtonCell::copy() const
{
    return std::make_unique<DLToolbarButtonCell>(*this);
}

// In the dark appearance only the artwork counts, and an unknown name gives an empty icon at once.
// In the light one the artwork comes first, then three names with their own colours, then the pair
// table. The on state affects only the dark artwork.
DLToolbarButtonCell::Icon DLToolbarButtonCell::iconForTool(const QString& tool, bool dark, bool on)
{
    if (dark) {
        const DLLooksmith::ToolbarIcon artwork = DLLooksmith::toolbarIconForTool(tool, on);
        if (!artwork)
            return {};
        return {tool, artwork.itemColor, artwork.secondaryItemColor, artwork};
    }
    // The light set covers the tool table; the names it lacks keep their
    // plain pictures.
    if (const DLLooksmith::ToolbarIcon artwork = DLLooksmith::lightToolbarIconForTool(tool))
        return {tool, artwork.itemColor, artwork.secondaryItemColor, artwork};
    if (tool == QLatin1String("canvas"))
        return {tool, DLLooksmith::whiteItem(), DLLooksmith::secondaryWhiteItem()};
    if (tool == QLatin1String("export"))
        return {tool, DLLooksmith::whiteItem(), Color()};
    if (tool == QLatin1String("flickstage"))
        return {tool, DLLooksmith::strokeMenu(), DLLooksmith::secondaryYellowItem()};
    // Built once, on first use. It is reached only for names without light artwork, so an entry
    // matters only while the artwork lacks that name.
    static const QHash<QString, Pair> pairs = {
        {QStringLiteral("shapes"), Pair::Green},     {QStringLiteral("rect"), Pair::Green},
        {QStringLiteral("polygon"), Pair::Green},    {QStringLiteral("star"), Pair::Green},
        {QStringLiteral("circle"), Pair::Green},     {QStringLiteral("text"), Pair::Green},
        {QStringLiteral("bezier"), Pair::Green},     {QStringLiteral("toFront"), Pair::Blue},
        {QStringLiteral("toBack"), Pair::Blue},      {QStringLiteral("expand"), Pair::Blue},
        {QStringLiteral("contract"), Pair::Blue},    {QStringLiteral("combine"), Pair::Blue},
        {QStringLiteral("difference"), Pair::Blue},  {QStringLiteral("union"), Pair::Blue},
        {QStringLiteral("intersection"), Pair::Blue}, {QStringLiteral("flipV"), Pair::Blue},
        {QStringLiteral("flipH"), Pair::Blue},       {QStringLiteral("frame"), Pair::Blue},
        {QStringLiteral("symbol"), Pair::White},     {QStringLiteral("group"), Pair::Blue},
        {QStringLiteral("ungroup"), Pair::Blue},     {QStringLiteral("align"), Pair::Blue},
        {QStringLiteral("feedback"), Pair::Yellow}};
    const auto found = pairs.constFind(tool);
    return found == pairs.constEnd() ? Icon{} : pairIcon(tool, *found);
}

double DLToolbarButtonCell::drawingOpacity(bool enabled, bool keyWindow)
{
    // The factors multiply: a disabled button in an inactive window is drawn at 0.36.
    return (enabled ? 1.0 : 0.6) * (keyWindow ? 1.0 : 0.6);
}

void DLToolbarButtonCell::drawWithFrame(const Rect& frame, platform::ui::View& controlView)
{
    platform::Context* c = platform::Context::current();
    if (!c)
        return;
    QWidget* window = controlView.window();
    // A view without a window counts as inactive and is dimmed.
    const bool key = window && window->isActiveWindow();
    // The appearance of the window the button is in, not the application's.
    const bool dark = platform::ui::isDarkAppearance(&controlView);
    const Icon icon = iconForTool(m_tool, dark, state() != 0);
    c->saveGState();
    c->setAlpha(drawingOpacity(isEnabled(), key));
    // The icon and its darkening are composed in a layer of their own, so the blend further down
    // meets the icon's pixels and not the toolbar behind the button.
    c->beginTransparencyLayer();
    // The artwork is given the full frame and places itself, so the origin moves only afterwards;
    // moving it first would count the offset twice. The plain icon is given no frame and needs the
    // move beforehand. Both ways end with the origin at the frame's corner, which the darkening
    // fill relies on.
    if (icon.artwork) {
        DLLooksmith::drawToolbarIconInFlippedFrame(icon.artwork, frame);
        c->translateCTM(frame.origin.x, frame.origin.y);
    } else {
        c->translateCTM(frame.origin.x, frame.origin.y);
        if (!icon.drawing.isEmpty())
            DLChromeIcons::drawIcon(*c, icon.drawing, dark, icon.item, icon.secondary);
    }
    // Only the icon darkens: pressed a little, disabled a lot.
    if (isHighlighted() || !isEnabled()) {
        // Source-atop paints only where the icon already has pixels. A button that is both pressed
        // and disabled gets the disabled strength of 0.7.
        c->setBlendMode(platform::BlendMode::SourceAtop);
        c->setFillColor(Color::colorWithWhite(0, isEnabled() ? 0.2 : 0.7));
        c->fillRect(Rect(0, 0, frame.width(), frame.height()));
    }
    c->endTransparencyLayer();
    c->restoreGState();
}

DLToolbarButton::DLToolbarButton(const QString& tool, qint64 tag, const Rect& frame, QWidget* parent)
    : Control(frame, parent), m_tag(tag)
{
    setCell(std::make_unique<DLToolbarButtonCell>(tool));
}

DLToolbarButton::~DLToolbarButton()
{
    NRVNotificationCenter::removeObserver(m_observer);
}

DLToolbarButtonCell* DLToolbarButton::toolbarCell() const
{
    // The unchecked cast holds because the constructor installs a DLToolbarButtonCell; any cell
    // set later must be of that class too.
    return static_cast<DLToolbarButtonCell*>(cell());
}

void DLToolbarButton::setToolChangeSender(const platform::ObjectPtr& sender)
{
    // The old registration goes first, so the button follows one sender at a time. A null sender
    // just stops the following and leaves the current state as it is.
    NRVNotificationCenter::removeObserver(m_observer);
    if (sender)
        NRVNotificationCenter::addObserver(m_observer, QStringLiteral("DLCanvasViewToolDidChangeNotification"), sender,
                                           [this](const NRVNotification& n) { toolDidChange(n); });
}

void DLToolbarButton::toolDidChange(const NRVNotification& notification)
{
    if (m_tag == untrackedTag)
        return;
    const platform::Value key(QStringLiteral("tool"));
    // Without a tool in the notification there is nothing to compare, so the state stays.
    if (!notification.userInfo.contains(key))
        return;
    // A button with tag 3 turns on for tool 3 and off for any other tool.
    setState(notification.userInfo.value(key).toInteger() == m_tag ? 1 : 0);
}

void DLToolbarButton::mouseDown(platform::ui::Event& event)
{
    // The press is not passed to the base class here, so its tracking does not start alongside the
    // menu. A disabled menu button still takes the ordinary path.
    if (m_hasMenu && isEnabled()) {
        // The action opens a menu that tracks the mouse itself.
        sendAction();
        return;
    }
    Control::mouseDown(event);
}

void DLToolbarButton::changeEvent(QEvent* event)
{
    Control::changeEvent(event);
    // The opacity depends on whether the window is active, so a change of activation needs a
    // repaint.
    if (event->type() == QEvent::ActivationChange)
        update();
}
