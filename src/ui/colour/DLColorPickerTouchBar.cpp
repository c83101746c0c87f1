// The colour picker's touch-bar strip: the platform's colour item, a
// thumbnail of the colour, the four component values with their labels (a
// mirror of the picker's fields in the document's colour model) and the
// magnifier button, drawn in the current colour.

#include "ui/colour/DLColorPickerController.h"

#include "artwork/DLLooksmith.h"
#include "platform/Nib.h"
#include "platform/ui/TouchBar.h"
#include "ui/InterfaceAdditions.h"

#include <QFont>
#include <QGridLayout>
#include <QLabel>
#include <QWidget>

using platform::Color;
using platform::ui::TouchBar;

const QString DLColorPickerController::touchBarNibName = QStringLiteral("DLColorPickerTouchBar");

namespace {

const QString kPickerTouchBarColorIdentifier = QStringLiteral("colorPickerColor");
const QString kPickerTouchBarThumbnailIdentifier = QStringLiteral("colorPickerThumbnail");
const QString kPickerTouchBarComponentsIdentifier = QStringLiteral("colorPickerComponents");
const QString kPickerTouchBarMagnifierIdentifier = QStringLiteral("colorPickerMagnifier");

} // namespace

// Creates the items and stores them in the owner's members through nib.connect(). It sets no
// fonts, actions or texts: makeTouchBar(), which hands this function to the loader, does that once
// the members are filled.
void DLColorPickerController::buildTouchBar(platform::NibLoader& nib)
{
    // Without an owner of this type nothing is connected, m_touchBar stays null and makeTouchBar()
    // returns null.
    auto* owner = nib.owner<DLColorPickerController>();
    if (!owner)
        return;
    auto bar = nib.create<TouchBar>(QStringLiteral("colorPicker"));

    auto colorItem = std::make_shared<platform::ui::ColorPickerTouchBarItem>(kPickerTouchBarColorIdentifier);
    bar->addTemplateItem(colorItem);

    auto* thumbnail = new QLabel();
    thumbnail->setAlignment(Qt::AlignCenter);
    bar->addTemplateItem(
        std::make_shared<platform::ui::ControlTouchBarItem>(kPickerTouchBarThumbnailIdentifier, thumbnail));

    // Each component: its caption over its value.
    auto* components = new QWidget();
    auto* grid = new QGridLayout(components);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(0);
    // QPointers become null when Qt deletes the labels, which is why the code that uses them tests
    // each one first.
    std::array<QPointer<QLabel>, 4> fields;
    std::array<QPointer<QLabel>, 4> labels;
    // Column i holds component i, with the caption in row 0 and the value in row 1.
    // updateTouchBarComponents() relies on the same index for both arrays.
    for (int i = 0; i < 4; ++i) {
        auto* label = new QLabel(components);
        auto* field = new QLabel(components);
        label->setAlignment(Qt::AlignCenter);
        field->setAlignment(Qt::AlignCenter);
        // A minimum width stops a column from shrinking around a short value, so the strip shifts
        // less as the digits change.
        field->setMinimumWidth(44);
        grid->addWidget(label, 0, i);
        grid->addWidget(field, 1, i);
        labels[size_t(i)] = label;
        fields[size_t(i)] = field;
    }
    bar->addTemplateItem(
        std::make_shared<platform::ui::ControlTouchBarItem>(kPickerTouchBarComponentsIdentifier, components));

    auto* magnifier = new platform::ui::TouchBarButton();
    magnifier->setOnOffButton(true);
    bar->addTemplateItem(
        std::make_shared<platform::ui::ControlTouchBarItem>(kPickerTouchBarMagnifierIdentifier, magnifier));

    // Uses the same constants the items were created with; a new item needs its identifier here as
    // well to be among the defaults.
    bar->setDefaultItemIdentifiers({kPickerTouchBarColorIdentifier, kPickerTouchBarThumbnailIdentifier,
                                    kPickerTouchBarComponentsIdentifier, kPickerTouchBarMagnifierIdentifier});

    nib.connect(owner->m_touchBar, std::shared_ptr<TouchBar>(bar));
    nib.connect(owner->m_touchBarColorPicker, colorItem);
    nib.connect(owner->m_touchBarThumbnailView, QPointer<QLabel>(thumbnail));
    nib.connect(owner->m_touchBarComponents, fields);
    nib.connect(owner->m_touchBarLabels, labels);
    nib.connect(owner->m_touchBarMagnifierButton, QPointer<platform::ui::TouchBarButton>(magnifier));
}

// Builds the strip on the first successful call and returns that same strip afterwards. The order
// is fixed: loading fills the members, then fonts and actions are set on them, then the controls
// are updated. A failed load leaves m_touchBar null, so the next call tries again.
std::shared_ptr<TouchBar> DLColorPickerController::makeTouchBar()
{
    if (m_touchBar)
        return m_touchBar;
    platform::Nib::loadRegistering(touchBarNibName, &DLColorPickerController::buildTouchBar, this, m_touchBarObjects);
    if (!m_touchBar)
        return nullptr;
    const QFont digits = platform::ui::TouchBarStrip::captionedValueFont();
    for (const auto& field : m_touchBarComponents) {
        if (field)
            field->setFont(digits);
    }
    // The actions capture a QPointer instead of a bare this. It becomes null when the controller
    // is destroyed, so an action that arrives later does nothing.
    QPointer<DLColorPickerController> self(this);
    if (m_touchBarColorPicker) {
        m_touchBarColorPicker->setAction([self](platform::ui::ColorPickerTouchBarItem& sender) {
            if (self)
                self->touchBarDidPickColor(sender);
        });
    }
    if (m_touchBarMagnifierButton) {
        m_touchBarMagnifierButton->setAction([self](platform::ui::TouchBarButton& sender) {
            if (self)
                self->openMagnifierPicker(&sender);
        });
    }
    // These updates must wait until the strip exists: updateTouchBarColor() drops any colour it is
    // given while m_touchBar is null.
    updateControls();
    updateInterfaceToReflectColorModel();
    return m_touchBar;
}

// Null until the strip has been built, and again once Qt has deleted the button.
platform::ui::TouchBarButton* DLColorPickerController::touchBarMagnifierButton() const
{
    return m_touchBarMagnifierButton;
}

QLabel* DLColorPickerController::touchBarThumbnailView() const
{
    return m_touchBarThumbnailView;
}

// The picked colour goes into the controller first, because updateModelColor() is not handed a
// colour of its own.
void DLColorPickerController::touchBarDidPickColor(platform::ui::ColorPickerTouchBarItem& item)
{
    setColor(item.color());
    updateModelColor();
}

// Shows c in the colour item, the thumbnail and the magnifier icon. Returning early while there is
// no strip also saves rendering the two images for nothing.
void DLColorPickerController::updateTouchBarColor(const Color& c)
{
    if (!m_touchBar)
        return;
    if (m_touchBarColorPicker)
        m_touchBarColorPicker->setColor(c);
    if (m_touchBarThumbnailView) {
        const QIcon thumbnail = ui::iconForArtworkImage(DLLooksmith::imageOfTouchBarColorThumbnailWithLibraryColor(c));
        // Takes the first size the icon lists, or 24 × 24 if it lists none. That size is in
        // logical points; with a device pixel ratio of 2, 24 × 24 asks for 48 × 48 pixels, which
        // keeps the thumbnail sharp.
        const QSize size = thumbnail.availableSizes().value(0, QSize(24, 24));
        m_touchBarThumbnailView->setPixmap(thumbnail.pixmap(size, m_touchBarThumbnailView->devicePixelRatioF()));
    }
    if (m_touchBarMagnifierButton)
        m_touchBarMagnifierButton->setImage(
            ui::iconForArtworkImage(DLLooksmith::imageOfTouchBarMagnifierIconWithLibraryColor(c)));
}

// Copies the texts held in m_stripComponents and m_stripLabels to the labels by index. Before the
// strip is built the label pointers are null and the call has no effect.
void DLColorPickerController::updateTouchBarComponents()
{
    for (size_t i = 0; i < 4; ++i) {
        if (m_touchBarComponents[i])
            m_touchBarComponents[i]->setText(m_stripComponents[i]);
        if (m_touchBarLabels[i])
            m_touchBarLabels[i]->setText(m_stripLabels[i]);
    }
}
