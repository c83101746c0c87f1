/*
 * Makes a scratch document in two steps, construction and then init().
 */
#include "model/document/DLNonAutosavingDocument.h"

DL_DEFINE_CLASS(DLNonAutosavingDocument)

std::shared_ptr<DLNonAutosavingDocument> DLNonAutosavingDocument::document()
{
    // std::make_shared cannot reach the protected constructor, hence the plain new.
    std::shared_ptr<DLNonAutosavingDocument> document(new DLNonAutosavingDocument());
    document->init();
    return document;
}
