/*
 * Runs the feedback form from opening to the server's answer. Opening resets the widgets, shows
 * the popover, then fills in a fresh screenshot, the document's file and the remembered address.
 * Sending checks the input, shows progress and queues the post, whose body is built from the
 * widgets' state at that later moment. The reply's finished signal leads to either the success
 * view or the error layout. m_connection marks the running post: it is set right after posting and
 * cleared by finishConnection, which also hides the progress bar, so that call comes before an
 * error is shown.
 */
#include "ui/foundation/DLFeedbackViewController.h"

#include "model/document/DLDocument.h"
#include "model/document/DLDocumentArchive.h"
#include "model/document/DLFileTypes.h"
#include "foundation/ApplicationInfo.h"
#include "foundation/ServiceAddress.h"
#include "foundation/StringAdditions.h"
#include "platform/Assert.h"
#include "platform/Services.h"
#include "platform/UserDefaults.h"
#include "ui/InterfaceAdditions.h"
#include "artwork/DLLooksmith.h"
#include "ui/foundation/DLFeedbackViews.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTemporaryDir>
#include <QUuid>
#include <QVBoxLayout>

namespace {

// The defaults key under which sendFeedback stores the address and from which showFeedbackForm
// reads it back.
const QString kEmailKey = QStringLiteral("userEmailAddress");

// The screenshots' folder, removed when the application quits.
QString screenshotsFolder()
{
    // Created on first use and shared by all forms. Deleting a QTemporaryDir removes the directory
    // with its contents, so the reset at aboutToQuit is what cleans up the screenshots.
    static std::unique_ptr<QTemporaryDir> folder;
    if (!folder) {
        folder = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/DrawlumeFeedback-XXXXXX"));
        if (QCoreApplication* app = QCoreApplication::instance())
            QObject::connect(app, &QCoreApplication::aboutToQuit, [] { folder.reset(); });
    }
    // An invalid folder is reported as an empty path, which makes updateAppScreenshot return
    // without attaching anything.
    return folder->isValid() ? folder->path() : QString();
}

QByteArray readFile(const QUrl& url)
{
    // A file that cannot be opened gives an empty array, the same result as an empty file.
    QFile file(url.toLocalFile());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The file that stands for the document: a package's content file, a flat
// document itself.
QUrl attachmentForDocument(const QUrl& fileURL)
{
    // An empty or remote URL gives an empty result, which showFeedbackForm takes to mean that
    // there is no saved file to attach.
    if (!fileURL.isLocalFile())
        return {};
    const QFileInfo info(fileURL.toLocalFile());
    // A package is a directory, while the form field carries the bytes of one file, so the content
    // file inside is sent in its place.
    if (info.isDir())
        return QUrl::fromLocalFile(QDir(info.filePath()).filePath(kDLPackageContentFileName));
    return fileURL;
}

// The colour components are scaled by 255 and rounded, so 0.5 becomes 127.5 and then 128. Alpha is
// passed on unscaled, as a fraction.
QString colorStyle(const platform::Color& color)
{
    return QStringLiteral("color: rgba(%1, %2, %3, %4);")
        .arg(qRound(color.redComponent() * 255))
        .arg(qRound(color.greenComponent() * 255))
        .arg(qRound(color.blueComponent() * 255))
        .arg(color.alphaComponent());
}

} // namespace

DLFeedbackViewController::DLFeedbackViewController(const std::shared_ptr<DLDocument>& document, QWidget* parent)
    : QWidget(parent), m_document(document)
{
    // The form and the success view are siblings, of which only one is shown at a time. Only the
    // form is in this layout; the success view keeps its own fixed size. The widgets created here
    // have Qt parents, which delete them.
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_formView = new QWidget(this);
    auto* form = new QGridLayout(m_formView);
    form->addWidget(new QLabel(QStringLiteral("Send Feedback"), m_formView), 0, 0, 1, 2);
    m_messageTextView = new DLFeedbackTextView(m_formView);
    form->addWidget(m_messageTextView, 1, 0, 1, 2);
    m_emailTextField = new QLineEdit(m_formView);
    m_emailTextField->setPlaceholderText(QStringLiteral("Your e-mail address (optional)"));
    form->addWidget(m_emailTextField, 2, 0, 1, 2);
    m_screenshotImageView = new DLFeedbackImageView(m_formView);
    // The accepted type has to be set before the first setUrl call, which looks at it to decide
    // whether to show the file as a picture.
    m_screenshotImageView->setAcceptedType(QStringLiteral("public.image"));
    m_documentImageView = new DLFeedbackImageView(m_formView);
    m_documentImageView->setAcceptedType(kDLDocumentPackageType);
    form->addWidget(m_screenshotImageView, 3, 0);
    form->addWidget(m_documentImageView, 3, 1);
    m_screenshotCheckbox = new QCheckBox(QStringLiteral("Include Drawlume Screenshot"), m_formView);
    m_documentCheckbox = new QCheckBox(QStringLiteral("Include Document"), m_formView);
    form->addWidget(m_screenshotCheckbox, 4, 0);
    form->addWidget(m_documentCheckbox, 4, 1);
    // Each view gets its check box so that a file the user drops, pastes or chooses can tick it.
    m_screenshotImageView->setIncludeCheckbox(m_screenshotCheckbox);
    m_documentImageView->setIncludeCheckbox(m_documentCheckbox);
    m_statusLabel = new QLabel(m_formView);
    m_statusLabel->setWordWrap(true);
    form->addWidget(m_statusLabel, 5, 0, 1, 2);
    m_progressIndicator = new QProgressBar(m_formView);
    form->addWidget(m_progressIndicator, 6, 0, 1, 2);
    m_sendButton = new QPushButton(QStringLiteral("Send Feedback"), m_formView);
    form->addWidget(m_sendButton, 7, 1);
    outer->addWidget(m_formView);

    m_successView = new QWidget(this);
    auto* success = new QVBoxLayout(m_successView);
    success->addWidget(new QLabel(QStringLiteral("Thank you for your feedback!"), m_successView));
    // With the size fixed here, switchToSuccessUI can read it back to size both the controller and
    // the popover.
    m_successView->setFixedSize(formWidth, 160);
    m_successView->hide();

    connect(m_messageTextView, &QPlainTextEdit::textChanged, this, [this] { validate(); });
    connect(m_emailTextField, &QLineEdit::textChanged, this, [this] { validate(); });
    connect(m_sendButton, &QPushButton::clicked, this, [this] { sendFeedback(); });

    m_popover.setBehavior(platform::ui::Popover::Behavior::Transient);
    m_popover.setDelegate(this);
    // Both attachments start off: nothing leaves the machine unless asked for.
    m_screenshotCheckbox->setChecked(false);
    m_documentCheckbox->setChecked(false);
    // The message is still empty, so this leaves the send button disabled until something is
    // typed.
    validate();
}

DLFeedbackViewController::~DLFeedbackViewController()
{
    // The popover may hold this widget as its content view. It has to let go here, because members
    // are destroyed before the QWidget base.
    m_popover.close();
    if (m_popover.contentView() == this)
        m_popover.setContentView(nullptr);
    // abort() emits finished, so connectionFinished can still run from here, while all members
    // exist.
    if (QNetworkReply* running = connection())
        running->abort();
}

QImage DLFeedbackViewController::imageOfWindow(QWidget* window)
{
    // A null window gives a null image, which updateAppScreenshot treats as nothing to attach.
    return window ? window->grab().toImage() : QImage();
}

bool DLFeedbackViewController::isEmailValid() const
{
    const QString email = m_emailTextField->text();
    // The address is optional, so an empty field counts as valid; only text that is present gets
    // checked.
    return email.isEmpty() || foundation::isValidEmailAddress(email);
}

void DLFeedbackViewController::updateAppScreenshot()
{
    // The toolbar button's window comes first. The button is held by a QPointer, so one that has
    // been deleted reads as null and the parent's window is used instead.
    QWidget* window = m_toolbarButton ? m_toolbarButton->window() : parentWidget() ? parentWidget()->window() : nullptr;
    const QImage image = imageOfWindow(window);
    const QString base = screenshotsFolder();
    // Each early return in this method leaves the previous attachment as it was.
    if (image.isNull() || base.isEmpty())
        return;
    // A new folder for each grab lets the file keep the plain name screenshot.png without
    // overwriting an earlier one.
    const QString folder = QDir(base).filePath(QUuid::createUuid().toString(QUuid::WithoutBraces));
    if (!QDir().mkpath(folder))
        return;
    const QString path = QDir(folder).filePath(QStringLiteral("screenshot.png"));
    if (!image.save(path, "PNG"))
        return;
    // For an image view, setUrl retitles the check box "Include Image", so the screenshot title
    // has to be put back after it. The box's tick is not touched.
    m_screenshotImageView->setUrl(QUrl::fromLocalFile(path));
    m_screenshotImageView->setCanPreviewContent(true);
    m_screenshotCheckbox->setText(QStringLiteral("Include Drawlume Screenshot"));
}

void DLFeedbackViewController::showFeedbackForm(QWidget* toolbarButton)
{
    m_toolbarButton = toolbarButton;
    // A click on a checkable button toggles it; it is unchecked here so that it does not stay
    // pressed while the form is open.
    if (auto* button = qobject_cast<QAbstractButton*>(toolbarButton); button && button->isCheckable())
        button->setChecked(false);
    ui::turnOffTransparency(m_popover);
    // The reset comes before the popover is given its content, so an error or success layout left
    // from last time is not shown again.
    switchToDefaultUI();
    m_popover.setContentView(this);
    m_popover.setContentSize(QSizeF(formWidth, formHeight));
    // Without a button there is nothing to anchor to: the popover is filled but not shown, and the
    // rest of the form is still prepared.
    if (toolbarButton) {
        // The anchor is the button's rectangle moved 12 to the left: a button 40 wide gives x from
        // -12 with the width still 40.
        const QRect frame = toolbarButton->rect().translated(-12, 0);
        m_popover.showRelativeToRect(platform::Rect(frame.x(), frame.y(), frame.width(), frame.height()), toolbarButton,
                                     platform::ui::RectEdge::MaxY);
    }
    updateAppScreenshot();

    // The form holds the document weakly. This lock keeps it alive to the end of the method, and a
    // closed document is handled like an unsaved one.
    const std::shared_ptr<DLDocument> document = m_document.lock();
    const QUrl file = document ? attachmentForDocument(document->fileURL()) : QUrl();
    // A non-empty file implies a non-null document, which the text line below relies on when it
    // dereferences the pointer.
    const bool saved = !file.isEmpty();
    m_documentImageView->setEnabled(saved);
    m_documentCheckbox->setEnabled(saved);
    if (!saved)
        m_documentCheckbox->setChecked(false);
    m_documentImageView->setUrl(file);
    // The name comes from the document's own URL, so a package shows its own name and not that of
    // the content file inside it.
    m_documentImageView->setText(saved ? QFileInfo(document->fileURL().toLocalFile()).fileName() : QString());
    m_documentImageView->setCanPreviewContent(false);

    // Only an empty field is filled, so an address the user has already typed survives reopening
    // the form. The stored value is validated again before use.
    if (m_emailTextField->text().isEmpty()) {
        const QString remembered = platform::UserDefaults::standardUserDefaults().objectForKey(kEmailKey).toString();
        if (!remembered.isEmpty() && foundation::isValidEmailAddress(remembered))
            m_emailTextField->setText(remembered);
    }
}

void DLFeedbackViewController::switchToDefaultUI()
{
    // Restores the widgets' visibility, the button title and the form's size. The message, the
    // address and the check boxes keep their state, so closing and reopening the form loses no
    // text.
    m_sendButton->show();
    m_sendButton->setText(QStringLiteral("Send Feedback"));
    m_statusLabel->hide();
    m_progressIndicator->hide();
    m_successView->hide();
    m_formView->show();
    m_formView->move(0, 0);
    setFixedSize(formWidth, formHeight);
}

void DLFeedbackViewController::switchToErrorUI()
{
    // The message text must already be set, as handleError does. The progress bar is not hidden
    // here; after a post, finishConnection has done that.
    m_statusLabel->setStyleSheet(colorStyle(DLLooksmith::invalidColor()));
    m_statusLabel->show();
    // The error layout is 20 taller than the normal one, 442 against 422, which makes room for the
    // status text.
    setFixedSize(formWidth, errorFormHeight);
    m_popover.setContentSize(QSizeF(formWidth, errorFormHeight));
    m_sendButton->show();
    m_sendButton->setText(QStringLiteral("Try Sending Again"));
}

void DLFeedbackViewController::switchToProgressUI()
{
    setFixedSize(formWidth, formHeight);
    // Hiding the button keeps the user from starting a second post while this one is being
    // prepared or sent.
    m_sendButton->hide();
    m_statusLabel->setStyleSheet(QStringLiteral("color: black;"));
    m_statusLabel->setText(QStringLiteral("Preparing feedback..."));
    m_statusLabel->show();
    m_progressIndicator->setRange(0, 0);  // indeterminate
    m_progressIndicator->show();
    // Paints at once instead of waiting for the next paint event, since building the body reads
    // and encodes the attachments on this same thread.
    repaint();
}

void DLFeedbackViewController::switchToSuccessUI()
{
    m_formView->hide();
    m_successView->show();
    setFixedSize(m_successView->size());
    m_popover.setContentSize(QSizeF(m_successView->size()));
    // Clearing the fields emits textChanged and so runs validate. The address is not lost:
    // sendFeedback has stored it, and showFeedbackForm fills it in again.
    m_emailTextField->clear();
    m_messageTextView->clear();
    m_sendButton->setEnabled(false);
}

void DLFeedbackViewController::finishConnection()
{
    m_progressIndicator->hide();
    m_receivedData.clear();
    // Does nothing more when no post is running. Otherwise the pointer is cleared and the signals
    // are cut first, so no late signal reaches this object. The reply is deleted later because
    // this can run inside its own finished signal.
    if (QNetworkReply* reply = connection()) {
        m_connection = nullptr;
        reply->disconnect(this);
        reply->deleteLater();
    }
}

void DLFeedbackViewController::handleError(const QString& message)
{
    m_statusLabel->setText(message);
    switchToErrorUI();
}

void DLFeedbackViewController::handleSuccess() { switchToSuccessUI(); }

void DLFeedbackViewController::sendFeedback()
{
    // The address is checked before the message, so when both are wrong the user is told about the
    // address first.
    if (!isEmailValid()) {
        handleError(QStringLiteral("Please enter a valid email address."));
        return;
    }
    // The button is disabled for an empty message, but this method is public and can be called
    // directly, so the rule is checked again.
    if (m_messageTextView->toPlainText().isEmpty()) {
        handleError(QStringLiteral("Please enter your feedback."));
        return;
    }
    switchToProgressUI();
    // An empty address is stored too, which forgets the earlier one: showFeedbackForm ignores an
    // empty value.
    platform::UserDefaults::standardUserDefaults().setObject(platform::Value(m_emailTextField->text()), kEmailKey);
    // The post is queued rather than made directly, so this handler can return first. The form may
    // be deleted before the queued call runs; the QPointer then reads as null and nothing is sent.
    QPointer<DLFeedbackViewController> self(this);
    platform::currentExecutor().post([self] {
        if (self)
            self->sendFeedbackWithURLConnection();
    });
}

QByteArray DLFeedbackViewController::formBody() const
{
    // The values the user typed go through URL encoding, since a bare "&" in a message such as
    // "pens & ink" would otherwise end the field early. A document that is gone is reported with
    // system value 0.
    const std::shared_ptr<DLDocument> document = m_document.lock();
    QString body;
    body += QStringLiteral("product=") + DLBundleIdentifier();
    body += QStringLiteral("&platform=") + foundation::stringEncodedForURL(DLOperatingSystemVersionString());
    body += QStringLiteral("&email=") + foundation::stringEncodedForURL(m_emailTextField->text());
    body += QStringLiteral("&message=") + foundation::stringEncodedForURL(m_messageTextView->toPlainText());
    body += QStringLiteral("&id=") + foundation::stringEncodedForURL(DLPlatformUUID());
    body += QStringLiteral("&target=") + DLTargetName(document ? qint64(document->operatingSystem()) : 0);
    body += QStringLiteral("&version=") + QString::number(DLBundleVersionNumber());
    // Base64 text can contain "+", "/" and "=", and a "+" in a form body reads as a space, so the
    // encoded data is URL-encoded as well. The field is left out entirely when the box is off or
    // no local file is attached.
    if (m_screenshotCheckbox->isChecked() && m_screenshotImageView->url().isLocalFile())
        body += QStringLiteral("&screenshot=")
                + foundation::stringEncodedForURL(foundation::stringByEncodingDataAsBase64(readFile(m_screenshotImageView->url())));
    // The enabled check matters for unsaved documents, whose box showFeedbackForm disables.
    if (m_documentCheckbox->isChecked() && m_documentCheckbox->isEnabled() && m_documentImageView->url().isLocalFile())
        body += QStringLiteral("&document=")
                + foundation::stringEncodedForURL(foundation::stringByEncodingDataAsBase64(readFile(m_documentImageView->url())));
    return body.toUtf8();
}

void DLFeedbackViewController::sendFeedbackWithURLConnection()
{
    const QUrl address = DLServiceAddressForKey(DLFeedbackAddressKey);
    if (address.isEmpty()) {
        // No service to post to: the path of a connection that cannot be made.
        finishConnection();
        platform::logLine(QStringLiteral("URL connection creation failed."));
        handleError(QStringLiteral("Internet Connection Failed."));
        return;
    }
    QNetworkRequest request(address);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
    // This limits inactivity, not the whole transfer: a large upload may take longer than 15000 ms
    // as long as bytes keep moving.
    request.setTransferTimeout(m_timeoutMilliseconds);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    // One manager is made on the first post and reused for retries; as a child of this widget it
    // is deleted with it.
    if (!m_network)
        m_network = new QNetworkAccessManager(this);
    m_receivedData.clear();
    // Certificates are checked by the network library's default validation.
    QNetworkReply* reply = m_network->post(request, formBody());
    // Connecting after the post misses nothing, because the reply's signals are delivered from the
    // event loop, after this method returns.
    m_connection = reply;
    // New headers mean that a new response begins, so bytes gathered before them are dropped.
    connect(reply, &QNetworkReply::metaDataChanged, this, [this] { m_receivedData.clear(); });
    connect(reply, &QNetworkReply::readyRead, this, [this] {
        if (QNetworkReply* running = connection())
            m_receivedData += running->readAll();
    });
    connect(reply, &QNetworkReply::uploadProgress, this, [this](qint64 sent, qint64 total) {
        // The total is -1 when the size is unknown; it must be positive for the division below.
        if (total <= 0)
            return;
        // A real range ends the indeterminate state set by switchToProgressUI. With 512 of 2048
        // bytes sent, the value is 25.
        m_progressIndicator->setRange(0, 100);
        m_progressIndicator->setValue(int(double(sent) / double(total) * 100));
        m_statusLabel->setText(QStringLiteral("Sending feedback..."));
    });
    connect(reply, &QNetworkReply::finished, this, &DLFeedbackViewController::connectionFinished);
}

QNetworkReply* DLFeedbackViewController::connection() const
{
    // The cast holds because only replies from the network manager are stored in m_connection. The
    // result is null when no post is running or the reply has been deleted.
    return static_cast<QNetworkReply*>(m_connection.data());
}

void DLFeedbackViewController::connectionFinished()
{
    QNetworkReply* reply = connection();
    if (!reply)
        return;
    // Everything needed from the reply is read before finishConnection gives it up. The attribute
    // is invalid when no HTTP answer arrived, and that is what separates a refusal by the server
    // from a failed connection further down.
    const QVariant statusAttribute = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const int status = statusAttribute.toInt();
    const QNetworkReply::NetworkError error = reply->error();
    const QString description = reply->errorString();
    // Any 2xx status counts as accepted, so 204 succeeds while 302 and 404 do not.
    if (statusAttribute.isValid() && status >= 200 && status < 300) {
        handleSuccess();
        finishConnection();
        return;
    }
    // Must precede handleError, because this is what hides the progress bar.
    finishConnection();
    if (statusAttribute.isValid()) {
        // The server answered but did not take the feedback.
        platform::logLine(QStringLiteral("Connection failed! Error - HTTP status %1").arg(status));
        handleError(QStringLiteral("The feedback service answered with status %1, please try again later.").arg(status));
        return;
    }
    // Reached only without an HTTP status, so the message is chosen from the network error alone.
    QString message;
    switch (error) {
    case QNetworkReply::TimeoutError:
    case QNetworkReply::OperationCanceledError:  // the transfer time-out ends a silent post this way
        message = QStringLiteral("Connection timed out, please try again in a few minutes.");
        break;
    case QNetworkReply::RemoteHostClosedError: message = QStringLiteral("Internet Connection Lost"); break;
    default: message = QStringLiteral("Internet Connection Failed"); break;
    }
    platform::logLine(QStringLiteral("Connection failed! Error - %1").arg(description));
    handleError(message);
}

void DLFeedbackViewController::validate()
{
    // Only the message decides whether the button is enabled. A malformed address leaves it
    // enabled and is reported when sending.
    m_sendButton->setEnabled(!m_messageTextView->toPlainText().isEmpty());
}
