#include "platform/ui/FilePanels.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

namespace platform::ui {

namespace {

std::shared_ptr<FilePanels>& installedPanels()
{
    static std::shared_ptr<FilePanels> panels = std::make_shared<DialogFilePanels>();
    return panels;
}

// A document saved as a package is a folder: the dialog would go into it,
// whether it is opened with a double click or named and confirmed, instead
// of choosing it. A folder ending in one of `packageExtensions` is chosen.
class PackageChoosingFileDialog : public QFileDialog {
public:
    PackageChoosingFileDialog(QWidget* parent, const QString& title, QStringList packageExtensions)
        : QFileDialog(parent, title), m_packageExtensions(std::move(packageExtensions))
    {
        if (m_packageExtensions.isEmpty())
            return;
        // Only the program's own dialog lets a package be chosen here; without
        // packages the platform's dialog (a sandbox's portal) stays possible.
        setOption(QFileDialog::DontUseNativeDialog);
        QObject::connect(this, &QFileDialog::directoryEntered, this, [this](const QString& directory) {
            if (!isPackage(directory))
                return;
            // A double click has already gone into the package, and the folder
            // the dialog was last in is where the next one starts (a Save As
            // with no folder of its own): a document saved inside the package
            // would be lost when the package is next saved. Step back out.
            setDirectory(QFileInfo(directory).absolutePath());
            choose({directory});
        });
    }

    // The paths chosen here (packages, maybe with files), or empty when the
    // dialog's own selection stands.
    const QStringList& chosen() const { return m_chosen; }

    void accept() override
    {
        // The dialog would go into the first folder selected, a package too;
        // packages and files are chosen together, and only an ordinary folder
        // among them is gone into.
        const QStringList files = selectedFiles();
        bool anyPackage = false;
        for (const QString& path : files) {
            if (isPackage(path)) {
                anyPackage = true;
                continue;
            }
            const QFileInfo info(path);
            if (!info.exists() || info.isDir()) {
                QFileDialog::accept();
                return;
            }
        }
        if (anyPackage) {
            choose(files);
            return;
        }
        QFileDialog::accept();
    }

private:
    bool isPackage(const QString& path) const
    {
        const QFileInfo info(path);
        return info.isDir() && m_packageExtensions.contains(info.suffix(), Qt::CaseInsensitive);
    }
    void choose(const QStringList& paths)
    {
        m_chosen.clear();
        for (const QString& path : paths)
            m_chosen << QFileInfo(path).absoluteFilePath();
        QDialog::accept();
    }

    QStringList m_packageExtensions;
    QStringList m_chosen;
};

// The save dialog checks the name as typed, but the document is written
// under that name with its type's extension added: "Logo" typed beside
// "Logo.drawlume" replaced that document without a word, and a package
// named in full was gone into like a folder. The name with its extension
// is what is checked here, and replacing it is asked once.
class ReplaceConfirmingSaveDialog : public QFileDialog {
public:
    ReplaceConfirmingSaveDialog(QWidget* parent, const QString& title, const std::vector<FilePanelType>& types)
        : QFileDialog(parent, title), m_types(types)
    {
        setAcceptMode(QFileDialog::AcceptSave);
        setFileMode(QFileDialog::AnyFile);
        // Always the program's own dialog: a platform dialog (a sandbox's
        // portal) checks only the name typed and may already be gone when
        // accept() below asks, so a Cancel there would leave the panel
        // running with no window. Here the one question is the one below.
        setOption(QFileDialog::DontUseNativeDialog);
        setOption(QFileDialog::DontConfirmOverwrite);
    }

    // The chosen type: the selected filter's, else the first.
    QString chosenType() const
    {
        const qsizetype chosen = nameFiltersForTypes(m_types).indexOf(selectedNameFilter());
        if (chosen >= 0)
            return m_types[size_t(chosen)].type;
        return m_types.empty() ? QString() : m_types.front().type;
    }

    // The path written: the name typed, with the chosen type's extension.
    QString targetPath() const
    {
        const QStringList files = selectedFiles();
        if (files.isEmpty())
            return {};
        QString path = files.first();
        const QString extension = extensionForType(m_types, chosenType());
        if (!extension.isEmpty() && QFileInfo(path).suffix() != extension)
            path += QLatin1Char('.') + extension;
        return path;
    }

    void accept() override
    {
        const QStringList files = selectedFiles();
        const QString target = targetPath();
        // A new name, or an ordinary folder to go into, is the dialog's own.
        // A folder is a document only when it is a package of one of the
        // types; a type without an extension has none.
        if (files.isEmpty() || !QFileInfo::exists(target)
            || (QFileInfo(files.first()).isDir()
                && (QFileInfo(files.first()) != QFileInfo(target) || !isPackage(target)))) {
            QFileDialog::accept();
            return;
        }
        if (!confirmReplacing(target))
            return;
        QDialog::accept();
    }

private:
    bool isPackage(const QString& path) const
    {
        const QFileInfo info(path);
        if (!info.isDir())
            return false;
        for (const FilePanelType& type : m_types)
            if (type.extensions.contains(info.suffix(), Qt::CaseInsensitive))
                return true;
        return false;
    }

    bool confirmReplacing(const QString& path)
    {
        const QFileInfo info(path);
        QMessageBox box(QMessageBox::Warning, windowTitle(),
                        QStringLiteral("\u201c%1\u201d already exists. Do you want to replace it?").arg(info.fileName()),
                        QMessageBox::NoButton, this);
        box.setInformativeText(QStringLiteral("A file with that name already exists in \u201c%1\u201d. "
                                              "Replacing it overwrites its current contents.")
                                   .arg(QDir::toNativeSeparators(info.absolutePath())));
        QPushButton* replace = box.addButton(QStringLiteral("Replace"), QMessageBox::DestructiveRole);
        QPushButton* cancel = box.addButton(QMessageBox::Cancel);
        box.setDefaultButton(cancel);
        box.exec();
        return box.clickedButton() == replace;
    }

    std::vector<FilePanelType> m_types;
};

} // namespace

QStringList nameFiltersForTypes(const std::vector<FilePanelType>& types)
{
    QStringList filters;
    for (const FilePanelType& type : types) {
        QStringList patterns;
        for (const QString& extension : type.extensions)
            patterns << QStringLiteral("*.") + extension;
        filters << QStringLiteral("%1 (%2)").arg(type.label, patterns.join(QLatin1Char(' ')));
    }
    return filters;
}

QString extensionForType(const std::vector<FilePanelType>& types, const QString& type)
{
    for (const FilePanelType& candidate : types)
        if (candidate.type == type && !candidate.extensions.isEmpty())
            return candidate.extensions.first();
    return {};
}

OpenPanelResult DialogFilePanels::runOpenPanel(const OpenPanelOptions& options, QWidget* window)
{
    // Choosing folders, every folder is a choice already.
    PackageChoosingFileDialog dialog(window, options.title,
                                     options.canChooseFiles ? options.packageExtensions : QStringList());
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    if (options.canChooseDirectories && !options.canChooseFiles)
        dialog.setFileMode(QFileDialog::Directory);
    else
        dialog.setFileMode(options.allowsMultipleSelection ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    if (!options.allowedTypes.empty()) {
        QStringList filters = nameFiltersForTypes(options.allowedTypes);
        QStringList all;
        for (const FilePanelType& type : options.allowedTypes)
            for (const QString& extension : type.extensions)
                all << QStringLiteral("*.") + extension;
        filters.prepend(QStringLiteral("All readable files (%1)").arg(all.join(QLatin1Char(' '))));
        dialog.setNameFilters(filters);
    }
    OpenPanelResult result;
    if (dialog.exec() != QDialog::Accepted)
        return result;
    result.response = ModalResponseCode::OK;
    for (const QString& path : dialog.chosen().isEmpty() ? dialog.selectedFiles() : dialog.chosen())
        result.urls.push_back(QUrl::fromLocalFile(path));
    return result;
}

SavePanelResult DialogFilePanels::runSavePanel(const SavePanelOptions& options, QWidget* window)
{
    ReplaceConfirmingSaveDialog dialog(window, options.title, options.allowedTypes);
    if (options.directory.isLocalFile())
        dialog.setDirectory(options.directory.toLocalFile());
    dialog.selectFile(options.nameFieldStringValue);
    const QStringList filters = nameFiltersForTypes(options.allowedTypes);
    dialog.setNameFilters(filters);
    for (size_t i = 0; i < options.allowedTypes.size(); ++i)
        if (options.allowedTypes[i].type == options.selectedType)
            dialog.selectNameFilter(filters[qsizetype(i)]);
    SavePanelResult result;
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return result;
    result.type = dialog.chosenType();
    result.response = ModalResponseCode::OK;
    result.url = QUrl::fromLocalFile(dialog.targetPath());
    return result;
}

OpenPanelResult ScriptedFilePanels::runOpenPanel(const OpenPanelOptions& options, QWidget*)
{
    m_openRequests.push_back(options);
    if (m_open.empty()) {
        ++m_unanswered;
        return {};
    }
    OpenPanelResult result = std::move(m_open.front());
    m_open.pop_front();
    return result;
}

SavePanelResult ScriptedFilePanels::runSavePanel(const SavePanelOptions& options, QWidget*)
{
    m_saveRequests.push_back(options);
    if (m_save.empty()) {
        ++m_unanswered;
        return {};
    }
    SavePanelResult result = std::move(m_save.front());
    m_save.pop_front();
    return result;
}

FilePanels& currentFilePanels()
{
    return *installedPanels();
}

std::shared_ptr<FilePanels> installFilePanels(std::shared_ptr<FilePanels> panels)
{
    std::shared_ptr<FilePanels> previous = installedPanels();
    installedPanels() = panels ? std::move(panels) : std::make_shared<DialogFilePanels>();
    return previous;
}

} // namespace platform::ui
