// What the canvas view takes from outside a drag of its own: the context
// menu of a right press, connection cables from the library, and file and
// pasteboard drops for the importer.

#include "canvas/DLCanvasView.h"

#include "canvas/DLCanvasViewTransformers.h"

#include "artwork/DLIcons.h"
#include "foundation/BezierPathAdditions.h"
#include "foundation/MenuAdditions.h"
#include "foundation/NRVNotificationCenter.h"
#include "foundation/StringAdditions.h"
#include "import/DLImportProgressController.h"
#include "import/DLImporter.h"
#include "model/document/DLCanvas.h"
#include "model/document/DLDesk.h"
#include "model/document/DLDocument.h"
#include "model/document/DLUndoManager.h"
#include "model/graphics/DLBezier.h"
#include "model/graphics/DLFrame.h"
#include "model/graphics/DLGraphicAttribute.h"
#include "model/graphics/DLGroup.h"
#include "model/graphics/DLPathGraphic.h"
#include "model/graphics/DLSymbol.h"
#include "model/library/DLLibrary.h"
#include "model/library/DLLibraryItem.h"
#include "model/library/DLVariable.h"
#include "platform/AffineTransform.h"
#include "platform/ImageRegistry.h"
#include "platform/Menu.h"
#include "platform/Pasteboard.h"
#include "platform/ui/MenuAdapter.h"

#include <QPointer>

#include <algorithm>

using platform::Menu;
using platform::MenuItem;
using platform::Point;

// ---- context menu ------------------------------------------------------------------------------------

std::vector<std::shared_ptr<DLGraphic>> DLCanvasView::orderedSelection() const
{
    // The result follows the order of canvas->allGraphics(), not that of the selection set: with
    // A, B, C on the canvas and C and A selected it is A, C. menuForEvent relies on this, since it
    // builds its menu around the front element.
    auto desk = this->desk();
    auto canvas = desk ? desk->singleSelectedCanvas() : nullptr;
    std::vector<std::shared_ptr<DLGraphic>> result;
    if (!canvas || canvas->selection().isEmpty())
        return result;
    for (const auto& graphic : canvas->allGraphics())
        if (canvas->selection().contains(graphic))
            result.push_back(graphic);
    // Members the walk does not reach (none in a sound canvas) still count.
    for (const auto& graphic : canvas->selection())
        if (std::find(result.begin(), result.end(), graphic) == result.end())
            result.push_back(graphic);
    return result;
}

// Items that carry an action name but no action get one that sends the name to this view. An item
// that already has an action keeps it, so the document commands set up in menuForEvent pass
// through untouched. Submenus are handled by recursion, whether or not their parent item needs an
// action itself.
void DLCanvasView::targetUntargetedItems(Menu& menu)
{
    // The actions live in the menu items, which may outlast the view. The QPointer turns null when
    // the view is destroyed, and the action then does nothing.
    QPointer<DLCanvasView> view(this);
    for (const auto& item : menu.items()) {
        if (item->isSeparatorItem())
            continue;
        if (item->hasSubmenu())
            targetUntargetedItems(*item->submenu());
        if (item->action() || item->actionName().isEmpty())
            continue;
        item->setAction([view](MenuItem& sender) {
            if (!view)
                return;
            // This selector needs the item itself, because the symbol travels in its represented
            // object; doCommandBySelector is handed the name alone.
            if (sender.actionName() == QLatin1String("focusOnSymbol:"))
                view->focusOnSymbol(sender);
            else
                view->doCommandBySelector(sender.actionName());
        });
    }
}

// Items are gathered in stages, and a later stage may discard them: with several canvases
// selected, or with no canvas under the pointer, a different menu is returned, and without a
// selected graphic there is none. What remains goes to the front graphic for its own items, and is
// then given actions and trimmed. A null result means no menu.
std::shared_ptr<Menu> DLCanvasView::menuForEvent(const platform::ui::Event& event)
{
    auto desk = this->desk();
    auto document = this->document();
    if (!desk || !document)
        return nullptr;
    // Two spaces are in use from here on: the view point serves the hit test for a canvas, the
    // desk point goes to the menus the desk builds.
    const Point point = convertPointFromView(event.locationInWindow, nullptr);
    const Point deskPoint = deskPointForViewPoint(point);
    const auto canvas = desk->singleSelectedCanvas();
    const auto selection = orderedSelection();
    const std::shared_ptr<DLGraphic> graphic = selection.empty() ? nullptr : selection.front();
    const auto bezier = std::dynamic_pointer_cast<DLBezier>(graphic);
    // Compares identity: the front graphic must be the very Bézier whose points are being edited,
    // not just some Bézier.
    const bool editing = bezier && editedBezier() == bezier;

    // Each item's action keeps its own copy of this weak pointer, so an open or stored menu does
    // not keep the document alive.
    const std::weak_ptr<DLDocument> weak = document;
    // An item that runs a document command on the document, if it still lives.
    auto command = [&weak](Menu& menu, const QString& title, const QString& actionName, const QString& key,
                           quint64 modifiers, void (DLDocument::*run)()) {
        auto item = menu.addItem(title, actionName, key);
        item->setKeyEquivalentModifierMask(modifiers);
        item->setAction([weak, run](MenuItem&) {
            if (auto d = weak.lock())
                ((*d).*run)();
        });
        return item;
    };
    const quint64 commandKey = platform::ModifierFlag::Command;
    const quint64 shiftCommand = platform::ModifierFlag::Command | platform::ModifierFlag::Shift;

    auto menu = std::make_shared<Menu>(QStringLiteral("Canvas Pop Up Menu"));
    // While the points of the Bézier are edited, the commands for whole graphics (symbol,
    // alignment, grouping) are left out.
    if (!editing && !selection.empty()) {
        // The keys shown are the window menu's own, which answer them.
        command(*menu, QStringLiteral("Convert to Symbol"), QStringLiteral("convertSelectionToSymbol:"), QString(),
                commandKey, &DLDocument::convertSelectionToSymbol);
        menu->addSeparator();
        const bool one = canvas && canvas->selection().size() == 1;
        auto align = menu->addItem(one ? QStringLiteral("Align to Canvas ") : QStringLiteral("Align"));
        align->setSubmenu(document->menuWithAlignmentsStylized(false));
        const bool canGroup = document->canGroupSelection();
        const bool canUngroup = document->canUngroupSelection();
        // If either command is possible both are listed and the other is disabled, so the pair
        // keeps its place. If neither is, the separator is left out too.
        if (canGroup || canUngroup) {
            menu->addSeparator();
            command(*menu, QStringLiteral("Group"), QStringLiteral("group:"), QStringLiteral("g"), commandKey,
                    &DLDocument::group)
                ->setEnabled(canGroup);
            command(*menu, QStringLiteral("Ungroup"), QStringLiteral("ungroup:"), QStringLiteral("g"), shiftCommand,
                    &DLDocument::ungroup)
                ->setEnabled(canUngroup);
        }
    }
    // Several selected canvases take precedence over any selected graphic: the items built so far
    // are dropped with the local menu.
    if (desk->selectedCanvases().size() > 1)
        return desk->menuForAlignmentOfCanvases(desk->selectedCanvases(), deskPoint);
    // A press beside the canvases offers to create one at that spot, even if a graphic is still
    // selected elsewhere. Where the desk does not let canvases be added or removed, the graphic's
    // menu follows instead.
    if (!bestCanvasAtPoint(point) && desk->canUserAddOrRemoveCanvases()) {
        auto creation = std::make_shared<Menu>(QStringLiteral("Canvas Pop Up Menu"));
        auto add = MenuItem::create(QStringLiteral("Add New Canvas"));
        auto sizes = desk->menuForCanvasCreationAtPoint(deskPoint);
        attachCanvasCreationActions(*sizes);
        add->setSubmenu(sizes);
        creation->addItem(add);
        return creation;
    }
    if (!graphic)
        return nullptr;
    // The conversions are offered by the kind of the front graphic, but whether each is possible
    // is asked of the document for the whole selection.
    if (std::dynamic_pointer_cast<DLPathGraphic>(graphic)) {
        const bool toBezier = document->canConvertSelectionToBezier();
        const bool stroke = document->canConvertSelectionStrokeToBezier();
        const bool text = document->canConvertSelectionTextToBezier();
        if (toBezier) {
            menu->addSeparator();
            command(*menu, QStringLiteral("Convert to Bezier"), QStringLiteral("convertSelectionToBezier:"),
                    QStringLiteral("b"), shiftCommand, &DLDocument::convertSelectionToBezier);
            if (stroke || text)
                menu->addSeparator();
        }
        if (stroke) {
            // With "Convert to Bezier" above, a separator was added just before this; without it,
            // this block has not placed one yet. The conditional helper serves both cases.
            foundation::addSeparatorItemIfNeeded(*menu);
            command(*menu, QStringLiteral("Convert Stroke to Bezier"), QStringLiteral("convertSelectionStrokeToBezier:"),
                    QString(), commandKey, &DLDocument::convertSelectionStrokeToBezier);
        }
        if (text)
            command(*menu, QStringLiteral("Convert Text to Bezier"), QStringLiteral("convertSelectionTextToBezier:"),
                    QString(), commandKey, &DLDocument::convertSelectionTextToBezier);
    }
    // The graphic may add to the menu it is given or answer another one, and comparing addresses
    // tells which. The other menu comes as a plain reference with no ownership, so it can't be
    // returned as a shared pointer.
    Menu& result = graphic->populatePopUpMenu(*menu);
    std::shared_ptr<Menu> shown = &result == menu.get() ? menu : nullptr;
    if (!shown) {
        // A graphic that answers a menu of its own: its items move over.
        shown = std::make_shared<Menu>(result.title());
        // Taking index 0 each time keeps the order, as the rest move up after each removal. The
        // item is removed before it is added, so it does not sit in two menus at once.
        while (result.numberOfItems() > 0) {
            auto item = result.itemAtIndex(0);
            result.removeItemAtIndex(0);
            shown->addItem(item);
        }
    }
    // This has to come after the graphic has added its items, or those that bring just an action
    // name would stay without an action.
    targetUntargetedItems(*shown);
    // Separators are added ahead of items that may not follow, so any left at the end are cut off.
    // The menu can end up empty here and is still returned.
    while (shown->numberOfItems() > 0 && shown->items().back()->isSeparatorItem())
        shown->removeItemAtIndex(shown->numberOfItems() - 1);
    return shown;
}

// The way leads from the item's symbol to the canvas that provides it, and from there to its
// document and desk. If any link is missing the method returns before it has changed anything.
void DLCanvasView::focusOnSymbol(const MenuItem& sender)
{
    const auto symbol = sender.representedObject().objectAs<DLSymbol>();
    const auto provider = symbol ? symbol->symbolProvider() : nullptr;
    const auto document = provider ? provider->document() : nullptr;
    const auto desk = provider ? provider->desk() : nullptr;
    if (!document || !desk)
        return;
    document->setShowCanvas(true);
    {
        // The desk is selected before the canvas on it, and all three changes share one bracket.
        // The inner scope closes that bracket before focusOnCanvas runs, so the view moves with
        // the new selection already in place.
        DLChangeBracket bracket(*document);
        document->setSelectedDesk(desk);
        desk->setSingleSelectedCanvas(provider);
        provider->setSelection({});
    }
    focusOnCanvas(provider, 0.3);
}

// ---- connection cables --------------------------------------------------------------------------------

void DLCanvasView::connectionBegin(const NRVNotification&)
{
    ++m_connectionNotificationCount;
}

// The candidate is looked up only while this view is the hovered destination. Otherwise it stays
// null, which also clears the highlight once the cable has moved on to another view.
void DLCanvasView::connectionUpdate(const NRVNotification& notification)
{
    ++m_connectionNotificationCount;
    std::shared_ptr<DLGraphic> candidate;
    if (DLConnectionDestinationViewProtocol::hoveredView(notification.userInfo)
        == static_cast<DLConnectionDestinationViewProtocol*>(this))
        candidate = graphicForConnectionAtPoint(mousePosition());
    // A cable that moves within the same graphic causes no redraw.
    if (candidate != m_hoveredConnectionCandidateGraphic) {
        m_hoveredConnectionCandidateGraphic = candidate;
        redisplay();
    }
}

void DLCanvasView::connectionEnd(const NRVNotification&)
{
    ++m_connectionNotificationCount;
    m_hoveredConnectionCandidateGraphic = nullptr;
    redisplay();
}

// Finds the graphic a cable or library item would land on, across all canvases of the desk. The
// point is in view coordinates, and one outside the visible rectangle hits nothing. Groups are
// opened up and are not hits themselves, so the result is a shape, a frame or null.
std::shared_ptr<DLGraphic> DLCanvasView::graphicForConnectionAtPoint(Point point) const
{
    auto desk = this->desk();
    if (!desk || !document() || !visibleRect().containsPoint(point))
        return nullptr;
    // The two kinds are kept apart because a frame can be met before the shape it shares the point
    // with. A shape wins even over a frame found earlier, be it on a previous canvas; within each
    // kind the first hit stays.
    std::shared_ptr<DLGraphic> shapeHit;
    std::shared_ptr<DLGraphic> frameHit;
    for (const auto& canvas : desk->canvases()) {
        if (!canvas->rootGroup())
            continue;
        // Each canvas has its own transformer, so the same view point is tested against every
        // canvas in that canvas's terms.
        const auto transformer = canvasViewTransformerForCanvas(canvas);
        std::vector<std::shared_ptr<DLGraphic>> stack = canvas->rootGroup()->shapesAndGroupsAndFrames();
        // An explicit stack replaces recursion: the last entry is taken first, and the members of
        // a group go on top, so a group is finished before its earlier siblings are looked at.
        while (!stack.empty()) {
            const auto graphic = stack.back();
            stack.pop_back();
            // Skipping a hidden group here also skips everything in it, since its members are not
            // pushed.
            if (!graphic || graphic->isHidden())
                continue;
            if (const auto group = std::dynamic_pointer_cast<DLGroup>(graphic)) {
                // Its shapes and groups end up on top, so they are looked at first.
                stack.insert(stack.end(), group->frames().begin(), group->frames().end());
                stack.insert(stack.end(), group->shapesAndGroups().begin(), group->shapesAndGroups().end());
                continue;
            }
            if (!graphic->boundaryContainsPoint(point, *transformer))
                continue;
            if (std::dynamic_pointer_cast<DLFrame>(graphic)) {
                if (!frameHit)
                    frameHit = graphic;
            } else if (!shapeHit) {
                shapeHit = graphic;
            }
        }
    }
    return shapeHit ? shapeHit : frameHit;
}

// The path is found from the current mouse position, as the candidate in connectionUpdate is; the
// argument is not used. With no graphic there, the path is empty.
platform::BezierPath DLCanvasView::connectionDestinationPathAtPoint(Point)
{
    const auto graphic = graphicForConnectionAtPoint(mousePosition());
    const auto canvas = graphic ? graphic->canvas() : nullptr;
    if (!canvas)
        return platform::BezierPath();
    platform::BezierPath path =
        canvasViewTransformerForCanvas(canvas)->viewBezierPathForModelBezierPath(graphic->boundaryInCanvasSpace());
    // The path is sharpened in view coordinates first and shifted by half a unit afterwards, so
    // sharpening does not act on the shift.
    foundation::sharpen(path);
    return path.transformedBy(platform::AffineTransform(1, 0, 0, 1, 0.5, 0.5));
}

// The caller's order decides, not the order of the attributes: for types 6, 2 and a graphic that
// accepts both, the answer is 6. Zero stands for no match, which canUseLibraryItemOfTypes builds
// on.
int DLCanvasView::preferredTypeFromTypes(const std::vector<int>& types, Point point)
{
    const auto graphic = graphicForConnectionAtPoint(point);
    if (!graphic)
        return 0;
    std::vector<int> accepted;
    for (const auto& attribute : graphic->attributes())
        accepted.insert(accepted.end(), attribute->types().begin(), attribute->types().end());
    for (int type : types)
        if (std::find(accepted.begin(), accepted.end(), type) != accepted.end())
            return type;
    return 0;
}

bool DLCanvasView::canUseLibraryItemOfTypes(const std::vector<int>& types, Point point)
{
    return preferredTypeFromTypes(types, point) != 0;
}

QString DLCanvasView::connectedAttributeIconName()
{
    return QStringLiteral("connectedAttributeIcon");
}

QString DLCanvasView::unconnectedAttributeIconName()
{
    return QStringLiteral("unconnectedAttributeIcon");
}

namespace {

// The descriptions after which the attribute menu starts a new group.
bool canvasMenuAttributeEndsGroup(const QString& description)
{
    // The match is on the exact description text, so an attribute whose description is reworded no
    // longer ends its group until this list is changed too.
    static const QStringList kEnds = {QStringLiteral("Height"),          QStringLiteral("Opacity"),
                                      QStringLiteral("Rotation"),        QStringLiteral("Offset Y"),
                                      QStringLiteral("Stroke Shadow"),   QStringLiteral("Fill Outer Shadow"),
                                      QStringLiteral("Stroke Pattern Phase"), QStringLiteral("Corner Radius")};
    return kEnds.contains(description);
}

// Whether the attribute already holds something: a variable, or a colour,
// gradient, shadow or image other than the null item.
bool canvasMenuAttributeIsConnected(const DLGraphic& graphic, const DLGraphicAttribute& attribute)
{
    if (graphic.hasVariableValueForAttribute(attribute.name()))
        return true;
    // Without a variable, only attributes that take an item of types 5 to 8 can count as
    // connected. The item is read through the attribute's first property expression.
    const auto types = graphic.typesOfAttribute(attribute.name());
    const bool takesItems = types && std::any_of(types->begin(), types->end(), [](int t) { return t >= 5 && t <= 8; });
    if (!takesItems || attribute.propertyExpressions().empty())
        return false;
    const auto item = graphic.valueForKey(attribute.propertyExpressions().front().first).objectAs<DLLibraryItem>();
    return item && !item->isNull();
}

} // namespace

// Builds one entry per attribute that accepts one of the types, in the graphic's own attribute
// order. The choice is carried out later by connectionMenuDidSelect, which works from what each
// entry carries.
std::shared_ptr<Menu> DLCanvasView::attributeConnectionMenu(const std::shared_ptr<DLGraphic>& graphic,
                                                            const std::shared_ptr<DLLibraryItem>& item,
                                                            const std::vector<int>& types)
{
    // The pictures are made once and found by name, as every menu icon is.
    static const bool registered = [] {
        // The initializer of a local static runs once, on the first call; the value it returns
        // serves no other purpose.
        platform::registerImageNamed(connectedAttributeIconName(), DLIcons::connectedAttributeIcon());
        platform::registerImageNamed(unconnectedAttributeIconName(), DLIcons::unconnectedAttributeIcon());
        return true;
    }();
    (void)registered;
    auto menu = std::make_shared<Menu>(QStringLiteral("Attribute Connection Menu"));
    menu->setShowsStateColumn(false);
    menu->setFont(QString(), 11);
    if (!graphic)
        return menu;
    QPointer<DLCanvasView> view(this);
    bool previousEndedGroup = false;
    for (const auto& attribute : graphic->attributes()) {
        // The first of the caller's types that the attribute accepts is used: with types 7, 2 an
        // attribute that takes just 2 gets an entry of type 2. Zero means none fits, and the
        // attribute is left out.
        int type = 0;
        for (int t : types)
            if (attribute->acceptsType(t)) {
                type = t;
                break;
            }
        if (type == 0)
            continue;
        // The separator waits for the next accepted attribute, so a group that comes last leaves
        // no separator at the end of the menu.
        if (previousEndedGroup)
            foundation::addSeparatorItemIfNeeded(*menu);
        previousEndedGroup = canvasMenuAttributeEndsGroup(attribute->description());
        auto entry = menu->addItem(attribute->description(), QStringLiteral("connectionMenuDidSelect:"));
        // connectionMenuDidSelect reads these four keys back by the same names, so both places
        // must change together. A null library item is allowed and asks for a new one to be made.
        platform::ValueDictionary represented;
        represented.insert(QStringLiteral("graphic"), platform::Value(graphic));
        represented.insert(QStringLiteral("attributeName"), attribute->name());
        represented.insert(QStringLiteral("libraryItem"), item ? platform::Value(item) : platform::Value());
        represented.insert(QStringLiteral("type"), platform::Value(type));
        entry->setRepresentedObject(platform::Value(represented));
        entry->setIconName(canvasMenuAttributeIsConnected(*graphic, *attribute) ? connectedAttributeIconName()
                                                                                : unconnectedAttributeIconName());
        entry->setAction([view](MenuItem& sender) {
            if (view)
                view->connectionMenuDidSelect(sender);
        });
    }
    return menu;
}

void DLCanvasView::useLibraryItem(const std::shared_ptr<DLLibraryItem>& item, const std::vector<int>& types,
                                  Point point)
{
    const auto graphic = graphicForConnectionAtPoint(point);
    auto menu = attributeConnectionMenu(graphic, item, types);
    // An empty menu covers both cases: no graphic under the point, and a graphic with no attribute
    // for these types.
    if (menu->numberOfItems() == 0)
        return;
    platform::ui::popUpMenu(menu, nullptr, widgetPointForPoint(point).toPoint(), this);
}

// Binds the chosen attribute to the item of the menu entry, or to a new one made from the
// attribute's present value. Graphic, canvas, desk, document and attribute are looked up again,
// because the menu may have been open while they changed.
void DLCanvasView::connectionMenuDidSelect(MenuItem& sender)
{
    const platform::ValueDictionary info = sender.representedObject().toDictionary();
    const auto graphic = info.value(QStringLiteral("graphic")).objectAs<DLGraphic>();
    const QString attributeName = info.value(QStringLiteral("attributeName")).toString();
    const int type = int(info.value(QStringLiteral("type")).toInteger());
    const auto canvas = graphic ? graphic->canvas() : nullptr;
    const auto desk = canvas ? canvas->desk() : nullptr;
    const auto document = canvas ? canvas->document() : nullptr;
    if (!graphic || !desk || !document || !graphic->attributeWithName(attributeName))
        return;
    auto item = info.value(QStringLiteral("libraryItem")).objectAs<DLLibraryItem>();
    // Noted now because item is filled in below, and the notification at the end depends on
    // whether it was new.
    const bool made = !item;
    // Making the item and binding it are one step to undo.
    platform::UndoGroupScope undo(document->undoManager());
    if (made) {
        // The value is read before anything is bound, so that the new item starts from what the
        // graphic shows now.
        const platform::Value value = graphic->valueForAttribute(attributeName);
        item = document->library()->addLibraryItemWithType(type, value);
        if (!item)
            return;
        if (type == 2) {
            if (const auto variable = std::dynamic_pointer_cast<DLVariable>(item)) {
                // The angle test comes first, so a name that matches both tests gets kind 3. Zero
                // leaves the variable as the library made it.
                const int kind = foundation::containsReferenceToAngleOrRotation(attributeName)   ? 3
                                 : foundation::containsReferenceToAlphaOrOpacity(attributeName) ? 2
                                                                                                 : 0;
                if (kind != 0) {
                    // A new kind brings its default value: the attribute's comes back.
                    variable->setKind(kind);
                    variable->setDoubleValue(value.toDouble());
                }
            }
        }
    }
    {
        DLChangeBracket bracket(*document);
        desk->setSingleSelectedCanvas(canvas);
        graphic->useLibraryItem(item, attributeName);
    }
    // Posted after the change bracket has closed, so observers find the item already bound. An
    // existing item is bound without this notification.
    if (made) {
        platform::ValueDictionary userInfo;
        userInfo.insert(QStringLiteral("item"), platform::Value(item));
        NRVNotificationCenter::postNotificationName(QStringLiteral("DLEditLibraryItemNotification"), document,
                                                    userInfo);
    }
}

// ---- file and pasteboard drops -------------------------------------------------------------------------

void DLCanvasView::registerForImportDrops()
{
    // The importers name uniform types; the pasteboard names some of them
    // its own way (files, PNG and TIFF data), and a drag is offered to the
    // view by the pasteboard's names.
    QStringList types = DLImporter::supportedBaseUTIs();
    const std::pair<QString, QString> kPasteboardNames[] = {
        {DLImporter::fileURLUTI(), platform::PasteboardType::fileURL},
        {QStringLiteral("public.png"), platform::PasteboardType::png},
        {QStringLiteral("public.tiff"), platform::PasteboardType::tiff},
    };
    // The pasteboard's name is added beside the uniform one, not in its place, and only for types
    // the importers support; the second test avoids duplicates.
    for (const auto& [uniform, pasteboardName] : kPasteboardNames)
        if (types.contains(uniform) && !types.contains(pasteboardName))
            types << pasteboardName;
    platform::ui::registerForDraggedTypes(this, this, types);
}

platform::ui::DragOperation DLCanvasView::draggingEntered(platform::ui::DraggingInfo& info)
{
    // The answer depends on the contents of the pasteboard alone, not on where the drag is, so
    // draggingUpdated can reuse it.
    return DLImporter::isPasteboardSupported(info.draggingPasteboard()) ? platform::ui::DragOperationFlag::Copy
                                                                        : platform::ui::DragOperationFlag::None;
}

platform::ui::DragOperation DLCanvasView::draggingUpdated(platform::ui::DraggingInfo& info)
{
    return draggingEntered(info);
}

bool DLCanvasView::prepareForDragOperation(platform::ui::DraggingInfo&)
{
    return true;
}

// Selects the canvas under the drop and hands the pasteboard to the importer. True says that the
// drop was taken on, not that the import succeeded; the call's outcome is not looked at.
bool DLCanvasView::performDragOperation(platform::ui::DraggingInfo& info)
{
    auto document = this->document();
    auto desk = this->desk();
    if (!document)
        return false;
    // Where the drag is (the pointer, as the drop happens under it).
    const Point point = pointForWidgetPoint(info.draggingLocation());
    const auto canvas = canvasAtPoint(point, true);
    if (canvas && desk)
        desk->setSingleSelectedCanvas(canvas);
    // Over a canvas the position is in that canvas's model coordinates. Elsewhere the canvas is
    // null and the view point is passed on unconverted.
    const Point position = canvas ? modelPointForViewPoint(point, canvas.get()) : point;
    DLImporter::importPasteboard(info.draggingPasteboard(), document, canvas, position,
                                 &document->importProgressController());
    return true;
}
