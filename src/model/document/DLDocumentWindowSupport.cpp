#include "model/document/DLDocumentWindowSupport.h"

namespace {

DLDocumentWindowSupport::Factory& factory()
{
    static DLDocumentWindowSupport::Factory f;
    return f;
}

// Stands in for the window of a document that has none (headless, or not
// yet shown): every call does nothing and no one sees generated code.
class DLWindowlessSupport final : public DLDocumentWindowSupport {
public:
    bool showsGeneratedCode() const override { return false; }
};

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
    return std::make_unique<DLWindowlessSupport>();
}
