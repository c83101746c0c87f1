#pragma once
// The document as the style class's rule-engine tree.
//
// Looksmith {metadata, library, desks, requirements} is the root the style
// class is generated from: the metadata the file comment names, the library
// items the class declares (usage 4), one Desk per desk with the canvases
// that have a method in the class (canvasesUsedByLooksmith of the document),
// and the features the class must carry. The nodes are built afresh at
// every conversion; library items come through the conversion cache, so an
// item listed in the library and used by a canvas is one tree.

#include "rulegraft/core/DGConversion.h"

class DLDocument;

// Looksmith {metadata, library, desks, requirements}.
DGTreeRef DGConvertDocumentToTree(const DLDocument& document);

// LooksmithMetadata {document, looksmith, project, package, author, company,
// date, app, version, website}: `document` is the saved file's base name
// (the null leaf while the document has no file), `date` the installed
// clock's time.
DGTreeRef DGConvertDocumentMetadataToTree(const DLDocument& document);

// A sequence of Desk {name, canvases}, one per desk in order, each listing
// the desk's canvases that belong to the style class (an empty sequence when
// none does).
DGTreeRef DGConvertDesksToTree(const DLDocument& document);

// Registers the document's and the canvases' converters;
// DGRegisterModelConverters calls it.
void DGRegisterDocumentConverters();
