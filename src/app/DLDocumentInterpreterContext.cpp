/*
 * Answers a running drawing program's requests for colours, gradients, shadows, images and nested
 * symbols from a document. The names it receives are compared with item identifiers, not display
 * names. Library requests go through item(), and each caller then turns a miss into a null pointer
 * or passes an empty input to DLDocumentRenderer, which supplies the fallback. Nested symbols
 * bypass the library and are drawn by their provider inside a scope that stops recursion.
 */
#include "app/DLDocumentInterpreterContext.h"

#include "model/document/DLCanvas.h"
#include "model/document/DLDocument.h"
#include "model/library/DLColor.h"
#include "model/library/DLGradient.h"
#include "model/library/DLImage.h"
#include "model/library/DLLibrary.h"
#include "model/library/DLShadow.h"
#include "platform/Bitmap.h"
#include "render/DLDocumentRenderer.h"

#include <type_traits>

// Shares ownership, so the document lives at least as long as this context. A null document is
// accepted: every lookup then misses and symbols draw nothing.
DLDocumentInterpreterContext::DLDocumentInterpreterContext(std::shared_ptr<DLDocument> document)
    : m_document(std::move(document))
{
}

// The first item of the kind with the identifier: items of other kinds may
// share it.
template <class T>
std::shared_ptr<T> DLDocumentInterpreterContext::item(const QString& name) const
{
    // Fetched anew for each lookup and not kept, so a program sees the library as it is at that
    // moment.
    const auto library = m_document ? m_document->library() : nullptr;
    if (!library)
        return nullptr;
    const auto find = [&name](const auto& list) -> std::shared_ptr<T> {
        for (const auto& candidate : list)
            if (candidate->identifier() == name)
                return candidate;
        return nullptr;
    };
    // The kind is chosen at compile time. The last branch serves DLImage, so a further kind needs
    // its own branch above it.
    if constexpr (std::is_same_v<T, DLColor>)
        return find(library->colors());
    else if constexpr (std::is_same_v<T, DLGradient>)
        return find(library->gradients());
    else if constexpr (std::is_same_v<T, DLShadow>)
        return find(library->shadows());
    else
        return find(library->images());
}

std::shared_ptr<const platform::Color> DLDocumentInterpreterContext::colorWithName(const QString& name)
{
    const auto color = item<DLColor>(name);
    // The result is a separate colour object made for this call, so the caller doesn't hold on to
    // the library item.
    return color ? std::make_shared<const platform::Color>(color->nsColor()) : nullptr;
}

std::shared_ptr<const platform::Gradient> DLDocumentInterpreterContext::gradientWithName(const QString& name)
{
    const auto gradient = item<DLGradient>(name);
    return gradient ? std::make_shared<const platform::Gradient>(gradient->nsGradient()) : nullptr;
}

platform::Value DLDocumentInterpreterContext::shadowWithName(const QString& name)
{
    const auto shadow = item<DLShadow>(name);
    if (!shadow)
        return DLDocumentRenderer::shadowMap(nullptr);
    const platform::Shadow value = shadow->nsShadow();
    return DLDocumentRenderer::shadowMap(&value);
}

double DLDocumentInterpreterContext::pixelDensityOfImageWithName(const QString& name, double displayScale)
{
    const auto image = item<DLImage>(name);
    // An unknown name becomes an empty resource list, as in imageWithName, so the renderer settles
    // the fallback for density and bitmap alike.
    return DLDocumentRenderer::pixelDensityOfImage(image ? image->imageResources() : DLImage::Resources(),
                                                   displayScale);
}

platform::Bitmap DLDocumentInterpreterContext::imageWithName(const QString& name, platform::Context&, bool,
                                                             double displayScale, platform::ColorSpace)
{
    // Bitmaps carry no orientation of their own: the flag takes no part.
    const auto image = item<DLImage>(name);
    return DLDocumentRenderer::bitmapOfImage(image ? image->imageResources() : DLImage::Resources(), displayScale);
}

quint64 DLDocumentInterpreterContext::drawSymbolWithIdentifier(const QString& identifier, platform::Context& context,
                                                               platform::ColorSpace,
                                                               const platform::ValueDictionary& parameters,
                                                               double displayScale, bool flipped)
{
    const auto provider = m_document ? m_document->symbolProviderWithIDKey(identifier) : nullptr;
    if (!provider)
        return 0;
    // A damaged file may hold a symbol that draws itself.
    DLDocumentRenderer::DrawingSymbolScope drawing(identifier);
    // If symbol A draws B and B draws A again, the inner A isn't entered and returns 0, which ends
    // the recursion. The scope object must stay alive until the provider has finished drawing.
    if (!drawing.entered())
        return 0;
    return provider->drawSymbolWithParameterValues(parameters, context, displayScale, flipped);
}
