// Validation of the document's menu items before they show.

#include "model/document/DLCanvas.h"
#include "model/document/DLCanvasMenuItems.h"
#include "model/document/DLDocument.h"

bool DLDocument::validateMenuItem(platform::MenuItem& item)
{
    auto* size = dynamic_cast<DLMenuItemCanvasSize*>(&item);
    if (size && size->tag() == 1 && size->actionName() == QStringLiteral("addNewCanvas:")) {
        if (auto canvas = singleSelectedCanvas()) {
            size->setCanvasWidth(canvas->width());
            size->setCanvasHeight(canvas->height());
            size->setTitle(DLMenuItemCanvasSize::titleWithSize(qint64(canvas->width()), qint64(canvas->height()),
                                                               canvas->name()));
        } else {
            size->setCanvasWidth(200);
            size->setCanvasHeight(200);
            size->setTitle(DLMenuItemCanvasSize::titleWithSize(200, 200, QStringLiteral("Default")));
        }
    }
    // The clipboard commands act on selected canvases, in place on selected graphics.
    const QString& action = item.actionName();
    if (action == QStringLiteral("copy:") || action == QStringLiteral("cut:") || action == QStringLiteral("duplicate:"))
        return !selectedCanvases().isEmpty();
    if (action == QStringLiteral("duplicateInPlace:")) {
        auto canvas = singleSelectedCanvas();
        return canvas && !canvas->selection().isEmpty();
    }
    return true;
}
