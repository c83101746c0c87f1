#include "ui/inspector/DLInspectorRowSpec.h"

#include "ui/DLNameFormatter.h"
#include "ui/inspector/DLNumberFormatter.h"

#include "artwork/DLLooksmith.h"
#include "platform/Assert.h"
#include "platform/Binding.h"
#include "platform/Nib.h"
#include "platform/ui/ButtonCell.h"
#include "platform/ui/TextField.h"
#include "ui/colour/DLColorPickerController.h"
#include "ui/colour/DLColorPreviews.h"
#include "ui/colour/DLGraphicColorTarget.h"
#include "ui/inspector/DLInspectorSections.h"
#include "ui/inspector/DLInspectorView.h"
#include "ui/inspector/DLInspectorViewController.h"
#include "ui/inspector/DLItemInspectorController.h"
#include "ui/inspector/DLLibraryPopUpButton.h"
#include "ui/inspector/DLVariablePopUpButton.h"
#include "ui/inspector/DLTextField.h"
#include "ui/inspector/DLValueTransformers.h"
#include "ui/inspector/DLVirtualAttributeInspectors.h"
#include "ui/sidebar/DLConnectionDestination.h"
#include "model/document/DLDocument.h"
#include "ui/inspector/DLArcControl.h"
#include "ui/inspector/DLClipShapePopUpButton.h"
#include "ui/inspector/DLInspectorImageWell.h"
#include "ui/inspector/DLFontSelectionController.h"
#include "ui/inspector/DLMemoryManagementPopUpButton.h"
#include "ui/inspector/DLScalingPopUpButton.h"
#include "ui/inspector/DLSymbolPopUpButton.h"
#include "ui/chrome/DLSegmentedCell.h"
#include "ui/chrome/DLStringButtonView.h"
#include "codegen/targets/DLCodeSVGWriters.h"
#include "platform/Context.h"
#include "platform/Menu.h"
#include "platform/ui/PopUpButton.h"

#include <QFontMetricsF>
#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionComboBox>

#include <cmath>
#include <map>

using platform::Rect;

namespace {

constexpr double kColumnWidth = 260;
constexpr double kRightMargin = 10;
constexpr double kFieldGap = 6;
constexpr double kFieldLabelWidth = 14;
// The least room between a field's label and the field.
constexpr double kFieldLabelGap = 2;

QString bindingPath(const QString& key) { return QStringLiteral("items.selection.") + key; }

platform::BindingOptions optionsFor(const DLInspectorFieldSpec& field)
{
    platform::BindingOptions options;
    options.valueTransformerName = field.transformer;
    return options;
}


// A colour row's picker and target, kept by the row's button; the picker
// follows the selection whenever the button shows.
class DLInspectorColorRow : public QObject {
public:
    DLInspectorColorRow(DLColorButton* button, DLItemInspectorController& section, DLGraphicColorTarget::Attribute attribute)
        : QObject(button), m_target(section, attribute), m_picker(new DLColorPickerController(this))
    {
        m_picker->setTarget(&m_target);
        m_picker->setPopoverToggleButton(button);
        button->installEventFilter(this);
        button->setAction([this](platform::ui::Control& sender) {
            m_target.connect(m_picker, static_cast<DLColorButton*>(&sender));
            m_picker->togglePopover(static_cast<DLColorButton*>(&sender));
        });
        m_button = button;
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_button && event->type() == QEvent::Show)
            m_target.connect(m_picker, m_button);
        return false;
    }
    DLColorPickerController* picker() const { return m_picker; }

private:
    DLGraphicColorTarget m_target;
    DLColorPickerController* m_picker;
    DLColorButton* m_button = nullptr;
};

// A field that a connection may bind becomes a destination once the file
// is loaded (its controls are in place then); the destination's view keeps it.
void addConnectionDestination(platform::NibLoader& nib, DLItemInspectorController& owner,
                              const DLInspectorFieldSpec& field, QWidget* widget)
{
    if (!widget)
        return;
    static const char* const kTypeNames[] = {"", "", "number", "string", "bool", "color", "gradient",
                                             "shadow", "image", "point", "rect", "size"};
    const int code = field.destinationType;
    const QString type = code > 0 && code < int(std::size(kTypeNames)) ? QString::fromLatin1(kTypeNames[code])
                                                                       : QString();
    QPointer<QWidget> control(widget);
    nib.connect([&owner, control, type, key = field.key, isText = field.kind == DLInspectorControlKind::Number
                                                                  || field.kind == DLInspectorControlKind::Text
                                                                  || field.kind == DLInspectorControlKind::TextView] {
        if (!control)
            return;
        auto destination = std::make_shared<DLConnectionDestinationControls>();
        if (isText)
            destination->setTextField(control);
        else
            destination->setControl(control);
        destination->setItemInspectorController(&owner);
        destination->setAttribute(key);
        destination->setType(type);
        destination->awakeFromNib();
    });
}
// The font controller of a section with font pop-ups, kept by the section view.
class DLInspectorFontRows : public QObject {
public:
    explicit DLInspectorFontRows(QObject* view) : QObject(view) {}
    DLFontSelectionController& controller() { return *m_controller; }

private:
    std::shared_ptr<DLFontSelectionController> m_controller = std::make_shared<DLFontSelectionController>();
};

// A pop-up of the field's choices: each item carries its choice's tag, an
// empty title makes a separator.
platform::ui::PopUpButton* makeChoicePopUp(const DLInspectorFieldSpec& field, QWidget* parent)
{
    auto* popUp = new platform::ui::PopUpButton(parent);
    auto menu = std::make_shared<platform::Menu>(field.key);
    for (const DLInspectorChoice& choice : field.choices) {
        if (choice.title.isEmpty()) {
            menu->addSeparator();
            continue;
        }
        menu->addItem(choice.title)->setTag(choice.tag);
    }
    popUp->setMenu(std::move(menu));
    return popUp;
}

// A segmented control of the field's choices, titled by them (the pictures,
// when the field has them, are drawn instead). Its value is the selected
// segment's index, so the choices' tags are not used. The segments are as
// wide as their pictures want, at most an equal share of the row.
constexpr double kSegmentWidth = 40;

platform::ui::Control* makeSegments(const DLInspectorFieldSpec& field, const Rect& frame)
{
    auto cell = std::make_unique<DLSegmentedCell>();
    const int count = int(field.choices.size());
    cell->setSegmentCount(count);
    // The first and last segments take 4 and 3 points of border, the others 1.
    const double border = count > 1 ? 7 + (count - 2) : 4;
    const double width = count > 0 ? std::min(kSegmentWidth, std::floor((frame.size.width - border) / count)) : 0;
    for (int i = 0; i < count; ++i) {
        cell->setLabel(field.choices[size_t(i)].title, i);
        cell->setWidth(width, i);
    }
    cell->setImageProvider(field.pictures);
    auto* control = new platform::ui::Control();
    control->setCell(std::move(cell));
    control->setObjectName(field.key);
    control->setFrame(Rect(frame.origin.x, frame.origin.y, width * count + border, frame.size.height));
    return control;
}

double rowHeightOf(const DLInspectorRowSpec& row) { return row.height > 0 ? row.height : kDLInspectorRowHeight; }

// The sections' controls write in 11-point type.
void useSectionType(QWidget* control)
{
    QFont font = control->font();
    font.setPointSizeF(11);
    control->setFont(font);
}

// A pop-up drawn in the widget style whose titles are wider than the room
// its face gives a title gets a smaller size, as a long row label does,
// rather than losing the end of its title at the column's edge ("Using
// Method Parameters"). Each title is measured at the width the pop-up shows
// it at: the memory pop-up narrows to "ARC", which lost its last letter when
// only the widest title was measured at the width the pop-up was placed at.
// Pop-ups drawn by a cell set their own type.
void fitPopUpTitles(QWidget* control)
{
    auto* popUp = dynamic_cast<platform::ui::PopUpButton*>(control);
    if (!popUp || popUp->cell() || !popUp->menu())
        return;
    const auto* memory = dynamic_cast<const DLMemoryManagementPopUpButton*>(popUp);
    // The label is drawn one point in from each side of the edit field.
    const auto roomAtWidth = [popUp](int width) {
        QStyleOptionComboBox option;
        option.initFrom(popUp);
        option.editable = false;
        option.rect.setWidth(width);
        return popUp->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, popUp).width()
               - 2.0;
    };
    std::vector<std::pair<QString, double>> titles;
    for (const auto& item : popUp->menu()->items()) {
        const int width = memory ? DLMemoryManagementPopUpButton::widthForTag(item->tag()) : popUp->width();
        const double room = roomAtWidth(width);
        if (room <= 0)
            return;
        titles.emplace_back(item->title(), room);
    }
    constexpr double kSmallestSize = 7;
    const QFont fitted = DLInspectorFontFitting(popUp->font(), titles, kSmallestSize);
    if (fitted != popUp->font())
        popUp->setFont(fitted);
}

// Puts a control made at the origin into the section view at `frame` (the
// view's own y-up space), named by its key, kept at the view's top.
template <class ControlView>
ControlView* placeInSection(DLInspectorView& view, ControlView* control, const QString& key, const Rect& frame)
{
    control->setObjectName(key);
    view.addSubview(control);
    control->setFrame(frame);
    control->setAutoresizingMask(platform::ui::Autoresizing::MinYMargin);
    return control;
}

// The springs editor's size toggles across the inner rectangle (shown in
// the shape form only).
void placeSpringToggles(DLStringButtonView& springs, bool shapeForm)
{
    springs.setShapeView(shapeForm);
    const Rect inner = springs.innerShapeRect();
    const double inset = 4.5;
    springs.widthButton()->setFrame(
        Rect(inner.minX() + inset, inner.midY() - 4.5, inner.width() - 2 * inset, 9));
    springs.heightButton()->setFrame(
        Rect(inner.midX() - 4.5, inner.minY() + inset, 9, inner.height() - 2 * inset));
}

// Each toggle shows and writes one spring flag of every selected graphic;
// graphics that disagree show it mixed. The top toggle is the margin at the
// model's larger y, which is the top on screen on either canvas orientation.
void bindSpringToggles(platform::NibLoader& nib, DLStringButtonView& springs, DLItemInspectorController& owner,
                       const QString& key)
{
    const std::pair<platform::ui::Control*, const char*> toggles[] = {
        {springs.leftButton(), "MinX"}, {springs.rightButton(), "MaxX"},     {springs.bottomButton(), "MinY"},
        {springs.topButton(), "MaxY"},  {springs.widthButton(), "Width"}, {springs.heightButton(), "Height"},
    };
    const bool shapeForm = key == QLatin1String("flexible");
    for (const auto& [toggle, side] : toggles) {
        const QString flag = key + QLatin1String(side);
        if (!shapeForm && (flag.endsWith(QLatin1String("Width")) || flag.endsWith(QLatin1String("Height"))))
            continue;
        toggle->setObjectName(flag);
        nib.bind(toggle, QStringLiteral("value"), &owner, bindingPath(flag), platform::BindingOptions());
    }
}

// Hides the section unless the key is true for every selected object: a
// selection that disagrees, or none, hides it too.
void bindShownWhile(platform::NibLoader& nib, DLInspectorView& view, DLItemInspectorController& owner,
                    const QString& key)
{
    platform::BindingOptions options;
    options.valueTransformerName = QStringLiteral("NSNegateBoolean");
    options.multipleValuesPlaceholder = platform::Value(true);
    options.noSelectionPlaceholder = platform::Value(true);
    options.notApplicablePlaceholder = platform::Value(true);
    nib.bind(&view, QStringLiteral("hidden"), &owner, bindingPath(key), options);
}

// Builds one section: the view, its title, its rows top to bottom.
// The collapse header of a toggle row, and the check box beside it.
constexpr double kCollapseHeaderLeft = 4;
constexpr double kCollapseHeaderWidth = 150;
constexpr double kCollapseHeaderHeight = 20;
constexpr double kToggleCheckLeft = 170;

void buildSection(platform::NibLoader& nib, const QString& title, const std::vector<DLInspectorRowSpec>& rows,
                  const QString& boxKey, const QString& shownWhileKey)
{
    auto* owner = nib.owner<DLItemInspectorController>();
    const double height = DLInspectorSectionHeight(!title.isEmpty(), rows);
    auto view = nib.create<DLInspectorView>(QStringLiteral("view"), Rect(0, 0, kColumnWidth, height));
    view->setTitle(title);
    if (owner) {
        DLInspectorView* raw = view.get();
        nib.connect([owner, raw] { owner->setView(raw); });
    }
    nib.connect([raw = view.get()] { raw->awakeFromNib(); });
    if (owner && !shownWhileKey.isEmpty())
        bindShownWhile(nib, *view, *owner, shownWhileKey);

    // Qt geometry: y down from the top of the view.
    double top = kDLInspectorSectionPadding;
    // Controls of this section by key, for controls that work with others.
    std::map<QString, QWidget*> made;
    DLInspectorFontRows* fontRows = nullptr;
    if (!title.isEmpty()) {
        // The title starts where a toggle header's title starts, after the
        // room of its disclosure triangle.
        const double titleLeft = kCollapseHeaderLeft + kDLInspectorCollapseTitleLeft;
        auto* header = new DLInspectorHeaderLabel(title, Rect(0, 0, kColumnWidth - titleLeft, kDLInspectorHeaderHeight));
        view->addSubview(header);
        header->setFrame(Rect(titleLeft, height - kDLInspectorHeaderHeight, kColumnWidth - titleLeft, kDLInspectorHeaderHeight));
        header->setAutoresizingMask(platform::ui::Autoresizing::MinYMargin);
        top = kDLInspectorHeaderHeight;
    }
    for (const auto& row : rows) {
        const bool toggle = !row.fields.empty() && row.fields.front().kind == DLInspectorControlKind::Toggle;
        if (!toggle && !row.label.isEmpty())
            DLInspectorMakeLabel(row.label, view.get(), QRectF(6, top, kDLInspectorLabelWidth - 10, kDLInspectorRowHeight),
                      Qt::AlignRight);
        const double fieldsLeft = toggle ? 0 : kDLInspectorLabelWidth;
        const double available = kColumnWidth - fieldsLeft - kRightMargin;
        const double count = double(std::max<size_t>(1, row.fields.size()));
        const double slot = (available - kFieldGap * (count - 1)) / count;
        double left = fieldsLeft;
        for (const auto& field : row.fields) {
            double controlLeft = left;
            double controlWidth = slot;
            if (!field.label.isEmpty() && field.kind != DLInspectorControlKind::CheckBox
                && field.kind != DLInspectorControlKind::Toggle) {
                const double labelWidth = DLInspectorFieldLabelWidth(field.label);
                DLInspectorMakeLabel(field.label, view.get(), QRectF(left, top, labelWidth, kDLInspectorRowHeight),
                          Qt::AlignLeft);
                controlLeft += labelWidth;
                controlWidth -= labelWidth;
            }
            platform::Object* target = nullptr;
            // A pop-up at `rect`, named by the field's key and kept by it.
            const auto placePopUp = [&](QWidget* popUp, const QRectF& rect) {
                popUp->setObjectName(field.key);
                popUp->setGeometry(rect.toRect());
                useSectionType(popUp);
                fitPopUpTitles(popUp);
                made[field.key + QLatin1Char('#') + QString::number(int(field.kind))] = popUp;
            };
            // A picker of library items or variables: placed in its slot,
            // writing through the section at the field's key.
            const auto setUpPicker = [&](auto* popUp) {
                placePopUp(popUp, QRectF(left, top, slot, kDLInspectorRowHeight));
                if (owner) {
                    popUp->setDocumentProvider(owner);
                    popUp->setItemEditor(owner);
                    popUp->setTargetObject(owner);
                    popUp->setTargetKeyPath(bindingPath(field.key));
                    nib.connect([popUp] { popUp->awakeFromNib(); });
                }
            };
            switch (field.kind) {
            case DLInspectorControlKind::Number:
            case DLInspectorControlKind::Text: {
                // Numeric fields step by whole points: drag, arrow keys, strip.
                platform::ui::TextField* text = nullptr;
                if (field.kind == DLInspectorControlKind::Number) {
                    auto* stepped = new DLTextField(view.get());
                    stepped->setIncrement(1);
                    text = stepped;
                } else {
                    text = new platform::ui::TextField(view.get());
                }
                text->setNumeric(field.kind == DLInspectorControlKind::Number);
                text->setFractionDigits(field.fractionDigits);
                if (field.kind == DLInspectorControlKind::Number) {
                    // Typed text may be an expression ("2*3"); text that is
                    // no number at all gives the formatter's default.
                    auto formatter = std::make_shared<DLNumberFormatter>();
                    formatter->setMaximumFractionDigits(field.fractionDigits);
                    text->setFormatter(std::move(formatter));
                }
                // The Java package must be one the generated code can
                // declare: a bad entry is replaced by the document's package.
                if (field.key == QLatin1String("packageName") && owner) {
                    auto formatter = std::make_shared<DLJavaPackageFormatter>();
                    formatter->textField = text;
                    formatter->documentProvider = [owner] { return owner->document(); };
                    text->setFormatter(std::move(formatter));
                }
                text->setObjectName(field.key);
                text->setGeometry(QRectF(controlLeft, top + 1, controlWidth, kDLInspectorRowHeight - 2).toRect());
                useSectionType(text);
                target = text;
                break;
            }
            case DLInspectorControlKind::TextView: {
                const double rowHeight = rowHeightOf(row);
                auto* frame = placeInSection(*view, new DLInspectorTextScrollView(Rect(0, 0, controlWidth, rowHeight)),
                                             field.key + QStringLiteral("Frame"),
                                             Rect(controlLeft, height - top - rowHeight, controlWidth, rowHeight));
                auto* textView = frame->textView();
                textView->setObjectName(field.key);
                useSectionType(textView);
                target = textView;
                break;
            }
            case DLInspectorControlKind::Color: {
                auto* button = new DLColorButton(Rect(0, 0, 44, kDLInspectorRowHeight));
                button->setObjectName(field.key);
                view->addSubview(button);
                button->setFrame(Rect(controlLeft, height - top - kDLInspectorRowHeight, 44, kDLInspectorRowHeight));
                button->setAutoresizingMask(platform::ui::Autoresizing::MinYMargin);
                // The popover opens below the button.
                button->setTag(qint64(platform::ui::RectEdge::MinY));
                if (owner) {
                    using Attribute = DLGraphicColorTarget::Attribute;
                    const Attribute attribute = field.key == QLatin1String("strokeColor")       ? Attribute::Stroke
                                                : field.key == QLatin1String("backgroundColor") ? Attribute::CanvasBackground
                                                                                                : Attribute::Fill;
                    new DLInspectorColorRow(button, *owner, attribute);
                }
                break;
            }
            case DLInspectorControlKind::Toggle: {
                // The box's title with its disclosure triangle: a click on it
                // (or in the left half of the section) opens or closes the box.
                auto* header = new DLInspectorCollapseHeader(Rect(0, 0, kCollapseHeaderWidth, kCollapseHeaderHeight));
                header->setCell(std::make_unique<platform::ui::ButtonCell>(platform::ui::ButtonType::Toggle, row.label));
                placeInSection(*view, header, QStringLiteral("collapseHeader"),
                               Rect(kCollapseHeaderLeft, height - top - kDLInspectorRowHeight + 1, kCollapseHeaderWidth,
                                    kCollapseHeaderHeight));
                view->setClickDelegate(header);
                // The layout pass turns the triangle to the box's state; a
                // click writes the new state to the inspected objects.
                if (owner && !boxKey.isEmpty())
                    header->setAction([owner, path = bindingPath(QStringLiteral("isBoxVisible_") + boxKey)](
                                          platform::ui::Control& sender) {
                        // One bracket round the writes: every selected object
                        // is written before the panel lays out again, once.
                        DLInspectorViewController* panel = owner->inspectorViewController();
                        if (panel)
                            panel->beginInspectorRefresh();
                        platform::ScopeGuard refreshed([panel] {
                            if (panel)
                                panel->endInspectorRefresh();
                        });
                        platform::setValueForBindingKeyPath(
                            owner, path, platform::Value(sender.state() == platform::ui::ControlState::On));
                    });
                if (field.key.isEmpty())
                    break;
                // What the box switches on (a fill, a stroke).
                auto* button = new platform::ui::Control();
                button->setCell(std::make_unique<platform::ui::ButtonCell>(platform::ui::ButtonType::CheckBox,
                                                                           QStringLiteral("Enabled")));
                target = placeInSection(*view, button, field.key,
                                        Rect(kToggleCheckLeft, height - top - kDLInspectorRowHeight,
                                             kColumnWidth - kToggleCheckLeft - kRightMargin, kDLInspectorRowHeight));
                break;
            }
            case DLInspectorControlKind::CheckBox: {
                auto* button = new platform::ui::Control();
                button->setCell(std::make_unique<platform::ui::ButtonCell>(platform::ui::ButtonType::CheckBox,
                                                                           field.label.isEmpty() ? row.label
                                                                                                 : field.label));
                target = placeInSection(*view, button, field.key,
                                        Rect(controlLeft, height - top - kDLInspectorRowHeight, controlWidth,
                                             kDLInspectorRowHeight));
                break;
            }
            case DLInspectorControlKind::Arc: {
                const double side = rowHeightOf(row);
                auto* arc = new DLArcControl(Rect(0, 0, side, side));
                arc->setObjectName(QStringLiteral("arc"));
                view->addSubview(arc);
                arc->setFrame(Rect(controlLeft, height - top - side, side, side));
                arc->setAutoresizingMask(platform::ui::Autoresizing::MinYMargin);
                if (owner) {
                    arc->setTargetObject(owner);
                    auto closed = made.find(QStringLiteral("isClosed"));
                    if (closed != made.end())
                        arc->setClosedButton(qobject_cast<platform::ui::Control*>(closed->second));
                    nib.connect([arc] { arc->awakeFromNib(); });
                }
                break;
            }
            case DLInspectorControlKind::LibraryPopUp: {
                auto* popUp = new DLLibraryPopUpButton(view.get());
                const unsigned kinds = field.libraryKinds;
                popUp->includeColors = (kinds & DLInspectorLibraryColors) != 0;
                const bool valueOnly = (kinds & DLInspectorLibraryValueOnly) != 0;
                popUp->includeColorPalette = popUp->includeColors;
                popUp->includeGradients = (kinds & DLInspectorLibraryGradients) != 0;
                popUp->includeShadows = (kinds & DLInspectorLibraryShadows) != 0;
                popUp->includeImages = (kinds & DLInspectorLibraryImages) != 0;
                // A value-only target takes a plain colour, never a variable.
                popUp->includeVariables = !valueOnly;
                popUp->valueOnly = valueOnly;
                popUp->includeNullItem = (kinds & DLInspectorLibraryNullItem) != 0;
                popUp->setNullItemTitle(field.label);
                if (popUp->includeColors && !valueOnly)
                    popUp->setColorPalette(std::make_unique<DLColorPalette>());
                setUpPicker(popUp);
                if (valueOnly)
                    popUp->setItemEditor(nullptr);
                if (owner && field.destinationType != 0)
                    addConnectionDestination(nib, *owner, field, popUp);
                break;
            }
            case DLInspectorControlKind::Springs: {
                const double side = rowHeightOf(row);
                auto* springs = placeInSection(*view, new DLStringButtonView(Rect(0, 0, side, side)), field.key,
                                               Rect(controlLeft, height - top - side, side, side));
                placeSpringToggles(*springs, field.key == QLatin1String("flexible"));
                if (owner) {
                    springs->setTargetObject(owner);
                    nib.connect([springs] { springs->awakeFromNib(); });
                    bindSpringToggles(nib, *springs, *owner, field.key);
                }
                break;
            }
            case DLInspectorControlKind::ImageWell: {
                const double side = rowHeightOf(row);
                target = placeInSection(*view, new DLInspectorImageWell(Rect(0, 0, side, side)), field.key,
                                        Rect(controlLeft, height - top - side, side, side));
                break;
            }
            case DLInspectorControlKind::VisibilityPopUp: {
                setUpPicker(new DLVariableVisibilityPopUpButton(view.get()));
                break;
            }
            case DLInspectorControlKind::ChoicePopUp: {
                auto* popUp = makeChoicePopUp(field, view.get());
                placePopUp(popUp, QRectF(controlLeft, top, controlWidth, kDLInspectorRowHeight));
                // The pop-up shows and writes the key's number as its item's tag.
                if (owner)
                    nib.bind(popUp, QStringLiteral("selectedTag"), owner, bindingPath(field.key), optionsFor(field));
                break;
            }
            case DLInspectorControlKind::Segments: {
                auto* segments = makeSegments(field, Rect(controlLeft, height - top - kDLInspectorRowHeight, controlWidth,
                                                          kDLInspectorRowHeight));
                view->addSubview(segments);
                segments->setAutoresizingMask(platform::ui::Autoresizing::MinYMargin);
                target = segments;
                break;
            }
            case DLInspectorControlKind::SymbolPopUp:
            case DLInspectorControlKind::ClipPopUp:
            case DLInspectorControlKind::ScalingPopUp:
            case DLInspectorControlKind::MemoryPopUp:
            case DLInspectorControlKind::FontFamily:
            case DLInspectorControlKind::FontFace:
            case DLInspectorControlKind::FontSize: {
                platform::ui::PopUpButton* popUp = nullptr;
                if (field.kind == DLInspectorControlKind::SymbolPopUp) {
                    auto* symbol = new DLSymbolPopUpButton(view.get());
                    symbol->setTargetObject(owner);
                    nib.connect([symbol] { symbol->awakeFromNib(); });
                    popUp = symbol;
                } else if (field.kind == DLInspectorControlKind::ClipPopUp) {
                    auto* clip = new DLClipShapePopUpButton(view.get());
                    clip->setTargetObject(owner);
                    nib.connect([clip] { clip->awakeFromNib(); });
                    popUp = clip;
                } else if (field.kind == DLInspectorControlKind::ScalingPopUp) {
                    auto* scaling = new DLScalingPopUpButton(view.get());
                    scaling->setTargetObject(owner);
                    nib.connect([scaling] { scaling->awakeFromNib(); });
                    popUp = scaling;
                } else if (field.kind == DLInspectorControlKind::MemoryPopUp) {
                    auto* memory = new DLMemoryManagementPopUpButton(view.get());
                    nib.connect([memory, owner] {
                        const auto document = owner ? owner->document() : nullptr;
                        memory->setDocument(document.get());
                        memory->awakeFromNib();
                    });
                    popUp = memory;
                } else {
                    if (!fontRows) {
                        fontRows = new DLInspectorFontRows(view.get());
                        DLFontSelectionController* controller = &fontRows->controller();
                        controller->setTargetObject(owner);
                        controller->setTargetKeyPath(bindingPath(QStringLiteral("font")));
                        // After every pop-up of the section knows the controller.
                        nib.connect([controller] { controller->awakeFromNib(); });
                    }
                    DLFontSelectionController* controller = &fontRows->controller();
                    if (field.kind == DLInspectorControlKind::FontFamily) {
                        auto* family = new DLFontFamilyPopUpButton(view.get());
                        family->setFontSelectionController(controller);
                        controller->setFamilyPopUp(family);
                        popUp = family;
                    } else if (field.kind == DLInspectorControlKind::FontFace) {
                        auto* face = new DLFontFacePopUpButton(view.get());
                        face->setFontSelectionController(controller);
                        controller->setFacePopUp(face);
                        popUp = face;
                    } else {
                        auto* size = new DLFontSizePopUpButton(view.get());
                        size->setTargetObject(owner);
                        size->setTargetKeyPath(bindingPath(field.key));
                        controller->setSizePopUp(size);
                        nib.connect([size] { size->awakeFromNib(); });
                        popUp = size;
                    }
                }
                placePopUp(popUp, QRectF(controlLeft, top, controlWidth, kDLInspectorRowHeight));
                break;
            }
            }
            if (auto* widget = dynamic_cast<QWidget*>(target))
                made.emplace(field.key, widget);
            if (target && owner)
                nib.bind(target, QStringLiteral("value"), owner, bindingPath(field.key), optionsFor(field));
            if (owner && field.destinationType != 0 && field.kind != DLInspectorControlKind::Toggle)
                addConnectionDestination(nib, *owner, field, dynamic_cast<QWidget*>(target));
            left += slot + kFieldGap;
        }
        top += rowHeightOf(row) + kDLInspectorRowSpacing;
    }
    // The size pop-up's custom size is the number field of its row.
    if (fontRows)
        if (auto* size = fontRows->controller().sizePopUp()) {
            auto field = made.find(size->objectName());
            if (field != made.end())
                size->setSizeTextField(dynamic_cast<platform::ui::TextField*>(field->second));
        }
}

using Kind = DLInspectorControlKind;

DLInspectorFieldSpec number(const QString& label, const QString& key, int digits = 2)
{
    return {label, Kind::Number, key, QString(), digits, 2};
}
DLInspectorFieldSpec text(const QString& key) { return {QString(), Kind::Text, key, QString(), 0, 3}; }
DLInspectorFieldSpec textView(const QString& key) { return {QString(), Kind::TextView, key, QString(), 0, 3}; }
DLInspectorFieldSpec check(const QString& label, const QString& key) { return {label, Kind::CheckBox, key, {}, 0, 4}; }
// Fields that no variable or library item is connected to (a canvas's grid
// and guides, the style class's names, a dash pattern).
DLInspectorFieldSpec plainNumber(const QString& label, const QString& key, int digits = 2)
{
    return {label, Kind::Number, key, QString(), digits, 0};
}
DLInspectorFieldSpec plainText(const QString& key) { return {QString(), Kind::Text, key, QString(), 0, 0}; }
DLInspectorFieldSpec plainCheck(const QString& label, const QString& key) { return {label, Kind::CheckBox, key, {}, 0, 0}; }
DLInspectorFieldSpec toggle(const QString& key = QString()) { return {QString(), Kind::Toggle, key, {}, 0, 4}; }
DLInspectorFieldSpec colorButton(const QString& key) { return {QString(), Kind::Color, key, {}, 0, 0}; }
DLInspectorFieldSpec customControl(Kind kind, const QString& key) { return {QString(), kind, key, {}, 0, 0}; }
// A library pop-up; `noItem` titles the entry for no item (none when empty).
DLInspectorFieldSpec libraryPopUp(const QString& key, unsigned kinds, int destinationType, const QString& noItem = QString())
{
    return {noItem, Kind::LibraryPopUp, key, {}, 0, destinationType,
            kinds | (noItem.isEmpty() ? 0u : unsigned(DLInspectorLibraryNullItem))};
}

// A pop-up of fixed choices bound by tag, and segments bound by index.
DLInspectorFieldSpec choicePopUp(const QString& key, std::vector<DLInspectorChoice> choices)
{
    DLInspectorFieldSpec field{QString(), Kind::ChoicePopUp, key, {}, 0, 0};
    field.choices = std::move(choices);
    return field;
}
DLInspectorFieldSpec segments(const QString& key, std::vector<DLInspectorChoice> choices,
                              std::shared_ptr<DLSegmentedCellImageProvider> pictures)
{
    DLInspectorFieldSpec field{QString(), Kind::Segments, key, {}, 0, 0};
    field.choices = std::move(choices);
    field.pictures = std::move(pictures);
    return field;
}

// A row picking one of the library's shadows, or none.
DLInspectorRowSpec shadowRow(const QString& label, const QString& key)
{
    return {label, {libraryPopUp(key, DLInspectorLibraryShadows, 7, QStringLiteral("No Shadow"))}};
}

// The arc dial is square, as high as its row.
constexpr double kArcRowHeight = 66;
// A text's content shows about three lines.
constexpr double kTextViewRowHeight = 54;
// The symbol pop-up grows 16 points for its thumbnails.
constexpr double kSymbolRowHeight = kDLInspectorRowHeight + 16;

// Shapes and Béziers show their position and size alike. A graphic's
// position is its anchor as the user sees it; x and y are only the offset
// of its rectangle from that anchor (zero for a freshly drawn shape).
std::vector<DLInspectorRowSpec> positionAndSizeRows()
{
    return {{QStringLiteral("Position"),
             {number(QStringLiteral("X"), QStringLiteral("displayAnchorX")),
              number(QStringLiteral("Y"), QStringLiteral("displayAnchorY"))}},
            {QStringLiteral("Size"),
             {number(QStringLiteral("W"), QStringLiteral("displayWidth")),
              number(QStringLiteral("H"), QStringLiteral("displayHeight"))}}};
}

struct SectionRows {
    const char* nibName;
    const char* title;
    std::vector<DLInspectorRowSpec> rows;
    const char* shownWhileKey = "";  // the section shows only while this key is true
};

// How the selection follows a resizing frame: a shape's four margins and
// its size, or the points of a Bézier (all of them, or those selected
// while it is edited). The section shows only while the selection lies in
// a frame (the editor itself hides while it cannot follow it).
constexpr double kSpringsRowHeight = 70;
SectionRows resizingSection(const char* nibName, const QString& key)
{
    return {nibName,
            "",
            {{QStringLiteral("Resizing"), {customControl(Kind::Springs, key)}, kSpringsRowHeight}},
            "hasFrame"};
}

// ---- rows of choices: blend mode, stroke ends, text shadows, control point ----

// The blend modes by their number, grouped as design tools list them:
// normal; darkening, lightening and contrast; the colour components;
// compositing. The names are the ones code warnings give the modes.
std::vector<DLInspectorChoice> blendModeChoices()
{
    std::vector<DLInspectorChoice> choices;
    for (int mode = 0; mode < platform::kBlendModeCount; ++mode) {
        if (mode == int(platform::BlendMode::Multiply) || mode == int(platform::BlendMode::Hue)
            || mode == int(platform::BlendMode::Clear))
            choices.push_back({});
        choices.push_back({DLCodeSVGStyle::displayNameForBlendMode(mode), mode});
    }
    return choices;
}

// A stroke's cap and join, each a segment per style in the model's
// numbering (0 butt, 1 round, 2 square; 0 miter, 1 round, 2 bevel).
DLInspectorRowSpec strokeCapRow()
{
    return {QStringLiteral("Cap"),
            {segments(QStringLiteral("lineCapStyle"),
                      {{QStringLiteral("Butt"), 0}, {QStringLiteral("Round"), 1}, {QStringLiteral("Square"), 2}},
                      std::make_shared<DLSegmentedCellLineCapProvider>())}};
}
DLInspectorRowSpec strokeJoinRow()
{
    return {QStringLiteral("Join"),
            {segments(QStringLiteral("lineJoinStyle"),
                      {{QStringLiteral("Miter"), 0}, {QStringLiteral("Round"), 1}, {QStringLiteral("Bevel"), 2}},
                      std::make_shared<DLSegmentedCellLineJoinProvider>())}};
}

std::vector<SectionRows> choiceSectionRows()
{
    return {
        {"DLBlendingInspector",
         "",
         {{QStringLiteral("Blending"), {choicePopUp(QStringLiteral("blendMode"), blendModeChoices())}}}},
        // The text's shadows, picked from the library as the fill's are.
        {"DLTextShadowInspector",
         "",
         {shadowRow(QStringLiteral("Text Outer"), QStringLiteral("textOuterShadow")),
          shadowRow(QStringLiteral("Text Inner"), QStringLiteral("textInnerShadow"))}},
        // Where the selected points and handles of a Bézier being edited
        // are, in the space the position fields use; several selected show
        // a coordinate only where they agree.
        {"DLControlPointInspector",
         "Control Point",
         {{QStringLiteral("Position"),
           {number(QStringLiteral("X"), QStringLiteral("displayControlPointX")),
            number(QStringLiteral("Y"), QStringLiteral("displayControlPointY"))}}}},
        resizingSection("DLResizingInspector", QStringLiteral("flexible")),
        resizingSection("DLBezierResizingInspector", QStringLiteral("flexibleControlPoint")),
        resizingSection("DLControlPointResizingInspector", QStringLiteral("flexibleControlPoint")),
    };
}

// The sections that have rows so far; the others show their title only
// (the first of a box) or nothing.
std::vector<SectionRows> sectionRows()
{
    return {
        {"DLIdentityInspector", "", {{QStringLiteral("Name"), {text(QStringLiteral("name"))}}}},
        {"DLVisibilityInspector",
         "",
         {{QStringLiteral("Visible"), {customControl(Kind::VisibilityPopUp, QStringLiteral("visibilityMode__VAR"))}},
          {QStringLiteral("Opacity"), {number(QString(), QStringLiteral("alpha"))}},
          {QString(), {check(QStringLiteral("Hidden"), QStringLiteral("isHidden"))}}}},
        {"DLCornersInspector", "", {{QStringLiteral("Corner Radius"), {number(QString(), QStringLiteral("cornerRadius"))}}}},
        {"DLOvalInspector",
         "",
         {{QStringLiteral("Arc"),
           {number(QStringLiteral("S"), QStringLiteral("startAngle")), number(QStringLiteral("E"), QStringLiteral("endAngle"))}},
          {QString(), {check(QStringLiteral("Closed"), QStringLiteral("isClosed"))}},
          {QString(), {customControl(Kind::Arc, QStringLiteral("startAngle"))}, kArcRowHeight}}},
        {"DLPolygonInspector", "", {{QStringLiteral("Sides"), {number(QString(), QStringLiteral("numberOfSides"), 0)}}}},
        {"DLStarInspector",
         "",
         {{QStringLiteral("Inner Radius"), {number(QString(), QStringLiteral("innerRadiusPercentage"), 0)}}}},
        {"DLCanvasInspector",
         "",
         {{QStringLiteral("Size"),
           {number(QStringLiteral("W"), QStringLiteral("width")), number(QStringLiteral("H"), QStringLiteral("height"))}}}},
        {"DLCanvasSymbolInspector",
         "Symbol Settings",
         {{QString(), {plainCheck(QStringLiteral("Available as Symbol"), QStringLiteral("isAvailableAsSymbol"))}}}},
        {"DLCanvasGridInspector", "Grid", {{QStringLiteral("Size"), {plainNumber(QString(), QStringLiteral("gridSize"), 0)}}}},
        {"DLCanvasColumnGuidesInspector",
         "",
         {{QString(), {plainCheck(QStringLiteral("Column Guides"), QStringLiteral("isColumnsLayoutMagnetEnabled"))}},
          {QStringLiteral("Columns"),
           {plainNumber(QStringLiteral("W"), QStringLiteral("layoutMagnetColumnWidth")),
            plainNumber(QStringLiteral("G"), QStringLiteral("layoutMagnetGutterWidth"))}}}},
        {"DLCanvasRowGuidesInspector",
         "",
         {{QString(), {plainCheck(QStringLiteral("Row Guides"), QStringLiteral("isRowsLayoutMagnetEnabled"))}},
          {QStringLiteral("Rows"),
           {plainNumber(QStringLiteral("H"), QStringLiteral("layoutMagnetRowHeight")),
            plainNumber(QStringLiteral("G"), QStringLiteral("layoutMagnetGutterHeight"))}}}},
        {"DLLooksmithInspector",
         "Looksmith",
         {{QStringLiteral("Class"), {plainText(QStringLiteral("looksmithName"))}},
          {QStringLiteral("Project"), {plainText(QStringLiteral("projectName"))}},
          {QStringLiteral("Package"), {plainText(QStringLiteral("packageName"))}},
          {QStringLiteral("Author"), {plainText(QStringLiteral("authorName"))}},
          {QStringLiteral("Company"), {plainText(QStringLiteral("companyName"))}}}},
        {"DLFrameInspector", "Frame", {{QString(), {plainCheck(QStringLiteral("Strict"), QStringLiteral("isStrict"))}}}},
        {"DLPositionInspector",
         "Position & Dimensions",
         positionAndSizeRows()},
        {"DLBezierPositionInspector",
         "Position & Dimensions",
         positionAndSizeRows()},
        {"DLTransformationInspector",
         "",
         {{QStringLiteral("Rotation"), {number(QString(), QStringLiteral("displayRotation"))}},
          // The rectangle's offset from the anchor it turns and scales about.
          {QStringLiteral("Offset"),
           {number(QStringLiteral("X"), QStringLiteral("displayX")), number(QStringLiteral("Y"), QStringLiteral("displayY"))}},
          {QStringLiteral("Scale"),
           {number(QStringLiteral("X"), QStringLiteral("displayScaleX")),
            number(QStringLiteral("Y"), QStringLiteral("displayScaleY"))}}}},
        {"DLTextContentInspector", "", {{QStringLiteral("Text"), {textView(QStringLiteral("text"))}, kTextViewRowHeight}}},
        {"DLFillToggleInspector", "", {{QStringLiteral("Fill"), {toggle(QStringLiteral("hasFill"))}}}},
        {"DLFillSettingsInspector",
         "",
         {{QStringLiteral("Fill"),
           {libraryPopUp(QStringLiteral("fill"),
                         DLInspectorLibraryColors | DLInspectorLibraryGradients | DLInspectorLibraryImages, 5)}},
          {QStringLiteral("Color"), {colorButton(QStringLiteral("fill"))}}}},
        {"DLStrokeToggleInspector", "", {{QStringLiteral("Stroke"), {toggle(QStringLiteral("hasStroke"))}}}},
        {"DLStrokeSettingsInspector",
         "",
         {{QStringLiteral("Stroke"), {libraryPopUp(QStringLiteral("strokeColor"), DLInspectorLibraryColors, 5)}},
          {QStringLiteral("Color"), {colorButton(QStringLiteral("strokeColor"))}},
          {QStringLiteral("Width"), {number(QString(), QStringLiteral("strokeWidth"))}},
          strokeCapRow(),
          strokeJoinRow()}},
        {"DLDashPatternInspector",
         "",
         {{QString(), {plainCheck(QStringLiteral("Dashed"), QStringLiteral("hasStrokePattern"))}},
          {QStringLiteral("Pattern"),
           {plainNumber(QStringLiteral("D"), QStringLiteral("strokePatternDash")),
            plainNumber(QStringLiteral("G"), QStringLiteral("strokePatternGap"))}},
          {QStringLiteral("Phase"), {plainNumber(QString(), QStringLiteral("strokePatternPhase"))}}}},
        {"DLFillShadowInspector",
         "",
         {shadowRow(QStringLiteral("Outer"), QStringLiteral("fillOuterShadow")),
          shadowRow(QStringLiteral("Inner"), QStringLiteral("fillInnerShadow"))}},
        {"DLStrokeShadowInspector",
         "",
         {shadowRow(QStringLiteral("Stroke"), QStringLiteral("strokeShadow"))}},
        {"DLGroupShadowInspector",
         "",
         {shadowRow(QStringLiteral("Shadow"), QStringLiteral("shadow"))}},
        {"DLTextSettingsInspector",
         "",
         {{QStringLiteral("Font"), {customControl(Kind::FontFamily, QStringLiteral("font"))}},
          {QStringLiteral("Face"), {customControl(Kind::FontFace, QStringLiteral("font"))}},
          {QStringLiteral("Size"),
           {customControl(Kind::FontSize, QStringLiteral("fontSize")), number(QString(), QStringLiteral("fontSize"))}},
          // Where the lines stand in the text's rectangle, in the model's
          // numbering (left 0, right 1, centre 2; top 0, middle 1, bottom 2),
          // and how far the rectangle is inset from the shape's.
          {QStringLiteral("Alignment"),
           {choicePopUp(QStringLiteral("horizontalAlignment"),
                        {{QStringLiteral("Left"), 0}, {QStringLiteral("Center"), 2}, {QStringLiteral("Right"), 1}})}},
          {QStringLiteral("Vertical"),
           {choicePopUp(QStringLiteral("verticalAlignment"),
                        {{QStringLiteral("Top"), 0}, {QStringLiteral("Middle"), 1}, {QStringLiteral("Bottom"), 2}})}},
          {QStringLiteral("Inset"),
           {plainNumber(QStringLiteral("X"), QStringLiteral("textInsetHorizontal")),
            plainNumber(QStringLiteral("Y"), QStringLiteral("textInsetVertical"))}}}},
        {"DLSymbolInspector",
         "Symbol",
         {{QStringLiteral("Symbol"), {customControl(Kind::SymbolPopUp, QStringLiteral("symbolProviderID"))}, kSymbolRowHeight}}},
        {"DLClipInspector", "", {{QStringLiteral("Clip"), {customControl(Kind::ClipPopUp, QStringLiteral("clip"))}}}},
        {"DLCanvasScalingInspector",
         "",
         {{QStringLiteral("Scaling"), {customControl(Kind::ScalingPopUp, QStringLiteral("scaling"))}}}},
        {"DLCodeExportInspector",
         "",
         {{QStringLiteral("Memory"), {customControl(Kind::MemoryPopUp, QStringLiteral("memoryManagement"))}}}},
    };
}

// The picture well is square, three rows high.
constexpr double kImageWellRowHeight = 3 * kDLInspectorRowHeight + 2 * kDLInspectorRowSpacing;

// The sections of a fill's gradient and picture settings, of a canvas's
// background and of its nine-slice caps.
std::vector<SectionRows> fillAndCanvasSettingRows()
{
    return {
        {"DLFillGradientInspector",
         "",
         {{QStringLiteral("Gradient"),
           {choicePopUp(QStringLiteral("fillGradientType"),
                   {{QStringLiteral("Angle"), 0}, {QStringLiteral("Radial"), 1}, {QStringLiteral("Two Points"), 2}})}},
          {QStringLiteral("Angle"), {plainNumber(QString(), QStringLiteral("fillGradientAngle"))}},
          {QStringLiteral("Radius"),
           {plainNumber(QStringLiteral("S"), QStringLiteral("fillGradientStartRadius")),
            plainNumber(QStringLiteral("E"), QStringLiteral("fillGradientEndRadius"))}}},
         "isFillGradient"},
        {"DLFillPatternInspector",
         "",
         {{QStringLiteral("Image"), {libraryPopUp(QStringLiteral("fill"), DLInspectorLibraryImages, 8)}},
          {QStringLiteral("Tiling"),
           {choicePopUp(QStringLiteral("fillPatternType"), {{QStringLiteral("Single Image"), 0},
                                                      {QStringLiteral("Tiles with Shape"), 1},
                                                      {QStringLiteral("Tiles with Canvas"), 2}})}},
          {QStringLiteral("Offset"),
           {plainNumber(QStringLiteral("X"), QStringLiteral("displayFillPatternOffsetX")),
            plainNumber(QStringLiteral("Y"), QStringLiteral("displayFillPatternOffsetY"))}}},
         "isFillPattern"},
        {"DLCanvasBackgroundInspector",
         "",
         {{QStringLiteral("Color"),
           {libraryPopUp(QStringLiteral("backgroundLibraryColor"), DLInspectorLibraryColors | DLInspectorLibraryValueOnly, 0)}},
          {QString(), {colorButton(QStringLiteral("backgroundColor"))}},
          {QString(), {plainCheck(QStringLiteral("Image"), QStringLiteral("useBackgroundImage"))}},
          {QString(), {customControl(Kind::ImageWell, QStringLiteral("backgroundImage"))}, kImageWellRowHeight},
          {QStringLiteral("Offset"),
           {plainNumber(QStringLiteral("X"), QStringLiteral("backgroundOffsetX")),
            plainNumber(QStringLiteral("Y"), QStringLiteral("backgroundOffsetY"))}}}},
        {"DLCanvasScissorsInspector",
         "",
         {{QStringLiteral("Scissors"),
           {choicePopUp(QStringLiteral("scissorsMode"), {{QStringLiteral("None"), 0},
                                                   {QStringLiteral("Left and Right"), 1},
                                                   {QStringLiteral("Top and Bottom"), 2},
                                                   {QStringLiteral("All Sides"), 3}})}},
          {QStringLiteral("Insets"),
           {plainNumber(QStringLiteral("L"), QStringLiteral("capLeftInset")),
            plainNumber(QStringLiteral("R"), QStringLiteral("capRightInset"))}},
          {QString(),
           {plainNumber(QStringLiteral("T"), QStringLiteral("capTopInset")),
            plainNumber(QStringLiteral("B"), QStringLiteral("capBottomInset"))}}},
         "supportsCustomCapInsets"},
    };
}

} // namespace

QFont DLInspectorFontFitting(QFont font, const std::vector<std::pair<QString, double>>& texts, double smallest)
{
    const double size = font.pointSizeF();
    // How much wider than its room the most crowded text is at `pointSize`.
    const auto overflow = [&font, &texts](double pointSize) {
        QFont f = font;
        f.setPointSizeF(pointSize);
        const QFontMetricsF metrics(f);
        double worst = 0;
        for (const auto& [text, room] : texts)
            worst = std::max(worst, room > 0 ? metrics.horizontalAdvance(text) / room : HUGE_VAL);
        return worst;
    };
    const double ratio = overflow(size);
    if (size <= 0 || ratio <= 1)
        return font;
    // One step in proportion to the overflow, in quarter points; then down a
    // quarter at a time while hinting still leaves a text too wide.
    constexpr double kStep = 0.25;
    double fitted = std::max(smallest, std::floor(size / ratio / kStep) * kStep);
    while (fitted - kStep >= std::max(smallest, kStep) && overflow(fitted) > 1)
        fitted -= kStep;
    if (fitted <= 0)
        return font;
    font.setPointSizeF(fitted);
    return font;
}

QLabel* DLInspectorMakeLabel(const QString& text, QWidget* parent, const QRectF& rect, Qt::Alignment alignment)
{
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setPointSizeF(11);
    label->setFont(font);
    const platform::RGBA ink = DLLooksmith::staticTextColor().srgbComponents();
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor::fromRgbF(float(ink.red), float(ink.green), float(ink.blue)));
    label->setPalette(palette);
    label->setAlignment(alignment | Qt::AlignVCenter);
    label->setGeometry(rect.toRect());
    // A long label ("Corner Radius") gets a smaller size rather than losing
    // its first letters at the column's edge.
    label->setFont(DLInspectorFontFitting(font, {{text, double(label->width())}}));
    return label;
}

double DLInspectorFieldLabelWidth(const QString& label)
{
    // A wide letter ("W") keeps the gap a narrow one leaves before its field.
    QFont font;
    font.setPointSizeF(11);
    const double advance = std::ceil(QFontMetricsF(font).horizontalAdvance(label));
    return std::max(kFieldLabelWidth, advance + kFieldLabelGap);
}

double DLInspectorSectionHeight(bool hasTitle, const std::vector<DLInspectorRowSpec>& rows)
{
    double height = hasTitle ? kDLInspectorHeaderHeight : (rows.empty() ? 0 : kDLInspectorSectionPadding);
    // A titled section heads its box, and the layout gives a box's head no
    // room below it: its rows keep their own padding clear of the separator
    // the box draws along its bottom.
    if (hasTitle && !rows.empty())
        height += kDLInspectorSectionPadding;
    if (!rows.empty())
        height += double(rows.size() - 1) * kDLInspectorRowSpacing;
    for (const auto& row : rows)
        height += rowHeightOf(row);
    return height;
}

QString DLInspectorBoxTitle(const QString& sectionName)
{
    if (sectionName.contains(QLatin1Char(' ')))
        return sectionName;
    QString title;
    title.reserve(sectionName.size() + 4);
    for (qsizetype i = 0; i < sectionName.size(); ++i) {
        const QChar c = sectionName.at(i);
        // A capital after a lower-case letter starts a word.
        if (i > 0 && c.isUpper() && sectionName.at(i - 1).isLower())
            title += QLatin1Char(' ');
        title += c;
    }
    return title;
}

QString DLInspectorBoxKey(const QString& sectionName)
{
    if (sectionName.isEmpty())
        return sectionName;
    return sectionName.left(1).toLower() + sectionName.mid(1);
}

void DLInspectorRegisterSectionNib(const QString& nibName, const QString& title, std::vector<DLInspectorRowSpec> rows,
                                   const QString& boxKey, const QString& shownWhileKey)
{
    platform::Nib::registerBuilder(nibName,
                                   [title, rows = std::move(rows), boxKey, shownWhileKey](platform::NibLoader& nib) {
                                       buildSection(nib, title, rows, boxKey, shownWhileKey);
                                   });
}

void DLRegisterInspectorNibs()
{
    static const bool registered = [] {
        // Rows name their transformers by class name.
        DLRegisterInspectorValueTransformers();
        auto rows = sectionRows();
        for (auto& section : choiceSectionRows())
            rows.push_back(std::move(section));
        for (auto& section : fillAndCanvasSettingRows())
            rows.push_back(std::move(section));
        // Every attribute section: its rows, or, for the first section of a
        // box without rows of its own, the box title.
        QString previousTitle;
        for (const auto& section : DLInspectorAttributeSections()) {
            const QString nib = QString::fromLatin1(section.nibName);
            const QString box = QString::fromUtf8(section.sectionName);
            const bool heads = box != previousTitle;
            previousTitle = box;
            auto found = std::find_if(rows.begin(), rows.end(),
                                      [&nib](const SectionRows& s) { return nib == QLatin1String(s.nibName); });
            // A toggle header opens and closes its box.
            const QString boxKey = section.collapsibleHeader ? DLInspectorBoxKey(box) : QString();
            if (found != rows.end())
                DLInspectorRegisterSectionNib(nib, QString::fromUtf8(found->title), found->rows, boxKey,
                                              QString::fromLatin1(found->shownWhileKey));
            else if (section.collapsibleHeader)
                DLInspectorRegisterSectionNib(nib, QString(), {{DLInspectorBoxTitle(box), {toggle()}}}, boxKey);
            else
                DLInspectorRegisterSectionNib(nib, heads ? DLInspectorBoxTitle(box) : QString(), {});
        }
        DLInspectorRegisterSectionNib(QStringLiteral("DLCanvasExportInspector"), QString(), {});
        DLRegisterVirtualAttributeInspectorNibs();
        return true;
    }();
    (void)registered;
}
