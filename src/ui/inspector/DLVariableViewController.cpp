/*
 * Edits one variable in a popover, with its name, usage and kind in a header and a value view
 * matching the kind below it. The interface is loaded on first use; until then setVariable just
 * remembers the variable. Fields are bound once, to holder objects rather than to the variable,
 * and a holder without content leaves its fields empty. Changing the variable or its kind runs
 * willChangeKind, setKind and didChangeKind in that order: the first ends edits and empties the
 * holders, the last fills the holder for the new kind, swaps the value view and lays everything
 * out. Header choices go to the model and come back through observation, so undo and edits made
 * elsewhere take the same path.
 */
#include "ui/inspector/DLVariableViewController.h"

#include "model/document/DLDocument.h"
#include "model/library/DLLibrary.h"
#include "model/library/DLVariable.h"
#include "model/providers/DLValueProvider.h"
#include "model/providers/DLValueProviderFunction.h"
#include "platform/Binding.h"
#include "platform/Menu.h"
#include "platform/UndoManager.h"
#include "platform/ui/ButtonCell.h"
#include "platform/ui/Control.h"
#include "platform/ui/PopUpButton.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"
#include "ui/DLNameFormatter.h"
#include "ui/InterfaceAdditions.h"
#include "ui/expressions/DLArgumentList.h"
#include "ui/expressions/DLErrorController.h"
#include "ui/expressions/DLExpressionController.h"
#include "ui/expressions/DLExpressionTextView.h"
#include "ui/expressions/DLFunctionExpressionController.h"
#include "ui/colour/DLColorPreviews.h"
#include "ui/inspector/DLBindingSplitters.h"
#include "ui/inspector/DLColorViewControllerSupport.h"
#include "ui/inspector/DLNumberFormatter.h"
#include "ui/inspector/DLTextField.h"
#include "ui/inspector/DLValueTransformers.h"

#include <QLabel>
#include <QLineEdit>

#include <algorithm>
#include <initializer_list>

using platform::Rect;

const QString DLVariableViewController::nibName = QStringLiteral("DLVariableViewController");

namespace {

// Where the value views and the per-kind holders sit in their arrays.
enum VariableValueViewIndex {
    // The first nine entries must keep the order and numbers of the constant kinds, because
    // valueViewIndexOfKind returns such a kind unchanged as the index.
    kNumberView, kPercentView, kRatioView, kAngleView, kStringView, kBooleanView,
    kPointView, kSizeView, kRectView, kExpressionView, kFunctionView
};
// Fewer than the views: the four numeric kinds share one holder.
enum VariableHolderIndex {
    kNumberHolder, kStringHolder, kBooleanHolder, kPointHolder, kSizeHolder, kRectHolder,
    kExpressionHolder, kFunctionHolder
};

int valueViewIndexOfKind(int kind)
{
    if (kind >= DLVariable::KindNumber && kind <= DLVariable::KindRectangle)
        return kind;
    if (kind == DLVariable::KindExpression)
        return kExpressionView;
    if (kind == DLVariable::KindFunction)
        return kFunctionView;
    // An unknown kind, or -1 for no variable, has no view; callers must check before using the
    // result as an index.
    return -1;
}

int holderIndexOfKind(int kind)
{
    switch (kind) {
    // These four kinds differ in how the number is shown, not in where it is stored: their views
    // all bind to content.doubleValue.
    case DLVariable::KindNumber:
    case DLVariable::KindPercent:
    case DLVariable::KindFraction:
    case DLVariable::KindAngle: return kNumberHolder;
    case DLVariable::KindText: return kStringHolder;
    case DLVariable::KindCondition: return kBooleanHolder;
    case DLVariable::KindPoint: return kPointHolder;
    case DLVariable::KindSize: return kSizeHolder;
    case DLVariable::KindRectangle: return kRectHolder;
    case DLVariable::KindExpression: return kExpressionHolder;
    case DLVariable::KindFunction: return kFunctionHolder;
    default: return -1;
    }
}

// Value fields bind without raising for keys a holder without content lacks.
platform::BindingOptions variableFieldOptions(const QString& transformer = QString())
{
    platform::BindingOptions options;
    options.raisesForNotApplicableKeys = false;
    options.valueTransformerName = transformer;
    return options;
}

// One value view: a plain view of the given size.
std::shared_ptr<platform::ui::View> makeValueView(platform::NibLoader& nib, const QString& name, double width,
                                                  double height)
{
    auto view = nib.create<platform::ui::View>(name, Rect(0, 0, width, height));
    view->setObjectName(name);
    view->resize(int(width), int(height));
    return view;
}

QLabel* makeCaption(QWidget* parent, const QString& text, const QRect& geometry)
{
    // The label belongs to its parent, which deletes it.
    auto* label = new QLabel(text, parent);
    label->setGeometry(geometry);
    QFont font = label->font();
    font.setPointSizeF(11);
    label->setFont(font);
    return label;
}

// A numeric field stepped by `increment`, bound to `keyPath` of `observed`.
DLTextField* makeNumberField(QWidget* parent, const QRect& geometry, platform::Object* observed, const QString& keyPath,
                             double increment, int fractionDigits, const QString& transformer = QString(),
                             const QString& unit = QString())
{
    auto* field = new DLTextField(parent);
    field->setNumeric(true);
    field->setIncrement(increment);
    field->setFractionDigits(fractionDigits);
    // Typed text may be a formula ("40+2"), as in the inspector's fields and
    // as the field's operator strip types it.
    auto formatter = std::make_shared<DLNumberFormatter>();
    formatter->setMaximumFractionDigits(fractionDigits);
    field->setFormatter(std::move(formatter));
    field->setGeometry(geometry);
    field->setObjectName(keyPath);
    if (!unit.isEmpty())
        field->setRightLabel(unit);
    // Bound last, so that a value coming in meets a field whose formatter, digits and unit are
    // already set.
    platform::bind(field, QStringLiteral("value"), observed, keyPath, variableFieldOptions(transformer));
    return field;
}

} // namespace

DLVariableViewController::DLVariableViewController(QObject* parent)
    : QObject(parent),
      m_variableController(std::make_shared<platform::ObjectController>()),
      m_documentController(std::make_shared<platform::ObjectController>()),
      m_pointBindingController(std::make_shared<DLPointBindingController>()),
      m_sizeBindingController(std::make_shared<DLSizeBindingController>()),
      m_rectBindingController(std::make_shared<DLRectBindingController>()),
      m_expressionController(std::make_unique<DLExpressionController>()),
      m_functionExpressionController(std::make_unique<DLFunctionExpressionController>()),
      m_errorController(std::make_unique<DLErrorController>()),
      m_nameFormatter(std::make_shared<DLNameFormatter>())
{
    // The holders must exist before buildInterface runs, since the fields are bound to them there,
    // long before a variable is put in.
    for (auto& holder : m_kindControllers)
        holder = std::make_shared<platform::ObjectController>();
    // The formatter checks a name against the variable and document held by these controllers. The
    // first is filled by setVariable, the second just for the length of a check in
    // nameFieldDidCommit.
    m_nameFormatter->documentController = m_documentController.get();
    m_nameFormatter->namedObjectController = m_variableController.get();
}

DLVariableViewController::~DLVariableViewController()
{
    NRVNotificationCenter::removeObserver(m_observer);
    // The popover may have been handed to another delegate in the meantime, whose registration
    // must stay.
    if (m_popover && m_popover->delegate() == this)
        m_popover->setDelegate(nullptr);
    removeObserversForVariable();
    m_valueObservation.reset();
    m_pointBindingController->disconnect();
    m_sizeBindingController->disconnect();
    m_rectBindingController->disconnect();
    // The expression controllers let go of the model while their text views still exist; the views
    // are deleted further down.
    m_expressionController->setValueProviderExpression(nullptr);
    m_functionExpressionController->setValueProviderExpression(nullptr);
    m_errorController->hideError();
    // The value views not shown have no parent: they go with the editor.
    for (auto& view : m_valueViews)
        if (view && !view->parent())
            delete view.data();
    // The value view on show is a child of this view and is deleted with it, which is why the loop
    // above skips views that have a parent.
    delete m_view.data();
}

// ---- interface file ----------------------------------------------------------------------------------

void DLVariableViewController::buildInterface(platform::NibLoader& nib)
{
    auto* owner = nib.owner<DLVariableViewController>();
    if (!owner)
        return;
    auto view = nib.create<platform::ui::View>(QStringLiteral("view"), Rect(0, 0, kMinimumWidth, 104));
    view->setObjectName(QStringLiteral("variableEditor"));
    view->resize(int(kMinimumWidth), 104);

    // The header: name, its error mark, usage, kind. Its controls are placed
    // by updateViews.
    auto header = nib.create<platform::ui::View>(QStringLiteral("header"), Rect(0, 30, kMinimumWidth, kHeaderHeight));
    header->setObjectName(QStringLiteral("commonHeader"));
    view->addSubview(header.get());
    auto* name = new QLineEdit(header.get());
    name->setObjectName(QStringLiteral("name"));
    name->setPlaceholderText(QStringLiteral("Name"));
    auto* error = new QLabel(QStringLiteral("\u26A0"), header.get());
    error->setObjectName(QStringLiteral("nameError"));
    error->setAlignment(Qt::AlignCenter);
    error->hide();
    auto* usage = new platform::ui::PopUpButton(header.get());
    usage->setObjectName(QStringLiteral("usage"));
    // The tags are the model's usage values, so a choice can be passed to usageWasChosen, and a
    // usage selected by tag, without a table between them.
    for (const auto& [title, tag] : {std::pair{QStringLiteral("Local"), DLLibraryItem::UsageLocal},
                                     std::pair{QStringLiteral("Parameter"), DLLibraryItem::UsageParameter},
                                     std::pair{QStringLiteral("Style Class"), DLLibraryItem::UsageStyleClass}})
        usage->menu()->addItem(title)->setTag(tag);
    auto* usageCaption = makeCaption(header.get(), QStringLiteral("Usage"), QRect());
    usageCaption->setObjectName(QStringLiteral("usageLabel"));
    usageCaption->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    auto* kinds = new platform::ui::PopUpButton(header.get());
    kinds->setObjectName(QStringLiteral("kind"));
    for (QWidget* control : std::initializer_list<QWidget*>{name, usage, kinds}) {
        QFont font = control->font();
        font.setPointSizeF(11);
        control->setFont(font);
    }
    // Menu order, with -1 standing for a separator. The tags are the model's kinds, and
    // updateKindOptions later hides entries by them, so an entry added here must carry a real
    // kind.
    const std::vector<std::pair<QString, int>> kindItems = {
        {QStringLiteral("Number"), DLVariable::KindNumber},   {QStringLiteral("Percent"), DLVariable::KindPercent},
        {QStringLiteral("Fraction"), DLVariable::KindFraction}, {QStringLiteral("Angle"), DLVariable::KindAngle},
        {QString(), -1},
        {QStringLiteral("Text"), DLVariable::KindText},        {QString(), -1},
        {QStringLiteral("Condition"), DLVariable::KindCondition}, {QString(), -1},
        {QStringLiteral("Point"), DLVariable::KindPoint},      {QStringLiteral("Size"), DLVariable::KindSize},
        {QStringLiteral("Rectangle"), DLVariable::KindRectangle}, {QString(), -1},
        {QStringLiteral("Expression"), DLVariable::KindExpression},
        {QStringLiteral("Function"), DLVariable::KindFunction}};
    for (const auto& [title, tag] : kindItems) {
        if (tag < 0)
            kinds->menu()->addItem(platform::MenuItem::separatorItem());
        else
            kinds->menu()->addItem(title)->setTag(tag);
    }

    // The value views, each bound to the holder of its kinds.
    auto& holders = owner->m_kindControllers;
    // The four number views below are bound to this one holder at the same time, hidden or not;
    // they differ in transformer, step, digits and unit.
    platform::Object* number = holders[kNumberHolder].get();
    const QString doubleValue = QStringLiteral("content.doubleValue");
    std::array<std::shared_ptr<platform::ui::View>, 11> values;
    values[kNumberView] = makeValueView(nib, QStringLiteral("numberValueView"), kMinimumWidth, 34);
    makeCaption(values[kNumberView].get(), QStringLiteral("Value"), QRect(8, 8, 50, 18));
    makeNumberField(values[kNumberView].get(), QRect(64, 6, 158, 22), number, doubleValue, 1, 3);
    values[kPercentView] = makeValueView(nib, QStringLiteral("numberPercentValueView"), kMinimumWidth, 34);
    makeCaption(values[kPercentView].get(), QStringLiteral("Value"), QRect(8, 8, 50, 18));
    // The model keeps the fraction and the transformer scales it: a stored 0.25 shows as 25, and
    // typing 30 stores 0.3. One step of the field therefore changes the stored value by 0.01.
    makeNumberField(values[kPercentView].get(), QRect(64, 6, 158, 22), number, doubleValue, 1, 1,
                    QStringLiteral("DLPercentValueTransformer"), QStringLiteral("%"));
    values[kRatioView] = makeValueView(nib, QStringLiteral("numberRatioValueView"), kMinimumWidth, 34);
    makeCaption(values[kRatioView].get(), QStringLiteral("Value"), QRect(8, 8, 50, 18));
    // Shows the stored number itself, so the step is 0.01 where the percent field, being scaled,
    // uses 1.
    makeNumberField(values[kRatioView].get(), QRect(64, 6, 158, 22), number, doubleValue, 0.01, 3);
    values[kAngleView] = makeValueView(nib, QStringLiteral("numberAngleValueView"), kMinimumWidth, 34);
    makeCaption(values[kAngleView].get(), QStringLiteral("Angle"), QRect(8, 8, 50, 18));
    makeNumberField(values[kAngleView].get(), QRect(64, 6, 158, 22), number, doubleValue, 1, 1, QString(),
                    QStringLiteral("\u00B0"));

    values[kStringView] = makeValueView(nib, QStringLiteral("stringValueView"), 260, 34);
    {
        auto* text = new platform::ui::TextField(values[kStringView].get());
        text->setObjectName(QStringLiteral("content.stringValue"));
        text->setGeometry(8, 6, 244, 22);
        platform::bind(text, QStringLiteral("value"), holders[kStringHolder].get(),
                       QStringLiteral("content.stringValue"), variableFieldOptions());
    }
    // A check box needs less room than the header: the popover keeps its
    // smallest width.
    values[kBooleanView] = makeValueView(nib, QStringLiteral("booleanValueView"), 150, 34);
    {
        auto* check = new platform::ui::Control(Rect(0, 0, 134, 20));
        check->setCell(std::make_unique<platform::ui::ButtonCell>(platform::ui::ButtonType::CheckBox,
                                                                  QStringLiteral("True")));
        check->setObjectName(QStringLiteral("content.boolValue"));
        values[kBooleanView]->addSubview(check);
        check->setFrame(Rect(8, 7, 134, 20));
        platform::bind(check, QStringLiteral("value"), holders[kBooleanHolder].get(),
                       QStringLiteral("content.boolValue"), variableFieldOptions());
    }
    // Lays out two captioned fields side by side. The first caption starts at 8 and its field
    // covers 24 to 114; adding 112 puts the second caption at 120 and its field at 136 to 226.
    // Both bind to the splitter's parts, not to the variable, because the model stores the point,
    // size or rectangle as one value.
    auto componentRow = [](platform::ui::View* parent, int top, platform::Object* splitter,
                           const std::array<std::pair<QString, QString>, 2>& components) {
        int left = 8;
        for (const auto& [caption, key] : components) {
            makeCaption(parent, caption, QRect(left, top + 2, 14, 18));
            makeNumberField(parent, QRect(left + 16, top, 90, 22), splitter, key, 1, 2);
            left += 112;
        }
    };
    // The fields are bound to the splitter now, but the splitter has no source until didChangeKind
    // connects it to the holder.
    values[kPointView] = makeValueView(nib, QStringLiteral("pointValueView"), kMinimumWidth, 34);
    componentRow(values[kPointView].get(), 6, owner->m_pointBindingController.get(),
                 {std::pair{QStringLiteral("X"), QStringLiteral("x")}, std::pair{QStringLiteral("Y"), QStringLiteral("y")}});
    values[kSizeView] = makeValueView(nib, QStringLiteral("sizeValueView"), kMinimumWidth, 34);
    componentRow(values[kSizeView].get(), 6, owner->m_sizeBindingController.get(),
                 {std::pair{QStringLiteral("W"), QStringLiteral("width")},
                  std::pair{QStringLiteral("H"), QStringLiteral("height")}});
    values[kRectView] = makeValueView(nib, QStringLiteral("rectValueView"), kMinimumWidth, 60);
    // Both rows share one splitter, so an edit of any of the four parts goes through the same
    // rectangle.
    componentRow(values[kRectView].get(), 6, owner->m_rectBindingController.get(),
                 {std::pair{QStringLiteral("X"), QStringLiteral("x")}, std::pair{QStringLiteral("Y"), QStringLiteral("y")}});
    componentRow(values[kRectView].get(), 32, owner->m_rectBindingController.get(),
                 {std::pair{QStringLiteral("W"), QStringLiteral("width")},
                  std::pair{QStringLiteral("H"), QStringLiteral("height")}});

    // The expression and function texts have no binding: their controllers move the text to and
    // from the variable's value provider.
    values[kExpressionView] = makeValueView(nib, QStringLiteral("expressionValueView"), 300, 90);
    auto* expression = new DLExpressionTextView(values[kExpressionView].get());
    expression->setObjectName(QStringLiteral("expression"));
    expression->setGeometry(8, 6, 264, 76);
    auto* expressionError = new DLExpressionErrorLabel(values[kExpressionView].get());
    expressionError->setGeometry(276, 8, 18, 18);
    expressionError->hide();

    values[kFunctionView] = makeValueView(nib, QStringLiteral("functionValueView"), 300, 120);
    auto* function = new DLExpressionTextView(values[kFunctionView].get());
    function->setObjectName(QStringLiteral("function"));
    function->setGeometry(8, 6, 264, 76);
    auto* functionError = new DLExpressionErrorLabel(values[kFunctionView].get());
    functionError->setGeometry(276, 8, 18, 18);
    functionError->hide();
    auto* arguments = new DLArgumentList(Rect(0, 0, 284, 26));
    values[kFunctionView]->addSubview(arguments);
    // Frames count y up from the bottom edge, while setGeometry counts down from the top. In this
    // view, 120 high, the list covers 88 to 114 from the top and so stays clear of the text, which
    // ends at 82.
    arguments->setFrame(Rect(8, 6, 284, 26));

    nib.connect(owner->m_view, QPointer<platform::ui::View>(view.get()));
    nib.connect(owner->m_commonHeaderView, QPointer<platform::ui::View>(header.get()));
    nib.connect(owner->m_nameTextField, QPointer<QLineEdit>(name));
    nib.connect(owner->m_nameErrorLabel, QPointer<QLabel>(error));
    nib.connect(owner->m_usagePopUpButton, QPointer<platform::ui::PopUpButton>(usage));
    nib.connect(owner->m_usageLabel, QPointer<QLabel>(usageCaption));
    nib.connect(owner->m_kindPopUpButton, QPointer<platform::ui::PopUpButton>(kinds));
    for (std::size_t i = 0; i < values.size(); ++i)
        nib.connect(owner->m_valueViews[i], QPointer<platform::ui::View>(values[i].get()));
    // The expression controllers are not outlets, so they get their views through this function.
    // Both share one error controller.
    nib.connect([owner, expression, expressionError, function, functionError, arguments] {
        owner->m_expressionController->setExpressionTextView(expression);
        owner->m_expressionController->setErrorLabel(expressionError);
        owner->m_expressionController->setErrorController(owner->m_errorController.get());
        owner->m_functionExpressionController->setExpressionTextView(function);
        owner->m_functionExpressionController->setErrorLabel(functionError);
        owner->m_functionExpressionController->setErrorController(owner->m_errorController.get());
        owner->m_functionExpressionController->setArgumentListView(arguments);
    });
}

platform::ui::View* DLVariableViewController::view()
{
    if (!m_view)
        loadView();
    // Still null if loading did not produce a view.
    return m_view;
}

void DLVariableViewController::loadView()
{
    if (m_view)
        return;
    platform::Nib::loadRegistering(nibName, &DLVariableViewController::buildInterface, this, m_nibObjects);
    if (!m_view)
        return;
    // The value views not shown are kept apart from the view.
    for (auto& valueView : m_valueViews)
        if (valueView)
            valueView->hide();

    QPointer<DLVariableViewController> self(this);
    // Whether the variable is in use can change between openings, so the kinds to hide are worked
    // out again each time the menu is about to open.
    m_kindPopUpButton->addWillPopUpHandler([self](platform::ui::PopUpButton&) {
        if (self)
            self->updateKindOptions();
    });
    // A negative tag stands for no kind and must not reach the model.
    m_kindPopUpButton->setAction([self](platform::ui::PopUpButton& sender) {
        if (self && sender.selectedTag() >= 0)
            self->kindWasChosen(int(sender.selectedTag()));
    });
    m_usagePopUpButton->setAction([self](platform::ui::PopUpButton& sender) {
        if (self && sender.selectedTag() >= 0)
            self->usageWasChosen(sender.selectedTag());
    });
    // The formatter was made in the constructor, but its field and error mark exist only from here
    // on.
    m_nameFormatter->textField = m_nameTextField;
    m_nameFormatter->errorLabel = m_nameErrorLabel;
    QObject::connect(m_nameTextField, &QLineEdit::editingFinished, this, [self] {
        if (self)
            self->nameFieldDidCommit();
    });
    NRVNotificationCenter::addGlobalObserver(m_observer, QStringLiteral("DLEscapeObservingContext"),
                                             [self](const NRVNotification&) {
                                                 if (self)
                                                     self->didPressEscape();
                                             });
    if (m_popover)
        ui::turnOffTransparency(*m_popover);
    // The variable: what the variable controller holds.
    const auto held = m_variable;
    // setVariable returns early for a variable it already has. Clearing the variable and the kind
    // makes it enter the held one in full, now that there are views to fill.
    m_variable.reset();
    m_kind = -1;
    setVariable(held);
    // Needed when there is no variable: setVariable then returned at once and nothing has been
    // laid out yet.
    updateViews();
    setUpTouchBar();
}

void DLVariableViewController::setDocument(const std::shared_ptr<DLDocument>& document)
{
    // If the previous document is already gone, the weak pointer gives null and there is nothing
    // to remove. Setting the same document again neither removes nor adds an observer.
    if (auto previous = m_document.lock(); previous && previous != document)
        NRVNotificationCenter::removeObserver(m_observer, QStringLiteral("DLDocumentDidChangeNotification"), previous);
    if (document && document != m_document.lock()) {
        // Names and usage change by undo and elsewhere: the header follows.
        QPointer<DLVariableViewController> self(this);
        NRVNotificationCenter::addObserver(m_observer, QStringLiteral("DLDocumentDidChangeNotification"), document,
                                           [self](const NRVNotification&) {
                                               if (self)
                                                   self->updateHeaderValues();
                                           });
    }
    // Held weakly: the editor lives as long as the window that owns the
    // document, so the document is put into the controllers only while a
    // name is checked.
    m_document = document;
}

// ---- the variable ----------------------------------------------------------------------------------------

void DLVariableViewController::setVariable(const std::shared_ptr<DLVariable>& variable)
{
    // The same variable is entered again as long as the kind is still negative, that is, while it
    // has been remembered but not yet shown.
    if (variable == m_variable && (m_kind >= 0 || !variable))
        return;
    // Done even without a view, because the name formatter reads the variable from this
    // controller.
    m_variableController->setContent(variable ? platform::Value(platform::ObjectPtr(variable)) : platform::Value());
    if (!m_view) {
        // Entered when the view loads.
        m_variable = variable;
        return;
    }
    // Runs while m_variable is still the old variable, so an edit in progress is written to that
    // one and not to its successor.
    willChangeKind();
    removeObserversForVariable();
    m_variable = variable;
    addObserversForVariable();
    // The kind is set before didChangeKind, which picks the holder, the view and the header layout
    // from it.
    setKind(m_variable ? m_variable->kind() : -1);
    didChangeKind();
}

void DLVariableViewController::removeObserversForVariable()
{
    m_kindObservation.reset();
    m_valueObservation.reset();
}

void DLVariableViewController::addObserversForVariable()
{
    if (!m_variable)
        return;
    // The variables derived from this one are read once, when observing
    // starts (the model announces no later change of them).
    updateKindOptions();
    m_functionExpressionController->derivedVariablesDidChange();
    // With prior notice the callback runs twice for one change: before it, so that open edits are
    // written under the old kind, and after it, so that the views of the new kind are filled.
    m_kindObservation = platform::observe(m_variable.get(), QStringLiteral("kind"), platform::ObservePrior,
                                          [this](platform::Object*, const platform::KeyValueChange& change) {
                                              if (change.isPrior)
                                                  variableKindWillChange();
                                              else
                                                  variableKindDidChange();
                                          });
    // Every value change announces the thumbnail (which is read by no one
    // here); names and usage follow the document's change notice.
    m_valueObservation = platform::observe(m_variable.get(), QStringLiteral("thumbnail"), 0,
                                           [this](platform::Object*, const platform::KeyValueChange&) {
                                               updateTouchBarValues();
                                           });
}

void DLVariableViewController::variableKindWillChange() { willChangeKind(); }

void DLVariableViewController::variableKindDidChange()
{
    if (!m_variable)
        return;
    // m_kind still has the old kind here, and the default name below is compared with it; setKind
    // must therefore stay after the renaming.
    const int newKind = m_variable->kind();
    // A name that is still the default of the kind shown so far follows the
    // new kind. Undo and redo restore names themselves.
    platform::UndoManager* undo = m_variable->undoManager();
    const bool replaying = undo && (undo->isUndoing() || undo->isRedoing());
    const auto library = m_variable->library();
    // A name counts as the default when nothing but characters around it was added: if a kind's
    // default were "size", then "size2" would still follow the new kind, while "mysize" would be
    // kept. Without a library observer there is nobody to ask for a free name, and the name stays.
    if (!replaying && library && library->observer() && m_kind != newKind
        && nameTrimmedToLowercaseLetters(m_variable->name()) == DLVariable::defaultNameFromKind(m_kind)) {
        const QString name = library->observer()->libraryFirstAvailableNameForProposedName(
            *library, DLVariable::defaultNameFromKind(newKind), m_variable->defaultName(), false);
        // An empty proposal or the name already in place causes no write, and so no change in the
        // model.
        if (!name.isEmpty() && name != m_variable->name())
            m_variable->setName(name);
    }
    setKind(newKind);
    didChangeKind();
}

QString DLVariableViewController::nameTrimmedToLowercaseLetters(const QString& name)
{
    // Just ASCII a to z count; capitals, digits, spaces and accented letters are trimmed like any
    // other character. "size 12" gives "size" and "Size" gives "ize", but "mySize2" gives
    // "mySize", because the inside is left alone. A name without lowercase letters gives the empty
    // string.
    auto isLower = [](QChar c) { return c >= u'a' && c <= u'z'; };
    qsizetype start = 0, end = name.size();
    while (start < end && !isLower(name.at(start)))
        ++start;
    while (end > start && !isLower(name.at(end - 1)))
        --end;
    return name.mid(start, end - start);
}

void DLVariableViewController::willChangeKind()
{
    if (!m_view)
        return;
    // Ends any edit in progress (its value is written first).
    if (m_kindPopUpButton && m_view->window()->focusWidget() && m_view->isAncestorOf(m_view->window()->focusWidget()))
        m_kindPopUpButton->setFocus(Qt::OtherFocusReason);
    // Emptied after the focus has moved: a field that loses the focus writes its value through the
    // holder, which must still have the variable then. All holders are cleared, so that no hidden
    // field stays bound to a value that does not fit the new kind.
    for (auto& holder : m_kindControllers)
        holder->setContent(platform::Value());
    m_pointBindingController->disconnect();
    m_sizeBindingController->disconnect();
    m_rectBindingController->disconnect();
    m_expressionController->setValueProviderExpression(nullptr);
    m_functionExpressionController->setValueProviderExpression(nullptr);
}

void DLVariableViewController::didChangeKind()
{
    // Relies on the constant kinds being numbered without gaps from KindNumber to KindRectangle.
    // updateViews shows the usage controls and chooses the insets by this flag.
    m_isConstant = m_kind >= DLVariable::KindNumber && m_kind <= DLVariable::KindRectangle;
    if (!m_view)
        return;
    const int holder = holderIndexOfKind(m_kind);
    if (m_variable && holder >= 0) {
        const platform::Value content{platform::ObjectPtr(m_variable)};
        // The holder gets its content before a splitter is connected, since the splitters read
        // through the "content" key path.
        m_kindControllers[std::size_t(holder)]->setContent(content);
        platform::Object* held = m_kindControllers[std::size_t(holder)].get();
        // The number, text and condition views are bound straight to their holder and need nothing
        // more; the remaining kinds need a splitter or an expression controller connected as well.
        switch (m_kind) {
        case DLVariable::KindPoint:
            m_pointBindingController->connectToObject(held, QStringLiteral("content.pointValue"));
            break;
        case DLVariable::KindSize:
            m_sizeBindingController->connectToObject(held, QStringLiteral("content.sizeValue"));
            break;
        case DLVariable::KindRectangle:
            m_rectBindingController->connectToObject(held, QStringLiteral("content.rectValue"));
            break;
        case DLVariable::KindExpression:
            // A value provider of another class casts to null, which leaves the controller without
            // an expression.
            m_expressionController->setValueProviderExpression(
                std::dynamic_pointer_cast<DLValueProviderExpression>(m_variable->valueProvider()));
            break;
        case DLVariable::KindFunction:
            m_functionExpressionController->setValueProviderExpression(
                std::dynamic_pointer_cast<DLValueProviderExpression>(m_variable->valueProvider()));
            break;
        default: break;
        }
    }
    // setValueView ends with updateViews, so the layout runs in either branch. A kind without a
    // view, such as -1, leaves the present value view in place with its fields emptied.
    if (platform::ui::View* shown = valueViewForKind(m_kind))
        setValueView(shown);
    else
        updateViews();
    updateTouchBar();
}

platform::ui::View* DLVariableViewController::valueViewForKind(int kind) const
{
    const int index = valueViewIndexOfKind(kind);
    // Also null before the interface is loaded, since the outlets are empty until then.
    return index >= 0 ? m_valueViews[std::size_t(index)].data() : nullptr;
}

void DLVariableViewController::setValueView(platform::ui::View* view)
{
    if (m_valueView != view) {
        if (m_valueView) {
            m_valueView->hide();
            // Without a parent the view no longer goes with m_view; it is kept for the next time
            // its kind comes up, and the destructor deletes it.
            m_valueView->setParent(nullptr);
        }
        m_valueView = view;
        if (m_valueView && m_view) {
            m_view->addSubview(m_valueView);
            // loadView hides the value views explicitly, and a widget hidden that way does not
            // appear just by being added to a visible parent.
            m_valueView->show();
        }
    }
    updateViews();
}

// ---- header ----------------------------------------------------------------------------------------------

void DLVariableViewController::updateHeaderValues()
{
    // The flag has two uses: it stops this method from re-entering itself, and it makes
    // kindWasChosen and usageWasChosen ignore selections that are made here rather than by the
    // user.
    if (!m_view || m_isUpdatingHeader)
        return;
    m_isUpdatingHeader = true;
    // A field with the focus keeps its text, or a document change arriving in mid-typing would
    // wipe out what has been typed.
    if (m_nameTextField && !m_nameTextField->hasFocus())
        m_nameTextField->setText(m_variable ? m_variable->name() : QString());
    if (m_kindPopUpButton && m_variable)
        m_kindPopUpButton->selectItemWithTag(m_variable->kind());
    if (m_usagePopUpButton && m_variable)
        m_usagePopUpButton->selectItemWithTag(m_variable->usage());
    m_isUpdatingHeader = false;
}

void DLVariableViewController::nameFieldDidCommit()
{
    if (!m_variable || !m_nameTextField)
        return;
    platform::Value name;
    const auto document = m_document.lock();
    // The formatter needs the document to check the name against; it is put in for the call and
    // taken out right after, so the controller does not keep the document alive.
    m_documentController->setContent(document ? platform::Value(platform::ObjectPtr(document)) : platform::Value());
    m_nameFormatter->getObjectValue(&name, m_nameTextField->text(), nullptr);
    m_documentController->setContent(platform::Value());
    const QString chosen = name.toString();
    // An empty result or the unchanged name writes nothing. Either way the field is set to the
    // variable's actual name below, which replaces text that was not accepted.
    if (!chosen.isEmpty() && chosen != m_variable->name())
        m_variable->setName(chosen);
    // Noted before the text is put back, so that doing so cannot take the mark away. isHidden
    // tells whether the label itself was hidden, whereas isVisible would also be false while a
    // parent is not on screen.
    const bool errorShown = m_nameErrorLabel && !m_nameErrorLabel->isHidden();
    m_nameTextField->setText(m_variable->name());
    // The mark stays while it explains why the typed name was not taken.
    if (errorShown)
        m_nameErrorLabel->show();
}

void DLVariableViewController::kindWasChosen(int kind)
{
    if (m_isUpdatingHeader || !m_variable || kind == m_variable->kind())
        return;
    // Nothing is refreshed here: the kind observation runs willChangeKind before the change and
    // variableKindDidChange after it, which update the editor.
    m_variable->setKind(kind);
}

void DLVariableViewController::usageWasChosen(qint64 usage)
{
    if (m_isUpdatingHeader || !m_variable || usage == m_variable->usage())
        return;
    m_variable->setUsage(usage);
    // Usage has no observation of its own, so the header is brought up to date at once instead of
    // waiting for a document notice.
    updateHeaderValues();
}

void DLVariableViewController::updateViews()
{
    if (!m_view || !m_commonHeaderView)
        return;
    updateHeaderValues();
    // Without a value view the frame is empty, W and H are 0, and the editor consists of the
    // header alone.
    const Rect valueFrame = m_valueView ? m_valueView->frame() : Rect();
    const double W = valueFrame.size.width;
    const double H = valueFrame.size.height;
    if (m_valueView)
        m_valueView->setFrameOrigin(platform::Point(0, 0));
    // The pop-ups show their titles whole: the usage pop-up is as wide as
    // its widest title, and the header as wide as the kind pop-up's widest
    // title beside it (the interface font may be wider than these widths
    // were chosen for).
    const double usageWidth =
        std::max(88.0, m_usagePopUpButton ? double(m_usagePopUpButton->sizeHint().width()) : 0.0);
    const double kindWidth = m_kindPopUpButton ? double(m_kindPopUpButton->sizeHint().width()) : 0.0;
    // Left margin 32, kind pop-up, gap 6 and usage pop-up for constants, right margin 8. A kind
    // title 120 wide with a usage width of 88 needs 254; a kind without usage needs 160. The
    // widths given to the kind pop-up below subtract the same numbers: 254 - 88 - 46 and 160 - 40
    // both return the 120, so these lines must change together.
    const double headerWidth = 32 + kindWidth + (m_isConstant ? 6 + usageWidth : 0) + 8;
    const double width = std::max({W, kMinimumWidth, headerWidth});
    const double height = H + kHeaderAddedHeight;

    // The header's controls, in its own space (y up from its bottom edge):
    // the name row at 49, the kind row below it.
    auto place = [](QWidget* widget, double x, double y, double w, double h) {
        if (widget)
            widget->setGeometry(QRectF(x, kHeaderHeight - y - h, w, h).toRect());
    };
    // The insets leave room for the usage caption when it shows. At a width of 260 a constant has
    // its name field at 32 to 172, the mark at 172 to 188 and the caption at 190 to 252. Without
    // usage, the field reaches 216 and the mark 232.
    const double markInset = m_isConstant ? 88 : 44;
    const double fieldInset = m_isConstant ? 120 : 76;
    place(m_nameErrorLabel, width - markInset, 49, 16, 19);
    place(m_nameTextField, 32, 49, width - fieldInset, 19);
    // The usage pop-up sits under its caption, right of the kind pop-up.
    place(m_usageLabel, width - 70, 49, 62, 19);
    place(m_usagePopUpButton, width - usageWidth - 8, 18, usageWidth, 22);
    place(m_kindPopUpButton, 32, 18, m_isConstant ? width - usageWidth - 46 : width - 40, 22);
    if (m_usagePopUpButton)
        m_usagePopUpButton->setVisible(m_isConstant);
    if (m_usageLabel)
        m_usageLabel->setVisible(m_isConstant);

    m_view->setFrameSize(platform::Size(width, height));
    m_view->resize(int(width), int(height));
    // Frames count y up, so this origin puts the header at the top edge, above the value view
    // placed at the origin.
    m_commonHeaderView->setFrame(Rect(0, height - kHeaderHeight, width, kHeaderHeight));
    if (m_popover) {
        // The size changes without the popover's animation.
        const bool animates = m_popover->animates();
        m_popover->setAnimates(false);
        m_popover->setContentSize(QSizeF(width, height));
        m_popover->setAnimates(animates);
    }
}

void DLVariableViewController::updateKindOptions()
{
    if (!m_kindPopUpButton || !m_variable)
        return;
    // An unused variable may take any kind. A used one must keep its value type for the places
    // that refer to it, so it is offered the kinds of its own type and Expression; a used function
    // can just stay a function.
    const bool used = m_variable->isBeingUsed();
    const int kind = m_variable->kind();
    const int type = m_variable->type();
    const auto& items = m_kindPopUpButton->menu()->items();
    for (const auto& item : items) {
        if (item->isSeparatorItem())
            continue;
        const int itemKind = int(item->tag());
        bool hidden = false;
        if (used && kind == DLVariable::KindFunction)
            hidden = itemKind != DLVariable::KindFunction;
        else if (used)
            hidden = itemKind != DLVariable::KindExpression && DLVariable::typeFromKind(itemKind) != type;
        item->setHidden(hidden);
    }
    // A separator shows only between groups that show something.
    bool groupShows = false;
    // A separator stays if something is shown between it and the separator before it, and it is
    // not the last item. If Number and Expression are the only kinds shown, the first separator
    // stays, and the ones after Text, Condition and Rectangle are hidden, because their groups
    // show nothing.
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (!items[i]->isSeparatorItem()) {
            groupShows = groupShows || !items[i]->isHidden();
            continue;
        }
        items[i]->setHidden(!groupShows || i + 1 == items.size());
        groupShows = false;
    }
    // Nor after the last kind shown.
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        // Hidden kinds are stepped over and separators hidden until the first visible kind from
        // the end. The forward pass cannot do this, since it does not know yet whether anything
        // after a separator is shown.
        if (!(*it)->isSeparatorItem()) {
            if (!(*it)->isHidden())
                break;
            continue;
        }
        (*it)->setHidden(true);
    }
}

// ---- popover ---------------------------------------------------------------------------------------------

void DLVariableViewController::setPopover(platform::ui::Popover* popover)
{
    // The old popover is released only if this editor is still its delegate.
    if (m_popover && m_popover->delegate() == this)
        m_popover->setDelegate(nullptr);
    m_popover = popover;
    if (!m_popover)
        return;
    m_popover->setDelegate(this);
    ui::turnOffTransparency(*m_popover);
    // Gives the new popover its content size; without a view, loadView does the layout later.
    if (m_view)
        updateViews();
}

bool DLVariableViewController::hasError() const
{
    // Asks the controller of the current kind alone. The constant kinds have no expression and so
    // report no error here.
    if (m_kind == DLVariable::KindExpression)
        return m_expressionController->hasError();
    if (m_kind == DLVariable::KindFunction)
        return m_functionExpressionController->hasError();
    return false;
}

void DLVariableViewController::closePopover()
{
    m_errorController->hideError();
    if (m_popover && m_popover->isShown())
        m_popover->close();
}

bool DLVariableViewController::popoverShouldClose(platform::ui::Popover&)
{
    // The popover stays open while the current expression or function has an error; without one,
    // the shared editor check on the view decides.
    return !hasError() && DLEditorPopoverMayClose(m_view);
}

void DLVariableViewController::popoverWillShow(platform::ui::Popover&)
{
    // The name field is where typing goes first.
    if (m_nameTextField)
        m_nameTextField->setFocus(Qt::OtherFocusReason);
    // Both controllers are told, whichever kind is shown, since the kind can change while the
    // popover is open.
    m_expressionController->interfaceWillShow();
    m_functionExpressionController->interfaceWillShow();
}

void DLVariableViewController::popoverWillClose(platform::ui::Popover&)
{
    // The callback is optional, and it runs while the popover is about to close rather than after
    // it has gone.
    if (m_editingWasStopped)
        m_editingWasStopped();
}
