/*
 * Draws the field, turns pointer, key and touch-bar input into steps of its number, and writes the
 * results to the object bound to "value". Keys and the touch bar change the text first and then
 * send the number read back from it, while a drag leaves the text alone and writes a number worked
 * out from the value at the press. Both paths end in writeToModel, which does nothing without a
 * bound object. Press, move and release share the drag state, and moves and releases without a
 * tracked press go to the base class. Focus and hover together decide whether the stepper shows.
 */
#include "ui/inspector/DLTextField.h"

#include "artwork/DLLooksmith.h"
#include "platform/Binding.h"
#include "platform/Bitmap.h"
#include "platform/Context.h"
#include "platform/NumberFormatter.h"
#include "platform/QImageBitmap.h"
#include "platform/ui/MenuAdapter.h"
#include "platform/ui/TouchBar.h"

#include <QFontMetricsF>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPalette>
#include <QPainter>
#include <QPointer>

#include <cmath>

using platform::Value;

namespace {

constexpr double kLabelInset = 14;
constexpr double kMinimumValueWidth = 10;
constexpr double kDragThreshold = 5;

// The unit label's font: the small control size.
QFont rightLabelFont()
{
    QFont font(QStringLiteral("HelveticaNeue"));
    font.setPointSizeF(11);
    return font;
}

} // namespace

DL_DEFINE_CLASS(DLTextField)

DLTextField::DLTextField(QWidget* parent) : platform::ui::TextField(parent)
{
    // Makes Qt repaint the field when the pointer enters or leaves; enterEvent and leaveEvent ask
    // for no repaint themselves.
    setAttribute(Qt::WA_Hover);
    // The artwork draws the field's face; the line edit draws only the text,
    // over a clear panel.
    setFrame(false);
    QPalette clearPanel = palette();
    clearPanel.setColor(QPalette::Base, Qt::transparent);
    setPalette(clearPanel);
}

DLTextField::~DLTextField() = default;

void DLTextField::setLabel(const QString& label)
{
    m_label = label;
    updateMargins();
}

void DLTextField::setRightLabel(const QString& label)
{
    m_rightLabel = label;
    if (hasFocus())
        clearFocus();  // ends the editing, which commits; the value area is laid out anew
    updateMargins();
}

QRectF DLTextField::frameForValue() const
{
    QRectF frame(0, 0, width(), height());
    if (!m_label.isEmpty()) {
        frame.setLeft(kLabelInset);
    }
    if (!m_rightLabel.isEmpty()) {
        const double labelWidth = std::ceil(QFontMetricsF(rightLabelFont()).horizontalAdvance(m_rightLabel));
        // Take both labels, a field 100 wide and a unit label 20.3 wide: the left edge at 14
        // leaves 86, the label takes 21, so the value area is 65 wide and ends at 79.
        frame.setWidth(std::max(kMinimumValueWidth, frame.width() - labelWidth));
    }
    return frame;
}

void DLTextField::updateMargins()
{
    const QRectF value = frameForValue();
    // The right margin is clamped because the value area's minimum width can reach beyond a narrow
    // field: 20 wide with both labels, it ends at 14 + 10 = 24, and the margin of -4 becomes 0.
    setTextMargins(int(std::lround(value.left())), 0, std::max(0, int(std::lround(width() - value.right()))), 0);
    update();
}

void DLTextField::resizeEvent(QResizeEvent* event)
{
    platform::ui::TextField::resizeEvent(event);
    updateMargins();
}

void DLTextField::paintEvent(QPaintEvent* event)
{
    // The face with both labels, drawn by the artwork (y up) at the screen's
    // scale, under the line edit's text.
    if (width() <= 0 || height() <= 0)
        return;
    const double scale = devicePixelRatioF() > 0 ? devicePixelRatioF() : 1;
    // Rounded up so that a fractional scale cuts no edge pixels: 101 points at 1.5 give 152
    // pixels.
    platform::Bitmap face(int(std::ceil(width() * scale)), int(std::ceil(height() * scale)), true);
    face.setColorSpace(platform::ColorSpace::SRGB);
    {
        auto context = platform::Context::bitmapContext(face, scale);
        platform::Context::Scope current(context.get());
        DLLooksmith::drawTextfieldWithFrame(platform::Rect(0, 0, width(), height()), m_label, m_rightLabel);
        context->finish();
    }
    {
        // The painter has a block of its own because a widget takes one active painter at a time;
        // it must end before the base class paints the text.
        QPainter painter(this);
        painter.drawImage(QRectF(0, 0, width(), height()), platform::qimageOverBitmap(face));
    }
    platform::ui::TextField::paintEvent(event);
}

// ---- stepper visibility ------------------------------------------------------

void DLTextField::enterEvent(QEnterEvent* event)
{
    platform::ui::TextField::enterEvent(event);
    // Recorded even while the field is disabled, since focusOutEvent reads it later.
    m_hovering = true;
    if (isEnabled())
        m_stepperVisible = true;
}

void DLTextField::leaveEvent(QEvent* event)
{
    platform::ui::TextField::leaveEvent(event);
    m_hovering = false;
    if (isEnabled() && !hasFocus())
        m_stepperVisible = false;
}

void DLTextField::focusInEvent(QFocusEvent* event)
{
    platform::ui::TextField::focusInEvent(event);
    if (isEnabled()) {
        m_stepperVisible = true;
        if (hasStepper())
            m_canRespond = true;
    }
}

void DLTextField::focusOutEvent(QFocusEvent* event)
{
    platform::ui::TextField::focusOutEvent(event);
    m_canRespond = false;
    // The end of editing hides the stepper unless the pointer is still over the field.
    m_stepperVisible = m_hovering;
}

void DLTextField::setHighlights(bool top, bool bottom)
{
    m_topHighlighted = top;
    m_bottomHighlighted = bottom;
    update();
}

// ---- dragging ------------------------------------------------------------------

void DLTextField::mousePressEvent(QMouseEvent* event)
{
    // A focused field or one without steps leaves the press to the base class, as ordinary text
    // input.
    if (!hasStepper() || hasFocus() || event->button() != Qt::LeftButton) {
        platform::ui::TextField::mousePressEvent(event);
        return;
    }
    // Not yet focused: the press may become a drag.
    m_tracking = true;
    m_dragged = false;
    m_startHeight = event->position().y();
    // The bound value is preferred to the text; the text is parsed only when that value is not a
    // number.
    m_startValue = value().isNumber() ? value().toDouble() : floatValue();
    setHighlights(true, true);
    event->accept();
}

void DLTextField::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_tracking) {
        platform::ui::TextField::mouseMoveEvent(event);
        return;
    }
    if (hasFocus())
        return;
    // Qt's y grows downwards, so an upward move gives a positive d. The distance is rounded before
    // the test, so 5.4 points still count as a click.
    const double d = std::round(m_startHeight - event->position().y());
    if (!m_dragged && std::abs(d) <= kDragThreshold)
        return;
    m_dragged = true;
    // Worked out from the press each time, not from the last move, so steps never add up. With a
    // start of 10 and an increment of 0.5, 6 points up writes 13, and coming back to 2 points
    // writes 11, because m_dragged stays set inside the threshold.
    writeToModel(double(float(m_startValue)) + d * m_increment, true);
    event->accept();
}

void DLTextField::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_tracking) {
        platform::ui::TextField::mouseReleaseEvent(event);
        return;
    }
    m_tracking = false;
    m_canRespond = true;
    if (!m_dragged && !hasFocus()) {
        // A click without a drag starts typing.
        setFocus(Qt::MouseFocusReason);
        selectAll();
    }
    // The flag was raised for the focus change above; it stays up only if the field really holds
    // the focus, so after a drag the next press can be a drag again.
    m_canRespond = hasFocus();
    setHighlights(false, false);
    event->accept();
}

// ---- keys and strip ----------------------------------------------------------------

void DLTextField::keyPressEvent(QKeyEvent* event)
{
    if (hasStepper()) {
        m_canRespond = true;
        const bool up = event->key() == Qt::Key_Up;
        const bool down = event->key() == Qt::Key_Down;
        if (up || down) {
            // Steps from the number now in the text, so typing that is not yet committed counts:
            // with an increment of 1, typing 12 and pressing Up gives 13.
            setFloatValue(floatValue() + (up ? m_increment : -m_increment));
            setHighlights(up, down);
            sendValueToModel();
            event->accept();
            return;
        }
    }
    platform::ui::TextField::keyPressEvent(event);
}

void DLTextField::keyReleaseEvent(QKeyEvent* event)
{
    platform::ui::TextField::keyReleaseEvent(event);
    if (hasStepper())
        setHighlights(false, false);
    m_canRespond = hasFocus() && hasStepper();
}

void DLTextField::touchBarStepperTapped(int segment)
{
    if (!hasStepper())
        return;
    if (segment == 0)
        setFloatValue(floatValue() - m_increment);
    else if (segment == 1)
        setFloatValue(floatValue() + m_increment);
    sendValueToModel();
}

void DLTextField::touchBarInsertOperator(const QString& op)
{
    // Inserting replaces a selection. With "12" wholly selected, moving to the end first drops the
    // selection, and plus gives "12+" instead of "+".
    if (selectionStart() == 0 && selectedText() == text())
        end(false);  // append rather than replace the whole text
    insert(op);
}

QStringList DLTextField::touchBarOperatorImageNames()
{
    return {QStringLiteral("imageOfTouchBarPlusOperator"), QStringLiteral("imageOfTouchBarMinusOperator"),
            QStringLiteral("imageOfTouchBarMultiplyOperator"), QStringLiteral("imageOfTouchBarDivideOperator")};
}

std::shared_ptr<platform::ui::TouchBar> DLTextField::touchBar()
{
    if (!hasStepper())
        return nullptr;
    // Built once and kept. The stepper test comes first, so a field whose increment has dropped to
    // 0 offers no strip even when one was built.
    if (m_touchBar)
        return m_touchBar;
    using platform::ui::ControlTouchBarItem;
    auto bar = std::make_shared<platform::ui::TouchBar>();
    // The strip is shared and may outlive the field, so its actions hold a guarded pointer that
    // turns null when the field is destroyed.
    QPointer<DLTextField> field(this);
    auto* stepper = new platform::ui::TouchBarSegmentedControl(2);
    stepper->setLabel(QStringLiteral("\u2212"), 0);
    stepper->setLabel(QStringLiteral("+"), 1);
    stepper->setAction([field](platform::ui::TouchBarSegmentedControl& sender) {
        if (field)
            field->touchBarStepperTapped(sender.selectedSegment());
        // A stepper has no lasting choice.
        sender.setSelectedSegment(-1);
    });
    bar->addTemplateItem(std::make_shared<ControlTouchBarItem>(QStringLiteral("stepper"), stepper));
    // The operators the field's expressions understand, in the strip's order.
    const QStringList identifiers{QStringLiteral("plus"), QStringLiteral("minus"), QStringLiteral("multiply"),
                                  QStringLiteral("divide")};
    const QStringList typed{QStringLiteral("+"), QStringLiteral("-"), QStringLiteral("*"), QStringLiteral("/")};
    const QStringList shown{QStringLiteral("+"), QStringLiteral("\u2212"), QStringLiteral("\u00d7"),
                            QStringLiteral("\u00f7")};
    // The lists are read with one index, so identifiers, typed, shown and images must keep the
    // same length and order.
    const QStringList images = touchBarOperatorImageNames();
    for (qsizetype i = 0; i < identifiers.size(); ++i) {
        auto* button = new platform::ui::TouchBarButton();
        // The artwork's picture where the icon set has it, else the sign.
        if (!platform::ui::iconForName(images[i]).isNull())
            button->setImageName(images[i]);
        else
            button->setTitle(shown[i]);
        button->setAction([field, op = typed[i]](platform::ui::TouchBarButton&) {
            if (field)
                field->touchBarInsertOperator(op);
        });
        bar->addTemplateItem(std::make_shared<ControlTouchBarItem>(identifiers[i], button));
    }
    bar->setDefaultItemIdentifiers(QStringList{QStringLiteral("stepper")} + identifiers);
    m_touchBar = std::move(bar);
    return m_touchBar;
}

// ---- the model -------------------------------------------------------------------

double DLTextField::floatValue() const
{
    if (auto f = formatter()) {
        Value parsed;
        if (f->getObjectValue(&parsed, text(), nullptr) && parsed.isNumber())
            return double(float(parsed.toDouble()));
    }
    // Reached without a formatter, or when the formatter cannot read the text as a number.
    return double(float(Value(text()).toDouble()));
}

void DLTextField::setFloatValue(double number)
{
    // Narrowed to single precision, as floatValue() does, so writing and reading agree on the
    // precision.
    const double single = double(float(number));
    if (auto f = formatter())
        setText(f->stringForObjectValue(Value(single)));
    else
        setText(formattedNumber(single, fractionDigits()));
    showStartUnlessEdited();
}

void DLTextField::sendValueToModel()
{
    writeToModel(floatValue(), false);
}

void DLTextField::writeToModel(double number, bool throughFormatter)
{
    const auto info = platform::infoForBinding(this, QStringLiteral("value"));
    if (!info || !info->observedObject)
        return;
    Value written(number);
    // A step is made in the units the field shows; the transformer turns it back into the model's
    // units.
    if (info->valueTransformer)
        written = Value(double(float(info->valueTransformer->reverseTransformedValue(written).toDouble())));
    if (throughFormatter) {
        if (auto f = formatter()) {
            Value parsed;
            // Formatting and parsing again gives the number the formatter would accept. If parsing
            // fails, the number is written as it was.
            if (f->getObjectValue(&parsed, f->stringForObjectValue(written), nullptr) && parsed.isNumber())
                written = parsed;
        }
    }
    platform::setValueForBindingKeyPath(info->observedObject, info->observedKeyPath, written);
}
