/*
 * Ties an inspector control to a library item such as a variable: it highlights the control while
 * a fitting item is dragged, binds the selected graphics' attribute to the item, and shows a
 * connection button in place of a bound control. Drag notifications reach
 * DLConnectionDestinationView, which asks its DLConnectionDestination whether the selected
 * graphics accept one of the promised types; useLibraryItem takes the same path to make the
 * binding. The bound state returns through the "usesVar" binding, takeValueForBinding and
 * setUsesVar, which swaps control and button. The inspector controller, attribute and controls
 * must be in place before awakeFromNib, which builds the views and bindings from them.
 */
#include "ui/sidebar/DLConnectionDestination.h"

#include "artwork/DLLooksmith.h"
#include "foundation/StringAdditions.h"
#include "model/document/DLDocument.h"
#include "model/graphics/DLGraphic.h"
#include "model/library/DLLibrary.h"
#include "model/library/DLVariable.h"
#include "platform/ArrayController.h"
#include "platform/Context.h"
#include "platform/NumberFormatter.h"
#include "platform/UndoManager.h"
#include "platform/ui/ButtonCell.h"
#include "platform/ui/Control.h"
#include "platform/ui/PopUpButton.h"
#include "platform/ui/TextField.h"
#include "ui/inspector/DLConnectionButton.h"
#include "ui/inspector/DLItemInspectorController.h"

#include <QVariantAnimation>

#include <algorithm>

using platform::Rect;
using platform::ui::View;

namespace {

// Shared by all destination views, in seconds; zero or less makes alpha changes immediate.
double gDestinationAlphaAnimationDuration = 0.2;

// For the key "width" this gives "items.selection.width", a path read from the inspector
// controller.
QString destinationSelectionPath(const QString& key) { return QStringLiteral("items.selection.") + key; }

std::vector<int> destinationTypesOfNotification(const NRVNotification& notification)
{
    // The order is kept, because preferredTypeFromTypes takes the first type that fits.
    std::vector<int> types;
    for (const platform::Value& v : notification.userInfo.value(QStringLiteral("promisedTypes")).toArray())
        types.push_back(int(v.toInteger()));
    return types;
}

// A widget's frame in its superview's space (a view's own frame; a plain
// widget's geometry read in the view that holds it).
Rect destinationFrameOfWidget(const QWidget* widget)
{
    if (!widget)
        return Rect();
    if (auto* view = qobject_cast<const View*>(widget))
        return view->frame();
    if (auto* holder = qobject_cast<const View*>(widget->parentWidget()))
        return holder->rectForWidgetRect(QRectF(widget->geometry()));
    // Without a View as parent there is no other coordinate space to convert to, so Qt's geometry
    // is used as it stands.
    const QRect g = widget->geometry();
    return Rect(g.x(), g.y(), g.width(), g.height());
}

// The base options of the destination's bindings: not-applicable keys do
// not raise, several values read as bound, none as unbound.
platform::BindingOptions destinationUsesVarOptions()
{
    platform::BindingOptions options;
    options.multipleValuesPlaceholder = platform::Value(true);
    options.noSelectionPlaceholder = platform::Value(false);
    options.nullPlaceholder = platform::Value(false);
    return options;
}

} // namespace

// ---- DLConnectionDestination -----------------------------------------------------------

DLConnectionDestination::~DLConnectionDestination() = default;

// Ignores case, and synonyms share a code: "Boolean" and "bool" both give 4. An unknown name gives
// 0, the value preferredTypeFromTypes also uses for no type.
int DLConnectionDestination::typeCodeForName(const QString& name)
{
    static const std::pair<const char*, int> kTypes[] = {
        {"number", 2}, {"real", 2},     {"string", 3}, {"bool", 4},  {"boolean", 4},   {"color", 5}, {"gradient", 6},
        {"shadow", 7}, {"image", 8},    {"point", 9},  {"rect", 10}, {"rectangle", 10}, {"size", 11},
    };
    const QString lowered = name.toLower();
    for (const auto& [typeName, code] : kTypes)
        if (lowered == QLatin1String(typeName))
            return code;
    return 0;
}

// For a virtual attribute the path comes from the controller, not from m_attribute: the name
// "shadow" with the suffix "x" gives "shadow__x", and without a suffix just "shadow".
QString DLConnectionDestination::attributeValueKeyPath() const
{
    if (auto* symbol = dynamic_cast<DLItemVirtualAttributeInspectorController*>(m_itemInspectorController)) {
        const QString name = symbol->virtualAttribute() ? symbol->virtualAttribute()->name() : QString();
        return m_virtualAttributeSuffix.isEmpty() ? name : name + QStringLiteral("__") + m_virtualAttributeSuffix;
    }
    return m_attribute;
}

// The highlight and the button are added to the control's own parent, so that frame(), given in
// that parent's space, places them correctly. Null when there is no control or its parent is a
// plain widget.
View* DLConnectionDestination::hostView() const
{
    QWidget* control = anyControl();
    return control ? qobject_cast<View*>(control->parentWidget()) : nullptr;
}

std::shared_ptr<DLDocument> DLConnectionDestination::document() const
{
    return m_itemInspectorController ? m_itemInspectorController->document() : nullptr;
}

void DLConnectionDestination::awakeFromNib()
{
    if (m_type.isEmpty())
        m_type = QStringLiteral("real");
    if (View* host = hostView()) {
        // The negative inset enlarges the frame by 5 on each side: a control of 100 by 20 gets a
        // view of 110 by 30, which leaves room for the outline around it.
        auto* view = new DLConnectionDestinationView(frame().insetBy(-5, -5), document());
        // shared_from_this needs this object to be owned by a shared_ptr already, so it can't be
        // awakened from its constructor or as a plain local object.
        view->setConnectionDestination(std::static_pointer_cast<DLConnectionDestination>(shared_from_this()));
        view->setAutoresizingMask(platform::ui::Autoresizing::MaxXMargin | platform::ui::Autoresizing::MinYMargin);
        host->addSubview(view);
        m_view = view;
    }
    if (!m_itemInspectorController)
        return;
    // From here on canUseType, useLibraryItem and stopUsingVariable address the virtual attribute
    // through m_attribute. The suffix isn't added twice, since attributeValueKeyPath builds the
    // path from the controller each time.
    if (dynamic_cast<DLItemVirtualAttributeInspectorController*>(m_itemInspectorController))
        m_attribute = attributeValueKeyPath();
    platform::bind(this, QStringLiteral("usesVar"), m_itemInspectorController,
                   destinationSelectionPath(attributeValueKeyPath() + DLGraphic::kUsesVariableKeySuffix), destinationUsesVarOptions());
}

// Receives the value of the binding made in awakeFromNib. Null counts as not bound, and false
// tells the caller that the binding name isn't handled here.
bool DLConnectionDestination::takeValueForBinding(const QString& binding, const platform::Value& value,
                                                  const platform::BindingValueInfo&)
{
    if (binding != QLatin1String("usesVar"))
        return false;
    setUsesVar(!value.isNull() && value.toBool());
    return true;
}

// Selected objects that aren't graphics are left out, so the result can be shorter than the
// selection; inspectsOtherThanGraphics relies on that difference.
std::vector<std::shared_ptr<DLGraphic>> DLConnectionDestination::targetGraphics() const
{
    std::vector<std::shared_ptr<DLGraphic>> graphics;
    const auto items = m_itemInspectorController ? m_itemInspectorController->items() : nullptr;
    if (!items)
        return graphics;
    for (const platform::Value& v : items->selectedObjects())
        if (auto graphic = v.objectAs<DLGraphic>())
            graphics.push_back(std::move(graphic));
    return graphics;
}

// With two graphics and a canvas selected, graphicCount is 2 against 3 selected objects, so the
// answer is true. No controller or no items gives false.
bool DLConnectionDestination::inspectsOtherThanGraphics(std::size_t graphicCount) const
{
    const auto items = m_itemInspectorController ? m_itemInspectorController->items() : nullptr;
    return items && items->selectedObjects().size() != graphicCount;
}

bool DLConnectionDestination::canUseType(int type) const
{
    const auto targets = targetGraphics();
    // A canvas or the desk has no attributes to bind.
    if (inspectsOtherThanGraphics(targets.size()))
        return false;
    // Every selected graphic must accept the type. With nothing selected this holds trivially and
    // gives true, but useLibraryItem then returns without doing anything.
    return std::all_of(targets.begin(), targets.end(),
                       [&](const auto& graphic) { return graphic->canUseType(type, m_attribute); });
}

// Returns the first type that suits all selected graphics: for the types 5, 2 and a selection in
// which one graphic refuses 5, the result is 2. It returns 0 when none fits or when something
// other than a graphic is selected.
int DLConnectionDestination::preferredTypeFromTypes(const std::vector<int>& types) const
{
    const auto targets = targetGraphics();
    if (inspectsOtherThanGraphics(targets.size()))
        return 0;
    for (int type : types)
        if (std::all_of(targets.begin(), targets.end(),
                        [&](const auto& graphic) { return graphic->canUseType(type, m_attribute); }))
            return type;
    return 0;
}

bool DLConnectionDestination::canUseLibraryItemOfTypes(const std::vector<int>& types) const
{
    return preferredTypeFromTypes(types) != 0;
}

// Binds the attribute of each selected graphic to the given item. A null item asks for a new one
// of the given type, made from the first graphic's current value; the type is used only in that
// case.
void DLConnectionDestination::useLibraryItem(const std::shared_ptr<DLLibraryItem>& given, int type)
{
    const auto document = this->document();
    const auto targets = targetGraphics();
    if (!document || targets.empty())
        return;
    std::shared_ptr<DLLibraryItem> item = given;
    {
        // Making the item and binding it to every target undo as one step.
        platform::UndoGroupScope undo(document->undoManager());
        // Declared after the undo group, so it ends before the group closes, also on the early
        // return below.
        DLChangeBracket bracket(*document);
        if (!item) {
            // Read before anything is bound. The first graphic's value stands for the whole
            // selection, so the others take it over with the binding.
            const platform::Value value = targets.front()->valueForAttribute(m_attribute);
            item = document->library()->addLibraryItemWithType(type, value);
            if (!item)
                return;
            const auto variable = std::dynamic_pointer_cast<DLVariable>(item);
            if (type == 2 && variable) {
                // The attribute's name decides the kind, with angles tested before opacity. -1
                // means neither matched and leaves the new variable's kind as it is.
                const int kind = foundation::containsReferenceToAngleOrRotation(m_attribute)   ? DLVariable::KindAngle
                                 : foundation::containsReferenceToAlphaOrOpacity(m_attribute) ? DLVariable::KindFraction
                                                                                               : -1;
                if (kind >= 0) {
                    // A new kind brings its default value: the attribute's comes back.
                    variable->setKind(kind);
                    variable->setDoubleValue(value.toDouble());
                }
            }
        }
        for (const auto& graphic : targets)
            graphic->useLibraryItem(item, m_attribute);
        // What the binding moves on the way (a width that moves a gradient's
        // ends) names steps of its own; the user did this one.
        if (std::dynamic_pointer_cast<DLVariable>(item))
            document->undoManager().setActionName(QStringLiteral("Change Variable Attachment"));
    }
    // Only a newly made item is announced for editing. This comes after the block above, so the
    // undo group is already closed when observers run.
    if (!given) {
        platform::ValueDictionary info;
        info.insert(QStringLiteral("item"), platform::Value(item));
        NRVNotificationCenter::postNotificationName(QStringLiteral("DLEditLibraryItemNotification"), document, info);
    }
}

// Changes only the graphics; swapping the button back for the control is left to setUsesVar.
void DLConnectionDestination::stopUsingVariable()
{
    for (const auto& graphic : targetGraphics())
        graphic->stopUsingVariableForAttribute(m_attribute);
}

// ---- DLConnectionDestinationControls ------------------------------------------------------

std::shared_ptr<platform::NumberFormatter> DLConnectionDestinationControls::defaultNumberFormatter()
{
    auto formatter = std::make_shared<platform::NumberFormatter>();
    // Between none and two decimals: 12 stays 12, and 12.346 is shown as 12.35.
    formatter->setMinimumFractionDigits(0);
    formatter->setMaximumFractionDigits(2);
    return formatter;
}

// A DLPopUpButtonWithVariables stays visible when its attribute is bound, so it gets no button and
// setUsesVar hides nothing for it.
bool DLConnectionDestinationControls::shouldUseConnectionButton() const
{
    return !dynamic_cast<DLPopUpButtonWithVariables*>(m_control.data());
}

// The first part that exists is used to find the host view. The parts must share one parent,
// because frame() may measure a different part than the one returned here.
QWidget* DLConnectionDestinationControls::anyControl() const
{
    if (m_label)
        return m_label;
    if (m_textField)
        return m_textField;
    if (m_stepper)
        return m_stepper;
    return m_control;
}

// The area that the highlight surrounds and the button covers. The text field comes first; a label
// or stepper alone gives an empty rectangle.
Rect DLConnectionDestinationControls::frame() const
{
    if (m_textField)
        return destinationFrameOfWidget(m_textField);
    if (!m_control)
        return Rect();
    const Rect f = destinationFrameOfWidget(m_control);
    // Takes 2 points off at the minimum y edge: a pop-up at y 10 with height 26 counts as y 12
    // with height 24.
    if (dynamic_cast<platform::ui::PopUpButton*>(m_control.data()))
        return Rect(f.minX(), f.minY() + 2, f.width(), f.height() - 2);
    if (auto* button = qobject_cast<platform::ui::Control*>(m_control.data())) {
        auto* cell = dynamic_cast<platform::ui::ButtonCell*>(button->cell());
        // Takes 2 points off at the left and the right, so a check box 100 wide counts as 96.
        if (cell && cell->buttonType() == platform::ui::ButtonType::CheckBox)
            return f.insetBy(2, 0);
    }
    return f;
}

void DLConnectionDestinationControls::awakeFromNib()
{
    // Must run first: it adds the destination view that the button is placed under, and for a
    // virtual attribute it sets the attribute name.
    DLConnectionDestination::awakeFromNib();
    if (!shouldUseConnectionButton())
        return;
    View* host = hostView();
    if (!host)
        return;
    auto* button = new DLConnectionButton(frame());
    button->setConnectionDestination(this);
    button->hide();
    std::shared_ptr<platform::Formatter> formatter;
    if (auto* text = dynamic_cast<platform::ui::TextField*>(m_textField.data()))
        formatter = text->formatter();
    // Using the text field's own formatter makes a bound value look the same on the button as it
    // did in the field.
    button->setNumberFormatter(formatter ? formatter : defaultNumberFormatter());
    // The closure holds a bare pointer to this object, which must therefore still exist whenever
    // the button is clicked.
    button->setAction([this](DLConnectionButton& sender) { clickOnConnectionButton(sender); });
    button->setAutoresizingMask(platform::ui::Autoresizing::MaxXMargin | platform::ui::Autoresizing::MinYMargin);
    // Just below the first destination view, so the highlight stays on top.
    View* firstDestination = nullptr;
    for (View* subview : host->subviews())
        if (qobject_cast<DLConnectionDestinationView*>(subview)) {
            firstDestination = subview;
            break;
        }
    host->addSubview(button, firstDestination ? platform::ui::WindowOrderingMode::Below
                                              : platform::ui::WindowOrderingMode::Above,
                     firstDestination);
    button->hide();
    m_connectionButton = button;
    DLItemInspectorController* section = itemInspectorController();
    if (!section)
        return;
    platform::BindingOptions valueOptions;
    // A mixed, empty or null selection leaves the button blank instead of showing one graphic's
    // value for all.
    valueOptions.multipleValuesPlaceholder = platform::Value(QString());
    valueOptions.noSelectionPlaceholder = platform::Value(QString());
    valueOptions.nullPlaceholder = platform::Value(QString());
    platform::bind(button, QStringLiteral("value"), section, destinationSelectionPath(attributeValueKeyPath()), valueOptions);
    platform::bind(button, QStringLiteral("isBeingLimited"), section,
                   destinationSelectionPath(attributeValueKeyPath() + DLGraphic::kIsBeingLimitedKeySuffix), destinationUsesVarOptions());
    // The state may have been handed over before the button existed.
    setUsesVar(usesVar());
}

// The text field and control are shown exactly when the button is hidden. This can run before
// awakeFromNib has made the button; then only the state and the other controls change.
void DLConnectionDestinationControls::setUsesVar(bool usesVar)
{
    DLConnectionDestination::setUsesVar(usesVar);
    if (!shouldUseConnectionButton())
        return;
    if (m_textField)
        m_textField->setVisible(!usesVar);
    if (m_control)
        m_control->setVisible(!usesVar);
    // The stepper stays hidden once the attribute has been bound.
    if (m_stepper)
        m_stepper->setVisible(false);
    if (m_connectionButton) {
        m_connectionButton->setVisible(usesVar);
        // A highlight left from an earlier click would otherwise show when the button appears
        // again.
        m_connectionButton->setIsHighlighted(false);
        m_connectionButton->setNeedsDisplay();
    }
}

void DLConnectionDestinationControls::clickOnConnectionButton(DLConnectionButton& sender)
{
    // Passes the attribute and its key path separately, as they differ when a virtual attribute's
    // name has changed since awakeFromNib stored it.
    if (DLItemInspectorController* section = itemInspectorController())
        section->editConnectionOfAttribute(attribute(), attributeValueKeyPath(), type(), &sender);
}

// ---- DLConnectionDestinationGroup ------------------------------------------------------------

QWidget* DLConnectionDestinationGroup::anyControl() const
{
    // The first destination alone determines the host view, so without it the group gets no
    // highlight.
    return m_destination1 ? m_destination1->anyControl() : nullptr;
}

// One highlight spans both parts: frames from x 10 to 60 and from 70 to 120 give one from 10 to
// 120. Both must lie in the same parent for the union to mean anything.
Rect DLConnectionDestinationGroup::frame() const
{
    const Rect a = m_destination1 ? m_destination1->frame() : Rect();
    const Rect b = m_destination2 ? m_destination2->frame() : Rect();
    return a.united(b);
}

// ---- DLConnectionDestinationView ------------------------------------------------------------

double DLConnectionDestinationView::alphaAnimationDuration() { return gDestinationAlphaAnimationDuration; }
void DLConnectionDestinationView::setAlphaAnimationDuration(double seconds) { gDestinationAlphaAnimationDuration = seconds; }

DLConnectionDestinationView::DLConnectionDestinationView(const Rect& frame, const std::shared_ptr<DLDocument>& document,
                                                         QWidget* parent)
    : View(frame, parent)
{
    // The view lies over the control it surrounds, so clicks have to pass through it, both in Qt's
    // event delivery and in the platform layer's hit testing.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAcceptsHitTesting(false);
    if (!document)
        return;
    // Observing only this document keeps a drag in another document from lighting up its controls.
    // Without a document the view never highlights.
    NRVNotificationCenter::addObserver(m_observer, beginNotificationName(), document,
                                       [this](const NRVNotification& n) { connectionBegin(n); });
    NRVNotificationCenter::addObserver(m_observer, updateNotificationName(), document,
                                       [this](const NRVNotification& n) { connectionUpdate(n); });
    NRVNotificationCenter::addObserver(m_observer, endNotificationName(), document,
                                       [this](const NRVNotification& n) { connectionEnd(n); });
}

DLConnectionDestinationView::~DLConnectionDestinationView()
{
    // The handlers capture this view as a bare pointer, so they must be gone before it is.
    NRVNotificationCenter::removeObserver(m_observer);
    delete m_animation.data();
}

void DLConnectionDestinationView::connectionBegin(const NRVNotification& notification)
{
    // Tested once, when the drag begins; the answer holds until connectionEnd clears it.
    if (m_destination && m_destination->canUseLibraryItemOfTypes(destinationTypesOfNotification(notification)))
        m_isValidDestination = true;
    setNeedsDisplay();
}

void DLConnectionDestinationView::connectionUpdate(const NRVNotification& notification)
{
    DLConnectionDestinationViewProtocol* hovered = hoveredView(notification.userInfo);
    // Updates that don't change the hovered destination stop here, so they don't restart the fade.
    if (hovered == m_hovered)
        return;
    m_hovered = hovered;
    // Full opacity when nothing or this view is hovered, 0.3 when another destination is, so the
    // hovered one stands out.
    animateAlphaTo(!hovered || hovered == static_cast<DLConnectionDestinationViewProtocol*>(this) ? 1.0 : 0.3);
    setNeedsDisplay();
}

void DLConnectionDestinationView::connectionEnd(const NRVNotification&)
{
    // The hovered destination and the alpha stay: the next drag starts from them.
    m_isValidDestination = false;
    setNeedsDisplay();
}

void DLConnectionDestinationView::animateAlphaTo(double alpha)
{
    m_targetAlpha = alpha;
    // Ends a fade still under way, so that two animations don't set the alpha in turn.
    delete m_animation.data();
    if (gDestinationAlphaAnimationDuration <= 0) {
        setAlphaValue(alpha);
        return;
    }
    auto* animation = new QVariantAnimation(this);
    // Starting from the current alpha avoids a jump when a fade is cut short: one stopped at 0.6
    // goes on from 0.6.
    animation->setStartValue(alphaValue());
    animation->setEndValue(alpha);
    animation->setDuration(int(gDestinationAlphaAnimationDuration * 1000));
    QObject::connect(animation, &QVariantAnimation::valueChanged, this,
                     [this](const QVariant& v) { setAlphaValue(v.toDouble()); });
    m_animation = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void DLConnectionDestinationView::drawRect(const Rect&)
{
    platform::Context* c = platform::Context::current();
    if (!m_isValidDestination || !c)
        return;
    const bool hovered = m_hovered == static_cast<DLConnectionDestinationViewProtocol*>(this);
    // The two insets keep the outer edge of the line in place: 4 less half of a 2-point line and
    // 3.5 less half of a 1-point line both give 3. On hovering, the line thickens inwards only.
    const double inset = hovered ? 4 : 3.5;
    const auto path = platform::BezierPath::bezierPathWithRoundedRect(bounds().insetBy(inset, inset), 2, 2);
    c->saveGState();
    c->setStrokeColor(DLLooksmith::connectionColor());
    c->setLineWidth(hovered ? 2 : 1);
    c->strokePath(path);
    c->setFillColor(DLLooksmith::connectionColor().colorWithAlphaComponent(0.1));
    c->fillPath(path);
    c->restoreGState();
}

// The point is ignored because the whole view is a single destination. The path follows the centre
// of the outline drawn while hovered.
platform::BezierPath DLConnectionDestinationView::connectionDestinationPathAtPoint(platform::Point)
{
    return platform::BezierPath::bezierPathWithRoundedRect(bounds().insetBy(4, 4), 1, 1);
}

int DLConnectionDestinationView::preferredTypeFromTypes(const std::vector<int>& types, platform::Point)
{
    return m_destination ? m_destination->preferredTypeFromTypes(types) : 0;
}

bool DLConnectionDestinationView::canUseLibraryItemOfTypes(const std::vector<int>& types, platform::Point)
{
    return m_destination && m_destination->canUseLibraryItemOfTypes(types);
}

void DLConnectionDestinationView::useLibraryItem(const std::shared_ptr<DLLibraryItem>& item,
                                                 const std::vector<int>& types, platform::Point point)
{
    // The type is worked out from the present selection, not remembered from the start of the
    // drag.
    if (m_destination)
        m_destination->useLibraryItem(item, preferredTypeFromTypes(types, point));
}
