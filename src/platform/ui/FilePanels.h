#pragma once
// Open and save panels as a swappable service, like the sheet presenter:
// the program shows real file dialogs; tests install a ScriptedFilePanels
// that answers from a script and never blocks.
//
// Types are uniform type names ("com.norvane.drawlume"); the panel is told
// the file-name extensions that go with each so it can filter and complete.
//
// Main thread only.

#include "platform/ui/Sheets.h"

#include <QString>
#include <QStringList>
#include <QUrl>

#include <deque>
#include <memory>
#include <vector>

class QWidget;

namespace platform::ui {

// A type a panel offers: its uniform type, a label and its extensions
// (without dots; the first one is what a save panel appends).
struct FilePanelType {
    QString type;
    QString label;
    QStringList extensions;
};

struct OpenPanelOptions {
    QString title;
    bool canChooseFiles = true;
    bool canChooseDirectories = false;
    bool allowsMultipleSelection = false;
    // Empty: every file.
    std::vector<FilePanelType> allowedTypes;
    // Extensions (without dots) of the documents saved as packages, folders
    // that the panel chooses instead of going into. Empty: every folder is
    // gone into, and the platform's own dialog may be shown.
    QStringList packageExtensions;
};

struct SavePanelOptions {
    QString title;
    QString nameFieldStringValue;
    QUrl directory;
    // The types the user may save as; the first is chosen unless `selectedType` names another.
    std::vector<FilePanelType> allowedTypes;
    QString selectedType;
};

struct OpenPanelResult {
    ModalResponse response = ModalResponseCode::Cancel;
    std::vector<QUrl> urls;  // in the order the user chose them
};

struct SavePanelResult {
    ModalResponse response = ModalResponseCode::Cancel;
    QUrl url;
    QString type;  // the chosen type (one of the allowed ones)
};

class FilePanels {
public:
    virtual ~FilePanels() = default;
    // Runs the panel (as a sheet of `window` when given) and answers when it ends.
    virtual OpenPanelResult runOpenPanel(const OpenPanelOptions& options, QWidget* window) = 0;
    virtual SavePanelResult runSavePanel(const SavePanelOptions& options, QWidget* window) = 0;
};

// Real file dialogs.
class DialogFilePanels : public FilePanels {
public:
    OpenPanelResult runOpenPanel(const OpenPanelOptions& options, QWidget* window) override;
    SavePanelResult runSavePanel(const SavePanelOptions& options, QWidget* window) override;
};

// Answers from a script, in order; an unscripted panel is cancelled and
// counted as a miss. Every panel asked for is recorded.
class ScriptedFilePanels : public FilePanels {
public:
    void scriptOpen(OpenPanelResult result) { m_open.push_back(std::move(result)); }
    void scriptSave(SavePanelResult result) { m_save.push_back(std::move(result)); }
    const std::vector<OpenPanelOptions>& openRequests() const { return m_openRequests; }
    const std::vector<SavePanelOptions>& saveRequests() const { return m_saveRequests; }
    int unansweredCount() const { return m_unanswered; }

    OpenPanelResult runOpenPanel(const OpenPanelOptions& options, QWidget* window) override;
    SavePanelResult runSavePanel(const SavePanelOptions& options, QWidget* window) override;

private:
    std::deque<OpenPanelResult> m_open;
    std::deque<SavePanelResult> m_save;
    std::vector<OpenPanelOptions> m_openRequests;
    std::vector<SavePanelOptions> m_saveRequests;
    int m_unanswered = 0;
};

// The installed panels (real dialogs until something else is installed).
FilePanels& currentFilePanels();
// Installs panels (null: the real dialogs); returns the previous ones.
std::shared_ptr<FilePanels> installFilePanels(std::shared_ptr<FilePanels> panels);

// Installs panels for its lifetime (tests).
class FilePanelsScope {
public:
    explicit FilePanelsScope(std::shared_ptr<FilePanels> panels) : m_previous(installFilePanels(std::move(panels))) {}
    ~FilePanelsScope() { installFilePanels(m_previous); }
    FilePanelsScope(const FilePanelsScope&) = delete;
    FilePanelsScope& operator=(const FilePanelsScope&) = delete;

private:
    std::shared_ptr<FilePanels> m_previous;
};

// The name filter a dialog shows for the types ("Drawlume document (*.drawlume)").
QStringList nameFiltersForTypes(const std::vector<FilePanelType>& types);
// The file-name extension that goes with the type among `types`, or empty.
QString extensionForType(const std::vector<FilePanelType>& types, const QString& type);

} // namespace platform::ui
