/*
 * Keeps one canvas's size, background, guides, selection and export settings together with its
 * root group of graphics, and tells the document about changes to them. The document is reached
 * through a weak link to the desk, so a canvas without a desk changes silently and records no
 * undo. An undoable setter first registers its inverse with the old value, then stores the new one
 * between paired will and did hooks. Graphics and groups report upwards through the same hooks,
 * while notices from the document travel down through the root group. Thumbnails and symbol
 * drawings are cached and dropped when content changes.
 */
#include "model/document/DLCanvas.h"

#include "model/document/DLDesk.h"
#include "model/document/DLDocument.h"
#include "model/document/DLInspectorBoxChoices.h"
#include "model/document/DLSelectionCensus.h"
#include "model/document/DLDocumentServices.h"
#include "model/document/DLUndoManager.h"
#include "foundation/StringAdditions.h"
#include "model/graphics/DLFrame.h"
#include "model/library/DLColor.h"
#include "model/library/DLLibrary.h"
#include "model/graphics/DLGroup.h"
#include "model/graphics/DLSymbol.h"
#include "platform/ArchivedObjects.h"
#include "platform/Assert.h"
#include "platform/KeyValue.h"
#include "platform/Bitmap.h"
#include "model/editing/DLStaticMagnetLineCustom.h"

#include <algorithm>
#include <cmath>

// Binds string keys to the accessors, so the inspector reads and writes through the same setters
// as other code and gets their undo, clamping and notices. A key given a getter alone, such as
// isRetina or hasSymbolFrame, can be read but not set.
DL_DEFINE_CLASS(DLCanvas, [](auto& c) {
    c.property("name", &DLCanvas::name, &DLCanvas::setName);
    c.property("originType", &DLCanvas::originType, &DLCanvas::setOriginType);
    c.property("isFlipped", &DLCanvas::isFlipped, &DLCanvas::setIsFlipped);
    c.property("width", &DLCanvas::width, &DLCanvas::setWidth);
    c.property("height", &DLCanvas::height, &DLCanvas::setHeight);
    c.property("isRetina", &DLCanvas::isRetina);
    c.property("supportsCustomCapInsets", &DLCanvas::supportsCustomCapInsets);
    // The inspector's grid and guide rows.
    // Switching one kind of layout guides on keeps the other (as the
    // toolbar's guide buttons do); off leaves the others as they are.
    const auto layoutGuides = [&c](const char* key, quint64 bit) {
        // Each key is one bit of the enabledMagnets mask. The bit is captured by value because
        // these lambdas outlive this call, whereas c is used only while the class is being
        // defined.
        c.property(
            key, [bit](const DLCanvas& canvas) { return platform::Value((canvas.enabledMagnets() & bit) != 0); },
            [bit](DLCanvas& canvas, const platform::Value& on) {
                // Switching on goes through enableMagnet, which combines rows and columns but
                // drops bit 1. Switching off clears just this bit: with both guides on the mask is
                // 6, and turning rows off leaves 6 & ~2 = 4.
                if (on.toBool())
                    canvas.enableMagnet(bit);
                else
                    canvas.setEnabledMagnets(canvas.enabledMagnets() & ~bit);
            },
            true);
    };
    // Bits 2 and 4 must match the kinds that enableMagnet accepts as combinable. Another bit given
    // here would be ignored there when switched on.
    layoutGuides("isRowsLayoutMagnetEnabled", 2);
    layoutGuides("isColumnsLayoutMagnetEnabled", 4);
    // Typed sizes are read signed: a negative one is the smallest size, not
    // an unsigned wrap-around to the largest.
    c.property(
        "gridSize", [](const DLCanvas& canvas) { return platform::Value(qint64(canvas.gridSize())); },
        [](DLCanvas& canvas, const platform::Value& size) {
            // Clamping happens while the value is still a double, because converting a negative
            // double to an unsigned integer is undefined. So -3 becomes 2, 1000 becomes 500 and
            // 7.9 is cut to 7. An infinite or NaN input hands back the present size, so the grid
            // stays as it is.
            const double value = size.toDouble();
            canvas.setGridSize(std::isfinite(value) ? quint64(std::clamp(value, 2.0, 500.0)) : canvas.gridSize());
        },
        true);
    c.property("layoutMagnetGutterWidth", &DLCanvas::layoutMagnetGutterWidth, &DLCanvas::setLayoutMagnetGutterWidth);
    c.property("layoutMagnetGutterHeight", &DLCanvas::layoutMagnetGutterHeight, &DLCanvas::setLayoutMagnetGutterHeight);
    c.property("layoutMagnetColumnWidth", &DLCanvas::layoutMagnetColumnWidth, &DLCanvas::setLayoutMagnetColumnWidth);
    c.property("layoutMagnetRowHeight", &DLCanvas::layoutMagnetRowHeight, &DLCanvas::setLayoutMagnetRowHeight);
    c.property("isAvailableAsSymbol", &DLCanvas::isAvailableAsSymbol, &DLCanvas::setIsAvailableAsSymbol);
    // The inspector's scaling pop-up: how the drawing method scales, and
    // whether a symbol frame takes that over.
    c.property("scaling", &DLCanvas::scaling, &DLCanvas::setScaling);
    // The key is read through a const canvas, but hasSymbolFrame is not a const method, hence the
    // cast.
    c.property(
        "hasSymbolFrame", [](const DLCanvas& canvas) { return platform::Value(const_cast<DLCanvas&>(canvas).hasSymbolFrame()); });
    // The inspector's background rows. The colour is the canvas's own; from
    // the library it takes a colour's value, and shows the user colour of
    // the library equal to it (none when there is none).
    c.property(
        "backgroundLibraryColor",
        [](const DLCanvas& canvas) {
            // The canvas stores a plain colour and no link to the library, so the matching library
            // colour is looked up on each read. Without a desk, a document or an equal colour the
            // value is empty.
            const auto doc = canvas.document();
            const auto library = doc ? doc->library() : nullptr;
            const auto equal = library ? library->basicUserColorEqualToNSColor(canvas.backgroundColor()) : nullptr;
            return equal ? platform::Value(platform::ObjectPtr(equal)) : platform::Value();
        },
        [](DLCanvas& canvas, const platform::Value& value) {
            // A value that is not a library colour, or is a null one, is ignored and the present
            // background stays. Picking "none" therefore does not clear the colour.
            if (const auto color = value.objectAs<DLColor>(); color && !color->isNull())
                canvas.setBackgroundColor(color->nsColor());
        });
    // The picture travels as an image object.
    c.property("useBackgroundImage", &DLCanvas::useBackgroundImage, &DLCanvas::setUseBackgroundImage);
    c.property(
        "backgroundImage",
        [](const DLCanvas& canvas) {
            const auto& image = canvas.backgroundImage();
            return image ? platform::Value(std::make_shared<platform::ImageObject>(image)) : platform::Value();
        },
        [](DLCanvas& canvas, const platform::Value& value) {
            // Unlike the background colour, an empty value counts here: whatever is not an image
            // object removes the picture.
            const auto object = value.objectAs<platform::ImageObject>();
            canvas.setBackgroundImage(object ? object->image() : nullptr);
        });
    c.property("backgroundOffsetX", &DLCanvas::backgroundOffsetX, &DLCanvas::setBackgroundOffsetX);
    c.property("backgroundOffsetY", &DLCanvas::backgroundOffsetY, &DLCanvas::setBackgroundOffsetY);
    // The scissors rows: the mode, and each cap line's distance from its own
    // edge of the control whether or not the mode puts it in force.
    c.property("scissorsMode", &DLCanvas::scissorsMode, &DLCanvas::setScissorsMode);
    using InsetOf = double (*)(const DLCanvas&, const platform::Rect& control);
    // Builds one inset key from a getter that measures against the control rectangle and a setter
    // that receives the typed distance unchanged. The getter is a plain function pointer, so the
    // lambdas passed below must not capture anything.
    const auto inset = [&c](const char* key, InsetOf of, void (DLCanvas::*setter)(double)) {
        c.property(
            key,
            [of](const DLCanvas& canvas) { return platform::Value(of(canvas, canvas.controlRectInRootGroupSpace())); },
            [setter](DLCanvas& canvas, const platform::Value& value) {
                // A number that is not finite is dropped before it can reach a cap position, where
                // it would spoil later arithmetic.
                const double inset = value.toDouble();
                if (std::isfinite(inset))
                    (canvas.*setter)(inset);
            },
            true);
        // An inset is measured from the control's edges, which move with the
        // size and the origin (undo restores those after the lines).
        c.affecting(key, {"width", "height", "originType"});
    };
    // Left and bottom are measured up from the rectangle's origin, right and top back from its far
    // edge, so a line inside the control gives a positive distance on each side. With a control at
    // (0, 0) of 240 × 120 and caps at left 10, right 230, top 110 and bottom 10, the four insets
    // are 10 each. Top is the larger y.
    inset(
        "capLeftInset", [](const DLCanvas& d, const platform::Rect& r) { return d.capLeftPosition() - r.origin.x; },
        &DLCanvas::setCapLeftEffectivePosition);
    inset(
        "capRightInset",
        [](const DLCanvas& d, const platform::Rect& r) { return r.origin.x + r.size.width - d.capRightPosition(); },
        &DLCanvas::setCapRightEffectivePosition);
    inset(
        "capTopInset",
        [](const DLCanvas& d, const platform::Rect& r) { return r.origin.y + r.size.height - d.capTopPosition(); },
        &DLCanvas::setCapTopEffectivePosition);
    inset(
        "capBottomInset", [](const DLCanvas& d, const platform::Rect& r) { return d.capBottomPosition() - r.origin.y; },
        &DLCanvas::setCapBottomEffectivePosition);
})

using platform::Point;
using platform::Rect;
using platform::Size;

DLCanvas::DLCanvas() = default;
// Tells the census that this selection goes from its present state to empty. Without it, a canvas
// destroyed with graphics selected would still be counted as having a selection.
DLCanvas::~DLCanvas()
{
    DLSelectionCensus::selectionChanged(m_selection.isEmpty(), true);
}

std::shared_ptr<DLCanvas> DLCanvas::canvasWithDesk(const std::shared_ptr<DLDesk>& desk)
{
    return make<DLCanvas>(desk);
}

// Gives a new canvas a set with one PNG exporter, with an empty suffix and size 1. If the class is
// not registered, the soft assertion reports it and the set is empty, so the canvas is still made
// but has nothing to export with.
DLCanvas::ExporterSet DLCanvas::defaultExporters()
{
    // The PNG kind lives above the model; it is found by its archive name.
    static const QString kDefaultKind = QStringLiteral("DLCanvasExporterPNG");
    // The cast yields null both when the registry has no such class and when the object it makes
    // is not an exporter, so the one check below covers both.
    auto png = std::dynamic_pointer_cast<DLCanvasExporterProtocol>(
        platform::ClassRegistry::shared().createInstance(kDefaultKind));
    DL_SOFT_ASSERT(png != nullptr, QStringLiteral("%1 is not registered").arg(kDefaultKind));
    if (!png)
        return {};
    return {png->exporterByChangingSuffix(QStringLiteral(""))->exporterByChangingSize(1.0)};
}

// Writes the members directly, with no undo step and no hooks, unlike the setters that
// initWithDesk uses for the same positions. Width and height are read here, so the bounds must be
// set first: 240 × 120 gives top 110, bottom 10, left 10 and right 230.
void DLCanvas::applyDefaultCapPositions()
{
    m_capTopPosition = height() - 10;
    m_capBottomPosition = 10;
    m_capLeftPosition = 10;
    m_capRightPosition = width() - 10;
}

// Works in two halves around the assignment of m_desk. Before it, document() is null, so the
// setters called there find no undo manager and their hooks reach nobody. After it, the same kind
// of call is recorded and reported. Moving a line across that point changes what undo and the
// document see. A missing desk or document is reported but does not stop the set-up.
void DLCanvas::initWithDesk(const std::shared_ptr<DLDesk>& desk)
{
    // Steps before the canvas knows its desk record nothing.
    m_isFlipped = false;
    m_isAvailableAsSymbol = true;
    std::shared_ptr<DLDocument> document = desk ? desk->document() : nullptr;
    if (!desk)
        platform::softAssertionFailed(
            QStringLiteral("i need desk to get document to find out what the current display mode is"));
    else if (!document)
        platform::softAssertionFailed(QStringLiteral("i need the document to find out what the current display mode is"));
    // Stored directly instead of through setDisplayScale, as there is nothing drawn yet to
    // refresh. Without a document the scale keeps its initial value.
    if (document)
        m_displayScale = document->scaleAccordingToDisplayMode();
    m_gridSize = 5;
    m_gridColor = platform::Color::grayColor();
    m_useBackgroundImage = false;
    // Also derives the grid colour from the background: white has level 1, so the grid gets (1 -
    // 1) * 0.5 + 0.25 = 0.25. The order matters, since this takes the place of the grid colour set
    // above.
    setBackgroundColor(platform::Color::whiteColor());
    m_backgroundImage.reset();
    m_backgroundOffsetX = m_backgroundOffsetY = 0;
    // Must come before the cap positions below, which are computed from width and height.
    setBounds(Rect(0, 0, 240, 120));
    m_rootGroup = DLGroup::groupWithCanvas(self());
    m_activeGroup = m_rootGroup;
    // The census has to hear of the change while m_selection still holds the old graphics, because
    // it is told whether the selection was empty before.
    DLSelectionCensus::selectionChanged(m_selection.isEmpty(), true);
    m_selection.clear();
    m_invalidGraphics.clear();
    m_groupsWaitingForContraction.clear();

    // From here on the setters register undo and report like any later change.
    m_desk = desk;
    // Needs the desk, because the search for a free name goes through the document. Before the
    // assignment above it would give the bare default name.
    setName(nextAvailableName());
    setUsage(1);
    setScaling(1);
    setEnabledMagnets(0);
    setLayoutMagnetColumnWidth(100);
    setLayoutMagnetRowHeight(100);
    setLayoutMagnetGutterWidth(20);
    setLayoutMagnetGutterHeight(20);
    setCustomLineMagnets({});
    // The four caps start 10 units inside each edge: 110, 10, 10 and 230 for the bounds set above.
    setCapTopPosition(height() - 10);
    setCapBottomPosition(10);
    setCapLeftPosition(10);
    setCapRightPosition(width() - 10);
    setResizingMode(1);
    setScissorsMode(0);
    setWantsOutletImageCustomization(true);
    setImageCustomizationSelector(0);
    setImageRenderingMode(0);
    setIsBackgroundExported(false);
    setIsExported(true);
    setExporters(defaultExporters());
}

// ---- identity and context -----------------------------------------------------------------

void DLCanvas::setDesk(const std::shared_ptr<DLDesk>& desk)
{
    // The key is announced around the switch, so that whoever shows originType reads it again
    // under the new desk. No undo is registered here; the caller that moves the canvas has to see
    // to that.
    willChangeValueForKey(QStringLiteral("originType"));
    m_desk = desk;
    didChangeValueForKey(QStringLiteral("originType"));
}

// The desk is held weakly, so a canvas does not keep its desk alive and null is an ordinary
// answer: no desk yet, the desk gone, or a desk without a document. Callers test for it and mostly
// do nothing then.
std::shared_ptr<DLDocument> DLCanvas::document() const
{
    auto desk = m_desk.lock();
    return desk ? desk->document() : nullptr;
}

// The pointer is borrowed from the document, and the shared pointer used to find it is released on
// return. Use it at once and do not store it.
DLUndoManager* DLCanvas::undoManager() const
{
    auto doc = document();
    return doc ? &doc->undoManager() : nullptr;
}

// Asks the document for a name not yet taken, starting from the default one. Without a document
// there is nothing to compare with, so the default name is returned as it is.
QString DLCanvas::nextAvailableName() const
{
    auto doc = document();
    return doc ? doc->firstAvailableNameForProposedName(defaultName(), defaultName(), nullptr) : defaultName();
}

bool DLCanvas::isControlStateCanvas() const
{
    auto desk = m_desk.lock();
    return desk && desk->control() != 0;
}

// Depends on the bit of value 2 in m_usage: usage 2 or 3 qualifies, usage 1 does not. Since the
// answer follows m_usage, the usage hooks announce this key as well. A canvas that belongs to a
// control is ruled out whatever its usage.
bool DLCanvas::supportsCustomCapInsets() const
{
    return !isControlStateCanvas() && (m_usage & 2);
}

// A canvas with usage 0 still counts when one that is generated draws it as a symbol, directly or
// through others.
bool DLCanvas::isInGeneratedLooksmithCode() const
{
    return m_usage != 0 || isUsedAsSymbolInGeneratedLooksmithCode();
}

bool DLCanvas::isUsedAsSymbolInGeneratedLooksmithCode() const
{
    DLObjectSet<DLCanvas> visited;
    return isUsedAsSymbolInGeneratedLooksmithCode(visited);
}

// Walks from a symbol to the canvases that use it until one with a non-zero usage turns up. If A
// is drawn by B and B by C, and only C has a usage, asking A leads to B, then to C, and gives
// true. An intermediate canvas must itself be available as a symbol for the walk to go on through
// it; the one that ends the walk need not be.
bool DLCanvas::isUsedAsSymbolInGeneratedLooksmithCode(DLObjectSet<DLCanvas>& visited) const
{
    if (!m_isAvailableAsSymbol)
        return false;
    auto doc = document();
    if (!doc)
        return false;
    // Files can hold symbol cycles: each canvas is asked once along a chain.
    visited.insert(std::static_pointer_cast<DLCanvas>(std::const_pointer_cast<platform::Object>(shared_from_this())));
    // Skips itself, the canvases already asked and those that do not use this one. If A and B draw
    // each other, B finds A in the set and the walk ends instead of recursing for ever.
    for (const auto& other : doc->allCanvases()) {
        if (other.get() == this || visited.contains(other) || !other->usedSymbolProviders().contains(this))
            continue;
        if (other->m_usage != 0 || other->isUsedAsSymbolInGeneratedLooksmithCode(visited))
            return true;
    }
    return false;
}

bool DLCanvas::isBeingChanged() const
{
    auto doc = document();
    return doc && doc->isBeingChanged();
}

// ---- undo helpers ---------------------------------------------------------------------------

void DLCanvas::registerUndo(const QString& actionName, std::function<void(DLCanvas&)> inverse, Undoes undoes)
{
    // Call this before storing, since callers capture the old value while building the inverse.
    // The inverse calls the same setter again, which registers its own inverse during undo, and
    // that is what gives redo. With no document or with registration switched off the change still
    // happens, just unrecorded.
    DLUndoManager* um = undoManager();
    if (!um || !um->isUndoRegistrationEnabled())
        return;
    // The closure keeps the canvas alive: undo may bring it back.
    std::function<void()> perform = [keep = self(), inverse = std::move(inverse)] { inverse(*keep); };
    // The last argument says whether the step changes content. Selection changes pass false, so
    // the undo manager can tell them apart from edits.
    um->registerUndo(*this, std::move(perform), undoes == Undoes::Content);
    um->setActionName(actionName);
}

void DLCanvas::setActionName(const QString& actionName)
{
    DLUndoManager* um = undoManager();
    if (um && um->isUndoRegistrationEnabled())
        um->setActionName(actionName);
}

// Calls the will hooks in the given order, runs the store, then calls the did hooks in reverse, so
// the pairs nest. For {A, B} the order is will A, will B, store, did B, did A. The first pair
// listed is the outermost.
template <class Store>
void DLCanvas::changeWithHooks(std::initializer_list<HookPair> hooks, Store&& store)
{
    std::vector<HookPair> opened;
    // Set up before the first will hook, so the did hooks also run when a later hook or the store
    // throws. A will without its did would leave the document waiting for the end of a change.
    platform::ScopeGuard close([&] {
        for (auto it = opened.rbegin(); it != opened.rend(); ++it)
            (this->*(it->did))();
    });
    for (const HookPair& pair : hooks) {
        (this->*(pair.will))();
        // Added only once its will has returned, so a pair that was never opened is not closed.
        opened.push_back(pair);
    }
    store();
}

void DLCanvas::codeGenerationWillChange()
{
    if (auto doc = document())
        doc->codeGenerationAttributeWillChange();
}
void DLCanvas::codeGenerationDidChange()
{
    if (auto doc = document())
        doc->codeGenerationAttributeDidChange();
}
// The document is told first and the key second; usageDidChange closes them the other way round.
void DLCanvas::usageWillChange()
{
    if (auto doc = document())
        doc->canvasWillChangeUsage(self());
    willChangeValueForKey(QStringLiteral("supportsCustomCapInsets"));
}
void DLCanvas::usageDidChange()
{
    didChangeValueForKey(QStringLiteral("supportsCustomCapInsets"));
    if (auto doc = document())
        doc->canvasDidChangeUsage(self());
}
void DLCanvas::availabilityWillChange()
{
    if (auto doc = document())
        doc->canvasWillChangeAvailabilityAsSymbol(self());
}
// Runs after the store, so m_isAvailableAsSymbol already holds the new value and decides between
// adding and removing the provider. The document's list of providers is brought up to date before
// the general notice goes out.
void DLCanvas::availabilityDidChange()
{
    if (auto doc = document()) {
        if (m_isAvailableAsSymbol)
            doc->didAddSymbolProvider(self());
        else
            doc->didRemoveSymbolProvider(self());
        doc->canvasDidChangeAvailabilityAsSymbol(self());
    }
}
// This and inspectorRefreshEnd have the shape of a hook pair, so that setExporters can pass them
// to changeWithHooks and the refresh is closed even when the store fails.
void DLCanvas::inspectorRefreshBegin()
{
    if (auto doc = document())
        doc->beginInspectorRefresh();
}
void DLCanvas::inspectorRefreshEnd()
{
    if (auto doc = document())
        doc->endInspectorRefresh();
}

// ---- undoable setters -----------------------------------------------------------------------

void DLCanvas::setName(const QString& name)
{
    // One change: the symbol-cache notice joins the rename's bracket.
    DLChangeBracket changes(document());
    // Saving the name is enough for undo: the identifier is computed from it again when the
    // inverse runs.
    registerUndo(QStringLiteral("Change Canvas Name"), [old = m_name](DLCanvas& c) { c.setName(old); });
    canvasWillChangeInterface();
    {
        // Closes the interface change at the end of this block, after the provider ID has been
        // passed on but before the symbol cache is dropped.
        platform::ScopeGuard interfaceDone([&] { canvasDidChangeInterface(); });
        // The provider ID has to be read on both sides of the store, as the document needs the old
        // one to find the symbols that refer to this canvas.
        const auto oldID = symbolProviderID();
        changeWithHooks({{&DLCanvas::canvasWillChangeName, &DLCanvas::canvasDidChangeName}}, [&] {
            m_name = name;
            m_identifier = foundation::identifierString(name);
        });
        const auto newID = symbolProviderID();
        // Reported only when there was an ID before and it really differs, so setting the same
        // name again does not send the document through its symbols.
        if (auto doc = document(); doc && oldID && !DLSymbolProviderID::equal(oldID.get(), newID.get()))
            doc->symbolProviderDidChangeOldID(oldID, newID);
    }
    invalidateSymbolCache();
}

void DLCanvas::setSelection(const GraphicSet& selection)
{
    // An equal selection ends here with no undo step and no notices. Use forceSelectionChange when
    // listeners must hear of it anyway.
    if (selection == m_selection)
        return;
    registerUndo(QStringLiteral("Change Selection"), [old = m_selection](DLCanvas& c) { c.setSelection(old); },
                 Undoes::Selection);
    canvasSelectionWillChangeTo(selection);
    // Declared outside the interface hooks, so it fires after them, when m_selection and
    // m_templateGraphic both have their new values.
    platform::ScopeGuard done([&] { canvasSelectionDidChangeTo(m_selection); });
    changeWithHooks({{&DLCanvas::canvasWillChangeInterface, &DLCanvas::canvasDidChangeInterface}}, [&] {
        // Must come before the assignment, because the census compares the old state with the new
        // one.
        DLSelectionCensus::selectionChanged(m_selection.isEmpty(), selection.isEmpty());
        m_selection = selection;
        // Exactly one selected graphic becomes the template; none or several clear it.
        m_templateGraphic = selection.count() == 1 ? selection.first() : nullptr;
    });
}

void DLCanvas::setBackgroundColor(const platform::Color& color)
{
    // Opened before the hooks and therefore closed after them, so a reader of the key finds the
    // new colour and the new grid colour in place.
    platform::KeyValueChangeScope notice(this, QStringLiteral("backgroundLibraryColor"));
    registerUndo(QStringLiteral("Change Background Color"),
                 [old = m_backgroundColor](DLCanvas& c) { c.setBackgroundColor(old); });
    changeWithHooks({{&DLCanvas::canvasWillChange, &DLCanvas::canvasDidChange},
                     {&DLCanvas::canvasWillChangeEntireContent, &DLCanvas::canvasDidChangeEntireContent}},
                    [&] {
                        m_backgroundColor = color;
                        // The grid stays visible on any background: light on dark, dark on light.
                        const double w = color.whiteComponent();
                        // Maps the background's white level w to (1 - w) * 0.5 + 0.25: white (1)
                        // gives a dark 0.25, black (0) a light 0.75. The grid colour needs no undo
                        // step of its own, since undoing the background runs this line again with
                        // the old colour.
                        setGridColor(platform::Color::colorWithWhite((1 - w) * 0.5 + 0.25, 1.0));
                    });
}

void DLCanvas::setBackgroundImage(const std::shared_ptr<platform::Image>& image)
{
    platform::KeyValueChangeScope notice(this, QStringLiteral("backgroundImage"));
    registerUndo(QStringLiteral("Change Background Image"),
                 [old = m_backgroundImage](DLCanvas& c) { c.setBackgroundImage(old); });
    changeWithHooks({{&DLCanvas::canvasWillChangeBackgroundImage, &DLCanvas::canvasDidChangeBackgroundImage},
                     {&DLCanvas::canvasWillChangeEntireContent, &DLCanvas::canvasDidChangeEntireContent}},
                    [&] {
                        m_backgroundImage = image;
                        const Size imageSize = image ? image->size() : Size();
                        // The canvas grows to hold the picture and never shrinks: 300 × 100 on a
                        // canvas of 240 × 120 gives 300 × 120. This happens inside the hooks, so
                        // picture and size arrive as one content change.
                        setSize(Size{std::max(width(), imageSize.width), std::max(height(), imageSize.height)});
                        DLUndoManager* um = undoManager();
                        // A new picture is switched on at once, but not during undo or redo, where
                        // the flag has its own recorded step. Say an old picture was switched off:
                        // undo first restores the flag to off, then brings the old picture back,
                        // and without this test that would switch it on again.
                        if (image && !(um && (um->isUndoing() || um->isRedoing())))
                            setUseBackgroundImage(true);
                    });
}

// Writes a setter that records the old value, then stores the new one inside the hooks listed at
// the end. It does not compare values, so setting the same one again still registers a step and
// calls the hooks. With no hooks listed, only the undo registration tells of the change.
#define DL_CANVAS_SETTER(Setter, Type, member, ActionName, ...)                                     \
    void DLCanvas::Setter(Type value)                                                               \
    {                                                                                               \
        registerUndo(QStringLiteral(ActionName), [old = member](DLCanvas& c) { c.Setter(old); });  \
        changeWithHooks({__VA_ARGS__}, [&] { member = value; });                                    \
    }

// Names a will and did pair for changeWithHooks. Always pass the two halves of the same change, as
// nothing here checks that they belong together.
#define DL_HOOKS(Will, Did) HookPair{&DLCanvas::Will, &DLCanvas::Did}
#define DL_ENTIRE DL_HOOKS(canvasWillChangeEntireContent, canvasDidChangeEntireContent)
#define DL_INTERFACE DL_HOOKS(canvasWillChangeInterface, canvasDidChangeInterface)
#define DL_CODEGEN DL_HOOKS(codeGenerationWillChange, codeGenerationDidChange)

// Announced, so the inspector's rows follow undo and every other change.
#define DL_CANVAS_NOTED_SETTER(Setter, Type, member, Key, ActionName, ...)                          \
    void DLCanvas::Setter(Type value)                                                               \
    {                                                                                               \
        platform::KeyValueChangeScope notice(this, QStringLiteral(Key));                            \
        registerUndo(QStringLiteral(ActionName), [old = member](DLCanvas& c) { c.Setter(old); });  \
        changeWithHooks({__VA_ARGS__}, [&] { member = value; });                                    \
    }

// The hooks listed say what a value affects: DL_ENTIRE the drawing, DL_CODEGEN the generated code,
// DL_INTERFACE what the user interface shows of the canvas. In setScissorsMode the interface pair
// encloses the code generation pair, and the key notice encloses both. A new setter needs the
// pairs for everything its value influences, or those parts keep showing the old state.
DL_CANVAS_NOTED_SETTER(setBackgroundOffsetX, double, m_backgroundOffsetX, "backgroundOffsetX",
                       "Change Background Image Offset", DL_ENTIRE)
DL_CANVAS_NOTED_SETTER(setBackgroundOffsetY, double, m_backgroundOffsetY, "backgroundOffsetY",
                       "Change Background Image Offset", DL_ENTIRE)
DL_CANVAS_NOTED_SETTER(setUseBackgroundImage, bool, m_useBackgroundImage, "useBackgroundImage",
                       "Toggle Background Image", DL_HOOKS(canvasWillChangeBackgroundImage, canvasDidChangeBackgroundImage),
                       DL_ENTIRE)
DL_CANVAS_SETTER(setUsage, quint64, m_usage, "Change Canvas Usage", DL_CODEGEN, DL_HOOKS(usageWillChange, usageDidChange))
DL_CANVAS_NOTED_SETTER(setScaling, quint64, m_scaling, "scaling", "Change Canvas Scaling Preference", DL_CODEGEN)
DL_CANVAS_NOTED_SETTER(setIsAvailableAsSymbol, bool, m_isAvailableAsSymbol, "isAvailableAsSymbol",
                       "Change Canvas Symbol Support", DL_HOOKS(availabilityWillChange, availabilityDidChange))
DL_CANVAS_SETTER(setIsExported, bool, m_isExported, "Change Canvas Export Settings")
DL_CANVAS_SETTER(setIsBackgroundExported, bool, m_isBackgroundExported, "Change Canvas Export Settings")
DL_CANVAS_NOTED_SETTER(setScissorsMode, quint64, m_scissorsMode, "scissorsMode", "Change Scissors Mode", DL_INTERFACE,
                       DL_CODEGEN)
DL_CANVAS_SETTER(setResizingMode, qint64, m_resizingMode, "Change Resizing Mode", DL_CODEGEN)
DL_CANVAS_SETTER(setWantsOutletImageCustomization, bool, m_wantsOutletImageCustomization,
                 "Change Outlet Customization Setting", DL_CODEGEN)
DL_CANVAS_SETTER(setImageCustomizationSelector, qint64, m_imageCustomizationSelector,
                 "Change Image Customization Selector", DL_CODEGEN)
DL_CANVAS_SETTER(setImageRenderingMode, qint64, m_imageRenderingMode, "Change Image Rendering Mode", DL_CODEGEN)
DL_CANVAS_SETTER(setExporters, const ExporterSet&, m_exporters, "Change Canvas Export Settings",
                 DL_HOOKS(inspectorRefreshBegin, inspectorRefreshEnd))

#undef DL_CANVAS_SETTER
#undef DL_CANVAS_NOTED_SETTER

// Layout guide sizes are kept within 1…500; announced, so a field bound to
// one shows the clamped value and follows undo.
#define DL_CANVAS_GUIDE_SETTER(Setter, member, Key, ActionName)                                     \
    void DLCanvas::Setter(double value)                                                             \
    {                                                                                               \
        platform::KeyValueChangeScope notice(this, QStringLiteral(Key));                            \
        registerUndo(QStringLiteral(ActionName), [old = member](DLCanvas& c) { c.Setter(old); });  \
        changeWithHooks({DL_INTERFACE}, [&] { member = std::clamp(value, 1.0, 500.0); });           \
    }

DL_CANVAS_GUIDE_SETTER(setLayoutMagnetGutterWidth, m_layoutMagnetGutterWidth, "layoutMagnetGutterWidth", "Change Gutter Width")
DL_CANVAS_GUIDE_SETTER(setLayoutMagnetGutterHeight, m_layoutMagnetGutterHeight, "layoutMagnetGutterHeight",
                       "Change Gutter Height")
DL_CANVAS_GUIDE_SETTER(setLayoutMagnetColumnWidth, m_layoutMagnetColumnWidth, "layoutMagnetColumnWidth", "Change Column Width")
DL_CANVAS_GUIDE_SETTER(setLayoutMagnetRowHeight, m_layoutMagnetRowHeight, "layoutMagnetRowHeight", "Change Row Height")

#undef DL_CANVAS_GUIDE_SETTER

void DLCanvas::setCustomLineMagnets(const GuideList& guides)
{
    // The interface change is announced before the undo registration.
    canvasWillChangeInterface();
    // Guards the whole rest of the method, so the interface change is closed after the undo
    // registration and the store.
    platform::ScopeGuard done([&] { canvasDidChangeInterface(); });
    registerUndo(QStringLiteral("Change Custom Line Guides"),
                 [old = m_customLineMagnets](DLCanvas& c) { c.setCustomLineMagnets(old); });
    // The lists hold shared pointers. The copy kept for undo therefore restores which guides there
    // are, not a change made inside one of them.
    m_customLineMagnets = guides;
}

// ---- setters without undo ----------------------------------------------------------------

void DLCanvas::setDisplayScale(double scale)
{
    // Display scale belongs to the view, so no undo is registered. The bracket holds the two
    // nested notices together as one change.
    DLChangeBracket changes(document());
    changeWithHooks({DL_HOOKS(canvasWillChangeDisplaySize, canvasDidChangeDisplaySize),
                     DL_HOOKS(canvasWillChange, canvasDidChange)},
                    [&] {
                        // isRetina is computed from the scale and has no setter, so it has to be
                        // announced by hand here.
                        willChangeValueForKey(QStringLiteral("isRetina"));
                        m_displayScale = scale;
                        didChangeValueForKey(QStringLiteral("isRetina"));
                    });
}

bool DLCanvas::isRetina() const
{
    // Compared with a tolerance, because the scale is a floating-point number and may not be
    // exactly 2.
    return DLNearlyEqual(m_displayScale, 2);
}

void DLCanvas::setGridSize(quint64 size)
{
    // Brings each caller into 2 to 500, not just the inspector: 0 becomes 2 and 900 becomes 500.
    // The comparison uses the clamped value, so asking for 900 when the size is already 500 leaves
    // no empty undo step.
    const quint64 clamped = std::clamp<quint64>(size, 2, 500);
    if (clamped == m_gridSize)
        return;
    platform::KeyValueChangeScope notice(this, QStringLiteral("gridSize"));
    // Saved with the canvas: undoable, so the document counts as edited.
    registerUndo(QStringLiteral("Change Grid Size"), [old = m_gridSize](DLCanvas& c) { c.setGridSize(old); });
    changeWithHooks({DL_INTERFACE}, [&] { m_gridSize = clamped; });
}

// Registers no undo, as setBackgroundColor derives this colour again whenever the background is
// undone.
void DLCanvas::setGridColor(const platform::Color& color)
{
    changeWithHooks({DL_INTERFACE}, [&] { m_gridColor = color; });
}

// Replaces the whole mask as given; the rules about which kinds exclude each other are in
// enableMagnet. Rows and columns share the mask, so both keys are announced whichever bit changes.
// No undo step is registered.
void DLCanvas::setEnabledMagnets(quint64 magnets)
{
    changeWithHooks({DL_INTERFACE}, [&] {
        willChangeValueForKey(QStringLiteral("isColumnsLayoutMagnetEnabled"));
        willChangeValueForKey(QStringLiteral("isRowsLayoutMagnetEnabled"));
        m_enabledMagnets = magnets;
        didChangeValueForKey(QStringLiteral("isRowsLayoutMagnetEnabled"));
        didChangeValueForKey(QStringLiteral("isColumnsLayoutMagnetEnabled"));
    });
}

void DLCanvas::setInvalidGraphics(const GraphicSet& graphics)
{
    changeWithHooks({DL_INTERFACE}, [&] { m_invalidGraphics = graphics; });
}

// ---- guides ------------------------------------------------------------------------------

bool DLCanvas::areCustomLineMagnetsEnabled() const
{
    // Whether custom guides show is a setting of the document, shared by its canvases, so a canvas
    // without a document answers false.
    auto doc = document();
    return doc && doc->showCustomGuides();
}

// Kinds 0 and 1 stand alone and replace the mask, while 2 and 4 can be combined. The & 6 keeps
// those two bits and drops bit 1: from 4, enabling 2 gives 6; from 1, enabling 2 gives 2. Other
// values change nothing.
void DLCanvas::enableMagnet(quint64 kind)
{
    if (kind == 0 || kind == 1)
        setEnabledMagnets(kind);
    else if (kind == 2 || kind == 4)
        setEnabledMagnets((m_enabledMagnets & 6) | kind);
}

void DLCanvas::setIconMagnetEnabled()
{
    setEnabledMagnets(m_enabledMagnets);
}

std::shared_ptr<DLStaticMagnetLineCustom> DLCanvas::addCustomLineMagnetWithLine(const DLLine& line)
{
    auto guide = DLStaticMagnetLineCustom::staticMagnetLineWithLine(line, true, nullptr, platform::Value());
    // Works on a copy and hands it to the setter, which still needs the old list for undo. Adding
    // to the member directly would skip both the undo step and the notices.
    GuideList guides = m_customLineMagnets;
    guides.push_back(guide);
    setCustomLineMagnets(guides);
    return guide;
}

std::shared_ptr<DLStaticMagnetLineCustom> DLCanvas::addCustomLineMagnetAtPosition(Point point, bool horizontal)
{
    // Two points define a guide, so the second lies one unit along its direction. From the rounded
    // point (12, 31) a horizontal guide runs through (13, 31) and a vertical one through (12, 32).
    const Point p = DLPointRound(point);
    const Point q = horizontal ? Point{p.x + 1, p.y} : Point{p.x, p.y + 1};
    return addCustomLineMagnetWithLine(DLLine{p, q});
}

void DLCanvas::removeCustomLineMagnet(const std::shared_ptr<DLStaticMagnetLineCustom>& guide)
{
    // Guides are matched by pointer, so another guide at the same position stays. As with adding,
    // the change goes through the setter to be undoable.
    GuideList guides = m_customLineMagnets;
    guides.erase(std::remove(guides.begin(), guides.end(), guide), guides.end());
    setCustomLineMagnets(guides);
}

// ---- export ----------------------------------------------------------------------------

bool DLCanvas::hasValidExporters() const
{
    // An empty set of exporters gives false.
    return std::any_of(m_exporters.begin(), m_exporters.end(), [](const auto& e) { return e->isValid(); });
}

QStringList DLCanvas::exportedURLs()
{
    QStringList urls;
    for (const auto& exporter : m_exporters)
        urls << exporter->urlsForCanvas(*this);
    return urls;
}

// Gathers the files of the exporters in memory, keyed by file name; writing them is left to the
// caller. The delegate may be null. Otherwise it hears the start with the number of exporters, is
// asked about cancelling before each one, and hears the end.
std::map<QString, QByteArray> DLCanvas::exportedResourcesUsingRenderer(DLDocumentRenderer* renderer,
                                                                       DLCanvasExporterDelegate* delegate)
{
    std::map<QString, QByteArray> resources;
    if (delegate)
        delegate->willExportCanvasOfName(m_name, m_exporters.count());
    for (const auto& exporter : m_exporters) {
        // Cancelling throws away what earlier exporters produced, so the caller gets either the
        // full result or an empty map. The end notice is not sent in that case.
        if (delegate && delegate->exportShouldCancel())
            return {};
        // Later exporters win for the same file name.
        for (const auto& [file, data] : exporter->resourcesForCanvas(*this, renderer, delegate))
            resources[file] = data;
    }
    if (delegate)
        delegate->didEndExportingCanvas();
    return resources;
}

// Draws on first request and keeps the result until updateRenderer drops it. An empty bitmap is
// also a kept result.
platform::Bitmap DLCanvas::thumbnail()
{
    if (m_hasThumbnail)
        return m_thumbnail;
    // Set before drawing, so a canvas that cannot be drawn is not tried again on each request, and
    // a request made while drawing returns the empty bitmap instead of starting over.
    m_hasThumbnail = true;
    m_thumbnail = platform::Bitmap();
    const double w = width();
    const double h = height();
    // Written as !(w > 0) rather than w <= 0 because a NaN fails each comparison and is caught
    // this way. Zero, negative and infinite sizes stop here too, before the division below.
    if (!(w > 0) || !(h > 0) || !std::isfinite(w) || !std::isfinite(h) || !DLDocumentServices::isInstalled())
        return m_thumbnail;
    // The smaller of the two ratios makes the whole canvas fit the thumbnail limits with its
    // proportions kept.
    const double scale = std::min(kThumbnailWidth / w, kThumbnailHeight / h);
    m_thumbnail = DLDocumentServices::shared().bitmapOfCanvasAtScale(*this, scale);
    return m_thumbnail;
}

// ---- selection state on the desk --------------------------------------------------------

bool DLCanvas::isInSelection() const
{
    auto desk = m_desk.lock();
    return desk && desk->selectedCanvases().contains(this);
}

bool DLCanvas::isUniquelySelected() const
{
    auto desk = m_desk.lock();
    return desk && desk->singleSelectedCanvas().get() == this;
}

// True when this is the one selected canvas and none of its graphics is selected, so the canvas
// itself is what the inspector works on.
bool DLCanvas::isBeingEdited() const
{
    return isUniquelySelected() && m_selection.isEmpty();
}

// ---- inspector box keys ----------------------------------------------------------------

namespace {

const QString kBoxVisibleKeyPrefix = QStringLiteral("isBoxVisible_");

} // namespace

// Answers keys of the form isBoxVisible_ followed by a box name, which are not registered above
// because the boxes are named at run time. Other unknown keys go to the base class.
platform::Value DLCanvas::valueForUndefinedKey(const QString& key) const
{
    if (!key.startsWith(kBoxVisibleKeyPrefix))
        return platform::Object::valueForUndefinedKey(key);
    // Takes the part between the first and second underscore: isBoxVisible_Shadow gives Shadow. A
    // box name must not contain an underscore itself, or it would be cut there.
    const QString box = key.section(QLatin1Char('_'), 1, 1);
    auto doc = document();
    return platform::Value(doc && doc->visibleInspectorBoxes().contains(box));
}

void DLCanvas::setValueForUndefinedKey(const platform::Value& value, const QString& key)
{
    if (!key.startsWith(kBoxVisibleKeyPrefix)) {
        platform::Object::setValueForUndefinedKey(value, key);
        return;
    }
    // The choice is kept by the document and not by the canvas, so without a document there is
    // nowhere to put it and it is ignored.
    auto doc = document();
    if (!doc)
        return;
    DLSetInspectorBoxChosenByUser(*doc, key.section(QLatin1Char('_'), 1, 1), value.toBool());
}

// ---- hooks -----------------------------------------------------------------------------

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

void DLCanvas::clearStaticMagnets()
{
    // Other magnets are thrown away, but custom guides belong to the user: they stay in their list
    // and are merely marked as not in use.
    m_staticMagnets.clear();
    for (const auto& guide : m_customLineMagnets)
        guide->setIsUsed(false);
}

void DLCanvas::graphicHasPendingKeyChange(const std::shared_ptr<DLGraphic>& graphic)
{
    // Collected until documentFinishedAllModelChanges flushes them. As this is a set, a graphic
    // that reports several times is flushed once.
    m_graphicsWithPendingKeyChanges.insert(graphic);
}

// Writes a hook that just passes the canvas on to the document and does nothing without one. Hooks
// with more to do, such as dropping caches, are written out below.
#define DL_CANVAS_HOOK(Hook, DocumentCall)         \
    void DLCanvas::Hook()                          \
    {                                              \
        if (auto doc = document())                 \
            doc->DocumentCall(self());             \
    }

DL_CANVAS_HOOK(canvasWillChange, canvasWillChange)
DL_CANVAS_HOOK(canvasWillChangeEntireContent, canvasWillChangeEntireContent)
DL_CANVAS_HOOK(canvasWillChangeBackgroundImage, canvasWillChangeBackgroundImage)
DL_CANVAS_HOOK(canvasDidChangeBackgroundImage, canvasDidChangeBackgroundImage)
DL_CANVAS_HOOK(canvasWillChangeInterface, canvasWillChangeInterface)
DL_CANVAS_HOOK(canvasDidChangeInterface, canvasDidChangeInterface)
DL_CANVAS_HOOK(canvasWillChangeStructure, canvasWillChangeStructure)
DL_CANVAS_HOOK(canvasWillChangeName, canvasWillChangeName)
DL_CANVAS_HOOK(canvasDidChangeName, canvasDidChangeName)
DL_CANVAS_HOOK(canvasWillChangeOtherSymbolProviderAttribute, canvasWillChangeOtherSymbolProviderAttribute)
DL_CANVAS_HOOK(canvasDidChangeOtherSymbolProviderAttribute, canvasDidChangeOtherSymbolProviderAttribute)
DL_CANVAS_HOOK(willChangeVariableUsage, canvasWillChangeVariableUsage)
DL_CANVAS_HOOK(didChangeVariableUsage, canvasDidChangeVariableUsage)

#undef DL_CANVAS_HOOK

// Content changes also drop the thumbnail and the providers drawn directly.
void DLCanvas::canvasDidChangeEntireContent()
{
    // The caches go first, so that whatever the document sets off in answer cannot pick up a
    // drawing of the old content. The two hooks that follow keep the same order.
    dropSymbolContentCaches();
    if (auto doc = document())
        doc->canvasDidChangeEntireContent(self());
}

void DLCanvas::canvasDidChangeStructure()
{
    dropSymbolContentCaches();
    if (auto doc = document())
        doc->canvasDidChangeStructure(self());
}

void DLCanvas::canvasDidChange()
{
    dropSymbolContentCaches();
    // The thumbnail and symbol caches are dropped by the document's recorder.
    if (auto doc = document())
        doc->canvasDidChange(self());
}

// A new size changes the whole drawing, so the size notice is nested inside the content notice;
// canvasDidChangeSize closes them in reverse. The display size pair below is built the same way.
void DLCanvas::canvasWillChangeSize()
{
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

void DLCanvas::canvasSelectionWillChangeTo(const GraphicSet& selection)
{
    if (auto doc = document())
        doc->canvasWillChangeSelectionTo(self(), selection);
}

void DLCanvas::canvasSelectionDidChangeTo(const GraphicSet& selection)
{
    if (auto doc = document())
        doc->canvasDidChangeSelectionTo(self(), selection);
}

void DLCanvas::forceSelectionChange()
{
    // Announces the present selection as if it had just been set, with no store and no undo step.
    // setSelection cannot serve here, because it returns early for an equal selection.
    canvasSelectionWillChangeTo(m_selection);
    canvasSelectionDidChangeTo(m_selection);
}

void DLCanvas::graphicWillChange(const std::shared_ptr<DLGraphic>& graphic)
{
    // The canvas change encloses the graphic's change: it is opened first here and closed last in
    // graphicDidChange.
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
    // A frame's name can be a parameter of this canvas as a symbol.
    if (std::dynamic_pointer_cast<DLFrame>(graphic))
        invalidateSymbolCache();
}

// Adding, removing or reordering inside a group counts as a change of the canvas's structure, so
// the document need not know which group it was.
void DLCanvas::groupWillChangeContent(const std::shared_ptr<DLGroup>&)
{
    canvasWillChangeStructure();
}

void DLCanvas::groupDidChangeContent(const std::shared_ptr<DLGroup>&)
{
    canvasDidChangeStructure();
}

void DLCanvas::graphicWillChangeInterface(const std::shared_ptr<DLGraphic>&)
{
    canvasWillChangeInterface();
}

void DLCanvas::graphicDidChangeInterface(const std::shared_ptr<DLGraphic>&)
{
    canvasDidChangeInterface();
}

// Colours look different in another colour space although no stored value changes, so the whole
// content is announced as changed.
void DLCanvas::colorSpaceWillChange()
{
    canvasWillChangeEntireContent();
}

void DLCanvas::colorSpaceDidChange()
{
    canvasDidChangeEntireContent();
}

// ---- passes of the document ------------------------------------------------------------

// The graphics hear these through the root group, which passes them down.
void DLCanvas::libraryDidChangeValuesOfItems(const DLObjectSet<DLLibraryItem>& items)
{
    // The root group exists only from the middle of initWithDesk on, hence the test here and in
    // the passes below.
    if (m_rootGroup)
        m_rootGroup->libraryDidChangeValuesOfItems(items);
}
void DLCanvas::libraryDidChangeUsageOfItems(const DLObjectSet<DLLibraryItem>&) {}
void DLCanvas::libraryDidChangeKindOfVariables(const DLObjectSet<DLLibraryItem>&) {}
void DLCanvas::libraryDidChangeStructureOfClasses(const QStringList&) {}

void DLCanvas::symbolProvidersDidChange(const DLObjectSet<DLCanvas>& providers)
{
    if (m_rootGroup)
        m_rootGroup->symbolProvidersDidChange(providers);
}

void DLCanvas::updateDirtyAnchors()
{
    if (m_rootGroup)
        m_rootGroup->updateDirtyAnchors();
}

void DLCanvas::documentFinishedAllModelChanges()
{
    // Loops over a copy, because graphicHasPendingKeyChange inserts into the member set and a call
    // to it during a flush would disturb a loop over that set.
    const GraphicSet pending = m_graphicsWithPendingKeyChanges;
    for (const auto& graphic : pending)
        graphic->flushPendingKeyChanges();
    m_graphicsWithPendingKeyChanges.clear();
    // Runs after the flush, so the check sees graphics whose pending key changes have been dealt
    // with. It covers the graphics of the whole canvas, not just those that were pending.
    for (const auto& graphic : allGraphics())
        graphic->checkVariableConsistency();
}

void DLCanvas::updateRenderer()
{
    // Dropped now, made again when first asked for: a change end does not
    // snapshot canvases nobody draws.
    m_cachedRenderer.reset();
    m_thumbnail = platform::Bitmap();
    // thumbnail() tests this flag and not the bitmap, so without resetting it the emptied bitmap
    // would be returned from then on.
    m_hasThumbnail = false;
}

void DLCanvas::documentDidChangeCodeGenSetting()
{
    if (m_rootGroup)
        m_rootGroup->documentDidChangeCodeGenSetting();
}

void DLCanvas::didChangeSymbolProviderOldID(const DLSymbolProviderIDPtr& oldID, const DLSymbolProviderIDPtr& newID)
{
    // Lets the symbols among the graphics move from the old ID to the new one; otherwise renaming
    // a canvas would cut them off from it. This is the far end of what setName reports to the
    // document.
    if (m_rootGroup)
        m_rootGroup->didChangeSymbolProviderOldID(oldID, newID);
}
void DLCanvas::didAddSymbolProvider(const std::shared_ptr<DLCanvas>& provider)
{
    if (m_rootGroup)
        m_rootGroup->didAddSymbolProvider(provider);
}
void DLCanvas::didRemoveSymbolProvider(const std::shared_ptr<DLCanvas>& provider)
{
    if (m_rootGroup)
        m_rootGroup->didRemoveSymbolProvider(provider);
}

void DLCanvas::migrateFromVersion(qint64 version)
{
    // The bracket turns the many changes a migration may make to the graphics into one change for
    // the document.
    DLChangeBracket changes(document());
    if (m_rootGroup)
        m_rootGroup->migrateFromVersion(version);
}
