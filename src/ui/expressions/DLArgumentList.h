#pragma once
// The argument strip of the function editor: one token per argument of the
// function, in call order, labelled with the argument's name. Tokens are
// reordered by dragging them (an in-process drag session: the strip is the
// destination, the token the source), and a token whose argument allows
// several types offers them in a menu. The strip lives in a clip view and
// scrolls sideways with two edge buttons that speed up while held, coasts
// afterwards, and scrolls by itself while a token is dragged near an edge.
// Every motion ticks on the injectable executor.

#include "model/providers/DLValueProviderFunction.h"
#include "platform/Font.h"
#include "platform/Services.h"
#include "platform/ui/Control.h"
#include "platform/ui/Dragging.h"
#include "platform/ui/ScrollView.h"

#include <QPointer>

#include <functional>
#include <optional>
#include <vector>

class DLArgumentList;

class DLArgumentListDelegate {
public:
    virtual ~DLArgumentListDelegate() = default;
    // The user reordered the arguments (told once per drag, at its end) or
    // chose a type.
    virtual void didChangeArgumentsInList(DLArgumentList& list) = 0;
};

// Runs a closure every `interval` seconds on the installed executor until
// stopped.
class DLRepeatingTask {
public:
    DLRepeatingTask() = default;
    ~DLRepeatingTask() { stop(); }
    DLRepeatingTask(const DLRepeatingTask&) = delete;
    DLRepeatingTask& operator=(const DLRepeatingTask&) = delete;
    void start(double interval, std::function<void()> tick);
    void stop();
    bool isRunning() const { return m_state != nullptr; }

private:
    struct State;
    std::shared_ptr<State> m_state;
};

// Moves a property of a view (frame, opacity) to its target over a short
// time in 1/60 s steps on the installed executor; `step` gets the fraction
// done, 1 at the last step. A new run replaces the running one.
class DLViewAnimation {
public:
    void run(double duration, std::function<void(double fraction)> step);
    void stop() { m_ticks.stop(); }
    bool isRunning() const { return m_ticks.isRunning(); }

private:
    DLRepeatingTask m_ticks;
};

// One argument's token.
class DLArgumentView : public platform::ui::View, public platform::ui::DraggingSource {
public:
    explicit DLArgumentView(const platform::Rect& frame = platform::Rect(), QWidget* parent = nullptr);

    static platform::Font tokenFont();
    // Width of the name, the alternatives part and 10, rounded up.
    double tokenWidth() const;
    // 10 when the argument has more than one type, else 0.
    double alternativePartWidth() const;
    // The token without its alternatives part, and that part.
    platform::Rect moveRect() const;
    platform::Rect alternativeRect() const;
    QImage makeImageSnapshot() const;

    // The type menu (none for a single type): "Alternatives", one item per
    // type from 2 to 11 that the argument allows, the current one checked.
    std::shared_ptr<platform::Menu> typeMenu();
    void showTypeMenu();
    void changeType(int type);

    void drawRect(const platform::Rect& dirtyRect) override;
    void resetCursorRects() override;
    void mouseDown(platform::ui::Event& event) override;
    void mouseMoved(platform::ui::Event& event) override { setNeedsDisplay(true); }
    void mouseEntered(platform::ui::Event& event) override { setNeedsDisplay(true); }
    void mouseExited(platform::ui::Event& event) override { setNeedsDisplay(true); }

    platform::ui::DragOperation sourceOperationMaskForDraggingContext(platform::ui::DraggingSession& session,
                                                                      platform::ui::DraggingContext context) override;
    void draggingSessionWillBeginAtPoint(platform::ui::DraggingSession& session, const QPointF& screenPoint) override;
    void draggingSessionMovedToPoint(platform::ui::DraggingSession& session, const QPointF& screenPoint) override;
    void draggingSessionEndedAtPoint(platform::ui::DraggingSession& session, const QPointF& screenPoint,
                                     platform::ui::DragOperation operation) override;

    const QString& argumentIdentifier() const { return m_identifier; }
    void setArgumentIdentifier(const QString& identifier);
    // First: the current type.
    const std::vector<int>& types() const { return m_types; }
    void setTypes(const std::vector<int>& types);
    DLArgumentList* list() const;
    // Moves to `frame`, sliding there when `animated`.
    void moveToFrame(const platform::Rect& frame, bool animated);

private:
    QString m_identifier;
    std::vector<int> m_types;
    DLViewAnimation m_move;
};

// An edge button: a shadow cut towards the strip with an arrow; held down in
// its active part it repeats its action every 1/30 s.
class DLShadowCutScroller : public platform::ui::Control {
public:
    explicit DLShadowCutScroller(const platform::Rect& frame = platform::Rect(), QWidget* parent = nullptr);

    bool isRight() const { return m_isRight; }
    void setIsRight(bool right) { m_isRight = right; }
    // The bounds without the 6 points on the outer side.
    platform::Rect activeRect() const;

    void drawRect(const platform::Rect& dirtyRect) override;
    void mouseDown(platform::ui::Event& event) override;
    void mouseMoved(platform::ui::Event& event) override { setNeedsDisplay(true); }
    void mouseEntered(platform::ui::Event& event) override { setNeedsDisplay(true); }
    void mouseExited(platform::ui::Event& event) override { setNeedsDisplay(true); }
    // Fades in (visible) or out over the strip's animation time.
    void fadeTo(bool visible);

private:
    bool m_isRight = false;
    std::optional<bool> m_fadingIn;
    DLViewAnimation m_fade;
};

class DLArgumentList : public platform::ui::View, public platform::ui::DraggingDestination {
public:
    // Layout of the strip.
    static constexpr double kTokenY = 3;
    static constexpr double kTokenHeight = 20;
    static constexpr double kTokenGap = 5;
    static constexpr double kAnimationDuration = 0.1;
    static constexpr double kScrollTick = 1.0 / 60;
    static constexpr double kAutoScrollTick = 0.05;
    static constexpr double kButtonRepeatPeriod = 1.0 / 30;

    explicit DLArgumentList(const platform::Rect& frame = platform::Rect(), QWidget* parent = nullptr);
    ~DLArgumentList() override;

    // Once the list sits in its superview: puts a clip view in its place
    // with the list as document, and the two edge buttons beside it.
    void awakeFromNib();

    void resizeWithOldSuperviewSize(platform::Size oldSize) override;
    void updateScrollers();
    void scrollByOffset(double offset);
    void scrollToLeft();
    void scrollToRight();
    void physicsTick();
    // The insertion index whose gap lies nearest to `x` (an earlier gap wins a tie).
    qsizetype indexOfViewAtPoint(double x) const;
    void updateViews();
    void setArguments(const DLFunctionArgumentList& arguments);
    const DLFunctionArgumentList& arguments() const { return m_arguments; }
    void setVelocity(double velocity);
    double velocity() const { return m_velocity; }
    bool isMoving() const { return m_scrollTimer.isRunning(); }
    void didChangeArguments();
    void changeTypeOfArgumentWithIdentifier(const QString& identifier, int type);
    void moveArgumentAtIndex(qsizetype from, qsizetype to);
    bool isDraggingInProgress() const { return m_draggedArgumentIdentifier.has_value(); }
    // Moves the dragged token to the gap under `point` (list space) and
    // speeds the strip up near the edges.
    void updateArgumentDragging(platform::Point point);
    void scrollTick();
    void beginDragWithIdentifier(const QString& identifier);
    void endDrag();

    platform::ui::DragOperation draggingEntered(platform::ui::DraggingInfo& info) override;
    platform::ui::DragOperation draggingUpdated(platform::ui::DraggingInfo& info) override;
    bool prepareForDragOperation(platform::ui::DraggingInfo& info) override;
    bool performDragOperation(platform::ui::DraggingInfo& info) override { return true; }

    bool isAnimated() const { return m_isAnimated; }
    void setIsAnimated(bool animated) { m_isAnimated = animated; }
    DLArgumentListDelegate* delegate() const { return m_delegate; }
    void setDelegate(DLArgumentListDelegate* delegate) { m_delegate = delegate; }
    const std::vector<DLArgumentView*>& argumentViews() const { return m_argumentViews; }
    const std::optional<QString>& draggedArgumentIdentifier() const { return m_draggedArgumentIdentifier; }
    platform::ui::ClipView* clipView() const { return m_clipView; }
    DLShadowCutScroller* leftScroller() const { return m_leftScroller; }
    DLShadowCutScroller* rightScroller() const { return m_rightScroller; }
    // The strip's width: every token plus the gaps between them.
    double stripWidth() const;

private:
    platform::Rect visibleArea() const;
    platform::Point dragPointForInfo(platform::ui::DraggingInfo& info) const;

    bool m_isAnimated = true;
    DLFunctionArgumentList m_arguments;
    DLArgumentListDelegate* m_delegate = nullptr;
    std::vector<DLArgumentView*> m_argumentViews;
    DLRepeatingTask m_timer;
    DLRepeatingTask m_scrollTimer;
    std::optional<QString> m_draggedArgumentIdentifier;
    platform::Point m_lastDragPoint;
    double m_velocity = 0;
    QPointer<platform::ui::ClipView> m_clipView;
    QPointer<DLShadowCutScroller> m_leftScroller;
    QPointer<DLShadowCutScroller> m_rightScroller;
};
