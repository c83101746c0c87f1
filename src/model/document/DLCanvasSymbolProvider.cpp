// A canvas as a symbol provider: its parameters, natural size, origin,
// compiled program, thumbnail and the providers it draws through its own
// symbols, each cached until the canvas changes.

#include "model/document/DLCanvas.h"
#include "model/document/DLDocument.h"
#include "model/document/DLDocumentServices.h"
#include "expressions/DLLimit.h"
#include "model/graphics/DLFrame.h"
#include "model/graphics/DLGroup.h"
#include "model/graphics/DLSymbol.h"
#include "model/graphics/DLFrameParameterRect.h"
#include "model/library/DLLibrary.h"
#include "model/library/DLLibraryItem.h"
#include "model/library/DLSymbolParameter.h"
#include "model/library/DLVariable.h"
#include "platform/Assert.h"
#include "platform/Bitmap.h"
#include "platform/Context.h"
#include "artwork/DLLooksmith.h"

#include <cmath>
#include <limits>

using platform::Point;
using platform::Rect;
using platform::Size;
using platform::Value;

namespace {

constexpr double kNoUpperLimit = std::numeric_limits<double>::infinity();

using Expressions = DLGraphicAttribute::PropertyExpressions;

// Builds the key of one number of a compound parameter: base "b" and suffix "width" give
// "b__width". Attributes, limits and defaults are matched by these strings, so all of them have to
// be built here.
QString component(const QString& base, const char* suffix)
{
    return base + QStringLiteral("__") + QLatin1String(suffix);
}

// The seven attributes of a rectangle-like parameter: the whole, its size
// and origin, and the four numbers.
DLGraphicAttributeList rectangleAttributes(const QString& b, const QString& n)
{
    // The three compound attributes carry expressions that split one value into component keys,
    // with %@ as the placeholder for that value. The last four attributes are the components
    // themselves. Setting the size, for example, touches only the width and height keys.
    const QString x = component(b, "x"), y = component(b, "y"), w = component(b, "width"),
                  h = component(b, "height");
    const QString pctX = QStringLiteral("%@.x"), pctY = QStringLiteral("%@.y"), pctW = QStringLiteral("%@.width"),
                  pctH = QStringLiteral("%@.height");
    return {
        DLGraphicAttribute::graphicAttributeWithName(b, n, 10, Expressions{{x, pctX}, {y, pctY}, {w, pctW}, {h, pctH}}),
        DLGraphicAttribute::graphicAttributeWithName(component(b, "size"), n + QStringLiteral(" Size"), 11,
                                                     Expressions{{w, pctW}, {h, pctH}}),
        DLGraphicAttribute::graphicAttributeWithName(component(b, "origin"), n + QStringLiteral(" Origin"), 9,
                                                     Expressions{{x, pctX}, {y, pctY}}),
        DLGraphicAttribute::graphicAttributeWithName(x, n + QStringLiteral(" X"), 2),
        DLGraphicAttribute::graphicAttributeWithName(y, n + QStringLiteral(" Y"), 2),
        DLGraphicAttribute::graphicAttributeWithName(w, n + QStringLiteral(" Width"), 2),
        DLGraphicAttribute::graphicAttributeWithName(h, n + QStringLiteral(" Height"), 2),
    };
}

// Fills the same four keys that rectangleAttributes names. There is no entry for the whole
// rectangle, because its attribute is expressed through the components.
void fillRectangleDefaults(DLSymbolParameter::DefaultValues& defaults, const QString& b, const Rect& r)
{
    defaults.insert(component(b, "x"), Value(r.origin.x));
    defaults.insert(component(b, "y"), Value(r.origin.y));
    defaults.insert(component(b, "width"), Value(r.size.width));
    defaults.insert(component(b, "height"), Value(r.size.height));
}

// Translates a frame, a variable or a library item into a symbol parameter. The identifier and
// default value describe the object as a whole, while attributes, limits and default entries are
// keyed by the base name made from the identifier. An object of another type yields a parameter
// with these left empty.
std::shared_ptr<DLSymbolParameter> parameterForObject(const platform::ObjectPtr& object, bool isSymbolFrame,
                                                      const DLLimitPtr& sizeLimit)
{
    DLGraphicAttributeList attributes;
    DLSymbolParameter::Limits limits;
    DLSymbolParameter::DefaultValues defaults;
    Value defaultValue;
    QString identifier;
    if (auto frame = std::dynamic_pointer_cast<DLFrame>(object)) {
        identifier = frame->identifier();
        const QString b = DLSymbolParameter::baseName(identifier);
        attributes = rectangleAttributes(b, frame->name());
        // The frame is offered unlimited room, so the answer gives its own smallest size, which
        // becomes the lower limit of width and height. The shared sizeLimit is not used for
        // frames.
        const Size minimal = frame->minimalValidSizeForProposedRect(Rect(0, 0, kNoUpperLimit, kNoUpperLimit), false, false);
        limits = {{component(b, "x"), DLLimit::limitReal()},
                  {component(b, "y"), DLLimit::limitReal()},
                  {component(b, "width"), DLLimit::limitWithMin(minimal.width, kNoUpperLimit)},
                  {component(b, "height"), DLLimit::limitWithMin(minimal.height, kNoUpperLimit)}};
        const Rect r = DLFrameParameterRect(*frame);
        fillRectangleDefaults(defaults, b, r);
        defaultValue = Value(r);
    } else if (auto variable = std::dynamic_pointer_cast<DLVariable>(object)) {
        identifier = variable->identifier();
        const QString b = DLSymbolParameter::baseName(identifier);
        const QString n = variable->name();
        const Value value = variable->value();
        defaultValue = value;
        const int type = variable->type();
        switch (variable->kind()) {
        case DLVariable::KindNumber:
        case DLVariable::KindFraction:
        case DLVariable::KindAngle: {
            const bool fraction = variable->kind() == DLVariable::KindFraction;
            // A plain number passes 0 here, while fractions and angles pass their own kind along
            // with the type.
            const qint64 kind = variable->kind() == DLVariable::KindNumber ? 0 : variable->kind();
            attributes = {DLGraphicAttribute::graphicAttributeWithName(b, n, type, kind, Expressions{{b, QStringLiteral("%@")}})};
            // A fraction is held between 0 and 1; numbers and angles may take any real value.
            limits = {{b, fraction ? DLLimit::limitWithMin(0, 1) : DLLimit::limitReal()}};
            defaults.insert(b, value);
            break;
        }
        // Text and conditions are one value under the base name, with no components and no limits
        // to enforce.
        case DLVariable::KindText:
        case DLVariable::KindCondition:
            attributes = {DLGraphicAttribute::graphicAttributeWithName(b, n, type, Expressions{{b, QStringLiteral("%@")}})};
            defaults.insert(b, value);
            break;
        // A point has no entry under its base name in limits or defaults, only under its x and y
        // keys. The first attribute maps the whole point onto these two.
        case DLVariable::KindPoint: {
            const QString x = component(b, "x"), y = component(b, "y");
            attributes = {DLGraphicAttribute::graphicAttributeWithName(
                              b, n, 9, Expressions{{x, QStringLiteral("%@.x")}, {y, QStringLiteral("%@.y")}}),
                          DLGraphicAttribute::graphicAttributeWithName(x, n + QStringLiteral(" X"), 2),
                          DLGraphicAttribute::graphicAttributeWithName(y, n + QStringLiteral(" Y"), 2)};
            limits = {{x, DLLimit::limitReal()}, {y, DLLimit::limitReal()}};
            const Point p = value.toPoint();
            defaults.insert(x, Value(p.x));
            defaults.insert(y, Value(p.y));
            break;
        }
        case DLVariable::KindSize: {
            const QString w = component(b, "width"), h = component(b, "height");
            attributes = {DLGraphicAttribute::graphicAttributeWithName(
                              b, n, 11, Expressions{{w, QStringLiteral("%@.width")}, {h, QStringLiteral("%@.height")}}),
                          DLGraphicAttribute::graphicAttributeWithName(w, n + QStringLiteral(" Width"), 2),
                          DLGraphicAttribute::graphicAttributeWithName(h, n + QStringLiteral(" Height"), 2)};
            // Both sides share the limit made by symbolParameters, which starts at 1, so a size
            // parameter cannot shrink to nothing.
            limits = {{w, sizeLimit}, {h, sizeLimit}};
            const Size s = value.toSize();
            defaults.insert(w, Value(s.width));
            defaults.insert(h, Value(s.height));
            break;
        }
        case DLVariable::KindRectangle:
            attributes = rectangleAttributes(b, n);
            limits = {{component(b, "x"), DLLimit::limitReal()},
                      {component(b, "y"), DLLimit::limitReal()},
                      {component(b, "width"), sizeLimit},
                      {component(b, "height"), sizeLimit}};
            // A variable without a value falls back to a default-constructed rectangle, so the
            // four component defaults are still present.
            fillRectangleDefaults(defaults, b, value.isNull() ? Rect() : value.toRect());
            break;
        default:
            // An unknown kind is logged and does not stop the work: the parameter is still made,
            // with its identifier and default value but without attributes or limits.
            platform::logLine(QStringLiteral("ASSERT FAILED: Invalid variable kind for symbol parameter."));
            break;
        }
    } else if (auto item = std::dynamic_pointer_cast<DLLibraryItem>(object)) {
        identifier = item->identifier();
        const QString b = DLSymbolParameter::baseName(identifier);
        attributes = {DLGraphicAttribute::graphicAttributeWithName(b, item->name(), item->type(),
                                                                   Expressions{{b, QStringLiteral("%@")}})};
        // The library item itself is the value, both as the entry under the base name and as the
        // default of the whole parameter.
        defaults.insert(b, Value(item));
        defaultValue = Value(item);
    }
    return DLSymbolParameter::symbolParameterWithIdentifier(identifier, object, attributes, limits, defaultValue,
                                                           defaults, isSymbolFrame);
}

} // namespace

DLSymbolProviderIDPtr DLCanvas::symbolProviderID() const
{
    // The identifier is what makes a canvas addressable as a provider; without one there is no ID,
    // even if the canvas has a name.
    if (m_identifier.isEmpty())
        return nullptr;
    return DLSymbolProviderID::symbolProviderIDWithIdentifier(m_identifier, m_name);
}

std::shared_ptr<DLGraphic> DLCanvas::symbolFrameForParameters(const std::vector<platform::ObjectPtr>& objects)
{
    // The symbol frame exists only when it is unambiguous. One frame among the objects is
    // returned; with none, or with two or more, the result is null and the symbol is measured by
    // the canvas instead.
    std::shared_ptr<DLGraphic> found;
    int count = 0;
    for (const auto& object : objects)
        if (auto frame = std::dynamic_pointer_cast<DLFrame>(object)) {
            found = frame;
            ++count;
        }
    return count == 1 ? found : nullptr;
}

const DLSymbolProvider::ParameterList& DLCanvas::symbolParameters()
{
    // Built on first use from the graphics that are not hidden, in the order parametersForGraphics
    // gives. The returned reference points into the cache, so it must not be kept across
    // invalidateSymbolCache.
    if (!m_cachedSymbolParameters) {
        const auto objects = parametersForGraphics(allNonHiddenGraphics(), false);
        const auto symbolFrame = symbolFrameForParameters(objects);
        const DLLimitPtr sizeLimit = DLLimit::limitWithMin(1.0, kNoUpperLimit);
        ParameterList parameters;
        // The check for a frame comes first because without a symbol frame the comparison would be
        // against null.
        for (const auto& object : objects)
            parameters.push_back(parameterForObject(object, symbolFrame && object == symbolFrame, sizeLimit));
        m_cachedSymbolParameters = std::move(parameters);
    }
    return *m_cachedSymbolParameters;
}

std::shared_ptr<DLSymbolParameter> DLCanvas::symbolFrameParameter()
{
    // Looks through the cached parameters, building them if needed. At most one is marked as the
    // symbol frame, so the first match is the answer.
    for (const auto& parameter : symbolParameters())
        if (parameter->isSymbolFrame())
            return parameter;
    return nullptr;
}

// The symbol is as large as its single frame, taken from that parameter's default rectangle, or as
// large as the whole canvas when there is no such frame. A frame parameter without a default value
// gives a default-constructed size.
Size DLCanvas::symbolSize()
{
    if (const auto frame = symbolFrameParameter())
        return frame->defaultValue().isNull() ? Size() : frame->defaultValue().toRect().size;
    return size();
}

Point DLCanvas::originConsideringFlipness() const
{
    const Point o = origin();
    // On a flipped canvas y is measured from the opposite edge: with height 100 and origin y 30
    // the result is 70, while x stays as it is.
    return m_isFlipped ? Point{o.x, height() - o.y} : o;
}

// Compiles the graphics that are not hidden and keeps the program until invalidateSymbolCache
// drops it. A null result is not remembered as such, so the next call compiles again.
std::shared_ptr<QBXBytecode> DLCanvas::symbolBytecode()
{
    if (!m_cachedSymbolBytecode) {
        GraphicSet graphics;
        for (const auto& graphic : allNonHiddenGraphics())
            graphics.insert(graphic);
        m_cachedSymbolBytecode = DLDocumentServices::shared().symbolBytecodeOfCanvas(self(), graphics);
    }
    return m_cachedSymbolBytecode;
}

quint64 DLCanvas::drawSymbolWithParameterValues(const platform::ValueDictionary& values, platform::Context& context,
                                                double displayScale, bool flipped)
{
    const auto program = symbolBytecode();
    // Without a program nothing is drawn and the result is 0.
    if (!program)
        return 0;
    return DLDocumentServices::shared().drawSymbolBytecode(*this, *program, values, context, displayScale, flipped);
}

// Draws the symbol once into a 40 by 25 image and keeps it until dropSymbolContentCaches.
// invalidateSymbolCache does not touch this cache, so a change that alters the look of the symbol
// needs the other call as well.
std::shared_ptr<platform::Image> DLCanvas::symbolThumbnail()
{
    if (m_cachedSymbolThumbnail)
        return m_cachedSymbolThumbnail;
    const Size s = symbolSize();
    // The scale fits both sides and never enlarges, because 1.0 takes part in the minimum. A
    // symbol of 80 by 100 gives the smallest of 0.5, 0.25 and 1, so it is drawn 20 by 25.
    const double k = std::min({40 / s.width, 25 / s.height, 1.0});
    // The same rule picks the frame here as in symbolParameters, so the shift applied below
    // belongs to the frame that symbolSize measured.
    const auto frame = std::dynamic_pointer_cast<DLRectangularGraphic>(
        symbolFrameForParameters(parametersForGraphics(allNonHiddenGraphics(), false)));
    m_cachedSymbolThumbnail = DLLooksmith::imageDrawnBy({40, 25}, [&] {
        platform::Context* context = platform::Context::current();
        // A scale that is not finite or not positive cannot be drawn with. The image then stays
        // without content but is still cached.
        if (!context || !std::isfinite(k) || k <= 0)
            return;
        context->saveGState();
        // Centres the scaled symbol, and must come before the scaling so that the offset counts in
        // thumbnail units. For 80 by 100 at 0.25 it is 10 across and 0 down. From the scaling on,
        // coordinates are those of the symbol.
        context->translateCTM((40 - k * s.width) / 2, (25 - k * s.height) / 2);
        context->scaleCTM(k, k);
        const Rect bounds(0, 0, s.width, s.height);
        context->clipToRect(bounds);
        const auto bg = m_backgroundColor.srgbComponents();
        // A pure white background is not painted; the area keeps what the new image started with.
        if (!(bg.red == 1 && bg.green == 1 && bg.blue == 1)) {
            context->setFillColor(m_backgroundColor);
            context->fillRect(bounds);
        }
        if (m_backgroundImage && m_useBackgroundImage && m_backgroundImage->isValid()) {
            const auto& representation = m_backgroundImage->representations().front();
            context->drawImage(representation.bitmap, Rect(m_backgroundOffsetX, m_backgroundOffsetY,
                                                             m_backgroundImage->size().width,
                                                             m_backgroundImage->size().height));
        }
        // Together the two steps map y to height - y. They follow the background so that the
        // colour and image are drawn unflipped and only the symbol's own graphics are affected.
        if (m_isFlipped) {
            context->translateCTM(0, s.height);
            context->scaleCTM(1, -1);
        }
        // With a single frame the drawing is shifted by the frame's anchor, because the size is
        // then that of the frame. Otherwise the canvas origin is used, to go with the canvas size.
        if (frame)
            context->translateCTM(-frame->anchorX(), m_isFlipped ? frame->anchorY() : -frame->anchorY());
        else
            context->translateCTM(origin().x, originConsideringFlipness().y);
        // No parameter values are handed over, so the thumbnail shows the symbol without any
        // changes made by a particular use of it.
        drawSymbolWithParameterValues({}, *context, 1.0, m_isFlipped);
        context->restoreGState();
    });
    return m_cachedSymbolThumbnail;
}

// Collects the canvases drawn by this canvas's own symbols, one level deep. Hidden symbols count,
// since allGraphics does not filter, and symbols without a provider are left out. A provider used
// several times appears once.
const DLObjectSet<DLCanvas>& DLCanvas::directSymbolProviders() const
{
    if (!m_cachedDirectSymbolProviders) {
        DLObjectSet<DLCanvas> providers;
        for (const auto& graphic : allGraphics())
            if (auto symbol = std::dynamic_pointer_cast<DLSymbol>(graphic))
                if (auto provider = symbol->symbolProvider())
                    providers.insert(provider);
        m_cachedDirectSymbolProviders = std::move(providers);
    }
    return *m_cachedDirectSymbolProviders;
}

DLObjectSet<DLCanvas> DLCanvas::usedSymbolProviders() const
{
    // The closure is walked over each canvas's own cached direct providers,
    // so a change deep in a chain is seen by every canvas above it; a
    // visited set ends the cycles damaged files may contain.
    DLObjectSet<DLCanvas> visited;
    std::vector<const DLCanvas*> work{this};
    while (!work.empty()) {
        // Entries are taken from the back, and the order does not matter because the result is a
        // set. A canvas is queued only when it is new to visited, which bounds the work by the
        // number of canvases reached.
        const DLCanvas* canvas = work.back();
        work.pop_back();
        for (const auto& provider : canvas->directSymbolProviders())
            if (visited.insert(provider))
                work.push_back(provider.get());
    }
    // A cycle can bring this canvas into the set. If A draws B, B draws C and C draws A, the walk
    // collects B, C and A, and the result for A is B and C.
    visited.remove(this);
    return visited;
}

// These two caches depend on what is drawn rather than on the parameters or the program, which
// invalidateSymbolCache resets. References from directSymbolProviders end here.
void DLCanvas::dropSymbolContentCaches()
{
    m_cachedSymbolThumbnail.reset();
    m_cachedDirectSymbolProviders.reset();
}

void DLCanvas::invalidateSymbolCache()
{
    // The document hears of the change while the old program and parameters are still in place,
    // and again once both are gone. Anything that asks for them after the reset gets newly built
    // ones. A canvas without a document just drops its caches.
    if (auto doc = document())
        doc->canvasWillInvalidateSymbolCache(self());
    m_cachedSymbolBytecode.reset();
    m_cachedSymbolParameters.reset();
    if (auto doc = document())
        doc->canvasDidInvalidateSymbolCache(self());
}

void DLCanvas::didChangeSymbolProviderOldParameterIdentifier(const QString& oldIdentifier,
                                                             const QString& newIdentifier)
{
    // The canvas keeps no reference to the identifier here and passes the renaming on to its root
    // group; without one there is nothing to update.
    if (m_rootGroup)
        m_rootGroup->didChangeSymbolProviderOldParameterIdentifier(oldIdentifier, newIdentifier);
}

