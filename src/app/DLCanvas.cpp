/*
 * Holds a canvas's name, bounds, origin, flip and display scale, and keeps the document informed
 * of changes to them. The document is looked up through the desk at each use; without one the
 * hooks reach nobody and no undo is recorded. Setters call a will hook, store the value and call
 * the matching did hook, with undo registered beforehand where it is supported. Changes of
 * graphics and groups also enter through hooks here and go on to the document with the canvas as
 * sender.
 */
#include "app/DLCanvas.h"

#include "app/DLDesk.h"
#include "app/DLDocument.h"
#include "app/DLUndoManager.h"
#include "model/graphics/DLGroup.h"
#include "platform/Assert.h"
#include "foundation/StringAdditions.h"

#include <cmath>

DL_DEFINE_CLASS(DLCanvas)

namespace {

// The tolerance is absolute and exclusive: 120 and 120.0005 count as equal, 120 and 120.002 do
// not.
bool nearlyEqual(double a, double b)
{
    return std::fabs(a - b) < 0.001;
}

bool isMacTarget(quint64 target)
{
    return target == DLDocument::TargetOSXObjectiveC || target == DLDocument::TargetOSXSwift;
}

} // namespace

DLCanvas::DLCanvas() = default;
DLCanvas::~DLCanvas() = default;

std::shared_ptr<DLCanvas> DLCanvas::canvasWithDesk(const std::shared_ptr<DLDesk>& desk)
{
    return make<DLCanvas>(desk);
}

void DLCanvas::initWithDesk(const std::shared_ptr<DLDesk>& desk)
{
    // Before the canvas knows its desk its setters record nothing.
    m_isFlipped = false;
    // Neither a missing desk nor a missing document stops the set-up: the failure is reported,
    // m_displayScale keeps its initial value and the canvas takes the default name.
    std::shared_ptr<DLDocument> document = desk ? desk->document() : nullptr;
    if (!desk)
        platform::softAssertionFailed(
            QStringLiteral("i need desk to get document to find out what the current display mode is"));
    else if (!document)
        platform::softAssertionFailed(QStringLiteral("i need the document to find out what the current display mode is"));
    if (document)
        m_displayScale = document->scaleAccordingToDisplayMode();
    m_bounds = platform::Rect(0, 0, 240, 120);
    m_rootGroup = DLGroup::groupWithCanvas(self());
    // Has to precede the naming, because nextAvailableName and setName reach the document through
    // m_desk. With a document, the setName below therefore already notifies it.
    m_desk = desk;
    if (document)
        setName(nextAvailableName());
    else
        setName(defaultName());
}

std::shared_ptr<DLDocument> DLCanvas::document() const
{
    // The desk is held weakly, so the answer becomes null once the desk is gone and callers have
    // to check it each time.
    auto desk = m_desk.lock();
    return desk ? desk->document() : nullptr;
}

QString DLCanvas::nextAvailableName() const
{
    auto doc = document();
    return doc ? doc->firstAvailableNameForProposedName(defaultName(), defaultName(), nullptr) : defaultName();
}

void DLCanvas::setName(const QString& name)
{
    if (auto doc = document()) {
        std::weak_ptr<DLCanvas> weak = self();
        // The old name is captured before it is overwritten. The weak pointer keeps the undo
        // action from owning the canvas, and undoing through setName registers the opposite step,
        // which gives redo.
        doc->undoManager().registerUndo(*this, [weak, old = m_name] {
            if (auto canvas = weak.lock())
                canvas->setName(old);
        });
        if (doc->undoManager().isUndoRegistrationEnabled())
            doc->undoManager().setActionName(QStringLiteral("Change Canvas Name"));
    }
    canvasWillChangeInterface();
    canvasWillChangeName();
    m_name = name;
    m_identifier = foundation::identifierString(name);
    canvasDidChangeName();
    canvasDidChangeInterface();
    invalidateSymbolCache();
}

std::vector<std::shared_ptr<DLGraphic>> DLCanvas::allGraphics() const
{
    return m_rootGroup ? m_rootGroup->allGraphicsRecursive() : std::vector<std::shared_ptr<DLGraphic>>{};
}

void DLCanvas::setSelection(const DLObjectSet<DLGraphic>& selection)
{
    // The document hears of the new selection while m_selection still holds the old one, so it can
    // compare the two.
    canvasSelectionWillChangeTo(selection);
    m_selection = selection;
    canvasSelectionDidChangeTo(selection);
}

void DLCanvas::setBounds(const platform::Rect& bounds)
{
    // No undo is recorded here. originType compares the origin with the height, so a flipped
    // canvas with origin (0, 120) that grows from height 120 to 200 answers 0 unless its origin
    // moves too.
    canvasWillChangeSize();
    m_bounds = bounds;
    canvasDidChangeSize();
}

void DLCanvas::setOrigin(const platform::Point& origin)
{
    if (auto doc = document()) {
        std::weak_ptr<DLCanvas> weak = self();
        auto& um = doc->undoManager();
        if (um.isUndoRegistrationEnabled())
            um.registerCoalescedUndo(*this, QStringLiteral("DLOrigin"), QStringLiteral("Move Graphic"),
                                     [weak, old = m_origin] {
                                         if (auto canvas = weak.lock())
                                             canvas->setOrigin(old);
                                     });
    }
    canvasWillChangeEntireContent();
    m_origin = origin;
    canvasDidChangeEntireContent();
}

void DLCanvas::setIsFlipped(bool flipped)
{
    if (flipped == m_isFlipped)
        return;
    auto doc = document();
    DLUndoManager* um = doc ? &doc->undoManager() : nullptr;
    bool disabled = false;
    if (um && um->isUndoRegistrationEnabled()) {
        std::weak_ptr<DLCanvas> weak = self();
        um->registerUndo(*this, [weak, old = m_isFlipped] {
            if (auto canvas = weak.lock())
                canvas->setIsFlipped(old);
        });
        um->setActionName(QStringLiteral("Change Y Axis Orientation"));
        // The step just registered already restores the flip through this setter, so anything the
        // change hooks would register meanwhile is kept out.
        um->disableUndoRegistration();
        disabled = true;
    }
    // Declared before the closing guard and so run after it: endChanges finishes while
    // registration is still off. The guards also restore both balances when a hook throws.
    platform::ScopeGuard enable([&] {
        if (disabled)
            um->enableUndoRegistration();
    });
    beginChanges();
    platform::ScopeGuard close([&] { endChanges(); });
    canvasWillChange();
    willChangeValueForKey(QStringLiteral("originType"));
    m_isFlippingInProgress = true;
    m_isFlipped = flipped;
    m_isFlippingInProgress = false;
    didChangeValueForKey(QStringLiteral("originType"));
    canvasDidChange();
}

// Computes the type from origin, flip and target. At height 120, origin (0, 0) unflipped answers 1
// for a Mac target and 2 otherwise; origin (0, 120) flipped answers 2 for a Mac target and 1
// otherwise. Other combinations, such as (0, 120) unflipped, answer 0.
qint64 DLCanvas::originType() const
{
    auto doc = document();
    const bool native = doc && isMacTarget(doc->operatingSystem());
    if (nearlyEqual(m_origin.x, 0) && nearlyEqual(m_origin.y, 0) && !m_isFlipped)
        return native ? 1 : 2;
    if (nearlyEqual(m_origin.x, 0) && nearlyEqual(m_origin.y, m_bounds.size.height) && m_isFlipped)
        return native ? 2 : 1;
    return 0;
}

void DLCanvas::setOriginType(qint64 type)
{
    if (type == originType())
        return;
    beginChanges();
    platform::ScopeGuard close([&] { endChanges(); });
    auto doc = document();
    const bool native = doc && isMacTarget(doc->operatingSystem());
    // Other values, among them the 0 of a custom origin, leave origin and flip as they are.
    if (type == 1 || type == 2) {
        // For a native target type 1 is the lower-left corner, unflipped.
        const bool lowerLeft = (type == 1) == native;
        m_isFlippingInProgress = true;
        platform::ScopeGuard done([&] { m_isFlippingInProgress = false; });
        // Without a Mac target, type 1 makes lowerLeft false, so at height 120 the origin becomes
        // (0, 120) and the canvas is flipped, which originType reads back as 1.
        setOrigin(lowerLeft ? platform::Point(0, 0) : platform::Point(0, m_bounds.size.height));
        setIsFlipped(!lowerLeft);
    }
    // Set last, because setOrigin and setIsFlipped name the step themselves and the whole should
    // carry one name.
    if (doc && doc->undoManager().isUndoRegistrationEnabled())
        doc->undoManager().setActionName(QStringLiteral("Change Origin"));
}

void DLCanvas::setDisplayScale(double scale)
{
    beginChanges();
    platform::ScopeGuard close([&] { endChanges(); });
    // The notices nest, display size outside and canvas inside, and the did calls close them in
    // reverse order. isRetina is derived from the scale, so it is announced with it.
    canvasWillChangeDisplaySize();
    canvasWillChange();
    willChangeValueForKey(QStringLiteral("isRetina"));
    m_displayScale = scale;
    didChangeValueForKey(QStringLiteral("isRetina"));
    canvasDidChange();
    canvasDidChangeDisplaySize();
}

bool DLCanvas::isRetina() const
{
    return nearlyEqual(m_displayScale, 2);
}

// ---- change hooks ----------------------------------------------------------------------

void DLCanvas::beginChanges()
{
    if (auto doc = document())
        doc->beginChanges();
}

void DLCanvas::endChanges()
{
    if (auto doc = document())
        doc->endChanges();
}

bool DLCanvas::isBeingChanged() const
{
    auto doc = document();
    return doc && doc->isBeingChanged();
}

#define DL_CANVAS_HOOK(Hook, DocumentCall)         \
    void DLCanvas::Hook()                          \
    {                                              \
        if (auto doc = document())                 \
            doc->DocumentCall(self());             \
    }

DL_CANVAS_HOOK(canvasWillChange, canvasWillChange)
DL_CANVAS_HOOK(canvasWillChangeEntireContent, canvasWillChangeEntireContent)
DL_CANVAS_HOOK(canvasDidChangeEntireContent, canvasDidChangeEntireContent)
DL_CANVAS_HOOK(canvasWillChangeInterface, canvasWillChangeInterface)
DL_CANVAS_HOOK(canvasDidChangeInterface, canvasDidChangeInterface)
DL_CANVAS_HOOK(canvasWillChangeStructure, canvasWillChangeStructure)
DL_CANVAS_HOOK(canvasDidChangeStructure, canvasDidChangeStructure)
DL_CANVAS_HOOK(canvasWillChangeName, canvasWillChangeName)
DL_CANVAS_HOOK(canvasDidChangeName, canvasDidChangeName)

#undef DL_CANVAS_HOOK

void DLCanvas::canvasDidChange()
{
    if (auto doc = document())
        doc->canvasDidChange(self());
}

void DLCanvas::canvasWillChangeSize()
{
    // The wider notice opens before the size notice and canvasDidChangeSize closes it last, so the
    // document sees nested pairs.
    canvasWillChangeEntireContent();
    if (auto doc = document())
        doc->canvasWillChangeSize(self());
}

void DLCanvas::canvasDidChangeSize()
{
    if (auto doc = document())
        doc->canvasDidChangeSize(self());
    canvasDidChangeEntireContent();
}

void DLCanvas::canvasWillChangeDisplaySize()
{
    canvasWillChangeEntireContent();
    if (auto doc = document())
        doc->canvasWillChangeDisplaySize(self());
}

void DLCanvas::canvasDidChangeDisplaySize()
{
    if (auto doc = document())
        doc->canvasDidChangeDisplaySize(self());
    canvasDidChangeEntireContent();
}

void DLCanvas::canvasSelectionWillChangeTo(const DLObjectSet<DLGraphic>& selection)
{
    if (auto doc = document())
        doc->canvasWillChangeSelectionTo(self(), selection);
}

void DLCanvas::canvasSelectionDidChangeTo(const DLObjectSet<DLGraphic>& selection)
{
    if (auto doc = document())
        doc->canvasDidChangeSelectionTo(self(), selection);
}

void DLCanvas::graphicWillChange(const std::shared_ptr<DLGraphic>& graphic)
{
    // The canvas notice encloses the graphic's: canvasWillChange goes first here, and
    // canvasDidChange goes last in graphicDidChange.
    canvasWillChange();
    if (auto doc = document())
        doc->canvasWillChangeGraphic(self(), graphic);
}

void DLCanvas::graphicDidChange(const std::shared_ptr<DLGraphic>& graphic)
{
    if (auto doc = document())
        doc->canvasDidChangeGraphic(self(), graphic);
    canvasDidChange();
}

void DLCanvas::graphicWillChangeName(const std::shared_ptr<DLGraphic>& graphic, const QString&, const QString&)
{
    if (auto doc = document())
        doc->canvasWillChangeNameOfGraphic(self(), graphic);
}

void DLCanvas::graphicDidChangeName(const std::shared_ptr<DLGraphic>& graphic, const QString&, const QString&)
{
    if (auto doc = document())
        doc->canvasDidChangeNameOfGraphic(self(), graphic);
}

// A change to a group's content counts as a change of the canvas structure, whichever group it is.
void DLCanvas::groupWillChangeContent(const std::shared_ptr<DLGroup>&)
{
    canvasWillChangeStructure();
}

void DLCanvas::groupDidChangeContent(const std::shared_ptr<DLGroup>&)
{
    canvasDidChangeStructure();
}

// ---- passes of the document ------------------------------------------------------------

void DLCanvas::libraryDidChangeValuesOfItems(const DLObjectSet<DLLibraryItem>&) {}
void DLCanvas::libraryDidChangeUsageOfItems(const DLObjectSet<DLLibraryItem>&) {}
void DLCanvas::libraryDidChangeKindOfVariables(const DLObjectSet<DLLibraryItem>&) {}
void DLCanvas::libraryDidChangeStructureOfClasses(const QStringList&) {}

DLObjectSet<DLCanvas> DLCanvas::usedSymbolProviders() const
{
    return {};
}

void DLCanvas::symbolProvidersDidChange(const DLObjectSet<DLCanvas>&) {}
void DLCanvas::updateDirtyAnchors() {}
void DLCanvas::documentFinishedAllModelChanges() {}
void DLCanvas::updateRenderer() {}
void DLCanvas::documentDidChangeCodeGenSetting() {}
void DLCanvas::libraryItemDidChangeOldIdentifier(const QString&, const QString&) {}
void DLCanvas::willReplaceItem(const std::shared_ptr<DLLibraryItem>&, const std::shared_ptr<DLLibraryItem>&) {}
void DLCanvas::didChangeSymbolProviderOldID(const QString&, const QString&) {}
void DLCanvas::didAddSymbolProvider(const std::shared_ptr<DLCanvas>&) {}
void DLCanvas::didRemoveSymbolProvider(const std::shared_ptr<DLCanvas>&) {}

void DLCanvas::invalidateSymbolCache()
{
    // Looked up once, so both halves of the pair go to the same document even if the first call
    // detaches the canvas.
    auto doc = document();
    if (doc)
        doc->canvasWillInvalidateSymbolCache(self());
    if (doc)
        doc->canvasDidInvalidateSymbolCache(self());
}
