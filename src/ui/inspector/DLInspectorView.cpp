/*
 * Draws the inspector's section views, headers and multi-line text, and links them to bindings and
 * to the panel. Hiding a section view also makes it inactive, and that change is reported to the
 * panel inside a begin and end refresh pair. Offset and box height, set from outside, let a view
 * draw its slice of a larger box. The text view holds typed text back until editing ends, then
 * writes it through its binding; a flag separates typing from text set by code.
 */
#include "ui/inspector/DLInspectorView.h"
#include "ui/inspector/DLInspectorCells.h"

#include "artwork/DLArtworkDrawing.h"
#include "artwork/DLLooksmith.h"
#include "artwork/DLLooksmithControlDrawing.h"
#include "foundation/NRVNotificationCenter.h"
#include "platform/Context.h"
#include "platform/ui/EventTracker.h"
#include "platform/ui/WidgetProperties.h"
#include "ui/inspector/DLInspectorViewController.h"

#include <QFocusEvent>
#include <QResizeEvent>

using platform::Rect;

DL_DEFINE_CLASS(DLInspectorView, [](auto& c) {
    using C = DLInspectorView;
    // A binding goes through setHidden(), so it changes the active state and the layout as well as
    // the visibility.
    c.property(
        "hidden", [](const C& o) { return platform::Value(o.isHidden()); },
        [](C& o, const platform::Value& v) { o.setHidden(v.toBool()); }, true);
})

DL_DEFINE_CLASS(DLInspectorTextView, [](auto& c) {
    using C = DLInspectorTextView;
    c.property("value", [](const C& o) { return o.value(); }, [](C& o, const platform::Value& v) { o.setValue(v); });
    platform::ui::defineEnabledAndHiddenProperties(c);
})

DLInspectorView::DLInspectorView(const Rect& frame, QWidget* parent) : View(frame, parent)
{
    m_desiredHeight = frame.size.height;
}

DLInspectorView::~DLInspectorView() = default;

void DLInspectorView::awakeFromNib()
{
    // Takes the frame again as it stands now, since the constructor only saw the frame passed to
    // it.
    m_desiredHeight = frame().size.height;
    m_isLastInBox = false;
}

void DLInspectorView::setIsActive(bool active)
{
    // Without this test, setting the same value again would ask the panel for a needless refresh.
    if (active == m_isActive)
        return;
    // The local copy makes sure that the panel that got the begin call also gets the matching end
    // call.
    DLInspectorViewController* panel = m_inspectorController;
    if (panel)
        panel->beginInspectorRefresh();
    // Changed inside the bracket, so the new value is in place when the refresh ends.
    m_isActive = active;
    if (panel)
        panel->endInspectorRefresh();
}

void DLInspectorView::setHidden(bool hidden)
{
    // Stored even without a parent, so that setVisible() can respect it once the view is put into
    // a panel.
    m_hidden = hidden;
    // Showing a widget that has no parent would open it as a window of its own.
    if (parentWidget())
        QWidget::setVisible(!hidden);
    setIsActive(!hidden);
}

void DLInspectorView::setVisible(bool visible)
{
    // Qt's show() ends up here with true, so showing the view cannot reveal one that was hidden by
    // setHidden().
    QWidget::setVisible(visible && !m_hidden);
}

Rect DLInspectorView::boxRect() const
{
    const Rect b = bounds();
    // The box reaches m_offset below this view, hence the negative origin. For the middle one of
    // three views of height 40, offset 40 and box height 120 give y from -40 to 80, of which the
    // view covers 0 to 40.
    return Rect(b.origin.x, -m_offset, b.size.width, m_boxHeight);
}

void DLInspectorView::drawRect(const Rect&)
{
    DLLooksmith::drawInspectorBoxWithFrame(boxRect());
}

void DLInspectorView::mouseDown(platform::ui::Event& event)
{
    // Posted first, so popovers are told to close wherever in the view the press lands.
    NRVNotificationCenter::postGlobalNotificationName(QStringLiteral("DLClosePopoversNotification"));
    const Rect b = bounds();
    const Rect leftHalf(b.origin.x, b.origin.y, b.size.width / 2, b.size.height);
    const platform::Point point = convertPointFromView(event.locationInWindow, nullptr);
    platform::ui::Control* button = m_clickDelegate;
    // The delegate is a QPointer and turns null when the button is destroyed; the press then gets
    // the default handling, as it does in the right half.
    if (!button || !leftHalf.containsPoint(point)) {
        View::mouseDown(event);
        return;
    }
    DLInspectorPressButtonUntilMouseUp(button, *this);
}

// ---- header pieces ----------------------------------------------------------------------

DLInspectorCollapseHeader::DLInspectorCollapseHeader(const Rect& frame, QWidget* parent) : Control(frame, parent) {}

void DLInspectorCollapseHeader::drawRect(const Rect&)
{
    // Highlighted while the mouse is down; pressed while the box is on. The
    // header's picture counts y downwards, as buttons do: its triangle is
    // mirrored into this upright view (an open box's points down, level with
    // the title), and its title is drawn upright where the picture puts it.
    const Rect b = bounds();
    const bool highlighted = cell()->isHighlighted();
    const bool open = state() == platform::ui::ControlState::On;
    // The title is passed empty here because this drawing is flipped; the label call below draws
    // it the right way up.
    dlcontrols::drawUpright(b, true, [&](const Rect& frame) {
        DLLooksmith::drawInspectorCollapseHeaderWithFrame(frame, QString(), highlighted, open);
    });
    DLLooksmith::drawInspectorHeaderLabelWithFrame(
        Rect(b.origin.x + kDLInspectorCollapseTitleLeft, b.origin.y,
             DLArtworkFraction(b.size.width - kDLInspectorCollapseTitleLeft, 0.98734), b.size.height),
        cell()->title());
}

DLInspectorHeaderLabel::DLInspectorHeaderLabel(const QString& title, const Rect& frame, QWidget* parent)
    : View(frame, parent), m_title(title)
{
}

void DLInspectorHeaderLabel::drawRect(const Rect&)
{
    DLLooksmith::drawInspectorHeaderLabelWithFrame(bounds(), m_title);
}

// ---- multi-line text ----------------------------------------------------------------------

DLInspectorTextView::DLInspectorTextView(QWidget* parent) : QPlainTextEdit(parent)
{
    const platform::RGBA ink = DLLooksmith::staticTextColor().srgbComponents();
    QPalette palette = this->palette();
    // Only the three colour parts are taken over, so the text is drawn fully opaque.
    palette.setColor(QPalette::Text, QColor::fromRgbF(float(ink.red), float(ink.green), float(ink.blue)));
    setPalette(palette);
    setFrameShape(QFrame::NoFrame);
    // Return starts a new line; Tab moves on, ending the edit.
    setTabChangesFocus(true);
    // This signal also fires when code replaces the text, so setValue() has to clear the flag
    // afterwards.
    connect(this, &QPlainTextEdit::textChanged, this, [this] { m_edited = true; });
}

DLInspectorTextView::~DLInspectorTextView() = default;

void DLInspectorTextView::setValue(const platform::Value& value)
{
    m_value = value;
    setPlaceholderText(QString());
    const QString text = value.isNull() || value.isMarker() ? QString() : value.toString();
    // Setting the same text again would throw away the cursor position and the undo steps.
    if (toPlainText() != text)
        setPlainText(text);
    // Must come after setPlainText(), whose change signal has just set the flag; otherwise a
    // loaded value would be written back as an edit.
    m_edited = false;
}

bool DLInspectorTextView::takeValueForBinding(const QString& binding, const platform::Value& value,
                                              const platform::BindingValueInfo& info)
{
    // Only markers for "value" that come without a placeholder of their own are taken; for the
    // rest the method answers false and changes nothing.
    if (binding != QLatin1String("value") || !info.isMarker() || info.isPlaceholder)
        return false;
    (void)value;
    // Has to run before the placeholder is set, because setValue() clears it.
    setValue(platform::Value());
    setPlaceholderText(info.marker == platform::Value::Type::MultipleValues ? QStringLiteral("Multiple")
                       : info.marker == platform::Value::Type::NoSelection  ? QStringLiteral("No Selection")
                                                                            : QStringLiteral("N/A"));
    return true;
}

void DLInspectorTextView::textDidEndEditing()
{
    // Without typing nothing is written, so passing through a field that shows "Multiple" does not
    // overwrite the differing texts with an empty one.
    if (m_edited) {
        // Cleared before the write, so that a further end of editing during it does not write the
        // text a second time.
        m_edited = false;
        m_value = platform::Value(toPlainText());
        platform::applyBindingValue(this, QStringLiteral("value"), m_value);
    }
    // The typing steps end with the edit: undo reaches the document's steps.
    document()->clearUndoRedoStacks();
}

void DLInspectorTextView::focusOutEvent(QFocusEvent* event)
{
    QPlainTextEdit::focusOutEvent(event);
    // The view's own context menu leaves the edit going.
    if (event->reason() != Qt::PopupFocusReason)
        textDidEndEditing();
}

DLInspectorTextScrollView::DLInspectorTextScrollView(const Rect& frame, QWidget* parent)
    : View(frame, parent), m_textView(new DLInspectorTextView(this))
{
    // Leaves one point free on each side for the border: a frame of 200 by 80 gives a text view of
    // 198 by 78.
    m_textView->setGeometry(rect().adjusted(1, 1, -1, -1));
}

void DLInspectorTextScrollView::resizeEvent(QResizeEvent* event)
{
    View::resizeEvent(event);
    m_textView->setGeometry(rect().adjusted(1, 1, -1, -1));
}

void DLInspectorTextScrollView::drawRect(const Rect&)
{
    auto* context = platform::Context::current();
    if (!context)
        return;
    // Saving and restoring keeps the stroke colour and line width from leaking into later drawing.
    context->saveGState();
    context->setStrokeColor(DLLooksmith::borderColor());
    context->setLineWidth(1);
    const Rect b = bounds();
    // A line is centred on its path, so the half-point inset makes it fill exactly the outermost
    // point that the text view leaves free.
    context->strokeRect(Rect(b.origin.x + 0.5, b.origin.y + 0.5, b.size.width - 1, b.size.height - 1));
    context->restoreGState();
}
