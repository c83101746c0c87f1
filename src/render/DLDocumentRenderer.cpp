/*
 * Gathers a document's library values and symbol programs into hash tables, then answers the
 * bytecode interpreter's lookups by name from them. Drawing a symbol runs its program with this
 * object as the context again, so a program that uses another symbol comes back through the same
 * method. A per-thread list of keys stops that recursion when a key comes round again. The tables
 * are filled while the renderer is being made and only read by the lookups.
 */
#include "render/DLDocumentRenderer.h"

#include "Quillbox/QBX/QBXInterpret.h"
#include "model/document/DLCanvas.h"
#include "model/document/DLDocument.h"
#include "model/library/DLColor.h"
#include "model/library/DLGradient.h"
#include "model/library/DLImage.h"
#include "model/library/DLLibrary.h"
#include "model/library/DLShadow.h"
#include "platform/ArchivedObjects.h"
#include "platform/Bitmap.h"
#include "render/DLSymbolRenderer.h"

#include <algorithm>

DL_DEFINE_CLASS(DLDocumentRenderer)

using platform::Value;

std::shared_ptr<DLDocumentRenderer> DLDocumentRenderer::rendererWithDocument(const std::shared_ptr<DLDocument>& document)
{
    return rendererWithDocument(document, nullptr);
}

std::shared_ptr<DLDocumentRenderer> DLDocumentRenderer::rendererWithDocument(const std::shared_ptr<DLDocument>& document,
                                                                             const DLObjectSet<DLCanvas>* canvases)
{
    auto renderer = std::make_shared<DLDocumentRenderer>();
    // A renderer without a document is still usable: its tables are empty, so colours and
    // gradients answer null and symbols draw nothing.
    if (!document)
        return renderer;
    if (const auto& library = document->library()) {
        // QHash::insert replaces an existing entry, so of two items with the same identifier in
        // one list the later one is kept.
        for (const auto& color : library->colors())
            renderer->m_nsColors.insert(color->identifier(), color->nsColor());
        for (const auto& gradient : library->gradients())
            renderer->m_nsGradients.insert(gradient->identifier(),
                                           std::make_shared<const platform::Gradient>(gradient->nsGradient()));
        for (const auto& shadow : library->shadows())
            renderer->m_nsShadows.insert(shadow->identifier(), shadow->nsShadow());
        for (const auto& image : library->images())
            renderer->m_imageResources.insert(image->identifier(), image->imageResources());
    }
    // Stands outside the library check, so a document without a library still gets its symbol
    // programs.
    renderer->m_canvasBytecodes = canvasBytecodesForDocument(*document, canvases);
    renderer->m_isIOS7 = document->isIOS7();
    return renderer;
}

QHash<QString, QByteArray> DLDocumentRenderer::canvasBytecodesForDocument(const DLDocument& document,
                                                                          const DLObjectSet<DLCanvas>* canvases)
{
    // Collecting the providers in a set first means a canvas used as a symbol in many places is
    // visited once.
    DLObjectSet<DLCanvas> used;
    for (const auto& canvas : document.allCanvases())
        for (const auto& provider : canvas->usedSymbolProviders())
            used.insert(provider);
    QHash<QString, QByteArray> programs;
    const auto add = [&programs](const DLCanvas& canvas) {
        const auto id = canvas.symbolProviderID();
        if (!id)
            return;
        const QString key = id->key();
        // Unlike the library tables, the first program for a key stays. The test also comes before
        // the drawing is made, so a repeated key costs no second compilation.
        if (programs.contains(key))
            return;
        // A canvas that yields no drawing leaves its key free, so a later canvas with the same key
        // can still supply the program.
        if (auto drawing = DLSymbolRenderer::providerDrawing(canvas, nullptr))
            programs.insert(key, drawing->bytecode);
    };
    for (const auto& canvas : used)
        add(*canvas);
    if (canvases)
        for (const auto& canvas : *canvases)
            add(*canvas);
    return programs;
}

// ---- shared answers --------------------------------------------------------------------------

Value DLDocumentRenderer::shadowMap(const platform::Shadow* shadow)
{
    platform::ValueDictionary map;
    const platform::Size offset = shadow ? shadow->shadowOffset() : platform::Size();
    map.insert(Value(QStringLiteral("offset")), Value(offset));
    map.insert(Value(QStringLiteral("blurRadius")), Value(shadow ? shadow->shadowBlurRadius() : 0.0));
    // The colour entry is left out rather than stored as null, so a reader of the map must allow
    // for its absence.
    if (shadow && shadow->shadowColor())
        map.insert(Value(QStringLiteral("color")), Value(std::make_shared<platform::ColorObject>(*shadow->shadowColor())));
    return Value(map);
}

platform::Bitmap DLDocumentRenderer::bitmapOfImage(const Resources& resources, double displayScale)
{
    // Each step may come up empty, in which case the result is a null bitmap.
    const auto image = DLImage::bestAvailableNSImageWithScale(displayScale, true, resources);
    const auto* representation = image ? image->bestRepresentationForScale(displayScale) : nullptr;
    return representation ? representation->bitmap : platform::Bitmap();
}

double DLDocumentRenderer::pixelDensityOfImage(const Resources& resources, double displayScale)
{
    const double density = DLImage::scaleOfBestAvailableImageWithScale(displayScale, resources);
    // A density of 0 is replaced by the display scale: at display scale 2, a density of 0 answers
    // 2 while a density of 1 stays 1.
    return density == 0 ? displayScale : density;
}

// ---- interpreter context ---------------------------------------------------------------------

std::shared_ptr<const platform::Color> DLDocumentRenderer::colorWithName(const QString& name)
{
    // The method is not const, so a plain find could detach the hash, which is a write. constFind
    // keeps the lookup read-only for threads sharing this renderer.
    const auto it = m_nsColors.constFind(name);
    if (it == m_nsColors.constEnd())
        return nullptr;
    // Every call hands out a fresh copy of the colour, whereas gradientWithName shares the stored
    // gradient.
    return std::make_shared<const platform::Color>(*it);
}

std::shared_ptr<const platform::Gradient> DLDocumentRenderer::gradientWithName(const QString& name)
{
    return m_nsGradients.value(name);
}

Value DLDocumentRenderer::shadowWithName(const QString& name)
{
    const auto it = m_nsShadows.constFind(name);
    // The pointer into the hash is used only during this call; the returned map holds its own
    // values.
    return shadowMap(it == m_nsShadows.constEnd() ? nullptr : &*it);
}

double DLDocumentRenderer::pixelDensityOfImageWithName(const QString& name, double displayScale)
{
    return pixelDensityOfImage(m_imageResources.value(name), displayScale);
}

platform::Bitmap DLDocumentRenderer::imageWithName(const QString& name, platform::Context&, bool, double displayScale,
                                                   platform::ColorSpace)
{
    // A name without an entry gets the library's placeholder image.
    return bitmapOfImage(m_imageResources.value(name), displayScale);
}

quint64 DLDocumentRenderer::drawSymbolWithIdentifier(const QString& identifier, platform::Context& context,
                                                     platform::ColorSpace colorSpace,
                                                     const platform::ValueDictionary& parameters, double displayScale,
                                                     bool flipped)
{
    const auto it = m_canvasBytecodes.constFind(identifier);
    if (it == m_canvasBytecodes.constEnd())
        return 0;
    // Stays alive until the program has returned, so nested calls see this key. If A draws B and B
    // draws A, the list reads A, B at the third call, which finds A and returns 0. Drawing A twice
    // in a row works, since the key is removed in between.
    DrawingSymbolScope drawing(identifier);
    if (!drawing.entered())
        return 0;
    // The program may change its parameter map; the caller's stays as it was.
    const platform::ValueDictionary values = parameters;
    return QBXInterpret(*it, context, colorSpace, values, displayScale, flipped, this, m_isIOS7);
}

// ---- keys being drawn ------------------------------------------------------------------------

namespace {

// The symbol-provider keys being drawn on this thread, outermost first.
std::vector<QString>& keysBeingDrawn()
{
    // One list per thread, shared by all renderers on it: a key entered through one renderer also
    // blocks the same key in another while it is being drawn.
    thread_local std::vector<QString> keys;
    return keys;
}

} // namespace

DLDocumentRenderer::DrawingSymbolScope::DrawingSymbolScope(const QString& key)
{
    auto& keys = keysBeingDrawn();
    // Leaves m_entered false for a key already listed, so the list never holds a key twice and the
    // destructor knows not to remove the outer scope's entry.
    if (std::find(keys.begin(), keys.end(), key) != keys.end())
        return;
    keys.push_back(key);
    m_entered = true;
}

DLDocumentRenderer::DrawingSymbolScope::~DrawingSymbolScope()
{
    // Removes the last key without comparing it, which is right only if scopes end in reverse
    // order of their creation and on the thread that made them. Local variables, as in
    // drawSymbolWithIdentifier, ensure both.
    if (m_entered)
        keysBeingDrawn().pop_back();
}
