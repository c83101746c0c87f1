#include "codegen/looksmith/DLCodeLooksmith.h"

DL_DEFINE_CLASS(DLCodeLooksmith)

namespace {

DLGeneratorRegistry<DLCodeLooksmith::Factory>& generators()
{
    static DLGeneratorRegistry<DLCodeLooksmith::Factory> registry;
    return registry;
}

} // namespace

std::shared_ptr<DLCode> DLCodeLooksmith::looksmithCodeWithIdentifier(
    const QString& identifier, const QString& projectName, const QString& authorName, const QString& companyName,
    const std::vector<std::shared_ptr<DLDesk>>& desks, const std::shared_ptr<DLLibrary>& library,
    quint64 operatingSystem, qint64 memoryManagement, qint64 iosVersion, qint64 osxVersion, qint64 swiftVersion,
    qint64 resolutionBehavior)
{
    const Factory* factory = generators().find(operatingSystem);
    if (!factory)
        return nullptr;
    Request request{identifier,
                    projectName,
                    authorName,
                    companyName,
                    desks,
                    library,
                    {operatingSystem, memoryManagement, iosVersion, osxVersion, swiftVersion, resolutionBehavior,
                     identifier}};
    auto code = (*factory)(request);
    if (code)
        code->generate();
    return code;
}

void DLCodeLooksmith::registerGeneratorForTarget(quint64 target, Factory factory)
{
    generators().set(target, std::move(factory));
}
