#pragma once
// The desktop's document host: creates, opens, saves, reverts and closes
// documents, one window per document; keeps the recent documents in the
// user defaults; builds the application's menus; repeats exports; offers
// the help pages and a touch bar with a new-document button and one button
// per recent document. The first controller created is the shared one.
//
// Every question to the user goes through the installed sheet presenter and
// file panels (platform/ui/Sheets.h, FilePanels.h), so tests script them.

#include "app/DLAppDelegate.h"
#include "platform/Error.h"

#include <QPointer>
#include <QPushButton>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <vector>

class DLCanvasExportWindowController;
class DLDocument;
class DLDocumentWindow;
class DLLibraryItem;
class DLLibraryItemDeleteWindowController;

namespace platform {
class Menu;
class MenuItem;
}
namespace platform::ui {
class TouchBar;
}

class DLDocumentController : public DLDocumentHost {
public:
    DLDocumentController();
    ~DLDocumentController() override;
    DLDocumentController(const DLDocumentController&) = delete;
    DLDocumentController& operator=(const DLDocumentController&) = delete;

    // The first controller created while it lives; null without one.
    static DLDocumentController* sharedDocumentController();

    // User-defaults keys: the recent documents (newest first) and the help addresses.
    static const QString kRecentDocumentsKey;
    static const QString kDocumentationURLKey;
    static const QString kExamplesURLKey;
    static const QString kVideosURLKey;
    static constexpr int kMaximumRecentDocumentCount = 10;

    // Whether new and opened documents get a window (tests of the model
    // side may do without; a window is made on the offscreen platform too).
    void setShowsWindows(bool shows) { m_showsWindows = shows; }

    // ---- documents ----
    // A new untitled document with its window ("Untitled", "Untitled 2", …).
    std::shared_ptr<DLDocument> openUntitledDocument() override;
    // Opens the document at the URL (its window comes forward when it is
    // open already); failures are presented.
    bool openDocument(const QUrl& url, QString* failure = nullptr) override;
    // The same, answering the document or null with *error set.
    std::shared_ptr<DLDocument> openDocumentWithContentsOfURL(const QUrl& url, platform::Error* error);
    // Opens a file named on the command line or chosen in the open panel:
    // documents open, other files are imported (the program installs the
    // application delegate's openFile; by default every file is opened as a document).
    void setFileOpener(std::function<bool(const QString& path)> opener) { m_fileOpener = std::move(opener); }
    bool openFile(const QString& path);
    // "Open…": documents and importable files, several at once.
    void openDocumentFromPanel();

    const std::vector<std::shared_ptr<DLDocument>>& documents() const { return m_documents; }
    DLDocumentWindow* windowForDocument(const DLDocument& document) const;
    // The document of the active window, else the most recently opened one.
    std::shared_ptr<DLDocument> currentDocument() const;
    // The window title: the file name without its extension, or the untitled name.
    QString displayName(const DLDocument& document) const;
    // Whether the undo stack is away from the point of the last save (or of
    // the creation or opening).
    bool isDocumentEdited(const DLDocument& document) const;

    // ---- saving, reverting, closing ----
    // Saves to the document's file, or asks where (Save As) when it has none.
    bool saveDocument(const std::shared_ptr<DLDocument>& document);
    // Asks for a place and a format (package or flat file), then saves.
    bool saveDocumentAs(const std::shared_ptr<DLDocument>& document);
    // Saves atomically in the format; the URL becomes the document's file.
    bool saveDocumentToURL(const std::shared_ptr<DLDocument>& document, const QUrl& url, const QString& type,
                           platform::Error* error);
    // Asks, then reads the saved file again; nothing is left to undo.
    void revertDocumentToSaved(const std::shared_ptr<DLDocument>& document);
    // Closes the document and its window; an edited one asks Save / Don't
    // Save / Cancel first. `done` learns whether it closed. The window is
    // hidden at once and deleted once the running event returns: the close
    // may come from the window's own menu, button or sheet. Closing the last
    // document window ends the program (the terminator), unless a quit is
    // under way.
    void closeDocument(const std::shared_ptr<DLDocument>& document, std::function<void(bool closed)> done = {});
    // Closes every document in turn, stopping at the first that is not
    // closed.
    void closeAllDocuments(std::function<void(bool allClosed)> done = {});
    // File > Close and File > Quit: they run after the current event (the
    // menu's action) has returned, so no menu or window is destroyed inside
    // its own action. Quitting closes every document, asking about edited
    // ones, and then ends the program through the terminator.
    void performClose(const std::shared_ptr<DLDocument>& document);
    void quit();
    // How the program ends (the desktop program leaves its event loop with
    // status 0); none: nothing happens.
    void setTerminator(std::function<void()> terminator) { m_terminator = std::move(terminator); }
    // Runs the work once the current event has returned (dropped when the
    // controller is gone by then).
    void performAfterCurrentEvent(std::function<void()> work);

    // ---- recent documents ----
    std::vector<QUrl> recentDocumentURLs() const;
    void noteNewRecentDocumentURL(const QUrl& url);
    void clearRecentDocuments();
    // The titles the recent documents show, in the same order: the file's
    // name, and for names more than one document has, after " — " the
    // end of its folder's path long enough to tell it from the others
    // ("doc1.drawlume — s04", or "a/s04" where two folders are "s04"); the
    // whole folder path where no end of it tells them apart.
    static QStringList recentDocumentTitles(const std::vector<QUrl>& urls);

    // ---- touch bar ----
    const std::shared_ptr<platform::ui::TouchBar>& touchBar() const { return m_touchBar; }
    // Rebuilds one button per recent document (tag: its index).
    void updateTouchBarRecentButtons();
    QStringList touchBarRecentButtonTitles() const;
    // Opens the recent document at that index; an index outside the list does nothing.
    void openRecentFromTouchBar(qint64 index);

    // ---- commands ----
    // Shows the error as an alert (of the current document's window); with
    // no error, answers true and shows nothing.
    bool presentError(const platform::Error* error);
    // Export… can act when some canvas has a valid exporter that writes
    // files; Export Again also when the last export was the style class.
    // Otherwise both commands are disabled.
    static bool canExportImages(const DLDocument& document);
    static bool canExportAgain(DLDocument& document);
    void openExportSheet(const std::shared_ptr<DLDocument>& document);
    // Repeats the document's last export to the same folder; without one,
    // the export sheet. Only a successful export posts
    // "DLDocumentExportedWithoutPrompt"; a failure is presented.
    void exportAgain(const std::shared_ptr<DLDocument>& document);
    // The help pages; a command whose address setting is empty is disabled.
    QUrl helpURL(const QString& key) const;
    void showDocumentation();
    void showExamples();
    void showVideos();
    // "Import…": the files chosen in the open panel go into the document.
    void importFiles(const std::shared_ptr<DLDocument>& document);
    // Unused items are removed at once; otherwise a sheet asks.
    void tryRemoveItems(const std::shared_ptr<DLDocument>& document,
                        const std::vector<std::shared_ptr<DLLibraryItem>>& items);
    DLCanvasExportWindowController* canvasExportWindowController(const DLDocument& document) const;

    // ---- menus ----
    // File, Edit, View, Object and Help, acting on the window's document.
    std::vector<std::shared_ptr<platform::Menu>> makeMainMenu(DLDocumentWindow& window);
    // The Object menu: conversions, Combine, Sharpen, Convert to Symbol, Align, Show Fonts.
    std::shared_ptr<platform::Menu> makeObjectMenu(DLDocumentWindow& window);
    // Titles and enabled states for the window's document, as before the menus show.
    void validateMainMenu(DLDocumentWindow& window, const std::vector<std::shared_ptr<platform::Menu>>& menus);

    // The window closed by the window system's close button.
    void windowShouldClose(DLDocumentWindow& window);

private:
    struct Record;
    Record* recordFor(const DLDocument& document) const;
    std::shared_ptr<DLDocument> adopt(const std::shared_ptr<DLDocument>& document, bool untitled);
    // Takes the document and its window away; the window goes once the
    // running event returns, unless `now` (the controller's own end).
    void forget(const std::shared_ptr<DLDocument>& document, bool now = false);
    void terminate();
    void documentWasSaved(const DLDocument& document);
    void refreshWindow(const DLDocument& document);
    void presentErrorForDocument(const platform::Error& error, const DLDocument* document);

    std::vector<std::shared_ptr<DLDocument>> m_documents;
    std::vector<std::unique_ptr<Record>> m_records;
    std::shared_ptr<platform::ui::TouchBar> m_touchBar;
    std::shared_ptr<platform::ui::TouchBar> m_recentBar;
    std::vector<QPointer<QWidget>> m_touchBarViews;
    std::vector<QPointer<QPushButton>> m_recentButtons;
    int m_untitledCount = 0;
    std::function<bool(const QString&)> m_fileOpener;
    bool m_showsWindows = true;
    bool m_quitting = false;
    std::function<void()> m_terminator;
    // Windows closed but not yet deleted (their deletion waits for the event
    // loop); the controller's end deletes those still there.
    std::vector<QPointer<QWidget>> m_closedWindows;
    // Receiver of the work queued after the current event; deleted with the
    // controller, which drops work not yet run.
    std::unique_ptr<QObject> m_queue;
};
