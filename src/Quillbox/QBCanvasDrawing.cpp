// A portable canvas drawing itself through the interpreter, and answering
// the interpreter as its host.

#include "Quillbox/QBCanvas.h"
#include "Quillbox/QBGradient.h"
#include "Quillbox/QBShadow.h"
#include "Quillbox/QBX/QBXStackItem.h"

#include "platform/ArchivedObjects.h"
#include "platform/Context.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>

#include <cmath>
#include <limits>
#include <vector>

using platform::Value;
using platform::ValueDictionary;

namespace {

// The canvases drawing on this thread, outermost first: a canvas asked to
// draw again inside its own drawing (only a damaged file's symbols can
// cycle) draws nothing there instead of recursing without end.
thread_local std::vector<const QBCanvas*> tl_canvasesBeingDrawn;

// Marks a canvas as being drawn for as long as the scope lives; the destructor undoes the mark on
// every way out. Scopes must nest, because each one pops the last entry.
class DrawingScope {
public:
    explicit DrawingScope(const QBCanvas* canvas) { tl_canvasesBeingDrawn.push_back(canvas); }
    ~DrawingScope() { tl_canvasesBeingDrawn.pop_back(); }
    DrawingScope(const DrawingScope&) = delete;
    DrawingScope& operator=(const DrawingScope&) = delete;
};

bool isBeingDrawn(const QBCanvas* canvas)
{
    for (const QBCanvas* c : tl_canvasesBeingDrawn)
        if (c == canvas)
            return true;
    return false;
}

bool isUsableScale(double scale) { return scale > 0 && std::isfinite(scale); }

} // namespace

// ---- drawing ----------------------------------------------------------------------------------

bool QBCanvas::drawContentsWithArguments(const ValueDictionary& overrides)
{
    // Infinity fails isUsableScale, so the scale is derived from the context; the null context
    // stands for the current one.
    return drawContentsInContext(nullptr, overrides, std::numeric_limits<double>::infinity());
}

// Places the content, gathers the arguments and runs the program. Gives false without a context.
// Otherwise the result is true when the program says so or when an external item or argument fails
// the PDF check, so true does not prove that anything was drawn.
bool QBCanvas::drawContentsInContext(platform::Context* context, const ValueDictionary& overrides, double scale)
{
    if (!context)
        context = currentContext();
    if (!context)
        return false;
    context->saveGState();
    if (!isUsableScale(scale))
        scale = defaultScaleForContext(*context);
    transformContextBeforeDrawingContent(*context);
    // The scale must be settled by now, because it decides which representation of an image
    // argument is passed.
    const ValueDictionary arguments = QBXArgumentsWithOverrides(overrides, scale);
    const bool result = drawQBXInContext(*context, scale, arguments);
    context->restoreGState();
    return result || !areExternalItemsCompatibleWithPDF() || !areArgumentsCompatibleWithPDF(overrides);
}

// Runs the program with this canvas as its host, so requests for named colours, images and symbols
// come back to the lookup methods below during the run. No origin or axis transform is applied
// here: drawContentsInContext does that beforehand, while a symbol draws in the context as its
// caller left it.
bool QBCanvas::drawQBXInContext(platform::Context& context, double scale, const ValueDictionary& arguments)
{
    // Tested before the scope is made, since the scope itself marks this canvas and the test would
    // then hold on each call.
    if (!m_bytecode || isBeingDrawn(this))
        return false;
    DrawingScope scope(this);
    context.saveGState();
    const quint64 result = m_bytecode->runInContext(context, QBColor::CGColorSpace(), arguments, scale,
                                                    m_isVerticalAxisDownwards, this, shouldDrawVelmoraCornerRadius());
    context.restoreGState();
    return result & 1;
}

void QBCanvas::drawBackgroundInContext(platform::Context* context)
{
    if (!context)
        context = currentContext();
    if (!context)
        return;
    context->saveGState();
    context->setFillColor(m_backgroundColor ? m_backgroundColor->CGColor() : QBColor::clear()->CGColor());
    context->fillRect(platform::Rect(0, 0, m_size->width(), m_size->height()));
    if (m_shouldDrawBackgroundImage && m_backgroundImage) {
        transformContextBeforeDrawingBackgroundImage(*context);
        const platform::Bitmap image = m_backgroundImage->CGImage();
        if (!image.isNull())
            context->drawImage(image, platform::Rect(0, 0, m_backgroundImage->size()->width(),
                                                     m_backgroundImage->size()->height()));
    }
    context->restoreGState();
}

// Renders into a new bitmap, or gives a null one when the size is unusable or the bitmap or its
// context cannot be made. Without a screen the default scale is 0, so a call that also lacks a
// usable scale ends in a null bitmap.
platform::Bitmap QBCanvas::drawImageWithArguments(const ValueDictionary& overrides, double scale,
                                                  bool includeBackground)
{
    if (!isUsableScale(scale))
        scale = defaultScreenScale();
    // Part pixels are cut off: a width of 10.5 at scale 1.5 is 15.75 and gives 15 pixels.
    const double width = std::trunc(m_size->width() * scale);
    const double height = std::trunc(m_size->height() * scale);
    // The negated test refuses NaN as well. With both sides at least 1, the product limit bounds
    // each side too, which the conversions to int rely on.
    if (!(width >= 1 && height >= 1) || width * height > kMaximumPixelCount)
        return platform::Bitmap();
    platform::Bitmap bitmap(int(width), int(height), true);
    if (bitmap.isNull())
        return bitmap;
    bitmap.fill(0);
    bitmap.setColorSpace(QBColor::CGColorSpace());
    auto context = platform::Context::bitmapContext(bitmap);
    if (!context)
        return platform::Bitmap();
    context->scaleCTM(scale, scale);
    if (includeBackground)
        drawBackgroundInContext(context.get());
    drawContentsInContext(context.get(), overrides, scale);
    context->finish();
    return bitmap;
}

platform::Context* QBCanvas::currentContext() { return platform::Context::current(); }

double QBCanvas::defaultScaleForContext(platform::Context& context)
{
    // The absolute value makes a flipped axis count like an upright one. A matrix that scales by 4
    // on a screen of ratio 2 gives 2.
    const double height = std::abs(context.ctm().transformSize(platform::Size(1, 1)).height);
    const double quotient = height / defaultScreenScale();
    // Without a screen the division by 0 gives infinity or NaN, and the scale falls back to 1, as
    // it does for a matrix that flattens the height to 0.
    return quotient > 0 && std::isfinite(quotient) ? quotient : 1;
}

double QBCanvas::defaultScreenScale()
{
    // Asking for the primary screen needs a QGuiApplication, so a process with a plain
    // QCoreApplication, or none, gets 0.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            return screen->devicePixelRatio();
    return 0;
}

void QBCanvas::transformContextBeforeDrawingContent(platform::Context& context) const
{
    // The flip comes first, so the translation is measured along the flipped axis and y is
    // negated. With origin (10, 20) the content's (0, 0) lands on (10, 20) in both branches, while
    // (5, 5) lands on (15, 15) when flipped and (15, 25) when not.
    if (m_isVerticalAxisDownwards) {
        context.scaleCTM(1, -1);
        context.translateCTM(m_origin->x(), -m_origin->y());
    } else {
        context.translateCTM(m_origin->x(), m_origin->y());
    }
}

void QBCanvas::transformContextBeforeDrawingBackgroundImage(platform::Context& context) const
{
    context.translateCTM(m_backgroundImageOffset->x(), m_backgroundImageOffset->y());
}

// ---- arguments and PDF checks -------------------------------------------------------------

std::optional<Value> QBCanvas::QBXValueOf(const Value& value)
{
    // Numbers and strings are passed as they are, and the portable types convert themselves. Other
    // values give nullopt, and the caller then leaves the argument out.
    if (value.isNumber() || value.type() == Value::Type::String)
        return value;
    if (auto c = value.objectAs<QBColor>())
        return c->QBXValue();
    if (auto g = value.objectAs<QBGradient>())
        return g->QBXValue();
    if (auto s = value.objectAs<QBShadow>())
        return s->QBXValue();
    if (auto i = value.objectAs<QBImage>())
        return i->QBXValue();
    if (auto p = value.objectAs<QBPoint>())
        return p->QBXValue();
    if (auto s = value.objectAs<QBSize>())
        return s->QBXValue();
    if (auto r = value.objectAs<QBRect>())
        return r->QBXValue();
    return std::nullopt;
}

namespace {

// Whether the override is of the class the argument's value is archived as.
bool isOfArgumentClass(const Value& override, const Value& argument)
{
    if (argument.isNumber())
        return override.isNumber();
    if (argument.type() == Value::Type::String)
        return override.type() == Value::Type::String;
    // An override may be of a subclass of the argument's class, but not of an unrelated one.
    const platform::ObjectPtr a = argument.toObject();
    const platform::ObjectPtr o = override.toObject();
    return a && o && o->classInfo().isSubclassOf(a->classInfo());
}

} // namespace

ValueDictionary QBCanvas::QBXArgumentsWithOverrides(const ValueDictionary& overrides, double imageScale) const
{
    ValueDictionary out;
    for (const auto& argument : m_arguments) {
        const Value key(argument->identifier());
        if (overrides.contains(key)) {
            const Value override = overrides.value(key);
            if (isOfArgumentClass(override, argument->value()))
                if (auto value = QBXValueOf(override))
                    out.insert(key, *value);
            // A refused override is simply left out; the argument's stored value is not inserted
            // instead, even for an image.
            continue;
        }
        // Of the arguments without an override only images are passed, since their best
        // representation depends on the scale of this drawing.
        if (auto image = argument->value().objectAs<QBImage>())
            out.insert(key, image->QBXValueForScale(image->bestScaleForScale(imageScale)));
    }
    return out;
}

bool QBCanvas::isValueCompatibleWithPDF(const Value& value)
{
    if (auto gradient = value.objectAs<QBGradient>()) {
        // Each colour must be present with an alpha of exactly 1; 0.999 fails.
        for (const auto& color : gradient->colors())
            if (!color || color->alpha() != 1)
                return false;
        return true;
    }
    // A gradient given in the interpreter's own form cannot be checked.
    return !value.objectAs<QBXGradientObject>();
}

bool QBCanvas::areExternalItemsCompatibleWithPDF() const
{
    for (const auto& item : m_externalItems)
        if (item->type() == 229 && !isValueCompatibleWithPDF(item->value()))
            return false;
    return true;
}

bool QBCanvas::areArgumentsCompatibleWithPDF(const ValueDictionary& overrides) const
{
    for (const auto& argument : m_arguments) {
        const Value key(argument->identifier());
        // An override is checked in place of the stored value, so an opaque one lets a canvas pass
        // whose own gradient is translucent.
        if (!isValueCompatibleWithPDF(overrides.contains(key) ? overrides.value(key) : argument->value()))
            return false;
    }
    return true;
}

// ---- the program's host ---------------------------------------------------------------------

namespace {

// Finds the first item that has both the name and a value of type T. Items of another type are
// passed over, so a colour and an image may share a name.
template <class T>
std::shared_ptr<T> externalValue(const QBItemArray& items, const QString& name)
{
    for (const auto& item : items)
        if (auto value = item->value().objectAs<T>())
            if (item->identifier() == name)
                return value;
    return nullptr;
}

} // namespace

// An unknown name gives a fully transparent colour instead of null. The gradient, shadow and image
// lookups fall back to clear values in the same way.
std::shared_ptr<const platform::Color> QBCanvas::colorWithName(const QString& name)
{
    const auto color = externalValue<QBColor>(m_externalItems, name);
    return std::make_shared<const platform::Color>((color ? color : QBColor::clear())->CGColor());
}

std::shared_ptr<const platform::Gradient> QBCanvas::gradientWithName(const QString& name)
{
    const auto gradient = externalValue<QBGradient>(m_externalItems, name);
    return (gradient ? gradient : QBGradient::clear())->CGGradient();
}

Value QBCanvas::shadowWithName(const QString& name)
{
    const auto shadow = externalValue<QBShadow>(m_externalItems, name);
    return (shadow ? shadow : QBShadow::clear())->QBXValue();
}

QBImagePtr QBCanvas::imageWithName(const QString& name) const
{
    const auto image = externalValue<QBImage>(m_externalItems, name);
    return image ? image : QBImage::clearPixel();
}

double QBCanvas::pixelDensityOfImageWithName(const QString& name, double displayScale)
{
    return imageWithName(name)->bestScaleForScale(displayScale);
}

platform::Bitmap QBCanvas::imageWithName(const QString& name, platform::Context&, bool, double displayScale,
                                         platform::ColorSpace)
{
    const QBImagePtr image = imageWithName(name);
    // Picks the scale by the same rule as pixelDensityOfImageWithName, so the density reported
    // there fits the bitmap given here.
    return image->CGImageForScale(image->bestScaleForScale(displayScale));
}

std::shared_ptr<QBCanvas> QBCanvas::symbolWithName(const QString& name) const
{
    for (const auto& link : m_symbols)
        if (auto symbol = link.canvas(); symbol && symbol->identifier() == name)
            return symbol;
    return nullptr;
}

quint64 QBCanvas::drawSymbolWithIdentifier(const QString& identifier, platform::Context& context,
                                           platform::ColorSpace, const ValueDictionary& parameters,
                                           double displayScale, bool)
{
    // Only the part after the last dot is looked up, so "Kit.Icons.Star" and "Star" find the same
    // symbol.
    const qsizetype dot = identifier.lastIndexOf(QLatin1Char('.'));
    const auto symbol = symbolWithName(dot < 0 ? identifier : identifier.mid(dot + 1));
    // The parameters reach the symbol's program without passing through QBXArgumentsWithOverrides,
    // so they must already be in the interpreter's form. A symbol that is missing or already being
    // drawn gives 0.
    return symbol ? symbol->drawQBXInContext(context, displayScale, parameters) : 0;
}
