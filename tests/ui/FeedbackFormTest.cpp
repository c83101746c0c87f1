// The feedback form posting to a scripted server on 127.0.0.1: the fields in
// order, the attachments, validation, the remembered address and every
// failure the popover reports.

#include "app/DLAppDelegate.h"
#include "model/document/DLDocument.h"
#include "model/document/DLDocumentArchive.h"
#include "model/document/DLFileTypes.h"
#include "foundation/ServiceAddress.h"
#include "platform/Pasteboard.h"
#include "platform/Services.h"
#include "platform/UserDefaults.h"
#include "platform/ui/FilePanels.h"
#include "support/ScriptedServer.h"
#include "support/TestSupport.h"
#include "ui/foundation/DLFeedbackViewController.h"
#include "ui/foundation/DLFeedbackViews.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QToolButton>
#include <QVBoxLayout>

#include <optional>

#include <gtest/gtest.h>

namespace {

using testsupport::ScriptedServer;

// Gives each test a shown window with a button to open the form from, its own defaults in a
// temporary directory and an executor that runs queued work only when told to. A test stores the
// server's address, opens the form, fills it in and calls send, then decodes the body the server
// received with fields, names and value. SetUp has to run before openForm, because the form is
// shown from the button created there.
class FeedbackFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The standard defaults are replaced for the test, so the service address and the
        // remembered email address are read from and written to this object. The registered
        // defaults are added only after the replacement.
        defaults = std::make_shared<platform::UserDefaults>(dir.filePath(QStringLiteral("defaults.cbor")));
        platform::UserDefaults::setStandardUserDefaults(defaults);
        DLAppDelegate::registerDefaults(*defaults);
        window.resize(400, 300);
        auto* layout = new QVBoxLayout(&window);
        button = new QToolButton(&window);
        button->setText(QStringLiteral("Feedback"));
        button->setCheckable(true);
        layout->addWidget(button);
        window.show();
    }
    void TearDown() override
    {
        // Puts fresh defaults in place of this test's, so values it stored, such as the email
        // address, are not seen by code that runs afterwards.
        platform::UserDefaults::setStandardUserDefaults(
            std::make_shared<platform::UserDefaults>(dir.filePath(QStringLiteral("after.cbor"))));
    }
    std::unique_ptr<DLFeedbackViewController> openForm(const std::shared_ptr<DLDocument>& document)
    {
        auto form = std::make_unique<DLFeedbackViewController>(document);
        form->showFeedbackForm(button);
        return form;
    }
    // Stores the address as a string. The tests that need a server call this before opening the
    // form.
    void setAddress(const QUrl& url) { defaults->setObject(platform::Value(url.toString()), DLFeedbackAddressKey); }
    // Sends and waits until the post has ended.
    void send(DLFeedbackViewController& form)
    {
        // sendFeedback only starts the work. The executor is manual, so queued steps wait for
        // runPending; after that the network answer arrives while waitUntil watches isSending.
        // ASSERT_TRUE needs a function that returns void.
        form.sendFeedback();
        executor->runPending(0);
        ASSERT_TRUE(testsupport::waitUntil([&] { return !form.isSending(); }));
    }
    // The form's fields as (name, decoded value), in order.
    static std::vector<std::pair<QString, QString>> fields(const QByteArray& body)
    {
        std::vector<std::pair<QString, QString>> result;
        // Splitting at the ampersand before decoding is sound because an ampersand inside a value
        // travels as %26. Only the first equals sign of a pair separates the name from the value.
        for (const QByteArray& pair : body.split('&')) {
            const qsizetype equals = pair.indexOf('=');
            QByteArray value = pair.mid(equals + 1);
            // Has to come before the percent decoding: a bare plus stands for a space, while a
            // real plus is sent as %2B. "a+b%2Bc" becomes "a b%2Bc" and then "a b+c"; in the other
            // order both would end as spaces.
            value.replace('+', ' ');
            result.emplace_back(QString::fromUtf8(pair.left(equals)), QString::fromUtf8(QByteArray::fromPercentEncoding(value)));
        }
        return result;
    }
    static QStringList names(const std::vector<std::pair<QString, QString>>& fields)
    {
        QStringList list;
        for (const auto& field : fields)
            list << field.first;
        return list;
    }
    // Returns the first field of that name. The marker for a missing field keeps it apart from one
    // that was posted empty, as email is when the user leaves it blank.
    static QString value(const std::vector<std::pair<QString, QString>>& fields, const QString& name)
    {
        for (const auto& field : fields)
            if (field.first == name)
                return field.second;
        return QStringLiteral("<missing>");
    }

    QTemporaryDir dir;
    std::shared_ptr<platform::UserDefaults> defaults;
    std::shared_ptr<platform::ManualExecutor> executor = std::make_shared<platform::ManualExecutor>();
    // Uses the executor declared above it, and members are initialised in the order of their
    // declaration, so the two must not change places.
    platform::ServicesScope services{platform::Services{{}, {}, {}, executor, {}, {}}};
    QWidget window;
    QToolButton* button = nullptr;
};

} // namespace

TEST_F(FeedbackFormTest, SendsTheFieldsInOrderAndShowsSuccess)
{
    ScriptedServer server;
    setAddress(server.url());
    auto document = DLDocument::document();
    auto form = openForm(document);
    EXPECT_FALSE(button->isChecked());
    EXPECT_TRUE(form->popover().isShown());
    EXPECT_EQ(form->size(), QSize(349, 422));
    // Untitled: no document to attach; both boxes start off.
    EXPECT_FALSE(form->documentCheckbox()->isEnabled());
    EXPECT_FALSE(form->documentCheckbox()->isChecked());
    EXPECT_FALSE(form->screenshotCheckbox()->isChecked());
    EXPECT_FALSE(form->sendButton()->isEnabled());
    // The ampersand, equals and percent signs, the umlaut and the line break would each damage a
    // form body that was not encoded. The text must come back unchanged after decoding.
    form->messageTextView()->setPlainText(QStringLiteral("Lines & spaces = 100% ü\nsecond"));
    EXPECT_TRUE(form->sendButton()->isEnabled());
    send(*form);
    ASSERT_EQ(server.requests().size(), 1u);
    const testsupport::ScriptedRequest& request = server.requests()[0];
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.headers.at("content-type"), "application/x-www-form-urlencoded");
    const auto posted = fields(request.body);
    // The complete list is compared, which checks the order and also that no attachment field is
    // present while both boxes are off.
    EXPECT_EQ(names(posted), (QStringList{"product", "platform", "email", "message", "id", "target", "version"}));
    EXPECT_EQ(value(posted, QStringLiteral("email")), QString());
    EXPECT_EQ(value(posted, QStringLiteral("message")), QStringLiteral("Lines & spaces = 100% ü\nsecond"));
    EXPECT_EQ(value(posted, QStringLiteral("product")), QStringLiteral("com.norvane.drawlume3"));
    // Success: the success view, the form cleared.
    EXPECT_TRUE(form->successView()->isVisibleTo(form.get()));
    EXPECT_FALSE(form->formView()->isVisibleTo(form.get()));
    // The message is emptied after success, and with no message the send button is off again.
    EXPECT_TRUE(form->messageTextView()->toPlainText().isEmpty());
    EXPECT_FALSE(form->sendButton()->isEnabled());
}

TEST_F(FeedbackFormTest, InputErrorsKeepTheFormAndSendNothing)
{
    ScriptedServer server;
    setAddress(server.url());
    auto form = openForm(DLDocument::document());
    // Called directly, because the button is disabled while the message is empty. The method has
    // to check the input for itself.
    form->sendFeedback();
    EXPECT_EQ(form->statusLabel()->text(), QStringLiteral("Please enter your feedback."));
    // With a message present the first check passes, so the next attempt gets as far as the email
    // address.
    form->messageTextView()->setPlainText(QStringLiteral("hi"));
    form->emailTextField()->setText(QStringLiteral("not an address"));
    form->sendFeedback();
    EXPECT_EQ(form->statusLabel()->text(), QStringLiteral("Please enter a valid email address."));
    EXPECT_EQ(form->sendButton()->text(), QStringLiteral("Try Sending Again"));
    // The form is 20 higher than the 422 it has when it opens, now that it shows an error.
    EXPECT_EQ(form->size(), QSize(349, 442));
    // Runs whatever may have been queued and lets the event loop turn, so a post started by
    // mistake would have its chance to reach the server before the connections are counted.
    executor->runPending(0);
    QCoreApplication::processEvents();
    EXPECT_EQ(server.connectionCount(), 0);
}

TEST_F(FeedbackFormTest, TheSentAddressIsOfferedNextTime)
{
    ScriptedServer server;
    setAddress(server.url());
    {
        // The form lives only inside this block, so the next one cannot take the address from it
        // and has to find it in the defaults.
        auto form = openForm(DLDocument::document());
        form->messageTextView()->setPlainText(QStringLiteral("hi"));
        form->emailTextField()->setText(QStringLiteral("someone@example.org"));
        send(*form);
        EXPECT_EQ(value(fields(server.requests().at(0).body), QStringLiteral("email")), QStringLiteral("someone@example.org"));
    }
    auto again = openForm(DLDocument::document());
    EXPECT_EQ(again->emailTextField()->text(), QStringLiteral("someone@example.org"));
    // A stored value that is no address is not offered.
    defaults->setObject(platform::Value(QStringLiteral("junk")), QStringLiteral("userEmailAddress"));
    auto third = openForm(DLDocument::document());
    EXPECT_TRUE(third->emailTextField()->text().isEmpty());
}

TEST_F(FeedbackFormTest, FailuresShowTheirMessageAndTryAgain)
{
    const struct {
        const char* what;
        // With a step the server plays that answer. Without one the outcome depends on
        // withAddress: true posts to a closed port, false leaves the form with no address at all.
        // Their two messages differ only in the final full stop, which tells the paths apart.
        std::optional<ScriptedServer::Step> step;  // none: the port is closed
        bool withAddress;
        QString message;
    } cases[] = {
        {"silent", ScriptedServer::Step{ScriptedServer::Answer::Silent}, true,
         QStringLiteral("Connection timed out, please try again in a few minutes.")},
        {"closed port", std::nullopt, true, QStringLiteral("Internet Connection Failed")},
        {"dropped", ScriptedServer::Step{ScriptedServer::Answer::Drop}, true, QStringLiteral("Internet Connection Lost")},
        {"error status", ScriptedServer::Step{ScriptedServer::Answer::Status, 503, "busy"}, true,
         QStringLiteral("The feedback service answered with status 503, please try again later.")},
        {"no address", std::nullopt, false, QStringLiteral("Internet Connection Failed.")},
    };
    for (const auto& c : cases) {
        ScriptedServer server;
        // Every request gets the step: the network library sends a post
        // again once when its connection drops before an answer.
        for (int i = 0; i < 3 && c.step; ++i)
            server.addStep(*c.step);
        // The server is closed before the form posts, so the stored address leads to a port where
        // nobody listens.
        if (!c.step)
            server.close();
        if (c.withAddress)
            setAddress(server.url());
        else
            defaults->setObject(platform::Value(), DLFeedbackAddressKey);
        // Created before the form, so it also catches what is logged while the form opens and
        // sends. Each failure has to leave at least one line.
        testsupport::LogCapture log;
        auto form = openForm(DLDocument::document());
        // The silent server never answers, so the post ends only through this timeout. A short one
        // keeps the case within the time that send waits.
        form->setTimeoutMilliseconds(400);
        form->messageTextView()->setPlainText(QStringLiteral("hi"));
        send(*form);
        EXPECT_EQ(form->statusLabel()->text(), c.message) << c.what;
        EXPECT_EQ(form->sendButton()->text(), QStringLiteral("Try Sending Again")) << c.what;
        EXPECT_TRUE(form->sendButton()->isVisibleTo(form.get())) << c.what;
        EXPECT_FALSE(form->successView()->isVisibleTo(form.get())) << c.what;
        // Unlike after a success, the message stays in place, so the user can send it again
        // without retyping.
        EXPECT_EQ(form->messageTextView()->toPlainText(), QStringLiteral("hi")) << c.what;
        EXPECT_FALSE(log.lines.isEmpty()) << c.what;
    }
}

TEST_F(FeedbackFormTest, AttachmentsGoOutOnlyWhenIncluded)
{
    ScriptedServer server;
    setAddress(server.url());
    auto document = DLDocument::document();
    // A saved document is a directory here, and the content file inside it is what gets attached.
    // The directory and file have to exist, and the document has to point at them, before the form
    // opens.
    const QString package = dir.filePath(QStringLiteral("Saved.drawlume"));
    ASSERT_TRUE(QDir().mkpath(package));
    QFile content(QDir(package).filePath(kDLPackageContentFileName));
    ASSERT_TRUE(content.open(QIODevice::WriteOnly));
    content.write("package content");
    // Closing writes out the buffered bytes, so the form reads the complete content.
    content.close();
    document->setFileURL(QUrl::fromLocalFile(package));
    auto form = openForm(document);
    // The window was grabbed into a screenshot file; the package's content stands for the document.
    const QString screenshot = form->screenshotImageView()->url().toLocalFile();
    EXPECT_TRUE(screenshot.endsWith(QStringLiteral("/screenshot.png")));
    EXPECT_FALSE(QImage(screenshot).isNull());
    EXPECT_TRUE(form->documentCheckbox()->isEnabled());
    EXPECT_FALSE(form->documentCheckbox()->isChecked());
    EXPECT_EQ(form->documentImageView()->url().toLocalFile(), content.fileName());
    form->messageTextView()->setPlainText(QStringLiteral("with files"));
    // Both files are available by now, yet the body leaves them out while their boxes are off. The
    // body is built here without sending anything.
    EXPECT_FALSE(names(fields(form->formBody())).contains(QStringLiteral("screenshot")));
    form->screenshotCheckbox()->setChecked(true);
    form->documentCheckbox()->setChecked(true);
    send(*form);
    ASSERT_EQ(server.requests().size(), 1u);
    const auto posted = fields(server.requests()[0].body);
    // The attachments follow the seven ordinary fields, the screenshot before the document,
    // although nothing else in the body changes.
    EXPECT_EQ(names(posted), (QStringList{"product", "platform", "email", "message", "id", "target", "version",
                                          "screenshot", "document"}));
    QFile shot(screenshot);
    ASSERT_TRUE(shot.open(QIODevice::ReadOnly));
    // Attachments travel as Base64, whose alphabet contains the plus sign. It has to be
    // percent-encoded in the body, or the decoding in fields would turn it into a space and the
    // bytes would differ.
    EXPECT_EQ(QByteArray::fromBase64(value(posted, QStringLiteral("screenshot")).toLatin1()), shot.readAll());
    EXPECT_EQ(QByteArray::fromBase64(value(posted, QStringLiteral("document")).toLatin1()), QByteArray("package content"));
}

TEST_F(FeedbackFormTest, AttachmentWellsTakeConformingFiles)
{
    const QString png = dir.filePath(QStringLiteral("picture.png"));
    QImage image(8, 8, QImage::Format_ARGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(png));
    const QString text = dir.filePath(QStringLiteral("notes.txt"));
    // Opening for writing is enough to create the file; its content stays empty.
    QFile(text).open(QIODevice::WriteOnly);

    DLFeedbackImageView well;
    QCheckBox include;
    well.setAcceptedType(QStringLiteral("public.image"));
    well.setIncludeCheckbox(&include);
    EXPECT_TRUE(well.acceptsFile(png));
    EXPECT_FALSE(well.acceptsFile(text));

    platform::Pasteboard::general().setFilePaths({text});
    // A refused paste must leave the include box alone, while the accepted one further down
    // switches it on.
    EXPECT_FALSE(well.paste());
    EXPECT_FALSE(include.isChecked());
    platform::Pasteboard::general().setFilePaths({png});
    EXPECT_TRUE(well.paste());
    EXPECT_EQ(well.url().toLocalFile(), png);
    EXPECT_TRUE(include.isChecked());
    EXPECT_EQ(include.text(), QStringLiteral("Include Image"));
    EXPECT_EQ(well.toolTip(), QStringLiteral("picture.png"));

    // Drops: a conforming file offered for copying.
    const struct {
        // The outcome needs both a conforming file and copying among the offered actions. The
        // picture offered only for moving is refused, and the same picture offered for copying or
        // moving is taken.
        QString path;
        Qt::DropActions actions;
        bool accepted;
    } drops[] = {
        {text, Qt::CopyAction, false},
        {png, Qt::MoveAction, false},
        {png, Qt::CopyAction | Qt::MoveAction, true},
    };
    for (const auto& d : drops) {
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(d.path)});
        QDragEnterEvent enter(QPoint(1, 1), d.actions, &mime, Qt::LeftButton, Qt::NoModifier);
        // Starts from refused, so an accepted event can only be the doing of the well.
        enter.setAccepted(false);
        QCoreApplication::sendEvent(&well, &enter);
        EXPECT_EQ(enter.isAccepted(), d.accepted) << d.path.toStdString() << int(d.actions);
    }
    // Clears what the paste left behind; otherwise the checks after the drop would pass even if
    // the drop did nothing.
    include.setChecked(false);
    well.setUrl({});
    QMimeData dropped;
    dropped.setUrls({QUrl::fromLocalFile(png)});
    QDropEvent drop(QPointF(1, 1), Qt::CopyAction, &dropped, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&well, &drop);
    EXPECT_EQ(well.url().toLocalFile(), png);
    EXPECT_TRUE(include.isChecked());

    // The file dialog offers the accepted type and takes the chosen file.
    auto panels = std::make_shared<platform::ui::ScriptedFilePanels>();
    // While the scope lasts, the scripted panels answer in place of a real dialog. The answer has
    // to be scripted before the dialog is requested.
    platform::ui::FilePanelsScope scope(panels);
    include.setChecked(false);
    panels->scriptOpen({platform::ui::ModalResponseCode::OK, {QUrl::fromLocalFile(png)}});
    well.openImageWithDialog();
    ASSERT_EQ(panels->openRequests().size(), 1u);
    EXPECT_FALSE(panels->openRequests()[0].allowsMultipleSelection);
    EXPECT_TRUE(panels->openRequests()[0].allowedTypes.at(0).extensions.contains(QStringLiteral("png")));
    EXPECT_TRUE(include.isChecked());

    // The preview window toggles.
    EXPECT_EQ(well.previewPanel(), nullptr);
    // The panel exists only while it is open: the first call creates it, and after the second the
    // pointer is null again.
    well.togglePreviewPanel();
    EXPECT_NE(well.previewPanel(), nullptr);
    well.togglePreviewPanel();
    EXPECT_EQ(well.previewPanel(), nullptr);
}
