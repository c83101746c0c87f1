// What the canvas view asks of a symbol while editing: the smallest size its
// provider's frame allows, the overlay and the context-menu entries.

#include "model/graphics/DLSymbol.h"

#include "model/document/DLCanvas.h"
#include "expressions/DLLimit.h"
#include "foundation/BezierPathAdditions.h"
#include "model/library/DLSymbolParameter.h"
#include "platform/Assert.h"
#include "platform/BezierPath.h"
#include "platform/Context.h"
#include "platform/Menu.h"
#include "model/document/DLDocument.h"
#include "model/document/DLUndoManager.h"
#include "model/document/DLDocumentServices.h"
#include "model/editing/DLModelViewTransformer.h"
#include "artwork/DLStyle.h"

using platform::Rect;
using platform::Size;

// The floor comes from the interval limits on the width and height components of the provider's
// frame parameter; without a provider or a frame the rectangle's own rule decides. The result is
// the bare minimum, not the larger of it and the proposal: with minima of 40 by 20, a proposal of
// 30 by 50 still returns 40 by 20, and marks the symbol invalid if the caller asked for that.
Size DLSymbol::minimalValidSizeForProposedRect(const Rect& proposed, bool invalidateLimitingGraphics,
                                               bool ignoreContent)
{
    const auto provider = symbolProvider();
    const auto frame = provider ? provider->symbolFrameParameter() : nullptr;
    if (!frame)
        return DLRectangularGraphic::minimalValidSizeForProposedRect(proposed, invalidateLimitingGraphics,
                                                                     ignoreContent);
    const QString widthName = DLSymbolParameter::componentName(frame->identifier(), QStringLiteral("width"));
    const QString heightName = DLSymbolParameter::componentName(frame->identifier(), QStringLiteral("height"));
    std::shared_ptr<DLLimitInterval> widthLimit, heightLimit;
    for (const auto& [key, limit] : frame->propertyLimits()) {
        // A limit of another kind fails the cast and leaves the pointer null, so it counts as
        // missing below.
        if (key == widthName)
            widthLimit = std::dynamic_pointer_cast<DLLimitInterval>(limit);
        else if (key == heightName)
            heightLimit = std::dynamic_pointer_cast<DLLimitInterval>(limit);
    }
    // This is only logged. A side without an interval then gets the minimum 0, while the other
    // side keeps its own limit.
    if (!widthLimit || !heightLimit)
        platform::logLine(
            QStringLiteral("ASSERT FAILED: Symbol Frame parameter doesn't have proper interval limits."));
    const Size minimum{widthLimit ? widthLimit->min() : 0, heightLimit ? heightLimit->min() : 0};
    // One side that is too small is enough, and a side exactly at its minimum passes. The flag is
    // only set here, so a later proposal that fits does not clear it.
    if (invalidateLimitingGraphics &&
        (minimum.width > proposed.size.width || minimum.height > proposed.size.height))
        setIsInvalid(true);
    return minimum;
}

void DLSymbol::drawInterfaceWithTransformer(const DLModelViewTransformer& transformer)
{
    platform::Context* context = platform::Context::current();
    if (!context)
        return;
    // Takes the path by value, so the caller's outline keeps its shape coordinates. The order
    // matters: shape to canvas, canvas to view, and sharpening last, on the view coordinates.
    const auto toView = [&](platform::BezierPath path) {
        path.transformUsingAffineTransform(canvasFromShapeTransform());
        platform::BezierPath view = transformer.viewBezierPathForModelBezierPath(path);
        foundation::sharpen(view);
        return view;
    };
    context->saveGState();
    context->setLineWidth(1.0);
    // An invalid symbol shows its red outline and nothing else: no placeholder, selection or
    // resize handles. The early return needs its own restore to balance the save above.
    if (isInvalid()) {
        if (auto outline = drawingPathInShape()) {
            context->setStrokeColor(platform::Color::redColor());
            context->strokePath(toView(*outline));
        }
        context->restoreGState();
        return;
    }
    // A symbol without a provider is shown as a crossed box. At x 10, y 20 with size 100 by 50,
    // the diagonals run from (10, 20) to (110, 70) and from (110, 20) to (10, 70).
    if (!symbolProvider()) {
        const double x0 = x(), y0 = y(), x1 = x() + width(), y1 = y() + height();
        platform::BezierPath outline;
        outline.moveToPoint({x0, y0});
        outline.lineToPoint({x1, y0});
        outline.lineToPoint({x1, y1});
        outline.lineToPoint({x0, y1});
        outline.lineToPoint({x0, y0});
        platform::BezierPath diagonals;
        diagonals.moveToPoint({x0, y0});
        diagonals.lineToPoint({x1, y1});
        diagonals.moveToPoint({x1, y0});
        diagonals.lineToPoint({x0, y1});
        const bool modifying = transformer.isModifyingGraphics();
        // Hovering counts only while no graphic is being modified. The hovered box strokes just
        // its diagonals here, without the outline.
        const bool hovered = transformer.hoveredGraphic().get() == this && !modifying;
        if (hovered) {
            context->setStrokeColor(DLStyle::selectedGraphicOutlineColor());
            context->strokePath(toView(diagonals));
        } else {
            context->setStrokeColor(modifying || isSelected() ? DLStyle::selectedGraphicOutlineColor()
                                                              : platform::Color::orangeColor());
            platform::BezierPath both = outline;
            both.appendBezierPath(diagonals);
            context->strokePath(toView(both));
        }
    }
    // Restored before the selection is drawn, so the line width and stroke colours set above do
    // not reach the helpers below.
    context->restoreGState();
    if (!isSelected())
        return;
    // During a modification the selection path and handles are hidden, except while a graphic is
    // being created, when the symbol asks to keep its bounds visible, or when the dragged gizmo is
    // the anchor position.
    if (!transformer.isModifyingGraphics() || transformer.isCreatingGraphics() || showBoundsWhenIsBeingModified() ||
        isAnchorPositionGizmo(draggedGizmo().get())) {
        drawSelectionPathInterfaceWithTransformer(transformer);
        drawResizeInterfaceWithTransformer(transformer);
    }
    if (includeAnchorRotationInHitTesting())
        drawAnchorForRotation(true, transformer);
}

platform::Menu& DLSymbol::populatePopUpMenu(platform::Menu& menu)
{
    // The separator divides these entries from earlier ones, so an empty menu or one already
    // ending in a separator gets none. The count is tested first because back() needs an item.
    if (menu.numberOfItems() > 0 && !menu.items().back()->isSeparatorItem())
        menu.addSeparator();
    const bool hasProvider = symbolProvider() != nullptr;
    auto replace = menu.addItem(QStringLiteral("Replace Symbol With Its Content"),
                                QStringLiteral("replaceSymbolWithContent"));
    replace->setEnabled(hasProvider);
    // Held weakly so that the menu entry does not keep the symbol alive; if the symbol is gone
    // when the entry is chosen, the action does nothing.
    std::weak_ptr<DLSymbol> target = std::static_pointer_cast<DLSymbol>(selfGraphic());
    replace->setAction([target](platform::MenuItem&) {
        if (const auto symbol = target.lock())
            symbol->replaceSymbolWithContent();
    });
    auto jump = menu.addItem(QStringLiteral("Jump to Symbol Canvas"), QStringLiteral("focusOnSymbol:"));
    jump->setRepresentedObject(platform::Value(selfGraphic()));
    jump->setEnabled(hasProvider);
    return menu;
}

void DLSymbol::replaceSymbolWithContent()
{
    // The symbol leaves its canvas: ask for the undo manager first.
    DLUndoManager* undo = undoManager();
    replaceSymbolWithContentTransitively(true);
    if (undo)
        undo->setActionName(QStringLiteral("Replace Symbol with its Content"));
}

void DLSymbol::replaceSymbolWithContentTransitively(bool transitively)
{
    const auto provider = symbolProvider();
    const auto canvas = this->canvas();
    if (!provider || !canvas)
        return;
    // This shared pointer keeps the object alive to the end of the method, even if the canvas
    // drops its own reference in replaceShape.
    const auto self = std::static_pointer_cast<DLSymbol>(selfGraphic());
    // The content is imported while the symbol is still on the canvas, because the result decides
    // whether the symbol is replaced at all.
    const auto imported = DLDocumentServices::shared().importContentOfSymbol(self, provider, canvas, transitively);
    // A paste that found nothing to add leaves the symbol where it is.
    if (!imported.empty())
        canvas->replaceShape(self, imported);
}
