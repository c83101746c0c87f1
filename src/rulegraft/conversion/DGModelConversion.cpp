/*
 * Registers the model's tree converters, one group after another, at most once per process.
 */
#include "rulegraft/conversion/DGModelConversion.h"

#include "rulegraft/conversion/DGDocumentConversion.h"
#include "rulegraft/conversion/DGExpressionConversion.h"
#include "rulegraft/conversion/DGGraphicConversion.h"
#include "rulegraft/conversion/DGLibraryItemConversion.h"
#include "rulegraft/conversion/DGSymbolConversion.h"

#include <mutex>

void DGRegisterModelConverters()
{
    static std::once_flag registered;
    // A concurrent caller waits here until the running registration has finished, so it never
    // returns to a partly registered model.
    std::call_once(registered, [] {
        DGRegisterLibraryItemConverters();
        DGRegisterExpressionConverters();
        DGRegisterGraphicConverters();
        DGRegisterSymbolConverters();
        DGRegisterDocumentConverters();
    });
}
