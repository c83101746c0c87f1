// The document controller and the document window, with scripted sheets and
// file panels: new, save (package and flat file), edit, revert, open recent,
// closing an edited document, the repeated export and its confirmation, the
// help pages, imports, removal of library items, the menus, Control-click
// forwarding, touch bars, frames and the overlay title geometry.

#include "ui/WindowControllerTestSupport.h"
#include "app/DLAppDelegate.h"
#include "model/document/DLCanvas.h"
#include "model/document/DLCanvasMenuItems.h"
#include "model/document/DLDesk.h"
#include "model/document/DLDocument.h"
#include "model/document/DLDocumentWindowSupport.h"
#include "model/document/DLFileTypes.h"
#include "model/document/DLUndoManager.h"
#include "canvas/DLCanvasView.h"
#include "canvas/DLEditingTextView.h"
#include "export/DLCanvasExporter.h"
#include "foundation/NRVNotificationCenter.h"
#include "import/DLImporter.h"
#include "support/ImporterTestSupport.h"
#include "model/graphics/DLBezier.h"
#include "model/graphics/DLGroup.h"
#include "model/graphics/DLRoundedRectangle.h"
#include "model/library/DLColor.h"
#include "model/library/DLLibrary.h"
#include "platform/BezierPath.h"
#include "platform/Menu.h"
#include "platform/Services.h"
#include "platform/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/Event.h"
#include "platform/ui/EventTracker.h"
#include "platform/ui/FilePanels.h"
#include "platform/ui/MenuAdapter.h"
#include "platform/ui/Sheets.h"
#include "platform/ui/TouchBar.h"
#include "platform/ui/UiServices.h"
#include "ui/DLCanvasCodeSplitView.h"
#include "ui/DLCanvasExportWindowController.h"
#include "ui/DLExportButton.h"
#include "ui/DLCodeSplitView.h"
#include "ui/DLCodeView.h"
#include "ui/chrome/DLTabBarView.h"
#include "ui/chrome/DLTabNameField.h"
#include "ui/chrome/DLTabView.h"

#include "../platform_ui/SendEvents.h"
#include "ui/DLDocumentController.h"
#include "ui/DLDocumentWindow.h"
#include "ui/inspector/DLTextField.h"
#include "Flickstage/DLFlickstageController.h"
#include "Flickstage/DLFlickstageServiceProvider.h"
#include "ui/DesktopApplication.h"
#include "ui/chrome/DLAreaVisibilityController.h"
#include "ui/chrome/DLLibrarySplitView.h"
#include "ui/library/DLLibraryOutlineView.h"
#include "ui/library/DLLibrarySidebarViewController.h"
#include "ui/chrome/DLSplitViewEnabledButton.h"
#include "ui/chrome/DLToolbarButton.h"
#include "ui/chrome/DLProgressWindowController.h"
#include "ui/chrome/DLToolbarView.h"
#include "ui/chrome/DLWindowTitleBarViews.h"
#include "ui/inspector/DLInspectorSplitView.h"
#include "ui/inspector/DLInspectorViewController.h"
#include "ui/render/DLPreviewController.h"
#include "ui/sidebar/DLGroupsOutlineView.h"
#include "ui/sidebar/DLObjectBrowserViewController.h"
#include "platform/ui/PopUpButton.h"
#include "platform/ui/SplitView.h"

#include <QLineEdit>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMimeData>
#include <QStackedWidget>
#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QThread>
#include <QProgressBar>
#include <QtTest/QTest>

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include <optional>

namespace {

using platform::Rect;
using platform::ui::ModalResponseCode::AlertFirstButton;
using platform::ui::ModalResponseCode::AlertSecondButton;
using platform::ui::ModalResponseCode::AlertThirdButton;
using platform::ui::ScriptedSheetPresenter;

// The tests drive a document controller through its public calls and read the result from the
// document, its window, the recorded sheet and panel requests, or files in a temporary folder.
// Answers to sheets and panels are scripted before the call that asks for them. Work that is put
// off runs when a test pumps Qt events or the manual executor, so a check placed before the pump
// sees the state from before that work. The helpers build on each other: an active window, a text
// opened in it for editing, then typing at its end.
class DocumentControllerTest : public WindowControllerTest {
protected:

    // Builds a file URL inside the test's own folder, so names used in one test stand for files of
    // that test. A relative name with folders in it works too, as "s04/doc1.drawlume" does in the
    // recent documents test.
    QUrl fileURL(const QString& name) const { return QUrl::fromLocalFile(m_dir.filePath(name)); }
    // One undoable edit, closed as one step (as an input event would).
    static void rename(const std::shared_ptr<DLDocument>& document, const QString& name)
    {
        // The name of the front canvas serves as a marker of the document's state. Ending the
        // automatic grouping closes the open undo group at once, so two renames in a row are two
        // steps and a single undo takes back just the second.
        document->allCanvases().front()->setName(name);
        document->undoManager().endAutomaticGrouping();
    }
    static QString firstCanvasName(const DLDocument& document) { return document.allCanvases().front()->name(); }
    void scriptSaveAs(const QString& name, const QString& type)
    {
        // Queues one confirmed answer for the save panel, so it has to come before the save that
        // will ask. A document that already has a file is saved without a panel, and the answer
        // would then stay queued for the next one that opens.
        panels->scriptSave({platform::ui::ModalResponseCode::OK, fileURL(name), type});
    }
    // A new untitled document whose window is shown and active, as a user
    // sees it before typing.
    std::pair<std::shared_ptr<DLDocument>, DLDocumentWindow*> openActiveUntitledDocument()
    {
        // The controller creates the window together with the document. Asking for activation goes
        // to the window system and may take effect later, while QApplication::setActiveWindow
        // changes Qt's own idea of the active window at once. The tests on keyboard focus and
        // shortcuts depend on that second call.
        auto document = controller->openUntitledDocument();
        DLDocumentWindow* window = controller->windowForDocument(*document);
        window->show();
        window->activateWindow();
        QApplication::setActiveWindow(window);
        return {document, window};
    }
    // A rectangle reading "Hi" added and selected by the user in a new active
    // window, its text then opened for editing.
    struct TextBeingEdited {
        // The shared pointers keep the document and the shape alive for as long as the caller
        // holds this struct. The window and the view are plain pointers and can be used only while
        // the document's window exists.
        std::shared_ptr<DLDocument> document;
        DLDocumentWindow* window;
        std::shared_ptr<DLRectangle> text;
        DLCanvasView* view;
    };
    TextBeingEdited editNewText()
    {
        // Events are pumped before the shape is made, so activation and layout that are still
        // queued are over by the time the editor takes the focus. Callers check the focus widget
        // right after this helper returns.
        auto [document, window] = openActiveUntitledDocument();
        QCoreApplication::processEvents();
        auto canvas = document->allCanvases().front();
        auto text = DLGraphic::graphicWithCanvas<DLRectangle>(canvas);
        {
            // The scope stands for one input event and ends before the text is opened for editing.
            // Adding the shape, sizing it and setting "Hi" are thereby closed off from the typing
            // that follows, so undoing the typing goes back to "Hi" and does not remove the shape.
            platform::ui::UserEventScope scope;
            canvas->rootGroup()->addGraphic(text);
            text->setWidth(100);
            text->setHeight(40);
            text->setText(QStringLiteral("Hi"));
            canvas->setSelection({text});
        }
        DLCanvasView* view = window->canvasView();
        // The editor opens on the selected shape, which is why the selection is set inside the
        // scope above. The text view that then receives the keys belongs to the canvas view.
        view->editText();
        return {document, window, text, view};
    }
    // Types at the end of the text being edited.
    static void typeAtTheEnd(DLCanvasView& view, const QString& typed)
    {
        // QTextEdit-style widgets hand out a copy of their cursor, so moving it changes nothing
        // until it is set back. With the cursor at the end, typing "ab" into "Hi" gives "Hiab"
        // whatever was selected or wherever the cursor stood before.
        QTextCursor end = view.textView()->textCursor();
        end.movePosition(QTextCursor::End);
        view.textView()->setTextCursor(end);
        QTest::keyClicks(view.textView(), typed);
    }
    std::shared_ptr<platform::MenuItem> menuItem(DLDocumentWindow& window, const QString& action)
    {
        // Titles, check marks and enabled states are brought up to date by validation, so it runs
        // before each lookup. Ask for the item again after changing the document instead of
        // trusting the state of one fetched earlier.
        window.validateMainMenu();
        // The menus are searched in the order of the bar and the first item with the action name
        // is returned. Where several items share one action, such as the boolean operations, this
        // gives the first of them, Union in that case. The result is null if no menu has the
        // action.
        for (const auto& menu : window.mainMenu())
            if (auto item = menu->findItem([&](const platform::MenuItem& i) { return i.actionName() == action; }))
                return item;
        return nullptr;
    }

    // Runs the code views' highlighting jobs and their hand-overs until the
    // primary view shows the text. A job started before the test's executor
    // was handed in runs on a worker thread: its hand-over is waited for,
    // within a bound, so a lost hand-over fails instead of hanging.
    void waitForCode(DLCanvasCodeSplitView& split, platform::ManualExecutor& background, const QString& primary,
                     const QString& secondary = QString())
    {
        // A null secondary string, the default, means the second view is not looked at. An empty
        // string that is not null would be compared, so the two must not be exchanged by a caller.
        auto shown = [&] {
            return split.primaryCodeView()->toPlainText() == primary
                && (secondary.isNull() || split.secondaryCodeView()->toPlainText() == secondary);
        };
        QElapsedTimer timer;
        timer.start();
        // Each turn runs the background jobs first and then the hand-overs they posted to the main
        // queue, so one turn can be enough. The short sleep gives a worker thread time to deliver.
        // After ten seconds the loop ends without reporting anything, and the caller's own
        // comparison of the text is what fails.
        while (!shown() && timer.elapsed() < 10000) {
            background.runPending();
            executor->runPending(0);
            if (!shown())
                QThread::msleep(1);
        }
    }

};

// Names are given by count, "Untitled" and then "Untitled 2", and both documents are held here
// while the second is named. The rest follows the first document's tab bar before and after one
// desk is added.
TEST_F(DocumentControllerTest, NewDocumentsAreUntitledInTurnWithTheirOwnWindow)
{
    auto first = controller->openUntitledDocument();
    auto second = controller->openUntitledDocument();
    EXPECT_EQ(controller->displayName(*first), QStringLiteral("Untitled"));
    EXPECT_EQ(controller->displayName(*second), QStringLiteral("Untitled 2"));
    DLDocumentWindow* window = controller->windowForDocument(*first);
    ASSERT_TRUE(window);
    EXPECT_NE(window, controller->windowForDocument(*second));
    // The "[*]" is Qt's placeholder for the modified mark. windowTitle() returns it as it was set,
    // while the title on the screen shows a mark or nothing depending on isWindowModified().
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Untitled[*]"));
    EXPECT_FALSE(controller->isDocumentEdited(*first));
    // Titles are collected by asking the tab bar for the tab of each desk, in the document's
    // order. A desk without a tab adds no title, so comparing the number of titles with the number
    // of desks shows whether the bar kept up.
    const auto deskTabTitles = [&] {
        QStringList titles;
        for (const auto& desk : first->desks())
            if (DLTabView* tab = window->tabBar()->tabViewForDesk(desk.get()))
                titles << tab->label()->stringValue();
        return titles;
    };
    EXPECT_EQ(deskTabTitles(), QStringList{QStringLiteral("Tab")});
    EXPECT_EQ(window->canvasView()->desk(), first->selectedDesk());
    EXPECT_EQ(firstCanvasName(*first), QStringLiteral("Canvas 1"));
    // The add tab of the tab bar adds a desk and its tab.
    DLTabAddView* add = window->tabBar()->addDeskTab();
    ASSERT_FALSE(add->isHidden());
    // The press is sent to the middle of the add tab as a mouse event, so the view's own handling
    // is tested and not just the document call behind it. The tab has to be visible for that,
    // which the assertion above makes sure of.
    uitest::press(add, QPointF(add->width() / 2.0, add->height() / 2.0));
    EXPECT_EQ(first->desks().size(), 2u);
    EXPECT_EQ(deskTabTitles().size(), 2);
    EXPECT_EQ(window->canvasView()->desk(), first->selectedDesk());
}

// Each window keeps the live preview's device list of its document: a
// verified service nearby becomes one device, not connected until asked.
TEST_F(DocumentControllerTest, EachWindowListsTheLivePreviewDevicesOfItsDocument)
{
    auto document = controller->openUntitledDocument();
    DLDocumentWindow* window = controller->windowForDocument(*document);
    ASSERT_TRUE(window);
    DLFlickstageController* flickstage = window->flickstageController();
    ASSERT_TRUE(flickstage);
    EXPECT_EQ(flickstage->document(), document);
    auto service = std::make_shared<platform::NetService>(QStringLiteral("Phone"), QStringLiteral("_flicktest._tcp"),
                                                          QStringLiteral("local"));
    // Each call replaces the whole list of services: one service gives one device, an empty list
    // gives none. The list is shared by the process, so ending with an empty one also leaves no
    // service behind for the tests that follow.
    DLFlickstageServiceProvider::setServices({service});
    ASSERT_EQ(flickstage->devices().size(), 1u);
    EXPECT_FALSE(flickstage->devices().front()->isConnected());
    DLFlickstageServiceProvider::setServices({});
    EXPECT_TRUE(flickstage->devices().empty());
}

// The document is saved, edited by one rename and reverted twice, first with the question
// cancelled and then confirmed. Between the two answers the edit must still be there, which shows
// that nothing is read from the file before the user agrees.
TEST_F(DocumentControllerTest, RevertAfterAnEditGivesTheSavedStateWithNothingToUndo)
{
    auto document = controller->openUntitledDocument();
    scriptSaveAs(QStringLiteral("Saved.drawlume"), kDLDocumentPackageType);
    ASSERT_TRUE(controller->saveDocument(document));
    EXPECT_TRUE(QFileInfo(m_dir.filePath(QStringLiteral("Saved.drawlume"))).isDir()) << "a package";
    EXPECT_EQ(controller->displayName(*document), QStringLiteral("Saved"));
    EXPECT_FALSE(controller->isDocumentEdited(*document));

    rename(document, QStringLiteral("Edited"));
    EXPECT_TRUE(controller->isDocumentEdited(*document));
    DLDocumentWindow* window = controller->windowForDocument(*document);
    EXPECT_TRUE(window->isWindowModified());
    EXPECT_TRUE(menuItem(*window, QStringLiteral("revertDocumentToSaved:"))->isEnabled());

    // Cancel keeps the edit; Revert reads the file again.
    sheets->scriptResponses({AlertSecondButton});
    // Answers are given by button position. The titles checked below are "Revert" and "Cancel", so
    // the second button keeps the edit and the first one drops it.
    controller->revertDocumentToSaved(document);
    EXPECT_EQ(firstCanvasName(*document), QStringLiteral("Edited"));
    sheets->scriptResponses({AlertFirstButton});
    controller->revertDocumentToSaved(document);
    EXPECT_EQ(sheets->requests().back().buttonTitles, (QStringList{QStringLiteral("Revert"), QStringLiteral("Cancel")}));
    EXPECT_EQ(firstCanvasName(*document), QStringLiteral("Canvas 1"));
    // The rename step belonged to the contents that were replaced. If it stayed on the stack, an
    // undo after the revert would act on a state that is no longer there, and the edited mark
    // could not be trusted either.
    EXPECT_FALSE(document->undoManager().canUndo());
    EXPECT_FALSE(controller->isDocumentEdited(*document));
    EXPECT_FALSE(window->isWindowModified());
    EXPECT_FALSE(menuItem(*window, QStringLiteral("undo:"))->isEnabled());
    EXPECT_EQ(window->canvasView()->desk(), document->selectedDesk()) << "the view follows the read desks";
}

TEST_F(DocumentControllerTest, AFlatFileRoundTripsAndOpensOnce)
{
    auto document = controller->openUntitledDocument();
    rename(document, QStringLiteral("Flat"));
    scriptSaveAs(QStringLiteral("Flat.dlvd"), kDLDocumentFlatType);
    ASSERT_TRUE(controller->saveDocumentAs(document));
    EXPECT_TRUE(QFileInfo(m_dir.filePath(QStringLiteral("Flat.dlvd"))).isFile()) << "a flat file";
    // Open again while open: the same document comes forward.
    platform::Error error;
    // The comparison is one of pointers: opening the URL of a document that is already open has to
    // return that same object. A second document on the same file would let the two overwrite each
    // other's changes.
    EXPECT_EQ(controller->openDocumentWithContentsOfURL(fileURL(QStringLiteral("Flat.dlvd")), &error), document);
    bool closed = false;
    // The callback runs before closeDocument returns here because there is no question to wait
    // for. The empty list of sheet requests then confirms that a saved document closes without
    // one.
    controller->closeDocument(document, [&](bool c) { closed = c; });
    ASSERT_TRUE(closed) << "saved: closes without asking";
    EXPECT_TRUE(sheets->requests().empty());

    // The closed document is still held by the local pointer, so its address cannot be reused and
    // the inequality below really means that the file was read into a new object.
    auto reopened = controller->openDocumentWithContentsOfURL(fileURL(QStringLiteral("Flat.dlvd")), &error);
    ASSERT_TRUE(reopened) << error.localizedFailureReason.toStdString();
    EXPECT_NE(reopened, document);
    EXPECT_EQ(firstCanvasName(*reopened), QStringLiteral("Flat"));
    EXPECT_EQ(reopened->fileType(), kDLDocumentFlatType);
    EXPECT_FALSE(controller->isDocumentEdited(*reopened));
    // Saving writes the same format again.
    rename(reopened, QStringLiteral("Again"));
    ASSERT_TRUE(controller->saveDocument(reopened));
    EXPECT_TRUE(QFileInfo(m_dir.filePath(QStringLiteral("Flat.dlvd"))).isFile());
    // The single request is the one from Save As at the start. The later save of the reopened
    // document knows its URL and its type from the file and writes there directly.
    EXPECT_EQ(panels->saveRequests().size(), 1u) << "no panel for a document with a file";
}

TEST_F(DocumentControllerTest, AFileThatCannotBeReadIsPresented)
{
    // The bytes are plain text and no archive, so reading fails on the contents and not on a file
    // that is absent. Closing the file before it is opened as a document makes sure that the bytes
    // have been written out.
    QFile damaged(m_dir.filePath(QStringLiteral("Damaged.dlvd")));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("not an archive");
    damaged.close();
    controller->openDocument(QUrl::fromLocalFile(damaged.fileName()));
    EXPECT_TRUE(controller->documents().empty());
    // The count is asserted and not merely expected, since front() on an empty list would be
    // undefined behaviour. The same pattern guards the other places in these tests that look at
    // the first or last request.
    ASSERT_EQ(sheets->requests().size(), 1u);
    EXPECT_FALSE(sheets->requests().front().messageText.isEmpty());
}

TEST_F(DocumentControllerTest, OpenRecentListsTheSavedDocumentsNewestFirst)
{
    auto a = controller->openUntitledDocument();
    scriptSaveAs(QStringLiteral("A.drawlume"), kDLDocumentPackageType);
    ASSERT_TRUE(controller->saveDocument(a));
    auto b = controller->openUntitledDocument();
    scriptSaveAs(QStringLiteral("B.dlvd"), kDLDocumentFlatType);
    ASSERT_TRUE(controller->saveDocument(b));
    // Saving A again moves it to the front.
    ASSERT_TRUE(controller->saveDocument(b));
    EXPECT_EQ(controller->recentDocumentURLs(),
              (std::vector<QUrl>{fileURL(QStringLiteral("B.dlvd")), fileURL(QStringLiteral("A.drawlume"))}));
    // The touch bar shows names without their extension, "B" and "A", while the Open Recent menu
    // below shows the whole file names. Both follow the order of the same list.
    EXPECT_EQ(controller->touchBarRecentButtonTitles(), (QStringList{QStringLiteral("B"), QStringLiteral("A")}));

    DLDocumentWindow* window = controller->windowForDocument(*b);
    window->validateMainMenu();
    // The first menu of the bar holds the Open Recent item, and validation fills its submenu.
    // Separators are skipped when the titles are collected, so the comparison covers the files and
    // the Clear Menu item after them.
    const auto recent = window->mainMenu().front()->itemWithTitle(QStringLiteral("Open Recent"));
    ASSERT_TRUE(recent && recent->submenu());
    QStringList titles;
    for (const auto& item : recent->submenu()->items())
        if (!item->isSeparatorItem())
            titles << item->title();
    EXPECT_EQ(titles, (QStringList{QStringLiteral("B.dlvd"), QStringLiteral("A.drawlume"), QStringLiteral("Clear Menu")}));

    // A touch-bar button whose index is no longer in the list does nothing.
    const size_t open = controller->documents().size();
    // With two recent documents the valid indexes are 0 and 1. The test tries the first index past
    // the end and a negative one, and the number of open documents has to stay the same after
    // both.
    controller->openRecentFromTouchBar(2);
    controller->openRecentFromTouchBar(-1);
    EXPECT_EQ(controller->documents().size(), open);

    recent->submenu()->itemWithTitle(QStringLiteral("Clear Menu"))->performAction();
    EXPECT_TRUE(controller->recentDocumentURLs().empty());
    EXPECT_TRUE(controller->touchBarRecentButtonTitles().isEmpty());
}

// Recent documents of the same name in different folders show as many of
// their folders' names as tell them apart; names no other recent document
// has show alone.
TEST_F(DocumentControllerTest, RecentDocumentsOfTheSameNameShowTheirFolders)
{
    // Builds the list of URLs for a case from plain paths. The files need not exist, because the
    // titles are worked out from the paths alone.
    const auto urls = [](std::initializer_list<const char*> paths) {
        std::vector<QUrl> list;
        for (const char* path : paths)
            list.push_back(QUrl::fromLocalFile(QString::fromUtf8(path)));
        return list;
    };
    struct Case {
        const char* what;
        std::vector<QUrl> urls;
        QStringList titles;
    };
    // Each title takes as many trailing folders as are needed to differ. In the case with three
    // folders, "s05" is enough for one, while the two in "s04" need another level and become
    // "a/s04" and "b/s04". A path that runs out of folders shows the root: "/s04" stands beside
    // "w/s04", and a document directly in the root shows just "/".
    const Case cases[] = {
        {"unique names", urls({"/home/u/s04/a.drawlume", "/home/u/s04/b.dlvd", "/home/u/s05/c.drawlume"}),
         {"a.drawlume", "b.dlvd", "c.drawlume"}},
        {"two of one name", urls({"/home/u/s04/doc1.drawlume", "/home/u/s05/doc1.drawlume"}),
         {"doc1.drawlume — s04", "doc1.drawlume — s05"}},
        {"three, two of one name", urls({"/w/s04/doc1.drawlume", "/w/s04/doc2.drawlume", "/w/s05/doc1.drawlume"}),
         {"doc1.drawlume — s04", "doc2.drawlume", "doc1.drawlume — s05"}},
        {"same name and same folder name deeper",
         urls({"/w/a/s04/doc1.drawlume", "/w/b/s04/doc1.drawlume", "/w/c/s05/doc1.drawlume"}),
         {"doc1.drawlume — a/s04", "doc1.drawlume — b/s04", "doc1.drawlume — s05"}},
        {"one folder inside the other's namesake", urls({"/s04/doc1.drawlume", "/w/s04/doc1.drawlume"}),
         {"doc1.drawlume — /s04", "doc1.drawlume — w/s04"}},
        {"one in the root folder", urls({"/doc1.drawlume", "/w/doc1.drawlume"}),
         {"doc1.drawlume — /", "doc1.drawlume — w"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The lists are joined into one line so that a failing case prints both completely. The
        // bar character does not occur in any of the names, so different lists cannot join to the
        // same line.
        EXPECT_EQ(DLDocumentController::recentDocumentTitles(c.urls).join(QLatin1Char('|')).toStdString(),
                  c.titles.join(QLatin1Char('|')).toStdString());
    }

    // The Open Recent menu shows them so.
    ASSERT_TRUE(QDir(m_dir.path()).mkpath(QStringLiteral("s04")));
    ASSERT_TRUE(QDir(m_dir.path()).mkpath(QStringLiteral("s05")));
    // Noting a URL puts it at the front of the list. The document in "s04" is noted first and the
    // one in "s05" second, so the menu is expected to list "s05" before "s04".
    controller->noteNewRecentDocumentURL(fileURL(QStringLiteral("s04/doc1.drawlume")));
    controller->noteNewRecentDocumentURL(fileURL(QStringLiteral("s05/doc1.drawlume")));
    auto document = controller->openUntitledDocument();
    DLDocumentWindow* window = controller->windowForDocument(*document);
    ASSERT_TRUE(window);
    window->validateMainMenu();
    const auto recent = window->mainMenu().front()->itemWithTitle(QStringLiteral("Open Recent"));
    ASSERT_TRUE(recent && recent->submenu());
    QStringList titles;
    for (const auto& item : recent->submenu()->items())
        if (!item->isSeparatorItem())
            titles << item->title();
    EXPECT_EQ(titles.join(QLatin1Char('|')).toStdString(), "doc1.drawlume — s05|doc1.drawlume — s04|Clear Menu");
}

TEST_F(DocumentControllerTest, ARecentButtonOutlivesTheClickThatOpensItsDocument)
{
    auto saved = controller->openUntitledDocument();
    scriptSaveAs(QStringLiteral("A.drawlume"), kDLDocumentPackageType);
    ASSERT_TRUE(controller->saveDocument(saved));
    // Closing the saved document first makes the later click open it again from its file. The
    // single document counted after the click is then the reopened one.
    controller->closeDocument(saved);
    auto group = std::dynamic_pointer_cast<platform::ui::GroupTouchBarItem>(
        controller->touchBar()->itemForIdentifier(QStringLiteral("recent")));
    ASSERT_TRUE(group);
    auto item = group->groupTouchBar()->itemForIdentifier(QStringLiteral("recent.0"));
    ASSERT_TRUE(item);
    // A QPointer turns null when its widget is deleted, so it can be asked safely whether the
    // button still exists after the click. A plain pointer would be dangling by the end of this
    // test.
    QPointer<QPushButton> button = qobject_cast<QPushButton*>(item->view());
    ASSERT_TRUE(button);
    // Opening the document renews the recent buttons, the clicked one too.
    button->click();
    EXPECT_EQ(controller->documents().size(), 1u);
    EXPECT_TRUE(button) << "not deleted inside its own click";
    // Deletion asked for with deleteLater is carried out here by sending the deferred delete
    // events by hand. Processing ordinary events does not do that in a test, which runs outside a
    // Qt event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(button);
    EXPECT_EQ(controller->touchBarRecentButtonTitles(), QStringList{QStringLiteral("A")});
}

TEST_F(DocumentControllerTest, ClosingAnEditedDocumentAsksSaveDontSaveOrCancel)
{
    // One row for each button of the question. The two results are separate because they do not go
    // together: Don't Save closes the document but must leave no file, while Save does both and
    // Cancel does neither.
    struct Case {
        const char* name;
        platform::ui::ModalResponse answer;
        bool closed;
        bool saved;
    };
    for (const Case& c : {Case{"Save", AlertFirstButton, true, true}, Case{"Cancel", AlertSecondButton, false, false},
                          Case{"Don't Save", AlertThirdButton, true, false}}) {
        SCOPED_TRACE(c.name);
        auto document = controller->openUntitledDocument();
        rename(document, QStringLiteral("Changed"));
        // The file is named after the case, with the apostrophe taken out, so "Don't Save" gives
        // "Dont Save.drawlume". Distinct names matter because a file written in the first round
        // would otherwise satisfy the check for existence in a later one.
        const QString file = QStringLiteral("%1.drawlume").arg(QString::fromLatin1(c.name).remove(QLatin1Char('\'')));
        scriptSaveAs(file, kDLDocumentPackageType);
        sheets->scriptResponses({c.answer});
        // The optional tells a callback that was not called from one that was called with false.
        // The Cancel case expects false, which a plain bool set to false would report even if the
        // callback had been lost.
        std::optional<bool> closed;
        controller->closeDocument(document, [&](bool result) { closed = result; });
        ASSERT_TRUE(closed.has_value());
        EXPECT_EQ(*closed, c.closed);
        // The test still holds the document, so it can be used as a key after closing. A null
        // window is how the controller shows that it no longer manages it.
        EXPECT_EQ(controller->windowForDocument(*document) == nullptr, c.closed);
        EXPECT_EQ(QFileInfo::exists(m_dir.filePath(file)), c.saved);
        EXPECT_EQ(sheets->requests().back().buttonTitles,
                  (QStringList{QStringLiteral("Save"), QStringLiteral("Cancel"), QStringLiteral("Don't Save")}));
        if (!c.saved)
            panels->scriptSave({});  // the scripted panel was not used; keep the script in step
        // A cancelled document is still open and edited. It is closed here without saving, so the
        // next round starts clean and the final check for no open documents holds for all three
        // cases.
        if (!c.closed) {
            sheets->scriptResponses({AlertThirdButton});
            controller->closeDocument(document);
        }
    }
    EXPECT_TRUE(controller->documents().empty());
}

// The unedited document was opened first, and still it stays open when the question about the
// second is cancelled. So closing does not go through the documents one by one as they agree;
// nothing goes until the questions have been answered.
TEST_F(DocumentControllerTest, ClosingAllStopsAtTheFirstDocumentThatStays)
{
    auto plain = controller->openUntitledDocument();
    auto edited = controller->openUntitledDocument();
    rename(edited, QStringLiteral("Changed"));
    std::optional<bool> allClosed;
    sheets->scriptResponses({AlertSecondButton});
    controller->closeAllDocuments([&](bool all) { allClosed = all; });
    ASSERT_TRUE(allClosed.has_value());
    EXPECT_FALSE(*allClosed);
    EXPECT_EQ(controller->documents().size(), 2u) << "cancelled at the edited one; nothing closed";
    // The same two documents are closed again with Don't Save as the answer. Two requests in
    // total, one for each attempt, show that the unedited document was not asked about in either.
    sheets->scriptResponses({AlertThirdButton});
    controller->closeAllDocuments([&](bool all) { allClosed = all; });
    EXPECT_TRUE(*allClosed);
    EXPECT_TRUE(controller->documents().empty());
    EXPECT_EQ(sheets->requests().size(), 2u) << "only the edited document asked";
}

// The Qt action the window's menu bar shows for the item with that action
// name: what a click on it or its key triggers.
QAction* menuBarAction(DLDocumentWindow& window, const QString& actionName)
{
    // Looks through the top level of each menu in the window's menu bar and returns the QAction
    // shown for the item. Menus that are not made from a model are passed over by the cast.
    // Submenus are not entered and nothing is validated first, which is where this differs from
    // the fixture's menuItem().
    for (QAction* top : window.menuBar()->actions())
        if (auto* menu = dynamic_cast<platform::ui::ModelMenu*>(top->menu()))
            for (const auto& item : menu->menu()->items())
                if (item->actionName() == actionName)
                    return menu->actionForItem(*item);
    return nullptr;
}

TEST_F(DocumentControllerTest, CloseAndQuitFromTheMenuBarActOnlyAfterTheMenusActionReturns)
{
    int terminated = 0;
    // The terminator is replaced by a counter, so quitting can be observed without ending the test
    // program. The count also shows a second call, which a flag would hide.
    controller->setTerminator([&] { ++terminated; });
    // Only the controller holds the documents: a closed one goes at once.
    std::weak_ptr<DLDocument> first = controller->openUntitledDocument();
    std::weak_ptr<DLDocument> second = controller->openUntitledDocument();
    // The shared pointer from lock() lives until the end of this statement. Keeping it in a
    // variable would hold the document alive and make the check for expiry below fail.
    QPointer<DLDocumentWindow> secondWindow = controller->windowForDocument(*second.lock());
    QAction* close = menuBarAction(*secondWindow, QStringLiteral("performClose:"));
    ASSERT_TRUE(close);
    // A menu (or window) destroyed inside its own action is a soft assertion,
    // which fails the test.
    close->trigger();
    EXPECT_TRUE(controller->windowForDocument(*second.lock())) << "nothing closes inside the menu's action";
    // Closing was queued by the menu's action and happens here. That leaves the action, its menu
    // and the window intact while trigger() is still running on them.
    QCoreApplication::processEvents();
    EXPECT_EQ(controller->documents().size(), 1u);
    EXPECT_TRUE(second.expired());
    ASSERT_TRUE(secondWindow) << "the window outlives the event that closed it";
    EXPECT_FALSE(secondWindow->isVisible());
    // The window waiting for deletion reaches nothing of its document: an
    // input event ends by closing the undo groups of the windows.
    QMouseEvent click(QEvent::MouseButtonPress, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    // The click goes to a widget that has nothing to do with the documents. What matters is the
    // work done for the whole application at the end of an input event, at a moment when the
    // closed window still exists but its document is gone.
    QWidget bystander;
    QCoreApplication::sendEvent(&bystander, &click);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(secondWindow);
    EXPECT_EQ(terminated, 0) << "a document window is still open";

    QPointer<DLDocumentWindow> firstWindow = controller->windowForDocument(*first.lock());
    // Quitting is put off in the same way: right after the trigger the document is still open, and
    // after one round of events it is closed and the terminator has run once.
    menuBarAction(*firstWindow, QStringLiteral("terminate:"))->trigger();
    EXPECT_EQ(controller->documents().size(), 1u);
    QCoreApplication::processEvents();
    EXPECT_TRUE(controller->documents().empty());
    EXPECT_EQ(terminated, 1) << "quitting ends the program once";
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(firstWindow);
}

TEST_F(DocumentControllerTest, ClosingTheLastWindowEndsTheProgramAfterTheSaveQuestion)
{
    // The expected count also stands for whether the document closed: 1 means closed and ended, 0
    // means the document is still open. A row without an answer scripts nothing, since an unedited
    // document is not asked about.
    struct Case {
        const char* name;
        std::optional<platform::ui::ModalResponse> answer;
        bool edited;
        int terminated;
    };
    for (const Case& c : {Case{"unedited", std::nullopt, false, 1}, Case{"Cancel", AlertSecondButton, true, 0},
                          Case{"Don't Save", AlertThirdButton, true, 1}}) {
        SCOPED_TRACE(c.name);
        int terminated = 0;
        // The function refers to the counter of this round, so each round installs its own before
        // it opens a document. A function left from the round before would count into a variable
        // that no longer exists.
        controller->setTerminator([&] { ++terminated; });
        auto document = controller->openUntitledDocument();
        if (c.edited)
            rename(document, QStringLiteral("Changed"));
        if (c.answer)
            sheets->scriptResponses({*c.answer});
        // The window system's close button.
        controller->windowForDocument(*document)->close();
        QCoreApplication::processEvents();
        EXPECT_EQ(terminated, c.terminated);
        EXPECT_EQ(controller->documents().empty(), c.terminated == 1);
        // Only the cancelled round leaves a document open. It is closed after the count has been
        // compared, so whatever this closing adds to the counter does not matter.
        if (!controller->documents().empty()) {
            sheets->scriptResponses({AlertThirdButton});
            controller->closeDocument(document);
        }
    }
    // Quitting with an edited document kept open ends nothing.
    int terminated = 0;
    controller->setTerminator([&] { ++terminated; });
    auto kept = controller->openUntitledDocument();
    rename(kept, QStringLiteral("Changed"));
    sheets->scriptResponses({AlertSecondButton});
    // Quit asks about the edited document and gets Cancel. The document has to stay open and the
    // terminator must not run, even after the queued events have been handled.
    controller->quit();
    QCoreApplication::processEvents();
    EXPECT_EQ(terminated, 0);
    EXPECT_EQ(controller->documents().size(), 1u);
}

TEST_F(DocumentControllerTest, KeyEquivalentsActOnTheStateOfNowWithoutTheirMenuOpened)
{
    auto [document, window] = openActiveUntitledDocument();
    window->canvasView()->setFocus();
    QCoreApplication::processEvents();
    // Some menu opened while there was nothing to undo (every menu of the
    // bar was validated then); the Edit menu never opened.
    ASSERT_FALSE(menuItem(*window, QStringLiteral("undo:"))->isEnabled());
    // Adding a canvas through the view gives one undoable step, closed by ending the automatic
    // grouping. The Undo item was last validated as disabled, so the key works only if the item's
    // state is worked out again when the key arrives.
    DLMenuItemCanvasSize size;
    size.setCanvasWidth(120);
    size.setCanvasHeight(80);
    window->canvasView()->addNewCanvas(size);
    document->undoManager().endAutomaticGrouping();
    ASSERT_EQ(document->allCanvases().size(), 2u);
    QTest::keyClick(window->canvasView(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(document->allCanvases().size(), 1u) << "Ctrl+Z undid the added canvas";
    QTest::keyClick(window->canvasView(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(document->allCanvases().size(), 2u) << "Ctrl+Shift+Z redid it";
    // A key whose item is disabled now does nothing: nothing can be exported.
    for (const auto& canvas : document->allCanvases())
        canvas->setIsExported(false);
    document->undoManager().endAutomaticGrouping();
    // With no canvas marked for export the item for Ctrl+E is disabled by now, although it was
    // last shown in another state. The empty list of requests means that no export sheet was
    // opened by the key.
    QTest::keyClick(window->canvasView(), Qt::Key_E, Qt::ControlModifier);
    EXPECT_TRUE(sheets->requests().empty());
}

// Ctrl+C in the code view copies the code selected there, though the Edit
// menu's Copy (the same key) copies the selected canvas: the view the key
// is typed in comes first. Without a code selection the key is the menu's.
TEST_F(DocumentControllerTest, CopyInTheCodeViewCopiesTheSelectedCode)
{
    auto [document, window] = openActiveUntitledDocument();
    ASSERT_FALSE(document->allCanvases().empty());
    // A canvas is selected so that the menu's Copy has something to copy. Without it the two
    // outcomes could not be told apart, because the clipboard would simply keep its old contents
    // in the second half.
    document->selectedDesk()->setSelectedCanvases({document->allCanvases().front()});
    DLCodeView* code = window->splitView()->primaryCodeView();
    code->setPlainText(QStringLiteral("let shown = 1"));
    code->setFocus();
    QCoreApplication::processEvents();
    QClipboard* clipboard = QGuiApplication::clipboard();

    // The clipboard gets a known text first, so a key that did nothing would leave "before" there
    // and be noticed. The same is done ahead of the second key press.
    clipboard->setText(QStringLiteral("before"));
    code->selectAll();
    QTest::keyClick(code, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(clipboard->text(), QStringLiteral("let shown = 1"));
    // Copying a canvas puts a format on the clipboard whose name contains "canvases". Its absence
    // shows that the key was answered once, by the code view, and that the menu's command did not
    // run after it.
    EXPECT_FALSE(clipboard->mimeData()->formats().join(u' ').contains(QStringLiteral("canvases")));

    clipboard->setText(QStringLiteral("before"));
    // The cursor is a copy, so the cleared selection has to be set back on the view. The focus
    // stays in the code view, and the only thing that changes between the two presses is that no
    // code is selected.
    QTextCursor cursor = code->textCursor();
    cursor.clearSelection();
    code->setTextCursor(cursor);
    QTest::keyClick(code, Qt::Key_C, Qt::ControlModifier);
    EXPECT_TRUE(clipboard->mimeData()->formats().join(u' ').contains(QStringLiteral("canvases")))
        << "the menu's Copy copied the selected canvas";
}


// Edit > Select All (Ctrl+A): the canvas selects the active group's
// graphics; a text field or the code view with the focus selects its own
// text and leaves the canvas's selection alone.
TEST_F(DocumentControllerTest, SelectAllSelectsTheCanvasGraphicsOrTheFocusedText)
{
    auto [document, window] = openActiveUntitledDocument();
    auto canvas = document->allCanvases().front();
    document->selectedDesk()->setSingleSelectedCanvas(canvas);
    std::shared_ptr<DLRectangle> a, b;
    {
        platform::ui::UserEventScope scope;
        // The loop goes over the addresses of the two variables, so each is filled in place with a
        // new rectangle on the canvas. The canvas selection is emptied afterwards, and the counts
        // below can then come only from Select All.
        for (auto* r : {&a, &b}) {
            *r = DLGraphic::graphicWithCanvas<DLRectangle>(canvas);
            canvas->rootGroup()->addGraphic(*r);
        }
        canvas->setSelection({});
    }
    auto selectAll = menuItem(*window, QStringLiteral("selectAll:"));
    ASSERT_TRUE(selectAll);
    EXPECT_TRUE(selectAll->isEnabled());
    EXPECT_EQ(selectAll->keyEquivalent(), QStringLiteral("a"));

    window->canvasView()->setFocus();
    QCoreApplication::processEvents();
    // The item was fetched once and is performed again in each focus state below. What is selected
    // is decided when the action runs, from the widget that has the focus at that time.
    selectAll->performAction();
    EXPECT_EQ(canvas->selection().count(), 2);

    canvas->setSelection({});
    QTest::keyClick(window->canvasView(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(canvas->selection().count(), 2) << "Ctrl+A on the canvas";

    // One of the two rectangles is selected on purpose. If Select All also reached the canvas
    // while the text has the focus, the count would go from 1 to 2.
    canvas->setSelection({a});
    DLCodeView* code = window->splitView()->primaryCodeView();
    code->setPlainText(QStringLiteral("let shown = 1"));
    code->setFocus();
    QCoreApplication::processEvents();
    selectAll->performAction();
    EXPECT_EQ(code->textCursor().selectedText(), QStringLiteral("let shown = 1"));
    EXPECT_EQ(canvas->selection().count(), 1);

    // The field is a local object with the window as its parent. It is destroyed at the end of the
    // test, while the window still exists, and takes itself out of the parent's children, so it is
    // not deleted twice.
    QLineEdit field(window);
    field.setText(QStringLiteral("name"));
    field.show();
    field.setFocus();
    QCoreApplication::processEvents();
    selectAll->performAction();
    EXPECT_EQ(field.selectedText(), QStringLiteral("name"));
    EXPECT_EQ(canvas->selection().count(), 1);
    // The selection made by the menu action is removed first. Otherwise the field would still show
    // "name" as selected even if the key did nothing.
    field.deselect();
    QTest::keyClick(&field, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(field.selectedText(), QStringLiteral("name")) << "Ctrl+A in the field";
    EXPECT_EQ(canvas->selection().count(), 1);

    // A Bézier being edited: every one of its points, the canvas's selection unchanged.
    window->canvasView()->setFocus();
    QCoreApplication::processEvents();
    auto bezier = DLBezier::bezierWithBezierPath(
        platform::BezierPath::bezierPathWithRect(platform::Rect(0, 0, 30, 20)), canvas);
    {
        platform::ui::UserEventScope scope;
        canvas->rootGroup()->addGraphic(bezier);
        canvas->setSelection({bezier});
        // The path is put into point editing and its own selection of points is emptied. This is a
        // different selection from the canvas's, which holds the path itself and has to stay at
        // one graphic.
        bezier->setIsBeingEdited(true);
        bezier->setSelection({});
    }
    // Without this check two empty sets would be equal, and the comparison below would pass
    // although nothing had been selected.
    ASSERT_FALSE(bezier->controlPointGizmos().empty());
    selectAll->performAction();
    EXPECT_EQ(bezier->selection().size(), bezier->controlPointGizmos().size());
    EXPECT_EQ(canvas->selection().count(), 1);
    EXPECT_TRUE(canvas->selection().contains(bezier));
}

// Select All in the canvas's text editor selects the text being edited, and
// the canvas keeps the text's shape selected and being edited.
TEST_F(DocumentControllerTest, SelectAllInTheCanvasTextEditorSelectsItsText)
{
    auto [document, window, text, view] = editNewText();
    ASSERT_EQ(view->editedText(), text);
    ASSERT_EQ(QApplication::focusWidget(), view->textView());
    // After typing, the cursor stands at the end of "Hiya" with nothing selected. Select All must
    // therefore take the two typed letters as well as the "Hi" that the shape started with.
    typeAtTheEnd(*view, QStringLiteral("ya"));
    ASSERT_FALSE(view->textView()->textCursor().hasSelection());
    auto selectAll = menuItem(*window, QStringLiteral("selectAll:"));
    ASSERT_TRUE(selectAll);
    selectAll->performAction();
    EXPECT_EQ(view->textView()->textCursor().selectedText(), QStringLiteral("Hiya"));
    EXPECT_EQ(view->editedText(), text) << "still editing";
    auto canvas = document->allCanvases().front();
    EXPECT_EQ(canvas->selection().count(), 1);
}

// The two typed letters count as one run, so one Ctrl+Z goes from "Hiab" to "Hi" and not to "Hia".
// The shape's text and the text shown in the editor are both compared, since the undo acts on the
// document and the open editor has to follow it.
TEST_F(DocumentControllerTest, UndoAndRedoKeysInTheCanvasTextEditorReachTheDocument)
{
    auto [document, window, text, view] = editNewText();
    ASSERT_EQ(view->editedText(), text);
    QWidget* editor = view->textView();
    ASSERT_EQ(QApplication::focusWidget(), editor);
    typeAtTheEnd(*view, QStringLiteral("ab"));
    ASSERT_EQ(text->text(), QStringLiteral("Hiab"));

    QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(text->text(), QStringLiteral("Hi")) << "Ctrl+Z in the editor undid the typing";
    EXPECT_EQ(view->textView()->toPlainText(), QStringLiteral("Hi"));
    QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(text->text(), QStringLiteral("Hiab")) << "Ctrl+Shift+Z redid it";
    EXPECT_EQ(view->editedText(), text) << "still editing";
}

// A run of typing on the canvas that a save caught is over: what is typed
// after the save is a step of its own, so the document reads edited again,
// whichever way it was saved (a save panel that leaves the focus alone too).
TEST_F(DocumentControllerTest, TypingAfterASaveIsAnEditWhicheverWayItWasSaved)
{
    // The way of saving is kept as a function, so both rows go through exactly the same typing
    // before and after it. Each round uses a new document and a new window.
    struct Case {
        const char* name;
        std::function<bool(DLDocumentController&, const std::shared_ptr<DLDocument>&)> save;
    };
    const Case cases[] = {
        {"Save", [](DLDocumentController& c, const std::shared_ptr<DLDocument>& d) { return c.saveDocument(d); }},
        {"Save As", [](DLDocumentController& c, const std::shared_ptr<DLDocument>& d) { return c.saveDocumentAs(d); }},
    };
    int round = 0;
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        auto [document, window, text, view] = editNewText();
        QWidget* editor = view->textView();
        ASSERT_EQ(QApplication::focusWidget(), editor);
        typeAtTheEnd(*view, QStringLiteral("ab"));
        ASSERT_EQ(text->text(), QStringLiteral("Hiab"));

        // The round number goes into the file name, giving "Typed1.drawlume" and
        // "Typed2.drawlume", so the second round does not write over the file of the first.
        scriptSaveAs(QStringLiteral("Typed%1.drawlume").arg(++round), kDLDocumentPackageType);
        ASSERT_TRUE(test.save(*controller, document));
        ASSERT_FALSE(controller->isDocumentEdited(*document));
        // The number of steps is taken after the save. If the save did not end the run of typing,
        // the "c" would join the step that holds "ab", the count would stay the same and the
        // document would still look saved.
        const int steps = document->undoManager().undoStepCount();
        QTest::keyClicks(editor, QStringLiteral("c"));
        ASSERT_EQ(text->text(), QStringLiteral("Hiabc"));
        EXPECT_EQ(document->undoManager().undoStepCount(), steps + 1) << "the typing after the save is a step";
        EXPECT_TRUE(controller->isDocumentEdited(*document));
        // The undo removes just the "c". The text is then what the file holds, so the document has
        // to read as unedited again.
        document->undoManager().undo();
        EXPECT_EQ(text->text(), QStringLiteral("Hiab")) << "undo goes back to the saved text";
        EXPECT_FALSE(controller->isDocumentEdited(*document));
    }
}

TEST_F(DocumentControllerTest, TheViewMenuTitlesFollowTheWindowThroughTheDocument)
{
    auto document = controller->openUntitledDocument();
    DLDocumentWindow* window = controller->windowForDocument(*document);
    // Each call validates the menus and looks the item up again, so the title is the one a user
    // would see on opening the menu at this point.
    auto title = [&](const char* action) { return menuItem(*window, QString::fromLatin1(action))->title(); };

    window->splitView()->setCodePartCollapsed(true);
    EXPECT_EQ(title("toggleCodePart:"), QStringLiteral("Show Code"));
    window->splitView()->setCodePartCollapsed(false);
    EXPECT_EQ(title("toggleCodePart:"), QStringLiteral("Hide Code"));

    // The starting state is read and not assumed. A title names what choosing the item would do,
    // so a visible preview gives "Hide Preview" and after one toggle "Show Preview".
    const bool shown = window->previewController()->isVisible();
    EXPECT_EQ(title("togglePreviewWindow:"), shown ? QStringLiteral("Hide Preview") : QStringLiteral("Show Preview"));
    window->previewController()->togglePreviewWindow();
    EXPECT_EQ(title("togglePreviewWindow:"), shown ? QStringLiteral("Show Preview") : QStringLiteral("Hide Preview"));

    // The same rule holds for the lock: if it was locked, one toggle unlocks it and the title then
    // offers "Lock Preview". The second toggle brings back the state found at the start.
    const bool locked = window->previewController()->isLocked();
    window->previewController()->toggleLock();
    EXPECT_EQ(title("toggleLock:"), locked ? QStringLiteral("Lock Preview") : QStringLiteral("Unlock Preview"));
    window->previewController()->toggleLock();
    EXPECT_EQ(title("toggleLock:"), locked ? QStringLiteral("Unlock Preview") : QStringLiteral("Lock Preview"));
}

TEST_F(DocumentControllerTest, AWindowDrawsItsOwnTitleBarOnlyWhenTheSettingAsks)
{
    auto plain = controller->openUntitledDocument();
    DLDocumentWindow* plainWindow = controller->windowForDocument(*plain);
    EXPECT_FALSE(plainWindow->drawsOwnTitleBar());
    EXPECT_FALSE(plainWindow->windowFlags() & Qt::FramelessWindowHint);

    // The setting is written after the first window was made and before the second. The two
    // windows can then be compared within one test, the first with the system's frame and the
    // second without.
    m_defaults->setBool(true, DLDocumentWindow::kCustomTitleBarDefaultsKey);
    auto document = controller->openUntitledDocument();
    DLDocumentWindow* window = controller->windowForDocument(*document);
    ASSERT_TRUE(window->drawsOwnTitleBar());
    EXPECT_TRUE(window->windowFlags() & Qt::FramelessWindowHint);
    window->resize(900, 600);
    EXPECT_EQ(window->titleView()->title(), controller->displayName(*document));
    EXPECT_FALSE(window->titleView()->isEdited());
    // The strip spans the top, the full-screen button its right end.
    EXPECT_EQ(window->titlebarBackgroundView()->frame(), platform::Rect(0, 0, 900, 25));
    EXPECT_EQ(window->fullscreenView()->frame(), platform::Rect(875, 0, 25, 25));
    const platform::Rect title = window->titleView()->frame();
    EXPECT_EQ(title.origin.y, 2);
    EXPECT_GT(title.width(), 0);
    const double plainWidth = title.width();
    rename(document, QStringLiteral("Changed"));
    // The title view is brought up to date by hand after the rename. Its frame is wider than
    // before because the text now carries the edited mark, so the view must be laid out again and
    // not only redrawn.
    window->updateTitle();
    EXPECT_TRUE(window->titleView()->isEdited());
    EXPECT_GT(window->titleView()->frame().width(), plainWidth) << "room for the edited mark";
    for (int kind = 0; kind < 3; ++kind)
        EXPECT_EQ(window->trafficLight(kind)->kind(), kind);
}

TEST_F(DocumentControllerTest, TheProgressSheetOfAWindowShowsOnceAndEndsWithItsOperation)
{
    auto document = controller->openUntitledDocument();
    DLDocumentWindow* window = controller->windowForDocument(*document);
    auto& support = document->windowSupport();
    // Requests are counted relative to the start. Two progress reports in a row may add only one
    // sheet; the second updates the text of the one that is already showing.
    const auto before = sheets->requests().size();
    support.showProgress(QString(), 0);
    support.showProgress(QStringLiteral("Importing 1 of 2"), 0.5);
    ASSERT_EQ(sheets->requests().size(), before + 1);
    EXPECT_EQ(sheets->requests().back().window, window);
    QWidget* sheet = sheets->requests().back().sheet;
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->findChild<QLabel*>()->text(), QStringLiteral("Importing 1 of 2"));
    EXPECT_FALSE(support.progressDidClickCancel());
    ASSERT_TRUE(window->touchBarStrip()->touchBar());
    // While the operation runs the window's strip shows a bar without items, so none of the
    // window's usual buttons can be pressed. Hiding the progress has to give the window's own bar
    // back, which is checked after it.
    EXPECT_TRUE(window->touchBarStrip()->touchBar()->defaultItemIdentifiers().isEmpty()) << "an empty bar meanwhile";
    support.hideProgress();
    EXPECT_EQ(sheets->waitingCount(), 0);
    EXPECT_EQ(window->touchBarStrip()->touchBar(), window->touchBar()) << "the window's own bar again";
    // A new operation after the first has ended asks for a sheet again. With an empty text the
    // label falls back to "Preparing…".
    support.showProgress(QString(), 0);
    EXPECT_EQ(sheets->requests().size(), before + 2);
    // The widget is the one recorded for the first operation. Reading its label here relies on the
    // progress sheet being kept and reused between operations.
    EXPECT_EQ(sheet->findChild<QLabel*>()->text(), QStringLiteral("Preparing\u2026"));
    support.hideProgress();
}

// Nothing is clicked or selected after the document is opened, so the name on the button must have
// been set while the window was being put together.
TEST_F(DocumentControllerTest, TheFirstPreviewShowsTheCanvasOfTheWindow)
{
    auto document = controller->openUntitledDocument();
    DLPreviewController* preview = controller->windowForDocument(*document)->previewController();
    // The button names the canvas the preview view shows.
    EXPECT_EQ(preview->lockButton()->text(), QStringLiteral("Canvas 1")) << "before any selection changed";
}

TEST_F(DocumentControllerTest, UndoThatCannotBeRedone)
{
    auto document = controller->openUntitledDocument();
    auto& undo = document->undoManager();
    // The first call is made with nothing to undo and must leave both stacks empty. It shows that
    // the redo stack is not filled by an undo that had nothing to do.
    document->performUndoAndPurgeRedo();
    EXPECT_FALSE(undo.canUndo());
    EXPECT_FALSE(undo.canRedo());
    rename(document, QStringLiteral("First"));
    rename(document, QStringLiteral("Second"));
    // Of the two renames this undoes "Second" and then drops the redo step that the undo left.
    // "First" is still on the undo stack, so one ordinary undo after it goes back to "Canvas 1".
    document->performUndoAndPurgeRedo();
    EXPECT_EQ(firstCanvasName(*document), QStringLiteral("First"));
    EXPECT_FALSE(undo.canRedo());
    ASSERT_TRUE(undo.canUndo());
    undo.undo();
    EXPECT_EQ(firstCanvasName(*document), QStringLiteral("Canvas 1"));
}

TEST_F(DocumentControllerTest, UndoingBackToTheSavedPointIsNotEdited)
{
    auto document = controller->openUntitledDocument();
    rename(document, QStringLiteral("One"));
    scriptSaveAs(QStringLiteral("U.drawlume"), kDLDocumentPackageType);
    ASSERT_TRUE(controller->saveDocument(document));
    // The save happened with one step on the stack. "Two" makes it two steps and edited, one undo
    // returns to the saved point, and another goes below it, which is a change against the file as
    // well.
    rename(document, QStringLiteral("Two"));
    EXPECT_TRUE(controller->isDocumentEdited(*document));
    document->undoManager().undo();
    EXPECT_FALSE(controller->isDocumentEdited(*document));
    document->undoManager().undo();
    EXPECT_TRUE(controller->isDocumentEdited(*document));
    // A new edit replaces the undone step that led to the saved point: it is out of reach.
    rename(document, QStringLiteral("Three"));
    // The stack is as deep as it was at the save, one step, but that step is "Three" and not
    // "One". Comparing depths alone would take this for the saved state.
    EXPECT_TRUE(controller->isDocumentEdited(*document));
    document->undoManager().undo();
    EXPECT_TRUE(controller->isDocumentEdited(*document));
}

// A redone step reaches the undo stack only when its group closes, after the
// redo is announced: a later step that adds nothing (a click that only
// empties the redo stack) is then no new edit.
TEST_F(DocumentControllerTest, AfterARedoAStepThatAddsNothingKeepsTheSavedState)
{
    auto document = controller->openUntitledDocument();
    rename(document, QStringLiteral("One"));
    scriptSaveAs(QStringLiteral("Redo.drawlume"), kDLDocumentPackageType);
    ASSERT_TRUE(controller->saveDocument(document));
    rename(document, QStringLiteral("Two"));
    auto& undo = document->undoManager();
    // Two undos go back past the save and one redo returns to it. "One" is then done again and
    // "Two" still waits on the redo stack, ready to be purged below.
    undo.undo();
    undo.undo();
    undo.redo();
    ASSERT_EQ(firstCanvasName(*document), QStringLiteral("One"));
    ASSERT_FALSE(controller->isDocumentEdited(*document));
    // Purging takes "Two" off the redo stack and adds nothing to undo. The saved state has to be
    // recognised by the step that is now on top of the undo stack, which the redo put back there.
    document->purgeRedo();
    EXPECT_FALSE(controller->isDocumentEdited(*document)) << "still the saved state";
    undo.undo();
    EXPECT_EQ(firstCanvasName(*document), QStringLiteral("Canvas 1"));
    EXPECT_TRUE(controller->isDocumentEdited(*document)) << "before the saved state";
}

TEST_F(DocumentControllerTest, SelectingIsNoEditThoughItUndoesAsAStep)
{
    auto document = controller->openUntitledDocument();
    DLDocumentWindow* window = controller->windowForDocument(*document);
    auto& undo = document->undoManager();
    // Two desks, the first with two canvases, two rectangles and a group of two more.
    auto firstDesk = document->selectedDesk();
    auto canvas = document->allCanvases().front();
    std::shared_ptr<DLRectangle> a, b, c, d;
    std::shared_ptr<DLGroup> group;
    std::shared_ptr<DLCanvas> otherCanvas;
    {
        // The whole set-up runs as one user event and is saved afterwards, so everything in it
        // belongs to the saved state. Adding a desk selects the new one, which is why the first
        // desk is selected again before the event ends.
        platform::ui::UserEventScope scope;
        for (auto* r : {&a, &b, &c, &d}) {
            *r = DLGraphic::graphicWithCanvas<DLRectangle>(canvas);
            canvas->rootGroup()->addGraphic(*r);
        }
        canvas->groupGraphics({c, d});
        // The group made from c and d is reached through one of its members. The assertion that it
        // differs from the root group matters because the case for the active group would
        // otherwise change nothing.
        group = c->group();
        otherCanvas = firstDesk->addCanvasWithSize(platform::Size{100, 100}, platform::Point{500, 0});
        document->addNewDesk();
        document->setSelectedDesk(firstDesk);
        firstDesk->setSingleSelectedCanvas(canvas);
        canvas->setSelection({});
    }
    ASSERT_TRUE(group);
    ASSERT_NE(group, canvas->rootGroup());
    scriptSaveAs(QStringLiteral("Selecting.drawlume"), kDLDocumentPackageType);
    ASSERT_TRUE(controller->saveDocument(document));
    ASSERT_FALSE(controller->isDocumentEdited(*document));

    struct Case {
        const char* name;
        std::function<void()> select;
        std::function<QString()> read;
    };
    const auto count = [](qsizetype n) { return QString::number(n); };
    // The cases build on each other, since each ends with its selection done again. The first goes
    // from no graphic to one and the second from one to two. The name in each row is the undo name
    // that the step must carry.
    const Case cases[] = {
        {"Change Selection", [&] { canvas->setSelection({a}); }, [&] { return count(canvas->selection().count()); }},
        {"Change Selection", [&] { canvas->setSelection({a, b}); }, [&] { return count(canvas->selection().count()); }},
        {"Change Active Group", [&] { canvas->setActiveGroup(group); },
         [&] { return QString::number(canvas->activeGroup() == group); }},
        {"Change Canvas Selection", [&] { firstDesk->setSingleSelectedCanvas(otherCanvas); },
         [&] { return QString::number(firstDesk->singleSelectedCanvas() == otherCanvas); }},
        {"Change Selected Tab", [&] { document->setSelectedDesk(document->desks().back()); },
         [&] { return QString::number(document->selectedDesk() == firstDesk); }},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const QString before = test.read();
        {
            platform::ui::UserEventScope scope;
            test.select();
        }
        // This makes sure that the case really changes what it reads. If the selection had stayed
        // the same there would be no step, and the undo below would take back the step of an
        // earlier case.
        ASSERT_NE(test.read(), before);
        EXPECT_EQ(undo.undoActionName(), QString::fromLatin1(test.name));
        EXPECT_FALSE(controller->isDocumentEdited(*document));
        EXPECT_FALSE(window->isWindowModified());
        undo.undo();
        EXPECT_EQ(test.read(), before);
        EXPECT_FALSE(controller->isDocumentEdited(*document));
        undo.redo();
        EXPECT_NE(test.read(), before);
        EXPECT_FALSE(controller->isDocumentEdited(*document));
    }

    // An edit among them counts, and undoing it comes back to the saved state
    // whatever selection steps lie around it.
    rename(document, QStringLiteral("Edited"));
    // The rename is the one real edit on a stack that otherwise holds selection steps. Choosing
    // the first desk again afterwards puts another selection step on top of it.
    EXPECT_TRUE(controller->isDocumentEdited(*document));
    EXPECT_TRUE(window->isWindowModified());
    {
        platform::ui::UserEventScope scope;
        document->setSelectedDesk(firstDesk);
    }
    EXPECT_TRUE(controller->isDocumentEdited(*document));
    // The first undo takes back the change of tab and the second the rename, which reaches the
    // saved state. The third undoes a selection step from before the rename and must not make the
    // document edited again.
    undo.undo();
    undo.undo();
    EXPECT_EQ(firstCanvasName(*document), QStringLiteral("Canvas 1"));
    EXPECT_FALSE(controller->isDocumentEdited(*document));
    undo.undo();
    EXPECT_FALSE(controller->isDocumentEdited(*document));

    // Nothing to ask when closing after selecting only.
    bool closed = false;
    controller->closeDocument(document, [&](bool c) { closed = c; });
    EXPECT_TRUE(closed);
    EXPECT_TRUE(sheets->requests().empty());
}

// The stack holds the added rectangle and the rename, and the save comes after both. After one
// undo the saved state can be reached only by a redo. A selection step is no edit by itself, but
// it replaces that redo step, so the document stays edited from then on.
TEST_F(DocumentControllerTest, SelectingAfterUndoingPastTheSavedStateLosesIt)
{
    auto document = controller->openUntitledDocument();
    auto canvas = document->allCanvases().front();
    auto graphic = DLGraphic::graphicWithCanvas<DLRectangle>(canvas);
    {
        platform::ui::UserEventScope scope;
        canvas->rootGroup()->addGraphic(graphic);
    }
    rename(document, QStringLiteral("Saved"));
    scriptSaveAs(QStringLiteral("Past.drawlume"), kDLDocumentPackageType);
    ASSERT_TRUE(controller->saveDocument(document));
    document->undoManager().undo();
    EXPECT_TRUE(controller->isDocumentEdited(*document));
    {
        platform::ui::UserEventScope scope;
        canvas->setSelection({graphic});
    }
    // The redo step that led back to the saved state is gone with the new step.
    EXPECT_FALSE(document->undoManager().canRedo());
    EXPECT_TRUE(controller->isDocumentEdited(*document));
    // Undoing the selection leads back to the state with just the rectangle. That was already one
    // step before the save, so the document is still edited.
    document->undoManager().undo();
    EXPECT_TRUE(controller->isDocumentEdited(*document));
}

TEST_F(DocumentControllerTest, TheEditMenuNamesTheUndoStepAndFollowsTheSelection)
{
    auto document = controller->openUntitledDocument();
    DLDocumentWindow* window = controller->windowForDocument(*document);
    rename(document, QStringLiteral("Renamed"));
    auto undo = menuItem(*window, QStringLiteral("undo:"));
    ASSERT_TRUE(undo);
    EXPECT_TRUE(undo->isEnabled());
    // The title is compared with the one the undo manager makes, and then with the bare word
    // "Undo". The second check shows that the name of the step is really part of it.
    EXPECT_EQ(undo->title(), document->undoManager().undoMenuItemTitle());
    EXPECT_NE(undo->title(), QStringLiteral("Undo"));
    undo->performAction();
    EXPECT_EQ(firstCanvasName(*document), QStringLiteral("Canvas 1"));
    auto redo = menuItem(*window, QStringLiteral("redo:"));
    EXPECT_TRUE(redo->isEnabled());
    EXPECT_EQ(redo->title(), document->undoManager().redoMenuItemTitle());

    // The clipboard commands act on selected canvases.
    EXPECT_TRUE(menuItem(*window, QStringLiteral("copy:"))->isEnabled());
    // With no canvas selected the commands that copy or duplicate have nothing to act on. The menu
    // is validated again by each lookup, so the change of selection is seen without any menu being
    // opened.
    document->selectedDesk()->setSelectedCanvases({});
    EXPECT_FALSE(menuItem(*window, QStringLiteral("copy:"))->isEnabled());
    EXPECT_FALSE(menuItem(*window, QStringLiteral("duplicateInPlace:"))->isEnabled());
}

TEST_F(DocumentControllerTest, TheObjectMenuGroupsWithItsKeysAndOrdersTheSelection)
{
    auto [document, window] = openActiveUntitledDocument();
    window->canvasView()->setFocus();
    QCoreApplication::processEvents();
    auto canvas = document->allCanvases().front();
    auto a = DLGraphic::graphicWithCanvas<DLRoundedRectangle>(canvas);
    auto b = DLGraphic::graphicWithCanvas<DLRoundedRectangle>(canvas);
    auto c = DLGraphic::graphicWithCanvas<DLRoundedRectangle>(canvas);
    {
        platform::ui::UserEventScope scope;
        for (const auto& shape : {a, b, c})
            canvas->rootGroup()->addGraphic(shape);
        canvas->setSelection({a, b});
    }
    // Writes the contents of the root group as a short string. A child that is none of the three
    // shapes is called "group", so grouping and changes of order can both be read from it.
    const auto order = [&] {
        QStringList names;
        for (const auto& graphic : canvas->rootGroup()->shapesAndGroups())
            names << (graphic == a ? "a" : graphic == b ? "b" : graphic == c ? "c" : "group");
        return names.join(QLatin1Char(' '));
    };
    // The starting order is kept twice in use: ungrouping has to restore it, and so do the four
    // stacking commands taken together at the end.
    const QString before = order();

    // The keys the context menu shows for Group and Ungroup, each one step
    // (a key that fired twice would group the new group again).
    const int steps = document->undoManager().undoStepCount();
    QTest::keyClick(window->canvasView(), Qt::Key_G, Qt::ControlModifier);
    ASSERT_EQ(canvas->rootGroup()->shapesAndGroups().size(), 2u) << "Ctrl+G grouped a and b";
    ASSERT_TRUE(a->group());
    EXPECT_NE(a->group(), canvas->rootGroup());
    EXPECT_EQ(a->group()->group(), canvas->rootGroup()) << "one level of grouping";
    EXPECT_EQ(a->group()->shapesAndGroups(), (std::vector<std::shared_ptr<DLGraphic>>{a, b}));
    EXPECT_EQ(document->undoManager().undoStepCount(), steps + 1);
    EXPECT_EQ(document->undoManager().undoActionName(), QStringLiteral("Group Selection"));
    QTest::keyClick(window->canvasView(), Qt::Key_G, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(canvas->rootGroup()->shapesAndGroups().size(), 3u) << "Ctrl+Shift+G ungrouped them";
    EXPECT_EQ(order(), before);

    // One shape through the stacking order, each item one named step.
    {
        platform::ui::UserEventScope scope;
        canvas->setSelection({c});
    }
    struct Case {
        const char* action;
        const char* name;
    };
    // The shape c begins in front. Written from back to front the order goes from "a b c" to "a c
    // b", "a b c", "c a b" and again "a b c". Each step changes something, which would not hold if
    // the commands came in another sequence.
    for (const Case& step : {Case{"sendBackward:", "Send Backward"}, Case{"bringForward:", "Bring Forward"},
                             Case{"sendToBack:", "Send to Back"}, Case{"bringToFront:", "Bring to Front"}}) {
        SCOPED_TRACE(step.action);
        const QString was = order();
        auto item = menuItem(*window, QString::fromLatin1(step.action));
        ASSERT_TRUE(item);
        EXPECT_TRUE(item->isEnabled());
        {
            // The scope closes the command as a step of its own. The undo name read after it is
            // then that of this command and not of one it was grouped with.
            platform::ui::UserEventScope scope;
            ASSERT_TRUE(item->performAction());
        }
        EXPECT_NE(order(), was);
        EXPECT_EQ(document->undoManager().undoActionName(), QString::fromLatin1(step.name));
    }
    EXPECT_EQ(order(), before) << "c came back to where it was";
}

// Mirroring, inset and expand are reached from the Object menu, each item one
// named step with its own effect (the two items of a command differ by tag).
TEST_F(DocumentControllerTest, ObjectMenuFlipsInsetsAndExpandsTheSelection)
{
    auto document = controller->openUntitledDocument();
    DLDocumentWindow* window = controller->windowForDocument(*document);
    auto canvas = document->allCanvases().front();
    auto a = DLGraphic::graphicWithCanvas<DLRoundedRectangle>(canvas);
    auto b = DLGraphic::graphicWithCanvas<DLRoundedRectangle>(canvas);
    {
        platform::ui::UserEventScope scope;
        canvas->rootGroup()->addGraphic(a);
        canvas->rootGroup()->addGraphic(b);
        // The two rectangles have the same size and lie apart on both axes. Mirroring the pair
        // then amounts to exchanging their positions, so the expected values can be taken from the
        // starting frames.
        a->setFrame(Rect(0, 0, 40, 20));
        b->setFrame(Rect(100, 50, 40, 20));
        document->selectedDesk()->setSingleSelectedCanvas(canvas);
        canvas->setSelection({a, b});
    }
    // Looks an item up by its title. The two items of one command share an action name and differ
    // in their tag, so menuItem() would return the first of them in both cases.
    const auto titled = [&](const char* title) {
        window->validateMainMenu();
        for (const auto& menu : window->mainMenu())
            if (auto item = menu->findItem([&](const platform::MenuItem& i) { return i.title() == QLatin1String(title); }))
                return item;
        return std::shared_ptr<platform::MenuItem>();
    };
    struct Case {
        const char* title;
        const char* undoName;
        Rect expectedA;
    };
    // With equal sizes, mirroring through the selection's centre puts a
    // where b was, one axis at a time.
    const Rect a0 = a->rectInCanvasSpace();
    const Rect b0 = b->rectInCanvasSpace();
    // Each row starts from the result of the one before. Counted from a's start, flipping
    // vertically moves it by 100 in x, as the pair is 140 wide and 140 - 40 = 100. Flipping
    // horizontally moves it by 70 - 20 = 50 in y. Inset takes one point from each side, 40 by 20
    // becoming 38 by 18, and Expand gives it back.
    for (const Case& step : {Case{"Flip Vertically", "Flip Vertically", Rect(b0.origin.x, a0.origin.y, 40, 20)},
                             Case{"Flip Horizontally", "Flip Horizontally", Rect(b0.origin.x, b0.origin.y, 40, 20)},
                             Case{"Inset", "Inset Graphics", Rect(b0.origin.x + 1, b0.origin.y + 1, 38, 18)},
                             Case{"Expand", "Expand Graphics", Rect(b0.origin.x, b0.origin.y, 40, 20)}}) {
        SCOPED_TRACE(step.title);
        auto item = titled(step.title);
        ASSERT_TRUE(item);
        EXPECT_TRUE(item->isEnabled());
        {
            platform::ui::UserEventScope scope;
            ASSERT_TRUE(item->performAction());
        }
        EXPECT_EQ(document->undoManager().undoActionName(), QString::fromLatin1(step.undoName));
        const Rect r = a->rectInCanvasSpace();
        // The comparison allows for rounding, since the new frames come from arithmetic with the
        // centre of the selection and need not be exact in the last digit.
        EXPECT_NEAR(r.origin.x, step.expectedA.origin.x, 1e-9);
        EXPECT_NEAR(r.origin.y, step.expectedA.origin.y, 1e-9);
        EXPECT_NEAR(r.size.width, step.expectedA.size.width, 1e-9);
        EXPECT_NEAR(r.size.height, step.expectedA.size.height, 1e-9);
    }
    {
        platform::ui::UserEventScope scope;
        canvas->setSelection({});
    }
    EXPECT_FALSE(titled("Flip Vertically")->isEnabled());
    EXPECT_FALSE(titled("Inset")->isEnabled());
}

TEST_F(DocumentControllerTest, TheCanvasContextMenuShowsOnlyKeysTheWindowMenuAnswersForTheSameCommand)
{
    auto document = controller->openUntitledDocument();
    DLDocumentWindow* window = controller->windowForDocument(*document);
    auto canvas = document->allCanvases().front();
    auto a = DLGraphic::graphicWithCanvas<DLRoundedRectangle>(canvas);
    auto b = DLGraphic::graphicWithCanvas<DLRoundedRectangle>(canvas);
    {
        platform::ui::UserEventScope scope;
        canvas->rootGroup()->addGraphic(a);
        canvas->rootGroup()->addGraphic(b);
        b->moveByOffset({20, 20});
        document->selectedDesk()->setSingleSelectedCanvas(canvas);
        canvas->setSelection({a, b});
    }
    DLCanvasView* view = window->canvasView();
    const Rect r = a->rectInCanvasSpace();
    // The middle of the shape is taken from canvas coordinates to the view's and then, with no
    // target view, to those that a mouse event carries. The menu then opens over a selected shape
    // and offers the commands for the selection.
    const platform::Point at = view->viewPointForModelPoint({r.midX(), r.midY()}, canvas.get());
    const auto menu = view->menuForEvent(platform::ui::Event::mouse(platform::ui::EventType::RightMouseDown,
                                                                   view->convertPointToView(at, nullptr), 0, 1, view));
    ASSERT_TRUE(menu);
    window->validateMainMenu();
    // Every item of the context menu, its submenus' too.
    std::vector<std::shared_ptr<platform::MenuItem>> items;
    // The function is a std::function so that it can call itself for submenus. Items are added
    // before their own submenu is entered, so the list follows the order in which a user would
    // read the menu.
    const std::function<void(const platform::Menu&)> collect = [&](const platform::Menu& from) {
        for (int i = 0; i < from.numberOfItems(); ++i) {
            items.push_back(from.itemAtIndex(i));
            if (const auto& submenu = items.back()->submenu())
                collect(*submenu);
        }
    };
    collect(*menu);
    // Items without a key are passed over, and a menu with no keys at all would pass without a
    // single comparison. The count is checked after the loop to rule that out.
    int keyed = 0;
    for (const auto& item : items) {
        if (item->keyEquivalent().isEmpty())
            continue;
        ++keyed;
        SCOPED_TRACE(item->title().toStdString());
        // The window's menu item answering this key, wherever it is.
        std::shared_ptr<platform::MenuItem> answering;
        // The key and its modifiers must both match. The search goes on through the remaining
        // menus after a match, so if two menus used the same key the last one would be compared.
        for (const auto& top : window->mainMenu())
            if (auto found = top->findItem([&](const platform::MenuItem& m) {
                    return m.keyEquivalent() == item->keyEquivalent()
                        && m.keyEquivalentModifierMask() == item->keyEquivalentModifierMask();
                }))
                answering = found;
        ASSERT_TRUE(answering) << "no window menu item answers the key shown";
        EXPECT_EQ(answering->actionName(), item->actionName()) << "the key runs " << answering->title().toStdString();
    }
    EXPECT_GT(keyed, 0);
}

TEST_F(DocumentControllerTest, TheObjectMenuConvertsCombinesAndAlignsTheSelection)
{
    auto document = controller->openUntitledDocument();
    DLDocumentWindow* window = controller->windowForDocument(*document);
    auto canvas = document->allCanvases().front();
    auto a = DLGraphic::graphicWithCanvas<DLRoundedRectangle>(canvas);
    auto b = DLGraphic::graphicWithCanvas<DLRoundedRectangle>(canvas);
    canvas->rootGroup()->addGraphic(a);
    canvas->rootGroup()->addGraphic(b);
    // Moving the second shape by 20 in both directions keeps it from covering the first exactly.
    // One shape is then selected, which is the state the first group of checks needs.
    b->moveByOffset({20, 20});
    canvas->setSelection({a});
    document->undoManager().endAutomaticGrouping();

    // One shape: the Align submenu aligns to the canvas, combining is off.
    auto align = menuItem(*window, QStringLiteral("showAlign:"));
    // With a single shape the Align submenu refers to the canvas. Boolean operations need more
    // than one shape, so their item is disabled until the selection below holds two.
    ASSERT_TRUE(align && align->submenu());
    EXPECT_EQ(align->submenu()->itemAtIndex(0)->title(), QStringLiteral("Align to Canvas Top"));
    EXPECT_FALSE(menuItem(*window, QStringLiteral("booleanOperation:"))->isEnabled());
    ASSERT_TRUE(menuItem(*window, QStringLiteral("convertSelectionToBezier:"))->performAction());
    EXPECT_EQ(document->undoManager().undoActionName(), QStringLiteral("Convert %1 to Bezier").arg(a->name()));

    // Two shapes: the menu's Union combines them.
    const auto shapes = canvas->rootGroup()->shapes();
    canvas->setSelection(DLCanvas::GraphicSet(shapes.begin(), shapes.end()));
    document->undoManager().endAutomaticGrouping();
    auto combine = menuItem(*window, QStringLiteral("booleanOperation:"));
    ASSERT_TRUE(combine);
    EXPECT_TRUE(combine->isEnabled());
    EXPECT_EQ(combine->title(), QStringLiteral("Union"));
    ASSERT_TRUE(combine->performAction());
    // Union leaves one shape in the group. The Align submenu then refers to the canvas again,
    // which shows that the result of the union is what is selected afterwards.
    EXPECT_EQ(canvas->rootGroup()->shapes().size(), 1u);
    EXPECT_EQ(menuItem(*window, QStringLiteral("showAlign:"))->submenu()->itemAtIndex(0)->title(),
              QStringLiteral("Align to Canvas Top"));

    // The library item says what choosing it will do, through the document.
    const bool libraryShown = window->areaVisibilityController()->isLibraryVisible();
    // The library's state is read first because the item's title depends on it. The title must
    // change over as soon as the command has run, and the lookup after it validates the menu
    // again.
    auto library = menuItem(*window, QStringLiteral("toggleDocumentLibraryPart:"));
    EXPECT_EQ(library->title(), libraryShown ? QStringLiteral("Hide Library") : QStringLiteral("Show Library"));
    ASSERT_TRUE(library->performAction());
    EXPECT_NE(window->areaVisibilityController()->isLibraryVisible(), libraryShown);
    EXPECT_EQ(menuItem(*window, QStringLiteral("toggleDocumentLibraryPart:"))->title(),
              libraryShown ? QStringLiteral("Show Library") : QStringLiteral("Hide Library"));
}

TEST_F(DocumentControllerTest, HelpCommandsOpenOnlyConfiguredWebAddresses)
{
    auto document = controller->openUntitledDocument();
    DLDocumentWindow* window = controller->windowForDocument(*document);
    EXPECT_FALSE(menuItem(*window, QStringLiteral("showDocumentation:"))->isEnabled()) << "empty by default";
    controller->showDocumentation();
    EXPECT_TRUE(urls->openedUrls().empty());

    // An address that is set but points to a local file counts as none: the item is disabled, and
    // calling the command directly opens nothing either. The final comparison covers both, since
    // its list contains just the videos address.
    m_defaults->setString(QStringLiteral("file:///etc/passwd"), DLDocumentController::kExamplesURLKey);
    EXPECT_FALSE(menuItem(*window, QStringLiteral("showExamples:"))->isEnabled());
    m_defaults->setString(QStringLiteral("https://example.org/videos"), DLDocumentController::kVideosURLKey);
    EXPECT_TRUE(menuItem(*window, QStringLiteral("showVideos:"))->isEnabled());
    controller->showExamples();
    controller->showVideos();
    EXPECT_EQ(urls->openedUrls(), (std::vector<QUrl>{QUrl(QStringLiteral("https://example.org/videos"))}));
}

TEST_F(DocumentControllerTest, PresentErrorWithoutAnErrorShowsNothing)
{
    // The result says whether all is well: true when there is nothing to show, false after an
    // error has been presented. Both a null pointer and an error left in its default state count
    // as nothing to show.
    EXPECT_TRUE(controller->presentError(nullptr));
    platform::Error none;
    EXPECT_TRUE(controller->presentError(&none));
    EXPECT_TRUE(sheets->requests().empty());
    platform::Error real{QStringLiteral("Test"), 7, QStringLiteral("It failed."), QStringLiteral("Why."), QString()};
    EXPECT_FALSE(controller->presentError(&real));
    ASSERT_EQ(sheets->requests().size(), 1u);
    // The main text of the alert comes from the description, "It failed.", and not from the reason
    // given beside it.
    EXPECT_EQ(sheets->requests().front().messageText, QStringLiteral("It failed."));
}

// Stands in for the image writers: one small file per canvas.
class FileWritingTestExporter : public DLCanvasExporterPNG {
public:
    // The exporter is set up in its constructor with an empty suffix, so a new object can be put
    // into a canvas's set of exporters directly.
    FileWritingTestExporter() { initWithSuffix(QString(), 1, 0); }
    using DLCanvasExporter::resourcesForCanvas;
    // Gives one entry named after the canvas, so "Canvas 1" becomes "Canvas 1.png", with a few
    // bytes as its contents and nothing drawn. The using declaration above keeps the other
    // overloads of the base class visible, which this override would otherwise hide by its name.
    DLExportedResources resourcesForCanvas(DLCanvas& canvas, DLDocumentRenderer*,
                                           DLCanvasExporterDelegate*) const override
    {
        return {{canvas.name() + QStringLiteral(".png"), QByteArray("image")}};
    }
};

void giveFileWritingExporter(DLCanvas& canvas)
{
    // Setting the exporters replaces the whole set, so the exporter that a new canvas comes with
    // is gone and an export writes just the one small file.
    DLCanvas::ExporterSet exporters;
    exporters.insert(std::make_shared<FileWritingTestExporter>());
    canvas.setExporters(exporters);
}

TEST_F(DocumentControllerTest, ExportIsDisabledWhileNothingCanBeExported)
{
    auto document = controller->openUntitledDocument();
    DLDocumentWindow* window = controller->windowForDocument(*document);
    int posted = 0;
    NRVObserver observer;
    // The observer listens for this document alone. It counts into a local variable by reference,
    // which is why it has to be removed before the test returns.
    NRVNotificationCenter::addObserver(observer, DLDocumentWindow::kExportedWithoutPromptNotification, document,
                                       [&](const NRVNotification&) { ++posted; });
    // A new canvas has an image exporter; without it nothing can be exported.
    ASSERT_TRUE(document->allCanvases().front()->hasValidExporters());
    document->allCanvases().front()->setExporters({});
    EXPECT_FALSE(menuItem(*window, QStringLiteral("openExportSheet:"))->isEnabled());
    EXPECT_FALSE(menuItem(*window, QStringLiteral("exportAgain:"))->isEnabled());
    document->setShowCanvas(false);
    EXPECT_FALSE(window->touchBarExportAgainButton()->isEnabled());
    controller->openExportSheet(document);
    // A folder from an earlier export is set, so exporting again could go ahead without asking
    // where. It still has to do nothing here because no canvas has an exporter.
    document->setLastExportURL(QUrl::fromLocalFile(m_dir.path()));
    controller->exportAgain(document);
    EXPECT_TRUE(sheets->requests().empty()) << "neither a sheet nor an alert";
    EXPECT_EQ(posted, 0);
    // Nor does the document report an export that wrote nothing.
    platform::Error error;
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("elsewhere")));
    // Calling the export on the document directly must fail with a message of its own. The
    // destination is a different, existing folder, so neither the folder itself nor the earlier
    // URL can explain the outcome.
    EXPECT_FALSE(document->exportImagesWithDestinationURL(fileURL(QStringLiteral("elsewhere")), &error));
    EXPECT_EQ(error.localizedDescription, QStringLiteral("Nothing was exported."));
    EXPECT_EQ(document->lastExportURL(), QUrl::fromLocalFile(m_dir.path())) << "not remembered as an export";

    giveFileWritingExporter(*document->allCanvases().front());
    EXPECT_TRUE(menuItem(*window, QStringLiteral("openExportSheet:"))->isEnabled());
    EXPECT_TRUE(menuItem(*window, QStringLiteral("exportAgain:"))->isEnabled());
    EXPECT_TRUE(window->touchBarExportAgainButton()->isEnabled());
    NRVNotificationCenter::removeObserver(observer);
}

// A document with a file-writing exporter, its window, and a counter for the notification sent
// after an export that asked nothing. The code highlighting is moved to a separate queue during
// set-up, which leaves the main queue to the tests that count its tasks.
class ExportAgainTest : public DocumentControllerTest {
protected:
    void SetUp() override
    {
        DocumentControllerTest::SetUp();
        document = controller->openUntitledDocument();
        giveFileWritingExporter(*document->allCanvases().front());
        window = controller->windowForDocument(*document);
        // These tests count the main queue's tasks: the code panel's
        // highlighting jobs go to a queue of their own, which is run here
        // until the first code is shown and never again, so no job hands a
        // result to the main queue while a test counts.
        DLCanvasCodeSplitView* split = window->splitView();
        auto codeJobs = std::make_shared<platform::ManualExecutor>();
        split->setCodeBackgroundExecutor(codeJobs);
        QElapsedTimer timer;
        timer.start();
        // Both code views have to finish before a test starts. Jobs are run on the separate queue,
        // their results on the main queue, and the sleep lets a job that began on a worker thread
        // come in. The time limit keeps a lost result from blocking the whole run.
        while ((split->primaryCodeView()->isHighlighting() || split->secondaryCodeView()->isHighlighting())
               && timer.elapsed() < 10000) {
            codeJobs->runPending();
            executor->runPending(0);
            QThread::msleep(1);
        }
        // The observer is added at the end of the set-up, so the counter is still zero when a test
        // begins whatever the preparation has posted.
        NRVNotificationCenter::addObserver(m_observer, DLDocumentWindow::kExportedWithoutPromptNotification, document,
                                           [this](const NRVNotification&) { ++posted; });
    }
    void TearDown() override
    {
        // The observer refers to this fixture. It is removed before the base class takes the
        // controller and its windows apart, so nothing posted at that time can reach it.
        NRVNotificationCenter::removeObserver(m_observer);
        DocumentControllerTest::TearDown();
    }
    std::shared_ptr<DLDocument> document;
    DLDocumentWindow* window = nullptr;
    int posted = 0;
    NRVObserver m_observer;
};

TEST_F(ExportAgainTest, WithoutAnEarlierExportItOpensTheSheetAndPostsNothing)
{
    controller->exportAgain(document);
    EXPECT_EQ(posted, 0);
    ASSERT_EQ(sheets->requests().size(), 1u);
    // The kind of request tells the export sheet from an alert. Having no folder from an earlier
    // export is not an error but a reason to ask.
    EXPECT_EQ(sheets->requests().front().kind, ScriptedSheetPresenter::Request::Kind::Sheet);
    // The sheet keeps its controller: a second export sheet reuses it.
    DLCanvasExportWindowController* first = controller->canvasExportWindowController(*document);
    ASSERT_TRUE(first);
    // The waiting sheet is answered by hand and not by a scripted response, so the controller can
    // be looked at while the sheet is still open.
    sheets->respond(platform::ui::ModalResponseCode::Cancel);
    controller->openExportSheet(document);
    EXPECT_EQ(controller->canvasExportWindowController(*document), first);
    EXPECT_EQ(first->sheetCount(), 2);
    EXPECT_EQ(panels->openRequests().size(), 0u) << "cancelled: no folder asked";
}

TEST_F(ExportAgainTest, TheSheetAsksForAFolderAndRemembersIt)
{
    // Two answers are queued because the export asks twice: first the sheet with its options, and
    // once that is confirmed, the panel for the folder. Cancelling the sheet, as in the test
    // before, leaves out the panel.
    sheets->scriptResponses({platform::ui::ModalResponseCode::OK});
    panels->scriptOpen({platform::ui::ModalResponseCode::OK, {QUrl::fromLocalFile(m_dir.path())}});
    controller->openExportSheet(document);
    ASSERT_EQ(panels->openRequests().size(), 1u);
    EXPECT_TRUE(panels->openRequests().front().canChooseDirectories);
    EXPECT_EQ(document->lastExportURL(), QUrl::fromLocalFile(m_dir.path()));
    EXPECT_FALSE(document->lastExportWasLooksmith());
}

TEST_F(ExportAgainTest, AFailedExportIsPresentedAndNotAnnounced)
{
    // The folder does not exist, so the export fails when it writes. The result must be an alert
    // and no announcement, and the export sheet must not open, since a destination was known.
    document->setLastExportURL(fileURL(QStringLiteral("missing-folder")));
    controller->exportAgain(document);
    EXPECT_EQ(posted, 0);
    ASSERT_EQ(sheets->requests().size(), 1u);
    EXPECT_EQ(sheets->requests().front().kind, ScriptedSheetPresenter::Request::Kind::AlertSheet);
    EXPECT_EQ(sheets->requests().front().messageText, QStringLiteral("The export could not be completed."));
}

TEST_F(ExportAgainTest, ASuccessfulExportIsConfirmedOnTheTouchBarFor1Point5Seconds)
{
    document->setShowCanvas(false);
    ASSERT_EQ(window->touchBar(), window->exportTouchBar());
    document->setLastExportURL(QUrl::fromLocalFile(m_dir.path()));
    // Whatever is already waiting on the main queue is run first. The two tasks counted below are
    // then the resets of the two exports and nothing else.
    executor->runPending();
    controller->exportAgain(document);
    EXPECT_EQ(posted, 1);
    QLabel* label = window->touchBarExportConfirmationLabel();
    QPushButton* button = window->touchBarExportAgainButton();
    EXPECT_EQ(label->text(), QStringLiteral("Images exported."));
    EXPECT_TRUE(button->isHidden());
    EXPECT_FALSE(label->isHidden());
    // A second export within the 1.5 seconds: the first reset brings the button back early.
    document->setLastExportWasLooksmith(false);
    controller->exportAgain(document);
    // Each export schedules its own reset of the touch bar and does not cancel the one before it.
    // Running the queue up to 1.4 seconds finds nothing due, and up to 1.5 it finds both.
    EXPECT_EQ(executor->pendingCount(), 2);
    EXPECT_EQ(executor->runPending(1.4), 0);
    EXPECT_EQ(executor->runPending(1.5), 2);
    EXPECT_FALSE(button->isHidden());
    EXPECT_TRUE(label->isHidden());
}

TEST_F(ExportAgainTest, TheExportWriterRefusesNamesThatLeaveTheFolder)
{
    QDir(m_dir.path()).mkdir(QStringLiteral("out"));
    const QUrl folder = fileURL(QStringLiteral("out"));
    platform::Error error;
    // The list covers going up a folder at the start and in the middle, an absolute path, an empty
    // name and empty or dot parts. It also has a backslash, which is a separator on some
    // platforms, and an embedded null character, which would cut the name short for system calls.
    for (const QString& bad : {QStringLiteral("../escape.png"), QStringLiteral(".."), QString(),
                               QStringLiteral("sub/../../file.png"), QStringLiteral("/abs.png"),
                               QStringLiteral("sub//file.png"), QStringLiteral("./file.png"),
                               QStringLiteral("a\\b.png"), QStringLiteral("nul") + QChar(0) + QStringLiteral(".png")}) {
        SCOPED_TRACE(bad.toStdString());
        // The acceptable file is first in the list and the refused name second. Writing while
        // checking would leave "good.png" behind, so the next line shows that all the names are
        // checked before anything is written.
        EXPECT_FALSE(DLDocument::writeExportedFiles({{QStringLiteral("good.png"), "x"}, {bad, "y"}}, folder, &error));
        EXPECT_FALSE(QFileInfo::exists(m_dir.filePath(QStringLiteral("out/good.png")))) << "nothing is written";
    }
    // The folder "out" lies inside the test's folder, so "../escape.png" would have ended up here,
    // next to it.
    EXPECT_FALSE(QFileInfo::exists(m_dir.filePath(QStringLiteral("escape.png"))));
    ASSERT_TRUE(DLDocument::writeExportedFiles({{QStringLiteral("good.png"), "x"}}, folder, &error));
    QFile written(m_dir.filePath(QStringLiteral("out/good.png")));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), QByteArray("x"));
}

TEST_F(DocumentControllerTest, TheImportPanelImportsOnlyWhenConfirmed)
{
    QList<QString> imported;
    importertest::ImmediateBatches batches;
    importertest::FakePlace svgPlace(DLImporterPlace::SVG, QStringLiteral("DLSVGImporter"),
                                     {QStringLiteral("DLImporter")}, QStringLiteral("public.svg-image"), {},
                                     [&](importertest::FakeImporter& importer) {
                                         // The fake importer records its title and reports
                                         // success. The length of the list is then the number of
                                         // files that were really imported.
                                         importer.onImport = [&](importertest::FakeImporter& self) {
                                             imported << self.title();
                                             return true;
                                         };
                                     });
    auto document = controller->openUntitledDocument();
    QFile svg(m_dir.filePath(QStringLiteral("one.svg")));
    ASSERT_TRUE(svg.open(QIODevice::WriteOnly));
    svg.write("<svg/>");
    svg.close();

    // With no answer scripted the panel counts as cancelled. The request is recorded all the same,
    // which is why two requests are expected after the second call.
    controller->importFiles(document);  // unscripted: cancelled
    EXPECT_TRUE(imported.isEmpty());
    panels->scriptOpen({platform::ui::ModalResponseCode::OK, {QUrl::fromLocalFile(svg.fileName())}});
    controller->importFiles(document);
    EXPECT_EQ(imported.size(), 1);
    ASSERT_EQ(panels->openRequests().size(), 2u);
    EXPECT_TRUE(panels->openRequests().back().allowsMultipleSelection);
    // The panel offers the files of every importer, bitmaps by their own
    // extensions.
    QStringList extensions;
    // The extensions of all offered types are put into one list, as the test asks what can be
    // chosen and not how the types are divided up. The document's own extension must not be among
    // them, because a document is opened and not imported.
    for (const auto& type : panels->openRequests().back().allowedTypes)
        extensions << type.extensions;
    for (const char* extension : {"svg", "png", "jpg", "tiff", "psd", "aco", "ase"})
        EXPECT_TRUE(extensions.contains(QString::fromLatin1(extension))) << extension;
    EXPECT_FALSE(extensions.contains(QStringLiteral("drawlume")));
    // No folder is a document to import: every one is gone into.
    EXPECT_TRUE(panels->openRequests().back().packageExtensions.isEmpty());
}

// File > Open chooses a document saved as a package, a folder, and only
// that: a folder named like an image it imports is gone into.
TEST_F(DocumentControllerTest, TheOpenPanelChoosesOnlyDocumentPackages)
{
    // The request is recorded although the panel is cancelled, so what the panel was asked to
    // allow can be checked without a document on the disk.
    controller->openDocumentFromPanel(); // unscripted: cancelled
    ASSERT_EQ(panels->openRequests().size(), 1u);
    EXPECT_EQ(panels->openRequests().front().packageExtensions, QStringList{QStringLiteral("drawlume")});
}

TEST_F(DocumentControllerTest, LibraryItemsInUseAreRemovedOnlyAfterAsking)
{
    auto document = controller->openUntitledDocument();
    const auto library = document->library();
    auto unused = library->addColorWithName(QStringLiteral("Unused"), platform::Color::colorWithSRGBRed(0, 0, 1));
    auto used = library->addColorWithName(QStringLiteral("Used"), platform::Color::colorWithSRGBRed(1, 0, 0));
    auto first = document->allCanvases().front();
    auto second = DLCanvas::canvasWithDesk(document->selectedDesk());
    document->selectedDesk()->addCanvas(second);
    // Three graphics on two canvases fill with the colour.
    for (const auto& canvas : {first, first, second}) {
        auto shape = std::make_shared<DLRectangle>();
        shape->setCanvas(canvas);
        shape->setFill(used);
        canvas->rootGroup()->addGraphic(shape);
    }
    document->undoManager().endAutomaticGrouping();
    EXPECT_EQ(document->libraryCountedSetOfUsedLibraryItems(*library).countForObject(*used), 3);

    // An item without uses is removed without a question. The count for the used colour is read
    // again afterwards to show that this removal did not touch it.
    controller->tryRemoveItems(document, {unused});
    EXPECT_TRUE(sheets->requests().empty()) << "unused: removed at once";
    EXPECT_EQ(library->numberOfUsesOfLibraryItem(*used), 3);

    controller->tryRemoveItems(document, {used});
    ASSERT_EQ(sheets->requests().size(), 1u);
    EXPECT_EQ(sheets->requests().back().kind, ScriptedSheetPresenter::Request::Kind::Sheet);
    EXPECT_EQ(sheets->requests().back().window, controller->windowForDocument(*document));
    EXPECT_EQ(library->numberOfUsesOfLibraryItem(*used), 3) << "nothing goes before the user confirms";
    // The button is found by its object name in the sheet and clicked as a user would. The removal
    // is bound to that click, so merely showing the sheet leaves all three uses in place.
    auto* remove = sheets->requests().back().sheet->findChild<QPushButton*>(QStringLiteral("delete"));
    ASSERT_NE(remove, nullptr);
    remove->click();
    // After the confirmation no graphic refers to the colour any more. Removing it from the
    // library alone would leave three shapes filled with an item that the library no longer has.
    EXPECT_EQ(library->numberOfUsesOfLibraryItem(*used), 0);
}

// ---- the window ----------------------------------------------------------------------------------

TEST_F(DocumentControllerTest, ControlClickGoesToTheCanvasViewOnlyInsideItsVisibleRect)
{
    auto document = controller->openUntitledDocument();
    DLDocumentWindow* window = controller->windowForDocument(*document);
    DLCanvasView* view = window->canvasView();
    const Rect visible = view->visibleRect();
    ASSERT_GT(visible.width(), 0);
    // Both points are in global coordinates because the pointer is set globally. One is the middle
    // of the visible part of the view, the other lies 10 points above and to the left of its
    // corner.
    const QPointF inside = view->mapToGlobal(view->widgetPointForPoint({visible.midX(), visible.midY()}));
    const QPointF outside = view->mapToGlobal(QPointF(-10, -10));
    using platform::ui::EventType;
    struct Case {
        const char* name;
        EventType type;
        quint64 flags;
        QPointF pointer;
        bool forwarded;
    };
    const quint64 control = platform::ModifierFlag::Control;
    // Each row after the first differs from it in a single thing: no modifier, Command in place of
    // Control, the right button, or the pointer outside the view. A failing row therefore names
    // the condition that was not respected.
    for (const Case& c : {Case{"control-click inside", EventType::LeftMouseDown, control, inside, true},
                          Case{"plain click", EventType::LeftMouseDown, 0, inside, false},
                          Case{"command is not control", EventType::LeftMouseDown, platform::ModifierFlag::Command,
                               inside, false},
                          Case{"right click", EventType::RightMouseDown, control, inside, false},
                          Case{"outside the view", EventType::LeftMouseDown, control, outside, false}}) {
        SCOPED_TRACE(c.name);
        modifiers->setModifierFlags(c.flags);
        platform::ui::setPointerGlobalPosition({c.pointer.x(), c.pointer.y()});
        const int before = view->mouseDownCount();
        // The event's own location is {10, 10} in all rows. What changes between inside and
        // outside is the pointer position set above, so that is what decides whether the click is
        // forwarded.
        auto event = platform::ui::Event::mouse(c.type, {10, 10}, c.flags, 1, window);
        EXPECT_EQ(window->sendEvent(event), c.forwarded);
        EXPECT_EQ(view->mouseDownCount() - before, c.forwarded ? 1 : 0);
    }
    // The pointer position and the modifiers are shared state outside the window. They are put
    // back so that code run later does not see a pointer or a Control key left over from the last
    // row.
    platform::ui::resetPointerGlobalPosition();
    modifiers->setModifierFlags(0);
}

TEST_F(DocumentControllerTest, TheTouchBarFollowsTheSwitchBetweenCanvasAndStyleClass)
{
    auto document = controller->openUntitledDocument();
    DLDocumentWindow* window = controller->windowForDocument(*document);
    ASSERT_TRUE(window->canvasView()->touchBar());
    EXPECT_EQ(window->touchBar(), window->canvasView()->touchBar()) << "the canvas view's from the start";
    EXPECT_EQ(window->touchBarStrip()->touchBar(), window->canvasView()->touchBar());
    // Without a canvas on show, its view's bar would offer commands for something the user cannot
    // see, so the window takes its export bar. Switching back must restore the canvas view's bar
    // both in the window and in the strip that displays it.
    document->setShowCanvas(false);
    EXPECT_EQ(window->touchBar(), window->exportTouchBar());
    document->setShowCanvas(true);
    ASSERT_TRUE(window->canvasView()->touchBar());
    EXPECT_EQ(window->touchBar(), window->canvasView()->touchBar());
    EXPECT_EQ(window->touchBarStrip()->touchBar(), window->canvasView()->touchBar());
}

TEST_F(DocumentControllerTest, TheLibrarySidebarsBarShowsWhileTheFocusIsInTheSidebar)
{
    auto [document, window] = openActiveUntitledDocument();
    // Both colours are added between beginning and ending the changes, so the sidebar's list has
    // them by the time its rows are counted.
    document->beginChanges();
    document->library()->addColorWithName(QStringLiteral("A"), platform::Color::redColor());
    document->library()->addColorWithName(QStringLiteral("B"), platform::Color::blueColor());
    document->endChanges();
    DLLibrarySidebarViewController* sidebar = window->librarySidebarController();
    auto* colors = sidebar->outlineView(DLLibrarySection::Colors);
    ASSERT_GE(colors->numberOfRows(), 2);
    colors->setFocus();
    // The rows are selected after the sidebar has the focus, and two colours are selected
    // together. The strip then offers "createColors", and moving the focus to the canvas brings
    // back the canvas view's bar although the rows stay selected.
    colors->selectRowIndexes(platform::IndexSet{0, 1}, false);
    ASSERT_TRUE(sidebar->touchBar());
    EXPECT_EQ(window->touchBar(), sidebar->touchBar());
    EXPECT_EQ(window->touchBarStrip()->shownIdentifiers(), QStringList{QStringLiteral("createColors")});
    // The focus back on the canvas: the canvas view's bar again.
    window->canvasView()->setFocus();
    ASSERT_TRUE(window->canvasView()->touchBar());
    EXPECT_EQ(window->touchBar(), window->canvasView()->touchBar());
}

TEST_F(DocumentControllerTest, SetFrameDrawsOnlyWhenAskedAndTheDefaultSizeItemIsHidden)
{
    auto document = controller->openUntitledDocument();
    DLDocumentWindow* window = controller->windowForDocument(*document);
    const int before = window->displayCount();
    // The second argument decides whether the window is drawn at once. The size must change in
    // both calls, and the count of draws only in the call that asks for it.
    window->setFrame(QRect(40, 50, 900, 700), false);
    EXPECT_EQ(window->displayCount(), before);
    EXPECT_EQ(window->geometry().size(), QSize(900, 700));
    window->setFrame(QRect(40, 50, 1000, 700), true);
    EXPECT_EQ(window->displayCount(), before + 1);

    auto item = menuItem(*window, QStringLiteral("changeToDefaultSize:"));
    ASSERT_TRUE(item);
    EXPECT_TRUE(item->isHidden());
    EXPECT_FALSE(item->isEnabled());
}

// Each document makes its plain progress window with itself and keeps it
// for its life: the window file's label and an animated indeterminate bar.
TEST_F(DocumentControllerTest, EachDocumentKeepsItsOwnProgressBarWindowForItsLife)
{
    auto document = controller->openUntitledDocument();
    DLProgressBarWindowController* bar = DLProgressBarWindowController::ofDocument(*document);
    ASSERT_NE(bar, nullptr);
    // A guarded pointer is used since the window is expected to be deleted further down. After the
    // document has gone, the pointer is the one thing that may still be asked about it.
    QPointer<QWidget> window = bar->window();
    ASSERT_TRUE(window);
    EXPECT_EQ(window->objectName(), DLDocument::kProgressBarInterfaceName);
    ASSERT_NE(bar->label(), nullptr);
    ASSERT_NE(bar->indicator(), nullptr);
    EXPECT_EQ(bar->indicator()->minimum(), 0);
    // A Qt progress bar whose minimum and maximum are both 0 shows a busy indicator and no
    // percentage, so nothing has to be set while the work goes on.
    EXPECT_EQ(bar->indicator()->maximum(), 0) << "indeterminate: it animates on its own";
    EXPECT_EQ(bar->window(), window.data()) << "loaded once";

    // Another document has its own; edits and saving keep the same one.
    auto other = controller->openUntitledDocument();
    ASSERT_NE(DLProgressBarWindowController::ofDocument(*other), nullptr);
    EXPECT_NE(DLProgressBarWindowController::ofDocument(*other), bar);
    rename(document, QStringLiteral("Renamed"));
    scriptSaveAs(QStringLiteral("Kept.drawlume"), kDLDocumentPackageType);
    controller->saveDocumentAs(document);
    EXPECT_EQ(DLProgressBarWindowController::ofDocument(*document), bar);

    // Closing a document ends its window; one read from a file makes its own.
    controller->closeDocument(document);
    // The test's own reference would keep the document alive after it has been closed. Dropping it
    // lets the document go, and the deferred delete events then carry out the deletion of its
    // window.
    document.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(window) << "the window went with its document";
    platform::Error error;
    auto reopened = controller->openDocumentWithContentsOfURL(fileURL(QStringLiteral("Kept.drawlume")), &error);
    ASSERT_TRUE(reopened);
    EXPECT_NE(DLProgressBarWindowController::ofDocument(*reopened), nullptr);
}

TEST_F(DocumentControllerTest, TheFrameIsKeptPerDocument)
{
    auto document = controller->openUntitledDocument();
    DLDocumentWindow* window = controller->windowForDocument(*document);
    // The name of the kept frame comes from the document's identifier, written without braces and
    // in capitals. Two documents therefore keep separate frames even if they have the same title.
    const QString name = document->UUID().toString(QUuid::WithoutBraces).toUpper();
    EXPECT_EQ(window->frameAutosaveName(), name);
    window->setFrame(QRect(30, 40, 800, 640), true);
    // Setting a frame stores it right away as a list of four numbers for position and size.
    EXPECT_EQ(m_defaults->arrayForKey(DLDocumentWindow::frameDefaultsKey(name)).size(), 4u);

    auto other = controller->openUntitledDocument();
    DLDocumentWindow* second = controller->windowForDocument(*other);
    // Taking over the name of the first window makes the second one read that frame and adopt its
    // size, 800 by 640. In normal use the same happens when a document is opened again.
    second->setFrameAutosaveName(name);
    EXPECT_EQ(second->geometry().size(), QSize(800, 640));
    // A damaged kept frame is ignored.
    m_defaults->setObject(platform::Value(platform::ValueArray{platform::Value(qint64(0)), platform::Value(qint64(0)),
                                                               platform::Value(qint64(3)), platform::Value(qint64(-4))}),
                          DLDocumentWindow::frameDefaultsKey(QStringLiteral("X")));
    // The stored frame has a height of -4, so it cannot be used. The window has to keep the size
    // it has and not end up with a negative or an unusably small one.
    second->setFrameAutosaveName(QStringLiteral("X"));
    EXPECT_EQ(second->geometry().size(), QSize(800, 640));
}

// Narrowing the window takes room from the central column only (the library
// and the inspector keep their widths); it stops while that column still
// has room, and a kept frame smaller than that comes back at the smallest
// size, where it was.
TEST_F(DocumentControllerTest, TheWindowKeepsRoomForTheCanvasAndTheCode)
{
    auto document = controller->openUntitledDocument();
    DLDocumentWindow* window = controller->windowForDocument(*document);
    // The widths of the library and the inspector are taken from the split view, so the expected
    // smallest width follows their settings and is not a fixed number in the test.
    const double sides =
        DLLibrarySplitView::libraryOpenedWidth + window->librarySplitView()->inspectorPartWidth() + 2;
    // The size asked for, 500 by 350, is below what the window allows. The window has to come out
    // larger than asked, with the two side columns and the central one all having room.
    window->setFrame(QRect(30, 40, 500, 350), true);
    EXPECT_GE(window->width(), sides + DLDocumentWindow::kMinimumCentralWidth);
    EXPECT_GE(window->height(), DLDocumentWindow::kMinimumHeight);
    window->show();
    QApplication::processEvents();
    EXPECT_GE(window->tabBar()->width(), DLDocumentWindow::kMinimumCentralWidth - 1);

    m_defaults->setObject(platform::Value(platform::ValueArray{platform::Value(qint64(60)), platform::Value(qint64(70)),
                                                               platform::Value(qint64(200)), platform::Value(qint64(150))}),
                          DLDocumentWindow::frameDefaultsKey(QStringLiteral("Small")));
    auto other = controller->openUntitledDocument();
    DLDocumentWindow* second = controller->windowForDocument(*other);
    // The kept frame is 200 by 150 at (60, 70). Its position is taken over exactly, while its size
    // is raised to the window's minimum.
    second->setFrameAutosaveName(QStringLiteral("Small"));
    EXPECT_EQ(second->geometry().topLeft(), QPoint(60, 70));
    EXPECT_EQ(second->geometry().size(), second->minimumSize());
    window->hide();
}

// The canvas's width field shown in `window`, given the keyboard focus.
DLTextField* focusWidthField(DLDocumentWindow* window)
{
    DLTextField* width = nullptr;
    // Several widgets of the window may carry the name "width", one for each inspector that has
    // such a field. The one wanted is the field that would be visible in the window. isVisibleTo()
    // answers that even while the window itself has not been shown yet.
    for (QWidget* child : window->findChildren<QWidget*>(QStringLiteral("width")))
        if (auto* field = dynamic_cast<DLTextField*>(child); field && field->isVisibleTo(window))
            width = field;
    if (!width)
        return nullptr;
    // Qt gives the keyboard focus only in a visible, active window, so showing and activating come
    // before setFocus(). The events are then processed so that the field has handled the focus
    // before the caller goes on.
    window->show();
    QApplication::setActiveWindow(window);
    width->setFocus();
    QApplication::processEvents();
    return width;
}

TEST_F(DocumentControllerTest, AFocusedSteppedFieldShowsItsStripInTheWindow)
{
    auto document = controller->openUntitledDocument();
    DLDocumentWindow* window = controller->windowForDocument(*document);
    // Selecting the canvas makes the inspector show the canvas's own fields, among them its width.
    // The events that follow let the inspector build them before they are searched.
    document->selectedDesk()->setSingleSelectedCanvas(document->selectedDesk()->canvases().front());
    QApplication::processEvents();
    DLTextField* width = focusWidthField(window);
    ASSERT_TRUE(width);
    // Some platform plug-ins do not hand out the keyboard focus. The strip depends on it, so the
    // test is skipped there and not reported as a failure of the window.
    if (QApplication::focusWidget() != width)
        GTEST_SKIP() << "the platform gives no keyboard focus";
    ASSERT_TRUE(width->touchBar());
    EXPECT_EQ(window->touchBarStrip()->touchBar(), width->touchBar());
    window->canvasView()->setFocus();
    QApplication::processEvents();
    EXPECT_NE(window->touchBarStrip()->touchBar(), width->touchBar()) << "the field's strip goes with its focus";
}

// Text typed into a field and not yet committed reaches the document before
// it is asked whether it changed: closing asks to save, and the text is kept.
// So it does when the window is no longer active: the application went to
// the back (the edit then waits in the window's focus widget), or came back
// with another of its windows in front.
TEST_F(DocumentControllerTest, AFieldBeingEditedCommitsBeforeTheCloseQuestion)
{
    enum class Then { StayInFront, GoToTheBack, ComeBackToAnotherWindow };
    struct Case {
        const char* name;
        Then then;
    };
    const Case cases[] = {
        {"window active", Then::StayInFront},
        {"application at the back", Then::GoToTheBack},
        {"another window active", Then::ComeBackToAnotherWindow},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The requests add up over the rounds, so each round compares with the number from its own
        // beginning.
        const size_t asked = sheets->requests().size();
        auto document = controller->openUntitledDocument();
        DLDocumentWindow* window = controller->windowForDocument(*document);
        auto canvas = document->selectedDesk()->canvases().front();
        document->selectedDesk()->setSingleSelectedCanvas(canvas);
        document->undoManager().endAutomaticGrouping();
        QApplication::processEvents();
        DLTextField* width = focusWidthField(window);
        ASSERT_TRUE(width);
        ASSERT_EQ(QApplication::focusWidget(), width) << "the field takes the keyboard focus";
        width->selectAll();
        // The old number is selected and replaced by "321" as typing would do it. Inserting text
        // does not commit the field, so the canvas still has its old width, which the next line
        // asserts.
        width->insert(QStringLiteral("321"));
        ASSERT_NE(canvas->width(), 321) << "typed, not committed yet";
        // The second window is declared outside the branch that shows it, so it exists until the
        // document has been closed. Inside the branch it would be destroyed before the close and
        // would no longer be the active window.
        QWidget other;
        if (c.then != Then::StayInFront) {
            // With no active window the application as a whole has no focus widget. The field with
            // the pending text can then be found only through the document window's own focus
            // widget.
            QApplication::setActiveWindow(nullptr);
            ASSERT_NE(canvas->width(), 321) << "the edit waits for the return";
        }
        if (c.then == Then::ComeBackToAnotherWindow) {
            other.resize(50, 50);
            other.show();
            QApplication::setActiveWindow(&other);
        }
        std::optional<bool> closed;
        controller->closeDocument(document, [&](bool done) { closed = done; });
        // The width has to reach the canvas before the controller decides whether to ask. In the
        // other order the document would look unedited, close without a question and lose the
        // typed number.
        EXPECT_EQ(canvas->width(), 321);
        EXPECT_FALSE(closed.has_value()) << "an edited document asks first";
        ASSERT_EQ(sheets->requests().size(), asked + 1);
        // QWidget::focusWidget() on the window gives the child that last had the focus there, even
        // if another window is active. The field must keep it, so a user who cancels can go on
        // typing.
        EXPECT_EQ(window->focusWidget(), width) << "the field keeps the focus";
        ASSERT_TRUE(sheets->respond(platform::ui::ModalResponseCode::AlertThirdButton));  // "Don't Save"
        EXPECT_TRUE(closed.value_or(false));
    }
}

TEST_F(DocumentControllerTest, TheZoomAndOffsetComeBackBesideTheFrame)
{
    auto document = controller->openUntitledDocument();
    DLDocumentWindow* window = controller->windowForDocument(*document);
    const QString name = window->frameAutosaveName();
    DLCanvasView* view = window->canvasView();
    const Rect deskBounds = document->selectedDesk()->bounds();
    ASSERT_GT(deskBounds.width(), 20);
    ASSERT_GT(deskBounds.height(), 20);
    // The offset uses a quarter of the width and a third of the height. Both values are away from
    // zero and from the middle, so a window that simply fits the desk is unlikely to arrive at
    // them.
    const platform::Point kept{deskBounds.width() / 4, deskBounds.height() / 3};
    view->setZoom(4);
    view->setOffset(kept);
    // Hiding the window is what stores the zoom and the offset. The dictionary is read directly
    // after it, so nothing else has to happen in between.
    window->hide();
    const platform::ValueDictionary state =
        m_defaults->dictionaryForKey(DLDocumentWindow::viewStateDefaultsKey(name));
    EXPECT_DOUBLE_EQ(state.value(platform::Value(QStringLiteral("zoom"))).toDouble(), 4);

    auto other = controller->openUntitledDocument();
    DLDocumentWindow* second = controller->windowForDocument(*other);
    DLCanvasView* secondView = second->canvasView();
    // The zoom of an untouched window is the one that fits the desk. It is kept as the expected
    // value for the case in which no stored value can be used.
    const double fitted = secondView->zoom();
    second->setFrameAutosaveName(name);
    EXPECT_DOUBLE_EQ(secondView->zoom(), 4);
    EXPECT_DOUBLE_EQ(secondView->targetZoom(), 4);
    EXPECT_DOUBLE_EQ(secondView->offset().x, kept.x);
    EXPECT_DOUBLE_EQ(secondView->offset().y, kept.y);

    // Damaged values are ignored one by one; nothing usable: the desk is fitted.
    const double nan = std::nan("");
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* what;
        platform::Value zoom;
        platform::Value offset;
        double expectedZoom;  // 0: fitted
        bool offsetKept;
    };
    const auto pair = [](double x, double y) {
        return platform::Value(platform::ValueArray{platform::Value(x), platform::Value(y)});
    };
    // The expected zoom has two special values. 0 means the fitted zoom and -1 means the zoom the
    // window had before. In the third row a stored 1000 is brought down to the largest zoom
    // allowed and not refused, so the offset stored beside it still counts.
    const Case cases[] = {
        {"zoom not finite", platform::Value(nan), pair(kept.x, kept.y), -1, true},
        {"offset not finite", platform::Value(2.0), pair(inf, kept.y), 2, false},
        {"zoom too large", platform::Value(1000.0), pair(kept.x, kept.y), DLCanvasView::kMaximumZoom, true},
        {"neither", platform::Value(inf), platform::Value(QStringLiteral("junk")), 0, false},
    };
    // Each case opens a new document, so no zoom or offset is carried over from the case before.
    // The values before the name is set are read from that same window.
    for (const Case& c : cases) {
        auto fresh = controller->openUntitledDocument();
        DLDocumentWindow* third = controller->windowForDocument(*fresh);
        DLCanvasView* thirdView = third->canvasView();
        const double before = thirdView->zoom();
        const platform::Point beforeOffset = thirdView->offset();
        platform::ValueDictionary damaged;
        damaged.insert(platform::Value(QStringLiteral("zoom")), c.zoom);
        damaged.insert(platform::Value(QStringLiteral("offset")), c.offset);
        m_defaults->setObject(platform::Value(damaged), DLDocumentWindow::viewStateDefaultsKey(QStringLiteral("D")));
        third->setFrameAutosaveName(QStringLiteral("D"));
        EXPECT_TRUE(std::isfinite(thirdView->zoom())) << c.what;
        EXPECT_TRUE(std::isfinite(thirdView->offset().x) && std::isfinite(thirdView->offset().y)) << c.what;
        if (c.expectedZoom > 0)
            EXPECT_DOUBLE_EQ(thirdView->zoom(), c.expectedZoom) << c.what;
        else
            EXPECT_DOUBLE_EQ(thirdView->zoom(), c.expectedZoom == 0 ? fitted : before) << c.what;
        // The offset is compared where it was usable, and where neither value was. The second row
        // has a good zoom and a bad offset, and it makes no statement on where the offset ends up
        // after the zoom has changed.
        if (c.offsetKept) {
            EXPECT_DOUBLE_EQ(thirdView->offset().x, kept.x) << c.what;
        } else if (c.expectedZoom == 0) {
            EXPECT_DOUBLE_EQ(thirdView->offset().x, beforeOffset.x) << c.what;
        }
    }
}

TEST(DocumentWindowGeometry, OverlayFramesOfTheCustomTitleBar)
{
    // These functions are static and work on numbers alone, so the test needs no window and no
    // fixture. Here y counts upwards: the strip of height 25 at the top of a frame 600 high starts
    // at 575.
    const Rect theme(0, 0, 800, 600);
    struct Case {
        const char* name;
        Rect theme;
        double textWidth;
        bool representedFile;
        Rect expected;
    };
    // Without a file the title starts at (800 - 100) / 2 = 350, and with one 9 points further
    // right to leave room for the icon. Its width is the text's plus 2. In a window only 100 wide
    // the text does not fit, and the width stops at 0.
    for (const Case& c : {Case{"with a file", theme, 100, true, Rect(359, 580, 102, 18)},
                          Case{"without a file", theme, 100, false, Rect(350, 580, 102, 18)},
                          Case{"narrow window: no negative width", Rect(0, 0, 100, 300), 100, true,
                               Rect(87, 280, 0, 18)}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DLDocumentWindow::overlayTitleFrame(c.theme, c.textWidth, c.representedFile), c.expected);
    }
    EXPECT_EQ(DLDocumentWindow::overlayFullscreenFrame(theme), Rect(775, 575, 25, 25));
    EXPECT_EQ(DLDocumentWindow::underlayTitlebarBackgroundFrame(theme), Rect(0, 575, 800, 25));
    // The edited mark is joined to the name by an em dash, and the plain name is returned
    // unchanged if the document is not edited.
    EXPECT_EQ(DLDocumentWindow::overlayTitleText(QStringLiteral("A"), true), QStringLiteral("A \u2014 Edited"));
    EXPECT_EQ(DLDocumentWindow::overlayTitleText(QStringLiteral("A"), false), QStringLiteral("A"));
}

// Selecting a shape, editing its points and leaving again change the bar
// under the panes: the library's sections, the inspector's panes and the
// canvas and code panes keep their sizes through any number of rounds.
TEST_F(DocumentControllerTest, EditingPointsAndLeavingKeepsEveryPanesSize)
{
    auto document = controller->openUntitledDocument();
    DLDocumentWindow* window = controller->windowForDocument(*document);
    ASSERT_TRUE(window);
    window->resize(1200, 800);
    window->show();
    // The bar rebuilds on a queued call and lays the window out on a posted
    // request after it.
    auto settle = [] {
        for (int pass = 0; pass < 3; ++pass)
            QApplication::processEvents();
    };
    settle();
    const auto canvas = document->allCanvases().front();
    const auto shape =
        DLBezier::bezierWithBezierPath(platform::BezierPath::bezierPathWithRect(Rect(20, 20, 100, 100)), canvas);
    canvas->rootGroup()->addGraphic(shape);
    settle();
    // Collects the sizes of all panes from three split views in a fixed order, so the same
    // position in two lists means the same pane. The casts bring the different view classes to
    // their common base, as the list in the loop needs one type.
    auto paneSizes = [&] {
        std::vector<platform::Size> sizes;
        for (platform::ui::SplitView* split :
             {static_cast<platform::ui::SplitView*>(window->librarySidebarController()->view()),
              static_cast<platform::ui::SplitView*>(window->inspectorController()->splitView()),
              static_cast<platform::ui::SplitView*>(window->splitView())})
            for (platform::ui::View* pane : split->subviews())
                sizes.push_back(pane->frame().size);
        return sizes;
    };
    const auto before = paneSizes();
    // Two rounds are run because a pane that loses a little each time might look right after a
    // change that is balanced within one round. Sizes are compared with those from before the
    // first selection.
    for (int round = 0; round < 2; ++round) {
        {
            // The bracket gathers the change of canvas and the selection, and its block ends
            // before events are handled. The inspector and the bar then react to the finished
            // state once.
            DLChangeBracket bracket(*document);
            document->selectedDesk()->setSingleSelectedCanvas(canvas);
            DLCanvas::GraphicSet selection;
            selection.insert(shape);
            canvas->setSelection(selection);
        }
        settle();
        window->canvasView()->setTool(DLCanvasView::ToolEdit);
        settle();
        // Showing the bar for point editing changes the layout. This checks that the events
        // handled in between have not switched the tool back.
        EXPECT_EQ(window->canvasView()->tool(), DLCanvasView::ToolEdit) << "editing lasts until the user ends it";
        window->canvasView()->setTool(DLCanvasView::ToolSelect);
        {
            DLChangeBracket bracket(*document);
            canvas->setSelection({});
        }
        settle();
    }
    const auto after = paneSizes();
    // The numbers of panes are asserted to be equal before the lists are read by position, because
    // a pane that has gone would otherwise lead to reading past the end.
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t k = 0; k < before.size(); ++k) {
        EXPECT_DOUBLE_EQ(after[k].width, before[k].width) << "pane " << k;
        EXPECT_DOUBLE_EQ(after[k].height, before[k].height) << "pane " << k;
    }
}

// A press reaches the canvas view through the window, which looks at it
// first for a Control-click: one press is one click, so a click on a point
// of the edited Bézier selects it and editing goes on.
TEST_F(DocumentControllerTest, AClickOnAPointInPointEditingSelectsItAndEditingGoesOn)
{
    auto document = controller->openUntitledDocument();
    DLDocumentWindow* window = controller->windowForDocument(*document);
    ASSERT_TRUE(window);
    window->show();
    QApplication::processEvents();
    DLCanvasView* view = window->canvasView();
    const auto canvas = document->allCanvases().front();
    const auto shape =
        DLBezier::bezierWithBezierPath(platform::BezierPath::bezierPathWithRect(Rect(20, 20, 100, 100)), canvas);
    canvas->rootGroup()->addGraphic(shape);
    {
        DLChangeBracket bracket(*document);
        document->selectedDesk()->setSingleSelectedCanvas(canvas);
        DLCanvas::GraphicSet selection;
        selection.insert(shape);
        canvas->setSelection(selection);
    }
    view->setTool(DLCanvasView::ToolEdit);
    ASSERT_EQ(view->editedBezier(), shape);
    ASSERT_TRUE(shape->selection().empty());

    // The rectangle's origin is also a point of the path. It is taken from canvas to view
    // coordinates, and the next line makes sure that a control point is hit there before the click
    // is sent.
    const Point corner = view->viewPointForModelPoint(shape->rectInCanvasSpace().origin, canvas.get());
    ASSERT_TRUE(DLBezier::isPathControlPointGizmo(view->gizmoAtPoint(corner).get()));
    const QPointF at = view->widgetPointForPoint(corner);
    platform::ui::setPointerGlobalPosition({view->mapToGlobal(at).x(), view->mapToGlobal(at).y()});
    // Click counting depends on earlier presses. It is started afresh, so that a press from before
    // cannot turn this one into a double click, which would mean something else in point editing.
    platform::ui::resetClickCounting();
    {
        // The release ends the press's own tracking.
        platform::ui::EventScript script(
            {platform::ui::Event::mouse(platform::ui::EventType::LeftMouseUp, view->convertPointToView(corner, nullptr),
                                        0, 1, window)});
        uitest::sendMouse(view, QEvent::MouseButtonPress, at);
        // An empty script shows that the press started its own tracking and took the release. If
        // the window and the view had both handled the press, the second would have found no
        // release left.
        EXPECT_TRUE(script.isEmpty());
    }
    platform::ui::resetPointerGlobalPosition();
    EXPECT_EQ(view->tool(), DLCanvasView::ToolEdit);
    EXPECT_EQ(view->editedBezier(), shape);
    EXPECT_EQ(shape->selection().size(), 1u) << "the point under the click";
}

TEST_F(DocumentControllerTest, TheWindowShowsItsColumnsAndToolsAndAClickChoosesATool)
{
    auto document = controller->openUntitledDocument();
    DLDocumentWindow* window = controller->windowForDocument(*document);
    ASSERT_TRUE(window);
    // Library | central area | inspector; the library starts open. The
    // object browser heads the inspector's column, with about a third of
    // its height, above the sections under their header bar.
    DLLibrarySplitView* columns = window->librarySplitView();
    ASSERT_EQ(columns->subviews().size(), 3u);
    EXPECT_FALSE(columns->isLibraryPartCollapsed());
    ASSERT_TRUE(window->librarySidebarController());
    ASSERT_TRUE(window->layersViewController());
    platform::ui::SplitView* left = window->libraryColumn();
    ASSERT_TRUE(left);
    EXPECT_EQ(columns->subviews()[0], left);
    ASSERT_EQ(left->subviews().size(), 1u);
    EXPECT_EQ(left->subviews()[0], window->librarySidebarController()->view());
    DLInspectorViewController* inspector = window->inspectorController().get();
    DLInspectorSplitView* right = inspector->splitView();
    ASSERT_TRUE(right);
    EXPECT_EQ(columns->subviews()[2], right);
    ASSERT_EQ(right->subviews().size(), 2u);
    DLObjectBrowserViewController* browser = window->layersViewController();
    EXPECT_TRUE(browser->view()->isAncestorOf(browser->groupsOutlineView()));
    EXPECT_TRUE(right->subviews()[0]->isAncestorOf(browser->view()));
    EXPECT_TRUE(right->subviews()[1]->isAncestorOf(inspector->scrollView()));
    ASSERT_TRUE(inspector->inspectorHeaderButton());
    EXPECT_TRUE(right->subviews()[1]->isAncestorOf(inspector->inspectorHeaderButton()));
    EXPECT_EQ(inspector->inspectorHeaderButton()->splitView(), right);
    // The browser's share is compared as a fraction of the whole column, so the check holds for
    // any window height. The tolerance allows for the divider and for whole points.
    const double browserHeight = right->subviews()[0]->frame().height();
    EXPECT_NEAR(browserHeight / right->bounds().height(), 1.0 / 3, 0.05);
    // The user drags the divider between them (a pointer is at a whole point).
    right->dragDivider(std::round(right->bounds().height() / 2), 0);
    EXPECT_NEAR(right->positionOfDivider(0), right->bounds().height() / 2, 1);
    EXPECT_GT(right->subviews()[0]->frame().height(), browserHeight);
    // The bar stays at the top of the sections' pane, the browser fills its pane.
    QApplication::processEvents();
    EXPECT_EQ(inspector->inspectorHeaderButton()->geometry().top(), 0);
    EXPECT_EQ(inspector->scrollView()->geometry().top(), inspector->inspectorHeaderButton()->height());
    // QRect::bottom() is the last row inside the rectangle, top + height - 1. The scroll view
    // reaches the end of its pane when that equals the height of the pane minus 1.
    EXPECT_EQ(inspector->scrollView()->geometry().bottom(), right->subviews()[1]->height() - 1);
    EXPECT_EQ(browser->view()->height(), right->subviews()[0]->height());
    // The style-class view leaves the browser its top 26 points; the canvas
    // gives it its share back.
    const double share = right->positionOfDivider(0) / right->bounds().height();
    // The share after dragging is kept, not the default third. Returning to the canvas therefore
    // has to bring back the user's own division and not start again from the beginning.
    document->setShowCanvas(false);
    EXPECT_TRUE(right->hasSingleView());
    EXPECT_DOUBLE_EQ(right->positionOfDivider(0), 26);
    document->setShowCanvas(true);
    EXPECT_FALSE(right->hasSingleView());
    EXPECT_NEAR(right->positionOfDivider(0) / right->bounds().height(), share, 0.01);
    EXPECT_TRUE(window->splitView()->isDescendantOf(columns->subviews()[1]));
    // The second divider stands between the central area and the inspector. Measured from the left
    // it lies at the full width less the inspector's, so the central area takes up whatever is
    // left.
    EXPECT_EQ(columns->positionOfDivider(1), columns->bounds().width() - columns->inspectorPartWidth());
    // The area buttons follow the split views and toggle them.
    EXPECT_EQ(window->codeAreaButton()->state(), 1);
    EXPECT_EQ(window->libraryAreaButton()->state(), 1);
    // The button is clicked and the split view read, and afterwards the button's own state. This
    // tests both directions: the click acts on the view, and the view's change is reported back to
    // the button.
    window->libraryAreaButton()->performClick();
    EXPECT_TRUE(columns->isLibraryPartCollapsed());
    EXPECT_EQ(window->libraryAreaButton()->state(), 0);
    // Collapsing the library part hides the sidebar, not the browser.
    EXPECT_FALSE(window->librarySidebarController()->view()->isVisible());
    EXPECT_TRUE(browser->view()->isVisibleTo(window));
    window->libraryAreaButton()->performClick();
    EXPECT_FALSE(columns->isLibraryPartCollapsed());
    EXPECT_EQ(window->libraryAreaButton()->state(), 1);
    EXPECT_EQ(window->libraryAreaButton()->toolTip(), QStringLiteral("Hide Library"));

    // One button per drawing tool; a click chooses its tool and only its
    // button turns on, as does a tool chosen elsewhere.
    ASSERT_FALSE(window->toolButtons().empty());
    DLToolbarButton* rectangle = window->toolButtonForTool(DLCanvasView::ToolRectangle);
    DLToolbarButton* oval = window->toolButtonForTool(DLCanvasView::ToolOval);
    ASSERT_TRUE(rectangle && oval);
    rectangle->performClick();
    EXPECT_EQ(window->canvasView()->tool(), DLCanvasView::ToolRectangle);
    // All tool buttons are looked at, not just the clicked one, since choosing a tool also has to
    // turn off the button that was on before.
    for (DLToolbarButton* button : window->toolButtons())
        EXPECT_EQ(button->state(), button == rectangle ? 1 : 0) << button->toolbarCell()->tool().toStdString();
    window->canvasView()->setTool(DLCanvasView::ToolOval);
    EXPECT_EQ(oval->state(), 1);
    EXPECT_EQ(rectangle->state(), 0);
    // The selection tool has no button of its own among these, so choosing it leaves all of them
    // off.
    window->canvasView()->setTool(DLCanvasView::ToolSelect);
    for (DLToolbarButton* button : window->toolButtons())
        EXPECT_EQ(button->state(), 0);
}

// The View menu holds the document's view toggles, each with its key, its
// title or check mark kept by validation; its key flips the setting.
TEST_F(DocumentControllerTest, TheViewTogglesAreMenuItemsWithKeysTitlesAndChecks)
{
    auto [document, window] = openActiveUntitledDocument();
    QCoreApplication::processEvents();
    const quint64 command = platform::ModifierFlag::Command;
    const quint64 shifted = command | platform::ModifierFlag::Shift;
    // Each row names the menu action, its key and how to read the setting it flips. The value is
    // an int for the variables, so its reader turns any mode but 0 into true.
    struct Toggle {
        const char* action;
        const char* key;
        quint64 modifiers;
        std::function<bool(const DLDocument&)> value;
    };
    const Toggle toggles[] = {
        {"toggleGrid:", "'", command, [](const DLDocument& d) { return d.drawGrid(); }},
        {"toggleUsePixelGrid:", "p", shifted, [](const DLDocument& d) { return d.usePixelGrid(); }},
        {"toggleUseGuides:", ";", command, [](const DLDocument& d) { return d.useGuides(); }},
        {"toggleCustomGuides:", "k", shifted, [](const DLDocument& d) { return d.showCustomGuides(); }},
        {"toggleDrawOutlinesOnly:", "y", command, [](const DLDocument& d) { return d.drawOutlinesOnly(); }},
        {"toggleVariables:", "v", shifted, [](const DLDocument& d) { return d.variableShowMode() != 0; }},
        {"toggleShowContourOrientation:", "o", shifted,
         [](const DLDocument& d) { return d.showContourOrientation(); }},
    };
    for (const Toggle& t : toggles) {
        SCOPED_TRACE(t.action);
        const QString action = QString::fromLatin1(t.action);
        auto item = menuItem(*window, action);
        ASSERT_TRUE(item);
        EXPECT_EQ(item->keyEquivalent(), QString::fromLatin1(t.key));
        EXPECT_EQ(item->keyEquivalentModifierMask(), t.modifiers);
        EXPECT_TRUE(item->isEnabled());
        // The starting value is read from the document, because the settings do not all begin with
        // the same one. Two triggers then have to change it and bring it back.
        const bool before = t.value(*document);
        // The key goes through the window's shortcuts, as a user's press does.
        QAction* shown = menuBarAction(*window, action);
        ASSERT_TRUE(shown);
        ASSERT_FALSE(shown->shortcut().isEmpty());
        shown->trigger();
        EXPECT_NE(t.value(*document), before);
        // The item is looked up again so that the menu is validated after the trigger. The grid
        // tells its state by its title, "Hide Grid" or "Show Grid", and the other toggles by a
        // check mark.
        item = menuItem(*window, action);
        if (action == QStringLiteral("toggleGrid:"))
            EXPECT_EQ(item->title(), document->drawGrid() ? QStringLiteral("Hide Grid") : QStringLiteral("Show Grid"));
        else
            EXPECT_EQ(item->state() == platform::MenuItem::State::On, t.value(*document));
        shown->trigger();
        EXPECT_EQ(t.value(*document), before);
    }
    // The display density: its title names the next mode.
    auto density = menuItem(*window, QStringLiteral("toggleDisplayMode:"));
    ASSERT_TRUE(density);
    EXPECT_EQ(density->keyEquivalent(), QStringLiteral("r"));
    // The modes do not follow each other by number: after mode 3 comes mode 2, the one with
    // infinite density. The title names that next mode and not the current one.
    document->setDisplayMode(3);
    EXPECT_EQ(menuItem(*window, QStringLiteral("toggleDisplayMode:"))->title(), QStringLiteral("Switch to Infinite Density"));
}

// Canvas > New offers the sizes of a new canvas, the first being the
// selected canvas's; Shapes chooses the drawing tools; Edit Points works
// only on one selected Bézier path; the toolbar's Shapes button opens the
// Shapes menu under itself.
TEST_F(DocumentControllerTest, TheMainMenuAddsCanvasesAndChoosesToolsAndTheShapesButtonOpensItsMenu)
{
    auto [document, window] = openActiveUntitledDocument();
    QCoreApplication::processEvents();
    window->validateMainMenu();
    std::shared_ptr<platform::MenuItem> newItem;
    // Other menus may have an item called "New" as well, so the title of the menu it sits in is
    // compared too. That title is read from the item that opens the menu.
    for (const auto& menu : window->mainMenu())
        if (auto found = menu->findItem([](const platform::MenuItem& i) {
                return i.title() == QStringLiteral("New") && i.menu() && i.menu()->supermenuItem()
                    && i.menu()->supermenuItem()->title() == QStringLiteral("Canvas");
            }))
            newItem = found;
    ASSERT_TRUE(newItem);
    EXPECT_TRUE(newItem->isEnabled());
    ASSERT_TRUE(newItem->hasSubmenu());
    const auto canvas = document->singleSelectedCanvas();
    ASSERT_TRUE(canvas);
    const auto first = newItem->submenu()->items().front();
    EXPECT_EQ(first->tag(), 1);
    // The width and height are cast to whole numbers, which cuts off a fraction. A canvas of 240
    // by 120 called "Canvas 1" gives "(240 × 120) Canvas 1".
    EXPECT_EQ(first->title(), QStringLiteral("(%1 \u00d7 %2) %3")
                                  .arg(qint64(canvas->width()))
                                  .arg(qint64(canvas->height()))
                                  .arg(canvas->name()));
    const size_t before = document->selectedDesk()->canvases().size();
    ASSERT_TRUE(first->performAction());
    EXPECT_EQ(document->selectedDesk()->canvases().size(), before + 1);
    // In the style-class view no canvas can be added.
    document->setShowCanvas(false);
    window->validateMainMenu();
    EXPECT_FALSE(newItem->isEnabled());
    document->setShowCanvas(true);

    // The shapes share one action and are told apart by their tag, here 3 for the oval. The menu
    // is taken by its position in the bar, so adding a menu before it would require a change of
    // this index.
    auto oval = window->mainMenu()[3]->findItem(
        [](const platform::MenuItem& i) { return i.actionName() == QStringLiteral("insertShape:") && i.tag() == 3; });
    ASSERT_TRUE(oval);
    EXPECT_TRUE(oval->keyEquivalent().isEmpty()) << "the canvas view keeps its bare keys";
    window->validateMainMenu();
    EXPECT_TRUE(oval->isEnabled());
    oval->performAction();
    EXPECT_EQ(window->canvasView()->tool(), DLCanvasView::ToolOval);

    auto editPoints = menuItem(*window, QStringLiteral("changeTool:"));
    ASSERT_TRUE(editPoints);
    EXPECT_FALSE(editPoints->isEnabled()) << "nothing selected";
    // The selected canvas is asked for again, since adding one through the menu above may have
    // changed which canvas is selected.
    const auto shown = document->singleSelectedCanvas();
    platform::BezierPath path;
    path.moveToPoint({10, 10});
    path.lineToPoint({60, 20});
    path.lineToPoint({30, 70});
    path.closePath();
    auto bezier = DLBezier::bezierWithBezierPath(path, shown);
    ASSERT_TRUE(bezier);
    {
        // The bracket closes at the end of the block, so the path is on the canvas and selected
        // when the item is looked up next. Editing points needs exactly this, one selected Bézier
        // path.
        DLChangeBracket bracket(document);
        shown->rootGroup()->addGraphic(bezier);
        shown->setSelection(DLObjectSet<DLGraphic>{bezier});
    }
    editPoints = menuItem(*window, QStringLiteral("changeTool:"));
    EXPECT_TRUE(editPoints->isEnabled());
    editPoints->performAction();
    EXPECT_EQ(window->canvasView()->tool(), DLCanvasView::ToolEdit);
    editPoints = menuItem(*window, QStringLiteral("changeTool:"));
    EXPECT_EQ(editPoints->state(), platform::MenuItem::State::Off) << "shown unchecked";
    EXPECT_FALSE(editPoints->isEnabled()) << "already editing";

    // The scripted driver takes the place of the menu on the screen and answers with the chosen
    // title. A real pop-up would wait for the user and stop the test here.
    auto driver = std::make_shared<platform::ui::ScriptedMenuPopUpDriver>();
    const auto previous = platform::ui::installMenuPopUpDriver(driver);
    DLToolbarButton* shapes = nullptr;
    for (DLToolbarButton* button : window->commandButtons())
        if (button->toolbarCell()->tool() == QStringLiteral("shapes"))
            shapes = button;
    ASSERT_NE(shapes, nullptr);
    driver->scriptChoices({QStringLiteral("Star")});
    shapes->performClick();
    // The driver that was there before is put back ahead of the assertions. A failing assertion
    // leaves the test at once, and the scripted driver would then stay installed for the tests
    // after it.
    platform::ui::installMenuPopUpDriver(previous);
    ASSERT_EQ(driver->popUps().size(), 1u);
    EXPECT_TRUE(driver->popUps().front().titles.contains(QStringLiteral("Polygon")));
    EXPECT_EQ(window->canvasView()->tool(), DLCanvasView::ToolStar);
}

TEST_F(DocumentControllerTest, TheObjectBrowserShowsTheSelectedDeskAndFollowsIt)
{
    auto document = controller->openUntitledDocument();
    DLDocumentWindow* window = controller->windowForDocument(*document);
    ASSERT_TRUE(window);
    DLObjectBrowserViewController* browser = window->layersViewController();
    ASSERT_TRUE(browser);
    const auto desk = document->selectedDesk();
    ASSERT_TRUE(desk);
    const auto canvas = desk->singleSelectedCanvas();
    ASSERT_TRUE(canvas);
    // The new window's browser lists the desk in its pop-up (the desk's own
    // item, then its canvases) and the selected canvas (its root group's
    // row) in the outline.
    EXPECT_EQ(browser->desk(), desk);
    EXPECT_EQ(browser->canvasPopUpButton()->titleOfSelectedItem(), canvas->name());
    DLGroupsOutlineView* outline = browser->groupsOutlineView();
    ASSERT_TRUE(outline);
    EXPECT_EQ(outline->rowForItem(canvas->rootGroup()), 0);

    // A graphic drawn on the canvas shows up in the outline by itself.
    auto rectangle = DLGraphic::graphicWithCanvas<DLRoundedRectangle>(canvas);
    {
        // The outline follows the end of the changes. The row is asked for after the bracket has
        // closed, and no call to reload the outline is made.
        DLChangeBracket bracket(document);
        canvas->rootGroup()->addGraphic(rectangle);
    }
    EXPECT_GE(outline->rowForItem(rectangle), 0);

    // A new selected desk is shown at once, its canvas in the pop-up.
    document->addNewDesk();
    const auto other = document->selectedDesk();
    ASSERT_NE(other, desk);
    EXPECT_EQ(browser->desk(), other);
    ASSERT_FALSE(other->canvases().empty());
    // The items are compared by the object they stand for and not by their title. Canvases on
    // different desks can have the same name, and a title alone would not show which desk is
    // listed.
    bool listed = false;
    for (int i = 0; i < browser->canvasPopUpButton()->numberOfItems(); ++i)
        listed = listed || browser->canvasPopUpButton()->itemAtIndex(i)->representedObject().toObject()
                               == platform::ObjectPtr(other->canvases().front());
    EXPECT_TRUE(listed);
    // A negative row means that the outline does not hold the item. The rectangle belongs to the
    // first desk, so it must vanish with the change of desk and come back when that desk is set
    // again below.
    EXPECT_LT(outline->rowForItem(rectangle), 0);

    // The document's window set-up hands the browser a desk through its window.
    document->windowSupport().setObjectsBrowserDesk(desk);
    EXPECT_EQ(browser->desk(), desk);
    EXPECT_GE(outline->rowForItem(rectangle), 0);
}

TEST_F(DocumentControllerTest, TheCodeToolbarFollowsTheDocumentAndDrivesTheZoom)
{
    auto document = controller->openUntitledDocument();
    DLDocumentWindow* window = controller->windowForDocument(*document);
    ASSERT_TRUE(window);
    DLToolbarView* strip = window->splitView()->toolbarView();
    ASSERT_TRUE(strip);
    // The document asks its window to lay the strip out after a change of
    // the target: no one calls refreshButtons here.
    document->setOperatingSystem(DLDocument::TargetOSXSwift);
    EXPECT_EQ(strip->targetPopUpButton()->selectedTag(), qint64(DLDocument::TargetOSXSwift));
    EXPECT_FALSE(strip->swiftVersionPopUpButton()->isHidden());
    EXPECT_TRUE(strip->memoryPopUpButton()->isHidden());
    document->setOperatingSystem(DLDocument::TargetIOSObjectiveC);
    EXPECT_TRUE(strip->swiftVersionPopUpButton()->isHidden());
    EXPECT_FALSE(strip->memoryPopUpButton()->isHidden());
    // The zoom pop-up lists the canvas view's zoom steps.
    EXPECT_GE(strip->zoomPopUpButton()->numberOfItems(), 8);
    // Zoom in heads for a larger zoom (animated), zoom out for a smaller one.
    const double before = window->canvasView()->targetZoom();
    strip->zoomInButton()->performClick();
    const double zoomedIn = window->canvasView()->targetZoom();
    EXPECT_GT(zoomedIn, before);
    strip->zoomOutButton()->performClick();
    EXPECT_LT(window->canvasView()->targetZoom(), zoomedIn);
    // The density button walks the modes as the menu's display item does:
    // 1×, 2×, 3×, infinite density, 1× (modes 0, 1, 3, 2).
    document->setDisplayMode(0);
    // Starting from mode 0, the four clicks give 1, 3, 2 and 0. The last value shows that the walk
    // closes and that no mode was passed over.
    std::vector<qint64> modes;
    for (int click = 0; click < 4; ++click) {
        strip->retinaButton()->performClick();
        modes.push_back(document->displayMode());
    }
    EXPECT_EQ(modes, (std::vector<qint64>{1, 3, 2, 0}));
}

TEST_F(DocumentControllerTest, TheCodeAreaShowsTheMainResourceAndCollapses)
{
    auto document = controller->openUntitledDocument();
    DLDocumentWindow* window = controller->windowForDocument(*document);
    DLCanvasCodeSplitView* split = window->splitView();
    EXPECT_TRUE(split->primaryCodeView()->isReadOnly());
    auto background = std::make_shared<platform::ManualExecutor>();
    // Highlighting is moved to a queue that the test runs itself. A job started before this point
    // may still be on a worker thread, which is why the wait helper also allows for results from
    // there.
    split->setCodeBackgroundExecutor(background);
    document->windowSupport().setCodeResources(
        platform::ValueDictionary{{platform::Value(QStringLiteral("Main.swift")), platform::Value(QStringLiteral("code"))}},
        QStringLiteral("Main.swift"), {});
    waitForCode(*split, *background, QStringLiteral("code"));
    EXPECT_EQ(split->primaryCodeView()->toPlainText(), QStringLiteral("code"));
    EXPECT_FALSE(split->primaryCodeView()->isHighlighting());
    // A header beside the implementation opens the second view; the
    // identifiers reach the highlighter (a known name is coloured unlike
    // an unknown one).
    document->windowSupport().setCodeResources(
        platform::ValueDictionary{
            {platform::Value(QStringLiteral("View.m")), platform::Value(QStringLiteral("shape = other;\n"))},
            {platform::Value(QStringLiteral("View.h")), platform::Value(QStringLiteral("@interface View\n"))}},
        QStringLiteral("View.m"), {QStringLiteral("shape")});
    waitForCode(*split, *background, QStringLiteral("shape = other;\n"), QStringLiteral("@interface View\n"));
    EXPECT_EQ(split->primaryCodeView()->toPlainText(), QStringLiteral("shape = other;\n"));
    EXPECT_EQ(split->secondaryCodeView()->toPlainText(), QStringLiteral("@interface View\n"));
    EXPECT_FALSE(split->codeSplitView()->hasSingleView());
    // A text cursor reports the format of the character in front of it, so the cursor is placed
    // one further than the character asked about. Position 0 is the "s" of "shape" and position 8
    // the "o" of "other".
    auto colorAt = [&](int position) {
        QTextCursor cursor(split->primaryCodeView()->document());
        cursor.setPosition(position + 1);
        return cursor.charFormat().foreground().color();
    };
    EXPECT_NE(colorAt(0), colorAt(8)) << "identifier 'shape' against plain 'other'";
    // A single text file goes back to one view.
    document->windowSupport().setCodeResources(
        platform::ValueDictionary{{platform::Value(QStringLiteral("Drawing.js")), platform::Value(QStringLiteral("x;\n"))}},
        QStringLiteral("Drawing.js"), {});
    waitForCode(*split, *background, QStringLiteral("x;\n"));
    EXPECT_EQ(split->primaryCodeView()->toPlainText(), QStringLiteral("x;\n"));
    // The second view must close again when the resources no longer include a header. Otherwise
    // the header of the former code would stay on the screen beside code it does not belong to.
    EXPECT_TRUE(split->codeSplitView()->hasSingleView());
    EXPECT_FALSE(document->windowSupport().isCodePartCollapsed());
    split->setCodePartCollapsed(true);
    // The collapsed state is asked for through the document's window support after being set on
    // the split view, so the two cannot be keeping separate notes of it.
    EXPECT_TRUE(document->windowSupport().isCodePartCollapsed());
    split->setCodePartCollapsed(false);
    EXPECT_FALSE(split->isCodePartCollapsed());
}

TEST_F(DocumentControllerTest, FocusingOnACanvasCentresItInTheCanvasView)
{
    auto document = controller->openUntitledDocument();
    DLDocumentWindow* window = controller->windowForDocument(*document);
    window->resize(1000, 800);
    window->show();
    QCoreApplication::processEvents();
    DLCanvasView* view = window->canvasView();
    auto first = document->allCanvases().front();
    auto far = DLCanvas::canvasWithDesk(document->selectedDesk());
    // The bounds put the centre at (2000 + 150, -1500 + 50), which is (2150, -1450). The other
    // desk's canvas has its centre at (-400 + 40, 600 + 20), so (-360, 620). Negative coordinates
    // are used on purpose, since the desk's origin is then not at zero.
    far->setBounds(Rect(2000, -1500, 300, 100));
    document->selectedDesk()->addCanvas(far);
    auto otherDesk = DLDesk::deskWithDocument(document);
    auto onOtherDesk = DLCanvas::canvasWithDesk(otherDesk);
    onOtherDesk->setBounds(Rect(-400, 600, 80, 40));
    otherDesk->addCanvas(onOtherDesk);
    document->setDesks({document->selectedDesk(), otherDesk});
    // The view starts from a known zoom and offset, away from the canvases that are focused below.
    // Each case has to move it, and the first one cannot pass by standing at the right place
    // already.
    view->setZoom(0.5);
    view->setOffset({0, 0});
    const platform::Point firstCentre{first->bounds().midX(), first->bounds().midY()};

    struct Case {
        const char* name;
        std::shared_ptr<DLCanvas> canvas;
        std::shared_ptr<DLDesk> desk;
        platform::Point centre;
    };
    for (const Case& c : {Case{"a canvas far off the visible rect", far, far->desk(), {2150, -1450}},
                          Case{"a canvas of another desk", onOtherDesk, otherDesk, {-360, 620}},
                          Case{"back to the first canvas", first, first->desk(), firstCentre}}) {
        SCOPED_TRACE(c.name);
        document->windowSupport().focusOnCanvas(c.canvas, 0.1);
        // The view animates there; the animation is taken to its end.
        if (auto transition = view->transition())
            transition->tickWithTimeInterval(transition->startTime() + transition->duration() + 1);
        EXPECT_EQ(view->desk(), c.desk);
        // The offset counts from the desk bounds' origin, in whole points.
        const platform::Rect deskBounds = c.desk->bounds();
        EXPECT_EQ(view->offset(), (platform::Point{std::round(c.centre.x - deskBounds.minX()),
                                                   std::round(c.centre.y - deskBounds.minY())}));
        // Focusing fits the canvas into the visible area less 50 points.
        const platform::Rect visible = view->visibleRect();
        // Both directions give a possible zoom and the smaller one is used, so the canvas fits in
        // width and in height. That value is then turned into one of the view's own steps by
        // bestZoomForZoom().
        EXPECT_DOUBLE_EQ(view->zoom(),
                         DLCanvasView::bestZoomForZoom(std::min((visible.width() - 50) / c.canvas->width(),
                                                                (visible.height() - 50) / c.canvas->height())));
        // Up to the rounding of the scroll point and of the bounds origin.
        const platform::Point shown = view->viewPointForDeskPoint(c.centre);
        EXPECT_NEAR(shown.x, view->visibleRect().midX(), 1);
        EXPECT_NEAR(shown.y, view->visibleRect().midY(), 1);
    }
    // A later resize of the window keeps the focused canvas instead of
    // fitting the whole desk again.
    const double focusedZoom = view->zoom();
    // Resizing a window that shows the whole desk fits it again. After focusing, the view has to
    // remember that the user is looking at one canvas, so neither the offset nor the zoom may
    // change.
    window->resize(900, 700);
    QCoreApplication::processEvents();
    const platform::Point firstOffset{firstCentre.x - first->desk()->bounds().minX(),
                                      firstCentre.y - first->desk()->bounds().minY()};
    EXPECT_EQ(view->offset(), (platform::Point{std::round(firstOffset.x), std::round(firstOffset.y)}));
    EXPECT_DOUBLE_EQ(view->zoom(), focusedZoom);
    // No canvas: nothing moves.
    document->windowSupport().focusOnCanvas(nullptr, 0.1);
    EXPECT_EQ(view->offset(), (platform::Point{std::round(firstOffset.x), std::round(firstOffset.y)}));
    window->hide();
}

TEST(CommandLine, FileArgumentsSkipOptionsUntilTheDoubleDash)
{
    // The first argument is the program and is left out. "-x" is passed over as an option, while
    // "-b.dlvd" comes after the double dash and counts as a file in spite of its leading dash. The
    // double dash itself is not returned.
    EXPECT_EQ(ui::documentPathsFromArguments({QStringLiteral("drawlume"), QStringLiteral("a.drawlume"),
                                              QStringLiteral("-x"), QStringLiteral("--"), QStringLiteral("-b.dlvd")}),
              (QStringList{QStringLiteral("a.drawlume"), QStringLiteral("-b.dlvd")}));
    EXPECT_TRUE(ui::documentPathsFromArguments({QStringLiteral("drawlume")}).isEmpty());
}

} // namespace
