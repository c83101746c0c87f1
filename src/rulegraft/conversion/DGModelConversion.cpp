#include "rulegraft/conversion/DGModelConversion.h"

#include "rulegraft/conversion/DGDocumentConversion.h"
#include "rulegraft/conversion/DGExpressionConversion.h"
#include "rulegraft/conversion/DGLibraryItemConversion.h"

#include <mutex>

void DGRegisterModelConverters()
{
    static std::once_flag registered;
    std::call_once(registered, [] {
        DGRegisterLibraryItemConverters();
        DGRegisterExpressionConverters();
        DGRegisterDocumentConverters();
    });
}
