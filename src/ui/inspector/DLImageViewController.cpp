/*
 * Edits the name and the 1×, 2× and 3× bitmaps of one library image in a popover. A well that
 * receives a picture sends its action to setImageWithScale, which turns the picture into a
 * resource, compares it with the bitmaps of the other scales and then stores or refuses it. The
 * wells are views of the model: after each outcome, and on every thumbnail change,
 * updateImageWells fills them again from the image. Refusals appear as a sheet, with the name
 * field and wells disabled until it ends.
 */
#include "ui/inspector/DLImageViewController.h"

#include "model/library/DLImage.h"
#include "model/library/DLImageResource.h"
#include "platform/ui/View.h"
#include "ui/DLNameFormatter.h"
#include "ui/InterfaceAdditions.h"
#include "ui/colour/DLColorPreviews.h"
#include "ui/foundation/DLAlert.h"
#include "ui/inspector/DLColorViewControllerSupport.h"
#include "ui/inspector/DLImageView.h"

#include <QFileInfo>
#include <QFont>
#include <QLabel>
#include <QLineEdit>

#include <cmath>

using platform::Rect;

const QString DLImageViewController::nibName = QStringLiteral("DLImageViewController");

namespace {

// The width holds three wells of 72 with gaps of 12 between them and margins of 10: 10 + 3 × 72 +
// 2 × 12 + 10 = 260.
constexpr double kImageEditorWidth = 260;
constexpr double kImageEditorHeight = 132;
constexpr double kImageWellSide = 72;

// A difference equal to the tolerance already counts: with 0.001, 50 and 50.0005 are the same
// size, 50 and 50.5 are not.
bool differsBy(double a, double b, double tolerance) { return std::fabs(a - b) >= tolerance; }

} // namespace

DLImageViewController::DLImageViewController(QObject* parent) : QObject(parent) {}

DLImageViewController::~DLImageViewController()
{
    NRVNotificationCenter::removeObserver(m_observer);
    if (m_popover && m_popover->delegate() == this)
        m_popover->setDelegate(nullptr);
    // The observation calls back through a plain pointer to this controller, so it ends before the
    // view and the members go.
    m_resources.reset();
    delete m_view.data();
}

void DLImageViewController::buildInterface(platform::NibLoader& nib)
{
    auto* owner = nib.owner<DLImageViewController>();
    if (!owner)
        return;
    auto view = nib.create<platform::ui::View>(QStringLiteral("view"),
                                               Rect(0, 0, kImageEditorWidth, kImageEditorHeight));
    view->setObjectName(QStringLiteral("imageEditor"));
    view->resize(int(kImageEditorWidth), int(kImageEditorHeight));
    auto* name = new QLineEdit(view.get());
    name->setObjectName(QStringLiteral("name"));
    name->setGeometry(10, 10, int(kImageEditorWidth) - 20, 22);
    std::array<DLImageView*, 3> wells{};
    for (int scale = 1; scale <= 3; ++scale) {
        // The left edges come out as 10, 94 and 178 for scales 1, 2 and 3.
        const double left = 10 + (scale - 1) * (kImageWellSide + 12);
        auto* well = new DLImageView(Rect(0, 0, kImageWellSide, kImageWellSide));
        well->setObjectName(QStringLiteral("image%1x").arg(scale));
        // The tag carries the scale; setImageWithScale reads it back to know which bitmap the well
        // stands for.
        well->setTag(scale);
        well->setEditable(true);
        view->addSubview(well);
        // Platform frames count from the bottom, so the well covers 22 to 94 of 132. The caption
        // uses Qt geometry from the top, 112 to 128, which is 4 to 20 from the bottom, right under
        // the well.
        well->setFrame(Rect(left, 22, kImageWellSide, kImageWellSide));
        auto* caption = new QLabel(QStringLiteral("%1\u00D7").arg(scale), view.get());
        caption->setAlignment(Qt::AlignCenter);
        caption->setGeometry(int(left), int(kImageEditorHeight) - 20, int(kImageWellSide), 16);
        wells[std::size_t(scale - 1)] = well;
    }
    nib.connect(owner->m_view, QPointer<platform::ui::View>(view.get()));
    nib.connect(owner->m_nameTextField, QPointer<QLineEdit>(name));
    // Index 0 holds the 1× well, so scale s is found at s - 1, as imageWell relies on.
    for (std::size_t i = 0; i < wells.size(); ++i)
        nib.connect(owner->m_wells[i], QPointer<DLImageView>(wells[i]));
}

platform::ui::View* DLImageViewController::view()
{
    if (!m_view)
        loadView();
    return m_view;
}

// Does its work once: builds the outlets, wires them, sizes a popover that was set earlier, and
// then fills the wells from an image that may have been set before the view existed.
void DLImageViewController::loadView()
{
    if (m_view)
        return;
    platform::Nib::loadRegistering(nibName, &DLImageViewController::buildInterface, this, m_nibObjects);
    if (!m_view)
        return;
    QPointer<DLImageViewController> self(this);
    for (const auto& well : m_wells) {
        // The cast holds because this action is installed on DLImageView wells alone.
        well->setAction([self](platform::ui::ImageView& sender) {
            if (self)
                self->setImageWithScale(static_cast<DLImageView&>(sender));
        });
        well->setUnreadableFileHandler([self](DLImageView&, const QUrl& url, const QString& reason) {
            if (self)
                self->refuseUnreadableFile(url, reason);
        });
    }
    QObject::connect(m_nameTextField, &QLineEdit::editingFinished, this, [self] {
        if (!self || !self->m_image)
            return;
        DLNameFormatter::renameLibraryItem(*self->m_image, self->m_nameTextField->text());
        // Shows the name the image really has after the renaming, which need not be the text
        // typed.
        self->m_nameTextField->setText(self->m_image->name());
    });
    NRVNotificationCenter::addGlobalObserver(m_observer, QStringLiteral("DLEscapeObservingContext"),
                                             [self](const NRVNotification&) {
                                                 if (self)
                                                     self->didPressEscape();
                                             });
    if (m_popover) {
        ui::turnOffTransparency(*m_popover);
        m_popover->setContentSize(QSizeF(kImageEditorWidth, kImageEditorHeight));
    }
    updateImageWells();
}

DLImageView* DLImageViewController::imageWell(int scale) const
{
    // Scales outside 1 to 3 give null, and so does a well that was not built or is already
    // deleted, so callers have to test the result.
    return scale >= 1 && scale <= 3 ? m_wells[std::size_t(scale - 1)].data() : nullptr;
}

void DLImageViewController::setImage(const std::shared_ptr<DLImage>& image)
{
    // The old observation ends before m_image is replaced, because the assignment may release the
    // observed image.
    m_resources.reset();
    m_image = image;
    // Every change of the bitmaps announces the thumbnail.
    if (m_image)
        m_resources = platform::observe(m_image.get(), QStringLiteral("thumbnail"), 0,
                                        [this](platform::Object*, const platform::KeyValueChange&) {
                                            updateImageWells();
                                        });
    updateImageWells();
}

QString DLImageViewController::toolTipForSelectedImageWithScale(double scale) const
{
    const auto resource = m_image ? m_image->imageResourceWithScale(scale, false) : nullptr;
    // The scale is printed without decimals, as in "No Image for 2× Displays".
    if (!resource)
        return QStringLiteral("No Image for %1\u00D7 Displays").arg(scale, 0, 'f', 0);
    QStringList lines;
    // The file name line is left out when the resource has none; the pixel size follows, such as
    // "144 × 72".
    if (!resource->filename().isEmpty())
        lines << resource->filename();
    lines << QStringLiteral("%1 \u00D7 %2").arg(resource->pixelsWide()).arg(resource->pixelsHigh());
    return lines.join(QLatin1Char('\r'));
}

void DLImageViewController::updateImageWells()
{
    if (!m_view)
        return;
    // A name being typed is not overwritten when the wells are refreshed.
    if (m_nameTextField && !m_nameTextField->hasFocus())
        m_nameTextField->setText(m_image ? m_image->name() : QString());
    for (int scale = 1; scale <= 3; ++scale) {
        DLImageView* well = imageWell(scale);
        if (!well)
            continue;
        const auto resource = m_image ? m_image->imageResourceWithScale(scale, true) : nullptr;
        std::shared_ptr<platform::Image> shown;
        if (resource)
            shown = scale == 1 ? resource->bitmapImage() : resource->bitmapImageWithoutScaling();
        // Has to come before the tooltip: setImage clears the well's URL, and clearing a URL also
        // empties the tooltip. A null picture leaves the well empty.
        well->setImage(shown);
        well->setToolTip(toolTipForSelectedImageWithScale(scale));
    }
}

// Prefers the window of the view the popover points at over the window of the editor's own view.
// The result is null when there is neither.
QWidget* DLImageViewController::windowForSheet() const
{
    if (m_popover && m_popover->positioningView())
        return m_popover->positioningView()->window();
    return m_view ? m_view->window() : nullptr;
}

// Stores, replaces or removes the bitmap of the sender's scale. A new bitmap must have the same
// size in points, pixels divided by scale, as the bitmaps of the other scales.
void DLImageViewController::setImageWithScale(DLImageView& sender)
{
    if (!m_image)
        return;
    const double s = double(sender.tag());
    std::shared_ptr<DLImageResource> added;
    // A URL means the picture came from a file, an image without one means bare data. A well with
    // neither leaves this null, and the last branch then removes the stored bitmap of that scale.
    if (!sender.url().isEmpty())
        added = DLImageResource::imageWithUrl(sender.url().toLocalFile(), s);
    else if (sender.image())
        added = DLImageResource::imageWithImage(sender.image(), s);
    // A file read by the well but not by the library is no new bitmap.
    if (added && (added->pixelsWide() <= 0 || added->pixelsHigh() <= 0)) {
        // Showing the stored bitmaps again clears the well's URL.
        const QUrl url = sender.url();
        updateImageWells();
        refuseUnreadableFile(url, QStringLiteral("Its picture could not be decoded."));
        return;
    }
    if (added) {
        // Size in points: 200 × 100 pixels at 2× are 100 × 50 points.
        const double newWidth = added->pixelsWide() / s;
        const double newHeight = added->pixelsHigh() / s;
        for (const auto& resource : m_image->imageResources()) {
            const double r = resource->scale();
            // The bitmap of the same scale is not compared, as the new picture is meant for its
            // place. A scale of zero or less is skipped because the size is divided by it.
            if (!differsBy(r, s, 0.001) || !(r > 0))
                continue;
            const double width = resource->pixelsWide() / r;
            const double height = resource->pixelsHigh() / r;
            // With 100 × 50 pixels stored at 1×, a 2× picture of 200 × 100 matches and the loop
            // goes on; one of 300 × 100 is 150 points wide and is refused.
            if (!differsBy(width, newWidth, 0.001) && !differsBy(height, newHeight, 0.001))
                continue;
            DLAlert alert = DLAlert::alert();
            alert.setMessageText(QStringLiteral("Image has wrong resolution."));
            alert.setAlertStyle(platform::ui::Alert::Style::Critical);
            alert.addButtonWithTitle(QStringLiteral("OK"));
            // The remainder can be negative, as the nearest multiple is used: 101 by 3 gives -1,
            // hence the absolute value.
            const bool divisible = std::fabs(std::remainder(resource->pixelsWide(), r)) < 0.001
                                   && std::fabs(std::remainder(resource->pixelsHigh(), r)) < 0.001;
            // For a divisible bitmap the required size can be named: 100 pixels stored at 1× ask
            // for 100 × 3 / 1 = 300 at 3×. A 3× bitmap 100 pixels wide is 33.33 points, which no
            // whole 1× width can match, so the other text blames the stored bitmap.
            if (divisible)
                alert.setInformativeText(
                    QStringLiteral("Your image is %1 pixels wide and %2 pixels high.\nIt has to be (%3 \u00D7 %4) "
                                   "pixels to be compatible with images of other sizes.")
                        .arg(added->pixelsWide())
                        .arg(added->pixelsHigh())
                        .arg(resource->pixelsWide() * s / r, 0, 'f', 0)
                        .arg(resource->pixelsHigh() * s / r, 0, 'f', 0));
            else
                alert.setInformativeText(
                    QStringLiteral("The image@%1x's dimensions (%2 \u00D7 %3 pixels) are not divisible by %4. It has "
                                   "to be divisible if you want to add image in another size.")
                        .arg(r, 0, 'f', 0)
                        .arg(resource->pixelsWide())
                        .arg(resource->pixelsHigh())
                        .arg(r, 0, 'f', 0));
            // The refused picture is taken out of the well before the sheet appears, and the model
            // stays unchanged.
            sender.setImage(m_image->nsImageWithScale(s, m_image->imageResources()));
            showRefusal(alert);
            updateImageWells();
            // The first mismatch ends the check, so one drop raises one alert even if several
            // scales disagree.
            return;
        }
        m_image->addImageResource(added);
    } else if (const auto existing = m_image->imageResourceWithScale(s, false)) {
        m_image->removeImageResource(existing);
    }
    // Shows what the model now holds and drops the well's URL, so the next action does not see an
    // old file.
    updateImageWells();
}

void DLImageViewController::showRefusal(platform::ui::Alert& alert)
{
    // Disabled before the sheet starts, so no second picture can be dropped while it is open; the
    // sheet's completion enables everything again. The controller may be gone by then, hence the
    // guarded pointer.
    interfaceItemsWillBeEnabled(false);
    QPointer<DLImageViewController> self(this);
    alert.beginSheetModalForWindow(windowForSheet(), [self](platform::ui::ModalResponse) {
        if (self)
            self->interfaceItemsWillBeEnabled(true);
    });
}

void DLImageViewController::refuseUnreadableFile(const QUrl& url, const QString& reason)
{
    DLAlert alert = DLAlert::alert();
    // Pasted picture data has no file to name.
    const QString name = QFileInfo(url.toLocalFile()).fileName();
    alert.setMessageText(name.isEmpty()
                             ? QStringLiteral("The picture could not be read as an image.")
                             : QStringLiteral("The file \u201C%1\u201D could not be read as an image.").arg(name));
    alert.setInformativeText(reason);
    alert.setAlertStyle(platform::ui::Alert::Style::Critical);
    alert.addButtonWithTitle(QStringLiteral("OK"));
    showRefusal(alert);
}

void DLImageViewController::interfaceItemsWillBeEnabled(bool enabled)
{
    if (m_nameTextField)
        m_nameTextField->setEnabled(enabled);
    for (const auto& well : m_wells) {
        if (!well)
            continue;
        // Both flags are set because paste asks for both, while a double click and a drag look at
        // the enabled state alone.
        well->setEnabled(enabled);
        well->setEditable(enabled);
    }
}

// ---- popover ---------------------------------------------------------------------------------------------

void DLImageViewController::setPopover(platform::ui::Popover* popover)
{
    // The former popover is released only while this controller is still its delegate.
    if (m_popover && m_popover->delegate() == this)
        m_popover->setDelegate(nullptr);
    m_popover = popover;
    if (!m_popover)
        return;
    m_popover->setDelegate(this);
    ui::turnOffTransparency(*m_popover);
    // The size comes from the constants, so it can be set before the view is loaded.
    m_popover->setContentSize(QSizeF(kImageEditorWidth, kImageEditorHeight));
}

void DLImageViewController::close()
{
    if (m_popover && m_popover->isShown())
        m_popover->close();
}

bool DLImageViewController::popoverShouldClose(platform::ui::Popover&) { return DLEditorPopoverMayClose(m_view); }

void DLImageViewController::popoverWillShow(platform::ui::Popover&)
{
    // Typing goes to the name field as soon as the popover appears.
    if (m_nameTextField)
        m_nameTextField->setFocus(Qt::OtherFocusReason);
    updateImageWells();
}

void DLImageViewController::popoverWillClose(platform::ui::Popover&)
{
    // The handler is optional; it tells the opener that editing has ended.
    if (m_editingWasStopped)
        m_editingWasStopped();
}
