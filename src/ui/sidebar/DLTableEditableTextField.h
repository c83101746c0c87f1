#pragma once
// The value field of the variables table: a small rounded box showing a
// number that the user changes by dragging the mouse up or down (the
// sidebar's stand-in for a slider). The first 10 points of a drag do not
// count; after that an unbounded field moves by one unit per point and a
// bounded one spans min … max over `sliderLength` points (rounded to three
// decimals), clamped. Every step sets the value and sends the action with
// the field. A click without movement selects the field's row instead,
// also on a field that cannot be edited.
//
// Fields join into blocks (a point's x and y side by side, a rectangle's
// two-by-two block): `style` names the field's place in its block; the
// corners facing a neighbour are drawn square, with a faint joint line. Setting a value resizes the field
// to its text, keeping its right edge and pulling its left neighbour
// along; a rectangle's column partners keep one common width.
//
// Only one field of the process is in a value drag at a time; while one is,
// the others show no hover tint.

#include "platform/Color.h"
#include "platform/ui/View.h"

#include <QPointer>

#include <limits>
#include <functional>
#include <memory>

class DLVariable;
namespace platform::ui {
class TableView;
}

class DLTableEditableTextField : public platform::ui::View {
    Q_OBJECT
public:
    // The field's place in a block (bits of `style`): a top field joins the
    // one below it, a left field the one to its right, and so on.
    enum Side : int { Top = 1, Bottom = 2, Left = 4, Right = 8 };
    using Action = std::function<void(DLTableEditableTextField& sender)>;

    explicit DLTableEditableTextField(const platform::Rect& frame = platform::Rect(), QWidget* parent = nullptr);
    ~DLTableEditableTextField() override;

    bool isEditable() const { return m_isEditable; }
    void setIsEditable(bool editable);
    bool isBeingEdited() const { return m_isBeingEdited; }
    void setIsBeingEdited(bool edited) { m_isBeingEdited = edited; }
    const Action& action() const { return m_action; }
    void setAction(Action action) { m_action = std::move(action); }
    std::shared_ptr<DLVariable> variable() const { return m_variable.lock(); }
    void setVariable(const std::shared_ptr<DLVariable>& variable) { m_variable = variable; }
    const QString& title() const { return m_title; }
    void setTitle(const QString& title) { m_title = title; }
    double value() const { return m_value; }
    // Resizes the field to its text (right edge fixed) and moves the left
    // neighbour by the same amount.
    void setValue(double value);
    double max() const { return m_max; }
    void setMax(double max) { m_max = max; }
    double min() const { return m_min; }
    void setMin(double min) { m_min = min; }
    double sliderLength() const { return m_sliderLength; }
    void setSliderLength(double length) { m_sliderLength = length; }
    unsigned minFractionDigits() const { return m_minFractionDigits; }
    void setMinFractionDigits(unsigned digits) { m_minFractionDigits = digits; }
    unsigned maxFractionDigits() const { return m_maxFractionDigits; }
    void setMaxFractionDigits(unsigned digits) { m_maxFractionDigits = digits; }
    const QString& suffix() const { return m_suffix; }
    void setSuffix(const QString& suffix) { m_suffix = suffix; }
    double minWidth() const { return m_minWidth; }
    void setMinWidth(double width) { m_minWidth = width; }
    DLTableEditableTextField* leftTextField() const { return m_leftTextField; }
    void setLeftTextField(DLTableEditableTextField* field) { m_leftTextField = field; }
    DLTableEditableTextField* syncWidthTextField() const { return m_syncWidthTextField; }
    void setSyncWidthTextField(DLTableEditableTextField* field) { m_syncWidthTextField = field; }
    int style() const { return m_style; }
    void setStyle(int style) { m_style = style; update(); }

    // The value with minFractionDigits … maxFractionDigits decimals, no
    // thousands separator, locale-free, followed by the suffix.
    QString string() const;
    // Width: the larger of minWidth and the text's width + 8, rounded up;
    // height 16.
    platform::Size preferredSize() const;
    // The text colour: the connection colour blended half-way with the
    // static text colour when editable, else the static text colour.
    static platform::Color textColorForEditable(bool editable);
    // The border colour of the field, the text badge and the check box.
    static platform::Color borderColorForEditable(bool editable);
    // The field being dragged now, or null.
    static DLTableEditableTextField* fieldBeingDragged();

    platform::ui::TableView* enclosingTableView() const;
    void resetCursorRects() override;
    void drawRect(const platform::Rect& dirtyRect) override;
    void mouseDown(platform::ui::Event& event) override;
    void mouseEntered(platform::ui::Event& event) override;
    void mouseExited(platform::ui::Event& event) override;
    void mouseMoved(platform::ui::Event& event) override;
    // Hands a double click to the enclosing table: it acts on the row.
    void doubleClick(platform::ui::Event& event);

private:
    bool m_isEditable = true;
    bool m_isBeingEdited = false;
    Action m_action;
    std::weak_ptr<DLVariable> m_variable;
    QString m_title;
    double m_value = 0;
    double m_max = std::numeric_limits<double>::infinity();
    double m_min = -std::numeric_limits<double>::infinity();
    double m_sliderLength = 100;
    unsigned m_minFractionDigits = 0;
    unsigned m_maxFractionDigits = 2;
    QString m_suffix;
    double m_minWidth = 40;
    QPointer<DLTableEditableTextField> m_leftTextField;
    QPointer<DLTableEditableTextField> m_syncWidthTextField;
    int m_style = 0;
};
