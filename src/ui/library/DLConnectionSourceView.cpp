#include "ui/library/DLConnectionSourceView.h"

#include "artwork/DLLooksmith.h"
#include "platform/BezierPath.h"
#include "platform/Context.h"

using platform::Rect;

DLConnectionSourceView::DLConnectionSourceView(const Rect& frame, QWidget* parent) : View(frame, parent) {}

void DLConnectionSourceView::drawRect(const Rect&) { DLConnectionSourceCell::drawConnectionDot(bounds(), true, false); }

DLConnectionSourceCell::DLConnectionSourceCell(const std::shared_ptr<DLLibraryItem>& item,
                                               const std::shared_ptr<DLDocument>& document)
    : m_item(item), m_document(document)
{
}

std::unique_ptr<platform::ui::Cell> DLConnectionSourceCell::copy() const
{
    return std::make_unique<DLConnectionSourceCell>(*this);
}

void DLConnectionSourceCell::drawWithFrame(const Rect& frame, platform::ui::View&)
{
    drawConnectionDot(frame, m_isConnected, m_isHovered || m_isSelected);
}

void DLConnectionSourceCell::drawConnectionDot(const Rect& frame, bool connected, bool highlighted)
{
    platform::Context* c = platform::Context::current();
    if (!c)
        return;
    const double d = 6;
    const Rect dot(frame.midX() - d / 2, frame.midY() - d / 2, d, d);
    const auto path = platform::BezierPath::bezierPathWithOvalInRect(dot);
    c->saveGState();
    const platform::Color& ink = connected ? DLLooksmith::connectedColor() : DLLooksmith::disconnectedColor();
    if (connected || highlighted) {
        c->setFillColor(ink);
        c->fillPath(path);
    }
    c->setStrokeColor(ink);
    c->setLineWidth(1);
    c->strokePath(path);
    c->restoreGState();
}
