/*
 * Turns a symbol into ordinary graphics by sending its provider canvas through pasteboard data
 * into a scratch document and editing the copy there. The constructor does the work in build(): it
 * substitutes parameter values, measures and moves the content, and groups it to match the symbol.
 * Nested symbols recurse: unpackContentOfSymbol builds another clone, importToCanvas pastes that
 * clone's content back, and replaceShape swaps it for the symbol. A thread-local stack of the
 * providers being built ends cycles. The steps of build() depend on their order, because later
 * ones read geometry that earlier ones changed.
 */
#include "render/DLCanvasClone.h"

#include "model/document/DLCanvas.h"
#include "model/document/DLDesk.h"
#include "model/document/DLDocument.h"
#include "model/document/DLNonAutosavingDocument.h"
#include "model/graphics/DLFrame.h"
#include "model/graphics/DLGroup.h"
#include "model/graphics/DLRoundedRectangle.h"
#include "model/graphics/DLSymbol.h"
#include "model/library/DLColor.h"
#include "model/library/DLGradient.h"
#include "model/library/DLImage.h"
#include "model/library/DLLibrary.h"
#include "model/library/DLNullItem.h"
#include "model/library/DLShadow.h"
#include "model/library/DLSymbolParameter.h"
#include "model/library/DLVariable.h"
#include "platform/Assert.h"

#include <QHash>

#include <algorithm>

using platform::Point;
using platform::Rect;
using platform::Value;
using GraphicList = std::vector<std::shared_ptr<DLGraphic>>;

namespace {

// The providers being cloned on this thread, outermost first. A nested
// symbol whose provider is among them (providers of a damaged file drawing
// each other) is not unpacked again.
thread_local std::vector<const DLCanvas*> tl_providersInProgress;

// Keeps a provider on the stack while its clone is being built, and takes it off even if build()
// throws. Copying is deleted because a second destructor run would pop an entry that belongs to an
// outer clone.
class ProviderScope {
public:
    explicit ProviderScope(const DLCanvas* provider) { tl_providersInProgress.push_back(provider); }
    ~ProviderScope() { tl_providersInProgress.pop_back(); }
    ProviderScope(const ProviderScope&) = delete;
    ProviderScope& operator=(const ProviderScope&) = delete;
};

// Compares canvas pointers. If A draws B and B draws A, the stack holds A and B when the copy of B
// reaches its symbol for A, so that symbol is left as it is and the recursion ends.
bool isProviderInProgress(const DLCanvas* provider)
{
    return std::find(tl_providersInProgress.begin(), tl_providersInProgress.end(), provider) !=
           tl_providersInProgress.end();
}

void mismatch(const char* kind)
{
    platform::softAssertionFailed(
        QStringLiteral("For this parameterValue, the corresponding library item must be a %1.").arg(kind));
}

// The new look or value of one library item of the clone.
void substituteItem(const std::shared_ptr<DLLibraryItem>& target, const Value& value, DLLibrary& library)
{
    // The class of the value picks the branch. In the four object branches a missing target fails
    // the cast and is reported like a wrong type; in the last branch a missing target is passed
    // over silently.
    if (auto color = value.objectAs<DLColor>()) {
        auto t = std::dynamic_pointer_cast<DLColor>(target);
        if (!t)
            mismatch("DLColor");
        if (t) {
            t->setParentColor(library.nullItem());
            t->setBasicNSColor(color->nsColor());
        }
    } else if (auto gradient = value.objectAs<DLGradient>()) {
        auto t = std::dynamic_pointer_cast<DLGradient>(target);
        if (!t)
            mismatch("DLGradient");
        if (t) {
            t->setMainColors(gradient->mainColors());
            t->setLinearitySteps(gradient->linearitySteps());
        }
    } else if (auto shadow = value.objectAs<DLShadow>()) {
        auto t = std::dynamic_pointer_cast<DLShadow>(target);
        if (!t)
            mismatch("DLShadow");
        if (t) {
            t->setBlurRadius(shadow->blurRadius());
            t->setXOffset(shadow->xOffset());
            t->setYOffset(shadow->yOffset());
            t->setColor(shadow->color());
        }
    } else if (auto image = value.objectAs<DLImage>()) {
        auto t = std::dynamic_pointer_cast<DLImage>(target);
        if (!t)
            mismatch("DLImage");
        if (t) {
            // Loops over a copy of the list, so that removing resources from the target cannot
            // disturb the iteration.
            for (const auto& resource : DLImage::Resources(t->imageResources()))
                t->removeImageResource(resource);
            for (const auto& resource : image->imageResources())
                t->addImageResource(resource);
        }
    } else if (target) {
        auto variable = std::dynamic_pointer_cast<DLVariable>(target);
        if (!variable) {
            mismatch("variable");
            return;
        }
        // The variable's own type, not the value's, decides which conversion and setter are used.
        // An unlisted type is reported and the variable keeps its value.
        switch (variable->type()) {
        case 2: variable->setDoubleValue(value.toDouble()); break;
        case 3: variable->setStringValue(value.toString()); break;
        case 4: variable->setBoolValue(value.toBool()); break;
        case 9: variable->setPointValue(value.toPoint()); break;
        case 10: variable->setRectValue(value.toRect()); break;
        case 11: variable->setSizeValue(value.toSize()); break;
        default: platform::softAssertionFailed(QStringLiteral("Invalid parametric variable type")); break;
        }
    }
}

} // namespace

std::unique_ptr<DLCanvasClone> DLCanvasClone::cloneOfCanvas(const std::shared_ptr<DLCanvas>& canvas,
                                                            const std::shared_ptr<DLSymbol>& symbol,
                                                            const platform::ValueDictionary& parameters,
                                                            bool replaceNestedSymbols,
                                                            const std::shared_ptr<DLDocument>& sourceDocument,
                                                            SymbolClipping clipping)
{
    return std::make_unique<DLCanvasClone>(canvas, symbol, parameters, replaceNestedSymbols, sourceDocument,
                                           clipping);
}

DLCanvasClone::DLCanvasClone(const std::shared_ptr<DLCanvas>& canvas, const std::shared_ptr<DLSymbol>& symbol,
                             const platform::ValueDictionary& parameters, bool replaceNestedSymbols,
                             const std::shared_ptr<DLDocument>& sourceDocument, SymbolClipping clipping)
    : m_clipping(clipping)
{
    // Must be in place before build() runs, since build() can reach unpackContentOfSymbol, which
    // consults the stack.
    ProviderScope scope(canvas.get());
    build(canvas, symbol, parameters, replaceNestedSymbols, sourceDocument);
}

DLCanvasClone::~DLCanvasClone() = default;

platform::ValueDictionary DLCanvasClone::parameterValuesOfSymbol(const DLSymbol& symbol,
                                                                 const std::shared_ptr<DLCanvas>& provider)
{
    platform::ValueDictionary values;
    if (!provider)
        return values;
    for (const auto& parameter : provider->symbolParameters()) {
        if (!parameter)
            continue;
        const Value value = symbol.currentValueOfParameter(*parameter);
        if (value.isNull()) {
            platform::logLine(QStringLiteral("Current value of parameter %1 is nil!").arg(parameter->identifier()));
            continue;
        }
        // The identifier becomes the key; build() turns it back into a string to find the symbol
        // frame or the library item.
        values.insert(Value(parameter->identifier()), value);
    }
    return values;
}

void DLCanvasClone::build(const std::shared_ptr<DLCanvas>& provider, const std::shared_ptr<DLSymbol>& symbol,
                          const platform::ValueDictionary& parameters, bool replaceNestedSymbols,
                          const std::shared_ptr<DLDocument>& sourceDocument)
{
    // 1. The scratch document, with a bracket of our own over its initial one.
    m_document = DLNonAutosavingDocument::document();
    m_document->beginChanges();

    // 2. Its first canvas gets a name the copy will not collide with.
    if (!m_document->desks().empty() && !m_document->desks().front()->canvases().empty())
        m_document->desks().front()->canvases().front()->setName(provider->name() + QStringLiteral("a"));

    // 3. The copy of the provider with the items it uses.
    m_library = m_document->library();
    {
        // Going through serialized data gives the scratch document objects of its own, so the
        // edits below leave the provider untouched. The substitution relies on the copied items
        // keeping their identifiers.
        const auto source = provider->document();
        const QByteArray data =
            DLDocument::pasteboardDataWithCanvases({provider}, source ? source->library() : nullptr);
        const auto added = m_document->addCanvasesWithPasteboardData(data, false);
        m_canvas = added.empty() ? nullptr : added.front();
    }
    if (!m_canvas) {
        // Balances the beginChanges above. m_canvas stays null, which unpackContentOfSymbol and
        // importToCanvas both test for.
        m_document->endChanges();
        return;
    }

    // Without a symbol the parameters are ignored, nothing is grouped or moved, and invisible
    // graphics stay; only the unpacking of nested symbols still applies.
    if (symbol) {
        // 5. Items by identifier; the symbol frame and what it governs.
        QHash<QString, std::shared_ptr<DLLibraryItem>> itemsByIdentifier;
        // A list of its own, taken before any substitution; step 18 walks it again. If two items
        // share an identifier, the first one is the one substituted.
        const auto itemsAtStart = m_library->allItems();
        for (const auto& item : itemsAtStart)
            if (item && !itemsByIdentifier.contains(item->identifier()))
                itemsByIdentifier.insert(item->identifier(), item);
        // Whether a frame is found decides the layout. With one, the frame takes the rectangle
        // from the parameters and the scale factors stay 1; without one, the whole content is
        // scaled from the provider's size to the symbol's.
        const auto frame = std::dynamic_pointer_cast<DLRectangularGraphic>(DLCanvas::symbolFrameForParameters(
            m_canvas->parametersForGraphics(m_canvas->allNonHiddenGraphics(), false)));
        // The frame and the graphics that depend on it, directly or through others. Step 12 moves
        // them by a different offset from the rest.
        DLObjectSet<DLGraphic> framed;
        if (frame)
            for (const auto& g : m_canvas->rootGroup()->shapesAndGroupsAndFrames())
                if (g == frame || g->transitivelyDependsOnFrame(*frame))
                    framed.insert(g);

        const double providerHeight = provider->height();
        const bool providerFlipped = provider->isFlipped();
        const auto symbolCanvas = symbol->canvas();
        const bool symbolFlipped = symbolCanvas && symbolCanvas->isFlipped();

        // 6. The parameter values.
        double h0 = 0;
        for (const auto& [key, value] : parameters.entries()) {
            const QString identifier = key.toString();
            if (frame && identifier == frame->identifier()) {
                const Rect rect = value.toRect();
                // The height by which the provider exceeds the frame's new rectangle: 200 against
                // 150 gives 50. Step 12 subtracts it from the y offset of graphics that do not
                // follow the frame.
                if (providerFlipped)
                    h0 = providerHeight - rect.size.height;
                m_canvas->beginChanges();
                m_canvas->lockAutoresizing();
                // In a flipped provider y is set one provider height too low, and step 12 adds it
                // back for the frame and its dependents. With height 200, rectangle y 30 and
                // anchor y 0, y becomes -170 here and the later move includes +200.
                frame->setX(rect.origin.x - frame->anchorX(),
                            rect.origin.y - frame->anchorY() - (providerFlipped ? providerHeight : 0),
                            rect.size.width, rect.size.height, 0, frame->lockedAutoresizingContext());
                m_canvas->unlockAutoresizing();
                m_canvas->endChanges();
                continue;
            }
            substituteItem(itemsByIdentifier.value(identifier), value, *m_library);
        }

        // 7. The substitutions reach every copied graphic.
        m_document->endChanges();
        // Comes before the measuring below, so that the bounds are taken from graphics that
        // already have the substituted values.
        m_document->finishLoading();
        m_document->beginChanges();

        // 8.–10. Scale, bounds and whether the content needs a clip.
        const double sx = frame ? 1 : symbol->width() / provider->width();
        const double sy = frame ? 1 : symbol->height() / provider->height();
        const GraphicList topLevel = m_canvas->rootGroup()->shapesAndGroupsAndFrames();
        Rect bounds = boundingRectOfGraphics(topLevel);
        bool needsClip = false;
        if (frame) {
            const Rect frameRect(frame->anchorX(),
                                 frame->anchorY() + (providerFlipped ? providerHeight - frame->height() : 0),
                                 frame->width(), frame->height());
            // Frames are left out of this measurement, so only shapes and groups reaching past the
            // frame can ask for a clip.
            needsClip = m_clipping == SymbolClipping::ToProviderArea ||
                        !frameRect.containsRect(boundingRectOfGraphics(m_canvas->rootGroup()->shapesAndGroups()));
        } else {
            const Rect providerRect(0, 0, provider->width(), provider->height());
            needsClip = m_clipping == SymbolClipping::ToProviderArea || !providerRect.containsRect(bounds);
            // The clip covers the provider's area and joins the group, so the bounds must include
            // it, or the group's position computed from them would be off. Content from x 10 to
            // 120 in a provider 100 wide gives 0 to 120.
            if (needsClip)
                bounds = bounds.united(providerRect);
        }

        // 11. The clip: the provider's area at the symbol's size.
        std::shared_ptr<DLRectangle> clip;
        if (needsClip) {
            clip = DLGraphic::graphicWithCanvas<DLRectangle>(m_canvas);
            m_canvas->rootGroup()->addGraphic(clip);
            // Without a frame this is the provider's width again: 250 / 2.5 = 100, which the
            // group's scale later stretches back to 250. With a frame sx is 1 and the symbol's own
            // width is used.
            clip->setWidth(symbol->width() / sx);
            clip->setHeight(symbol->height() / sy);
            clip->setAnchorX(0);
            clip->setAnchorY(-(symbolFlipped ? symbol->height() : 0));
            clip->setX(0);
            clip->setY(0);
            clip->setFill(m_library->nullItem());
            clip->setStrokeColor(m_library->blackColor());
            DLObjectSet<DLGraphic> clipSet;
            clipSet.insert(clip);
            m_canvas->sendToBack(clipSet);
        }

        // 12. Into the symbol's place.
        const double ax = symbol->anchorX(), ay = symbol->anchorY();
        const double hs = symbolFlipped ? symbol->height() : 0;
        const Point origin = provider->origin();
        m_canvas->lockAutoresizing();
        // The clip already sits relative to the symbol's anchor and needs just that offset. The
        // others also make up for flipping, and those outside the frame's influence for the
        // provider's origin. With both canvases flipped, provider height 200, frame and symbol
        // height 150, ay 0 and a zero origin, framed graphics move by 200 - 150 = 50 in y and the
        // rest by -50 - 150 = -200.
        for (const auto& g : m_canvas->rootGroup()->shapesAndGroupsAndFrames()) {
            if (g == clip)
                g->moveByOffset({ax, ay});
            else if (framed.contains(g))
                g->moveByOffset({ax, ay + (providerFlipped ? providerHeight : 0) - hs});
            else
                g->moveByOffset({ax + origin.x, ay - h0 - hs + origin.y});
        }
        m_canvas->unlockAutoresizing();

        // 13.–16. One group fitted to the symbol.
        DLObjectSet<DLGraphic> all;
        for (const auto& g : m_canvas->rootGroup()->shapesAndGroupsAndFrames())
            all.insert(g);
        // Takes in the clip and the frame too, so the new group is expected as the root's first
        // child. If that child is not a group, the fitting below is skipped.
        m_canvas->groupGraphics(all);
        const auto& children = m_canvas->rootGroup()->shapesAndGroups();
        const auto group = children.empty() ? nullptr : std::dynamic_pointer_cast<DLGroup>(children.front());
        if (group) {
            if (frame) {
                if (clip)
                    group->setClip(clip);
                group->setAnchorX(symbol->anchorX());
                group->setAnchorY(symbol->anchorY());
                group->setX(symbol->x());
                group->setY(symbol->y());
                // Multiplies the scale the group already has, whereas the branch without a frame
                // overwrites it.
                group->setScaleX(group->scaleX() * symbol->scaleX());
                group->setScaleY(group->scaleY() * symbol->scaleY());
                group->setRotation(symbol->rotation());
            } else {
                group->setScaleX(symbol->scaleX() * sx);
                group->setScaleY(symbol->scaleY() * sy);
                group->setAnchorX(symbol->anchorX());
                group->setAnchorY(symbol->anchorY());
                // Reads the group's scale, so the scale must be set first. With symbol x 40,
                // symbol scale 1, sx 2.5 and bounds starting at 4, x is (2.5 * 4 + 40) / 2.5 = 20,
                // which the group's scale turns into 50, the symbol's x plus the scaled inset of
                // 10.
                group->setX((sx * bounds.origin.x + symbol->x()) * symbol->scaleX() / group->scaleX());
                group->setY((sy * bounds.origin.y + symbol->y()) * symbol->scaleY() / group->scaleY());
                group->setRotation(symbol->rotation());
                if (clip)
                    group->setClip(clip);
            }
            group->setIsKeepingAnchorAtDefaultPosition(group->hasDefaultOrigin());
            m_canvas->setActiveGroup(group);
        }
        // The frame has to last until here: the clip test reads its rectangle, and step 12 moves
        // it together with its dependents.
        if (frame)
{
            DLObjectSet<DLGraphic> frameSet;
            frameSet.insert(frame);
            m_canvas->deleteGraphics(frameSet);
        }

        // 17. Close to the outermost level again.
        m_document->endChanges();
        m_document->beginChanges();

        // 18. Nothing invisible, no parameter variable of the provider's own.
        removeInvisibleGraphicsFromGroup(m_canvas->rootGroup());
        // Walks the list from step 5 and not the live library, so removals cannot disturb the
        // loop. The variables had to stay until now as targets for substituteItem.
        for (const auto& item : itemsAtStart)
            if (auto variable = std::dynamic_pointer_cast<DLVariable>(item))
                if (variable->usage() == DLLibraryItem::UsageParameter)
                    m_library->removeLibraryItem(variable);
    } else {
        // 4.
        m_document->endChanges();
        m_document->beginChanges();
    }

    // 19. Nested symbols, each unpacked into its own content.
    if (replaceNestedSymbols) {
        // A copy, because unpacking replaces graphics on this canvas during the loop. Symbols
        // within the pasted content are not visited here; the nested clone has dealt with them
        // already.
        const GraphicList graphics = m_canvas->allGraphics();
        for (const auto& g : graphics)
            if (auto nested = std::dynamic_pointer_cast<DLSymbol>(g))
                unpackContentOfSymbol(nested, true, sourceDocument);
    }

    // 20.
    m_document->endChanges();
}

void DLCanvasClone::unpackContentOfSymbol(const std::shared_ptr<DLSymbol>& symbol, bool transitively,
                                          const std::shared_ptr<DLDocument>& sourceDocument)
{
    // Each return before the final replaceShape leaves the symbol on the canvas as a symbol.
    if (!symbol || !sourceDocument || !m_canvas)
        return;
    const auto provider = sourceDocument->symbolProviderWithID(symbol->symbolProviderID());
    if (!provider || isProviderInProgress(provider.get()))
        return;
    const platform::ValueDictionary values = parameterValuesOfSymbol(*symbol, provider);
    const auto clone = cloneOfCanvas(provider, symbol, values, transitively, sourceDocument, m_clipping);
    if (!clone->canvas())
        return;
    const auto canvas = symbol->canvas();
    if (!canvas)
        return;
    // importToCanvas pastes into the active group, so activating the symbol's own group puts the
    // content beside the symbol it replaces.
    if (auto holder = symbol->group())
        canvas->setActiveGroup(holder);
    const GraphicList imported = clone->importToCanvas(canvas);
    // Nothing was pasted, so the symbol is kept instead of being replaced by nothing.
    if (imported.empty())
        return;
    // The content of a symbol that is not shown is not shown either.
    if (!symbol->isVisible())
        for (const auto& graphic : imported)
            graphic->setIsHidden(true);
    m_canvas->replaceShape(symbol, imported);
}

std::vector<std::shared_ptr<DLGraphic>> DLCanvasClone::importToCanvas(const std::shared_ptr<DLCanvas>& canvas) const
{
    const auto document = canvas ? canvas->document() : nullptr;
    if (!document || !m_canvas)
        return {};
    // The paste lands on the single selected canvas of the document: make
    // that the given canvas, or the graphics would join another one.
    if (document->singleSelectedCanvas() != canvas) {
        const auto desk = canvas->desk();
        if (!desk)
            return {};
        // Selects the desk before the canvas on it. The earlier selection is not restored, so
        // callers find the given canvas selected afterwards.
        if (document->selectedDesk() != desk)
            document->setSelectedDesk(desk);
        desk->setSingleSelectedCanvas(canvas);
    }
    // Serializes the clone's graphics, which stay where they are, so one clone can be imported
    // more than once.
    const QByteArray data =
        DLDocument::pasteboardDataWithGraphics(m_canvas->rootGroup()->shapesAndGroupsAndFrames(), m_library);
    return document->addGraphicsWithPasteboardData(data, false, 0, false);
}

Rect DLCanvasClone::boundingRectOfGraphics(const GraphicList& graphics)
{
    Rect out;
    bool first = true;
    for (const auto& g : graphics) {
        const Rect r = g->rectInCanvasSpace();
        // Skipping leaves first unchanged, so an empty rectangle at the start does not become the
        // starting value. An empty one followed by (10, 10, 20, 20) and (40, 10, 5, 5) gives (10,
        // 10, 35, 20).
        if (r.isEmpty())
            continue;
        // Starting from the zero rectangle: the union with an empty rect is the other rect.
        out = first ? r : out.united(r);
        first = false;
    }
    return out;
}

void DLCanvasClone::removeInvisibleGraphicsFromGroup(const std::shared_ptr<DLGroup>& group)
{
    if (!group)
        return;
    // Collected first and removed in one call, so the group's list does not change while it is
    // being walked.
    DLObjectSet<DLGraphic> invisible;
    for (const auto& g : group->shapesAndGroups())
        if (!g->isVisible())
            invisible.insert(g);
    if (!invisible.isEmpty())
        group->removeGraphics(invisible);
    // Copies the children that are left after the removal, so invisible groups are not descended
    // into and changes further down cannot disturb this loop.
    for (const auto& g : GraphicList(group->shapesAndGroups()))
        if (auto child = std::dynamic_pointer_cast<DLGroup>(g))
            removeInvisibleGraphicsFromGroup(child);
}
