#pragma once
// The style class of a whole document: one generator per target that bundles
// the shared colours, gradients, shadows and images and one drawing method
// per drawing canvas. Each target's style-class generator registers a
// factory; a target without one gets no generator (null).

#include "codegen/DLCode.h"

#include <memory>
#include <vector>

class DLDesk;

class DLCodeLooksmith : public DLCode {
    DL_OBJECT(DLCodeLooksmith, DLCode)

public:
    struct Request {
        QString identifier;
        QString projectName;
        QString authorName;
        QString companyName;
        std::vector<std::shared_ptr<DLDesk>> desks;
        std::shared_ptr<DLLibrary> library;
        DLCodeSettings settings;
    };
    using Factory = std::function<std::shared_ptr<DLCode>(const Request&)>;

    // The generated style class (already run) for the target; null when the
    // target has no style-class generator.
    static std::shared_ptr<DLCode> looksmithCodeWithIdentifier(
        const QString& identifier, const QString& projectName, const QString& authorName, const QString& companyName,
        const std::vector<std::shared_ptr<DLDesk>>& desks, const std::shared_ptr<DLLibrary>& library,
        quint64 operatingSystem, qint64 memoryManagement, qint64 iosVersion, qint64 osxVersion, qint64 swiftVersion,
        qint64 resolutionBehavior);
    static void registerGeneratorForTarget(quint64 target, Factory factory);
};
