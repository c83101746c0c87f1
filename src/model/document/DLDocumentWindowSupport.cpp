#include "model/document/DLDocumentWindowSupport.h"

namespace {

DLDocumentWindowSupport::Factory& factory()
{
    static DLDocumentWindowSupport::Factory f;
    return f;
}

} // namespace

void DLDocumentWindowSupport::setFactory(Factory f)
{
    factory() = std::move(f);
}

std::unique_ptr<DLDocumentWindowSupport> DLDocumentWindowSupport::make(DLDocument& document)
{
    if (factory())
        if (auto support = factory()(document))
            return support;
    return std::make_unique<DLDocumentWindowSupport>();
}
