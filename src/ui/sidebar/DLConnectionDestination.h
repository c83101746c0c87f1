#pragma once
// Inspector attributes as connection destinations. A destination (made by a
// section's interface file) names the attribute of the selected graphics,
// the kind of value it holds ("number", "real", "string", "bool",
// "boolean", "color", "gradient", "shadow", "image", "point", "rect",
// "rectangle", "size", any case; "real" when none is given) and the controls
// that show it. At wake-up it lays a transparent DLConnectionDestinationView
// over its controls (its frame grown by 5 points): that view listens to the
// connection notifications of the document, lights up while a cable whose
// types fit is dragged (emphasised under the mouse, the others dimmed to
// 0.3) and binds the item when the cable is let go over it. Since the drag
// search ignores points within 4 of a view's edge, the active area is the
// controls' frame grown by 1 point.
//
// Binding: inside one change bracket and one undo group, a source without
// an item first gets a new library item made from the attribute's current
// value (a number attribute named after a rotation or an angle an angle
// variable, after an opacity or alpha a fraction variable), then every
// selected graphic uses the item for the attribute; a new item's editor is
// asked for afterwards ("DLEditLibraryItemNotification").
//
// While the attribute is bound to a variable a controls destination hides
// its text field and control behind a connection button; the stepper stays
// hidden from then on. Controls that list variables themselves (they adopt
// DLPopUpButtonWithVariables) stay visible and get no button.
//
// Main thread only.

#include "foundation/NRVNotificationCenter.h"
#include "platform/Binding.h"
#include "platform/Object.h"
#include "platform/ui/View.h"
#include "ui/sidebar/DLConnectionDestinationViewProtocol.h"
#include "ui/inspector/DLConnectionButton.h"

#include <QPointer>
#include <QString>

#include <memory>
#include <vector>

class DLConnectionDestinationView;
class DLDocument;
class DLGraphic;
class DLItemInspectorController;
class DLLibraryItem;

namespace platform {
class NumberFormatter;
}

// Marks a control that offers variables itself (variable and library
// pop-ups, item wells): it keeps showing while its attribute is bound.
class DLPopUpButtonWithVariables {
public:
    virtual ~DLPopUpButtonWithVariables() = default;
};

class DLConnectionDestination : public platform::Object, public platform::BindingTarget {
public:
    DLConnectionDestination() = default;
    ~DLConnectionDestination() override;

    // The value type code of a type name (case ignored), 0 for an unknown name.
    static int typeCodeForName(const QString& name);

    DLItemInspectorController* itemInspectorController() const { return m_itemInspectorController; }
    void setItemInspectorController(DLItemInspectorController* controller) { m_itemInspectorController = controller; }
    const QString& attribute() const { return m_attribute; }
    void setAttribute(const QString& attribute) { m_attribute = attribute; }
    // Symbol parameters: the component edited; empty for the whole parameter.
    const QString& virtualAttributeSuffix() const { return m_virtualAttributeSuffix; }
    void setVirtualAttributeSuffix(const QString& suffix) { m_virtualAttributeSuffix = suffix; }
    const QString& type() const { return m_type; }
    void setType(const QString& type) { m_type = type; }
    DLConnectionDestinationView* connectionDestinationView() const { return m_view; }
    bool usesVar() const { return m_usesVar; }
    virtual void setUsesVar(bool usesVar) { m_usesVar = usesVar; }

    // The key the section's selection answers for this attribute.
    QString attributeValueKeyPath() const;
    // The controls' frame in their superview's coordinates; zero here.
    virtual platform::Rect frame() const { return platform::Rect(); }
    // One of the controls (its superview hosts the destination view); none here.
    virtual QWidget* anyControl() const { return nullptr; }
    // Lays the destination view over the controls and binds usesVar.
    virtual void awakeFromNib();

    std::shared_ptr<DLDocument> document() const;
    // The section's selected graphics.
    std::vector<std::shared_ptr<DLGraphic>> targetGraphics() const;
    // Every target takes the type for the attribute (true without targets;
    // false when a selected object is no graphic).
    bool canUseType(int type) const;
    // The first type every target takes, 0 for none (the first type without targets).
    int preferredTypeFromTypes(const std::vector<int>& types) const;
    bool canUseLibraryItemOfTypes(const std::vector<int>& types) const;
    // Binds the item (null: a new item of `type` made from the current value).
    void useLibraryItem(const std::shared_ptr<DLLibraryItem>& item, int type);
    void stopUsingVariable();

    bool takeValueForBinding(const QString& binding, const platform::Value& value,
                             const platform::BindingValueInfo& info) override;

protected:
    // The view that holds the controls (the superview of anyControl).
    platform::ui::View* hostView() const;
    // Some selected object is no graphic (a canvas, the desk): nothing binds.
    bool inspectsOtherThanGraphics(std::size_t graphicCount) const;

private:
    bool m_usesVar = false;
    DLItemInspectorController* m_itemInspectorController = nullptr;
    QString m_attribute;
    QString m_virtualAttributeSuffix;
    QString m_type;
    QPointer<DLConnectionDestinationView> m_view;
};

// An attribute shown with up to four controls; none of them owned.
class DLConnectionDestinationControls : public DLConnectionDestination {
public:
    QWidget* label() const { return m_label; }
    void setLabel(QWidget* label) { m_label = label; }
    QWidget* textField() const { return m_textField; }
    void setTextField(QWidget* textField) { m_textField = textField; }
    QWidget* stepper() const { return m_stepper; }
    void setStepper(QWidget* stepper) { m_stepper = stepper; }
    QWidget* control() const { return m_control; }
    void setControl(QWidget* control) { m_control = control; }
    DLConnectionButton* connectionButton() const { return m_connectionButton; }

    // Decimal, no grouping, 0 to 2 fraction digits.
    static std::shared_ptr<platform::NumberFormatter> defaultNumberFormatter();
    bool shouldUseConnectionButton() const;
    QWidget* anyControl() const override;
    // The text field's frame; else a pop-up's shrunk by 1 at top and bottom
    // and moved up 1, a check box's shrunk by 2 at left and right, any other
    // control's own.
    platform::Rect frame() const override;
    void setUsesVar(bool usesVar) override;
    void awakeFromNib() override;
    void clickOnConnectionButton(DLConnectionButton& sender);

private:
    QPointer<QWidget> m_label;
    QPointer<QWidget> m_textField;
    QPointer<QWidget> m_stepper;
    QPointer<QWidget> m_control;
    QPointer<DLConnectionButton> m_connectionButton;
};

// One destination over two others (the two fields of a point or a size).
class DLConnectionDestinationGroup : public DLConnectionDestination {
public:
    const std::shared_ptr<DLConnectionDestination>& destination1() const { return m_destination1; }
    void setDestination1(const std::shared_ptr<DLConnectionDestination>& d) { m_destination1 = d; }
    const std::shared_ptr<DLConnectionDestination>& destination2() const { return m_destination2; }
    void setDestination2(const std::shared_ptr<DLConnectionDestination>& d) { m_destination2 = d; }

    QWidget* anyControl() const override;
    platform::Rect frame() const override;

private:
    std::shared_ptr<DLConnectionDestination> m_destination1;
    std::shared_ptr<DLConnectionDestination> m_destination2;
};

// The transparent layer over a destination's controls: never hit, drawn
// only while the drag in progress can bind here.
class DLConnectionDestinationView : public platform::ui::View, public DLConnectionDestinationViewProtocol {
    Q_OBJECT
public:
    DLConnectionDestinationView(const platform::Rect& frame, const std::shared_ptr<DLDocument>& document,
                                QWidget* parent = nullptr);
    ~DLConnectionDestinationView() override;

    // Seconds the alpha takes to follow the hovered destination; 0: at once.
    static double alphaAnimationDuration();
    static void setAlphaAnimationDuration(double seconds);

    bool isValidDestination() const { return m_isValidDestination; }
    const std::shared_ptr<DLConnectionDestination>& connectionDestination() const { return m_destination; }
    void setConnectionDestination(const std::shared_ptr<DLConnectionDestination>& d) { m_destination = d; }
    // The destination under the mouse as the last update told; null: none.
    DLConnectionDestinationViewProtocol* hoveredDestination() const { return m_hovered; }
    // The alpha the view is going to (the animation's end).
    double targetAlpha() const { return m_targetAlpha; }

    View* hitTest(platform::Point) override { return nullptr; }
    void drawRect(const platform::Rect& dirtyRect) override;

    bool overlayWindowShouldDrawDestinationPath() override { return false; }
    platform::BezierPath connectionDestinationPathAtPoint(platform::Point point) override;
    int preferredTypeFromTypes(const std::vector<int>& types, platform::Point point) override;
    bool canUseLibraryItemOfTypes(const std::vector<int>& types, platform::Point point) override;
    void useLibraryItem(const std::shared_ptr<DLLibraryItem>& item, const std::vector<int>& types,
                        platform::Point point) override;

private:
    void connectionBegin(const NRVNotification& notification);
    void connectionUpdate(const NRVNotification& notification);
    void connectionEnd(const NRVNotification& notification);
    void animateAlphaTo(double alpha);

    bool m_isValidDestination = false;
    std::shared_ptr<DLConnectionDestination> m_destination;
    DLConnectionDestinationViewProtocol* m_hovered = nullptr;
    double m_targetAlpha = 1;
    QPointer<QObject> m_animation;
    NRVObserver m_observer;  // last member
};
