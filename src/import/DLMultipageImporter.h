#pragma once
// The base of importers whose source has pages, each page a canvas of its
// own. A subclass says how many pages there are, how each is titled and
// sized, and imports one page into the current canvas. One page is imported
// like any single-canvas import (into the caller's canvas when there is
// one); two or more always make canvases of their own, all created before
// the first page is imported. A page that fails does not stop the loop, but
// the whole import is then undone. A source without pages fails its
// import ("Empty Document").

#include "import/DLImporter.h"

class DLMultipageImporter : public DLImporter {
public:
    using DLImporter::DLImporter;

    virtual qsizetype numberOfPages() const { return 0; }
    // The title when there are fewer than 2 pages; else "<title> (Page n)",
    // or "Page n" without a title.
    virtual QString titleForPageAtIndex(qsizetype index) const;
    virtual platform::Size sizeForPageAtIndex(qsizetype index) const;
    // Abstract: calling the base is a broken precondition.
    virtual bool importPageAtIndex(qsizetype index);

    bool wantsCanvas() const override { return numberOfPages() == 1; }
    bool import() override;
    std::vector<std::shared_ptr<DLCanvas>> buildCanvasesForAllPages();
};
