#pragma once
// The image well of the library image editor: shows one bitmap, and takes a
// new one by a double click (an open panel of image files), by a drop of an
// image file or of image data, or by a paste. A file that cannot be read as
// an image changes nothing. The well remembers the file its image came from
// (`url`, shown as its tooltip) and sends its action after every new image.
// A single click does nothing; a disabled well takes nothing.

#include "platform/ui/ImageView.h"

#include <QUrl>

#include <functional>

class DLImageView : public platform::ui::ImageView {
    Q_OBJECT
public:
    explicit DLImageView(const platform::Rect& frame = platform::Rect(), QWidget* parent = nullptr);

    const QUrl& url() const { return m_url; }
    void setUrl(const QUrl& url);
    // The image, with no file behind it.
    void setImage(const std::shared_ptr<platform::Image>& image) override;
    // Reads the file; on success shows it, remembers the file and sends the
    // action, otherwise hands the file and the reason to the handler.
    void setImageByURL(const QUrl& url);
    using UnreadableFileHandler = std::function<void(DLImageView&, const QUrl&, const QString& reason)>;
    void setUnreadableFileHandler(UnreadableFileHandler handler) { m_unreadableFile = std::move(handler); }
    void openImageWithDialog();
    // Whether the file's name says it is a picture the application reads.
    static bool isImageFile(const QString& path);
    // The decoded picture of encoded image bytes (none for truncated or
    // unknown data).
    static std::shared_ptr<platform::Image> imageFromData(const QByteArray& data, QString* error = nullptr);

    void mouseDown(platform::ui::Event& event) override;
    // An image file first in the pasteboard's files, else pasted image data.
    void paste();

    platform::ui::DragOperation draggingEntered(platform::ui::DraggingInfo& info) override;
    bool performDragOperation(platform::ui::DraggingInfo& info) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    // PNG or TIFF bytes of the pasteboard, or none.
    static QByteArray imageDataOf(const platform::Pasteboard& pasteboard);
    QUrl m_url;
    UnreadableFileHandler m_unreadableFile;
};
