#pragma once
// The control that edits a library gradient: the gradient over a
// checkerboard, one round button per colour stop straddling the preview's
// bottom edge, one small diamond per midpoint (linearity step) straddling
// its top edge, and a strip of ticks every 5 % below and above.
//
// The designer drags stops and midpoints (Shift snaps to the ticks), double-
// clicks empty preview to insert a stop (the library's black, or with Option
// a new "Gradient Color" of the gradient's colour there), double-clicks a
// stop to switch the colour button on, drags a stop more than 5 points below
// the buttons to drag it out (it is removed when the drag ends outside the
// control, in an undo step of its own), nudges the selected stop with the
// arrow keys (0.001, Shift 0.005, Shift-Option 0.05), deletes it with Delete
// and reverses the gradient from the contextual menu. A gradient keeps at
// least two stops. Every change goes through the gradient's and stops'
// undoable setters; a press and its drag are one undo group.
//
// The view is not flipped: y grows upwards.

#include "platform/KeyValue.h"
#include "platform/Nib.h"
#include "platform/Services.h"
#include "platform/ui/Dragging.h"
#include "platform/ui/View.h"
#include "ui/colour/DLColorPickerDelegates.h"
#include "ui/colour/DLColorPreviews.h"

#include <QPointer>

#include <functional>
#include <memory>
#include <vector>

class DLColorButton;
class DLColorPickerController;
class DLDocument;
class DLGradient;
class DLGradientOutputView;
class DLGradientStep;

class DLGradientControlView : public platform::ui::View,
                              public platform::NibObject,
                              public platform::ui::DraggingSource,
                              public platform::ui::DraggingDestination,
                              public DLColorPickerDelegate {
    Q_OBJECT
public:
    explicit DLGradientControlView(const platform::Rect& frame = platform::Rect(), QWidget* parent = nullptr);
    ~DLGradientControlView() override;

    // ---- the edited gradient -----------------------------------------------------------
    const std::shared_ptr<DLGradient>& gradient() const { return m_gradient; }
    // Re-observes the gradient's "thumbnail", hands it to the output view,
    // selects its first stop in location order and redraws.
    void setGradient(const std::shared_ptr<DLGradient>& gradient);

    // ---- outlets -------------------------------------------------------------------------
    DLGradientOutputView* outputGradientView() const { return m_outputGradientView; }
    void setOutputGradientView(DLGradientOutputView* view) { m_outputGradientView = view; }
    DLColorButton* gradientColorWell() const { return m_gradientColorWell; }
    void setGradientColorWell(DLColorButton* well) { m_gradientColorWell = well; }
    DLColorButton* colorButton() const { return m_colorButton; }
    void setColorButton(DLColorButton* button) { m_colorButton = button; }
    DLColorPickerController* colorPickerController() const { return m_colorPickerController; }
    void setColorPickerController(DLColorPickerController* picker) { m_colorPickerController = picker; }
    std::shared_ptr<DLDocument> document() const { return m_colorSpace.document(); }
    void setDocument(const std::shared_ptr<DLDocument>& document);
    void awakeFromNib() override;

    // ---- selection (the stop the colour controls edit) ------------------------------------
    const std::shared_ptr<DLGradientStep>& selectedStop() const { return m_selectedStop; }
    void setSelectedStop(const std::shared_ptr<DLGradientStep>& stop);
    // Told after the selected stop changed.
    void setSelectionChangedHandler(std::function<void()> handler) { m_selectionChanged = std::move(handler); }
    const std::shared_ptr<DLGradientStep>& highlightedColor() const { return m_highlightedColor; }
    void setHighlightedColor(const std::shared_ptr<DLGradientStep>& stop);
    int highlitedLinearityStepIndex() const { return m_highlitedLinearityStepIndex; }
    void setHighlitedLinearityStepIndex(int index);
    const std::shared_ptr<DLGradientStep>& colorBeingDragged() const { return m_colorBeingDragged; }
    void setColorBeingDragged(const std::shared_ptr<DLGradientStep>& stop);

    // ---- geometry (view coordinates) --------------------------------------------------------
    // The bounds inset by 10 horizontally and 23 vertically, fixed at creation.
    const platform::Rect& previewRect() const { return m_previewRect; }
    // The 21 tick offsets from the preview's left edge.
    const std::vector<float>& tickerLocations() const { return m_tickerLocations; }
    platform::Point viewLocationFromGradientLocation(double location) const;
    double gradientLocationFromViewLocation(platform::Point point) const;
    platform::Rect rectForMainColor(const DLGradientStep& stop) const;
    platform::Rect rectForLinearityColorWithLinearityLocation(double location) const;
    platform::Rect rectForLinearityStepWithIndex(int index) const;
    // Hit tests: the last stop whose button circle holds the point, or none;
    // the first midpoint whose marker circle holds it, or −1.
    std::shared_ptr<DLGradientStep> mainColorAtViewLocation(platform::Point point) const;
    int locationIndexAtViewLocation(platform::Point point) const;
    // Moves x onto the nearer tick of the pair it lies between (the left
    // one at exactly half-way); leaves it outside the ticks' span.
    void snapMouseLocationToMarks(double& x) const;

    // ---- actions ---------------------------------------------------------------------------------
    // Inserts at the point (double click): see the class comment.
    void actionInsertColorStep(platform::Point point, quint64 modifierFlags);
    // The contextual menu's "Insert Color": one undo group at the pointer.
    void insertColorStep();
    void reverseColors();
    // Removes the selected stop when the gradient keeps two or more.
    void deleteBackward();
    const platform::Cursor& cursor() const { return m_cursor; }

    // ---- events ------------------------------------------------------------------------------------
    bool acceptsFirstResponder() const override { return true; }
    void mouseDown(platform::ui::Event& event) override;
    void mouseMoved(platform::ui::Event& event) override;
    void mouseEntered(platform::ui::Event& event) override;
    void mouseExited(platform::ui::Event& event) override;
    void keyDown(platform::ui::Event& event) override;
    std::shared_ptr<platform::Menu> menuForEvent(const platform::ui::Event& event) override;

    // ---- drawing -------------------------------------------------------------------------------------
    void drawRect(const platform::Rect& dirtyRect) override;
    // One stop button into the current context.
    static void drawMainColorButtonInFrame(const platform::Rect& frame, const platform::Color& color, bool selected,
                                           double opacity);

    // ---- dragging a stop out -------------------------------------------------------------------------
    platform::ui::DragOperation sourceOperationMaskForDraggingContext(platform::ui::DraggingSession& session,
                                                                      platform::ui::DraggingContext context) override;
    void draggingSessionWillBeginAtPoint(platform::ui::DraggingSession& session, const QPointF& screenPoint) override;
    void draggingSessionMovedToPoint(platform::ui::DraggingSession& session, const QPointF& screenPoint) override;
    void draggingSessionEndedAtPoint(platform::ui::DraggingSession& session, const QPointF& screenPoint,
                                     platform::ui::DragOperation operation) override;
    platform::ui::DragOperation draggingEntered(platform::ui::DraggingInfo& info) override;
    bool prepareForDragOperation(platform::ui::DraggingInfo& info) override;
    bool performDragOperation(platform::ui::DraggingInfo& info) override;

    // The colour picker is about to write: a shared, derived or fixed stop
    // colour is replaced by a colour of the gradient's own first.
    void willChangeColor(DLColorPickerController& picker) override;

private:
    void actionMoveColorStep(const std::shared_ptr<DLGradientStep>& stop);
    void actionMoveLinearity(int index);
    void startDraggingOut(const std::shared_ptr<DLGradientStep>& stop, platform::Point point);
    void createTickersForFrame(const platform::Rect& frame);
    void updateCursorAt(platform::Point point);
    void setShownCursor(const platform::Cursor& cursor);
    platform::Point viewPointFromScreen(const QPointF& screenPoint) const;

    std::shared_ptr<DLGradient> m_gradient;
    std::shared_ptr<DLGradientStep> m_highlightedColor;
    std::shared_ptr<DLGradientStep> m_selectedStop;
    int m_highlitedLinearityStepIndex = -1;
    QPointer<DLGradientOutputView> m_outputGradientView;
    QPointer<DLColorButton> m_gradientColorWell;
    QPointer<DLColorButton> m_colorButton;
    DLColorPickerController* m_colorPickerController = nullptr;
    DLDocumentColorSpaceObserver m_colorSpace;
    std::vector<float> m_tickerLocations;
    std::shared_ptr<platform::Image> m_checkerboardImage;
    std::shared_ptr<DLGradientStep> m_colorBeingDragged;
    platform::Rect m_previewRect;
    platform::Cursor m_cursor;
    platform::ObservationToken m_thumbnail;
    std::function<void()> m_selectionChanged;
};
