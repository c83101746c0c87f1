#include "rulegraft/DLCodeRulegraft.h"

DL_DEFINE_CLASS(DLCodeRulegraftLooksmith)

namespace {

DLCodeRulegraft::Engine& installedEngine()
{
    static DLCodeRulegraft::Engine engine;
    return engine;
}

} // namespace

void DLCodeRulegraft::setEngine(Engine engine) { installedEngine() = std::move(engine); }

std::shared_ptr<DLCodeRulegraftLooksmith> DLCodeRulegraft::looksmithForDocument(
    const std::shared_ptr<DLDocument>& document)
{
    const Engine& engine = installedEngine();
    if (!engine || !document)
        return nullptr;
    const std::optional<Output> output = engine(Configuration{document, true});
    if (!output)
        return nullptr;
    auto result = std::make_shared<DLCodeRulegraftLooksmith>();
    result->setMainResource(output->mainResource);
    result->setResources(output->resources);
    result->setWarnings(output->warnings);
    return result;
}
