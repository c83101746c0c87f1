#pragma once
// Removal of library items: items nothing uses go at once; otherwise a sheet
// lists how often each is used and removes them only on confirmation.

#include <QStringList>
#include <QWidget>

#include <memory>
#include <vector>

class DLDocument;
class DLLibraryItem;

class DLLibraryItemDeleteWindowController {
public:
    void beginSheetOrRemoveRightAwayForDocument(const std::shared_ptr<DLDocument>& document,
                                                const std::vector<std::shared_ptr<DLLibraryItem>>& items,
                                                QWidget* window);
    // One line per used item: "“Name” is used 3 times." (empty when none is used).
    static QStringList usageLines(const DLDocument& document,
                                  const std::vector<std::shared_ptr<DLLibraryItem>>& items);
};
