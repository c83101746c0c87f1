#pragma once
// The view of one inspector section. It carries the box bookkeeping that the
// panel's layout writes (separator, last of its box, how far its box reaches
// below it, the box's height) and draws its share of one continuous box
// background, so the views of a box look like one box. Hiding it makes the
// section inactive, which asks the panel for one new layout per outer change
// bracket. A click in its left half presses its click delegate (the
// section's toggle), as a click on the button itself would.
//
// It is a key-value object for bindings: "hidden" (interface files bind the
// views of a box to the box's visibility switch).

#include "platform/Binding.h"
#include "platform/ClassRegistry.h"
#include "platform/ui/Control.h"
#include "platform/ui/View.h"

#include <QPlainTextEdit>
#include <QPointer>
#include <QString>

class DLInspectorViewController;

class DLInspectorView : public platform::ui::View, public platform::Object, public platform::BindingTarget {
    Q_OBJECT
    DL_OBJECT(DLInspectorView, platform::Object)
public:
    explicit DLInspectorView(const platform::Rect& frame = platform::Rect(), QWidget* parent = nullptr);
    ~DLInspectorView() override;

    // The height given by the interface file, taken as the desired height.
    void awakeFromNib();

    bool isActive() const { return m_isActive; }
    // When the value changes: one refresh request to the panel around it.
    void setIsActive(bool active);
    // Hides or shows the view; a hidden section is inactive. Independent of
    // the widget being in the panel: a hidden view stays invisible there.
    void setHidden(bool hidden);
    bool isHidden() const { return m_hidden; }
    void setVisible(bool visible) override;

    bool drawSeparator() const { return m_drawSeparator; }
    void setDrawSeparator(bool flag) { m_drawSeparator = flag; }
    bool isLastInBox() const { return m_isLastInBox; }
    void setIsLastInBox(bool flag) { m_isLastInBox = flag; }
    bool isCollapsibleHeader() const { return m_isCollapsibleHeader; }
    void setIsCollapsibleHeader(bool flag) { m_isCollapsibleHeader = flag; }
    DLInspectorViewController* inspectorController() const { return m_inspectorController; }
    void setInspectorController(DLInspectorViewController* controller) { m_inspectorController = controller; }
    platform::ui::Control* clickDelegate() const { return m_clickDelegate; }
    void setClickDelegate(platform::ui::Control* button) { m_clickDelegate = button; }
    double offset() const { return m_offset; }
    void setOffset(double offset) { m_offset = offset; }
    double boxHeight() const { return m_boxHeight; }
    void setBoxHeight(double height) { m_boxHeight = height; }
    double desiredHeight() const { return m_desiredHeight; }
    void setDesiredHeight(double height) { m_desiredHeight = height; }
    const QString& title() const { return m_title; }
    void setTitle(const QString& title) { m_title = title; }

    bool isOpaque() const override { return true; }
    bool acceptsFirstResponder() const override { return false; }
    void drawRect(const platform::Rect& dirtyRect) override;
    // The box's background in the view's space (origin at its bottom): the
    // rectangle from the bottom of the box's lowest view over the whole box.
    platform::Rect boxRect() const;
    // Closes the popovers; a press in the left half presses the click delegate.
    void mouseDown(platform::ui::Event& event) override;

private:
    bool m_isActive = true;
    bool m_hidden = false;
    bool m_drawSeparator = false;
    bool m_isLastInBox = false;
    bool m_isCollapsibleHeader = false;
    DLInspectorViewController* m_inspectorController = nullptr;
    QPointer<platform::ui::Control> m_clickDelegate;
    double m_offset = 0;
    double m_boxHeight = 0;
    double m_desiredHeight = 0;
    QString m_title;
};

// Where a toggle header's title starts, after its disclosure triangle.
inline constexpr double kDLInspectorCollapseTitleLeft = 27;

// The title bar of a section's toggle header: draws its title and, pressed,
// clicks its button.
class DLInspectorCollapseHeader : public platform::ui::Control {
    Q_OBJECT
public:
    explicit DLInspectorCollapseHeader(const platform::Rect& frame = platform::Rect(), QWidget* parent = nullptr);
    void drawRect(const platform::Rect& dirtyRect) override;
};

// A box title label.
class DLInspectorHeaderLabel : public platform::ui::View {
    Q_OBJECT
public:
    explicit DLInspectorHeaderLabel(const QString& title, const platform::Rect& frame = platform::Rect(),
                                    QWidget* parent = nullptr);
    const QString& title() const { return m_title; }
    void drawRect(const platform::Rect& dirtyRect) override;

private:
    QString m_title;
};

// A multi-line text of a section (a text's content). It is a key-value
// object for bindings ("value": the text); an edit is written back when
// editing ends, and from then on its own typing steps can no longer be
// undone (undo goes to the document's steps). Offers no completions.
class DLInspectorTextView : public QPlainTextEdit, public platform::Object, public platform::BindingTarget {
    Q_OBJECT
    DL_OBJECT(DLInspectorTextView, platform::Object)
public:
    explicit DLInspectorTextView(QWidget* parent = nullptr);
    ~DLInspectorTextView() override;

    // The bound text; null shows nothing.
    platform::Value value() const { return m_value; }
    void setValue(const platform::Value& value);
    // Writes an edited text back, as the focus leaving the view does.
    void textDidEndEditing();
    bool takeValueForBinding(const QString& binding, const platform::Value& value,
                             const platform::BindingValueInfo& info) override;

protected:
    void focusOutEvent(QFocusEvent* event) override;

private:
    platform::Value m_value;
    bool m_edited = false;
};

// The frame of a section's text view: the view inset by a point inside a
// 1-point border in the inspector's border colour.
class DLInspectorTextScrollView : public platform::ui::View {
    Q_OBJECT
public:
    explicit DLInspectorTextScrollView(const platform::Rect& frame = platform::Rect(), QWidget* parent = nullptr);
    DLInspectorTextView* textView() const { return m_textView; }
    void drawRect(const platform::Rect& dirtyRect) override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    DLInspectorTextView* m_textView = nullptr;
};
