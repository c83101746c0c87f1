/*
 * Builds the inspector sections for the kinds of virtual attribute and ties their controls to the
 * selected items. DLRegisterVirtualAttributeInspectorNibs registers one builder per interface
 * name; when a builder runs, DLParameterSectionLayout makes the view, label and controls, and nib
 * connections hand them to a binder controller. The binder's awakeFromNib then titles the label
 * and binds the controls to key paths formed from the attribute's name. The connections have to
 * come before that call, because it reads the members they set and silently skips a control that
 * is still null.
 */
#include "ui/inspector/DLVirtualAttributeInspectors.h"

#include "foundation/StringAdditions.h"
#include "platform/ui/ButtonCell.h"
#include "platform/ui/Control.h"
#include "platform/ui/Slider.h"
#include "platform/ui/TextField.h"
#include "ui/colour/DLColorPreviews.h"
#include "ui/inspector/DLInspectorRowSpec.h"
#include "ui/inspector/DLInspectorView.h"
#include "ui/inspector/DLItemInspectorController.h"
#include "ui/inspector/DLLibraryPopUpButton.h"
#include "ui/inspector/DLTextField.h"

#include <QFont>
#include <QLabel>
#include <QRectF>

#include <functional>
#include <memory>
#include <vector>

using platform::BindingOptions;
using platform::Rect;
using platform::Value;

DL_DEFINE_CLASS(DLVirtualAttributeInspectorController)
DL_DEFINE_CLASS(DLVirtualAttributeInspectorNumberController)
DL_DEFINE_CLASS(DLVirtualAttributeInspectorRatioController)
DL_DEFINE_CLASS(DLVirtualAttributeInspectorAngleController)
DL_DEFINE_CLASS(DLVirtualAttributeInspectorBoolController)
DL_DEFINE_CLASS(DLVirtualAttributeInspectorStringController)
DL_DEFINE_CLASS(DLVirtualAttributeInspectorColorController)
DL_DEFINE_CLASS(DLVirtualAttributeInspectorGradientController)
DL_DEFINE_CLASS(DLVirtualAttributeInspectorShadowController)
DL_DEFINE_CLASS(DLVirtualAttributeInspectorImageController)
DL_DEFINE_CLASS(DLVirtualAttributeInspectorPointController)
DL_DEFINE_CLASS(DLVirtualAttributeInspectorSizeController)
DL_DEFINE_CLASS(DLVirtualAttributeInspectorRectController)

// ---- binders -----------------------------------------------------------------------------------

void DLVirtualAttributeInspectorController::setLabel(QLabel* label) { m_label = label; }

// The shared first step of the binders here, which call it before binding their own controls. It
// needs the section controller and label that DLParameterSectionLayout::binder connects; if either
// is missing, or there is no attribute, the label keeps its empty text.
void DLVirtualAttributeInspectorController::awakeFromNib()
{
    const auto attribute = m_itemInspectorController ? m_itemInspectorController->virtualAttribute() : nullptr;
    if (m_label && attribute)
        m_label->setText(foundation::stringWithCapitalizedFirstChar(attribute->description()));
}

// Forms the path that the controls bind to. An attribute named "offset" gives
// "items.selection.offset", and with the suffix "__x" it gives "items.selection.offset__x". An
// empty result means there is nothing to bind, and both bindValue and bindLibraryPopUp test for
// it, so callers can pass the result on unchecked.
QString DLVirtualAttributeInspectorController::parameterKeyPath(const QString& suffix) const
{
    const auto attribute = m_itemInspectorController ? m_itemInspectorController->virtualAttribute() : nullptr;
    if (!attribute || attribute->name().isEmpty())
        return QString();
    // Both arguments go into one arg call, which substitutes in a single pass, so a percent sign
    // followed by a digit in the attribute's name is not taken for a placeholder.
    return QStringLiteral("%1.%2").arg(QStringLiteral("items.selection"), attribute->name()) + suffix;
}

// Shared by number fields, sliders and the dial. No selection and a null value both show as 0, but
// differing values show as an empty string, so a mixed selection is not mistaken for a real zero.
BindingOptions DLVirtualAttributeInspectorController::numberOptions()
{
    BindingOptions options;
    // Lets a selection include items that lack this parameter: the binding then falls back on a
    // placeholder instead of raising.
    options.raisesForNotApplicableKeys = false;
    options.noSelectionPlaceholder = Value(0.0);
    options.nullPlaceholder = Value(0.0);
    options.multipleValuesPlaceholder = Value(QString());
    return options;
}

// The one place where values are bound, so its checks cover every caller: a control that was not
// connected, an attribute without a name or a missing section controller each leave the control
// unbound.
void DLVirtualAttributeInspectorController::bindValue(platform::Object* control, const QString& keyPath,
                                                      const BindingOptions& options)
{
    if (!control || keyPath.isEmpty() || !m_itemInspectorController)
        return;
    platform::bind(control, QStringLiteral("value"), m_itemInspectorController, keyPath, options);
}

// Points the pop-up at a companion key of the parameter instead of its plain value: for an
// attribute named "fill" the path is "items.selection.fill__VAR". The object and the path are both
// set before the bindings are set up, since together they say what to bind to.
void DLVirtualAttributeInspectorController::bindLibraryPopUp(DLLibraryPopUpButton* popUp)
{
    const QString keyPath = parameterKeyPath(QStringLiteral("__VAR"));
    if (!popUp || keyPath.isEmpty())
        return;
    popUp->setTargetObject(m_itemInspectorController);
    popUp->setTargetKeyPath(keyPath);
    popUp->setupLibraryItemBindings();
}

void DLVirtualAttributeInspectorNumberController::setTextField(DLTextField* field) { m_textField = field; }

// Also runs for the ratio and angle binders, which derive from this one, so the text field is
// bound here once for all three.
void DLVirtualAttributeInspectorNumberController::awakeFromNib()
{
    DLVirtualAttributeInspectorController::awakeFromNib();
    bindValue(m_textField, parameterKeyPath(), numberOptions());
}

void DLVirtualAttributeInspectorRatioController::setSlider(platform::ui::Slider* slider) { m_slider = slider; }

// The slider is bound to the same path as the inherited text field, so an edit in one reaches the
// other through the model and neither control needs to know of the other.
void DLVirtualAttributeInspectorRatioController::awakeFromNib()
{
    DLVirtualAttributeInspectorNumberController::awakeFromNib();
    bindValue(m_slider, parameterKeyPath(), numberOptions());
}

void DLVirtualAttributeInspectorAngleController::setCircularSlider(platform::ui::Slider* slider)
{
    m_circularSlider = slider;
}

// Only the dial gets the transformer. The text field, bound by the base class, shows the stored
// number itself, so the two may display the same angle in different terms.
void DLVirtualAttributeInspectorAngleController::awakeFromNib()
{
    DLVirtualAttributeInspectorNumberController::awakeFromNib();
    BindingOptions options = numberOptions();
    // The transformer is looked up by name, so it has to be registered under exactly this string.
    options.valueTransformerName = QStringLiteral("DLArcAngleValueTransformer");
    bindValue(m_circularSlider, parameterKeyPath(), options);
}

void DLVirtualAttributeInspectorBoolController::setCheckbox(platform::ui::Control* checkbox) { m_checkbox = checkbox; }

// Uses its own options because a check box needs booleans as placeholders. Differing values show
// as unchecked, just like no selection.
void DLVirtualAttributeInspectorBoolController::awakeFromNib()
{
    DLVirtualAttributeInspectorController::awakeFromNib();
    BindingOptions options;
    options.raisesForNotApplicableKeys = false;
    options.noSelectionPlaceholder = Value(false);
    options.nullPlaceholder = Value(false);
    options.multipleValuesPlaceholder = Value(false);
    bindValue(m_checkbox, parameterKeyPath(), options);
}

void DLVirtualAttributeInspectorStringController::setTextview(platform::ui::TextField* field) { m_textview = field; }

// Every placeholder is an empty string, so a mixed selection, a null value and no selection all
// look the same in the field.
void DLVirtualAttributeInspectorStringController::awakeFromNib()
{
    DLVirtualAttributeInspectorController::awakeFromNib();
    BindingOptions options;
    options.raisesForNotApplicableKeys = false;
    options.noSelectionPlaceholder = Value(QString());
    options.nullPlaceholder = Value(QString());
    options.multipleValuesPlaceholder = Value(QString());
    options.valueTransformerName = QStringLiteral("DLNonNilStringValueTransformer");
    bindValue(m_textview, parameterKeyPath(), options);
}

// The same two steps serve the colour, gradient, shadow and image binders: title the label, then
// aim the pop-up. What sets them apart is which library items the pop-up offers, and that is
// decided when it is built.
void DLVirtualAttributeInspectorColorController::awakeFromNib()
{
    DLVirtualAttributeInspectorController::awakeFromNib();
    bindLibraryPopUp(m_popUp);
}

void DLVirtualAttributeInspectorGradientController::awakeFromNib()
{
    DLVirtualAttributeInspectorController::awakeFromNib();
    bindLibraryPopUp(m_popUp);
}

void DLVirtualAttributeInspectorShadowController::awakeFromNib()
{
    DLVirtualAttributeInspectorController::awakeFromNib();
    bindLibraryPopUp(m_popUp);
}

void DLVirtualAttributeInspectorImageController::awakeFromNib()
{
    DLVirtualAttributeInspectorController::awakeFromNib();
    bindLibraryPopUp(m_popUp);
}

// Binds each coordinate to its own suffixed key, so an edit to x leaves y alone, and items that
// differ only in y still show a common x.
void DLVirtualAttributeInspectorPointController::awakeFromNib()
{
    DLVirtualAttributeInspectorController::awakeFromNib();
    bindValue(m_x, parameterKeyPath(QStringLiteral("__x")), numberOptions());
    bindValue(m_y, parameterKeyPath(QStringLiteral("__y")), numberOptions());
}

void DLVirtualAttributeInspectorSizeController::awakeFromNib()
{
    DLVirtualAttributeInspectorController::awakeFromNib();
    bindValue(m_width, parameterKeyPath(QStringLiteral("__width")), numberOptions());
    bindValue(m_height, parameterKeyPath(QStringLiteral("__height")), numberOptions());
}

// Combines the suffixes used for points and sizes; the four fields are independent bindings on one
// attribute.
void DLVirtualAttributeInspectorRectController::awakeFromNib()
{
    DLVirtualAttributeInspectorController::awakeFromNib();
    bindValue(m_x, parameterKeyPath(QStringLiteral("__x")), numberOptions());
    bindValue(m_y, parameterKeyPath(QStringLiteral("__y")), numberOptions());
    bindValue(m_width, parameterKeyPath(QStringLiteral("__width")), numberOptions());
    bindValue(m_height, parameterKeyPath(QStringLiteral("__height")), numberOptions());
}

// ---- interface files ---------------------------------------------------------------------------

namespace {

// Horizontal measures of a section. The column width less the label width and the right margin is
// what slot() shares out among the controls.
constexpr double kParameterColumnWidth = 260;
constexpr double kParameterRightMargin = 10;
constexpr double kParameterGap = 6;
constexpr double kComponentLabelWidth = 14;
constexpr double kDialSide = 30;

// One parameter section's view: the label on the first row, controls placed
// by row and column in the space right of it (rectangles in Qt's top-down
// geometry).
class DLParameterSectionLayout {
public:
    // Creates the section's view at its full height first, because place() needs m_height to turn
    // positions upside down. The layout is a local helper of a builder, so what it passes to
    // connections are plain pointers captured by value, not this.
    DLParameterSectionLayout(platform::NibLoader& nib, std::vector<double> rowHeights)
        : m_nib(nib), m_owner(nib.owner<DLItemVirtualAttributeInspectorController>()),
          m_rowHeights(std::move(rowHeights))
    {
        std::vector<DLInspectorRowSpec> rows;
        for (double h : m_rowHeights)
            rows.push_back({QString(), {}, h});
        m_height = DLInspectorSectionHeight(false, rows);
        auto view = nib.create<DLInspectorView>(QStringLiteral("view"), Rect(0, 0, kParameterColumnWidth, m_height));
        // A borrowed pointer: the shared one ends with this constructor, so the loader has to keep
        // the view alive while it is used.
        m_view = view.get();
        if (m_owner)
            nib.connect([owner = m_owner, raw = m_view] { owner->setView(raw); });
        // Connected after setView, so the view is already with its owner when it wakes.
        nib.connect([raw = m_view] { raw->awakeFromNib(); });
        m_label = DLInspectorMakeLabel(QString(), m_view,
                                       QRectF(6, kDLInspectorSectionPadding, kDLInspectorLabelWidth - 10,
                                              kDLInspectorRowHeight),
                                       Qt::AlignRight);
        m_label->setObjectName(QStringLiteral("label"));
    }

    DLItemVirtualAttributeInspectorController* owner() const { return m_owner; }
    DLInspectorView* view() const { return m_view; }
    QLabel* label() const { return m_label; }

    // The slot of `column` of `columns` on `row`, `width` wide when given.
    QRectF slot(size_t row, int column, int columns, double width = 0) const
    {
        // Adds up the rows above, each with its spacing: row 0 starts at the padding, row 1 at
        // padding plus the height of row 0 plus one spacing. The row must exist and columns must
        // be at least 1, as neither is checked.
        double top = kDLInspectorSectionPadding;
        for (size_t i = 0; i < row; ++i)
            top += m_rowHeights[i] + kDLInspectorRowSpacing;
        const double left = kDLInspectorLabelWidth;
        const double available = kParameterColumnWidth - left - kParameterRightMargin;
        // Equal columns with gaps only between them. If the label width were 90, the space would
        // be 260 - 90 - 10 = 160, and two columns would each be (160 - 6) / 2 = 77 wide, the
        // second starting at 90 + 83 = 173. A given width changes only the width, not where the
        // column starts.
        const double each = (available - kParameterGap * (columns - 1)) / columns;
        return QRectF(left + column * (each + kParameterGap), top, width > 0 ? width : each, m_rowHeights[row]);
    }

    // A numeric field that steps by whole units, with a short label before it when given.
    DLTextField* numberField(const QString& name, QRectF rect, const QString& shortLabel = QString())
    {
        // The short label takes its room from the field. setLeft moves the left edge and leaves
        // the right one, so a slot 77 wide becomes a field of 63 and the columns stay aligned on
        // the right.
        if (!shortLabel.isEmpty()) {
            DLInspectorMakeLabel(shortLabel, m_view, QRectF(rect.left(), rect.top(), kComponentLabelWidth, rect.height()),
                                 Qt::AlignLeft);
            rect.setLeft(rect.left() + kComponentLabelWidth);
        }
        auto* field = new DLTextField(m_view);
        field->setIncrement(1);
        field->setNumeric(true);
        field->setFractionDigits(2);
        field->setObjectName(name);
        // One unit is left free above and below. The height comes from the standard row, not from
        // the rectangle, so in a taller row the caller has to centre the rectangle first, as
        // buildNumberLike does.
        field->setGeometry(QRectF(rect.left(), rect.top() + 1, rect.width(), kDLInspectorRowHeight - 2).toRect());
        setSmallFont(field);
        return field;
    }

    // A platform view placed at `rect` (top-down) in the section's bottom-up space.
    template <class V>
    V* place(V* control, const QRectF& rect)
    {
        // For platform views only. Qt widgets such as the text fields take their top-down
        // rectangle as it is through setGeometry.
        m_view->addSubview(control);
        // Flips the vertical axis: in a section 40 high, a control 22 high with its top at 8 gets
        // y = 40 - 8 - 22 = 10, measured from the bottom.
        control->setFrame(Rect(rect.left(), m_height - rect.top() - rect.height(), rect.width(), rect.height()));
        // The margin below is the flexible one, so the control keeps its distance from the top
        // edge if the section changes height.
        control->setAutoresizingMask(platform::ui::Autoresizing::MinYMargin);
        return control;
    }

    // Makes a pop-up across the whole first row. The kinds are bit flags and may be combined;
    // colours also bring the palette, which gets a DLColorPalette of its own here.
    DLLibraryPopUpButton* libraryPopUp(const QString& name, unsigned kinds)
    {
        auto* popUp = new DLLibraryPopUpButton(m_view);
        popUp->includeColors = (kinds & DLInspectorLibraryColors) != 0;
        popUp->includeColorPalette = popUp->includeColors;
        popUp->includeGradients = (kinds & DLInspectorLibraryGradients) != 0;
        popUp->includeShadows = (kinds & DLInspectorLibraryShadows) != 0;
        popUp->includeImages = (kinds & DLInspectorLibraryImages) != 0;
        if (popUp->includeColors)
            popUp->setColorPalette(std::make_unique<DLColorPalette>());
        popUp->setObjectName(name);
        popUp->setGeometry(slot(0, 0, 1).toRect());
        setSmallFont(popUp);
        // Without an owner there is no document to offer items from, so the pop-up is placed but
        // neither wired nor woken.
        if (m_owner) {
            popUp->setDocumentProvider(m_owner);
            popUp->setItemEditor(m_owner);
            // Wakes (library, document observing) before the binder points it at the parameter.
            m_nib.connect([popUp] { popUp->awakeFromNib(); });
        }
        return popUp;
    }

    // Creates the binder and hands it its section controller and label.
    template <class Binder>
    std::shared_ptr<Binder> binder()
    {
        // Every binder must get its section controller this way, for without it parameterKeyPath
        // is empty and no control is bound. The type given needs setItemInspectorController and
        // setLabel, which the shared base provides.
        auto made = m_nib.create<Binder>(QStringLiteral("binder"));
        m_nib.connect([raw = made.get(), owner = m_owner, label = m_label] {
            raw->setItemInspectorController(owner);
            raw->setLabel(label);
        });
        return made;
    }

private:
    static void setSmallFont(QWidget* widget)
    {
        QFont font = widget->font();
        font.setPointSizeF(11);
        widget->setFont(font);
    }

    // Held by reference, so a layout must not outlive the builder call it was made in.
    platform::NibLoader& m_nib;
    DLItemVirtualAttributeInspectorController* m_owner;
    std::vector<double> m_rowHeights;
    double m_height = 0;
    DLInspectorView* m_view = nullptr;
    QLabel* m_label = nullptr;
};

constexpr double kNumberFieldWidth = 60;

// Builds the part shared by numbers, ratios and angles: a section with one row and a number field.
// Binder has to offer setTextField. The optional extra adds further controls once the field is in
// place, and it is called before this function returns.
template <class Binder>
void buildNumberLike(platform::NibLoader& nib, double rowHeight,
                     const std::function<void(DLParameterSectionLayout&, Binder&)>& extra)
{
    DLParameterSectionLayout layout(nib, {rowHeight});
    auto binder = layout.binder<Binder>();
    QRectF fieldSlot = layout.slot(0, 0, 1, kNumberFieldWidth);
    fieldSlot.setHeight(kDLInspectorRowHeight);
    // Centres the field in a taller row. If the standard row were 22, the dial's row of 30 would
    // move it down by (30 - 22) / 2 = 4; in a row of standard height the shift is 0.
    fieldSlot.moveTop(fieldSlot.top() + (rowHeight - kDLInspectorRowHeight) / 2);
    DLTextField* field = layout.numberField(QStringLiteral("textField"), fieldSlot);
    nib.connect([raw = binder.get(), field] { raw->setTextField(field); });
    if (extra)
        extra(layout, *binder);
}

// A library-item kind: one pop-up across the row, handed to the binder.
template <class Binder>
void registerLibraryKind(const QString& nibName, unsigned kinds, void (Binder::*setPopUp)(DLLibraryPopUpButton*))
{
    // The builder runs later, after this function has returned, so it captures the flags and the
    // setter by value. The setter is a parameter because each binder names its own differently.
    platform::Nib::registerBuilder(nibName, [kinds, setPopUp](platform::NibLoader& nib) {
        DLParameterSectionLayout layout(nib, {kDLInspectorRowHeight});
        // Made before the binder so that the connection waking the pop-up is added ahead of those
        // that concern the binder.
        DLLibraryPopUpButton* popUp = layout.libraryPopUp(QStringLiteral("popUp"), kinds);
        auto binder = layout.binder<Binder>();
        nib.connect([raw = binder.get(), popUp, setPopUp] { (raw->*setPopUp)(popUp); });
    });
}

// The space right of a number field on the first row.
QRectF besideNumberField(const DLParameterSectionLayout& layout)
{
    // Starts from the full slot and cuts off the field and one gap, 66 in all: a slot at 90 that
    // is 160 wide leaves 94 starting at 156. The height is that of the whole row, not of the
    // field.
    const QRectF all = layout.slot(0, 0, 1);
    return QRectF(all.left() + kNumberFieldWidth + kParameterGap, all.top(),
                  all.width() - kNumberFieldWidth - kParameterGap, all.height());
}

} // namespace

// Must run before any of these interfaces is loaded, as it is what makes their names known. It
// builds nothing itself. The names are plain strings and have to match those used for loading
// exactly.
void DLRegisterVirtualAttributeInspectorNibs()
{
    using platform::Nib;
    using platform::NibLoader;
    Nib::registerBuilder(QStringLiteral("DLNumberAttributeInspector"), [](NibLoader& nib) {
        buildNumberLike<DLVirtualAttributeInspectorNumberController>(nib, kDLInspectorRowHeight, nullptr);
    });
    Nib::registerBuilder(QStringLiteral("DLRatioAttributeInspector"), [](NibLoader& nib) {
        // Capturing the loader by reference is fine here, because the extra step runs while the
        // builder is still active. The connection inside it takes only pointers, by value.
        buildNumberLike<DLVirtualAttributeInspectorRatioController>(
            nib, kDLInspectorRowHeight, [&nib](DLParameterSectionLayout& layout, auto& binder) {
                auto* slider = layout.place(new platform::ui::Slider(platform::ui::SliderType::Linear),
                                            besideNumberField(layout));
                slider->setObjectName(QStringLiteral("slider"));
                nib.connect([raw = &binder, slider] { raw->setSlider(slider); });
            });
    });
    Nib::registerBuilder(QStringLiteral("DLAngleAttributeInspector"), [](NibLoader& nib) {
        // The row takes the height of the dial, so the dial fits exactly and buildNumberLike
        // centres the field beside it.
        buildNumberLike<DLVirtualAttributeInspectorAngleController>(
            nib, kDialSide, [&nib](DLParameterSectionLayout& layout, auto& binder) {
                const QRectF beside = besideNumberField(layout);
                // A square frame keeps the dial round; the rest of the space to its right stays
                // empty.
                auto* dial = layout.place(new platform::ui::Slider(platform::ui::SliderType::Circular),
                                          QRectF(beside.left(), beside.top(), kDialSide, kDialSide));
                dial->setObjectName(QStringLiteral("circularSlider"));
                nib.connect([raw = &binder, dial] { raw->setCircularSlider(dial); });
            });
    });
    Nib::registerBuilder(QStringLiteral("DLBoolAttributeInspector"), [](NibLoader& nib) {
        DLParameterSectionLayout layout(nib, {kDLInspectorRowHeight});
        auto binder = layout.binder<DLVirtualAttributeInspectorBoolController>();
        auto* box = new platform::ui::Control();
        // The cell has no title of its own, since the section's label already names the parameter.
        box->setCell(std::make_unique<platform::ui::ButtonCell>(platform::ui::ButtonType::CheckBox, QString()));
        box->setObjectName(QStringLiteral("checkbox"));
        layout.place(box, layout.slot(0, 0, 1));
        nib.connect([raw = binder.get(), box] { raw->setCheckbox(box); });
    });
    Nib::registerBuilder(QStringLiteral("DLStringAttributeInspector"), [](NibLoader& nib) {
        DLParameterSectionLayout layout(nib, {kDLInspectorRowHeight});
        auto binder = layout.binder<DLVirtualAttributeInspectorStringController>();
        // A Qt widget given its parent at once, so it is positioned top-down like the number
        // fields and does not go through place().
        auto* text = new platform::ui::TextField(layout.view());
        text->setObjectName(QStringLiteral("textview"));
        const QRectF rect = layout.slot(0, 0, 1);
        text->setGeometry(QRectF(rect.left(), rect.top() + 1, rect.width(), kDLInspectorRowHeight - 2).toRect());
        // Set by hand to the size used by the other controls, as the layout's own font helper is
        // private.
        QFont font = text->font();
        font.setPointSizeF(11);
        text->setFont(font);
        nib.connect([raw = binder.get(), text] { raw->setTextview(text); });
    });
    // The four library kinds differ only in binder, flag and setter. Flag and setter have to
    // belong together: the flag decides which items the pop-up lists, the setter which binder aims
    // it at the attribute.
    registerLibraryKind<DLVirtualAttributeInspectorColorController>(
        QStringLiteral("DLColorAttributeInspector"), DLInspectorLibraryColors,
        &DLVirtualAttributeInspectorColorController::setColorPopUpButton);
    registerLibraryKind<DLVirtualAttributeInspectorGradientController>(
        QStringLiteral("DLGradientAttributeInspector"), DLInspectorLibraryGradients,
        &DLVirtualAttributeInspectorGradientController::setGradientPopUpButton);
    registerLibraryKind<DLVirtualAttributeInspectorShadowController>(
        QStringLiteral("DLShadowAttributeInspector"), DLInspectorLibraryShadows,
        &DLVirtualAttributeInspectorShadowController::setShadowPopUpButton);
    registerLibraryKind<DLVirtualAttributeInspectorImageController>(
        QStringLiteral("DLImageAttributeInspector"), DLInspectorLibraryImages,
        &DLVirtualAttributeInspectorImageController::setImagePopUpButton);
    Nib::registerBuilder(QStringLiteral("DLPointAttributeInspector"), [](NibLoader& nib) {
        DLParameterSectionLayout layout(nib, {kDLInspectorRowHeight});
        auto binder = layout.binder<DLVirtualAttributeInspectorPointController>();
        // Both fields share the row as columns 0 and 1 of 2, each with its letter inside its slot.
        auto* x = layout.numberField(QStringLiteral("xTextField"), layout.slot(0, 0, 2), QStringLiteral("X"));
        auto* y = layout.numberField(QStringLiteral("yTextField"), layout.slot(0, 1, 2), QStringLiteral("Y"));
        // Sets the members that the binder's awakeFromNib binds; a field left out here would still
        // appear but show and change nothing.
        nib.connect([raw = binder.get(), x, y] {
            raw->setXTextField(x);
            raw->setYTextField(y);
        });
    });
    Nib::registerBuilder(QStringLiteral("DLSizeAttributeInspector"), [](NibLoader& nib) {
        DLParameterSectionLayout layout(nib, {kDLInspectorRowHeight});
        auto binder = layout.binder<DLVirtualAttributeInspectorSizeController>();
        auto* w = layout.numberField(QStringLiteral("widthTextField"), layout.slot(0, 0, 2), QStringLiteral("W"));
        auto* h = layout.numberField(QStringLiteral("heightTextField"), layout.slot(0, 1, 2), QStringLiteral("H"));
        nib.connect([raw = binder.get(), w, h] {
            raw->setWidthTextField(w);
            raw->setHeightTextField(h);
        });
    });
    Nib::registerBuilder(QStringLiteral("DLRectangleAttributeInspector"), [](NibLoader& nib) {
        // Two rows, position above size. The layout gets both heights at the start, since the
        // section's height and the top of the second row are worked out from them.
        DLParameterSectionLayout layout(nib, {kDLInspectorRowHeight, kDLInspectorRowHeight});
        auto binder = layout.binder<DLVirtualAttributeInspectorRectController>();
        auto* x = layout.numberField(QStringLiteral("xTextField"), layout.slot(0, 0, 2), QStringLiteral("X"));
        auto* y = layout.numberField(QStringLiteral("yTextField"), layout.slot(0, 1, 2), QStringLiteral("Y"));
        // Row 1 uses the same two columns as row 0, so W stands directly below X and H below Y.
        auto* w = layout.numberField(QStringLiteral("widthTextField"), layout.slot(1, 0, 2), QStringLiteral("W"));
        auto* h = layout.numberField(QStringLiteral("heightTextField"), layout.slot(1, 1, 2), QStringLiteral("H"));
        nib.connect([raw = binder.get(), x, y, w, h] {
            raw->setXTextField(x);
            raw->setYTextField(y);
            raw->setWidthTextField(w);
            raw->setHeightTextField(h);
        });
    });
}
