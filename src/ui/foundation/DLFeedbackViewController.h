#pragma once
// The feedback form: a popover from a toolbar button of the document window
// where the user writes a message, may leave an e-mail address, and may
// attach a screenshot of the window and the document's file. Sending posts
// a form to the feedback address (a setting, see ServiceAddress.h) and shows
// progress, success or an error in the popover.
//
// Main thread only.

#include "platform/ui/Popover.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QWidget>

#include <memory>

class DLDocument;
class DLFeedbackImageView;
class DLFeedbackTextView;
class QNetworkAccessManager;
class QNetworkReply;

class DLFeedbackViewController : public QWidget, public platform::ui::PopoverDelegate {
public:
    static constexpr int formWidth = 349;
    static constexpr int formHeight = 422;
    static constexpr int errorFormHeight = 442;

    explicit DLFeedbackViewController(const std::shared_ptr<DLDocument>& document, QWidget* parent = nullptr);
    ~DLFeedbackViewController() override;

    // The window shown alone, at its natural size.
    static QImage imageOfWindow(QWidget* window);
    bool isEmailValid() const;
    // Grabs the document's window into a new folder of the screenshots'
    // temporary folder (removed when the application quits) and attaches it.
    void updateAppScreenshot();
    // The toolbar button's action: opens the form beside the button.
    void showFeedbackForm(QWidget* toolbarButton);

    void switchToDefaultUI();
    void switchToErrorUI();
    void switchToProgressUI();
    void switchToSuccessUI();
    void finishConnection();
    void handleError(const QString& message);
    void handleSuccess();
    // The send button's action.
    void sendFeedback();
    void sendFeedbackWithURLConnection();
    void validate();

    // The form body, in field order (without sending).
    QByteArray formBody() const;

    // How long the post may stay silent (15 s unless a test shortens it).
    void setTimeoutMilliseconds(int milliseconds) { m_timeoutMilliseconds = milliseconds; }
    bool isSending() const { return m_connection != nullptr; }

    platform::ui::Popover& popover() { return m_popover; }
    DLFeedbackTextView* messageTextView() const { return m_messageTextView; }
    QLineEdit* emailTextField() const { return m_emailTextField; }
    QCheckBox* documentCheckbox() const { return m_documentCheckbox; }
    QCheckBox* screenshotCheckbox() const { return m_screenshotCheckbox; }
    DLFeedbackImageView* screenshotImageView() const { return m_screenshotImageView; }
    DLFeedbackImageView* documentImageView() const { return m_documentImageView; }
    QPushButton* sendButton() const { return m_sendButton; }
    QLabel* statusLabel() const { return m_statusLabel; }
    QProgressBar* progressIndicator() const { return m_progressIndicator; }
    QWidget* formView() const { return m_formView; }
    QWidget* successView() const { return m_successView; }

private:
    void connectionFinished();

    std::weak_ptr<DLDocument> m_document;
    platform::ui::Popover m_popover;
    QWidget* m_formView = nullptr;
    QWidget* m_successView = nullptr;
    DLFeedbackTextView* m_messageTextView = nullptr;
    QLineEdit* m_emailTextField = nullptr;
    QCheckBox* m_documentCheckbox = nullptr;
    QCheckBox* m_screenshotCheckbox = nullptr;
    DLFeedbackImageView* m_screenshotImageView = nullptr;
    DLFeedbackImageView* m_documentImageView = nullptr;
    QPushButton* m_sendButton = nullptr;
    QLabel* m_statusLabel = nullptr;
    QProgressBar* m_progressIndicator = nullptr;
    QPointer<QWidget> m_toolbarButton;

    QNetworkAccessManager* m_network = nullptr;
    // The running post (as its QObject: no network headers here).
    QPointer<QObject> m_connection;
    QNetworkReply* connection() const;
    QByteArray m_receivedData;
    int m_timeoutMilliseconds = 15000;
};
