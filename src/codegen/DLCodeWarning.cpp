#include "codegen/DLCodeWarning.h"

DL_DEFINE_CLASS(DLCodeWarning)

std::shared_ptr<DLCodeWarning> DLCodeWarning::warningWithMessage(const QString& message,
                                                                 const Objects& affectedObjects)
{
    auto warning = std::make_shared<DLCodeWarning>();
    warning->m_message = message;
    warning->m_affectedObjects = affectedObjects;
    return warning;
}

DLCodeWarnings DLCodeWarning::coalesceWarning(const std::shared_ptr<DLCodeWarning>& warning, DLCodeWarnings warnings)
{
    if (!warning)
        return warnings;
    for (const auto& existing : warnings) {
        if (existing && existing->m_message == warning->m_message) {
            existing->m_affectedObjects.unite(warning->m_affectedObjects);
            return warnings;
        }
    }
    warnings.push_back(warning);
    return warnings;
}
