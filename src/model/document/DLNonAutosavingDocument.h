#pragma once
// A document that never autosaves and is never shown: the scratch document
// in which work on copies of canvases happens (symbol content being
// unpacked, copies for generators that cannot express symbols).

#include "model/document/DLDocument.h"

class DLNonAutosavingDocument : public DLDocument {
    DL_OBJECT(DLNonAutosavingDocument, DLDocument)

public:
    // A new document (one desk with one canvas, its initial change bracket
    // open, as every new document).
    static std::shared_ptr<DLNonAutosavingDocument> document();
    static bool autosavesInPlace() { return false; }

protected:
    DLNonAutosavingDocument() = default;
};
