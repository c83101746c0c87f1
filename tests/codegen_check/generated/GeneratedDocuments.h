#pragma once
// Seeded documents for the generated-code check. Every choice (canvas size,
// origin placement and y direction, graphic kinds, fills, strokes, shadows,
// library items, variables and their bindings, symbols and their
// parameters) is drawn from one 64-bit seed, so a failing document is one
// number: `generatedDocument(seed)` makes the same document on every run
// and machine (no std::uniform_*_distribution, whose results differ between
// standard libraries: the generator draws from its own splitmix64 stream).
//
// The documents are small (canvases of at most a few hundred points, a
// handful of graphics) so that hundreds of them cost seconds to draw, and
// each target's tool runs once for a whole batch of them.

#include "model/document/DLCanvas.h"
#include "model/document/DLDocument.h"
#include "model/library/DLLibrary.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

// One seeded document. `canvases` are the canvases the check draws, in
// order; a canvas only used as another's symbol is among them too.
struct GeneratedDocument {
    std::uint64_t seed = 0;
    std::shared_ptr<DLDocument> document;
    std::shared_ptr<DLLibrary> library;
    std::vector<std::shared_ptr<DLCanvas>> canvases;
    // One line per draw the generator made ("canvas 2: star, 7 points,
    // radial gradient fill, dashed stroke, inner shadow"), for a failure's
    // report and for the coverage table.
    QStringList draws;
};

// What the generator may draw. The defaults draw everything; a check that
// knows a target cannot take a dimension (and warns about it) still draws
// it, the comparison leaves the warned graphic out.
struct GeneratorOptions {
    int maxCanvases = 3;
    int maxGraphicsPerCanvas = 6;
    // Largest canvas side in points (small keeps runs fast).
    double maxCanvasSide = 160;
};

GeneratedDocument generatedDocument(std::uint64_t seed, const GeneratorOptions& options = {});

// The seeds CI runs (fixed, sized to the CI budget) and the regression
// seeds of faults found by sweeps, each with the fault it caught.
struct KeptSeed {
    std::uint64_t seed;
    const char* fault;
    // The runner (or the start of its name: "android") that showed it;
    // none for every runner.
    const char* target = nullptr;
    // A fault that belongs to an open issue: the check prints the seed as
    // known-failing and does not fail on it, until it is mended (and the
    // mark dropped).
    bool known = false;
};
const std::vector<KeptSeed>& keptSeeds();
std::vector<std::uint64_t> ciSeeds();
