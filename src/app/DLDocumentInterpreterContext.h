#pragma once
// The live document as the host of a running drawing program: every name is
// looked up in the document's current library and nested symbols are drawn
// by the provider canvases themselves. Main thread only; tile rendering uses
// the immutable DLDocumentRenderer instead.

#include "Quillbox/QBX/QBXInterpreterContext.h"

#include <memory>

class DLDocument;

class DLDocumentInterpreterContext : public QBXInterpreterContext {
public:
    explicit DLDocumentInterpreterContext(std::shared_ptr<DLDocument> document);

    std::shared_ptr<const platform::Color> colorWithName(const QString& name) override;
    std::shared_ptr<const platform::Gradient> gradientWithName(const QString& name) override;
    // An unknown name answers a map without colour, offset zero and blur zero.
    platform::Value shadowWithName(const QString& name) override;
    double pixelDensityOfImageWithName(const QString& name, double displayScale) override;
    // An unknown name answers the library's placeholder image.
    platform::Bitmap imageWithName(const QString& name, platform::Context& context, bool flipped,
                                   double displayScale, platform::ColorSpace colorSpace) override;
    // The provider with the key draws itself; 0 and nothing drawn without
    // one, or while that key is already being drawn further out.
    quint64 drawSymbolWithIdentifier(const QString& identifier, platform::Context& context,
                                     platform::ColorSpace colorSpace, const platform::ValueDictionary& parameters,
                                     double displayScale, bool flipped) override;

private:
    template <class T>
    std::shared_ptr<T> item(const QString& name) const;

    std::shared_ptr<DLDocument> m_document;
};
