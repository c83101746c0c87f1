// The variable editor's touch-bar strip: step buttons and the value for
// numbers, a slider with step accessories for percents and fractions and
// another for angles, a check box for conditions; an empty bar for the
// other kinds. The larger steps animate the value (DLAnimation).

#include "ui/inspector/DLVariableViewController.h"

#include "model/library/DLVariable.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TouchBar.h"
#include "ui/inspector/DLAnimation.h"

#include <QFont>
#include <QFontDatabase>
#include <QLabel>

#include <algorithm>
#include <cmath>

using platform::ui::TouchBar;

// Keeps one outer bar for the life of the controller and swaps what its single group item shows to
// suit the variable's kind. buildTouchBar makes the inner bars and connects them to members,
// setUpTouchBar wires their actions and creates the group, and until that has happened the two
// update methods do nothing. updateTouchBar picks the inner bar and then calls
// updateTouchBarValues, which copies the variable into the controls. Input runs the other way:
// unit steps, slider drags and the check box write to m_variable directly, while the larger steps
// go through animateNumberValueBy.
const QString DLVariableViewController::touchBarNibName = QStringLiteral("DLVariableTouchBar");

namespace {

// Each identifier is used twice, once on the template item and once in its bar's default list. The
// two uses have to match, since the list refers to items by identifier only.
const QString kVariableContentIdentifier = QStringLiteral("variableContent");
const QString kVariableDecrementIdentifier = QStringLiteral("variableDecrement");
const QString kVariableLabelIdentifier = QStringLiteral("variableValue");
const QString kVariableIncrementIdentifier = QStringLiteral("variableIncrement");
const QString kVariableFractionIdentifier = QStringLiteral("variableFraction");
const QString kVariableAngleIdentifier = QStringLiteral("variableAngle");
const QString kVariableBooleanIdentifier = QStringLiteral("variableBoolean");

} // namespace

// Runs as the builder passed to loadRegistering in setUpTouchBar. It only creates controls, sets
// their fixed properties and connects them to the owner; actions are added afterwards, once the
// members are filled. Without an owner it builds nothing.
void DLVariableViewController::buildTouchBar(platform::NibLoader& nib)
{
    auto* owner = nib.owner<DLVariableViewController>();
    if (!owner)
        return;
    // Numbers: −10 −1 | value | +1 +10.
    auto number = nib.create<TouchBar>(QStringLiteral("number"));
    // Segment positions carry the meaning, as the action passes on only the selected index. Here 0
    // is the large step and 1 the small one; the increment control is mirrored, with 0 small and 1
    // large, so the unit steps sit next to the value.
    auto* decrement = new platform::ui::TouchBarSegmentedControl(2);
    decrement->setLabel(QStringLiteral("\u221210"), 0);
    decrement->setLabel(QStringLiteral("\u22121"), 1);
    auto* label = new QLabel();
    label->setAlignment(Qt::AlignCenter);
    label->setMinimumWidth(80);
    auto* increment = new platform::ui::TouchBarSegmentedControl(2);
    increment->setLabel(QStringLiteral("+1"), 0);
    increment->setLabel(QStringLiteral("+10"), 1);
    number->addTemplateItem(std::make_shared<platform::ui::ControlTouchBarItem>(kVariableDecrementIdentifier, decrement));
    number->addTemplateItem(std::make_shared<platform::ui::ControlTouchBarItem>(kVariableLabelIdentifier, label));
    number->addTemplateItem(std::make_shared<platform::ui::ControlTouchBarItem>(kVariableIncrementIdentifier, increment));
    number->setDefaultItemIdentifiers({kVariableDecrementIdentifier, kVariableLabelIdentifier, kVariableIncrementIdentifier});

    auto fraction = nib.create<TouchBar>(QStringLiteral("fraction"));
    auto fractionSlider = std::make_shared<platform::ui::SliderTouchBarItem>(kVariableFractionIdentifier);
    // Percents use this slider too, so both kinds hold their value as a ratio: fifty percent is
    // 0.5, not 50.
    fractionSlider->setRange(0, 1);
    fraction->addTemplateItem(fractionSlider);
    fraction->setDefaultItemIdentifiers({kVariableFractionIdentifier});

    auto angle = nib.create<TouchBar>(QStringLiteral("angle"));
    auto angleSlider = std::make_shared<platform::ui::SliderTouchBarItem>(kVariableAngleIdentifier);
    angleSlider->setRange(0, 360);
    angle->addTemplateItem(angleSlider);
    angle->setDefaultItemIdentifiers({kVariableAngleIdentifier});

    // The check box: its empty picture while off, the checked one while on.
    auto boolean = nib.create<TouchBar>(QStringLiteral("boolean"));
    auto* check = new platform::ui::TouchBarButton();
    check->setOnOffButton(true);
    check->setImageName(QStringLiteral("imageOfTouchBarCheckboxWithIsPressed(NO)"));
    check->setAlternateImageName(QStringLiteral("imageOfTouchBarCheckboxWithIsPressed(YES)"));
    boolean->addTemplateItem(std::make_shared<platform::ui::ControlTouchBarItem>(kVariableBooleanIdentifier, check));
    boolean->setDefaultItemIdentifiers({kVariableBooleanIdentifier});

    // Bars and slider items are held by shared pointer. The widgets inside the other items are
    // held by QPointer, which turns null if the widget is destroyed, so the members never dangle.
    nib.connect(owner->m_numberTouchBar, std::shared_ptr<TouchBar>(number));
    nib.connect(owner->m_touchBarDecrement, QPointer<platform::ui::TouchBarSegmentedControl>(decrement));
    nib.connect(owner->m_touchBarNumberLabel, QPointer<QLabel>(label));
    nib.connect(owner->m_touchBarIncrement, QPointer<platform::ui::TouchBarSegmentedControl>(increment));
    nib.connect(owner->m_fractionTouchBar, std::shared_ptr<TouchBar>(fraction));
    nib.connect(owner->m_touchBarFractionSlider, fractionSlider);
    nib.connect(owner->m_angleTouchBar, std::shared_ptr<TouchBar>(angle));
    nib.connect(owner->m_touchBarAngleSlider, angleSlider);
    nib.connect(owner->m_booleanTouchBar, std::shared_ptr<TouchBar>(boolean));
    nib.connect(owner->m_touchBarBooleanButton, QPointer<platform::ui::TouchBarButton>(check));
}

// Builds the strip once. m_touchBar is assigned only near the end, so a call that gave up because
// a bar was not connected leaves it null, and the next call tries again.
void DLVariableViewController::setUpTouchBar()
{
    if (m_touchBar)
        return;
    // The connections must be complete when this returns, because the next test and all the wiring
    // below read the members they fill.
    platform::Nib::loadRegistering(touchBarNibName, &DLVariableViewController::buildTouchBar, this, m_touchBarObjects);
    if (!m_numberTouchBar || !m_fractionTouchBar || !m_angleTouchBar || !m_booleanTouchBar)
        return;
    // A fixed-pitch font gives digits equal widths, so the centred value does not jitter while an
    // animated step counts through it.
    QFont digits = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    digits.setPointSize(17);
    digits.setWeight(QFont::Normal);
    if (m_touchBarNumberLabel)
        m_touchBarNumberLabel->setFont(digits);

    // The actions are stored in the controls and may be called after the controller has gone. Each
    // one captures this guarded pointer instead of a bare this, and does nothing once it is null.
    QPointer<DLVariableViewController> self(this);
    m_touchBarDecrement->setAction([self](platform::ui::TouchBarSegmentedControl& sender) {
        if (self)
            self->touchBarDecrementNumber(sender.selectedSegment());
    });
    m_touchBarIncrement->setAction([self](platform::ui::TouchBarSegmentedControl& sender) {
        if (self)
            self->touchBarIncrementNumber(sender.selectedSegment());
    });
    m_touchBarFractionSlider->setMinimumValueAccessory(QStringLiteral("imageOfTouchBarMinusOperator"),
                                                       [self](platform::ui::SliderTouchBarItem&) {
                                                           if (self)
                                                               self->touchBarDecrementFraction();
                                                       });
    m_touchBarFractionSlider->setMaximumValueAccessory(QStringLiteral("imageOfTouchBarPlusOperator"),
                                                       [self](platform::ui::SliderTouchBarItem&) {
                                                           if (self)
                                                               self->touchBarIncrementFraction();
                                                       });
    m_touchBarAngleSlider->setMinimumValueAccessory(QStringLiteral("imageOfTouchBarMinusOperator"),
                                                    [self](platform::ui::SliderTouchBarItem&) {
                                                        if (self)
                                                            self->touchBarDecrementAngle();
                                                    });
    m_touchBarAngleSlider->setMaximumValueAccessory(QStringLiteral("imageOfTouchBarPlusOperator"),
                                                    [self](platform::ui::SliderTouchBarItem&) {
                                                        if (self)
                                                            self->touchBarIncrementAngle();
                                                    });
    // One action serves both sliders, because each works in the variable's own unit: a ratio from
    // 0 to 1 or an angle from 0 to 360. A drag is written straight through without animation, so
    // the value follows the finger.
    auto slid = [self](platform::ui::SliderTouchBarItem& sender) {
        if (self && self->m_variable)
            self->m_variable->setDoubleValue(sender.doubleValue());
    };
    m_touchBarFractionSlider->setAction(slid);
    m_touchBarAngleSlider->setAction(slid);
    // The kind is checked again at the moment of the press, so a button left from a condition
    // cannot write a boolean into a variable of another kind.
    m_touchBarBooleanButton->setAction([self](platform::ui::TouchBarButton& sender) {
        if (self && self->m_variable && self->m_variable->kind() == DLVariable::KindCondition)
            self->m_variable->setBoolValue(sender.isOn());
    });

    // The group starts on the empty bar only so that it has something to hold; updateTouchBar
    // below replaces it straight away. That call has to come last, as it returns early while
    // m_touchBarContent is null.
    m_emptyTouchBar = std::make_shared<TouchBar>();
    m_touchBarContent = std::make_shared<platform::ui::GroupTouchBarItem>(kVariableContentIdentifier, m_emptyTouchBar);
    m_touchBar = std::make_shared<TouchBar>();
    m_touchBar->addTemplateItem(m_touchBarContent);
    m_touchBar->setDefaultItemIdentifiers({kVariableContentIdentifier});
    updateTouchBar();
}

// Chooses by m_kind, the controller's own record of the kind, whereas updateTouchBarValues asks
// the variable. Only the group's content changes, so whoever holds m_touchBar need not fetch it
// again.
void DLVariableViewController::updateTouchBar()
{
    if (!m_touchBarContent)
        return;
    std::shared_ptr<TouchBar> bar;
    switch (m_kind) {
    case DLVariable::KindNumber: bar = m_numberTouchBar; break;
    case DLVariable::KindPercent:
    case DLVariable::KindFraction: bar = m_fractionTouchBar; break;
    case DLVariable::KindAngle: bar = m_angleTouchBar; break;
    case DLVariable::KindCondition: bar = m_booleanTouchBar; break;
    default:
        // A new empty bar each time, as nothing of the old one is kept.
        m_emptyTouchBar = std::make_shared<TouchBar>();
        bar = m_emptyTouchBar;
        break;
    }
    m_touchBarContent->setGroupTouchBar(bar);
    // Refreshes after the swap, so the newly shown bar does not appear with values left from an
    // earlier variable.
    updateTouchBarValues();
}

// Fills the controls of every bar, shown or not, so no bar is stale when it is swapped in. Without
// a variable the controls keep what they had.
void DLVariableViewController::updateTouchBarValues()
{
    if (!m_variable || !m_touchBarContent)
        return;
    const int kind = m_variable->kind();
    // A range test on the enum: the kinds from KindNumber to KindAngle must stay contiguous and
    // numeric. A non-numeric kind inserted between them would be read through doubleValue. For
    // kinds outside the range the sliders go to 0 and the label is blank.
    const bool numeric = kind >= DLVariable::KindNumber && kind <= DLVariable::KindAngle;
    const double value = numeric ? m_variable->doubleValue() : 0;
    if (m_touchBarNumberLabel)
        m_touchBarNumberLabel->setText(numeric ? platform::ui::TextField::formattedNumber(value, 3) : QString());
    if (m_touchBarFractionSlider)
        m_touchBarFractionSlider->setDoubleValue(value);
    if (m_touchBarAngleSlider)
        m_touchBarAngleSlider->setDoubleValue(value);
    if (m_touchBarBooleanButton)
        m_touchBarBooleanButton->setOn(kind == DLVariable::KindCondition && m_variable->boolValue());
}

// Segment 0 steps by ten with animation, segment 1 by one at once. Any other index, such as one
// meaning no selection, changes nothing.
void DLVariableViewController::touchBarDecrementNumber(int segment)
{
    if (!m_variable)
        return;
    if (segment == 0)
        animateNumberValueBy(-10);
    else if (segment == 1)
        m_variable->setDoubleValue(m_variable->doubleValue() - 1);
}

// The segments run opposite to those of touchBarDecrementNumber: here 0 is the unit step and 1 the
// animated ten.
void DLVariableViewController::touchBarIncrementNumber(int segment)
{
    if (!m_variable)
        return;
    if (segment == 0)
        m_variable->setDoubleValue(m_variable->doubleValue() + 1);
    else if (segment == 1)
        animateNumberValueBy(10);
}

// These accessory steps are a tenth of the ratio slider's range and an eighth of a full turn. They
// need no check of their own, as animateNumberValueBy handles a missing variable and the limits.
void DLVariableViewController::touchBarDecrementFraction() { animateNumberValueBy(-0.1); }
void DLVariableViewController::touchBarIncrementFraction() { animateNumberValueBy(0.1); }
void DLVariableViewController::touchBarDecrementAngle() { animateNumberValueBy(-45); }
void DLVariableViewController::touchBarIncrementAngle() { animateNumberValueBy(45); }

// Works out the end value from the current one and leaves the steps between to DLAnimation. Kinds
// without a number return before anything is animated.
void DLVariableViewController::animateNumberValueBy(double delta)
{
    if (!m_variable)
        return;
    double target = m_variable->doubleValue() + delta;
    switch (m_variable->kind()) {
    case DLVariable::KindNumber:
    case DLVariable::KindAngle: break;
    case DLVariable::KindPercent:
    // Keeps ratios inside the slider's range: 0.95 plus 0.1 gives 1.05, which becomes 1. Numbers
    // and angles go on as computed, so 350 plus 45 is passed as 395.
    case DLVariable::KindFraction: target = std::clamp(target, 0.0, 1.0); break;
    default: return;
    }
    // The property is named by a string, so renaming doubleValue on the variable has to be matched
    // here; the compiler will not notice.
    DLAnimation::animateObject(m_variable, QStringLiteral("doubleValue"), target);
}
