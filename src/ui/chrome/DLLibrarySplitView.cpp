/*
 * The split view is its own delegate, so the limits, the collapsing and the resizing of its panes
 * are decided here. Changes of scroll-bar style travel as a global notification, on which each
 * instance moves its inspector divider. The collapsed flag follows the layout: toggling only moves
 * a divider, and the resize callback then compares, stores and posts.
 */
#include "ui/chrome/DLLibrarySplitView.h"

#include "artwork/DLLooksmith.h"
#include "platform/Context.h"

#include <QApplication>
#include <QEvent>
#include <QStyle>

using platform::Rect;

const QString DLLibrarySplitView::scrollerStyleDidChangeNotification =
    QStringLiteral("DLPreferredScrollerStyleDidChangeNotification");

DLLibrarySplitView::DLLibrarySplitView(const Rect& frame, QWidget* parent)
    : SplitView(frame, parent), m_objectKey(platform::nextObjectKey())
{
    setVertical(true);
    setDelegate(this);
    NRVNotificationCenter::addGlobalObserver(m_observer, scrollerStyleDidChangeNotification,
                                             [this](const NRVNotification&) { scrollerSettingsDidChange(); });
}

DLLibrarySplitView::~DLLibrarySplitView()
{
    // Both registrations lead back into this object, so they end while its members still exist.
    NRVNotificationCenter::removeObserver(m_observer);
    setDelegate(nullptr);
}

double DLLibrarySplitView::inspectorPartWidth() const
{
    const QStyle* s = style() ? style() : QApplication::style();
    const int scroller = s ? s->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this) : 0;
    // With a scroll-bar extent of 15 this gives 275; a negative extent counts as 0.
    return inspectorBaseWidth + std::max(0, scroller);
}

void DLLibrarySplitView::scrollerSettingsDidChange()
{
    // Divider 1 exists only from three panes on. In a view 1000 wide with a 275 inspector it goes
    // to 725.
    if (numberOfDividers() < 2)
        return;
    setPosition(bounds().width() - inspectorPartWidth(), 1);
}

void DLLibrarySplitView::toggleLibraryPart()
{
    if (isLibraryPartUnavailable())
        return;
    // The flag is left alone here; splitViewDidResizeSubviews updates it once the pane has really
    // collapsed or opened.
    setPosition(m_libraryCollapsed ? libraryOpenedWidth : 0, 0);
}

platform::Color DLLibrarySplitView::dividerColor() const
{
    return DLLooksmith::lightSeparatorColor();
}

void DLLibrarySplitView::drawDividerInRect(const Rect& rect)
{
    platform::Context* c = platform::Context::current();
    if (!c)
        return;
    // The top stretch lines up with the darker toolbar heads of the panes.
    const double head = std::min(26.0, rect.height());
    c->setFillColor(DLLooksmith::darkerSeparatorColor());
    c->fillRect(Rect(rect.origin.x, rect.origin.y, rect.width(), head));
    c->setFillColor(DLLooksmith::lightSeparatorColor());
    // At a height of 100 this part starts 26 in and is 74 high; at 20 the head takes everything
    // and 0 is left.
    c->fillRect(Rect(rect.origin.x, rect.origin.y + head, rect.width(), rect.height() - head));
}

void DLLibrarySplitView::changeEvent(QEvent* event)
{
    SplitView::changeEvent(event);
    // Another style can have another scroll-bar extent. The post is global, so one view's event
    // reaches the others too.
    if (event->type() == QEvent::StyleChange)
        NRVNotificationCenter::postGlobalNotificationName(scrollerStyleDidChangeNotification);
}

double DLLibrarySplitView::constrainMinCoordinate(platform::ui::SplitView&, double, qsizetype dividerIndex)
{
    const double width = bounds().width();
    switch (dividerIndex) {
    case 0:
        return libraryMinimumWidth;
    // For divider 1 this equals the value in constrainMaxCoordinate, so its range is a single
    // point and the inspector keeps its width.
    case 1:
    case 2:
        return width - inspectorPartWidth();
    default:
        return 0;
    }
}

double DLLibrarySplitView::constrainMaxCoordinate(platform::ui::SplitView&, double, qsizetype dividerIndex)
{
    const double width = bounds().width();
    switch (dividerIndex) {
    case 0:
        return libraryMaximumWidth;
    case 1:
        return width - inspectorPartWidth();
    default:
        return width;
    }
}

bool DLLibrarySplitView::canCollapseSubview(platform::ui::SplitView&, platform::ui::View* subview)
{
    const auto views = subviews();
    return !views.empty() && subview == views.front();
}

bool DLLibrarySplitView::shouldAdjustSizeOfSubview(platform::ui::SplitView&, platform::ui::View* subview)
{
    const auto views = subviews();
    // The outer panes keep their widths, which leaves the middle one to take up the change; the
    // size check covers views with fewer panes.
    for (std::size_t k : {std::size_t(0), std::size_t(2)})
        if (k < views.size() && views[k] == subview)
            return false;
    return true;
}

Rect DLLibrarySplitView::effectiveRectForDrawnRect(platform::ui::SplitView&, const Rect&, const Rect& drawnRect,
                                                   qsizetype dividerIndex)
{
    // An empty rectangle leaves the other dividers nothing to grab.
    return dividerIndex == 0 ? drawnRect : Rect();
}

void DLLibrarySplitView::splitViewDidResizeSubviews(platform::ui::SplitView&)
{
    if (isLibraryPartUnavailable())
        return;
    const bool collapsed = isSubviewCollapsed(subviews().front());
    // Most resizes leave the state as it was, and only a real change may be posted.
    if (collapsed == m_libraryCollapsed)
        return;
    // Stored before posting, so an observer that asks isLibraryPartCollapsed() gets the new state.
    m_libraryCollapsed = collapsed;
    NRVNotificationCenter::postNotificationName(QStringLiteral("DLLibrarySplitViewCollapseStatusDidChange"),
                                                m_objectKey);
}
