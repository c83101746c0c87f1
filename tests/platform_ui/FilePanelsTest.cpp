// The open panel of the file panels as the program runs it (the Qt dialog,
// driven while it is modal): a document saved as a package, a folder, is
// chosen when it is named and confirmed or double-clicked, where the
// dialog used to go into it; plain files and other folders stay as they were.
#include "platform/ui/FilePanels.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QListView>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace platform::ui;

namespace {

// A file with these bytes at the path, for the panels to find.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray contentsOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The open panel's options of File > Open: documents (a package among them)
// and the files it imports, several at once.
OpenPanelOptions openOptions()
{
    OpenPanelOptions options;
    options.allowsMultipleSelection = true;
    options.allowedTypes = {{QStringLiteral("com.norvane.drawlume"), QStringLiteral("Drawlume document"),
                             {QStringLiteral("drawlume")}},
                            {QStringLiteral("public.svg-image"), QStringLiteral("SVG"), {QStringLiteral("svg")}}};
    options.packageExtensions = {QStringLiteral("drawlume")};
    return options;
}

// File > Import's: the same files without documents, so no packages.
OpenPanelOptions importOptions()
{
    OpenPanelOptions options = openOptions();
    options.allowedTypes.erase(options.allowedTypes.begin());
    options.packageExtensions.clear();
    return options;
}

struct PanelRun {
    OpenPanelResult result;
    QString leftIn;         // the folder the dialog was in when it was still open afterwards
    bool ownDialog = false; // the program's own dialog rather than the platform's
};

// Runs the open panel, doing `act` on its dialog once it is shown; a
// dialog still open afterwards is cancelled.
PanelRun runOpenPanelDoing(const OpenPanelOptions& options, const std::function<void(QFileDialog&)>& act)
{
    PanelRun run;
    QTimer::singleShot(0, [act, &run] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        run.ownDialog = dialog->testOption(QFileDialog::DontUseNativeDialog);
        act(*dialog);
        if (dialog->isVisible()) {
            run.leftIn = dialog->directory().absolutePath();
            QTimer::singleShot(0, dialog, [dialog] { dialog->reject(); });
        }
    });
    DialogFilePanels panels;
    run.result = panels.runOpenPanel(options, nullptr);
    return run;
}

// Activates the row of `path` in the dialog's list, as a double click on it does.
void activateRow(QFileDialog& dialog, const QString& path)
{
    auto* view = dialog.findChild<QListView*>(QStringLiteral("listView"));
    ASSERT_NE(view, nullptr);
    auto* model = qobject_cast<QFileSystemModel*>(view->model());
    ASSERT_NE(model, nullptr);
    const QModelIndex index = model->index(path);
    ASSERT_TRUE(index.isValid()) << path.toStdString();
    emit view->activated(index);
}

// Selects the rows of `paths` in the dialog's list, as a click with Ctrl held does.
void selectRows(QFileDialog& dialog, const QStringList& paths)
{
    auto* view = dialog.findChild<QListView*>(QStringLiteral("listView"));
    ASSERT_NE(view, nullptr);
    auto* model = qobject_cast<QFileSystemModel*>(view->model());
    ASSERT_NE(model, nullptr);
    view->selectionModel()->clear();
    for (const QString& path : paths)
        view->selectionModel()->select(model->index(path), QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

std::string canonical(const QString& path)
{
    return QFileInfo(path).canonicalFilePath().toStdString();
}

// Answers the next message box (its text kept in `asked`) with its
// destructive button or the other one, looking for it a bounded number of times.
void answerQuestion(const std::shared_ptr<QString>& asked, bool destructive, int triesLeft)
{
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) {
        if (triesLeft > 0)
            QTimer::singleShot(10, [asked, destructive, triesLeft] { answerQuestion(asked, destructive, triesLeft - 1); });
        return;
    }
    *asked = box->text();
    for (QAbstractButton* button : box->buttons())
        if (destructive == (box->buttonRole(button) == QMessageBox::DestructiveRole)) {
            button->click();
            return;
        }
}

} // namespace

TEST(FilePanels, ADocumentPackageIsChosenNotEntered)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString package = dir.filePath(QStringLiteral("Logo.drawlume"));
    ASSERT_TRUE(QDir().mkpath(package + QStringLiteral("/QuickLook")));
    const QString otherPackage = dir.filePath(QStringLiteral("Icon.drawlume"));
    ASSERT_TRUE(QDir().mkpath(otherPackage));
    const QString folder = dir.filePath(QStringLiteral("Assets"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // A folder named like an importable file is no document.
    const QString svgFolder = dir.filePath(QStringLiteral("icons.svg"));
    ASSERT_TRUE(QDir().mkpath(svgFolder));
    const QString drawing = dir.filePath(QStringLiteral("drawing.svg"));
    ASSERT_TRUE(writeFile(drawing, "<svg/>"));

    const auto confirm = [&](const QStringList& paths) {
        return [&dir, paths](QFileDialog& d) {
            d.setDirectory(dir.path());
            if (paths.size() == 1)
                d.selectFile(paths.front());
            else
                selectRows(d, paths);
            QMetaObject::invokeMethod(&d, "accept");
        };
    };
    const auto doubleClick = [&](const QString& path) {
        return [&dir, path](QFileDialog& d) {
            d.setDirectory(dir.path());
            activateRow(d, path);
        };
    };
    struct Case {
        const char* what;
        OpenPanelOptions options;
        std::function<void(QFileDialog&)> act;
        QStringList chosen;  // empty: the dialog stays open (then cancelled)
        QString enteredFolder; // where it stays
    };
    const Case cases[] = {
        {"a package named and confirmed", openOptions(), confirm({package}), {package}, {}},
        {"a package double-clicked", openOptions(), doubleClick(package), {package}, {}},
        {"two packages selected", openOptions(), confirm({package, otherPackage}), {package, otherPackage}, {}},
        {"a package and a file selected", openOptions(), confirm({drawing, package}), {drawing, package}, {}},
        {"a plain file", openOptions(), confirm({drawing}), {drawing}, {}},
        {"an ordinary folder is gone into", openOptions(), confirm({folder}), {}, folder},
        {"a package beside an ordinary folder: the folder is gone into", openOptions(),
         confirm({folder, package}), {}, folder},
        {"a folder named like an SVG file is gone into", openOptions(), doubleClick(svgFolder), {}, svgFolder},
        {"importing, a package is a folder like any other", importOptions(), confirm({package}), {}, package},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const PanelRun run = runOpenPanelDoing(c.options, c.act);
        // The platform's dialog (a sandbox's portal) is kept where no package can be chosen.
        EXPECT_EQ(run.ownDialog, !c.options.packageExtensions.isEmpty());
        if (c.chosen.isEmpty()) {
            EXPECT_NE(run.result.response, ModalResponseCode::OK);
            EXPECT_EQ(canonical(run.leftIn), canonical(c.enteredFolder));
            continue;
        }
        EXPECT_EQ(run.result.response, ModalResponseCode::OK);
        std::vector<std::string> chosen;
        for (const QUrl& url : run.result.urls)
            chosen.push_back(canonical(url.toLocalFile()));
        std::vector<std::string> expected;
        for (const QString& path : c.chosen)
            expected.push_back(canonical(path));
        std::sort(chosen.begin(), chosen.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(chosen, expected);
    }
}

// The folder a dialog was last in is where the next one starts (Save As of
// an untitled document names none): after a package is double-clicked that
// is the folder holding it, never the package, where a document saved would
// be lost at the package's next save.
TEST(FilePanels, AfterAPackageIsDoubleClickedTheNextDialogStartsBesideIt)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString package = dir.filePath(QStringLiteral("Logo.drawlume"));
    ASSERT_TRUE(QDir().mkpath(package));

    const PanelRun run = runOpenPanelDoing(openOptions(), [&](QFileDialog& d) {
        d.setDirectory(dir.path());
        activateRow(d, package);
    });
    ASSERT_EQ(run.result.response, ModalResponseCode::OK);
    ASSERT_EQ(run.result.urls.size(), 1u);
    EXPECT_EQ(canonical(run.result.urls.front().toLocalFile()), canonical(package));
    EXPECT_EQ(canonical(QFileDialog().directory().absolutePath()), canonical(dir.path()));
}

// The save panel of Save As: the document is written under the name typed
// with the document extension added, so that name, not the one typed, is
// the one whose replacing is asked, and a package named in full is a
// document to replace, not a folder to go into.
TEST(FilePanels, SavingOverAnExistingDocumentAsksFirst)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString flat = dir.filePath(QStringLiteral("Logo.drawlume"));
    ASSERT_TRUE(writeFile(flat, "kept"));
    const QString package = dir.filePath(QStringLiteral("Icon.drawlume"));
    ASSERT_TRUE(QDir().mkpath(package + QStringLiteral("/QuickLook")));
    const QString folder = dir.filePath(QStringLiteral("Assets"));
    ASSERT_TRUE(QDir().mkpath(folder));

    SavePanelOptions options;
    options.allowedTypes = {{QStringLiteral("com.norvane.drawlume"), QStringLiteral("Drawlume document"),
                             {QStringLiteral("drawlume")}}};
    options.directory = QUrl::fromLocalFile(dir.path());

    enum class Answer { None, Replace, Cancel };
    struct Case {
        const char* what;
        const char* typed;
        Answer answer;      // None: no question is expected
        QString written;    // empty: the dialog stays open (then cancelled)
        QString leftIn;     // where it stays
    };
    const Case cases[] = {
        {"a name whose document exists, replaced", "Logo", Answer::Replace, flat, {}},
        {"a name whose document exists, not replaced", "Logo", Answer::Cancel, {}, dir.path()},
        {"a package's name without its extension", "Icon", Answer::Replace, package, {}},
        {"a package named in full is replaced, not gone into", "Icon.drawlume", Answer::Replace, package, {}},
        {"a package named in full, not replaced", "Icon.drawlume", Answer::Cancel, {}, dir.path()},
        {"a new name is not asked about", "Fresh", Answer::None, dir.filePath(QStringLiteral("Fresh.drawlume")), {}},
        {"an ordinary folder is gone into", "Assets", Answer::None, {}, folder},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto asked = std::make_shared<QString>();
        QString leftIn;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            dialog->setDirectory(dir.path());
            dialog->selectFile(QString::fromUtf8(c.typed));
            // The question is modal inside the dialog's accept: it is answered
            // from the event loop it runs.
            if (c.answer != Answer::None)
                answerQuestion(asked, c.answer == Answer::Replace, 100);
            QMetaObject::invokeMethod(dialog, "accept");
            if (dialog->isVisible()) {
                leftIn = dialog->directory().absolutePath();
                QTimer::singleShot(0, dialog, [dialog] { dialog->reject(); });
            }
        });
        DialogFilePanels panels;
        const SavePanelResult result = panels.runSavePanel(options, nullptr);
        if (c.answer == Answer::None)
            EXPECT_TRUE(asked->isEmpty()) << asked->toStdString();
        else
            EXPECT_TRUE(asked->contains(QFileInfo(QString::fromUtf8(c.typed)).completeBaseName()
                                        + QStringLiteral(".drawlume")))
                << asked->toStdString();
        if (c.written.isEmpty()) {
            EXPECT_NE(result.response, ModalResponseCode::OK);
            EXPECT_EQ(canonical(leftIn), canonical(c.leftIn));
            continue;
        }
        EXPECT_EQ(result.response, ModalResponseCode::OK);
        EXPECT_EQ(QFileInfo(result.url.toLocalFile()).absoluteFilePath(), QFileInfo(c.written).absoluteFilePath());
        EXPECT_EQ(result.type, QStringLiteral("com.norvane.drawlume"));
    }
    // Nothing was written by the panel itself.
    EXPECT_EQ(contentsOf(flat), QByteArray("kept"));
}

// The save panel is always the program's own dialog, so the question about
// the name written is asked in a dialog still open to go back to, and it is
// the only question: a file named as typed, under which nothing is written,
// is not asked about. A folder is a document to replace only when it ends in
// one of the types' extensions; with a type without one, or no types, a
// folder named is gone into.
TEST(FilePanels, SavePanelAsksOnlyAboutTheDocumentWritten)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString picture = dir.filePath(QStringLiteral("notes.png"));
    ASSERT_TRUE(writeFile(picture, "kept"));
    const QString folder = dir.filePath(QStringLiteral("Assets"));
    ASSERT_TRUE(QDir().mkpath(folder));

    const std::vector<FilePanelType> document = {
        {QStringLiteral("com.norvane.drawlume"), QStringLiteral("Drawlume document"), {QStringLiteral("drawlume")}}};
    const std::vector<FilePanelType> withoutExtension = {
        {QStringLiteral("public.data"), QStringLiteral("Data"), {}}};
    struct Case {
        const char* what;
        std::vector<FilePanelType> types;
        const char* typed;
        bool asked;      // a question comes (and is cancelled)
        QString written; // empty: the dialog stays open (then cancelled)
        QString leftIn;  // where it stays
    };
    const Case cases[] = {
        {"a file named as typed is not what is written", document, "notes.png", false,
         dir.filePath(QStringLiteral("notes.png.drawlume")), {}},
        {"a folder with a type without an extension is gone into", withoutExtension, "Assets", false, {}, folder},
        {"a folder without types is gone into", {}, "Assets", false, {}, folder},
        {"a file without types is asked about", {}, "notes.png", true, {}, dir.path()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SavePanelOptions options;
        options.allowedTypes = c.types;
        options.directory = QUrl::fromLocalFile(dir.path());
        const auto asked = std::make_shared<QString>();
        QString leftIn;
        bool ownDialog = false;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            ownDialog = dialog->testOption(QFileDialog::DontUseNativeDialog);
            dialog->setDirectory(dir.path());
            dialog->selectFile(QString::fromUtf8(c.typed));
            // A question, asked or not, is cancelled from the event loop it
            // runs; the timer goes with the dialog when none comes.
            QTimer::singleShot(0, dialog, [asked] { answerQuestion(asked, false, 0); });
            QMetaObject::invokeMethod(dialog, "accept");
            if (dialog->isVisible()) {
                leftIn = dialog->directory().absolutePath();
                QTimer::singleShot(0, dialog, [dialog] { dialog->reject(); });
            }
        });
        DialogFilePanels panels;
        const SavePanelResult result = panels.runSavePanel(options, nullptr);
        EXPECT_TRUE(ownDialog);
        EXPECT_EQ(!asked->isEmpty(), c.asked) << asked->toStdString();
        if (c.written.isEmpty()) {
            EXPECT_NE(result.response, ModalResponseCode::OK);
            EXPECT_EQ(canonical(leftIn), canonical(c.leftIn));
            continue;
        }
        EXPECT_EQ(result.response, ModalResponseCode::OK);
        EXPECT_EQ(QFileInfo(result.url.toLocalFile()).absoluteFilePath(), QFileInfo(c.written).absoluteFilePath());
    }
    EXPECT_EQ(contentsOf(picture), QByteArray("kept"));
}
