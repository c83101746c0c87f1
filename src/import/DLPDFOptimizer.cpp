// The layer optimiser. Until its passes are written a page's tree is kept
// as the interpreter built it, and the root is never dissolved.
#include "import/DLPDFLayer.h"

bool DLPDFGroupLayer::optimizeForDocumentSize(platform::Size)
{
    return false;
}
