#include "ui/DLLibraryItemDeleteWindowController.h"

#include "model/document/DLDocument.h"
#include "model/library/DLLibrary.h"
#include "model/library/DLLibraryItem.h"
#include "platform/ui/Sheets.h"

QStringList DLLibraryItemDeleteWindowController::usageLines(const DLDocument& document,
                                                            const std::vector<std::shared_ptr<DLLibraryItem>>& items)
{
    QStringList lines;
    for (const auto& item : items) {
        const qint64 uses = document.library()->numberOfUsesOfLibraryItem(*item);
        if (uses > 0)
            lines << (uses == 1 ? QStringLiteral("“%1” is used once.").arg(item->name())
                                : QStringLiteral("“%1” is used %2 times.").arg(item->name()).arg(uses));
    }
    return lines;
}

void DLLibraryItemDeleteWindowController::beginSheetOrRemoveRightAwayForDocument(
    const std::shared_ptr<DLDocument>& document, const std::vector<std::shared_ptr<DLLibraryItem>>& items,
    QWidget* window)
{
    if (!document || items.empty())
        return;
    const QStringList lines = usageLines(*document, items);
    if (lines.isEmpty()) {
        document->removeItemsFromLibrary(items);
        return;
    }
    platform::ui::Alert alert;
    alert.setMessageText(items.size() == 1 ? QStringLiteral("Delete the library item?")
                                           : QStringLiteral("Delete %1 library items?").arg(items.size()));
    alert.setInformativeText(lines.join(QLatin1Char('\n'))
                             + QStringLiteral("\nWhat uses them will lose them."));
    alert.addButtonWithTitle(QStringLiteral("Delete"));
    alert.addButtonWithTitle(QStringLiteral("Cancel"));
    const std::weak_ptr<DLDocument> weak = document;
    alert.beginSheetModalForWindow(window, [weak, items](platform::ui::ModalResponse response) {
        if (response != platform::ui::ModalResponseCode::AlertFirstButton)
            return;
        if (auto document = weak.lock())
            document->removeItemsFromLibrary(items);
    });
}
