#include "codegen/targets/DLCodeSVG.h"

#include <functional>

#include "codegen/targets/DLCodeSVGWriters.h"
#include "foundation/BezierPathAdditions.h"
#include "foundation/DLGeometry.h"
#include "model/document/DLCanvas.h"
#include "model/document/DLDocument.h"
#include "model/graphics/DLBezier.h"
#include "model/graphics/DLGroup.h"
#include "model/graphics/DLOval.h"
#include "model/graphics/DLPathGraphic.h"
#include "model/graphics/DLPolygon.h"
#include "model/graphics/DLRoundedRectangle.h"
#include "model/graphics/DLSymbol.h"
#include "model/library/DLColor.h"
#include "model/library/DLGradient.h"
#include "model/library/DLImage.h"
#include "model/library/DLLibrary.h"
#include "model/library/DLShadow.h"
#include "platform/NumberFormat.h"
#include "render/DLCanvasClone.h"

#include <QSet>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <typeinfo>

DL_DEFINE_CLASS(DLCodeSVG)

// Named, not anonymous: unity batches share one anonymous namespace.
namespace svggenerator {

const QString kProductName = QStringLiteral("Drawlume");
// The product has no web address of its own yet; the comment names one only
// when there is one.
const QString kProductAddress;

QString fixedFinite(double value, int decimals)
{
    // Not-a-number and the infinities have no SVG form; they come only
    // from damaged documents, and 0 keeps the file readable.
    return platform::formatFixed(std::isfinite(value) ? value : 0.0, decimals);
}

bool isExactlyGroup(const DLGraphic& graphic)
{
    return typeid(graphic) == typeid(DLGroup);
}

DLCodeWarning::Objects affected(const platform::Object& object)
{
    DLCodeWarning::Objects objects;
    objects.insert(std::const_pointer_cast<platform::Object>(object.shared_from_this()));
    return objects;
}

} // namespace svggenerator

using namespace svggenerator;

DLCodeSVG::DLCodeSVG() = default;
DLCodeSVG::~DLCodeSVG() = default;

std::shared_ptr<DLCodeSVG> DLCodeSVG::codeForCanvas(const std::shared_ptr<DLCanvas>& canvas,
                                                    const Selection& selection,
                                                    const std::shared_ptr<DLLibrary>& library)
{
    auto code = std::make_shared<DLCodeSVG>();
    code->initWithCanvas(canvas, selection, library);
    return code;
}

void DLCodeSVG::initWithCanvas(const std::shared_ptr<DLCanvas>& canvas, const Selection&,
                               const std::shared_ptr<DLLibrary>& library)
{
    m_canvasIdentifier = canvas ? canvas->identifier() : QStringLiteral("(null)");
    std::shared_ptr<DLCanvas> working = canvas;
    std::shared_ptr<DLLibrary> workingLibrary = library;
    m_canvasClone.reset();
    GraphicList all = canvas ? canvas->allGraphics() : GraphicList();
    // The non-hidden graphics that are visible, in canvas order (a visible
    // graphic is never hidden), found in the walk that looks for symbols;
    // whether a graphic is a symbol is asked once per class.
    Selection selection;
    selection.reserve(all.size());
    //
    // A graphic is transitively visible when it is visible and its group is
    // transitively visible. The list holds a group's members one after
    // another, so the answer for the last group asked is kept: each graphic
    // then asks only itself, not its whole chain of groups.
    const auto selectVisible = [&selection](const GraphicList& graphics) {
        bool hasSymbol = false;
        ClassMemo<bool> symbolClasses;
        const DLGroup* lastGroup = nullptr;
        bool lastGroupVisible = false;
        for (const auto& graphic : graphics) {
            if (!graphic)
                continue;
            const bool symbol = symbolClasses.factOf(
                *graphic, [](const DLGraphic& g) { return dynamic_cast<const DLSymbol*>(&g) != nullptr; });
            hasSymbol = hasSymbol || symbol;
            if (!graphic->isVisible())
                continue;
            bool visible = true;
            if (const auto group = graphic->group()) {
                if (group.get() != lastGroup) {
                    lastGroup = group.get();
                    lastGroupVisible = group->isTransitivelyVisible();
                }
                visible = lastGroupVisible;
            }
            if (visible)
                selection.insert(graphic);
        }
        return hasSymbol;
    };
    if (canvas) {
        const bool hasSymbol = selectVisible(all);
        if (hasSymbol) {
            // Each symbol draws only inside its provider's area: its content
            // keeps that clip even where no shape's rectangle leaves it.
            m_canvasClone = DLCanvasClone::cloneOfCanvas(canvas, nullptr, platform::ValueDictionary(), true,
                                                         canvas->document(),
                                                         DLCanvasClone::SymbolClipping::ToProviderArea);
            if (m_canvasClone && m_canvasClone->canvas()) {
                working = m_canvasClone->canvas();
                workingLibrary = m_canvasClone->library();
                all = working->allGraphics();
                selection = Selection();
                selection.reserve(all.size());
                selectVisible(all);
            }
        }
    }
    // The base brings along what selected frames resize and selected groups
    // hold when they are not hidden; a graphic its visibility condition
    // hides stays out all the same.
    const Selection visible = selection;
    DLCode::initWithCanvasGraphics(working, std::move(selection), workingLibrary, all);
    if (m_selection.size() != visible.size()) {
        const auto invisible = [&visible](const GraphicPtr& graphic) { return !visible.contains(graphic); };
        Selection kept;
        kept.reserve(visible.size());
        for (const auto& graphic : m_selection)
            if (!invisible(graphic))
                kept.insert(graphic);
        m_selection = std::move(kept);
        for (GraphicList* list : {&m_graphics, &m_shapes, &m_frames})
            list->erase(std::remove_if(list->begin(), list->end(), invisible), list->end());
    }
    std::size_t slotCount = 16;
    while (slotCount < m_selection.size() * 2)
        slotCount *= 2;
    m_selectedSlots.assign(slotCount, nullptr);
    m_selectedShift = 64 - std::countr_zero(slotCount);
    for (const auto& graphic : m_selection) {
        std::size_t slot = selectedSlotOf(graphic.get());
        while (m_selectedSlots[slot] && m_selectedSlots[slot] != graphic.get())
            slot = (slot + 1) & (slotCount - 1);
        m_selectedSlots[slot] = graphic.get();
    }
    // The resources hold exactly the document and its images.
    m_resources = platform::ValueDictionary();
    m_requiresMediaQuery = false;
    m_placement.graphic = nullptr;
    m_rootOffset = {};
    if (working) {
        const platform::Point origin = working->origin();
        m_rootOffset = {origin.x, working->height() - origin.y};
        if (!std::isfinite(m_rootOffset.x) || !std::isfinite(m_rootOffset.y))
            m_rootOffset = {};
    }
}

QString DLCodeSVG::mainResource() const
{
    return QStringLiteral("%1.svg").arg(m_canvasIdentifier);
}

// ---------------------------------------------------------------- numbers

QString DLCodeSVG::prettyFloat2(double value)
{
    QString text;
    appendPrettyFloat2(text, value);
    return text;
}

void DLCodeSVG::appendPrettyFloat2(QString& out, double value)
{
    // Formatted in place: a document holds tens of thousands of numbers.
    // Room for the longest double written with two decimals.
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, std::isfinite(value) ? value : 0.0,
                                      std::chars_format::fixed, 2);
    if (result.ec != std::errc()) {
        out += fixedFinite(value, 2);
        return;
    }
    const char* end = result.ptr;
    if (end[-1] == '0') {
        --end;
        if (end[-1] == '0')
            end -= 2;
    }
    // A value that rounds to zero from below is written "0", not "-0".
    if (end - buffer == 2 && buffer[0] == '-' && buffer[1] == '0') {
        out += QLatin1Char('0');
        return;
    }
    out += QLatin1String(buffer, qsizetype(end - buffer));
}

QString DLCodeSVG::prettyFloat3(double value)
{
    QString text = fixedFinite(value, 3);
    if (text.endsWith(QLatin1String(".000")))
        text.chop(4);
    else if (text.endsWith(QLatin1String("00")))
        text.chop(2);
    else if (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text == QLatin1String("-0"))
        return QStringLiteral("0");
    return text;
}

// ---------------------------------------------------------------- identifiers

namespace {

// A graphic's or library item's own identifier, "(null)" for none.
template <typename Thing>
QString ownIdentifierOf(const Thing* thing)
{
    return thing ? thing->identifier() : QStringLiteral("(null)");
}

} // namespace

void DLCodeSVG::appendIdentifierOfThing(QString& out, const QString& ownIdentifier, bool escaped) const
{
    if (escaped) {
        // Escaping works character by character and the hyphen pairs with
        // nothing, so the parts are escaped one after the other.
        DLCodeSVGStyle::appendEscapedAttribute(out, m_canvasIdentifier);
        out += QLatin1Char('-');
        DLCodeSVGStyle::appendEscapedAttribute(out, ownIdentifier);
    } else {
        out += m_canvasIdentifier;
        out += QLatin1Char('-');
        out += ownIdentifier;
    }
}

QString DLCodeSVG::identifierOfThing(const DLGraphic* graphic) const
{
    const QString own = ownIdentifierOf(graphic);
    QString text;
    text.reserve(m_canvasIdentifier.size() + 1 + own.size());
    appendIdentifierOfThing(text, own, false);
    return text;
}

QString DLCodeSVG::identifierOfThing(const DLLibraryItem* item) const
{
    const QString own = ownIdentifierOf(item);
    QString text;
    text.reserve(m_canvasIdentifier.size() + 1 + own.size());
    appendIdentifierOfThing(text, own, false);
    return text;
}

void DLCodeSVG::appendEscapedIdentifierOfThing(QString& out, const DLGraphic* graphic) const
{
    appendIdentifierOfThing(out, ownIdentifierOf(graphic), true);
}

void DLCodeSVG::appendEscapedIdentifierOfThing(QString& out, const DLLibraryItem* item) const
{
    appendIdentifierOfThing(out, ownIdentifierOf(item), true);
}

QStringList DLCodeSVG::allIdentifiers() const
{
    QStringList identifiers;
    identifiers.reserve(qsizetype(m_identifiers.size()));
    for (const IdentifierSpan& span : m_identifiers)
        identifiers << identifierText(span).toString();
    return identifiers;
}

void DLCodeSVG::resetIdentifiers(qsizetype graphics)
{
    // A graphic's identifier each, and room for half as many again for the
    // definitions' (gradients, patterns, filters): usually not grown. A
    // shape can bring up to six definitions of its own, so when they
    // outnumber that room the table and the list grow by doubling.
    const std::size_t expected = std::size_t(graphics) + std::size_t(graphics) / 2 + 16;
    m_identifiers.clear();
    m_identifiers.reserve(expected);
    m_identifierText.resize(0);
    // The canvas's identifier, a hyphen and a graphic's identifier a graphic.
    m_identifierText.reserve(qsizetype(expected) * (m_canvasIdentifier.size() + 24));
    // At most half full, so a look-up ends after a probe or two.
    std::size_t slotCount = 16;
    while (slotCount < expected * 2)
        slotCount *= 2;
    m_identifierSlots.assign(slotCount, IdentifierSlot());
}

DLCodeSVG::IdentifierSpan DLCodeSVG::identifierSpanFrom(qsizetype start) const
{
    return {quint32(start), quint32(m_identifierText.size() - start)};
}

QStringView DLCodeSVG::identifierText(IdentifierSpan span) const
{
    return QStringView(m_identifierText).mid(span.start, span.length);
}

bool DLCodeSVG::commitIdentifier(IdentifierSpan span)
{
    if ((m_identifiers.size() + 1) * 2 > m_identifierSlots.size()) {
        // Grown to twice the room, every identifier put back in its slot.
        std::vector<IdentifierSlot> grown(std::max<std::size_t>(16, m_identifierSlots.size() * 2));
        const std::size_t mask = grown.size() - 1;
        for (const IdentifierSlot& slot : m_identifierSlots) {
            if (!slot.index)
                continue;
            std::size_t i = slot.hash & mask;
            while (grown[i].index)
                i = (i + 1) & mask;
            grown[i] = slot;
        }
        m_identifierSlots = std::move(grown);
    }
    const QStringView text = identifierText(span);
    // Seeded per process, as Qt's own hashes are: identifiers chosen to
    // share their low bits would otherwise make every insert walk one cluster.
    const quint32 hash = quint32(qHash(text, QHashSeed::globalSeed()));
    const std::size_t mask = m_identifierSlots.size() - 1;
    std::size_t i = hash & mask;
    for (; m_identifierSlots[i].index; i = (i + 1) & mask) {
        const IdentifierSlot& slot = m_identifierSlots[i];
        if (slot.hash == hash && identifierText(m_identifiers[slot.index - 1]) == text)
            return false;
    }
    m_identifiers.push_back(span);
    m_identifierSlots[i] = {quint32(m_identifiers.size()), hash};
    return true;
}

void DLCodeSVG::registerAppendedIdentifier(qsizetype start)
{
    if (!commitIdentifier(identifierSpanFrom(start)))
        m_identifierText.truncate(start);
}

void DLCodeSVG::registerIdentifier(const QString& identifier)
{
    const qsizetype start = m_identifierText.size();
    m_identifierText += identifier;
    registerAppendedIdentifier(start);
}

QString DLCodeSVG::definitionOfFill(const DLGraphic& shape)
{
    // Keyed by the shape's own identifier: every key carries the same
    // canvas prefix, so the prefixed text need not be built to look it up.
    const QString identifier = shape.identifier();
    const auto found = m_gradientsAndImages.constFind(identifier);
    if (found != m_gradientsAndImages.constEnd())
        return found.value();
    if (m_oneWalk)
        m_missedFills.insert(identifier);
    return QString();
}

void DLCodeSVG::registerDrawnIdentifierOfThing(const DLGraphic* graphic)
{
    // Written straight into the identifiers' buffer: no string of its own.
    const qsizetype start = m_identifierText.size();
    appendIdentifierOfThing(m_identifierText, ownIdentifierOf(graphic), false);
    // The definitions' identifiers come first, as the two walks give them:
    // in the one walk the drawing's wait (their text stays in the buffer).
    if (m_oneWalk)
        m_drawingIdentifiers.push_back(identifierSpanFrom(start));
    else
        registerAppendedIdentifier(start);
}

// ---------------------------------------------------------------- coordinates

const DLCodeSVG::Placement& DLCodeSVG::placementOf(const DLGraphic& graphic) const
{
    if (m_placement.graphic != &graphic) {
        m_placement.graphic = &graphic;
        m_placement.geometryInRootSpace = geometryIsInRootSpace(graphic);
        // Emptied, not dropped: the buffer serves graphic after graphic.
        m_placement.transform.resize(0);
        appendTransformTextOfGraphic(m_placement.transform, graphic);
    }
    return m_placement;
}

platform::Point DLCodeSVG::svgPointForGraphic(platform::Point point, const DLGraphic& graphic) const
{
    platform::Point svg{point.x, -point.y};
    if (placementOf(graphic).geometryInRootSpace) {
        svg.x += m_rootOffset.x;
        svg.y += m_rootOffset.y;
    }
    return svg;
}

QString DLCodeSVG::svgX(double x, const DLGraphic& graphic) const
{
    return prettyFloat2(svgPointForGraphic({x, 0}, graphic).x);
}

QString DLCodeSVG::svgY(double y, const DLGraphic& graphic) const
{
    return prettyFloat2(svgPointForGraphic({0, y}, graphic).y);
}

void DLCodeSVG::appendSvgX(QString& out, double x, const DLGraphic& graphic) const
{
    appendPrettyFloat2(out, svgPointForGraphic({x, 0}, graphic).x);
}

void DLCodeSVG::appendSvgY(QString& out, double y, const DLGraphic& graphic) const
{
    appendPrettyFloat2(out, svgPointForGraphic({0, y}, graphic).y);
}

platform::Rect DLCodeSVG::rectInOutermostSpace(const DLRectangularGraphic& graphic)
{
    // The walk up the hierarchy is read-only; it is declared without const.
    return const_cast<DLRectangularGraphic&>(graphic).rectInOutermostUntransformedGraphic_ShapeSpace();
}

// ---------------------------------------------------------------- generation

void DLCodeSVG::writeLine(QString& text, const QString& line) const
{
    if (line.isEmpty())
        return;
    text += indentString();
    text += line;
    text += QLatin1Char('\n');
}

template <class Write>
void DLCodeSVG::appendLine(QString& text, Write&& write)
{
    const qsizetype start = text.size();
    text += indentString();
    const qsizetype lineStart = text.size();
    write(text);
    if (text.size() == lineStart)
        text.truncate(start);
    else
        text += QLatin1Char('\n');
}

// The graphic's anchor lies in the root group's space: no enclosing group
// below the root carries a transformation of its own.
bool DLCodeSVG::anchorIsInRootSpace(const DLGraphic& graphic) const
{
    for (auto group = graphic.group(); group && !group->isRootGroup(); group = group->group())
        if (group->needsTransformation())
            return false;
    return true;
}

bool DLCodeSVG::geometryIsInRootSpace(const DLGraphic& graphic) const
{
    const auto* rectangular = rectangularOf(graphic);
    if (rectangular && rectangular->needsTransformation())
        return false;
    return anchorIsInRootSpace(graphic);
}

const DLRectangularGraphic* DLCodeSVG::rectangularOf(const DLGraphic& graphic) const
{
    return traitsOf(graphic).rectangular ? static_cast<const DLRectangularGraphic*>(&graphic) : nullptr;
}

DLCodeSVG::ItemTraits DLCodeSVG::traitsOfItem(const DLLibraryItem* item) const
{
    if (!item)
        return {};
    return m_itemTraits.factOf(*item, [](const DLLibraryItem& i) {
        ItemTraits traits;
        traits.color = dynamic_cast<const DLColor*>(&i) != nullptr;
        traits.gradient = dynamic_cast<const DLGradient*>(&i) != nullptr;
        traits.image = dynamic_cast<const DLImage*>(&i) != nullptr;
        traits.shadow = dynamic_cast<const DLShadow*>(&i) != nullptr;
        return traits;
    });
}

// Through the raw pointer: a shared pointer's cast would count a
// reference up and down for every shape.
const DLShadow* DLCodeSVG::shadowOf(const std::shared_ptr<DLLibraryItem>& item) const
{
    return traitsOfItem(item.get()).shadow ? static_cast<const DLShadow*>(item.get()) : nullptr;
}

const DLColor* DLCodeSVG::colorOf(const std::shared_ptr<DLLibraryItem>& item) const
{
    return traitsOfItem(item.get()).color ? static_cast<const DLColor*>(item.get()) : nullptr;
}

std::size_t DLCodeSVG::selectedSlotOf(const DLGraphic* graphic) const
{
    // The top bits of the address times an odd constant: every bit of the
    // address reaches them, the low ones that alignment leaves zero too.
    return std::size_t((std::uint64_t(quintptr(graphic)) * 0x9E3779B97F4A7C15ull) >> m_selectedShift);
}

bool DLCodeSVG::isSelected(const DLGraphic& graphic) const
{
    if (m_selectedSlots.empty())
        return false;
    const std::size_t mask = m_selectedSlots.size() - 1;
    for (std::size_t slot = selectedSlotOf(&graphic); m_selectedSlots[slot]; slot = (slot + 1) & mask)
        if (m_selectedSlots[slot] == &graphic)
            return true;
    return false;
}

DLCodeSVG::ClassTraits DLCodeSVG::traitsOf(const DLGraphic& graphic) const
{
    return m_classTraits.factOf(graphic, [](const DLGraphic& g) {
        ClassTraits traits;
        traits.exactlyGroup = isExactlyGroup(g);
        traits.pathGraphic = dynamic_cast<const DLPathGraphic*>(&g) != nullptr;
        traits.rectangular = dynamic_cast<const DLRectangularGraphic*>(&g) != nullptr;
        // In the order the writers are tried: a class that is two of these
        // takes the first.
        if (dynamic_cast<const DLRoundedRectangle*>(&g))
            traits.writer = Writer::Rect;
        else if (dynamic_cast<const DLOval*>(&g))
            traits.writer = Writer::Circle;
        else if (dynamic_cast<const DLBezier*>(&g))
            traits.writer = Writer::Bezier;
        else if (dynamic_cast<const DLPolygon*>(&g))
            traits.writer = Writer::Polygon;
        return traits;
    });
}

void DLCodeSVG::generate()
{
    // One walk writes the definitions and the drawing side by side, when
    // that gives what the two walks give; an attempt that meets what only
    // the two walks order rightly (warnings, shapes sharing an identifier)
    // is dropped for them.
    const platform::ValueDictionary resourcesBefore = m_resources;
    if (generateDocument(m_warnings.empty()))
        return;
    m_resources = resourcesBefore;
    m_warnings.clear();
    generateDocument(false);
}

bool DLCodeSVG::generateDocument(bool oneWalk)
{
    m_oneWalk = false;
    m_oneWalkFailed = false;
    m_missedFills.clear();
    m_drawingIdentifiers.clear();
    m_placement.graphic = nullptr;
    // Every drawn graphic registers its identifier: sized once for all.
    resetIdentifiers(qsizetype(m_selection.size()));
    m_gradientsAndImages.clear();
    m_usedShadows.clear();
    m_declaredShadowItems.clear();
    m_requiresMediaQuery = false;
    m_indentString.clear();
    if (!m_canvas)
        return true;

    const QString canvasIdentifier = DLCodeSVGStyle::escapedAttribute(m_canvasIdentifier);
    const auto& root = m_canvas->rootGroup();
    const bool declares = m_library && root
        && (!m_library->gradients().empty() || !m_library->shadows().empty() || !m_library->images().empty());
    const bool walksOnce = declares && oneWalk;
    const qsizetype graphics = qsizetype(m_selection.size());
    // Sized up front like the document: a text grown by doubling frees
    // block after block, and freeing a large block makes the allocator
    // sweep every small block freed before it.
    const qsizetype definitionsRoom = graphics * 64 + 1024;
    // Room for a typical element a graphic, so the document is not copied
    // again and again as it grows.
    const qsizetype drawingRoom = graphics * 320 + 1024;
    QString text;
    // The one walk writes the drawing before it knows the definitions that
    // go before it. The prologue is then written apart, and the document
    // keeps free room at its start for the prologue and the `defs` element,
    // put there once the walk is done: the drawing is never moved to make
    // way for them (unless they outgrow the room).
    QString prologue;
    QString& head = walksOnce ? prologue : text;
    if (walksOnce) {
        const qsizetype headRoom = definitionsRoom + 4096;
        text.reserve(headRoom + drawingRoom);
        // Erasing from the start only moves where the text begins, so the
        // erased characters stay free in front of it.
        text.resize(headRoom + 1);
        text.remove(0, headRoom);
        text.truncate(0);
    } else {
        text.reserve(drawingRoom);
    }
    writeLine(head, QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    writeLine(head, QStringLiteral("<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\" "
                                   "\"http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd\">"));
    writeLine(head, QStringLiteral("<svg version=\"1.1\" xmlns=\"http://www.w3.org/2000/svg\" "
                                   "xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"%1\" height=\"%2\"  "
                                   "xml:space=\"preserve\" id=\"%3\">")
                        .arg(prettyFloat2(m_canvas->width()), prettyFloat2(m_canvas->height()), canvasIdentifier));
    indent();
    writeLine(head, kProductAddress.isEmpty()
                        ? QStringLiteral("<!-- Generated by %1 -->").arg(kProductName)
                        : QStringLiteral("<!-- Generated by %1 - %2 -->").arg(kProductName, kProductAddress));

    QString definitions;
    const qsizetype drawingStart = text.size();
    if (walksOnce) {
        // The drawing goes after the prologue, the definitions beside it;
        // the `defs` element is put in between once both are written.
        m_oneWalk = true;
        indent();
        m_definitionsIndent = indentString();
        dedent();
        m_drawingIdentifiers.reserve(graphics);
        definitions.reserve(definitionsRoom);
        appendDrawingOfContentOfGroup(text, *root, &definitions);
        m_oneWalk = false;
        // Warnings of the definitions would have come before the drawing's.
        if (m_oneWalkFailed || !m_warnings.empty())
            return false;
        for (const IdentifierSpan& span : m_drawingIdentifiers)
            commitIdentifier(span);
        m_drawingIdentifiers.clear();
    } else if (declares) {
        indent();
        definitions = declarationOfDefinitionsInGroup(*root);
        dedent();
    }
    if (m_requiresMediaQuery || !definitions.isEmpty()) {
        QString block;
        block.reserve(definitions.size() + 1024);
        writeLine(block, QStringLiteral("<defs>"));
        indent();
        if (m_requiresMediaQuery)
            block += styleSheet();
        dedent();
        block += definitions;
        writeLine(block, QStringLiteral("</defs>"));
        text.insert(drawingStart, block);
    }
    if (walksOnce)
        text.prepend(prologue);
    if (root && !walksOnce)
        appendDrawingOfContentOfGroup(text, *root);
    dedent();
    writeLine(text, QStringLiteral("</svg>"));
    m_resources.insert(platform::Value(mainResource()), platform::Value(text));
    return true;
}

QString DLCodeSVG::styleSheet()
{
    QString text;
    writeLine(text, QStringLiteral("<style type=\"text/css\"><![CDATA["));
    indent();
    writeLine(text, QStringLiteral("@media all {"));
    indent();
    writeLine(text, QStringLiteral("image.highRes_resource {display:none}"));
    dedent();
    writeLine(text, QStringLiteral("}"));
    writeLine(text, QStringLiteral("@media only screen and (-webkit-min-device-pixel-ratio: 2),"));
    writeLine(text, QStringLiteral("       only screen and (min--moz-device-pixel-ratio: 2),"));
    writeLine(text, QStringLiteral("       only screen and (-o-min-device-pixel-ratio: 2/1),"));
    writeLine(text, QStringLiteral("       only screen and (min-device-pixel-ratio: 2),"));
    writeLine(text, QStringLiteral("       only screen and (min-resolution: 2dppx) {"));
    indent();
    writeLine(text, QStringLiteral("image.lowRes_resource  {display:none}"));
    writeLine(text, QStringLiteral("image.highRes_resource {display:inline}"));
    dedent();
    writeLine(text, QStringLiteral("}"));
    dedent();
    writeLine(text, QStringLiteral("]]></style>"));
    return text;
}

// ---------------------------------------------------------------- definitions

void DLCodeSVG::appendShadowFilter(QString& text, const std::shared_ptr<DLLibraryItem>& item, bool inner)
{
    const DLShadow* shadow = shadowOf(item);
    if (!shadow)
        return;
    // A shared shadow is met again and again: the item itself answers
    // before its identifier is built (items of one identifier still share
    // one filter through the identifiers).
    const quintptr declaredKey = quintptr(shadow) | quintptr(inner);
    if (m_declaredShadowItems.contains(declaredKey))
        return;
    m_declaredShadowItems.insert(declaredKey);
    const QString identifier = identifierOfThing(shadow) + (inner ? QStringLiteral("-inner") : QStringLiteral("-outer"));
    if (m_usedShadows.contains(identifier))
        return;
    text += inner ? declarationOfInnerShadow(*shadow) : declarationOfOuterShadow(*shadow);
}

QString DLCodeSVG::declarationOfDefinitionsInGroup(const DLGroup& group)
{
    QString text;
    appendDefinitionsInGroup(text, group);
    return text;
}

void DLCodeSVG::appendDefinitionsInGroup(QString& text, const DLGroup& group)
{
    for (const auto& item : group.shapesAndGroups()) {
        if (!item)
            continue;
        const ClassTraits traits = traitsOf(*item);
        if (traits.exactlyGroup) {
            const auto& subgroup = static_cast<const DLGroup&>(*item);
            appendShadowFilter(text, subgroup.shadow(), false);
            appendDefinitionsInGroup(text, subgroup);
            continue;
        }
        if (!traits.pathGraphic || !isSelected(*item))
            continue;
        appendDefinitionsOfShape(text, static_cast<const DLPathGraphic&>(*item));
    }
}

void DLCodeSVG::noteFillDefinition(const QString& shapeIdentifier, const QString& name)
{
    // In one walk a shape's fill is looked up right after its definition:
    // a second definition for the identifier, or one for an identifier a
    // shape before looked up in vain, would have been seen by the two walks.
    if (m_oneWalk && (m_gradientsAndImages.contains(shapeIdentifier) || m_missedFills.contains(shapeIdentifier)))
        m_oneWalkFailed = true;
    m_gradientsAndImages.insert(shapeIdentifier, name);
}

QString DLCodeSVG::fillDefinitionName(const DLLibraryItem* item, const QString& shapeIdentifier) const
{
    // "<canvas>-<item>-<shape>", built in one allocation.
    const QString own = ownIdentifierOf(item);
    QString text;
    text.reserve(m_canvasIdentifier.size() + own.size() + shapeIdentifier.size() + 2);
    appendIdentifierOfThing(text, own, false);
    text += QLatin1Char('-');
    text += shapeIdentifier;
    return text;
}

void DLCodeSVG::appendDefinitionsOfShape(QString& text, const DLPathGraphic& graphic)
{
    const DLPathGraphic* shape = &graphic;
    {
        const std::shared_ptr<DLLibraryItem> fillItem = shape->fill();
        const ItemTraits fill = traitsOfItem(fillItem.get());
        if (fill.gradient) {
            const QString shapeIdentifier = shape->identifier();
            const platform::Rect rect = rectInOutermostSpace(*shape);
            const auto* gradient = static_cast<const DLGradient*>(fillItem.get());
            const QString name = fillDefinitionName(gradient, shapeIdentifier);
            const platform::Point centre{rect.midX(), rect.midY()};
            const auto plus = [&](platform::Point p) { return platform::Point{p.x + centre.x, p.y + centre.y}; };
            bool declared = true;
            switch (shape->fillGradientType()) {
            case 2:
                appendTwoPointGradient(text, *gradient, name, plus(shape->fillGradientStartCenter()),
                                       plus(shape->fillGradientEndCenter()), *shape);
                break;
            case 1:
                text += declareRadialGradient(*gradient, name, plus(shape->fillGradientStartCenter()),
                                              shape->fillGradientStartRadius(), plus(shape->fillGradientEndCenter()),
                                              shape->fillGradientEndRadius(), *shape);
                break;
            case 0: {
                platform::Point leftMost, rightMost;
                const auto path = shape->drawingPathInOutermostUntransformedGraphicSpace();
                foundation::getLeftMostPoint(path.value_or(platform::BezierPath()), shape->fillGradientAngle(),
                                             &leftMost, &rightMost);
                appendTwoPointGradient(text, *gradient, name, leftMost, rightMost, *shape);
                break;
            }
            default:
                // A type no version writes: the shape is written unfilled.
                declared = false;
                break;
            }
            if (declared) {
                noteFillDefinition(shapeIdentifier, name);
                registerIdentifier(name);
            }
        } else if (fill.image) {
            const QString shapeIdentifier = shape->identifier();
            const platform::Rect rect = rectInOutermostSpace(*shape);
            const auto image = std::static_pointer_cast<DLImage>(fillItem);
            const QString name = fillDefinitionName(image.get(), shapeIdentifier);
            const double imageHeight = image->size().height;
            bool declared = true;
            switch (shape->fillPatternType()) {
            case 0:
                text += declarePatternOfSingleImage(image, name, shape->fillPatternOffsetX() + rect.origin.x,
                                                    shape->fillPatternOffsetY() + rect.origin.y + imageHeight,
                                                    shape->width(), shape->height(), *shape);
                break;
            case 1:
                text += declarePatternOfImage(image, name, shape->fillPatternOffsetX() + rect.origin.x,
                                              shape->fillPatternOffsetY() + rect.origin.y, *shape);
                break;
            case 2:
                text += declarePatternOfImage(image, name, shape->fillPatternOffsetX(), shape->fillPatternOffsetY(),
                                              *shape);
                break;
            default:
                declared = false;
                break;
            }
            if (declared) {
                noteFillDefinition(shapeIdentifier, name);
                registerIdentifier(name);
            }
        }
        appendShadowFilter(text, shape->fillOuterShadow(), false);
        appendShadowFilter(text, shape->strokeShadow(), false);
        appendShadowFilter(text, shape->fillInnerShadow(), true);
        appendShadowFilter(text, shape->textOuterShadow(), false);
        appendShadowFilter(text, shape->textInnerShadow(), true);
    }
}

void DLCodeSVG::appendTwoPointGradient(QString& text, const DLGradient& gradient, const QString& name,
                                       platform::Point start, platform::Point end, const DLGraphic& graphic)
{
    const platform::Point s = svgPointForGraphic(start, graphic);
    const platform::Point e = svgPointForGraphic(end, graphic);
    // Written in place, straight onto the definitions: every
    // gradient-filled shape declares one, and the element and its stops
    // built apart would each be a string of their own.
    appendLine(text, [&](QString& out) {
        out += QLatin1String("<linearGradient id=\"");
        DLCodeSVGStyle::appendEscapedAttribute(out, name);
        out += QLatin1String("\" x1=\"");
        appendPrettyFloat2(out, s.x);
        out += QLatin1String("\" y1=\"");
        appendPrettyFloat2(out, s.y);
        out += QLatin1String("\" x2=\"");
        appendPrettyFloat2(out, e.x);
        out += QLatin1String("\" y2=\"");
        appendPrettyFloat2(out, e.y);
        out += QLatin1String("\" gradientUnits=\"userSpaceOnUse\" >");
    });
    indent();
    appendGradientStops(text, gradient.nsGradient());
    dedent();
    writeLine(text, QStringLiteral("</linearGradient>"));
}

void DLCodeSVG::appendGradientStops(QString& text, const platform::Gradient& gradient)
{
    for (int i = 0; i < gradient.numberOfColorStops(); ++i) {
        platform::Color color = platform::Color::blackColor();
        double location = 1;
        gradient.getColor(&color, &location, i);
        double opacity = 1;
        appendLine(text, [&](QString& out) {
            out += QLatin1String("<stop offset=\"");
            appendPrettyFloat2(out, location);
            out += QLatin1String("\" stop-color=\"");
            DLCodeSVGColor::appendCodeForColor(out, color, *this, &opacity);
            out += QLatin1String("\" stop-opacity=\"");
            appendPrettyFloat2(out, opacity);
            out += QLatin1String("\" />");
        });
    }
}

QString DLCodeSVG::declareRadialGradient(const DLGradient& gradient, const QString& name, platform::Point startCenter,
                                         double startRadius, platform::Point endCenter, double endRadius,
                                         const DLPathGraphic& graphic)
{
    // The outer circle is the larger one (the end circle when both are equal).
    const bool startIsOuter = startRadius > endRadius;
    const double R = startIsOuter ? startRadius : endRadius;
    const double r = startIsOuter ? endRadius : startRadius;
    const platform::Point C = startIsOuter ? startCenter : endCenter;
    const platform::Point F = startIsOuter ? endCenter : startCenter;
    // The focal point is the apex of the cone through both circles. Equal
    // radii (0 included) have no apex: the gradient is then written as a
    // plain one from the outer circle's centre, its stops at their own
    // locations (a radius of 0 paints the last stop's colour, as SVG says).
    const bool hasApex = !DLNearlyEqual(R, r) && R > 0;
    platform::Point focal = C;
    if (hasApex) {
        const double k = R / (R - r);
        focal = {C.x + (F.x - C.x) * k, C.y + (F.y - C.y) * k};
        if (!std::isfinite(focal.x) || !std::isfinite(focal.y))
            focal = C;
    }
    if (std::hypot(C.x - F.x, C.y - F.y) + r > R)
        addWarningWithMessage(QStringLiteral("Gradient focal point out of containing circle will be moved into it."),
                              affected(graphic), true);
    const platform::Point c = svgPointForGraphic(C, graphic);
    const platform::Point f = svgPointForGraphic(focal, graphic);
    QString text;
    writeLine(text, QStringLiteral("<radialGradient id=\"%1\" cx=\"%2\" cy=\"%3\"  r=\"%4\" fx=\"%5\" fy=\"%6\" "
                                   "gradientUnits=\"userSpaceOnUse\" >")
                        .arg(DLCodeSVGStyle::escapedAttribute(name), prettyFloat2(c.x), prettyFloat2(c.y),
                             prettyFloat2(std::max(R, 0.0)), prettyFloat2(f.x), prettyFloat2(f.y)));
    indent();
    const platform::Gradient& platformGradient = gradient.nsGradient();
    const int count = platformGradient.numberOfColorStops();
    for (int i = 0; i < count; ++i) {
        platform::Color color = platform::Color::blackColor();
        double location = 1;
        platformGradient.getColor(&color, &location, startIsOuter ? count - 1 - i : i);
        if (startIsOuter)
            location = 1 - location;
        const double offset = hasApex ? location * (R - r) / R + r / R : location;
        double opacity = 1;
        const QString colorText = DLCodeSVGColor::codeForColor(color, *this, &opacity);
        writeLine(text, QStringLiteral("<stop offset=\"%1\" stop-color=\"%2\" stop-opacity=\"%3\" />")
                            .arg(prettyFloat3(offset), colorText, prettyFloat2(opacity)));
    }
    dedent();
    writeLine(text, QStringLiteral("</radialGradient>"));
    return text;
}

QString DLCodeSVG::declarePatternOfImage(const std::shared_ptr<DLImage>& image, const QString& name, double offsetX,
                                         double offsetY, const DLGraphic& graphic)
{
    const platform::Size size = image ? image->size() : platform::Size();
    const platform::Point origin =
        svgPointForGraphic({std::floor(offsetX + 0.5), std::ceil(offsetY - 0.5)}, graphic);
    QString text;
    writeLine(text, QStringLiteral("<pattern id=\"%1\" x=\"%2\" y=\"%3\" width=\"%4\" height=\"%5\" "
                                   "patternUnits=\"userSpaceOnUse\" viewBox=\"0 0 %6 %7\">")
                        .arg(DLCodeSVGStyle::escapedAttribute(name), prettyFloat2(origin.x), prettyFloat2(origin.y),
                             prettyFloat2(size.width), prettyFloat2(size.height), prettyFloat2(size.width),
                             prettyFloat2(size.height)));
    addToResourcesImage(image);
    indent();
    if (image)
        text += declareImage(*image);
    dedent();
    writeLine(text, QStringLiteral("</pattern>"));
    return text;
}

QString DLCodeSVG::declarePatternOfSingleImage(const std::shared_ptr<DLImage>& image, const QString& name,
                                               double offsetX, double offsetY, double graphicWidth,
                                               double graphicHeight, const DLGraphic& graphic)
{
    const platform::Point origin =
        svgPointForGraphic({std::floor(offsetX + 0.5), std::ceil(offsetY - 0.5)}, graphic);
    const QString width = prettyFloat2(2 * graphicWidth);
    const QString height = prettyFloat2(2 * graphicHeight);
    QString text;
    writeLine(text, QStringLiteral("<pattern id=\"%1\" x=\"%2\" y=\"%3\" width=\"%4\" height=\"%5\" "
                                   "patternUnits=\"userSpaceOnUse\" viewBox=\"0 0 %6 %7\">")
                        .arg(DLCodeSVGStyle::escapedAttribute(name), prettyFloat2(origin.x), prettyFloat2(origin.y),
                             width, height, width, height));
    addToResourcesImage(image);
    indent();
    if (image)
        text += declareImage(*image);
    dedent();
    writeLine(text, QStringLiteral("</pattern>"));
    return text;
}

QString DLCodeSVG::declareImage(const DLImage& image)
{
    const platform::Size size = image.size();
    QString text;
    writeLine(text, QStringLiteral("<image xlink:href=\"%1\" x=\"0\" y=\"0\" width=\"%2\" height=\"%3\" />")
                        .arg(DLCodeSVGStyle::escapedAttribute(urlForImage(image, 1, true)), prettyFloat2(size.width),
                             prettyFloat2(size.height)));
    if (image.hasImageWithScale(2)) {
        m_requiresMediaQuery = true;
        writeLine(text, QStringLiteral("<image xlink:href=\"%1\" x=\"0\" y=\"0\" width=\"%2\" height=\"%3\" "
                                       "class=\"highRes_resource\" />")
                            .arg(DLCodeSVGStyle::escapedAttribute(urlForImage(image, 2, true)),
                                 prettyFloat2(size.width), prettyFloat2(size.height)));
    }
    return text;
}

// A shadow's filter: registered under its identifier with the suffix,
// `primitives` (given the shadow, its colour and opacity) between the tags.
QString DLCodeSVG::shadowFilter(
    const DLShadow& shadow, const QString& suffix,
    const std::function<void(QString&, const platform::Shadow&, const QString&, double)>& primitives)
{
    const QString identifier = identifierOfThing(&shadow) + suffix;
    registerIdentifier(identifier);
    m_usedShadows.insert(identifier);
    const platform::Shadow& value = shadow.nsShadow();
    double opacity = 1;
    const QString color = DLCodeSVGColor::codeForColor(
        value.shadowColor().value_or(platform::Color::blackColor().colorWithAlphaComponent(1.0 / 3.0)), *this,
        &opacity);
    QString text;
    // The region in the user space of the element using the filter, which
    // a group's or a shape's transform moves away from the canvas: without
    // a region of its own it is the canvas's area grown by a tenth there,
    // and a moved shape falls out of it. This one holds the canvas's area
    // from any element a transform moves or turns within the canvas.
    // The shadow is laid over the graphic in sRGB, as ours and the other
    // targets' are: the filter default (linear light) lightens it.
    writeLine(text, QStringLiteral("<filter id=\"%1\" filterUnits=\"userSpaceOnUse\" x=\"-200%\" y=\"-200%\" "
                                   "width=\"500%\" height=\"500%\" color-interpolation-filters=\"sRGB\">")
                        .arg(DLCodeSVGStyle::escapedAttribute(identifier)));
    indent();
    primitives(text, value, color, opacity);
    dedent();
    writeLine(text, QStringLiteral("</filter>"));
    return text;
}

QString DLCodeSVG::declarationOfOuterShadow(const DLShadow& shadow)
{
    return shadowFilter(shadow, QStringLiteral("-outer"),
                        [this](QString& text, const platform::Shadow& value, const QString& color, double opacity) {
                            writeLine(text, QStringLiteral("<feGaussianBlur stdDeviation=\"%1\" />")
                                                .arg(prettyFloat2(value.shadowBlurRadius() / 2)));
                            writeLine(text, QStringLiteral("<feOffset dx=\"%1\" dy=\"%2\" result=\"blur\" />")
                                                .arg(prettyFloat2(value.shadowOffset().width),
                                                     prettyFloat2(-value.shadowOffset().height)));
                            writeLine(text, QStringLiteral("<feFlood flood-color=\"%1\" flood-opacity=\"%2\" />")
                                                .arg(color, prettyFloat2(opacity)));
                            writeLine(text, QStringLiteral("<feComposite in2=\"blur\" operator=\"in\" result=\"colorShadow\" />"));
                            writeLine(text, QStringLiteral("<feComposite in=\"SourceGraphic\" in2=\"colorShadow\" operator=\"over\" />"));
                        });
}

QString DLCodeSVG::declarationOfInnerShadow(const DLShadow& shadow)
{
    return shadowFilter(shadow, QStringLiteral("-inner"),
                        [this](QString& text, const platform::Shadow& value, const QString& color, double opacity) {
                            writeLine(text, QStringLiteral("<feGaussianBlur in=\"SourceAlpha\" stdDeviation=\"%1\" result=\"blur\"/>")
                                                .arg(prettyFloat2(value.shadowBlurRadius() / 2)));
                            writeLine(text, QStringLiteral("<feOffset dx=\"%1\" dy=\"%2\"/>")
                                                .arg(prettyFloat2(value.shadowOffset().width),
                                                     prettyFloat2(-value.shadowOffset().height)));
                            // Inside the graphic where the moved blur of it is
                            // not: its alpha times one less the blur's.
                            writeLine(text, QStringLiteral("<feComposite in2=\"SourceAlpha\" operator=\"arithmetic\" k1=\"-1\" k3=\"1\" "
                                                           "result=\"shadowDiff\"/>"));
                            writeLine(text, QStringLiteral("<feFlood flood-color=\"%1\" flood-opacity=\"%2\"/>")
                                                .arg(color, prettyFloat2(opacity)));
                            writeLine(text, QStringLiteral("<feComposite in2=\"shadowDiff\" operator=\"in\"/>"));
                            writeLine(text, QStringLiteral("<feComposite in2=\"SourceGraphic\" operator=\"over\"/>"));
                        });
}

// ---------------------------------------------------------------- drawing

QString DLCodeSVG::transformationParameterForGraphic(const DLGraphic& graphic) const
{
    return placementOf(graphic).transform;
}

void DLCodeSVG::appendTransformationParameterForGraphic(QString& out, const DLGraphic& graphic) const
{
    out += placementOf(graphic).transform;
}

void DLCodeSVG::appendTransformTextOfGraphic(QString& text, const DLGraphic& graphic) const
{
    const auto* rectangular = rectangularOf(graphic);
    if (!rectangular || !rectangular->needsTransformation())
        return;
    // The anchor in the space of the first enclosing transformed group (or
    // the root group), y negated for SVG.
    platform::Point anchor = rectangular->anchorInOutermostUntransformedGroup_ShapeSpace();
    anchor.y = -anchor.y;
    if (anchorIsInRootSpace(graphic)) {
        anchor.x += m_rootOffset.x;
        anchor.y += m_rootOffset.y;
    }
    // The parts, each after a blank but the first.
    text += QLatin1String(" transform=\"");
    const qsizetype partsStart = text.size();
    const auto startPart = [&](QLatin1StringView name) {
        if (text.size() > partsStart)
            text += QLatin1Char(' ');
        text += name;
    };
    if (!DLNearlyEqual(anchor.x, 0) || !DLNearlyEqual(anchor.y, 0)) {
        startPart(QLatin1String("translate("));
        appendPrettyFloat2(text, anchor.x);
        text += QLatin1String(", ");
        appendPrettyFloat2(text, anchor.y);
        text += QLatin1Char(')');
    }
    if (!DLNearlyEqual(rectangular->rotation(), 0)) {
        startPart(QLatin1String("rotate("));
        appendPrettyFloat2(text, -rectangular->rotation());
        text += QLatin1Char(')');
    }
    if (!DLNearlyEqual(rectangular->scaleX(), 1) || !DLNearlyEqual(rectangular->scaleY(), 1)) {
        startPart(QLatin1String("scale("));
        appendPrettyFloat2(text, rectangular->scaleX());
        text += QLatin1String(", ");
        appendPrettyFloat2(text, rectangular->scaleY());
        text += QLatin1Char(')');
    }
    text += QLatin1String("\" ");
}

QString DLCodeSVG::drawingOfContentOfGroup(const DLGroup& group)
{
    QString text;
    appendDrawingOfContentOfGroup(text, group);
    return text;
}

void DLCodeSVG::appendDrawingOfContentOfGroup(QString& text, const DLGroup& group, QString* definitions)
{
    // The definitions are written at their own depth, inside `defs`.
    const auto declare = [&](auto&& write) {
        std::swap(m_indentString, m_definitionsIndent);
        write();
        std::swap(m_indentString, m_definitionsIndent);
    };
    const bool writesGroup = !group.isRootGroup() && isSelected(group);
    const auto& clip = group.clip();
    if (writesGroup) {
        const QString identifier = identifierOfThing(&group);
        QString tag = QStringLiteral("<g id=\"%1\"").arg(DLCodeSVGStyle::escapedAttribute(identifier));
        if (clip)
            tag += QStringLiteral(" clip-path=\"url(#%1)\"")
                       .arg(DLCodeSVGStyle::escapedAttribute(identifierOfThing(clip.get())));
        if (group.alpha() != 1)
            tag += QStringLiteral(" opacity=\"%1\"").arg(prettyFloat2(group.alpha()));
        const qint64 blendMode = group.blendMode();
        QString style;
        if (blendMode != 0) {
            if (const auto name = DLCodeSVGStyle::CSSNameForBlendMode(blendMode))
                style = QStringLiteral("mix-blend-mode: %1;").arg(*name);
            else
                addWarningWithMessage(QStringLiteral("Cannot export %1 blend mode to SVG")
                                          .arg(DLCodeSVGStyle::displayNameForBlendMode(blendMode)),
                                      affected(group), true);
        }
        // A group is drawn as a picture of its own when it fades, blends or
        // casts a shadow (the opacity, blend mode and filter isolate it
        // here too), and also when its members blend: they mix with each
        // other, not with what lies under the group.
        if (group.isIsolated() && group.alpha() == 1 && blendMode == 0 && !shadowOf(group.shadow())) {
            if (!style.isEmpty())
                style += QLatin1Char(' ');
            style += QStringLiteral("isolation: isolate;");
        }
        if (!style.isEmpty())
            tag += QStringLiteral(" style=\"%1\"").arg(style);
        if (const auto shadow = shadowOf(group.shadow()))
            tag += QStringLiteral(" filter=\"url(#%1-outer)\"")
                       .arg(DLCodeSVGStyle::escapedAttribute(identifierOfThing(shadow)));
        // Clear leaves nothing of the group to see.
        if (blendMode == 16)
            tag += QStringLiteral(" display=\"none\"");
        tag += transformationParameterForGraphic(group) + QLatin1Char('>');
        writeLine(text, tag);
        registerDrawnIdentifierOfThing(&group);
        indent();
        if (clip)
            text += declarationOfGroupClip(group);
    }
    for (const auto& item : group.shapesAndGroups()) {
        if (!item)
            continue;
        const ClassTraits traits = traitsOf(*item);
        if (traits.exactlyGroup) {
            const auto& subgroup = static_cast<const DLGroup&>(*item);
            if (definitions)
                declare([&] { appendShadowFilter(*definitions, subgroup.shadow(), false); });
            appendDrawingOfContentOfGroup(text, subgroup, definitions);
            continue;
        }
        const bool selected = isSelected(*item);
        if (definitions && selected && traits.pathGraphic)
            declare([&] { appendDefinitionsOfShape(*definitions, static_cast<const DLPathGraphic&>(*item)); });
        if (!selected || item == clip)
            continue;
        if (traits.pathGraphic)
            writeShape(text, static_cast<const DLPathGraphic&>(*item));
        registerDrawnIdentifierOfThing(item.get());
    }
    if (writesGroup) {
        dedent();
        writeLine(text, QStringLiteral("</g>"));
    }
}

void DLCodeSVG::writeShape(QString& text, const DLPathGraphic& shape)
{
    const DLShadow* fillOuter = shadowOf(shape.fillOuterShadow());
    const bool hasFill = shape.hasFill();
    // The element's filter carries the inner shadow; a wrapping group the
    // outer one. Fill shadows belong to a fill only.
    const bool both = fillOuter && hasFill && shadowOf(shape.fillInnerShadow());
    const auto writeWrapped = [&](int type) {
        if (both) {
            appendLine(text, [&](QString& out) {
                out += QLatin1String("<g filter=\"url(#");
                appendEscapedIdentifierOfThing(out, fillOuter);
                out += QLatin1String("-outer)\">");
            });
            indent();
        }
        appendLine(text, [&](QString& out) { appendDeclarationsOfGraphic(out, shape, type); });
        if (both) {
            dedent();
            appendLine(text, [](QString& out) { out += QLatin1String("</g>"); });
        }
    };
    if (hasFill && shape.hasStroke()
        && (fillOuter || shadowOf(shape.fillInnerShadow()) || shadowOf(shape.strokeShadow()))) {
        // Fill and stroke cast their own shadows.
        writeWrapped(FillOnly);
        appendLine(text, [&](QString& out) { appendDeclarationsOfGraphic(out, shape, StrokeOnly); });
    } else {
        writeWrapped(FillAndStroke);
    }
    // The text once, over both passes and outside the fill's shadow group:
    // it has shadows of its own.
    appendLine(text, [&](QString& out) { DLCodeSVGText::appendText(out, shape, *this); });
}

QString DLCodeSVG::declarationOfGroupClip(const DLGroup& group)
{
    const auto& clip = group.clip();
    if (!clip)
        return QString();
    const QString identifier = identifierOfThing(clip.get());
    QString text;
    writeLine(text, QStringLiteral("<clipPath id=\"%1\">").arg(DLCodeSVGStyle::escapedAttribute(identifier)));
    registerDrawnIdentifierOfThing(clip.get());
    indent();
    appendLine(text, [&](QString& out) { appendDeclarationsOfGraphic(out, *clip, ClipGeometry); });
    dedent();
    writeLine(text, QStringLiteral("</clipPath>"));
    return text;
}

QString DLCodeSVG::declarationsOfGraphic(const DLGraphic& graphic, int type)
{
    QString text;
    appendDeclarationsOfGraphic(text, graphic, type);
    return text;
}

void DLCodeSVG::appendDeclarationsOfGraphic(QString& out, const DLGraphic& graphic, int type)
{
    const ClassTraits traits = traitsOf(graphic);
    if (type == Text) {
        if (traits.pathGraphic)
            DLCodeSVGText::appendText(out, static_cast<const DLPathGraphic&>(graphic), *this);
        return;
    }
    switch (traits.writer) {
    case Writer::Rect:
        DLCodeSVGRect::appendRect(out, static_cast<const DLRoundedRectangle&>(graphic), type, *this);
        break;
    case Writer::Circle:
        DLCodeSVGCircle::appendCircle(out, static_cast<const DLOval&>(graphic), type, *this);
        break;
    case Writer::Bezier:
        DLCodeSVGPath::appendBezier(out, static_cast<const DLBezier&>(graphic), type, *this);
        break;
    case Writer::Polygon:
        DLCodeSVGPolygon::appendPolygon(out, static_cast<const DLPolygon&>(graphic), type, *this);
        break;
    case Writer::None:
        break;
    }
}

void installSVGTargetFactories(DLCodeTargetFactories& factories)
{
    factories.svg = [](const auto& canvas, const auto& selection, const auto& library) {
        return std::shared_ptr<DLCode>(DLCodeSVG::codeForCanvas(canvas, selection, library));
    };
}
