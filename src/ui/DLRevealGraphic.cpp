/*
 * Tests membership from the document downwards and builds the reveal on it. Each test first
 * settles its container, graphic to canvas to desk, then looks for the object itself by address in
 * the container's list, because a back pointer alone does not prove that the container still holds
 * it.
 */
#include "ui/DLRevealGraphic.h"

#include "model/document/DLCanvas.h"
#include "model/document/DLDesk.h"
#include "model/document/DLDocument.h"
#include "model/graphics/DLGraphic.h"
#include "model/graphics/DLGroup.h"

bool deskIsInDocument(const DLDesk& desk, const DLDocument& document)
{
    for (const auto& d : document.desks())
        if (d.get() == &desk)
            return true;
    return false;
}

bool canvasIsInDocument(const DLCanvas& canvas, const DLDocument& document)
{
    const auto desk = canvas.desk();
    if (!desk || !deskIsInDocument(*desk, document))
        return false;
    for (const auto& c : desk->canvases())
        if (c.get() == &canvas)
            return true;
    return false;
}

bool graphicIsInDocument(const DLGraphic& graphic, const DLDocument& document)
{
    const auto canvas = graphic.canvas();
    if (!canvas || !canvasIsInDocument(*canvas, document))
        return false;
    for (const auto& g : canvas->allGraphics())
        if (g.get() == &graphic)
            return true;
    return false;
}

bool revealGraphicInDocument(const std::shared_ptr<DLGraphic>& graphic, DLDocument& document)
{
    if (!graphic || !graphicIsInDocument(*graphic, document))
        return false;
    // The membership test above has already shown that the canvas and its desk exist, so neither
    // is checked again.
    const auto canvas = graphic->canvas();
    document.setShowCanvas(true);
    // The desk, canvas, group and graphic selections below all fall inside this bracket, which
    // lasts until the function returns.
    DLChangeBracket bracket(document);
    document.setSelectedDesk(canvas->desk());
    canvas->desk()->setSingleSelectedCanvas(canvas);
    if (const auto group = graphic->group())
        canvas->setActiveGroup(group);
    DLCanvas::GraphicSet selection;
    selection.insert(graphic);
    canvas->setSelection(selection);
    return true;
}
