/*
 * Measures, draws and drags a number in a small box. A press enters a private event loop in
 * mouseDown, and each step there goes through setValue, which refits the frame to the text, before
 * the action is sent. Measuring and drawing share string() and layoutOf, so the box fits what is
 * painted. The field in a drag is kept in one file-wide pointer, which drawRect of the other
 * fields reads to hold back their hover tint.
 */
#include "ui/sidebar/DLTableEditableTextField.h"

#include "artwork/DLIcons.h"
#include "artwork/DLLooksmith.h"
#include "platform/BezierPath.h"
#include "platform/Context.h"
#include "platform/Font.h"
#include "platform/TextLayout.h"
#include "platform/ui/EventTracker.h"
#include "platform/ui/TableView.h"

#include <algorithm>
#include <cmath>

using platform::Color;
using platform::Context;
using platform::Point;
using platform::Rect;
using platform::Size;
using platform::ui::Event;
using platform::ui::EventType;

namespace {
QPointer<DLTableEditableTextField> s_fieldBeingDragged;

// Used for measuring as well as drawing: a change of font or size here also changes the widths
// that setValue gives the fields.
platform::TextLayout layoutOf(const QString& text, const Color& color)
{
    platform::ParagraphStyle style;
    style.alignment = platform::TextAlignment::Center;
    style.lineBreakMode = platform::LineBreakMode::Clipping;
    return platform::TextLayout(text, platform::Font::systemFont(10), color, style, 0);
}

// Nearest whole number, halves away from zero.
double roundHalfAway(double v) { return std::round(v); }
} // namespace

DLTableEditableTextField::DLTableEditableTextField(const Rect& frame, QWidget* parent) : View(frame, parent) {}

DLTableEditableTextField::~DLTableEditableTextField()
{
    // The QPointer would become null by itself only in the base class's destructor; clearing it
    // here keeps fieldBeingDragged() from returning a half-destroyed field.
    if (s_fieldBeingDragged == this)
        s_fieldBeingDragged = nullptr;
}

DLTableEditableTextField* DLTableEditableTextField::fieldBeingDragged() { return s_fieldBeingDragged; }

void DLTableEditableTextField::setIsEditable(bool editable)
{
    m_isEditable = editable;
    // The resize cursor depends on the flag just changed, so the cursor areas must be renewed as
    // well as the picture.
    invalidateCursorRects();
    update();
}

Color DLTableEditableTextField::textColorForEditable(bool editable)
{
    if (!editable)
        return DLLooksmith::staticTextColor();
    // The blend may yield no colour; the plain connection colour then takes its place.
    return DLLooksmith::connectionColor()
        .blendedColorWithFraction(0.5, DLLooksmith::staticTextColor())
        .value_or(DLLooksmith::connectionColor());
}

Color DLTableEditableTextField::borderColorForEditable(bool editable)
{
    if (!editable)
        return Color::colorWithHue(0, 0, 0.463, 0.342);
    return textColorForEditable(true).colorWithAlphaComponent(0.7);
}

QString DLTableEditableTextField::string() const
{
    QString text;
    if (!std::isfinite(m_value)) {
        // QString::number would write "inf" or "nan" here. The suffix is still added to these
        // texts.
        text = std::isnan(m_value) ? QStringLiteral("NaN") : (m_value > 0 ? QStringLiteral("∞") : QStringLiteral("-∞"));
    } else {
        // A minimum above the maximum wins, and no more than 15 decimals are written.
        const unsigned maxDigits = std::max(m_minFractionDigits, m_maxFractionDigits);
        // QString::number is locale-free: always a point, never a grouping separator.
        text = QString::number(m_value, 'f', int(std::min(maxDigits, 15u)));
        // With no decimals there is no point, and the loop below would eat the zeros of a whole
        // number such as 100.
        if (maxDigits > 0) {
            const qsizetype point = text.indexOf(QLatin1Char('.'));
            qsizetype keep = text.size();
            // With 0 to 2 digits, 2.5 is first "2.50" and loses one zero; 3 is first "3.00", loses
            // both zeros and then the point.
            while (keep - point - 1 > qsizetype(m_minFractionDigits) && text[keep - 1] == QLatin1Char('0'))
                --keep;
            if (keep - point - 1 == 0)
                --keep;  // no decimals left: drop the point
            text.truncate(keep);
        }
        // With two decimals, -0.001 has become "-0" by now; the sign is dropped and "0" remains.
        if (text.startsWith(QLatin1Char('-')) && text.toDouble() == 0)
            text.remove(0, 1);  // "-0"
    }
    return text + m_suffix;
}

Size DLTableEditableTextField::preferredSize() const
{
    const double textWidth = layoutOf(string(), textColorForEditable(m_isEditable)).usedRect().width();
    return Size(std::max(m_minWidth, std::ceil(textWidth + 8)), 16);
}

// Stores the value as given: limits are applied by the drag loop, and the action is not sent from
// here, so a caller may set a value without an echo.
void DLTableEditableTextField::setValue(double value)
{
    m_value = value;
    // The partner is only measured here; its own frame stays as it is.
    const double w = std::max(preferredSize().width,
                              m_syncWidthTextField ? m_syncWidthTextField->preferredSize().width : 0.0);
    const Rect f = frame();
    const double d = w - f.width();
    if (d != 0) {
        // A field at x 100, 40 wide, whose text needs 52 gives d = 12: it moves to x 88 and its
        // right edge stays at 140. The left neighbour shifts by the same 12 and keeps its width.
        setFrame(Rect(f.minX() - d, f.minY(), f.width() + d, f.height()));
        if (m_leftTextField) {
            const Rect l = m_leftTextField->frame();
            m_leftTextField->setFrameOrigin(Point(l.minX() - d, l.minY()));
        }
    }
    update();
}

platform::ui::TableView* DLTableEditableTextField::enclosingTableView() const
{
    // The search starts at the parent and climbs; a field outside a table gets null, which the
    // callers test for.
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* table = qobject_cast<platform::ui::TableView*>(w))
            return table;
    return nullptr;
}

void DLTableEditableTextField::resetCursorRects()
{
    if (m_isEditable)
        addCursorRect(bounds(), DLIcons::cursorResizeWithAngle(0));
}

void DLTableEditableTextField::doubleClick(Event& event)
{
    if (platform::ui::TableView* table = enclosingTableView())
        table->mouseDown(event);
}

void DLTableEditableTextField::mouseDown(Event& event)
{
    if (event.clickCount >= 2) {
        doubleClick(event);
        return;
    }
    Point anchor = event.locationInWindow;
    Point last = anchor;
    // A field that cannot be edited skips the loop, so last still equals anchor and the press
    // counts as a click at once.
    if (m_isEditable) {
        const double start = m_value;
        m_isBeingEdited = true;
        s_fieldBeingDragged = this;
        // The action may delete this field; the guard tells the loop so before it touches a member
        // again.
        QPointer<DLTableEditableTextField> self(this);
        {
            // The tracker lives in its own block, so it is gone before the drag state is reset.
            platform::ui::EventTracker tracker(window(), platform::ui::EventMask::LeftMouseDragged
                                                             | platform::ui::EventMask::LeftMouseUp);
            bool started = false;
            for (;;) {
                const Event next = tracker.next();
                last = next.locationInWindow;
                if (next.type == EventType::LeftMouseUp)
                    break;
                const double y = last.y;
                if (!started) {
                    // Up to 10 points either way nothing happens. Passing that limit moves the
                    // anchor to the present point, so the value starts from where it was instead
                    // of jumping by the distance already covered.
                    if (std::abs(y - anchor.y) <= 10)
                        continue;
                    started = true;
                    anchor = last;
                }
                // The distance is taken from the anchor and added to the value at the press, not
                // to the last one, so rounding does not add up and dragging back restores the
                // start value.
                const double dy = y - anchor.y;
                double delta;
                // One infinite limit is enough for whole steps. With limits 0 and 2 and a length
                // of 100, dy = 33 gives 2 * 33 / 100 = 0.66. A length of zero or less counts as
                // 100.
                if (std::isinf(m_min) || std::isinf(m_max))
                    delta = roundHalfAway(dy);
                else
                    delta = roundHalfAway((m_max - m_min) * dy / (m_sliderLength > 0 ? m_sliderLength : 100) * 1000)
                        / 1000;
                // A finite limit holds even when the other is infinite. std::clamp requires that
                // min does not exceed max.
                setValue(std::clamp(start + delta, m_min, m_max));
                if (m_action)
                    m_action(*this);
                if (!self)
                    return;
            }
        }
        m_isBeingEdited = false;
        s_fieldBeingDragged = nullptr;
        update();
    }
    // A press that wobbles by a few points without starting a drag is neither an edit nor a click.
    if (std::abs(last.x - anchor.x) <= 0.001 && std::abs(last.y - anchor.y) <= 0.001) {
        if (platform::ui::TableView* table = enclosingTableView()) {
            const qsizetype row = table->rowAtPoint(table->convertPointFromView(last, nullptr));
            if (row >= 0)
                table->selectRowIndexes(platform::IndexSet{row}, false);
            // The table takes the focus even when no row lies under the point.
            table->setFocus(Qt::MouseFocusReason);
        }
    }
}

void DLTableEditableTextField::mouseEntered(Event&)
{
    if (m_isEditable)
        update();
}

void DLTableEditableTextField::mouseExited(Event&)
{
    if (m_isEditable)
        update();
}

void DLTableEditableTextField::mouseMoved(Event&)
{
    // The end of a drag repaints only the dragged field; a move over another one brings its tint
    // back.
    if (m_isEditable)
        update();
}

void DLTableEditableTextField::drawRect(const Rect&)
{
    Context* c = Context::current();
    if (!c)
        return;
    const Rect b = bounds();
    Color fill = Color::colorWithWhite(1, 0.5);
    // The dragged field keeps its tint when the pointer leaves it, while hovering counts for no
    // field until the drag is over.
    const bool hovered = underMouse() && !s_fieldBeingDragged;
    if (m_isEditable && (hovered || s_fieldBeingDragged == this))
        fill = DLLooksmith::connectionColor().colorWithAlphaComponent(0.1);
    const Color border = borderColorForEditable(m_isEditable);

    // The outline reaches past the joined sides, so their corners fall outside.
    Rect o = b.insetBy(0.5, 0.5);
    // Here y grows upwards: a top field stretches towards minY, where its lower neighbour lies. A
    // left field 40 wide has its outline's right edge at 49.5 instead of 39.5.
    if (m_style & Top)
        o = Rect(o.minX(), o.minY() - 10, o.width(), o.height() + 10);
    if (m_style & Bottom)
        o = Rect(o.minX(), o.minY(), o.width(), o.height() + 10);
    if (m_style & Left)
        o = Rect(o.minX(), o.minY(), o.width() + 10, o.height());
    if (m_style & Right)
        o = Rect(o.minX() - 10, o.minY(), o.width() + 10, o.height());
    c->saveGState();
    c->setStrokeColor(border);
    c->setLineWidth(1);
    c->strokePath(platform::BezierPath::bezierPathWithRoundedRect(o, 3.5, 3.5));
    c->restoreGState();

    Rect clip = b;
    // The fill stays one point inside the border but runs up to a joined side. For a left field 40
    // wide the clip ends at 40; a right field's starts at 1, leaving room for the joint line.
    if (m_style & Left)
        clip = Rect(clip.minX(), clip.minY(), clip.width() + 1, clip.height());
    if (m_style & Top)
        clip = Rect(clip.minX(), clip.minY(), clip.width(), clip.height() + 1);
    clip = clip.insetBy(1, 1);
    if (m_style & Top)
        clip = Rect(clip.minX(), clip.minY() - 1, clip.width(), clip.height());
    c->saveGState();
    c->clipToRect(clip);
    c->setFillColor(fill);
    c->fillPath(platform::BezierPath::bezierPathWithRoundedRect(o.insetBy(0.5, 0.5), 3, 3));
    c->restoreGState();

    c->saveGState();
    c->setStrokeColor(Color::colorWithWhite(0, 0.1));
    c->setLineWidth(1);
    // Bottom and right fields draw the joint, so a shared edge gets one line and not two.
    if (m_style & Bottom) {
        platform::BezierPath line;
        line.moveToPoint(Point(b.minX() + ((m_style & Left) ? 1 : 0), b.maxY() - 0.5));
        line.lineToPoint(Point(b.maxX() - ((m_style & Right) ? 1 : 0), b.maxY() - 0.5));
        c->strokePath(line);
    }
    if (m_style & Right) {
        // The line is translucent, so overlaps would show darker. It leaves out the outer border
        // and the row of the horizontal joint, but a top right field starts at 0 to meet the joint
        // below.
        const double v = (m_style & Bottom) ? 1 : ((m_style & Top) ? 0 : 1);
        platform::BezierPath line;
        line.moveToPoint(Point(b.minX() + 0.5, b.minY() + v));
        line.lineToPoint(Point(b.minX() + 0.5, b.maxY() - 1));
        c->strokePath(line);
    }
    c->restoreGState();

    c->saveGState();
    if (!m_isEditable)
        c->setAlpha(0.6);
    // The text's top lies at 14, or at 13 in a top field.
    const Rect text(0, (m_style & Top) ? -5 : -4, b.width(), 18);
    const platform::TextLayout layout = layoutOf(string(), textColorForEditable(m_isEditable));
    // Centred across the width, hanging from the text rectangle's top.
    const double w = layout.usedRect().width();
    drawText(layout, Point(text.minX() + (text.width() - w) / 2, text.maxY()));
    c->restoreGState();
}
