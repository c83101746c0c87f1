#include "ui/sidebar/DLOverlayWindow.h"

#include <algorithm>

using platform::Point;
using platform::Rect;
using platform::ui::View;

DLOverlayWindowView::DLOverlayWindowView(View* host, QWidget* parent) : View(Rect(0, 0, 100, 100), parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAcceptsHitTesting(false);
    setHostView(host);
}

void DLOverlayWindowView::setHostView(View* host)
{
    m_host = host;
    setFlipped(host && host->isFlipped());
}

bool DLOverlayWindowView::isFlipped() const { return m_host ? m_host->isFlipped() : false; }

void DLOverlayWindowView::drawRect(const Rect&)
{
    if (auto* host = dynamic_cast<DLOverlayWindowHostView*>(m_host.data()))
        host->drawOverlayWindow();
}

DLOverlayWindow::DLOverlayWindow(View* host)
{
    QWidget* window = host ? host->window() : nullptr;
    m_view = new DLOverlayWindowView(host, window);
    m_view->hide();
}

DLOverlayWindow::~DLOverlayWindow() { delete m_view.data(); }

View* DLOverlayWindow::hostView() const { return m_view ? m_view->hostView() : nullptr; }

bool DLOverlayWindow::isVisible() const { return m_view && !m_view->isHidden(); }

void DLOverlayWindow::orderOut()
{
    if (m_view)
        m_view->hide();
}

void DLOverlayWindow::refreshOverlay()
{
    View* host = hostView();
    auto* source = dynamic_cast<DLOverlayWindowHostView*>(host);
    QWidget* window = m_view ? m_view->parentWidget() : nullptr;
    if (!source || !window)
        return;
    // R in the host's space; F the same in window coordinates (y up).
    const Rect r = source->overlayWindowRect();
    const Rect f = host->convertRectToView(r, nullptr);
    // What lies above the content's top is cut off; the drawing stays put.
    const double excess = std::max(0.0, f.maxY() - double(window->height()));
    const Rect shown(f.minX(), f.minY(), f.width(), std::max(0.0, f.height() - excess));
    m_frameInWindow = shown;
    // The layer's frame in its parent's space.
    Rect frame;
    if (auto* content = qobject_cast<View*>(window))
        frame = content->convertRectFromView(shown, nullptr);
    else
        frame = Rect(shown.minX(), double(window->height()) - shown.maxY(), shown.width(), shown.height());
    m_view->setHostView(host);
    m_view->setFrame(frame);
    // The layer's bounds are the part of R it shows, in the host's space.
    m_view->setBoundsOrigin(host->isFlipped() ? Point{r.minX(), r.minY() + excess} : Point{r.minX(), r.minY()});
    m_view->setNeedsDisplay();
    if (m_view->isHidden()) {
        m_view->show();
        m_view->raise();
    }
}
