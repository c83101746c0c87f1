#pragma once
// What a small self-drawn number field (the colour components of the colour
// picker) does with keystrokes, arrow and scroll steps and vertical drags,
// as a plain class so it can be driven without a window.
//
// The field shows prefix + text + suffix. While it is edited it shows
// editedString, which grows keystroke by keystroke; a keystroke that would
// make an invalid or out-of-range text is refused (the caller beeps) and
// changes nothing. The value changes only on commit, which parses the text,
// clamps it to [minimum, maximum] and calls onCommit once; Enter, stepping
// and dragging commit and leave the field editing with everything selected.

#include <QString>

#include <functional>

class DLNumberTyping {
public:
    enum Format { Integer = 1, Real = 2, Hexadecimal = 3 };
    enum Unit { NoUnit = 0, Percent = 2, Degrees = 3, HexadecimalColor = 4 };
    enum class Key { Up, Down, Left, Right, Other };
    enum class KeyResult { Handled, Beep, PreviousKeyView, NextKeyView };

    // ---- text ------------------------------------------------------------------
    // Integer: rounded (halves away from zero); real: three decimals, "."
    // under every locale; hexadecimal: rounded, upper-case, at least 6 digits.
    static QString stringFromValue(double value, int format);
    // Minus infinity when the text is no valid number of the format. Reals
    // take "." and "," alike.
    static double valueFromString(const QString& string, int format);
    // Digits with at most one "." or "," and no leading zero before a digit
    // ("12", "12.", "0,5", ".5"; not "012", "1.2.3", "-1", "1e3").
    static bool isValidRealString(const QString& string);
    // Longer than 5 characters, or more than 3 after the separator.
    static bool realStringIsTooLong(const QString& string);

    int format() const { return m_format; }
    void setFormat(int format) { m_format = format; }
    int unit() const { return m_unit; }
    void setUnit(int unit) { m_unit = unit; }
    double minimum() const { return m_min; }
    void setMinimum(double v) { m_min = v; }
    double maximum() const { return m_max; }
    void setMaximum(double v) { m_max = v; }

    QString prefix() const;
    QString suffix() const;
    // Prefix, the value's text and suffix: what the field shows at rest.
    QString string() const;
    // The edited text as it is copied: "50%" for a percentage, "#FF0000" for a colour.
    QString editedStringForCopy() const;

    // ---- value and editing -----------------------------------------------------
    double value() const { return m_value; }
    // Clamped to [minimum, maximum].
    void setValue(double value);
    // setValue with the single-precision value, then the edited text follows it.
    void setObjectValue(double value);
    bool isBeingEdited() const { return m_editing; }
    // Starting: the value's text, everything selected. Ending: parse, clamp,
    // store and send (onCommit).
    void setBeingEdited(bool editing);
    QString editedString() const { return m_edited; }
    void setEditedString(const QString& string);
    bool isEverythingSelected() const { return m_everythingSelected; }
    void setEverythingSelected(bool flag) { m_everythingSelected = flag; }
    // Ends editing (which sends) and starts again.
    void commit();
    // Stops editing as the focus leaving does: commits only a text that
    // differs from the value's, so passing through the field writes nothing.
    void endEditing();

    // Returns false, changing nothing, when the candidate text is refused.
    bool appendCharacter(QChar character);
    void backwardDelete();
    void forwardDelete() { setEditedString(QString()); }
    KeyResult keyDown(Key key, QChar character, bool shift = false, bool option = false);

    // ---- steps and drags -------------------------------------------------------
    // 1 (integer) or 0.01 (real); × 10 with Shift, else ÷ 10 with Option; 0 for hexadecimal.
    double stepSize(bool shift, bool option) const;
    void step(bool up, bool shift = false, bool option = false);
    // A scroll event while Command is held: a step, up unless the delta is negative.
    void scroll(double deltaY, bool shift);
    // Vertical drag, y growing upwards. Nothing happens until the pointer has
    // moved more than 10 points from the press; from there on the value is
    // the start value + (y − that anchor) × (maximum − minimum) / 256.
    void beginDrag(double y);
    void dragTo(double y);

    // Sent once per commit (the control's target and action).
    std::function<void()> onCommit;

private:
    int m_format = Integer;
    int m_unit = Degrees;
    double m_min = 0;
    double m_max = 16777216;
    double m_value = 0;
    bool m_editing = false;
    bool m_everythingSelected = false;
    QString m_edited;
    // Drag state.
    double m_dragStartValue = 0;
    double m_dragStartY = 0;
    double m_dragAnchor = 0;
    bool m_dragging = false;
    bool m_dragAnchored = false;
};
