/*
 * Takes a picture from a file, a drop, a paste or the open panel and shows it. Files all pass
 * through setImageByURL, which decodes, shows, remembers the URL and then sends the action; raw
 * picture bytes go through imageFromData and setImage and leave the URL empty. A receiver of the
 * action can thus tell a file from bare data by looking at the URL.
 */
#include "ui/inspector/DLImageView.h"

#include "platform/ImageCodecs.h"
#include "platform/Pasteboard.h"
#include "platform/ui/FilePanels.h"

#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QKeySequence>

namespace {

// Lower-case suffixes, shared by the name check in isImageFile and the filter of the open panel.
const QStringList& readableImageExtensions()
{
    static const QStringList extensions = {QStringLiteral("png"),  QStringLiteral("gif"),  QStringLiteral("jpg"),
                                           QStringLiteral("jpeg"), QStringLiteral("tif"),  QStringLiteral("tiff"),
                                           QStringLiteral("bmp"),  QStringLiteral("jp2"),  QStringLiteral("j2k")};
    return extensions;
}

} // namespace

DLImageView::DLImageView(const platform::Rect& frame, QWidget* parent) : platform::ui::ImageView(frame, parent)
{
    // Key presses reach the widget with the focus, so a click has to give it the focus before
    // Paste can work.
    setFocusPolicy(Qt::ClickFocus);
}

void DLImageView::setUrl(const QUrl& url)
{
    if (url == m_url)
        return;
    m_url = url;
    setToolTip(url.isEmpty() ? QString() : url.toString());
    setNeedsDisplay(true);
}

// Any image set this way drops the remembered URL and its tooltip, so a caller with a file sets
// the URL afterwards.
void DLImageView::setImage(const std::shared_ptr<platform::Image>& image)
{
    platform::ui::ImageView::setImage(image);
    setUrl(QUrl());
}

// Empty, undecodable and invalid data all give null, so callers need a single test. For empty data
// the error text is left untouched.
std::shared_ptr<platform::Image> DLImageView::imageFromData(const QByteArray& data, QString* error)
{
    if (data.isEmpty())
        return nullptr;
    auto image = platform::imageWithData(data, error);
    return image && image->isValid() ? image : nullptr;
}

void DLImageView::setImageByURL(const QUrl& url)
{
    // A URL that is not a local file gives an empty path, which fails to open and is reported like
    // any other unreadable file.
    QFile file(url.toLocalFile());
    if (!file.open(QIODevice::ReadOnly)) {
        if (m_unreadableFile)
            m_unreadableFile(*this, url, QStringLiteral("The file could not be opened: %1.").arg(file.errorString()));
        return;
    }
    QString error;
    const auto image = imageFromData(file.readAll(), &error);
    if (!image) {
        // A picture the reader refuses for its size is no damaged file:
        // the user is told what the reader found.
        if (m_unreadableFile)
            m_unreadableFile(*this, url,
                             error.startsWith(QLatin1String(platform::kImageTooLargeError))
                                 ? error
                                 : QStringLiteral("It is damaged, or not a PNG, GIF, JPEG, TIFF, BMP or JPEG 2000 "
                                                  "picture."));
        return;
    }
    // The order matters: setImage clears the URL, and the action goes last so that its receiver
    // finds both the picture and its file.
    setImage(image);
    setUrl(url);
    sendAction();
}

bool DLImageView::isImageFile(const QString& path)
{
    // Judges by the last suffix without opening the file: "photo.JPG" passes as "jpg", and a name
    // without a suffix fails.
    return readableImageExtensions().contains(QFileInfo(path).suffix().toLower());
}

void DLImageView::openImageWithDialog()
{
    platform::ui::OpenPanelOptions options;
    options.canChooseFiles = true;
    options.canChooseDirectories = false;
    options.allowsMultipleSelection = false;
    platform::ui::FilePanelType images;
    images.type = QStringLiteral("public.image");
    images.label = QStringLiteral("Images");
    images.extensions = readableImageExtensions();
    options.allowedTypes = {images};
    const auto result = platform::ui::currentFilePanels().runOpenPanel(options, window());
    // Cancelling the panel leaves the picture and URL as they are.
    if (result.response == platform::ui::ModalResponseCode::OK && !result.urls.empty())
        setImageByURL(result.urls.front());
}

void DLImageView::mouseDown(platform::ui::Event& event)
{
    // Only a double click does something.
    if (isEnabled() && event.clickCount == 2)
        openImageWithDialog();
}

QByteArray DLImageView::imageDataOf(const platform::Pasteboard& pasteboard)
{
    const QString type =
        pasteboard.availableTypeFromArray({platform::PasteboardType::png, platform::PasteboardType::tiff});
    // An empty array stands for no usable type, and imageFromData turns it into null.
    return type.isEmpty() ? QByteArray() : pasteboard.dataForType(type);
}

void DLImageView::paste()
{
    if (!isEnabled() || !isEditable())
        return;
    platform::Pasteboard& pasteboard = platform::Pasteboard::general();
    const QStringList paths = pasteboard.filePaths();
    // Looks at the first file alone. If that is no picture, the paste falls through to image data,
    // whereas a drag with such a file is refused.
    if (!paths.isEmpty() && isImageFile(paths.front())) {
        setImageByURL(QUrl::fromLocalFile(paths.front()));
        return;
    }
    // Otherwise image data, as any image well takes it.
    if (const auto image = imageFromData(imageDataOf(pasteboard))) {
        setImage(image);
        sendAction();
    }
}

void DLImageView::keyPressEvent(QKeyEvent* event)
{
    // The key counts as handled even when nothing could be pasted; other keys go to the base
    // class.
    if (event->matches(QKeySequence::Paste)) {
        paste();
        return;
    }
    platform::ui::ImageView::keyPressEvent(event);
}

platform::ui::DragOperation DLImageView::draggingEntered(platform::ui::DraggingInfo& info)
{
    // The well copies what it is given, so a source that does not offer copying is turned away.
    if (!isEnabled() || !(info.draggingSourceOperationMask() & platform::ui::DragOperationFlag::Copy))
        return platform::ui::DragOperationFlag::None;
    const platform::Pasteboard& pasteboard = info.draggingPasteboard();
    const QStringList paths = pasteboard.filePaths();
    // Files take precedence over image data: when the first one is no picture, the drag is refused
    // even if the pasteboard also holds PNG or TIFF bytes.
    if (!paths.isEmpty())
        return isImageFile(paths.front()) ? platform::ui::DragOperationFlag::Copy
                                          : platform::ui::DragOperationFlag::None;
    return imageDataOf(pasteboard).isEmpty() ? platform::ui::DragOperationFlag::None
                                             : platform::ui::DragOperationFlag::Copy;
}

bool DLImageView::performDragOperation(platform::ui::DraggingInfo& info)
{
    const platform::Pasteboard& pasteboard = info.draggingPasteboard();
    const QStringList paths = pasteboard.filePaths();
    if (!paths.isEmpty()) {
        setImageByURL(QUrl::fromLocalFile(paths.front()));
        return true;
    }
    // Dropped image data is taken as a file would be: shown and stored.
    if (const auto image = imageFromData(imageDataOf(pasteboard))) {
        setImage(image);
        sendAction();
    }
    // The drop counts as taken even when its data could not be decoded; the well then keeps its
    // picture and sends no action.
    return true;
}
