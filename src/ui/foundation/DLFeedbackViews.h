#pragma once
// The two views of the feedback form: the message view with its placeholder,
// and an attachment well that previews, accepts drops and pastes, and opens
// a file dialog.

#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTimer>
#include <QUrl>

// The message: Tab and Shift-Tab move the focus instead of inserting a tab;
// while empty it shows "Please, tell us what we can do better.".
class DLFeedbackTextView : public QPlainTextEdit {
public:
    static inline const QString placeholder = QStringLiteral("Please, tell us what we can do better.");
    explicit DLFeedbackTextView(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

// An attachment: the file at `url`, of a type conforming to `acceptedType`.
// A single click toggles the preview window (after the double-click interval),
// a double click opens the file dialog, Space toggles the preview. Files
// dropped or pasted that conform become the attachment and turn the include
// check box on.
class DLFeedbackImageView : public QLabel {
public:
    explicit DLFeedbackImageView(QWidget* parent = nullptr);
    ~DLFeedbackImageView() override;

    const QUrl& url() const { return m_url; }
    // For "public.image" the file is shown as the view's picture and the
    // include box titled "Include Image"; the tool tip is the file's name.
    void setUrl(const QUrl& url);
    const QString& acceptedType() const { return m_acceptedType; }
    void setAcceptedType(const QString& type) { m_acceptedType = type; }
    QCheckBox* includeCheckbox() const { return m_includeCheckbox; }
    void setIncludeCheckbox(QCheckBox* checkbox) { m_includeCheckbox = checkbox; }
    bool canPreviewContent() const { return m_canPreviewContent; }
    void setCanPreviewContent(bool can) { m_canPreviewContent = can; }

    // Whether the local file's type conforms to the accepted type.
    bool acceptsFile(const QString& path) const;
    // Shows or hides the preview window of the attachment.
    void togglePreviewPanel();
    // The preview window while it shows this view's file, else null.
    QWidget* previewPanel() const;
    // The file dialog: the chosen file becomes the attachment, included.
    void openImageWithDialog();
    // Takes the first file of the general pasteboard when it conforms;
    // answers whether it did.
    bool paste();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void takeFile(const QString& path);

    QUrl m_url;
    QString m_acceptedType;
    QPointer<QCheckBox> m_includeCheckbox;
    bool m_canPreviewContent = false;
    QTimer m_clickTimer;
};
