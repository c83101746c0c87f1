/*
 * Copies a symbol's geometry, its provider's program and its parameter values into fields, then
 * paints from those fields. initWithGraphic fills them and stops early when the symbol, its
 * provider or the hook's answer is lacking; m_hasSymbolProvider records whether an answer came.
 * renderInRect prepares transform, alpha and blend mode, then hands over to drawProvider or fills
 * the placeholder, and miniThumbnail takes the same path through a scaled context. The two
 * functions at the end read the symbol itself and turn library objects into the interpreter's
 * forms.
 */
#include "render/DLSymbolRenderer.h"

#include "Quillbox/QBX/QBXInterpret.h"
#include "model/document/DLCanvas.h"
#include "model/document/DLDocument.h"
#include "foundation/DLGeometry.h"
#include "model/graphics/DLSymbol.h"
#include "platform/Assert.h"
#include "platform/Context.h"
#include "render/DLDocumentRenderer.h"
#include "Quillbox/QBX/QBXStackItem.h"
#include "model/library/DLColor.h"
#include "model/library/DLGradient.h"
#include "model/library/DLImage.h"
#include "model/library/DLShadow.h"
#include "model/library/DLSymbolParameter.h"
#include "platform/ArchivedObjects.h"

#include <cmath>

DL_DEFINE_CLASS(DLSymbolRenderer)

using platform::Context;
using platform::Rect;
using platform::Value;

namespace {

DLSymbolRenderer::ProviderDrawingHook& installedHook()
{
    // A function-local static is built on first use, so a hook can be installed even while other
    // static objects are still being initialised.
    static DLSymbolRenderer::ProviderDrawingHook hook;
    return hook;
}

} // namespace

DLSymbolRenderer::ProviderDrawingHook DLSymbolRenderer::setProviderDrawingHook(ProviderDrawingHook hook)
{
    // The old hook is handed back so that a caller can put it in place again later.
    return std::exchange(installedHook(), std::move(hook));
}

std::optional<DLSymbolProviderDrawing> DLSymbolRenderer::providerDrawing(const DLCanvas& provider,
                                                                         const DLSymbol* symbol)
{
    const auto& hook = installedHook();
    // The test is needed because calling an empty std::function throws.
    return hook ? hook(provider, symbol) : std::nullopt;
}

platform::ValueDictionary DLSymbolRenderer::parameterValuesForSymbolProvider(const DLSymbolProviderDrawing& drawing)
{
    platform::ValueDictionary values;
    for (const auto& [identifier, value] : drawing.parameterValues) {
        // A null value is skipped rather than inserted, so the program sees the parameter as
        // missing from the dictionary.
        if (value.isNull()) {
            platform::logLine(QStringLiteral("Current value of parameter %1 is nil!").arg(identifier));
            continue;
        }
        values.insert(platform::Value(identifier), value);
    }
    return values;
}

void DLSymbolRenderer::initWithGraphic(DLGraphic& graphic)
{
    DLGraphicRenderer::initWithGraphic(graphic);
    // For a graphic of another class the geometry stays at zero and m_hasSymbolProvider stays
    // false.
    auto* symbol = dynamic_cast<DLSymbol*>(&graphic);
    if (!symbol)
        return;
    m_x = symbol->x();
    m_y = symbol->y();
    m_width = symbol->width();
    m_height = symbol->height();
    if (auto document = symbol->document()) {
        m_isIOS7 = document->isIOS7();
        m_documentRenderer = document->renderer();
    }
    const auto provider = symbol->symbolProvider();
    if (!provider)
        return;
    // A provider whose program cannot be had draws the placeholder as a
    // missing one does.
    const auto drawing = providerDrawing(*provider, symbol);
    if (!drawing)
        return;
    // Set only once the hook has answered, because renderInRect trusts this flag to mean that the
    // bytecode and sizes below are filled in.
    m_hasSymbolProvider = true;
    m_symbolProviderKey = provider->symbolProviderID() ? provider->symbolProviderID()->key() : QString();
    m_symbolProviderIsFlipped = provider->isFlipped();
    m_symbolProviderHasSymbolFrame = drawing->hasSymbolFrame;
    // This size is the divisor for scaling in drawProvider. The canvas size stands in when the
    // hook names none.
    m_symbolProviderSize = drawing->symbolSize.value_or(provider->size());
    const platform::Point origin = provider->origin();
    // A flipped provider measures its origin from the opposite edge: with a height of 200 and an
    // origin y of 30, the stored y is 170.
    m_symbolProviderOrigin = m_symbolProviderIsFlipped ? platform::Point{origin.x, provider->height() - origin.y}
                                                       : origin;
    m_parameterValues = parameterValuesForSymbolProvider(*drawing);
    m_symbolFrameParameterIdentifier = drawing->symbolFrameParameterIdentifier;
    m_symbolBytecode = drawing->bytecode;
}

void DLSymbolRenderer::renderInRect(const Rect& rect, double displayScale) const
{
    if (!meetsRect(rect) || !drawingPathInShape() || drawingPathInShape()->isEmpty())
        return;
    Context* context = Context::current();
    if (!context)
        return;
    // The matching restore at the end also undoes the clip and the transforms that drawProvider
    // leaves behind, including when it returns early.
    context->saveGState();
    context->concatCTM(groupFromShapeTransform());
    // The layer makes alpha and blend mode act on the finished symbol as one picture. Without it,
    // overlapping shapes inside the symbol would show through each other.
    const bool layer = !hasNeutralAlphaAndBlendMode();
    if (layer) {
        applyAlphaAndBlendMode(*context);
        context->beginTransparencyLayer();
    }
    if (m_hasSymbolProvider) {
        drawProvider(*context, displayScale);
    } else {
        context->setFillColor(platform::Color::orangeColor().colorWithAlphaComponent(0.1));
        context->fillPath(*drawingPathInShape());
    }
    if (layer)
        context->endTransparencyLayer();
    context->restoreGState();
}

void DLSymbolRenderer::drawProvider(Context& context, double displayScale) const
{
    // The clip comes first, while the outline's coordinates still match the context; the
    // transforms below would move it.
    context.clipToPath(*drawingPathInShape());
    context.translateCTM(m_x, m_y);
    if (m_symbolProviderIsFlipped) {
        // Together these two steps mirror the drawing within the instance's height: a local y of 0
        // lands on m_y + m_height, and a local y of m_height lands on m_y.
        context.scaleCTM(1, -1);
        context.translateCTM(0, -m_height);
    }
    double factor = 1;
    if (!m_symbolProviderHasSymbolFrame) {
        const double sx = m_width / m_symbolProviderSize.width;
        const double sy = m_height / m_symbolProviderSize.height;
        context.scaleCTM(sx, sy);
        // One number for a scale that may differ by axis, the root mean square of both: 2 and 2
        // give 2, while 1 and 3 give about 2.24. It only adjusts the display scale passed to the
        // interpreter.
        factor = std::hypot(sx, sy) / M_SQRT2;
    }
    context.translateCTM(m_symbolProviderOrigin.x, m_symbolProviderOrigin.y);
    // A copy, because the method is const and the frame is shifted for this one run only.
    platform::ValueDictionary values = m_parameterValues;
    if (m_symbolProviderHasSymbolFrame) {
        const Rect frame = values.value(platform::Value(m_symbolFrameParameterIdentifier)).toRect();
        // The context has just been moved by the origin, so the frame is moved back by the same
        // amount and ends up where the instance's rect is. With an origin of (10, 20), a frame at
        // (0, 0) is passed as (-10, -20).
        values.insert(platform::Value(m_symbolFrameParameterIdentifier),
                      platform::Value(frame.offsetBy(-m_symbolProviderOrigin.x, -m_symbolProviderOrigin.y)));
    }
    // A provider that (in a damaged file) draws itself somewhere inside
    // draws nothing there.
    DLDocumentRenderer::DrawingSymbolScope drawing(m_symbolProviderKey);
    // The factor is not finite when a provider side of zero was divided by, for example 50 / 0.
    if (!drawing.entered() || !std::isfinite(factor))
        return;
    QBXInterpret(m_symbolBytecode, context, platform::ColorSpace::SRGB, values, displayScale * factor,
                 m_symbolProviderIsFlipped, m_documentRenderer.get(), m_isIOS7);
}

std::shared_ptr<platform::Image> DLSymbolRenderer::miniThumbnail() const
{
    return thumbnailImage([this](Context& context) {
        if (!DLNearlyEqual(alpha(), 1))
            context.setAlpha(alpha());
        // The longer side is fitted to 16 units. An instance of 32 by 16 gets k = 0.5 and is drawn
        // 16 by 8, with 4 units left free above and below; zero for both sides gives an infinite k
        // and draws nothing.
        const double k = 16 / std::max(m_width, m_height);
        if (!std::isfinite(k) || k <= 0)
            return;
        context.translateCTM((16 - m_width * k) * 0.5, (16 - m_height * k) * 0.5);
        context.scaleCTM(k, k);
        // Cancels the transform that renderInRect is about to apply, so the thumbnail shows the
        // shape upright in its own coordinates.
        context.concatCTM(groupFromShapeTransform().inverted());
        context.translateCTM(-m_x, -m_y);
        renderInRect(drawingRectInCanvasSpace(), k);
    });
}

// The case numbers select the library class expected in the value. If the value holds another
// class, the answer is null and parameterValuesForDrawing leaves the parameter out.
platform::Value DLSymbolRenderer::currentValueOfParameterAsCGObject(const DLSymbol& symbol, const DLSymbolParameter& parameter)
{
    const Value value = symbol.currentValueOfParameter(parameter);
    switch (parameter.type()) {
    case 5:
        if (auto color = value.objectAs<DLColor>())
            return Value(std::make_shared<platform::ColorObject>(color->nsColor()));
        return Value();
    case 6:
        if (auto gradient = value.objectAs<DLGradient>())
            return Value(std::make_shared<QBXGradientObject>(
                std::make_shared<const platform::Gradient>(gradient->nsGradient())));
        return Value();
    case 7:
        if (auto shadow = value.objectAs<DLShadow>()) {
            const platform::Shadow s = shadow->nsShadow();
            return DLDocumentRenderer::shadowMap(&s);
        }
        return Value();
    case 8:
        if (auto image = value.objectAs<DLImage>()) {
            const auto c = symbol.canvas();
            const double scale = c ? c->displayScale() : 1.0;
            const auto best = image->bestAvailableNSImageWithScale(scale, true);
            const double density = image->scaleOfBestAvailableImageWithScale(scale);
            std::shared_ptr<platform::Image> first;
            if (best && best->isValid())
                first = platform::Image::imageWithBitmap(best->representations().front().bitmap, 1);
            // The dictionary is returned even when no valid bitmap was found; its cgImage entry is
            // then null, but the parameter itself still counts as having a value. A density of
            // zero or less is replaced by the canvas's display scale.
            return Value(platform::ValueDictionary{
                {Value(QStringLiteral("cgImage")), first ? Value(std::make_shared<platform::ImageObject>(first)) : Value()},
                {Value(QStringLiteral("pixelDensity")), Value(density > 0 ? density : scale)}});
        }
        return Value();
    default: return value;
    }
}

// Asks the symbol for each value itself, whereas parameterValuesForSymbolProvider filters pairs
// that the hook has already gathered.
platform::ValueDictionary DLSymbolRenderer::parameterValuesForDrawing(const DLSymbol& symbol)
{
    platform::ValueDictionary values;
    for (const auto& parameter : symbol.providerParameters()) {
        const Value value = currentValueOfParameterAsCGObject(symbol, *parameter);
        if (value.isNull()) {
            platform::logLine(QStringLiteral("Current value of parameter %1 is nil!").arg(parameter->identifier()));
            continue;
        }
        values.insert(Value(parameter->identifier()), value);
    }
    return values;
}
