// Controls as binding targets: a check box and a text field bound to a
// model (directly and through an array controller's selection), the values
// the user gives written back, markers shown, numeric text taken only
// when it is a finite number in the C locale, and text taken as one line.

#include "platform/ArrayController.h"
#include "platform/Binding.h"
#include "platform/KeyValue.h"
#include "platform/ui/ButtonCell.h"
#include "platform/ui/Control.h"
#include "platform/ui/TextField.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace platform;
using namespace platform::ui;

namespace {

// A model with one key for each kind of value the controls edit: a switch, a number and a text.
// Each setter opens a KeyValueChangeScope before it touches the member. The scope closes when the
// setter returns, so the change lies wholly inside it. A setter added here needs the same order
// and the exact key name.
class SwitchModel : public Object {
    DL_OBJECT(SwitchModel, Object)
public:
    bool isOn() const { return m_on; }
    void setIsOn(bool on)
    {
        KeyValueChangeScope notice(this, QStringLiteral("isOn"));
        m_on = on;
    }
    double amount() const { return m_amount; }
    // Only the upper end is limited: 5000 is stored as 1000, while -0.5 stays as it is. The stored
    // value can therefore differ from the one a control wrote.
    void setAmount(double amount)
    {
        KeyValueChangeScope notice(this, QStringLiteral("amount"));
        // The model limits what it takes.
        m_amount = std::min(amount, 1000.0);
    }

    QString label() const { return m_label; }
    void setLabel(const QString& label)
    {
        KeyValueChangeScope notice(this, QStringLiteral("label"));
        m_label = label;
    }

private:
    bool m_on = false;
    // Cases with refused input expect to find this starting value untouched.
    double m_amount = 1.5;
    QString m_label;
};

} // namespace

// These strings are the keys that the bindings and the change scopes use. The compiler does not
// compare them, so renaming one means changing all three places.
DL_DEFINE_CLASS(SwitchModel, [](auto& c) {
    c.property("isOn", &SwitchModel::isOn, &SwitchModel::setIsOn);
    c.property("amount", &SwitchModel::amount, &SwitchModel::setAmount);
    c.property("label", &SwitchModel::label, &SwitchModel::setLabel);
})

namespace {

TEST(BindableControls, CheckBoxFollowsAndWritesItsModel)
{
    auto model = std::make_shared<SwitchModel>();
    Control box(Rect(0, 0, 100, 20));
    box.setCell(std::make_unique<ButtonCell>(ButtonType::CheckBox, QStringLiteral("On")));
    // The binding gets a plain pointer, and the shared_ptr in the test keeps the model alive.
    // Declared before the box, the model is also destroyed after it.
    bind(&box, QStringLiteral("value"), model.get(), QStringLiteral("isOn"));
    EXPECT_EQ(box.state(), ControlState::Off);
    model->setIsOn(true);
    EXPECT_EQ(box.state(), ControlState::On);
    // The box is on at this point, so the first click writes false to the model and the second
    // writes true.
    box.performClick();
    EXPECT_FALSE(model->isOn());
    box.performClick();
    EXPECT_TRUE(model->isOn());
    // A disabled box neither changes nor writes.
    bind(&box, QStringLiteral("enabled"), model.get(), QStringLiteral("isOn"));
    // One key now drives both the value and the enabled state, so this call clears the box and
    // disables it together. A click that still worked would turn the model on again.
    model->setIsOn(false);
    EXPECT_FALSE(box.isEnabled());
    box.performClick();
    EXPECT_FALSE(model->isOn());
    EXPECT_EQ(box.state(), ControlState::Off);
}

TEST(BindableControls, MarkersOfASelection)
{
    auto a = std::make_shared<SwitchModel>();
    auto b = std::make_shared<SwitchModel>();
    // The two objects now differ in both keys, off and 1.5 against on and 7, which is what brings
    // up the markers below.
    b->setIsOn(true);
    b->setAmount(7);
    auto items = std::make_shared<ArrayController>();
    // Turned off so that the selection can be left empty near the end of the test.
    items->setAvoidsEmptySelection(false);
    items->setContent(Value(ValueArray{Value(a), Value(b)}));
    items->setSelectedObjects({Value(a), Value(b)});

    Control box(Rect(0, 0, 100, 20));
    auto cell = std::make_unique<ButtonCell>(ButtonType::CheckBox);
    // Without this the cell would read a mixed state as on, and the marker could not be told from
    // a real value.
    cell->setAllowsMixedState(true);
    box.setCell(std::move(cell));
    bind(&box, QStringLiteral("value"), items.get(), QStringLiteral("selection.isOn"));
    EXPECT_EQ(box.state(), ControlState::Mixed);

    TextField field;
    field.setNumeric(true);
    bind(&field, QStringLiteral("value"), items.get(), QStringLiteral("selection.amount"));
    // Two different amounts have no common text, so the field stays empty and the placeholder
    // carries the marker.
    EXPECT_TRUE(field.text().isEmpty());
    EXPECT_EQ(field.placeholderText(), QStringLiteral("Multiple"));
    field.setText(QStringLiteral("12"));
    EXPECT_TRUE(field.commitEditing());
    // The commit writes to every selected object. Both then hold 12, so the selection has one
    // value again, and the field shows it in place of the marker.
    EXPECT_EQ(a->amount(), 12);
    EXPECT_EQ(b->amount(), 12);
    EXPECT_EQ(field.text(), QStringLiteral("12"));
    EXPECT_TRUE(field.placeholderText().isEmpty());

    // One click sets every selected object.
    box.performClick();
    // This checks that the two objects agree after the click, not which state they took.
    EXPECT_EQ(a->isOn(), b->isOn());

    items->setSelectedObjects({});
    EXPECT_EQ(field.placeholderText(), QStringLiteral("No Selection"));
    field.setText(QStringLiteral("5"));
    field.commitEditing();
    EXPECT_EQ(a->amount(), 12);  // nothing selected: nothing written
}

TEST(BindableControls, NumericTextIsTakenOnlyAsAFiniteNumber)
{
    // Here accepted is the result of commitEditing, stored is the model's amount afterwards, and
    // shown is the text the field ends up with.
    struct Case {
        const char* typed;
        bool accepted;
        double stored;
        const char* shown;
    };
    // Spaces around a number are ignored, but a decimal comma is refused. Words such as nan and
    // inf are refused because they are not finite. 2.346 is stored in full and shown rounded as
    // 2.35. 5000 is accepted, but the field then shows the 1000 the model kept.
    const Case cases[] = {
        {"42", true, 42, "42"},          {"  7.25 ", true, 7.25, "7.25"}, {"-0.5", true, -0.5, "-0.5"},
        {"1e2", true, 100, "100"},       {"3,10", false, 1.5, "1.5"},     {"abc", false, 1.5, "1.5"},
        {"", false, 1.5, "1.5"},         {"nan", false, 1.5, "1.5"},      {"inf", false, 1.5, "1.5"},
        {"2.346", true, 2.346, "2.35"},  {"5000", true, 1000, "1000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Each case gets a fresh model, so a refused input is always compared with 1.5 and not
        // with the result of the case before.
        auto model = std::make_shared<SwitchModel>();
        TextField field;
        field.setNumeric(true);
        bind(&field, QStringLiteral("value"), model.get(), QStringLiteral("amount"));
        field.setText(QString::fromUtf8(c.typed));
        EXPECT_EQ(field.commitEditing(), c.accepted);
        EXPECT_DOUBLE_EQ(model->amount(), c.stored);
        EXPECT_EQ(field.text(), QString::fromUtf8(c.shown));
    }
}

TEST(BindableControls, TextIsTakenAsOneLine)
{
    // A paste can bring line breaks into the one-line field, which shows
    // them as spaces; the model gets the line the field shows.
    struct Case {
        const char* typed;
        const char* stored;
    };
    // A \r\n pair gives one space, not two, and the Unicode line separator U+2028 counts as a
    // break too. Breaks at the ends leave nothing behind: "\nTop\n" becomes "Top".
    const Case cases[] = {
        {"Top\nBottom", "Top Bottom"}, {"Top\r\nBottom", "Top Bottom"}, {"Top\rBottom", "Top Bottom"},
        {"Top\u2028Bottom", "Top Bottom"}, {"\nTop\n", "Top"}, {"Top Bottom", "Top Bottom"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        auto model = std::make_shared<SwitchModel>();
        TextField field;
        bind(&field, QStringLiteral("value"), model.get(), QStringLiteral("label"));
        field.setText(QString::fromUtf8(c.typed));
        EXPECT_TRUE(field.commitEditing());
        EXPECT_EQ(model->label(), QString::fromUtf8(c.stored));
        // The field itself must hold the cleaned line as well, so that it and the model do not
        // drift apart.
        EXPECT_EQ(field.text(), QString::fromUtf8(c.stored));
    }
}

TEST(BindableControls, NumbersAreFormattedWithoutLocale)
{
    // The second argument is the largest number of decimals, not a fixed one: 1234.5 gets no
    // trailing zero, and no separator between thousands.
    EXPECT_EQ(TextField::formattedNumber(1234.5, 2), QStringLiteral("1234.5"));
    // Rounded to two decimals this is a negative zero, which must appear without its sign.
    EXPECT_EQ(TextField::formattedNumber(-0.001, 2), QStringLiteral("0"));
    EXPECT_EQ(TextField::formattedNumber(3, 0), QStringLiteral("3"));
    // A value that is not a number gives an empty text.
    EXPECT_EQ(TextField::formattedNumber(NAN, 2), QString());
}

TEST(BindableControls, PushButtonValueIsItsObjectValue)
{
    Control button(Rect(0, 0, 80, 20));
    button.setCell(std::make_unique<ButtonCell>(ButtonType::Push, QStringLiteral("Go")));
    // Since a click leaves a push button's state alone, its "value" key holds the object value.
    // For the toggle below, the same key reads the state.
    EXPECT_FALSE(button.cell()->changesStateOnClick());
    button.setValueForKey(Value(QStringLiteral("x")), QStringLiteral("value"));
    EXPECT_EQ(button.objectValue().toString(), QStringLiteral("x"));
    button.setValueForKey(Value(true), QStringLiteral("hidden"));
    EXPECT_TRUE(button.isHidden());
    Control toggle(Rect(0, 0, 80, 20));
    toggle.setCell(std::make_unique<ButtonCell>(ButtonType::Toggle, QStringLiteral("T")));
    // A new toggle starts off, so one click turns it on.
    toggle.performClick();
    EXPECT_EQ(toggle.valueForKey(QStringLiteral("value")).toInteger(), ControlState::On);
}

} // namespace
