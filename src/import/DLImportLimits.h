#pragma once
// The bounds every importer keeps when reading outside files. Imported files
// come from anywhere, so each reader checks sizes, counts and depths against
// these before allocating or recursing; a file past a bound fails its import
// (or loses the part past it) with an issue naming the bound, never a crash,
// a hang or an exhausted memory. The values are settings: tests and users may
// change them through `setCurrent`.

#include "platform/ImageCodecs.h"

#include <QString>

#include <cstdint>

struct DLImportLimits {
    // Files and pasteboard data: only regular files of at most this size are read.
    std::int64_t maximumFileBytes = 256ll * 1024 * 1024;

    // The model boundary of every importer.
    double maximumCanvasSide = 100000.0; // points; larger canvases are clamped
    std::int64_t maximumGraphicCount = 200000; // per import; more fail the import
    // Outline segments (moves, lines, curves, closes) of every path one
    // import reads, each copy drawn by a reference counted again: a small
    // file that draws one long path many times over fails the import here
    // instead of filling the memory.
    std::int64_t maximumPathSegments = 1000000;

    // Structure of nested formats (descriptors, groups, references).
    int maximumNestingDepth = 64;
    int maximumReferenceChain = 32;
    int maximumXMLDepth = 256;
    std::int64_t maximumObjectEntries = 1000000; // objects listed from one file

    // Pixels and embedded data.
    std::int64_t maximumPixelCount = platform::kMaximumDecodedPixels; // one decoded image
    std::int64_t maximumEmbeddedDataBytes = 64ll * 1024 * 1024; // a data URL or embedded blob
    int maximumImageSide = 30000; // pixels, one side of a layer, mask or pattern
    std::int64_t maximumDecodedPlaneBytes = 2ll * 1024 * 1024 * 1024; // all planes of one document

    // Streams of compressed formats.
    std::int64_t maximumStreamBytes = 256ll * 1024 * 1024; // one decoded stream
    std::int64_t maximumImportDecodedBytes = 2ll * 1024 * 1024 * 1024; // every stream of one import
    double maximumInflationRatio = 1000.0; // past the first MiB of a stream
    int maximumPageCount = 500;

    // Colour swatch files.
    std::int64_t maximumSwatchColors = 10000;

    // Text copied by references within one file (characters): copies of
    // copies would otherwise double with every reference.
    std::int64_t maximumReferencedTextLength = 1024 * 1024;

    // An outside converter run for an import: its process limits, and the
    // wall-clock time after which it is killed.
    int helperCPUSeconds = 30;
    std::int64_t helperAddressSpaceBytes = 1024ll * 1024 * 1024;
    std::int64_t helperFileBytes = 256ll * 1024 * 1024;
    int helperWallSeconds = 60;

    // Colour stops, and transparency stops, read of one gradient; the rest
    // are left out (simplifying the merged list is quadratic in its length).
    int maximumGradientStops = 128;
    // PDF content streams, per page: graphics states saved at once,
    // operands waiting for one operator, operators read (forms and patterns
    // included), forms and patterns nested in each other, and groups of the
    // layer tree open at once (each clip or soft mask opens one).
    int maximumPDFStateDepth = 256;
    std::int64_t maximumPDFOperands = 10000;
    std::int64_t maximumPDFOperators = 5000000;
    int maximumPDFContentNesting = 16;
    int maximumPDFGroupDepth = 256;
    // PDF shading functions: samples per component of a sampled table
    // ("Size"), stitching functions nested in each other, and colour stops
    // one shading's function may produce in all (stitched pieces shared many
    // times over would otherwise multiply). A shading past one has no gradient.
    std::int64_t maximumPDFFunctionSamples = 65536;
    int maximumPDFFunctionNesting = 8;
    std::int64_t maximumPDFFunctionStops = 4096;
    // All shadings of one page together: sample values read and stops made
    // (a page may paint one large shading many times over).
    std::int64_t maximumPDFFunctionWorkPerPage = 50000000;
    // A font's CMap (ToUnicode map): codes one range entry covers, codes
    // read in all, and used CMaps followed from one map.
    std::int64_t maximumCMapRangeCodes = 65536;
    std::int64_t maximumCMapCodes = 1048576;
    int maximumCMapChainDepth = 4;

    // The limits every import reads now.
    static const DLImportLimits& current();
    static void setCurrent(const DLImportLimits& limits);

    // The text an issue uses to name a bound, e.g. "256 MB".
    static QString byteCountDescription(std::int64_t bytes);
};
