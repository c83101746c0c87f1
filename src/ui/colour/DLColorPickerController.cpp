/*
 * Runs a colour editing panel around one set of hue, saturation, brightness and alpha values,
 * m_components. An edit in a slider, the ramp, a component field or the magnifier enters
 * controlValueDidChange, which turns it into new components, stores them through
 * setColorComponents and then sends the result out with updateModelColor. A colour coming from the
 * target takes the shorter path through setColor, which refreshes the controls but writes nothing
 * back. Widgets are built on the first call of view or loadView, so the colour methods also have
 * to work without them. The popover, the magnifier and the portal pick are driven from here too,
 * and their answers join the same path.
 */
#include "ui/colour/DLColorPickerController.h"

#include "model/document/DLDocument.h"
#include "platform/Menu.h"
#include "platform/UserDefaults.h"
#include "platform/Assert.h"
#include "platform/ui/ButtonCell.h"
#include "platform/ui/Control.h"
#include "platform/ui/PopUpButton.h"
#include "platform/ui/PortalColorPicker.h"
#include "platform/ui/TouchBar.h"
#include "platform/ui/View.h"
#include "ui/colour/DLColorPickerMagnifier.h"
#include "ui/colour/DLColorPickerRampControl.h"
#include "ui/colour/DLColorPickerSlider.h"
#include "ui/colour/DLColorPickerToolButton.h"
#include "ui/colour/DLColorPreviews.h"
#include "ui/inspector/DLNumberView.h"

#include <QLabel>

#include <algorithm>
#include <cmath>

using platform::Color;
using platform::Rect;

namespace {

// The root view, the popover's content size and the clamping of captions all use these two
// numbers, so they have to describe the same area as the fixed frames in buildView.
constexpr double kPickerWidth = 244;
constexpr double kPickerHeight = 300;
// Component fields: y down from the top of the picker.
constexpr double kFieldTop = 272;
constexpr double kFieldHeight = 20;
constexpr double kLabelTop = 254;
// Left edges of the four fields, 59 apart: a narrow field of 51 leaves a gap of 8, and the last
// one ends at 181 + 51 = 232, inside the width of 244.
constexpr double kFieldLeft[4] = {4, 63, 122, 181};
constexpr double kNarrowFieldWidth = 51;
// Used by the first field in the hexadecimal model. It then reaches from 4 to 94, across the
// second field at 63 but short of the fourth at 181.
constexpr double kWideFieldWidth = 90;

// Brings a component into 0 to 1: 1.2 becomes 1 and -0.1 becomes 0. NaN and both infinities become
// 0, because std::clamp alone would let NaN through into the stored colour.
double finiteUnit(double v) { return std::isfinite(v) ? std::clamp(v, 0.0, 1.0) : 0.0; }

// The label is a Qt child of the given parent, which deletes it; callers keep a plain pointer.
QLabel* pickerLabel(const QString& text, QWidget* parent, const QRect& rect)
{
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setPointSizeF(10);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    label->setGeometry(rect);
    return label;
}

} // namespace

// The magnifier exists from construction on, before any view, because buildView and
// openMagnifierPicker use it without a null check.
DLColorPickerController::DLColorPickerController(QObject* parent) : QObject(parent)
{
    m_magnifier = std::make_unique<DLColorPickerMagnifier>();
    m_magnifier->setDelegate(this);
    NRVNotificationCenter::addGlobalObserver(m_observer, QStringLiteral("DLEscapeObservingContext"),
                                             [this](const NRVNotification&) { didPressEscape(); });
}

DLColorPickerController::~DLColorPickerController()
{
    // The observers capture this, so they go first: no notification may run a handler while the
    // picker is being taken apart.
    NRVNotificationCenter::removeObserver(m_observer);
    if (m_magnifier) {
        // Button and delegate are detached before closing, so that the close cannot call back into
        // didCloseMagnifier on a picker that is being destroyed.
        m_magnifier->setPickerButton(nullptr);
        m_magnifier->setDelegate(nullptr);
        m_magnifier->closeMagnifier();
    }
    // Closing the popover takes the focus from a field being typed in, which
    // commits it; the target and delegate may already be gone (a row owning
    // the picker destroys its members first), so nothing may reach them now.
    m_target = nullptr;
    m_delegate = nullptr;
    if (m_popover)
        m_popover->close();
    // The QPointer is null if something else has already deleted the view, and deleting null does
    // nothing. Otherwise the child controls go with the root.
    delete m_view.data();
}

void DLColorPickerController::setDocument(const std::shared_ptr<DLDocument>& document)
{
    // The subscription for the previous document is dropped before a new one is made, so a switch
    // of documents does not leave the old one repainting this ramp.
    NRVNotificationCenter::removeObserver(m_observer, QStringLiteral("DLDocumentDidChangeColorSpaceNotification"),
                                          platform::ObjectKey(0));
    // Held weakly: the picker does not keep a document alive, and colorModel has to lock it at
    // each use. A null document is allowed and leaves the picker on the default model.
    m_document = document;
    if (document)
        NRVNotificationCenter::addObserver(m_observer, QStringLiteral("DLDocumentDidChangeColorSpaceNotification"),
                                           document, [this](const NRVNotification&) {
                                               // A colour space change alters how the ramp is
                                               // drawn, not the stored components, so a repaint is
                                               // enough. The ramp is null until the view has been
                                               // built.
                                               if (m_ramp)
                                                   m_ramp->setNeedsDisplay();
                                           });
}

platform::ui::View* DLColorPickerController::view()
{
    if (!m_view)
        loadView();
    return m_view;
}

void DLColorPickerController::buildView()
{
    // The root has no parent at first and is tracked by m_view; the ramp, sliders, fields and
    // labels are placed in it. The controls that edit the colour report to controlValueDidChange,
    // which recognises them by pointer, so each must be stored in its member.
    auto* root = new platform::ui::View(Rect(0, 0, kPickerWidth, kPickerHeight));
    root->setFlipped(true); // frames y down, as the Qt children's
    m_view = root;
    root->resize(int(kPickerWidth), int(kPickerHeight));

    m_ramp = new DLColorPickerRampControl(Rect(0, 0, 200, 200));
    root->addSubview(m_ramp);
    m_ramp->setFrame(Rect(4, 4, 200, 200));
    m_ramp->setDelegate(this);

    m_hueSlider = new DLColorPickerSlider(Rect(0, 0, 30, 200));
    root->addSubview(m_hueSlider);
    m_hueSlider->setFrame(Rect(208, 4, 30, 200));
    // Sliders run from 0 to 100 while components run from 0 to 1. Both directions scale by
    // maxValue, so a hue of 0.25 stands at 25 and comes back as 25 / 100.
    m_hueSlider->setMaxValue(100);
    m_hueSlider->setAction([this](DLColorPickerSlider& s) { controlValueDidChange(&s); });

    m_alphaSlider = new DLColorPickerSlider(Rect(0, 0, 234, 22));
    root->addSubview(m_alphaSlider);
    m_alphaSlider->setFrame(Rect(4, 206, 234, 22));
    m_alphaSlider->setMaxValue(100);
    m_alphaSlider->setMode(QStringLiteral("alpha"));
    m_alphaSlider->setAction([this](DLColorPickerSlider& s) { controlValueDidChange(&s); });

    // The mode switch: which pair the ramp shows.
    auto* modeButton = new platform::ui::Control(Rect(0, 0, 50, 20));
    modeButton->setCell(std::make_unique<platform::ui::ButtonCell>(platform::ui::ButtonType::Push, QStringLiteral("⇄")));
    root->addSubview(modeButton);
    modeButton->setFrame(Rect(4, 230, 30, 20));
    modeButton->setAction([this](platform::ui::Control&) { updatePickerMode(); });
    modeButton->setObjectName(QStringLiteral("pickerModeButton"));

    m_eyedropper = new DLColorPickerToolButton(Rect(0, 0, 27, 27));
    root->addSubview(m_eyedropper);
    m_eyedropper->setFrame(Rect(40, 228, 27, 27));
    m_eyedropper->setAction([this](platform::ui::Control&) { openMagnifierPicker(); });
    m_magnifier->setPickerButton(m_eyedropper);

    m_formatPopUp = new platform::ui::PopUpButton(root);
    const char* titles[6] = {"RGB 0–1", "RGB 0–255", "Hexadecimal", "RGB %", "HSB 0–1", "HSB ° %"};
    // The tag is the model number handed to updateColorModel and looked up again by
    // selectItemWithTag. The titles must therefore stay in the order of the model numbers,
    // starting at 1.
    for (int tag = 1; tag <= 6; ++tag) {
        m_formatPopUp->addItemWithTitle(QString::fromUtf8(titles[tag - 1]));
        m_formatPopUp->lastItem()->setTag(tag);
    }
    m_formatPopUp->setGeometry(QRect(104, 230, 134, 20));
    m_formatPopUp->setAction([this](platform::ui::PopUpButton& button) { updateColorModel(int(button.selectedTag())); });

    for (int i = 0; i < 4; ++i) {
        auto* field = new DLNumberView(Rect(0, 0, kNarrowFieldWidth, kFieldHeight));
        root->addSubview(field);
        field->setFrame(Rect(kFieldLeft[i], kFieldTop, kNarrowFieldWidth, kFieldHeight));
        field->setAction([this](DLNumberView& f) { controlValueDidChange(&f); });
        field->setPasteHandler([this](const QString& text, DLNumberView& f) { dispatchPastedString(text, &f); });
        m_fields[size_t(i)] = field;
        m_labels[size_t(i)] = pickerLabel(QString(), root, QRect(int(kFieldLeft[i]), int(kLabelTop), 51, 16));
    }
    // Shares the place of the fourth caption, so one of the two has to be hidden;
    // setComponentFieldsLayoutForCurrentModel swaps them.
    m_alphaLabel = pickerLabel(QStringLiteral("Alpha"), root, QRect(int(kFieldLeft[3]), int(kLabelTop), 51, 16));
    m_alphaLabel->hide();
}

void DLColorPickerController::loadView()
{
    if (m_view)
        return;
    // The order matters. The modes are set before the colour because updateControls chooses the
    // slider's value by its mode, and the interface update comes last so that the field values are
    // written again once the model's formats and limits are in place.
    buildView();
    setPickerMode(false);
    if (m_target)
        setColor(m_target->pickerColor());
    updateInterfaceToReflectColorModel();
}

// ---- colour ---------------------------------------------------------------------------

void DLColorPickerController::setColor(const std::optional<Color>& color)
{
    // No colour, or a pattern, which has no components to edit, leaves the current colour and the
    // controls as they are.
    if (!color || color->isPattern())
        return;
    // Set during updateModelColor. Taking the echo of our own write would pass the components
    // through another colour object and could lose the hue of a grey.
    if (m_isUpdatingModel)
        return;
    const std::optional<Color> srgb = color->colorUsingColorSpace(platform::ColorSpace::SRGB);
    DLColorComponents c;
    if (srgb) {
        double h = 0, s = 0, b = 0, a = 0;
        srgb->getHue(&h, &s, &b, &a);
        c = {finiteUnit(h), finiteUnit(s), finiteUnit(b), finiteUnit(a)};
    } else {
        // A colour that cannot be converted to sRGB is shown as fully transparent black rather
        // than leaving the previous colour standing.
        c = {0, 0, 0, 0};
    }
    setColorComponents(c);
}

Color DLColorPickerController::color() const
{
    return Color::colorWithHue(m_components.h, m_components.s, m_components.b, m_components.a);
}

void DLColorPickerController::setColorComponents(const DLColorComponents& components)
{
    // Stored components are clamped here, whatever the source. The target is not told: a caller
    // that is making an edit follows this with updateModelColor, while setColor does not.
    m_components = {finiteUnit(components.h), finiteUnit(components.s), finiteUnit(components.b),
                    finiteUnit(components.a)};
    updateControls();
}

void DLColorPickerController::updateControls()
{
    const Color c = color();
    if (m_hueSlider) {
        // The slider shows one component according to its mode: with a hue of 0.5 and a brightness
        // of 0.8 it stands at 50 or at 80. In another mode its value is left alone.
        if (m_hueSlider->mode() == QLatin1String("hue"))
            m_hueSlider->setDoubleValue(m_components.h * m_hueSlider->maxValue());
        else if (m_hueSlider->mode() == QLatin1String("brightness"))
            m_hueSlider->setDoubleValue(m_components.b * m_hueSlider->maxValue());
        // The slider's own colour rule would recompute the brightness from
        // RGB; the value set above is the one to keep.
        const double kept = m_hueSlider->doubleValue();
        m_hueSlider->setCurrentColor(c);
        m_hueSlider->setDoubleValue(kept);
        // The hue is passed separately because a grey or black colour cannot give it back from its
        // red, green and blue.
        m_hueSlider->setHue(m_components.h);
    }
    if (m_ramp) {
        m_ramp->setHue(m_components.h);
        m_ramp->setBrightness(m_components.b);
        m_ramp->setSaturation(m_components.s);
    }
    if (m_alphaSlider) {
        // The colour goes in first and the value second, so that the alpha held in m_components
        // has the last word on the slider's position.
        m_alphaSlider->setCurrentColor(c);
        m_alphaSlider->setDoubleValue(m_components.a * m_alphaSlider->maxValue());
    }
    if (m_eyedropper)
        m_eyedropper->setSpotColor(c);
    if (m_toggleButton)
        m_toggleButton->setColor(c);
    // Fields and touch bar are refreshed from here too, so one call brings all views of the colour
    // into line.
    updateComponentTextFieldValues();
    updateTouchBarColor(c);
}

// ---- modes ------------------------------------------------------------------------------

void DLColorPickerController::setPickerMode(bool mode)
{
    // Switching the mode changes which components the slider and ramp edit, never the colour
    // itself. The modes must be set before updateControls, which reads the slider's mode to pick
    // its value.
    m_pickerMode = mode;
    if (m_hueSlider)
        m_hueSlider->setMode(mode ? QStringLiteral("brightness") : QStringLiteral("hue"));
    if (m_ramp)
        m_ramp->setMode(mode ? 0 : 1);
    if (m_alphaSlider)
        m_alphaSlider->setMode(QStringLiteral("alpha"));
    updateControls();
}

int DLColorPickerController::colorModel() const
{
    // The lock fails both when no document was set and when it has been destroyed; both cases fall
    // back to the default model.
    if (auto document = m_document.lock())
        return DLColorModelValid(document->colorPickerColorModel());
    return DLColorModelValid(DLDocument::defaultColorPickerColorModel());
}

void DLColorPickerController::updateColorModel(int model)
{
    // The components stay as they are; only their notation changes. Without a document the choice
    // is not stored, so the update below selects the default model in the pop-up again.
    if (auto document = m_document.lock())
        document->setColorPickerColorModel(DLColorModelValid(model));
    updateInterfaceToReflectColorModel();
}

void DLColorPickerController::updateInterfaceToReflectColorModel()
{
    if (!m_view)
        return;
    // Values come last because each model has its own unit, format and maximum, and the fields
    // must hold those of the new model before its numbers are written.
    m_formatPopUp->selectItemWithTag(colorModel());
    setComponentFieldsLayoutForCurrentModel();
    updateFormatters();
    updateComponentTextFieldValues();
}

void DLColorPickerController::setComponentFieldsLayoutForCurrentModel()
{
    if (!m_view)
        return;
    const int model = colorModel();
    const bool hex = model == DLColorModelHexadecimal;
    // The widened first field covers the place of the second, and the hexadecimal model needs just
    // two fields: the colour in the first and alpha in the fourth.
    m_fields[1]->setHidden(hex);
    m_fields[2]->setHidden(hex);
    const Rect a = m_fields[0]->frame();
    // Outside the hexadecimal model the width is copied from the second field, which is not
    // resized here, so the first one returns to its narrow size.
    m_fields[0]->setFrame(Rect(a.origin.x, a.origin.y, hex ? kWideFieldWidth : m_fields[1]->frame().size.width,
                               a.size.height));
    m_alphaLabel->setVisible(hex);
    const auto formats = DLColorModelFieldFormats(model);
    for (size_t i = 0; i < 4; ++i) {
        // Showing all four first brings back captions that the hexadecimal model hid; its own
        // exceptions are applied after the loop.
        m_labels[i]->show();
        if (formats[i].visible)
            m_labels[i]->setText(formats[i].caption);
        // Each caption stands centred over its field, as wide as the field
        // or as its text if wider (the hexadecimal one, in a wide font),
        // kept inside the picker rather than cut (one wider than the whole
        // picker fills it, as no placement keeps it whole).
        const Rect f = m_fields[i]->frame();
        // Limiting the width to the picker's keeps the upper bound of the clamp below from going
        // under 0. A caption 80 wide over the fourth field, whose middle is 206.5, would start at
        // 167 and is moved to 244 - 80 = 164; over the first field it would start at -11 and is
        // moved to 0.
        const int width = std::min(std::max(int(f.size.width), m_labels[i]->sizeHint().width()), int(kPickerWidth));
        const int left = std::clamp(int(std::lround(f.midX() - width / 2.0)), 0, int(kPickerWidth) - width);
        m_labels[i]->setGeometry(QRect(left, int(kLabelTop), width, 16));
    }
    if (hex) {
        m_labels[1]->hide();
        m_labels[2]->hide();
        // The alpha caption stands over field D instead.
        m_labels[3]->hide();
    }
}

void DLColorPickerController::updateFormatters()
{
    if (!m_view)
        return;
    const auto formats = DLColorModelFieldFormats(colorModel());
    for (size_t i = 0; i < 4; ++i) {
        // A hidden field keeps the format and limits of the earlier model until a model that shows
        // it is chosen.
        if (!formats[i].visible)
            continue;
        DLNumberTyping& typing = m_fields[i]->typing();
        typing.setUnit(formats[i].unit);
        typing.setFormat(formats[i].format);
        typing.setMinimum(0);
        typing.setMaximum(formats[i].maximum);
        m_fields[i]->update();
    }
}

void DLColorPickerController::updateComponentTextFieldValues()
{
    if (!m_view)
        return;
    const auto values = DLColorFieldValues(colorModel(), m_components);
    // The strip is mirrored after this because it copies the fields' formatted text, not the
    // numbers.
    setComponentTextFieldsToValues(std::vector<double>(values.begin(), values.end()));
    mirrorFieldsOnStrip();
}

void DLColorPickerController::setComponentTextFieldsToValues(const std::vector<double>& values)
{
    // A list of the wrong length is ignored as a whole, so the fields are not left half updated.
    if (!m_view || values.size() != m_fields.size())
        return;
    if (colorModel() == DLColorModelHexadecimal) {
        // The hexadecimal fields take whole numbers, so any fraction is cut off, not rounded. The
        // two hidden fields are not written and keep their earlier numbers.
        m_fields[0]->typing().setObjectValue(std::trunc(values[0]));
        m_fields[3]->typing().setObjectValue(std::trunc(values[3]));
    } else {
        for (size_t i = 0; i < 4; ++i)
            m_fields[i]->typing().setObjectValue(values[i]);
    }
    for (DLNumberView* field : m_fields)
        field->update();
}

void DLColorPickerController::mirrorFieldsOnStrip()
{
    if (colorModel() == DLColorModelHexadecimal) {
        // The hexadecimal model has two values, which take the middle two of the four strip
        // places; the outer ones are emptied so that texts of another model do not remain. The
        // fields must exist here, which the caller has checked.
        m_stripComponents = {QString(), m_fields[0]->typing().string(), m_fields[3]->typing().string(), QString()};
        m_stripLabels = {QString(), QStringLiteral("Hex"), m_alphaLabel->text(), QString()};
    } else {
        for (size_t i = 0; i < 4; ++i) {
            m_stripComponents[i] = m_fields[i]->typing().string();
            m_stripLabels[i] = m_labels[i]->text();
        }
    }
    updateTouchBarComponents();
}

DLColorComponents DLColorPickerController::textFieldComponents() const
{
    std::array<double, 4> values{};
    // All four fields are read, hidden ones included, and the model decides what the numbers mean.
    // A field not built yet counts as 0.
    for (size_t i = 0; i < 4; ++i)
        values[i] = m_fields[i] ? m_fields[i]->typing().value() : 0;
    return DLColorComponentsFromFieldValues(colorModel(), values);
}

QString DLColorPickerController::dispatchPastedString(const QString& text, DLNumberView* sender)
{
    // The text is returned unchanged on each path; the work is done on the fields. A sender that
    // is not one of the four component fields is left alone.
    if (!m_view || !sender)
        return text;
    const auto found = std::find(m_fields.begin(), m_fields.end(), sender);
    if (found == m_fields.end())
        return text;
    const int model = colorModel();
    // Starts from the current numbers, so a component the pasted text does not supply keeps its
    // value.
    std::array<double, 4> values{};
    for (size_t i = 0; i < 4; ++i)
        values[i] = m_fields[i]->typing().value();
    const auto components = DLColorComponentsFromPastedText(text, model);
    // The sender's index, 0 to 3, tells where the paste was made. If nothing can be distributed
    // the fields stay as they were, but the sender is still committed below.
    if (DLColorDistributePastedComponents(model, components, int(found - m_fields.begin()), values)) {
        for (size_t i = 0; i < 4; ++i)
            if (values[i] != m_fields[i]->typing().value())
                m_fields[i]->typing().setObjectValue(values[i]);
    }
    // Committing sends the sender's action; editing starts again with
    // everything selected, as the field still has the focus.
    if (sender->typing().isBeingEdited()) {
        // The other fields must be filled before this, since the resulting action reads all four
        // at once to form the colour. A field not being edited has nothing to commit, so the
        // handler is called directly instead.
        sender->typing().commit();
        sender->update();
    } else
        controlValueDidChange(sender);
    return text;
}

// ---- events ------------------------------------------------------------------------------

void DLColorPickerController::controlValueDidChange(QObject* sender)
{
    // Starts from the stored components so that an edit replaces just its own part; an alpha edit,
    // for instance, carries hue and saturation over untouched.
    DLColorComponents c = m_components;
    if (sender && sender == m_hueSlider) {
        // A maximum of 0 or less is replaced by 1 to avoid dividing by zero.
        const double max = m_hueSlider->maxValue() > 0 ? m_hueSlider->maxValue() : 1;
        // The value is narrowed to single precision before scaling, as the alpha value is below.
        const double value = double(float(m_hueSlider->doubleValue()));
        if (m_hueSlider->mode() == QLatin1String("hue"))
            c.h = value / max;
        else if (m_hueSlider->mode() == QLatin1String("brightness"))
            c.b = value / max;
        else
            return;
    } else if (sender && sender == m_alphaSlider) {
        const double max = m_alphaSlider->maxValue() > 0 ? m_alphaSlider->maxValue() : 1;
        c.a = double(float(m_alphaSlider->doubleValue())) / max;
    } else if (sender && sender == m_ramp) {
        // In mode 1 the hue stays as stored. In the other mode the brightness stays, and the
        // slider is given the new hue because its brightness scale depends on the colour.
        if (m_ramp->mode() == 1) {
            c.s = m_ramp->saturation();
            c.b = m_ramp->brightness();
        } else {
            c.s = m_ramp->saturation();
            c.h = m_ramp->hue();
            if (m_hueSlider)
                m_hueSlider->setHue(c.h);
        }
    } else if (auto* field = qobject_cast<QWidget*>(sender);
               field && std::find(m_fields.begin(), m_fields.end(), field) != m_fields.end()) {
        // One field is not enough to form a colour: a change of red alone can alter hue,
        // saturation and brightness, so all the components are taken anew from the fields.
        c = textFieldComponents();
        if (m_hueSlider)
            m_hueSlider->setHue(c.h);
    } else if (sender && sender == m_magnifier.get()) {
        c = componentsOfPickedColor(m_magnifier->r(), m_magnifier->g(), m_magnifier->b());
    } else {
        // An unknown or null sender leaves before anything is stored or written to the target.
        return;
    }
    // Stored first, because updateModelColor sends what color() makes of m_components.
    setColorComponents(c);
    updateModelColor();
}

void DLColorPickerController::updateModelColor()
{
    m_isUpdatingModel = true;
    // The guard lowers the flag on leaving the scope, even by an exception; a flag left up would
    // make setColor ignore the target from then on.
    platform::ScopeGuard done([this] { m_isUpdatingModel = false; });
    if (m_delegate)
        m_delegate->willChangeColor(*this);
    // Written without comparing with the target's present colour, so an edit that ends on the same
    // colour is still sent. With no target, the delegate alone is told.
    if (m_target)
        m_target->setPickerColor(color());
}

// ---- popover ---------------------------------------------------------------------------------

void DLColorPickerController::togglePopover(platform::ui::View* anchor)
{
    // Closing comes before the anchor check, so a shown popover can be closed with a null anchor.
    if (m_popover && m_popover->isShown()) {
        m_popover->close();
        return;
    }
    if (!anchor)
        return;
    // Made once and reused, so its behaviour and delegate are set here a single time; content,
    // size and edge are set at each showing.
    if (!m_popover) {
        m_popover = std::make_unique<platform::ui::Popover>();
        m_popover->setBehavior(platform::ui::Popover::Behavior::Transient);
        m_popover->setAppearance(platform::ui::Appearance::Light);
        m_popover->setDelegate(this);
    }
    m_popover->setContentView(view());
    m_popover->setContentSize(QSizeF(kPickerWidth, kPickerHeight));
    const qint64 tag = anchor->tag();
    // A tag from 0 to 3 is taken as the edge number. Another tag, such as 7, would not name an
    // edge and falls back to MinX.
    const auto edge = tag >= 0 && tag <= 3 ? platform::ui::RectEdge(tag) : platform::ui::RectEdge::MinX;
    // The model may have changed in another picker of the document.
    colorPickerWillShow();
    m_popover->showRelativeToRect(anchor->bounds(), anchor, edge);
}

void DLColorPickerController::popoverDidShow(platform::ui::Popover&)
{
    // The button follows the popover's own reports rather than the click, so it also goes off when
    // the popover closes by an outside click or Escape.
    if (m_toggleButton)
        m_toggleButton->activate();
}

void DLColorPickerController::popoverDidClose(platform::ui::Popover&)
{
    if (m_toggleButton)
        m_toggleButton->deactivate();
}

void DLColorPickerController::didPressEscape()
{
    // The notification is observed for the picker's whole life, so it can arrive with no popover
    // made or shown.
    if (m_popover && m_popover->isShown())
        m_popover->close();
}

// ---- eyedropper --------------------------------------------------------------------------------

// A colour picked from the screen is opaque, whatever its alpha was.
DLColorComponents DLColorPickerController::componentsOfPickedColor(double r, double g, double b)
{
    const Color picked = Color::colorWithSRGBRed(r, g, b, 1);
    double h = 0, s = 0, v = 0, a = 0;
    picked.getHue(&h, &s, &v, &a);
    if (m_hueSlider)
        m_hueSlider->setHue(h);
    // The alpha read above is dropped in favour of 1. Clamping is left to setColorComponents, to
    // which both users of this result pass it.
    return {h, s, v, 1};
}

// The button that started a pick is on while the pick lasts: the strip's
// magnifier button (its bezel marked, as keyboard focus would mark it), or
// the eyedropper when no strip button started it.
void DLColorPickerController::setPickSenderOn(platform::ui::TouchBarButton* touchBarSender, bool on)
{
    // A null sender means the eyedropper, not "no button", so callers holding a button that may be
    // gone have to mind the difference.
    if (touchBarSender) {
        touchBarSender->setOn(on);
        touchBarSender->setBezelHighlighted(on);
    } else if (m_eyedropper) {
        m_eyedropper->setState(on ? platform::ui::ControlState::On : platform::ui::ControlState::Off);
    }
}

void DLColorPickerController::pickThroughPortal(platform::ui::TouchBarButton* touchBarSender)
{
    // A second press ends a pick the portal has not answered (a finished
    // pick may wait a moment for its deletion: it does not count).
    if (m_isPickingThroughPortal) {
        // The flag and the button are not reset here; that is done in the answer's callback.
        if (m_portalPick)
            m_portalPick->cancel();
        return;
    }
    // Flag and button are set before the request goes out, so that the callback finds them in
    // place to undo however early it runs.
    m_isPickingThroughPortal = true;
    setPickSenderOn(touchBarSender, true);
    // The answer may come after the picker or the strip button has been deleted; the QPointers
    // then read as null. The target is kept as a plain pointer because it is compared and never
    // dereferenced.
    QPointer<platform::ui::TouchBarButton> button(touchBarSender);
    QPointer<DLColorPickerController> self(this);
    DLColorPickerTarget* target = m_target;
    m_portalPick = platform::ui::PortalColorPicker::pickColor(
        QString(),
        [self, button, target](std::optional<Color> picked) {
            if (!self)
                return;
            // The state is reset before the answer is looked at, so a cancelled pick or one for an
            // earlier target also switches the button off.
            self->m_isPickingThroughPortal = false;
            self->setPickSenderOn(button, false);
            // An answer that comes after the picker moved on to another
            // colour is not that colour's.
            if (!picked || self->m_target != target)
                return;
            const auto rgb = picked->srgbComponents();
            // The same two steps as in controlValueDidChange: store and show the components, then
            // write them to the target.
            self->setColorComponents(self->componentsOfPickedColor(rgb.red, rgb.green, rgb.blue));
            self->updateModelColor();
        },
        m_portalBusAddress);
}

void DLColorPickerController::openMagnifierPicker(platform::ui::TouchBarButton* touchBarSender)
{
    // Where the screen cannot be read (Wayland), the desktop's own picker
    // picks one colour instead of the magnifier.
    if (!m_portalBusAddress.isEmpty() || platform::ui::PortalColorPicker::shouldPickThroughPortal()) {
        pickThroughPortal(touchBarSender);
        return;
    }
    if (m_magnifier->isOpen()) {
        m_magnifier->closeMagnifier();
        return;
    }
    // Switched on here and off again in didCloseMagnifier, so the button stays on for as long as
    // the magnifier is open.
    setPickSenderOn(touchBarSender, true);
    m_magnifier->show();
}

void DLColorPickerController::userPickedColor(DLColorPickerMagnifier& magnifier) { controlValueDidChange(&magnifier); }

bool DLColorPickerController::canCloseMagnifier(DLColorPickerMagnifier& magnifier) const { return !magnifier.liveMode(); }

void DLColorPickerController::didOpenMagnifier(DLColorPickerMagnifier&)
{
    // A transient popover closes on a click outside it, which is just what picking from the screen
    // needs, so that behaviour is suspended until the magnifier closes.
    if (m_popover)
        m_popover->setBehavior(platform::ui::Popover::Behavior::ApplicationDefined);
}

void DLColorPickerController::didCloseMagnifier(DLColorPickerMagnifier&)
{
    if (m_popover)
        m_popover->setBehavior(platform::ui::Popover::Behavior::Transient);
    // The close does not tell which button began the pick, so both are switched off. The strip
    // button is tested first because passing null would address the eyedropper again.
    setPickSenderOn(nullptr, false);
    if (m_touchBarMagnifierButton)
        setPickSenderOn(m_touchBarMagnifierButton, false);
}
