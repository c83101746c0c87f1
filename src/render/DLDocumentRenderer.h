#pragma once
// The interpreter context in which a document's canvases are drawn (named
// items, nested symbols). The document caches one and replaces it at every
// outermost change, so a renderer never outlives the state it was made for.

#include "platform/ClassRegistry.h"
#include "platform/Object.h"

#include <memory>

class DLDocument;

class DLDocumentRenderer : public platform::Object {
    DL_OBJECT(DLDocumentRenderer, platform::Object)

public:
    static std::shared_ptr<DLDocumentRenderer> rendererWithDocument(const std::shared_ptr<DLDocument>& document);
    std::shared_ptr<DLDocument> document() const { return m_document.lock(); }

private:
    std::weak_ptr<DLDocument> m_document;
};
