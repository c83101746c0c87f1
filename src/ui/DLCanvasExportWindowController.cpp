#include "ui/DLCanvasExportWindowController.h"

#include "model/document/DLCanvas.h"
#include "model/document/DLDocument.h"
#include "platform/Error.h"
#include "platform/ui/FilePanels.h"
#include "platform/ui/Sheets.h"
#include "ui/DLDocumentController.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

DLCanvasExportWindowController::DLCanvasExportWindowController() = default;

DLCanvasExportWindowController::~DLCanvasExportWindowController()
{
    delete m_sheet.data();
}

void DLCanvasExportWindowController::beginSheetForDocument(const std::shared_ptr<DLDocument>& document,
                                                           QWidget* window)
{
    if (!document)
        return;
    if (!m_sheet) {
        m_sheet = new QDialog(window);
        m_sheet->setWindowTitle(QStringLiteral("Export"));
        auto* layout = new QVBoxLayout(m_sheet);
        m_summary = new QLabel(m_sheet);
        m_summary->setWordWrap(true);
        layout->addWidget(m_summary);
        auto* buttons = new QHBoxLayout;
        auto* cancel = new QPushButton(QStringLiteral("Cancel"), m_sheet);
        auto* exportButton = new QPushButton(QStringLiteral("Export\u2026"), m_sheet);
        exportButton->setDefault(true);
        buttons->addStretch(1);
        buttons->addWidget(cancel);
        buttons->addWidget(exportButton);
        layout->addLayout(buttons);
        QDialog* sheet = m_sheet;
        QObject::connect(cancel, &QPushButton::clicked, sheet,
                         [sheet] { platform::ui::endSheet(sheet, platform::ui::ModalResponseCode::Cancel); });
        QObject::connect(exportButton, &QPushButton::clicked, sheet,
                         [sheet] { platform::ui::endSheet(sheet, platform::ui::ModalResponseCode::OK); });
    }
    QStringList names;
    for (const auto& canvas : document->allCanvases())
        if (canvas->isExported() && canvas->hasValidExporters())
            names << canvas->name();
    m_summary->setText(names.isEmpty() ? QStringLiteral("No canvas has images to export.")
                                       : QStringLiteral("Images of %1 will be exported.").arg(names.join(QStringLiteral(", "))));
    ++m_sheetCount;
    const std::weak_ptr<DLDocument> weak = document;
    QPointer<QWidget> owner(window);
    platform::ui::beginSheet(m_sheet, window, [this, weak, owner](platform::ui::ModalResponse response) {
        auto document = weak.lock();
        if (response == platform::ui::ModalResponseCode::OK && document)
            chooseFolderAndExport(document, owner);
    });
}

void DLCanvasExportWindowController::chooseFolderAndExport(const std::shared_ptr<DLDocument>& document,
                                                           QWidget* window)
{
    platform::ui::OpenPanelOptions options;
    options.title = QStringLiteral("Choose the Export Folder");
    options.canChooseFiles = false;
    options.canChooseDirectories = true;
    const platform::ui::OpenPanelResult chosen = platform::ui::currentFilePanels().runOpenPanel(options, window);
    if (chosen.response != platform::ui::ModalResponseCode::OK || chosen.urls.empty())
        return;
    exportToFolder(document, chosen.urls.front(), window);
}

bool DLCanvasExportWindowController::exportToFolder(const std::shared_ptr<DLDocument>& document, const QUrl& folder,
                                                    QWidget*)
{
    platform::Error error;
    if (document->exportImagesWithDestinationURL(folder, &error))
        return true;
    if (auto* controller = DLDocumentController::sharedDocumentController())
        controller->presentError(&error);
    return false;
}
