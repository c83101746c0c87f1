#pragma once
// The error bubble: the message of an expression error in a small yellow
// speech bubble that hangs below the marked part of the expression, with an
// arrow pointing up at it. The bubble is a frameless, translucent tool
// window transient for the editor's window and moved with it; it never takes
// the keyboard focus, so typing goes on in the code field while it shows. A
// click on the bubble hides it.

#include "expressions/KXError.h"
#include "platform/BezierPath.h"
#include "platform/Font.h"
#include "platform/Geometry.h"
#include "platform/TextLayout.h"
#include "platform/ui/View.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class QLabel;

// Draws the bubble (with the arrow on its top or bottom edge) and its text.
class DLArrowPanelView : public platform::ui::View {
public:
    enum ArrowPosition { ArrowOnBottomEdge = 0, ArrowOnTopEdge = 1 };

    explicit DLArrowPanelView(const platform::Rect& frame = platform::Rect(), QWidget* parent = nullptr);

    // The message's font: the system font at the small system size.
    static platform::Font textFont();
    // The message laid out for drawing in a box `width` wide.
    platform::TextLayout attributedErrorString(double width) const;
    // The size the message takes when wrapped at 200 points, rounded.
    platform::Size errorSize() const;

    void drawRect(const platform::Rect& dirtyRect) override;
    void mouseUp(platform::ui::Event& event) override;
    void mouseDown(platform::ui::Event& event) override {}

    int arrowPosition() const { return m_arrowPosition; }
    void setArrowPosition(int position) { m_arrowPosition = position; }
    const std::optional<KXError>& error() const { return m_error; }
    void setError(const KXError& error) { m_error = error; }
    platform::Point arrowPoint() const { return m_arrowPoint; }

    // The outline of the bubble in the bounds (before the half-point shift).
    platform::BezierPath bubblePath() const;

private:
    int m_arrowPosition = ArrowOnTopEdge;
    std::optional<KXError> m_error;
    platform::Point m_arrowPoint;
};

// The bubble's window.
class DLErrorPanel : public QWidget {
public:
    DLErrorPanel();
    ~DLErrorPanel() override;

    DLArrowPanelView* panelView() const { return m_panelView; }
    // Places the bubble below the middle of the far y edge of `rect` (in
    // `view`'s coordinates: a View's bounds space, else Qt's) and shows it.
    void showError(const KXError& error, const platform::Rect& rect, QWidget* view);
    // Keeps the bubble above `window` and moves it along with it.
    void attachToWindow(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    DLArrowPanelView* m_panelView;
    QPointer<QWidget> m_attachedWindow;
    QPoint m_attachedWindowPosition;
};

class DLErrorController {
public:
    DLErrorController();
    ~DLErrorController();
    DLErrorController(const DLErrorController&) = delete;
    DLErrorController& operator=(const DLErrorController&) = delete;

    // `edge` is not used: the bubble always hangs below the rectangle.
    void showError(const KXError& error, const platform::Rect& rect, QWidget* view, int edge);
    void hideError();
    bool isShown() const;

    // Receives the message on every show (interface outlet; optional).
    QLabel* errorLabel() const { return m_errorLabel; }
    void setErrorLabel(QLabel* label) { m_errorLabel = label; }
    QWidget* targetView() const { return m_targetView; }
    // Made on the first show, null until then.
    DLErrorPanel* panel() const { return m_panel; }

private:
    QPointer<QLabel> m_errorLabel;
    QPointer<QWidget> m_targetView;
    QPointer<DLErrorPanel> m_panel;
};
