#include "render/DLDocumentRenderer.h"

DL_DEFINE_CLASS(DLDocumentRenderer)

std::shared_ptr<DLDocumentRenderer> DLDocumentRenderer::rendererWithDocument(const std::shared_ptr<DLDocument>& document)
{
    auto renderer = std::make_shared<DLDocumentRenderer>();
    renderer->m_document = document;
    return renderer;
}

