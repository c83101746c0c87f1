// The colour picker's number field, keystroke by keystroke: what each format
// takes and refuses, the steps of the arrows, the drag threshold and the
// text that copying puts on the clipboard.

#include "ui/inspector/DLNumberTyping.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Runs the typing model of the number field without a widget: tests set a format, unit, range or
// value, feed it keys, steps, scrolls or drags, and compare the text, the value and the number of
// commits. Text typed stays apart from the value until a commit parses and clamps it. The order of
// calls matters: format and maximum are set before setBeingEdited(true), which selects the whole
// text so that the first key replaces it, and beginDrag() fixes the start that dragTo() measures
// from.
struct TypingCase {
    const char* name;
    int format;
    double max;
    const char* keys;
    const char* refused;   // one flag per key: '1' when it beeps
    const char* edited;    // the text afterwards
};

TEST(InspectorNumberTyping, KeystrokesTakenOrRefused)
{
    // In "256" the keys 2 and 25 stay within 255 and the third would give 256, so it beeps and 25
    // remains. Two rows keep the maximum out of the way to test length: 123456 lies below 1000000
    // yet its sixth character is refused, and ABCDEF1 is about 1.8e8, far below 1e12, yet its
    // seventh digit is. A hash typed first in a hexadecimal field is taken without a beep but adds
    // nothing to the text.
    const TypingCase cases[] = {
        {"leading zero", DLNumberTyping::Integer, 1000, "05", "01", "0"},
        {"above the maximum", DLNumberTyping::Integer, 255, "256", "001", "25"},
        {"three decimals", DLNumberTyping::Real, 100000, "1.2345", "000001", "1.234"},
        {"five characters", DLNumberTyping::Real, 1000000, "123456", "000001", "12345"},
        {"comma separator", DLNumberTyping::Real, 100, "0,5", "000", "0,5"},
        {"two separators", DLNumberTyping::Real, 100, "1..", "001", "1."},
        {"letters in a real", DLNumberTyping::Real, 100, "1a", "01", "1"},
        {"hexadecimal upper-cased", DLNumberTyping::Hexadecimal, 16777216, "ff", "00", "FF"},
        {"seventh hexadecimal digit", DLNumberTyping::Hexadecimal, 1e12, "ABCDEF1", "0000001", "ABCDEF"},
        {"other characters", DLNumberTyping::Integer, 1000, "1-x", "011", "1"},
        {"hexadecimal typed with its hash", DLNumberTyping::Hexadecimal, 16777216, "#ff", "000", "FF"},
        {"hash after a digit", DLNumberTyping::Hexadecimal, 16777216, "f#", "01", "F"},
        {"hash in an integer", DLNumberTyping::Integer, 1000, "#1", "10", "1"},
    };
    for (const TypingCase& c : cases) {
        SCOPED_TRACE(c.name);
        DLNumberTyping field;
        field.setFormat(c.format);
        field.setMaximum(c.max);
        field.setBeingEdited(true);  // everything selected: the first key replaces the text
        // The loop ends at the zero that closes keys and reads refused at the same index, so a new
        // row needs exactly as many flags as keys.
        for (int i = 0; c.keys[i]; ++i) {
            const auto result = field.keyDown(DLNumberTyping::Key::Other, QChar(c.keys[i]));
            EXPECT_EQ(result == DLNumberTyping::KeyResult::Beep, c.refused[i] == '1') << "key " << i;
        }
        EXPECT_EQ(field.editedString(), QString::fromLatin1(c.edited));
    }
}

TEST(InspectorNumberTyping, TextOfEachFormat)
{
    EXPECT_EQ(DLNumberTyping::stringFromValue(255, DLNumberTyping::Hexadecimal), QStringLiteral("0000FF"));
    // Six digits is the least width, not a limit: a seven-digit value is written whole.
    EXPECT_EQ(DLNumberTyping::stringFromValue(0x1234567, DLNumberTyping::Hexadecimal), QStringLiteral("1234567"));
    // Halves round away from zero in both directions.
    EXPECT_EQ(DLNumberTyping::stringFromValue(2.5, DLNumberTyping::Integer), QStringLiteral("3"));
    EXPECT_EQ(DLNumberTyping::stringFromValue(-2.5, DLNumberTyping::Integer), QStringLiteral("-3"));
    EXPECT_EQ(DLNumberTyping::stringFromValue(0.5, DLNumberTyping::Real), QStringLiteral("0.500"));
    EXPECT_EQ(DLNumberTyping::stringFromValue(1, 9), QStringLiteral("error"));
    for (const char* valid : {"", "0", "12", "12.", "0,5", ".5", "0.25", "."})
        EXPECT_TRUE(DLNumberTyping::isValidRealString(QString::fromLatin1(valid))) << valid;
    for (const char* invalid : {"012", "1.2.3", "1..2", "-1", "1e3", "00", ",5."})
        EXPECT_FALSE(DLNumberTyping::isValidRealString(QString::fromLatin1(invalid))) << invalid;
    // Seven hexadecimal digits read as infinity, which lies above whatever finite maximum the
    // field has; text with no hexadecimal digits reads as 0 instead.
    EXPECT_TRUE(std::isinf(DLNumberTyping::valueFromString(QStringLiteral("1234567"), DLNumberTyping::Hexadecimal)));
    EXPECT_EQ(DLNumberTyping::valueFromString(QStringLiteral("zz"), DLNumberTyping::Hexadecimal), 0);
}

TEST(InspectorNumberTyping, CommitParsesClampsAndSendsOnce)
{
    DLNumberTyping field;
    field.setMaximum(255);
    int sent = 0;
    field.onCommit = [&] { ++sent; };
    field.setValue(40);
    field.setBeingEdited(true);
    EXPECT_EQ(field.editedString(), QStringLiteral("40"));
    EXPECT_TRUE(field.isEverythingSelected());
    field.keyDown(DLNumberTyping::Key::Other, u'7');
    // Return commits but leaves the field editing with everything selected, so the delete that
    // follows clears the whole text and not just one character.
    field.keyDown(DLNumberTyping::Key::Other, QChar(13));  // return
    EXPECT_EQ(field.value(), 7);
    EXPECT_EQ(sent, 1);
    EXPECT_TRUE(field.isBeingEdited());
    EXPECT_TRUE(field.isEverythingSelected());
    field.keyDown(DLNumberTyping::Key::Other, QChar(127));  // delete with everything selected empties
    EXPECT_EQ(field.editedString(), QString());
    field.setBeingEdited(false);  // an empty text commits as 0
    EXPECT_EQ(field.value(), 0);
    EXPECT_EQ(sent, 2);
    EXPECT_EQ(field.keyDown(DLNumberTyping::Key::Left, QChar()), DLNumberTyping::KeyResult::PreviousKeyView);
    EXPECT_EQ(field.keyDown(DLNumberTyping::Key::Other, QChar(9)), DLNumberTyping::KeyResult::NextKeyView);
}

TEST(InspectorNumberTyping, ArrowSteps)
{
    struct Case {
        int format;
        bool shift, option;
        double step;
    };
    // With Option an integer field steps by 0.1, so 2 becomes 2.1 and reads back as 2: the key is
    // accepted and the value stays. The real field keeps three decimals, which its smallest step
    // of 0.001 needs.
    const Case cases[] = {
        {DLNumberTyping::Real, false, false, 0.01},   {DLNumberTyping::Real, true, false, 0.1},
        {DLNumberTyping::Real, false, true, 0.001},   {DLNumberTyping::Real, true, true, 0.1},
        {DLNumberTyping::Integer, false, false, 1},   {DLNumberTyping::Integer, true, false, 10},
        {DLNumberTyping::Integer, false, true, 0.1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.format << c.shift << c.option);
        DLNumberTyping field;
        field.setFormat(c.format);
        EXPECT_DOUBLE_EQ(field.stepSize(c.shift, c.option), c.step);
        field.setValue(2);
        field.keyDown(DLNumberTyping::Key::Up, QChar(), c.shift, c.option);
        // The value is what the field's text reads back: an integer field keeps whole numbers.
        const double expected = c.format == DLNumberTyping::Integer ? std::round(2 + c.step) : std::round((2 + c.step) * 1000) / 1000;
        EXPECT_NEAR(field.value(), expected, 1e-6);
    }
    DLNumberTyping hex;
    hex.setFormat(DLNumberTyping::Hexadecimal);
    hex.setValue(5);
    hex.step(true);
    EXPECT_EQ(hex.value(), 5);

    DLNumberTyping floor;
    floor.setFormat(DLNumberTyping::Integer);
    floor.setValue(0);
    floor.keyDown(DLNumberTyping::Key::Down, QChar());
    EXPECT_EQ(floor.value(), 0);  // clamped at the minimum
    // At the minimum the scroll by -1 is clamped to 0, then the scroll by 2 gives 1 and not 2: a
    // call makes one step, whatever the size of its delta.
    floor.scroll(-1, false);
    floor.scroll(2, false);
    floor.scroll(2, true);  // Shift held: no step
    EXPECT_EQ(floor.value(), 1);
}

TEST(InspectorNumberTyping, DragFollowsOnlyBeyondTenPoints)
{
    DLNumberTyping field;
    field.setMaximum(256);
    field.setValue(100);
    int sent = 0;
    field.onCommit = [&] { ++sent; };
    // The press is at 50, so 55 and 45 are five points away and neither commits. The move to 61
    // commits the unchanged 100 and becomes the anchor. At -400 the pointer is 461 points below
    // it, which clamps to 0 and makes the third commit.
    field.beginDrag(50);
    field.dragTo(55);
    field.dragTo(45);
    EXPECT_EQ(sent, 0);
    EXPECT_EQ(field.value(), 100);
    field.dragTo(61);  // 11 points: the anchor, from the value at the press
    EXPECT_EQ(field.value(), 100);
    EXPECT_EQ(sent, 1);
    field.dragTo(71);  // 10 points above the anchor: 10 × range / 256
    EXPECT_EQ(field.value(), 110);
    field.dragTo(-400);
    EXPECT_EQ(field.value(), 0);
    EXPECT_EQ(sent, 3);

    DLNumberTyping hex;
    hex.setFormat(DLNumberTyping::Hexadecimal);
    hex.setValue(7);
    hex.beginDrag(0);
    hex.dragTo(100);
    EXPECT_EQ(hex.value(), 7);
}

TEST(InspectorNumberTyping, ShownAndCopiedTextCarryTheUnit)
{
    DLNumberTyping percent;
    percent.setUnit(DLNumberTyping::Percent);
    percent.setValue(50);
    percent.setBeingEdited(true);
    // Copied text has the plain percent sign, while the shown string puts a thin space before it.
    EXPECT_EQ(percent.editedStringForCopy(), QStringLiteral("50%"));
    EXPECT_EQ(percent.string(), QStringLiteral("50\u2009%"));

    DLNumberTyping colour;
    colour.setFormat(DLNumberTyping::Hexadecimal);
    colour.setUnit(DLNumberTyping::HexadecimalColor);
    colour.setValue(0xFF0000);
    colour.setBeingEdited(true);
    EXPECT_EQ(colour.editedStringForCopy(), QStringLiteral("#FF0000"));
    EXPECT_EQ(colour.string(), QStringLiteral("#FF0000"));

    DLNumberTyping degrees;
    EXPECT_EQ(degrees.string(), QStringLiteral("0\u2009\u00B0"));
}

} // namespace
