#pragma once
// The popover editor of one library variable: a header with the name field
// (checked by DLNameFormatter, its error mark beside it), the kind pop-up
// and, for constants, the usage pop-up; below it one value view for the
// variable's kind (number, percent, fraction, angle, text, condition, point,
// size, rectangle, expression, function). Its interface file
// "DLVariableViewController" builds the header and the eleven value views;
// each value view binds to the per-kind object controller that holds the
// variable while that kind is shown (point, size and rectangle through
// their binding splitters).
//
// Changing the kind swaps the value view and resizes the popover; a variable
// still bearing the default name of its old kind ("number2") gets the
// document's first free default name of the new one. A variable in use is
// offered only kinds of its value type (and expression); a used function
// only the function kind.
//
// The popover does not close on a click elsewhere while the keyboard focus
// is inside it or while the expression (or function) shows an error; Escape
// closes it and hides the error bubble.
//
// The touch-bar strip of the editor (DLVariableViewControllerTouchBar.cpp)
// offers steps for numbers, sliders for fractions and angles and a check box
// for conditions; the larger steps animate the value with DLAnimation.

#include "foundation/NRVNotificationCenter.h"
#include "platform/KeyValue.h"
#include "platform/Nib.h"
#include "platform/ObjectController.h"
#include "platform/ui/Popover.h"
#include "platform/ui/TouchBar.h"

#include <QObject>
#include <QPointer>

#include <array>
#include <functional>
#include <memory>

class DLBindingSplitter;
class DLDocument;
class DLErrorController;
class DLExpressionController;
class DLFunctionExpressionController;
class DLNameFormatter;
class DLPointBindingController;
class DLRectBindingController;
class DLSizeBindingController;
class DLVariable;
class QLabel;
class QLineEdit;
namespace platform::ui {
class Control;
class PopUpButton;
class View;
}

class DLVariableViewController : public QObject, public platform::NibObject, public platform::ui::PopoverDelegate {
    Q_OBJECT
public:
    static const QString nibName;
    static const QString touchBarNibName;
    // Smallest width of the popover's content; the header's height; what the
    // header adds to the value view's height.
    static constexpr double kMinimumWidth = 230;
    static constexpr double kHeaderHeight = 74;
    static constexpr double kHeaderAddedHeight = 70;

    explicit DLVariableViewController(QObject* parent = nullptr);
    ~DLVariableViewController() override;

    // The editor's view, loaded on first use.
    platform::ui::View* view();
    void loadView();
    bool isViewLoaded() const { return m_view != nullptr; }

    // The edited variable (the variable controller's content). Setting
    // another leaves the old kind's value view and enters the new one.
    const std::shared_ptr<DLVariable>& variable() const { return m_variable; }
    void setVariable(const std::shared_ptr<DLVariable>& variable);
    std::shared_ptr<DLDocument> document() const { return m_document.lock(); }
    void setDocument(const std::shared_ptr<DLDocument>& document);

    // The popover showing the editor (not owned); the controller is its delegate.
    platform::ui::Popover* popover() const { return m_popover; }
    void setPopover(platform::ui::Popover* popover);
    // Told when the popover closed (the opener's editingWasStopped).
    void setEditingWasStoppedHandler(std::function<void()> handler) { m_editingWasStopped = std::move(handler); }

    // ---- state ---------------------------------------------------------------------------
    int kind() const { return m_kind; }
    // Stores only.
    void setKind(int kind) { m_kind = kind; }
    bool isConstant() const { return m_isConstant; }
    // The expression (kind 13) or function (kind 14) shows an error.
    bool hasError() const;

    // ---- outlets ---------------------------------------------------------------------------
    platform::ObjectController& variableController() { return *m_variableController; }
    QLineEdit* nameTextField() const { return m_nameTextField; }
    QLabel* nameErrorLabel() const { return m_nameErrorLabel; }
    platform::ui::View* commonHeaderView() const { return m_commonHeaderView; }
    platform::ui::PopUpButton* kindPopUpButton() const { return m_kindPopUpButton; }
    platform::ui::PopUpButton* usagePopUpButton() const { return m_usagePopUpButton; }
    QLabel* usageLabel() const { return m_usageLabel; }
    platform::ui::View* valueView() const { return m_valueView; }
    // The value view of a kind, or null for kinds without one (9 to 12).
    platform::ui::View* valueViewForKind(int kind) const;
    DLExpressionController* expressionController() const { return m_expressionController.get(); }
    DLFunctionExpressionController* functionExpressionController() const
    {
        return m_functionExpressionController.get();
    }
    DLErrorController* errorController() const { return m_errorController.get(); }

    // ---- actions and popover delegate ---------------------------------------------------------
    void didPressEscape() { closePopover(); }
    void close() { closePopover(); }
    void cancelOperation() { closePopover(); }
    // Hides the error bubble, then closes the popover.
    void closePopover();
    bool popoverShouldClose(platform::ui::Popover& popover) override;
    void popoverWillShow(platform::ui::Popover& popover) override;
    void popoverWillClose(platform::ui::Popover& popover) override;

    // ---- kinds and layout --------------------------------------------------------------------
    void updateViews();
    // Hides the kinds a used variable may not take, then the separators
    // that separate nothing.
    void updateKindOptions();
    void willChangeKind();
    void didChangeKind();
    // The name without the characters around it that are not lower-case
    // letters ("number2" and "number 2" give "number").
    static QString nameTrimmedToLowercaseLetters(const QString& name);

    // ---- touch bar (DLVariableViewControllerTouchBar.cpp) ----------------------------------------
    const std::shared_ptr<platform::ui::TouchBar>& touchBar() const { return m_touchBar; }
    platform::ui::GroupTouchBarItem* touchBarContent() const { return m_touchBarContent.get(); }
    const std::shared_ptr<platform::ui::TouchBar>& numberTouchBar() const { return m_numberTouchBar; }
    const std::shared_ptr<platform::ui::TouchBar>& fractionTouchBar() const { return m_fractionTouchBar; }
    const std::shared_ptr<platform::ui::TouchBar>& angleTouchBar() const { return m_angleTouchBar; }
    const std::shared_ptr<platform::ui::TouchBar>& booleanTouchBar() const { return m_booleanTouchBar; }
    QLabel* touchBarNumberLabel() const { return m_touchBarNumberLabel; }
    platform::ui::SliderTouchBarItem* touchBarFractionSlider() const { return m_touchBarFractionSlider.get(); }
    platform::ui::SliderTouchBarItem* touchBarAngleSlider() const { return m_touchBarAngleSlider.get(); }
    platform::ui::TouchBarButton* touchBarBooleanButton() const { return m_touchBarBooleanButton; }
    platform::ui::TouchBarSegmentedControl* touchBarDecrementNumberControl() const { return m_touchBarDecrement; }
    platform::ui::TouchBarSegmentedControl* touchBarIncrementNumberControl() const { return m_touchBarIncrement; }
    void updateTouchBar();
    // Segment 0 of the decrement steps −10 animated, segment 1 −1 at once;
    // segment 0 of the increment steps +1 at once, segment 1 +10 animated.
    void touchBarDecrementNumber(int segment);
    void touchBarIncrementNumber(int segment);
    void touchBarDecrementFraction();
    void touchBarIncrementFraction();
    void touchBarDecrementAngle();
    void touchBarIncrementAngle();
    // Animates the value to value + delta: unbounded for numbers and angles,
    // within 0..1 for percents and fractions, nothing for other kinds.
    void animateNumberValueBy(double delta);

private:
    static void buildInterface(platform::NibLoader& nib);
    static void buildTouchBar(platform::NibLoader& nib);
    void setUpTouchBar();
    void updateTouchBarValues();
    void removeObserversForVariable();
    void addObserversForVariable();
    void setValueView(platform::ui::View* view);
    void variableKindWillChange();
    void variableKindDidChange();
    void nameFieldDidCommit();
    void kindWasChosen(int kind);
    void usageWasChosen(qint64 usage);
    void updateHeaderValues();

    bool m_isConstant = false;
    QPointer<platform::ui::Popover> m_popover;
    std::shared_ptr<platform::ObjectController> m_variableController;
    std::shared_ptr<platform::ObjectController> m_documentController;
    std::function<void()> m_editingWasStopped;
    std::weak_ptr<DLDocument> m_document;

    QPointer<platform::ui::View> m_view;
    QPointer<QLineEdit> m_nameTextField;
    QPointer<QLabel> m_nameErrorLabel;
    QPointer<platform::ui::View> m_commonHeaderView;
    QPointer<platform::ui::PopUpButton> m_kindPopUpButton;
    QPointer<platform::ui::PopUpButton> m_usagePopUpButton;
    QPointer<QLabel> m_usageLabel;
    QPointer<platform::ui::View> m_valueView;
    // Indexed: number, percent, ratio, angle, string, boolean, point, size,
    // rectangle, expression, function.
    std::array<QPointer<platform::ui::View>, 11> m_valueViews;

    // Per-kind holders of the variable: number (kinds 0 to 3), string,
    // boolean, point, size, rectangle, expression, function.
    std::array<std::shared_ptr<platform::ObjectController>, 8> m_kindControllers;
    std::shared_ptr<DLPointBindingController> m_pointBindingController;
    std::shared_ptr<DLSizeBindingController> m_sizeBindingController;
    std::shared_ptr<DLRectBindingController> m_rectBindingController;
    std::unique_ptr<DLExpressionController> m_expressionController;
    std::unique_ptr<DLFunctionExpressionController> m_functionExpressionController;
    std::unique_ptr<DLErrorController> m_errorController;
    std::shared_ptr<DLNameFormatter> m_nameFormatter;

    int m_kind = -1;
    std::shared_ptr<DLVariable> m_variable;
    platform::ObservationToken m_kindObservation;
    platform::ObservationToken m_valueObservation;
    bool m_isUpdatingHeader = false;
    platform::NibObjects m_nibObjects;
    platform::NibObjects m_touchBarObjects;
    NRVObserver m_observer;

    // Touch bar.
    std::shared_ptr<platform::ui::TouchBar> m_touchBar;
    std::shared_ptr<platform::ui::GroupTouchBarItem> m_touchBarContent;
    std::shared_ptr<platform::ui::TouchBar> m_numberTouchBar;
    QPointer<QLabel> m_touchBarNumberLabel;
    QPointer<platform::ui::TouchBarSegmentedControl> m_touchBarDecrement;
    QPointer<platform::ui::TouchBarSegmentedControl> m_touchBarIncrement;
    std::shared_ptr<platform::ui::TouchBar> m_fractionTouchBar;
    std::shared_ptr<platform::ui::SliderTouchBarItem> m_touchBarFractionSlider;
    std::shared_ptr<platform::ui::TouchBar> m_angleTouchBar;
    std::shared_ptr<platform::ui::SliderTouchBarItem> m_touchBarAngleSlider;
    std::shared_ptr<platform::ui::TouchBar> m_booleanTouchBar;
    QPointer<platform::ui::TouchBarButton> m_touchBarBooleanButton;
    std::shared_ptr<platform::ui::TouchBar> m_emptyTouchBar;
};
