#include "codegen/DLCode.h"

#include "app/DLCanvas.h"
#include "model/graphics/DLGraphic.h"

DL_DEFINE_CLASS(DLCode)

namespace {

DLGeneratorRegistry<DLCode::Factory>& generators()
{
    static DLGeneratorRegistry<DLCode::Factory> registry;
    return registry;
}

} // namespace

std::shared_ptr<DLCode> DLCode::codeForCanvas(const std::shared_ptr<DLCanvas>& canvas,
                                              const DLObjectSet<DLGraphic>& selection,
                                              const std::shared_ptr<DLLibrary>& library, quint64 operatingSystem,
                                              qint64 memoryManagement, qint64 iosVersion, qint64 osxVersion,
                                              qint64 swiftVersion, qint64 resolutionBehavior,
                                              const QString& looksmithIdentifier)
{
    const Factory* factory = generators().find(operatingSystem);
    if (!factory)
        return nullptr;
    Request request{canvas,
                    selection,
                    library,
                    {operatingSystem, memoryManagement, iosVersion, osxVersion, swiftVersion, resolutionBehavior,
                     looksmithIdentifier}};
    return (*factory)(request);
}

void DLCode::registerGeneratorForTarget(quint64 target, Factory factory)
{
    generators().set(target, std::move(factory));
}
