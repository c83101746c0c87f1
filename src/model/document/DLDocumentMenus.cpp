// The selection sets, the predicates that say which editing command may run,
// and the validation of the document's menu items before they show.

#include "model/document/DLCanvas.h"
#include "model/document/DLCanvasMenuItems.h"
#include "model/document/DLDesk.h"
#include "model/document/DLDocument.h"
#include "model/document/DLDocumentWindowSupport.h"
#include "model/graphics/DLBezier.h"
#include "model/graphics/DLGroup.h"
#include "model/graphics/DLPathGraphic.h"
#include "platform/Menu.h"

#include <functional>
#include <utility>

namespace {

using GraphicSet = DLObjectSet<DLGraphic>;

// A null pointer casts to null and so counts as no group.
bool graphicIsGroup(const std::shared_ptr<DLGraphic>& graphic)
{
    return std::dynamic_pointer_cast<DLGroup>(graphic) != nullptr;
}

// The only selected graphic of the canvas, or null.
std::shared_ptr<DLGraphic> onlySelected(const std::shared_ptr<DLCanvas>& canvas)
{
    // No canvas, an empty selection and several selected graphics all give null, so callers need
    // only one test.
    if (!canvas || canvas->selection().count() != 1)
        return nullptr;
    return canvas->selection().anyObject();
}

// The only selected graphic as a path graphic, or null.
std::shared_ptr<DLPathGraphic> onlySelectedPath(const std::shared_ptr<DLCanvas>& canvas)
{
    // Casting a null pointer gives null again, so a missing selection and a selected graphic of
    // another kind look the same to the caller.
    return std::dynamic_pointer_cast<DLPathGraphic>(onlySelected(canvas));
}

// Whether the group that decides for the set (that of its first member in
// canvas order) finds the members already at its front (or back).
bool decidingGroupHasThemAtEnd(const std::shared_ptr<DLCanvas>& canvas, const GraphicSet& graphics, bool front)
{
    // A set has no canvas order of its own, so the canvas list is walked until it meets a member.
    // When the members sit in different groups, the group of the earliest one answers for all of
    // them.
    std::shared_ptr<DLGraphic> first;
    for (const auto& graphic : canvas->allGraphics())
        if (graphics.contains(graphic)) {
            first = graphic;
            break;
        }
    auto group = first ? first->group() : nullptr;
    // Callers negate the result, so without a deciding group the command stays enabled.
    if (!group)
        return false;
    return front ? group->areFrontmostShapesAndGroups(graphics) : group->areBackmostShapesAndGroups(graphics);
}

// Null both for an item of another class and for a canvas size item with another tag;
// validateMenuItem then leaves its size and title alone.
DLMenuItemCanvasSize* addCanvasItemOfTag1(platform::MenuItem& item)
{
    auto* size = dynamic_cast<DLMenuItemCanvasSize*>(&item);
    return size && size->tag() == 1 ? size : nullptr;
}

platform::MenuItem::State stateFor(bool on)
{
    return on ? platform::MenuItem::State::On : platform::MenuItem::State::Off;
}

} // namespace

// ---- selection sets --------------------------------------------------------------------------

DLObjectSet<DLGraphic> DLDocument::selectedShapes() const
{
    // The result stays empty without a single selected canvas, so callers can test isEmpty() or
    // count() without looking at the canvas first.
    GraphicSet set;
    const auto canvas = singleSelectedCanvas();
    if (!canvas)
        return set;
    const GraphicSet& selection = canvas->selection();
    // Walking allShapes() and testing against the selection keeps out selected graphics that the
    // canvas does not list as shapes.
    for (const auto& shape : canvas->allShapes())
        if (selection.contains(shape))
            set.insert(shape);
    return set;
}

// Works as selectedShapes() does, with a second pass over the groups. The commands that align,
// flip, group or reorder take their members from here, so that a selected group counts as much as
// a shape.
DLObjectSet<DLGraphic> DLDocument::selectedShapesAndGroups() const
{
    GraphicSet set;
    const auto canvas = singleSelectedCanvas();
    if (!canvas)
        return set;
    const GraphicSet& selection = canvas->selection();
    for (const auto& shape : canvas->allShapes())
        if (selection.contains(shape))
            set.insert(shape);
    for (const auto& group : canvas->allGroups())
        if (selection.contains(group))
            set.insert(group);
    return set;
}

bool DLDocument::hasShapeSelection() const
{
    return !selectedShapes().isEmpty();
}

// Asks the canvas's own selection, unfiltered, so a selected graphic of whatever kind counts,
// unlike in hasShapeSelection().
bool DLDocument::hasSelection() const
{
    const auto canvas = singleSelectedCanvas();
    return canvas && !canvas->selection().isEmpty();
}

// ---- predicates ------------------------------------------------------------------------------

// The clipboard commands act on whole canvases too, so any selected canvas will do.
bool DLDocument::canCopySelection() const
{
    return !selectedCanvases().isEmpty();
}

bool DLDocument::canCutSelection() const
{
    return !selectedCanvases().isEmpty();
}

bool DLDocument::canDuplicateSelection() const
{
    return !selectedCanvases().isEmpty();
}

bool DLDocument::canDeleteSelection() const
{
    return !selectedCanvases().isEmpty();
}

// Needs a selected graphic on the single selected canvas; a selected canvas alone, which is enough
// for canDuplicateSelection(), is not enough here.
bool DLDocument::canDuplicateSelectionInPlace() const
{
    return hasSelection();
}

bool DLDocument::canEditSelection() const
{
    if (!hasSingleSelectedCanvas())
        return false;
    // Exactly one graphic must be selected and it must be a Bézier; two selected Béziers make
    // onlySelected() null, and the cast then fails.
    if (!std::dynamic_pointer_cast<DLBezier>(onlySelected(singleSelectedCanvas())))
        return false;
    // The window support is made on first use; asking for it changes nothing observable.
    return const_cast<DLDocument*>(this)->windowSupport().canvasViewTool() != 6;
}

bool DLDocument::canSharpenSelection() const
{
    if (!hasSingleSelectedCanvas())
        return false;
    // One rectangular graphic is enough, even in a mixed selection, because sharpen() passes over
    // the graphics that are not rectangular.
    for (const auto& graphic : singleSelectedCanvas()->selection())
        if (std::dynamic_pointer_cast<DLRectangularGraphic>(graphic))
            return true;
    return false;
}

// The flip and group predicates and the "showAlign:" item rest on this one too, so a change here
// reaches all of them. A single shape or group is enough.
bool DLDocument::canAlignSelection() const
{
    return hasSingleSelectedCanvas() && !selectedShapesAndGroups().isEmpty();
}

bool DLDocument::canFlipSelection() const
{
    return canAlignSelection();
}

bool DLDocument::canGroupSelection() const
{
    return canAlignSelection();
}

// Wants at least one selected shape, whereas the bring and send predicates below also accept a
// selection of groups alone.
bool DLDocument::canChangeSelectionOrder() const
{
    return hasSingleSelectedCanvas() && hasShapeSelection();
}

bool DLDocument::canBringToFrontSelection() const
{
    if (!hasSingleSelectedCanvas())
        return false;
    const GraphicSet set = selectedShapesAndGroups();
    // Emptiness has to be tested by itself: for an empty set the helper finds no deciding group
    // and answers false, which the negation would turn into an enabled command. Members already at
    // the front disable it, as there is nowhere left to move them.
    return !set.isEmpty() && !decidingGroupHasThemAtEnd(singleSelectedCanvas(), set, true);
}

bool DLDocument::canSendToBackSelection() const
{
    if (!hasSingleSelectedCanvas())
        return false;
    const GraphicSet set = selectedShapesAndGroups();
    // The mirror of canBringToFrontSelection(), asking the deciding group about its back end.
    return !set.isEmpty() && !decidingGroupHasThemAtEnd(singleSelectedCanvas(), set, false);
}

bool DLDocument::canInsetOrExpandSelection() const
{
    return hasSingleSelectedCanvas() && hasShapeSelection();
}

bool DLDocument::canConvertSelectionToSymbol() const
{
    return hasSingleSelectedCanvas() && hasShapeSelection();
}

bool DLDocument::canUngroupSelection() const
{
    if (!hasSingleSelectedCanvas())
        return false;
    // One selected group is enough; shapes selected beside it do not disable the command.
    for (const auto& graphic : singleSelectedCanvas()->selection())
        if (graphicIsGroup(graphic))
            return true;
    return false;
}

bool DLDocument::canConvertSelectionToBezier() const
{
    if (!hasSingleSelectedCanvas())
        return false;
    const auto path = onlySelectedPath(singleSelectedCanvas());
    // A Bézier is already what the conversion would make, so it is turned down along with a
    // missing or multiple selection.
    if (!path || std::dynamic_pointer_cast<DLBezier>(path))
        return false;
    // Refuses only a path that has text but neither stroke nor fill;
    // canConvertSelectionTextToBezier() covers its text. A path with text and a fill passes, and
    // so does one with no text, stroke or fill.
    return path->hasStroke() || path->hasFill() || !path->hasTextContent();
}

bool DLDocument::canConvertSelectionStrokeToBezier() const
{
    if (!hasSingleSelectedCanvas())
        return false;
    const auto path = onlySelectedPath(singleSelectedCanvas());
    // The null test comes first because onlySelectedPath() gives null unless exactly one path
    // graphic is selected.
    return path && path->hasStroke();
}

bool DLDocument::canConvertSelectionTextToBezier() const
{
    if (!hasSingleSelectedCanvas())
        return false;
    const auto path = onlySelectedPath(singleSelectedCanvas());
    return path && path->supportsText() && path->hasTextContent();
}

// Takes at least two shapes, and every selected graphic must be a path graphic. Two paths pass,
// but two paths and a group do not, although booleanOperation() itself would merely skip the
// group.
bool DLDocument::canPerformBooleanOperationOnSelection() const
{
    if (!hasSingleSelectedCanvas() || selectedShapes().count() < 2)
        return false;
    for (const auto& graphic : singleSelectedCanvas()->selection())
        if (!std::dynamic_pointer_cast<DLPathGraphic>(graphic))
            return false;
    return true;
}

bool DLDocument::canAddSymbol() const
{
    return !allSymbolProviders().empty();
}

// ---- menu validation -------------------------------------------------------------------------

namespace {

using Row = std::function<bool(DLDocument&, platform::MenuItem&)>;

// A row that only enables by a predicate.
template <bool (DLDocument::*Predicate)() const>
bool enabledBy(DLDocument& document, platform::MenuItem&)
{
    // The predicate is a template argument, so each use is a plain function that fits Row and
    // captures nothing. It must be a const member taking no arguments and returning bool, as
    // showCanvas is for the zoom rows.
    return (document.*Predicate)();
}

// The rows in the order they are tried; the first action that matches decides.
const std::vector<std::pair<QString, Row>>& validationRows()
{
    using D = DLDocument;
    using Item = platform::MenuItem;
    // Built on the first call and then shared by every document, so a row must not capture a
    // document; it gets the document and the item as arguments on each run. An action listed twice
    // would only ever reach its first row.
    static const std::vector<std::pair<QString, Row>> rows = {
        {QStringLiteral("changeTool:"),
         [](D& d, Item& item) {
             // Tool items show no check: the tool is chosen by acting, not kept as a state.
             item.setState(Item::State::Off);
             // The bool a row returns is the item's enabled state; changes to its title or check
             // mark are made on the item directly.
             return d.canEditSelection();
         }},
        {QStringLiteral("addSymbol:"), enabledBy<&D::canAddSymbol>},
        {QStringLiteral("flip:"), enabledBy<&D::canFlipSelection>},
        {QStringLiteral("sharpen:"), enabledBy<&D::canSharpenSelection>},
        {QStringLiteral("convertSelectionToSymbol:"), enabledBy<&D::canConvertSelectionToSymbol>},
        {QStringLiteral("convertSelectionToBezier:"), enabledBy<&D::canConvertSelectionToBezier>},
        {QStringLiteral("convertSelectionStrokeToBezier:"), enabledBy<&D::canConvertSelectionStrokeToBezier>},
        {QStringLiteral("convertSelectionTextToBezier:"), enabledBy<&D::canConvertSelectionTextToBezier>},
        {QStringLiteral("insetOrExpand:"), enabledBy<&D::canInsetOrExpandSelection>},
        {QStringLiteral("booleanOperation:"), enabledBy<&D::canPerformBooleanOperationOnSelection>},
        {QStringLiteral("doAlign:"), enabledBy<&D::canAlignSelection>},
        {QStringLiteral("group:"), enabledBy<&D::canGroupSelection>},
        {QStringLiteral("ungroup:"), enabledBy<&D::canUngroupSelection>},
        {QStringLiteral("bringForward:"), enabledBy<&D::canBringToFrontSelection>},
        {QStringLiteral("bringToFront:"), enabledBy<&D::canBringToFrontSelection>},
        {QStringLiteral("sendToBack:"), enabledBy<&D::canSendToBackSelection>},
        {QStringLiteral("sendBackward:"), enabledBy<&D::canSendToBackSelection>},
        {QStringLiteral("toggleGrid:"),
         [](D& d, Item& item) {
             // The title names what choosing the item will do, not the present state: while the
             // grid is drawn it reads "Hide Grid".
             item.setTitle(d.drawGrid() ? QStringLiteral("Hide Grid") : QStringLiteral("Show Grid"));
             return true;
         }},
        {QStringLiteral("toggleVariables:"),
         [](D& d, Item& item) {
             // The show mode is a number, and each value other than 0 counts as on.
             item.setState(stateFor(d.variableShowMode() != 0));
             return true;
         }},
        {QStringLiteral("toggleShowContourOrientation:"),
         [](D& d, Item& item) {
             item.setState(stateFor(d.showContourOrientation()));
             return true;
         }},
        {QStringLiteral("toggleCustomGuides:"),
         [](D& d, Item& item) {
             item.setState(stateFor(d.showCustomGuides()));
             return true;
         }},
        {QStringLiteral("toggleDrawOutlinesOnly:"),
         [](D& d, Item& item) {
             item.setState(stateFor(d.drawOutlinesOnly()));
             return true;
         }},
        {QStringLiteral("toggleUsePixelGrid:"),
         [](D& d, Item& item) {
             item.setState(stateFor(d.usePixelGrid()));
             return true;
         }},
        {QStringLiteral("toggleUseGuides:"),
         [](D& d, Item& item) {
             item.setState(stateFor(d.useGuides()));
             return true;
         }},
        {QStringLiteral("toggleDocumentCodePart:"),
         [](D& d, Item& item) {
             // Shows the same visibility as "toggleCodePart:" below, but as a check mark where
             // that row changes the title.
             item.setState(stateFor(d.windowSupport().isCodeVisible()));
             return true;
         }},
        // The View menu's code item says what choosing it will do.
        {QStringLiteral("toggleCodePart:"),
         [](D& d, Item& item) {
             item.setTitle(d.windowSupport().isCodeVisible() ? QStringLiteral("Hide Code")
                                                             : QStringLiteral("Show Code"));
             return true;
         }},
        {QStringLiteral("toggleDocumentLibraryPart:"),
         [](D& d, Item& item) {
             item.setTitle(d.windowSupport().isLibraryVisible() ? QStringLiteral("Hide Library")
                                                                : QStringLiteral("Show Library"));
             return true;
         }},
        {QStringLiteral("copy:"), enabledBy<&D::canCopySelection>},
        {QStringLiteral("cut:"), enabledBy<&D::canCutSelection>},
        {QStringLiteral("duplicate:"), enabledBy<&D::canDuplicateSelection>},
        {QStringLiteral("duplicateInPlace:"), enabledBy<&D::canDuplicateSelectionInPlace>},
        {QStringLiteral("delete:"), enabledBy<&D::canDeleteSelection>},
        {QStringLiteral("zoomIn:"), enabledBy<&D::showCanvas>},
        {QStringLiteral("zoomOut:"), enabledBy<&D::showCanvas>},
        {QStringLiteral("zoomActual:"), enabledBy<&D::showCanvas>},
    };
    return rows;
}

// The item "New" of the submenu "Canvas" adds a canvas to the selected desk.
bool isNewCanvasItem(const platform::MenuItem& item)
{
    // The item is recognised by its titles, so renaming either "New" or "Canvas" in the menu
    // breaks the match. An item that is in no menu has no parent to look at and is turned down
    // first.
    if (item.title() != QStringLiteral("New") || !item.menu())
        return false;
    const platform::MenuItem* parent = item.menu()->supermenuItem();
    // A menu that hangs under no item gives a null parent and so does not match; a "New" under a
    // parent with another title fails as well.
    return parent && parent->title() == QStringLiteral("Canvas");
}

} // namespace

// Returns whether the item is enabled and may update its title, check mark or size on the way. The
// table is tried first, then the "New" item of the Canvas menu, then the actions handled one by
// one below.
bool DLDocument::validateMenuItem(platform::MenuItem& item)
{
    const QString& action = item.actionName();
    for (const auto& [rowAction, row] : validationRows())
        if (action == rowAction)
            return row(*this, item);

    if (isNewCanvasItem(item))
        return showCanvas() && m_selectedDesk && m_selectedDesk->canUserAddOrRemoveCanvases();

    if (action == QStringLiteral("toggleDisplayMode:")) {
        // The title names the display that choosing the item leads to, so mode 0 offers 2× and
        // mode 2 offers 1×. The mode is only read here, and the item stays enabled in each case.
        switch (displayMode()) {
        case 0: item.setTitle(QStringLiteral("Switch to 2\u00d7 Display")); break;
        case 1: item.setTitle(QStringLiteral("Switch to 3\u00d7 Display")); break;
        case 2: item.setTitle(QStringLiteral("Switch to 1\u00d7 Display")); break;
        case 3: item.setTitle(QStringLiteral("Switch to Infinite Density")); break;
        default: break;  // an unknown mode keeps the title it has
        }
        return true;
    }

    if (action == QStringLiteral("addNewCanvas:")) {
        // The item offers the size of the selected canvas, else the default size.
        if (auto* size = addCanvasItemOfTag1(item)) {
            if (auto canvas = singleSelectedCanvas()) {
                size->setCanvasWidth(canvas->width());
                size->setCanvasHeight(canvas->height());
                // The casts drop a fraction for the title only: a canvas 120.5 wide is titled with
                // 120, while setCanvasWidth() above is given the width uncast.
                size->setTitle(DLMenuItemCanvasSize::titleWithSize(qint64(canvas->width()), qint64(canvas->height()),
                                                                   canvas->name()));
            } else {
                // The size set here and the one in the title must stay equal, as the item would
                // otherwise announce a size other than the one it carries.
                size->setCanvasWidth(200);
                size->setCanvasHeight(200);
                size->setTitle(DLMenuItemCanvasSize::titleWithSize(200, 200, QStringLiteral("Default")));
            }
        }
        // Adding a canvas is enabled whatever the item's tag; the tag decides only whether the
        // size and title are refreshed.
        return true;
    }

    // The same test as the "doAlign:" row, so showing the alignment choices and applying one are
    // enabled together.
    if (action == QStringLiteral("showAlign:"))
        return canAlignSelection();
    if (action == QStringLiteral("togglePreviewWindow:")) {
        item.setTitle(windowSupport().isPreviewVisible() ? QStringLiteral("Hide Preview")
                                                         : QStringLiteral("Show Preview"));
        return true;
    }
    if (action == QStringLiteral("toggleLock:")) {
        // The title offers the opposite of the present state, so a locked preview reads "Unlock
        // Preview".
        item.setTitle(windowSupport().isPreviewLocked() ? QStringLiteral("Unlock Preview")
                                                        : QStringLiteral("Lock Preview"));
        return true;
    }
    // An action that nothing above knows is enabled. A new command that depends on the selection
    // therefore needs a row in the table, or its item will never be disabled here.
    return true;
}
