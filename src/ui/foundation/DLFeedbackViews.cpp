/*
 * Implements the message editor, which draws its own placeholder, and the attachment well. In the
 * well, the file dialog, a paste and a drop all end in takeFile, which stores the URL and ticks
 * the include box, while setUrl alone leaves the tick as it is. Mouse clicks go through a timer
 * that tells a single click, which toggles the preview, from a double click, which opens the
 * dialog. All wells share one preview window that remembers which of them it was shown for.
 */
#include "ui/foundation/DLFeedbackViews.h"

#include "model/document/DLFileTypes.h"
#include "platform/Pasteboard.h"
#include "platform/ui/FilePanels.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QVBoxLayout>

DLFeedbackTextView::DLFeedbackTextView(QWidget* parent) : QPlainTextEdit(parent)
{
    setTabChangesFocus(true);
}

void DLFeedbackTextView::paintEvent(QPaintEvent* event)
{
    // The base class paints first, so the placeholder lies on top of the empty editor's
    // background.
    QPlainTextEdit::paintEvent(event);
    if (!document()->isEmpty())
        return;
    // The editor is a scroll area, so its paint events belong to the viewport and the painter must
    // be opened on that.
    QPainter painter(viewport());
    QFont font = QApplication::font();
    font.setPixelSize(12);
    painter.setFont(font);
    painter.setPen(QColor(Qt::lightGray));
    // Inset 4 points horizontally, nudged 1 point right and 1 up.
    const QRect area = viewport()->rect().adjusted(4, 0, -4, 0).translated(1, -1);
    // In a viewport 200 wide the text area starts at x 5, y -1 and is 192 wide; longer text wraps
    // inside it.
    painter.drawText(area, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, placeholder);
}

void DLFeedbackTextView::keyPressEvent(QKeyEvent* event)
{
    QPlainTextEdit::keyPressEvent(event);
    // The editor may repaint only the part that changed. Updating the whole viewport makes the
    // placeholder appear or vanish completely as the text becomes empty or stops being so.
    viewport()->update();
}

// MARK: - Attachment

namespace {

// One preview window for the application, like the system's quick look.
class FeedbackPreviewWindow : public QWidget {
public:
    FeedbackPreviewWindow() : QWidget(nullptr, Qt::Tool)
    {
        setWindowTitle(QStringLiteral("Preview"));
        auto* layout = new QVBoxLayout(this);
        m_label = new QLabel(this);
        m_label->setAlignment(Qt::AlignCenter);
        layout->addWidget(m_label);
    }
    void showFile(const QString& path, const QWidget* owner)
    {
        // The owner lets a well recognise its own preview, both in previewPanel and when it is
        // destroyed.
        m_owner = owner;
        // A file that Qt cannot read as a picture gives a null pixmap, and its name is shown
        // instead. Pictures are scaled to fit 800 by 600 with their proportions kept: 1600 by 900
        // becomes 800 by 450.
        const QPixmap picture(path);
        if (picture.isNull())
            m_label->setText(QFileInfo(path).fileName());
        else
            m_label->setPixmap(picture.scaled(QSize(800, 600), Qt::KeepAspectRatio, Qt::SmoothTransformation));
        setWindowTitle(QFileInfo(path).fileName());
        show();
        raise();
        activateWindow();
    }
    const QWidget* owner() const { return m_owner; }

private:
    QLabel* m_label;
    QPointer<const QWidget> m_owner;
};

QPointer<FeedbackPreviewWindow>& sharedPreview()
{
    // Returned by reference so that togglePreviewPanel can store the window it creates. The
    // QPointer turns null should the window be deleted.
    static QPointer<FeedbackPreviewWindow> preview;
    return preview;
}

} // namespace

DLFeedbackImageView::DLFeedbackImageView(QWidget* parent) : QLabel(parent)
{
    setAcceptDrops(true);
    setFocusPolicy(Qt::StrongFocus);
    setAlignment(Qt::AlignCenter);
    setMinimumSize(64, 64);
    // The timer fires once per click, and only if no double click has stopped it.
    m_clickTimer.setSingleShot(true);
    connect(&m_clickTimer, &QTimer::timeout, this, [this] { togglePreviewPanel(); });
}

DLFeedbackImageView::~DLFeedbackImageView()
{
    // A preview opened from another well stays up; only this view's own is hidden.
    if (FeedbackPreviewWindow* preview = sharedPreview(); preview && preview->owner() == this)
        preview->hide();
}

void DLFeedbackImageView::setUrl(const QUrl& url)
{
    m_url = url;
    if (m_acceptedType == QLatin1String("public.image")) {
        const QPixmap picture(url.toLocalFile());
        // A file that cannot be loaded, or an empty URL, clears the picture.
        setPixmap(picture.isNull() ? QPixmap() : picture.scaled(size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
        if (m_includeCheckbox)
            m_includeCheckbox->setText(QStringLiteral("Include Image"));
    }
    setToolTip(QFileInfo(url.toLocalFile()).fileName());
}

bool DLFeedbackImageView::acceptsFile(const QString& path) const
{
    // A dropped or pasted web address has no local path, so the empty check refuses it.
    return !path.isEmpty() && DLFileTypeConformsTo(DLFileTypeForPath(path), m_acceptedType);
}

void DLFeedbackImageView::togglePreviewPanel()
{
    FeedbackPreviewWindow* preview = sharedPreview();
    // A visible preview is hidden whichever well opened it, so switching from one well's preview
    // to another's takes two toggles.
    if (preview && preview->isVisible()) {
        preview->hide();
        return;
    }
    if (!m_url.isLocalFile())
        return;
    // The window is created only when first needed. The chained assignment fills the shared
    // pointer and the local one together.
    if (!preview)
        sharedPreview() = preview = new FeedbackPreviewWindow;
    preview->showFile(m_url.toLocalFile(), this);
}

QWidget* DLFeedbackImageView::previewPanel() const
{
    FeedbackPreviewWindow* preview = sharedPreview();
    return preview && preview->isVisible() && preview->owner() == this ? preview : nullptr;
}

void DLFeedbackImageView::openImageWithDialog()
{
    platform::ui::OpenPanelOptions options;
    options.canChooseFiles = true;
    options.canChooseDirectories = false;
    options.allowsMultipleSelection = false;
    options.allowedTypes = {platform::ui::FilePanelType{m_acceptedType, m_acceptedType, {}}};
    // Collects the file extensions for the dialog's single filter. A general type such as
    // public.image gets them from the concrete formats that conform to it, and formats that do not
    // conform add nothing.
    for (const QString& type : {QStringLiteral("public.png"), QStringLiteral("public.jpeg"), QStringLiteral("public.tiff"),
                                QStringLiteral("com.compuserve.gif"), QStringLiteral("com.microsoft.bmp"),
                                QStringLiteral("public.svg-image"), m_acceptedType})
        if (DLFileTypeConformsTo(type, m_acceptedType))
            options.allowedTypes.front().extensions << DLExtensionsForFileType(type);
    const platform::ui::OpenPanelResult result = platform::ui::currentFilePanels().runOpenPanel(options, window());
    // Cancelling keeps the current attachment and its check box as they were.
    if (result.response != platform::ui::ModalResponseCode::OK || result.urls.empty())
        return;
    takeFile(result.urls.front().toLocalFile());
}

bool DLFeedbackImageView::paste()
{
    const QStringList paths = platform::Pasteboard::general().filePaths();
    // Only the first path is considered. False tells keyPressEvent that the key was not used.
    if (paths.isEmpty() || !acceptsFile(paths.front()))
        return false;
    takeFile(paths.front());
    return true;
}

void DLFeedbackImageView::takeFile(const QString& path)
{
    setUrl(QUrl::fromLocalFile(path));
    if (m_includeCheckbox)
        m_includeCheckbox->setChecked(true);
}

void DLFeedbackImageView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        // The preview must wait, since a first press may turn out to be half of a double click.
        // With a 400 ms interval it toggles 400 ms after the press.
        m_clickTimer.start(QApplication::doubleClickInterval());
        event->accept();
        return;
    }
    QLabel::mousePressEvent(event);
}

void DLFeedbackImageView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Qt delivers the second press as this event, so stopping the timer here cancels the toggle
    // that the first press scheduled.
    m_clickTimer.stop();
    event->accept();
    openImageWithDialog();
}

void DLFeedbackImageView::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Space) {
        togglePreviewPanel();
        return;
    }
    // A paste that attaches nothing falls through to the base class, like any other key.
    if (event->matches(QKeySequence::Paste) && paste())
        return;
    QLabel::keyPressEvent(event);
}

void DLFeedbackImageView::dragEnterEvent(QDragEnterEvent* event)
{
    const QMimeData* mime = event->mimeData();
    // The first URL alone decides, and the source must allow copying. Without acceptance here Qt
    // would not deliver the drop.
    if (mime && mime->hasUrls() && !mime->urls().isEmpty() && acceptsFile(mime->urls().front().toLocalFile())
        && (event->possibleActions() & Qt::CopyAction)) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
        return;
    }
    event->ignore();
}

void DLFeedbackImageView::dropEvent(QDropEvent* event)
{
    const QMimeData* mime = event->mimeData();
    // The conditions on the file are checked again, and an ignored event leaves the current
    // attachment unchanged.
    if (!mime || !mime->hasUrls() || mime->urls().isEmpty() || !acceptsFile(mime->urls().front().toLocalFile())) {
        event->ignore();
        return;
    }
    takeFile(mime->urls().front().toLocalFile());
    event->setDropAction(Qt::CopyAction);
    event->accept();
}
