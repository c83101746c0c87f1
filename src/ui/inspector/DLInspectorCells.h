#pragma once
// The small cells of the inspector's section interface files: a segment of
// a row of header-style buttons, the row labels and the section titles, and
// a label that presses the button it names.

#include "platform/TextLayout.h"
#include "platform/ui/ButtonCell.h"
#include "platform/ui/Control.h"
#include "platform/ui/TextFieldCell.h"

#include <QPointer>
#include <QString>

// One button of a row of segments drawn as a strip of header buttons. A
// segment that is on is pressed in and takes away the separator its left
// neighbour draws at its right edge; a segment that is off puts it back, so
// the row shows separators only between released segments.
class DLInspectorSegmentButtonCell : public platform::ui::ButtonCell {
public:
    explicit DLInspectorSegmentButtonCell(const QString& title = QString());
    std::unique_ptr<platform::ui::Cell> copy() const override;

    // Draw a separator at this cell's right edge (the next segment's left edge).
    bool hasLeftSeparator() const { return m_hasLeftSeparator; }
    void setHasLeftSeparator(bool flag) { m_hasLeftSeparator = flag; }
    // A name the interface file may give the segment.
    const QString& segmentType() const { return m_segmentType; }
    void setSegmentType(const QString& type) { m_segmentType = type; }
    // The segment to the left, through its control (not owned); its cell
    // when that is a segment cell, else null.
    DLInspectorSegmentButtonCell* leftAdjacentCell() const;
    platform::ui::Control* leftAdjacentControl() const { return m_leftAdjacent; }
    void setLeftAdjacentControl(platform::ui::Control* control) { m_leftAdjacent = control; }

    void drawWithFrame(const platform::Rect& frame, platform::ui::View& controlView) override;

private:
    // Sets the left neighbour's separator and redraws it when that changes it.
    void setNeighbourSeparator(bool flag) const;

    bool m_hasLeftSeparator = false;
    QString m_segmentType;
    QPointer<platform::ui::Control> m_leftAdjacent;
};

// A text cell that lays its text out with an alignment of its own.
class DLInspectorAlignedTextCell : public platform::ui::TextFieldCell {
public:
    using TextFieldCell::TextFieldCell;
    platform::TextAlignment alignment() const { return m_alignment; }
    void setAlignment(platform::TextAlignment alignment) { m_alignment = alignment; }

private:
    platform::TextAlignment m_alignment = platform::TextAlignment::Natural;
};

// A row label: the title a point lower than the plain cell puts it, in the
// label font and the inspector's static text colour, aligned as set.
class DLInspectorLabelTextCell : public DLInspectorAlignedTextCell {
public:
    explicit DLInspectorLabelTextCell(const QString& text = QString()) : DLInspectorAlignedTextCell(text) {}
    std::unique_ptr<platform::ui::Cell> copy() const override;
    void drawWithFrame(const platform::Rect& frame, platform::ui::View& controlView) override;
};

// A section title in a row: bold system type in the static text colour,
// indented 6.5 points.
class DLInspectorSectionTextCell : public DLInspectorAlignedTextCell {
public:
    explicit DLInspectorSectionTextCell(const QString& text = QString()) : DLInspectorAlignedTextCell(text) {}
    std::unique_ptr<platform::ui::Cell> copy() const override;
    void drawWithFrame(const platform::Rect& frame, platform::ui::View& controlView) override;
};

// Highlights `button`, takes the window's events from `tracker`'s window
// until the left button goes up, then clicks `button` (when it is still
// there): a press elsewhere that acts as a click on the button.
void DLInspectorPressButtonUntilMouseUp(platform::ui::Control* button, platform::ui::View& tracker);

// A label whose click acts as a click on its button (the check box of the
// row), so a user can hit the words as well as the box.
class DLInspectorLabelText : public platform::ui::Control {
    Q_OBJECT
public:
    explicit DLInspectorLabelText(const QString& text = QString(), const platform::Rect& frame = platform::Rect(),
                                  QWidget* parent = nullptr);
    DLInspectorLabelTextCell* labelCell() const;
    platform::ui::Control* clickDelegate() const { return m_clickDelegate; }
    void setClickDelegate(platform::ui::Control* button) { m_clickDelegate = button; }
    // With a click delegate: highlights it until the mouse goes up, then
    // clicks it. Without one: the plain control's handling.
    void mouseDown(platform::ui::Event& event) override;

private:
    QPointer<platform::ui::Control> m_clickDelegate;
};
