// The canvas view's tools and their cursors, its keys (space to pan, Return
// to open, arrows to nudge, delete) and the commands behind them.

#include "canvas/DLCanvasView.h"

#include "canvas/DLCanvasViewTransformers.h"

#include "artwork/DLIcons.h"
#include "foundation/NRVNotificationCenter.h"
#include "model/document/DLCanvas.h"
#include "model/document/DLDesk.h"
#include "model/document/DLDocument.h"
#include "model/document/DLUndoManager.h"
#include "model/graphics/DLBezier.h"
#include "model/graphics/DLFrame.h"
#include "model/graphics/DLGroup.h"
#include "model/graphics/DLPathGraphic.h"
#include "model/library/DLSymbolParameter.h"
#include "platform/Context.h"
#include "platform/Menu.h"
#include "platform/Services.h"
#include "platform/UndoManager.h"
#include "render/DLCanvasRenderer.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <optional>
#include <typeinfo>

using platform::Point;
using platform::Rect;

// ---- tools ------------------------------------------------------------------------------------------------

std::optional<platform::Cursor> DLCanvasView::cursorForTool(qint64 tool)
{
    switch (tool) {
    case ToolRectangle:
    case ToolRoundedRectangle:
        return DLIcons::cursorRectangle();
    case ToolOval:
        return DLIcons::cursorOval();
    case ToolText:
        return DLIcons::cursorType();
    case ToolPen:
        return DLIcons::cursorPen();
    case ToolPolygon:
        return DLIcons::cursorPolygon();
    case ToolStar:
        return DLIcons::cursorStar();
    case ToolFrame:
        return DLIcons::cursorFrame();
    case ToolCanvas:
        return DLIcons::cursorCanvas();
    // Placing a symbol fixes the arrow. That differs from the empty result below, which leaves the
    // choice to the hovering code.
    case ToolSymbol:
        return platform::Cursor::standard(platform::Cursor::Shape::Arrow);
    default:
        // The select and edit tools show the cursors of what lies under the mouse.
        return std::nullopt;
    }
}

void DLCanvasView::setCursorForTool(qint64 tool)
{
    setHoverCursor(cursorForTool(tool));
}

void DLCanvasView::setSymbolProviderIDForNewSymbol(const QString& identifier)
{
    // The cached preview belongs to one identifier, so it is dropped when another comes in and
    // symbolProviderImage() draws the new one on demand. Setting the same identifier again keeps
    // the bitmap.
    if (identifier != m_symbolProviderIDForNewSymbol)
        eraseSymbolProviderImage();
    m_symbolProviderIDForNewSymbol = identifier;
}

// Returns the bitmap's size in whole pixels together with the scale to draw at, which is lower
// than the one asked for when the size had to be cut. Callers must draw with the returned scale,
// or the picture would overrun the smaller bitmap.
std::pair<platform::Size, double> DLCanvasView::symbolPreviewPixelSize(platform::Size size, double scale)
{
    double width = std::ceil(size.width * scale);
    double height = std::ceil(size.height * scale);
    // Catches NaN and infinity as well as empty or negative sizes before anyone converts them to
    // int. The empty size returned tells the caller there is nothing to draw.
    if (!std::isfinite(width) || !std::isfinite(height) || width < 1 || height < 1)
        return {platform::Size{}, scale};
    // A huge symbol (20,000 points at 3×) would ask for gigabytes: the
    // preview is drawn smaller instead, within the renderer's limit.
    const double limit = DLCanvasRenderer::kMaximumPixelCount;
    const double side = platform::Bitmap::kMaxDimension;
    if (width * height > limit || width > side || height > side) {
        // Both sides shrink by the same factor, so the pixel count falls with its square, hence
        // the root: at four times the limit, sqrt(1/4) = 0.5 halves each side. At least one of the
        // three factors is below 1 here, and the smallest satisfies all the limits.
        scale *= std::min({std::sqrt(limit / (width * height)), side / width, side / height});
        // Rounded down, where the first pass rounded up, so that rounding cannot push the size
        // over the limit again. A very thin symbol still keeps one pixel.
        width = std::max(1.0, std::floor(size.width * scale));
        height = std::max(1.0, std::floor(size.height * scale));
    }
    return {platform::Size{width, height}, scale};
}

// Draws the preview on first use and keeps it until eraseSymbolProviderImage(). Each failure
// returns a null bitmap without caching it, so the next call tries again.
platform::Bitmap DLCanvasView::symbolProviderImage()
{
    if (!m_symbolProviderImage.isNull())
        return m_symbolProviderImage;
    auto document = this->document();
    auto provider = document ? document->symbolProviderWithIDKey(m_symbolProviderIDForNewSymbol) : nullptr;
    if (!provider)
        return {};
    // Being found by its key is not enough: the provider must also be among those the document
    // currently lists.
    const auto providers = document->allSymbolProviders();
    if (std::find(providers.begin(), providers.end(), provider) == providers.end())
        return {};
    const platform::Size size = provider->symbolSize();
    const auto [pixels, scale] = symbolPreviewPixelSize(size, document->scaleAccordingToDisplayMode());
    if (pixels.width < 1 || pixels.height < 1)
        return {};
    platform::Bitmap bitmap(int(pixels.width), int(pixels.height), true);
    if (bitmap.isNull())
        return {};
    {
        auto context = platform::Context::bitmapContext(bitmap, 1, false);
        platform::Context::Scope current(context.get());
        context->saveGState();
        // Uses the scale handed back by symbolPreviewPixelSize, not the display's, so a symbol
        // that had to be reduced still fills its bitmap exactly.
        context->scaleCTM(scale, scale);
        // No clipping is asked for, as the bitmap is the size of the symbol's area and its edges
        // cut off the rest.
        drawSymbolOfProvider(*context, *provider, scale, false);
        context->restoreGState();
    }
    m_symbolProviderImage = bitmap;
    return m_symbolProviderImage;
}

void DLCanvasView::drawSymbolOfProvider(platform::Context& context, DLCanvas& provider, double scale, bool clipToArea)
{
    const platform::Size size = provider.symbolSize();
    context.saveGState();
    if (clipToArea)
        context.clipToRect(Rect(Point{}, size));
    // Mirrors the drawing within its own height: y becomes height - y. With a height of 100, y = 0
    // lands at 100 and y = 100 at 0. The translation has to follow the scale, since it is measured
    // in the mirrored axis.
    if (provider.isFlipped()) {
        context.scaleCTM(1, -1);
        context.translateCTM(0, -size.height);
    }
    const Point origin = provider.originConsideringFlipness();
    platform::ValueDictionary values;
    // Only the size of the frame's default value counts; its position is replaced. The rectangle
    // starts at minus the origin because the translation below adds the origin back: with an
    // origin of (10, 20) it starts at (-10, -20) and is drawn from (0, 0). A null default gives an
    // empty rectangle.
    if (auto frame = provider.symbolFrameParameter()) {
        const Rect defaultRect = frame->defaultValue().isNull() ? Rect() : frame->defaultValue().toRect();
        values.insert(frame->identifier(),
                      platform::Value(Rect(-origin.x, -origin.y, defaultRect.width(), defaultRect.height())));
    }
    context.translateCTM(origin.x, origin.y);
    provider.drawSymbolWithParameterValues(values, context, scale, provider.isFlipped());
    context.restoreGState();
}

void DLCanvasView::setTool(qint64 tool)
{
    const qint64 old = m_tool;
    // Done before the comparison, so that choosing the tool already in force still puts its cursor
    // back.
    setCursorForTool(tool);
    if (tool == old)
        return;
    // The symbol tool keeps the identifier, so it can be set before the tool is chosen. The cached
    // image is not dropped here but on the next entry to the symbol tool, further down.
    if (tool != ToolSymbol)
        m_symbolProviderIDForNewSymbol.clear();
    auto desk = this->desk();
    if (desk)
        for (const auto& canvas : desk->canvases())
            canvas->clearStaticMagnets();
    // The magnets go first, while editedBezier() still answers. Ending the edit can change the
    // document: setEditedBezier(nullptr) undoes or deletes a Bézier left with a single point.
    // m_tool still holds the edit tool during these calls.
    if (old == ToolEdit) {
        if (auto bezier = editedBezier())
            bezier->clearStaticMagnetsForEditing();
        setEditedBezier(nullptr);
        setEditedText(nullptr);
    }
    if (tool == ToolEdit) {
        // The edit tool edits the one selected Bézier, or the one selected
        // text graphic in place; without one the tool stays as it was.
        auto canvas = desk ? desk->singleSelectedCanvas() : nullptr;
        if (!canvas || canvas->selection().size() != 1)
            return;
        const auto graphic = *canvas->selection().begin();
        if (auto bezier = std::dynamic_pointer_cast<DLBezier>(graphic)) {
            // editBezier() and editText() set the edited graphic before they call setTool, in
            // which case these setters find it unchanged and return at once.
            setEditedBezier(bezier);
        } else if (auto text = std::dynamic_pointer_cast<DLPathGraphic>(graphic); text && text->supportsText()) {
            setEditedText(text);
        } else {
            return;
        }
    }
    // A preview left from an earlier use of the tool may no longer match its provider, so each
    // entry starts with a new one.
    if (tool == ToolSymbol)
        eraseSymbolProviderImage();
    m_tool = tool;
    // The create-canvas button shows the canvas tool as chosen.
    updateTouchBarCanvasToolBezel();
    if (auto document = this->document())
        NRVNotificationCenter::postNotificationName(QStringLiteral("DLCanvasViewToolDidChangeNotification"),
                                                    document, {{QStringLiteral("tool"), platform::Value(tool)}});
    // Runs after m_tool is assigned, so whatever responds to the forced selection change or the
    // hover refresh already reads the new tool.
    if (tool == ToolEdit || old == ToolEdit) {
        if (auto canvas = desk ? desk->singleSelectedCanvas() : nullptr)
            canvas->forceSelectionChange();
        refreshHovers();
    }
}

// ---- keys ---------------------------------------------------------------------------------------------------

void DLCanvasView::keyDown(platform::ui::Event& event)
{
    // Only single-character events are handled here. The check also guards front() below against
    // an empty string.
    if (event.characters.size() != 1) {
        View::keyDown(event);
        return;
    }
    switch (event.characters.front().unicode()) {
    // The press is consumed without opening anything; keyUp does the opening.
    case platform::ui::KeyCharacter::Return:
        refreshHovers();
        return;
    case u' ':
        // Held down (repeats included): the hand shows and a press pans.
        m_isSpacePressed = true;
        refreshHovers();
        return;
    case platform::ui::KeyCharacter::Delete:
    case platform::ui::KeyCharacter::ForwardDelete:
    // The arrows and Escape reach the nudges and cancelOperation through
    // the standard key bindings as well.
    case platform::ui::KeyCharacter::LeftArrow:
    case platform::ui::KeyCharacter::RightArrow:
    case platform::ui::KeyCharacter::UpArrow:
    case platform::ui::KeyCharacter::DownArrow:
    case platform::ui::KeyCharacter::Escape:
        // The bindings turn these keys into commands that arrive in doCommandBySelector, so
        // deleting, nudging and cancelling have one implementation however they are called.
        interpretKeyEvents({event});
        return;
    default:
        if (!chooseToolForKey(event))
            View::keyDown(event);
    }
}

// Returns whether the key was used; on false keyDown hands the event to the base class. A key held
// down chooses its tool once, since repeats are refused.
bool DLCanvasView::chooseToolForKey(const platform::ui::Event& event)
{
    // The Shapes menu lives in the toolbar, not in the menu bar, so its bare
    // keys reach no key equivalent: the view looks them up in the menu itself,
    // so the keys always match what the menu shows.
    const quint64 held = event.modifierFlags & (platform::ModifierFlag::Command | platform::ModifierFlag::Option |
                                                platform::ModifierFlag::Control | platform::ModifierFlag::Shift);
    auto document = this->document();
    if (held != 0 || !document || event.isARepeat)
        return false;
    const std::shared_ptr<platform::Menu> shapes = document->menuWithShapes();
    for (const auto& item : shapes->items()) {
        if (item->isSeparatorItem() || item->keyEquivalent().isEmpty() || item->keyEquivalentModifierMask() != 0)
            continue;
        // The first item with this key decides: if its action reports false, no later item is
        // tried.
        if (item->keyEquivalent() == event.charactersIgnoringModifiers)
            return item->performAction();
    }
    return false;
}

void DLCanvasView::keyUp(platform::ui::Event& event)
{
    if (event.characters.size() != 1) {
        View::keyUp(event);
        return;
    }
    const char16_t character = event.characters.front().unicode();
    if (character == u' ') {
        m_isSpacePressed = false;
        refreshHovers();
        return;
    }
    if (character == platform::ui::KeyCharacter::Return || character == platform::ui::KeyCharacter::Enter) {
        // Return opens the one selected graphic when the key is released.
        auto desk = this->desk();
        auto canvas = desk ? desk->singleSelectedCanvas() : nullptr;
        // Tried in order: text is edited, a group entered, a Bézier opened for its points. Several
        // selected graphics, or one of another kind, leave the key to the base class.
        if (canvas && canvas->selection().size() == 1) {
            const auto graphic = *canvas->selection().begin();
            auto text = std::dynamic_pointer_cast<DLPathGraphic>(graphic);
            if (text && text->hasTextContent()) {
                // A click count of 0 means no mouse was involved: the editor neither selects
                // everything nor moves the caret to the pointer.
                beginTextEditingWithClick(text, 0);
                return;
            }
            if (auto group = std::dynamic_pointer_cast<DLGroup>(graphic)) {
                // Entering the group and emptying the selection form one change, so the group
                // itself does not stay selected while its contents are being worked on.
                canvas->beginChanges();
                canvas->setActiveGroup(group);
                canvas->setSelection({});
                canvas->endChanges();
                return;
            }
            if (std::dynamic_pointer_cast<DLBezier>(graphic)) {
                // setTool finds the Bézier through the selection, so it need not be passed on.
                setTool(ToolEdit);
                return;
            }
        }
    }
    View::keyUp(event);
}

void DLCanvasView::doCommandBySelector(const QString& command)
{
    // Shift and Option turn the arrows' commands into their text-selecting
    // variants; here they are the same nudges (which read the keys held).
    static const QHash<QString, QString> kNudges = {
        {QStringLiteral("moveUpAndModifySelection:"), QStringLiteral("moveUp:")},
        {QStringLiteral("moveParagraphBackwardAndModifySelection:"), QStringLiteral("moveUp:")},
        {QStringLiteral("moveDownAndModifySelection:"), QStringLiteral("moveDown:")},
        {QStringLiteral("moveParagraphForwardAndModifySelection:"), QStringLiteral("moveDown:")},
        {QStringLiteral("moveLeftAndModifySelection:"), QStringLiteral("moveLeft:")},
        {QStringLiteral("moveRightAndModifySelection:"), QStringLiteral("moveRight:")},
    };
    // A command without an entry in the table maps to itself.
    const QString selector = kNudges.value(command, command);
    auto bezier = editedBezier();
    // With Command held during point editing, the arrows walk along the path instead of moving
    // anything: left and up go to the previous point, right and down to the next.
    const bool pointStep = bezier && platform::currentModifierState().isCommandDown();
    if (selector == QLatin1String("deleteBackward:") || selector == QLatin1String("deleteForward:")) {
        deleteSelection();
    } else if (selector == QLatin1String("moveLeft:") || selector == QLatin1String("moveUp:")) {
        if (pointStep)
            bezier->selectPreviousPathPoint();
        else
            fineMoveSelectionByOffset(selector == QLatin1String("moveLeft:") ? Point{-1, 0} : Point{0, 1});
    } else if (selector == QLatin1String("moveRight:") || selector == QLatin1String("moveDown:")) {
        if (pointStep)
            bezier->selectSubsequentPathPoint();
        else
            fineMoveSelectionByOffset(selector == QLatin1String("moveRight:") ? Point{1, 0} : Point{0, -1});
    } else if (selector == QLatin1String("cancelOperation:")) {
        cancelOperation();
    } else {
        View::doCommandBySelector(command);
    }
}

// ---- commands -------------------------------------------------------------------------------------------------

void DLCanvasView::fineMoveSelectionByOffset(Point offset)
{
    auto desk = this->desk();
    auto document = this->document();
    auto canvas = desk ? desk->singleSelectedCanvas() : nullptr;
    if (!canvas || !document)
        return;
    const auto& modifiers = platform::currentModifierState();
    bool integral = false;
    // One graphic that prefers whole coordinates makes the step whole for the entire selection, so
    // its members keep their distances from each other.
    for (const auto& graphic : canvas->selection())
        integral = integral || graphic->prefersIntegralCoordinates();
    // Option wins when Shift is held too: the step is then 0.5, not 10.
    if (modifiers.isOptionDown())
        offset = Point{offset.x * 0.5, offset.y * 0.5};
    else if (modifiers.isShiftDown())
        offset = Point{offset.x * 10, offset.y * 10};
    // std::round rounds halves away from zero, so a half step of a group
    // still moves it by one.
    if (integral)
        offset = Point{std::round(offset.x), std::round(offset.y)};

    // A frame's dependants follow the frame by themselves; moving them too
    // would move them twice. Command moves everything as selected.
    DLCanvas::GraphicSet setAside;
    if (!modifiers.isCommandDown()) {
        for (const auto& graphic : canvas->selection()) {
            const DLGraphic& selectedGraphic = *graphic;
            // Compares the exact type, so a class derived from DLFrame would not count as a frame
            // here.
            if (typeid(selectedGraphic) != typeid(DLFrame))
                continue;
            auto group = graphic->group();
            if (!group)
                continue;
            // Dependants are sought in the frame's own group only. The set may take in graphics
            // that are not selected, which does no harm because it only filters the selection
            // below.
            for (const auto& member : group->shapesAndGroupsAndFrames())
                if (member->transitivelyDependsOnFrame(*graphic))
                    setAside.insert(member);
        }
    }
    // The list is complete before the first move, so the loop that moves does not walk the
    // canvas's selection while graphics are changing.
    std::vector<std::shared_ptr<DLGraphic>> moving;
    for (const auto& graphic : canvas->selection())
        if (!setAside.contains(graphic))
            moving.push_back(graphic);

    canvas->beginChanges();
    // The lock covers all the moves and is released before the change closes; keep the two pairs
    // nested this way.
    canvas->lockAutoresizing();
    for (const auto& graphic : moving)
        graphic->fineMoveByOffset(offset);
    canvas->unlockAutoresizing();
    canvas->endChanges();
    document->undoManager().setActionName(QStringLiteral("Move Selection"));
}

void DLCanvasView::deleteSelection()
{
    auto desk = this->desk();
    auto document = this->document();
    if (!desk || !document)
        return;
    auto canvas = desk->singleSelectedCanvas();
    // Point editing comes first and always returns, so Delete cannot reach the selected graphics
    // or canvases while a Bézier is being edited.
    if (auto bezier = editedBezier()) {
        bezier->deleteWhileEditing();
        // With its last point gone the Bézier is removed from the canvas, then editing ends.
        // setEditedBezier finds zero points rather than one, so it does not try to remove the
        // graphic a second time.
        if (bezier->path() && bezier->path()->isEmpty()) {
            if (canvas)
                canvas->deleteGraphics(DLCanvas::GraphicSet{bezier});
            setEditedBezier(nullptr);
        } else {
            document->undoManager().setActionName(QStringLiteral("Delete Control Point"));
        }
        return;
    }
    if (canvas && !canvas->selection().empty()) {
        canvas->deleteSelection();
        return;
    }
    const auto selectedDesk = document->selectedDesk();
    if (!selectedDesk)
        return;
    // Copied out of the desk's selection, so the list stays whole while the canvases are being
    // deleted.
    std::vector<std::shared_ptr<DLCanvas>> canvases(selectedDesk->selectedCanvases().begin(),
                                                   selectedDesk->selectedCanvases().end());
    deleteCanvases(canvases);
}

void DLCanvasView::addCustomLineGuide(qint64 orientationTag)
{
    auto desk = this->desk();
    auto document = this->document();
    auto canvas = desk ? desk->singleSelectedCanvas() : nullptr;
    if (!canvas || !document)
        return;
    const Rect whole(0, 0, canvas->size().width, canvas->size().height);
    const Rect visible = visibleViewRect();
    const Rect shown = viewRectForModelRect(whole, canvas.get()).intersected(visible);
    Point position;
    // With the canvas out of sight, or showing less than a thousandth of a point, the guide goes
    // through the canvas's own centre.
    if (shown.isNull() || shown.width() < 0.001 || shown.height() < 0.001) {
        position = Point{whole.midX(), whole.midY()};
    } else {
        const Point middle{visible.midX(), visible.midY()};
        // Prefers the middle of the view, and falls back to the middle of the part in sight. If
        // the canvas spans x 0 to 100 and the view 50 to 250, the view's middle, 150, misses the
        // canvas, so 75 is taken.
        position = modelPointForViewPoint(shown.containsPoint(middle) ? middle : Point{shown.midX(), shown.midY()},
                                          canvas.get());
    }
    canvas->addCustomLineMagnetAtPosition(position, orientationTag == 1);
    // Turned on in case guides were hidden, or the new one would not appear.
    document->setShowCustomGuides(true);
    redisplay();
}

void DLCanvasView::cancelOperation()
{
    auto desk = this->desk();
    // Must run before setTool, which changes m_tool. Cancelling an edit keeps the entered group:
    // the first Escape only returns to the select tool, and a second one leaves the group for the
    // top level.
    if (auto canvas = desk ? desk->singleSelectedCanvas() : nullptr; canvas && m_tool != ToolEdit)
        canvas->setActiveGroup(canvas->rootGroup());
    setTool(ToolSelect);
    setFocus();
}
