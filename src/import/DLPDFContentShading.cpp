// Shadings: axial and radial shadings become gradient paints, and the
// shading's function becomes a gradient of few stops. Exponential functions
// of order 1 are two stops, stitching functions join their pieces, and a
// sampled table is scanned for the points where its ramp bends, so that
// hundreds of samples become the handful of stops a designer would have set.
#include "import/DLPDFContent.h"

#include "import/DLPDFImportLog.h"
#include "import/DLPDFLayer.h"
#include "import/DLPDFPage.h"
#include "import/DLPDFPaint.h"
#include "import/DLPDFStream.h"

#include <QStringList>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>

namespace {

// The chord of a straight ramp keeps its direction within this (radians,
// 0.025 degrees); quantised samples of one ramp show two such directions.
constexpr double kStraightTolerance = 0.0004363323129985824;
// A turn smaller than this (5 degrees) may start the second direction.
constexpr double kBendLimit = 0.08726646259971647;

// Reported to the page wherever a shading ends up without a gradient: a missing dictionary, an
// unsupported shading type or a function that cannot be converted.
const QString kGradientTypes = QStringLiteral("Gradient Types");

// What one conversion of a function into a gradient has spent of the
// import's bounds: how deep stitching functions nest now, and how many stops
// the pieces made so far. A hit ends the whole conversion with no gradient.
struct FunctionWalk {
    const DLImportLimits& limits;
    // What all shadings of the page have cost so far.
    std::int64_t& pageWork;
    // Raised by gradientFromStitchedFunction just around the call for each piece, so sibling
    // pieces run at the same depth and only real nesting counts.
    int depth = 0;
    std::int64_t stops = 0;
    // Once set it stays set for this walk. It tells a spent bound from an ordinary failure: a
    // stitching function puts black in place of a piece that merely failed, but gives up
    // altogether after a hit.
    bool limitHit = false;

    // Counts a piece's stops; false (and logged) past the bound.
    bool spend(qsizetype count)
    {
        stops += count;
        if (stops > limits.maximumPDFFunctionStops && !limitHit) {
            limitHit = true;
            DLPDFLogImportError(QStringLiteral("Gradient function of over %1 stops is not supported.")
                                    .arg(limits.maximumPDFFunctionStops));
        }
        // The stops also count as page work. The result is false after any earlier hit, so a piece
        // over its own bound is refused even if the page has work left.
        return spendOfPage(count);
    }
    // Counts work against the page's bound for all its shadings.
    bool spendOfPage(std::int64_t work)
    {
        // This is a reference into the session, so the sum outlives the walk. Once it is past the
        // bound, a later conversion that starts from the same sum is refused at its first
        // spending, and logs again because its own limitHit starts out false.
        pageWork += work;
        if (pageWork > limits.maximumPDFFunctionWorkPerPage && !limitHit) {
            limitHit = true;
            DLPDFLogImportError(QStringLiteral("Gradient functions of one page past %1 samples and stops are not supported.")
                                    .arg(limits.maximumPDFFunctionWorkPerPage));
        }
        return !limitHit;
    }
};

// A function or shading may be a plain dictionary or a stream with a dictionary of its own;
// callers that need only the entries read both forms through here. Anything else gives no value.
std::optional<platform::ValueDictionary> shadingDictionaryValue(const platform::Value& value)
{
    if (value.type() == platform::Value::Type::Dictionary)
        return value.toDictionary();
    if (auto stream = value.objectAs<DLPDFStream>())
        return stream->dictionary();
    return std::nullopt;
}

std::vector<double> numbersOfArray(const platform::Value& value)
{
    // An element that is no finite number becomes 0 rather than being dropped, so the elements
    // after it keep their index. That matters for Coords and Bounds, which are read by position. A
    // value that is no array gives an empty list.
    std::vector<double> out;
    if (value.type() != platform::Value::Type::Array)
        return out;
    for (const platform::Value& item : value.toArray())
        out.push_back(item.isNumber() && std::isfinite(item.toDouble()) ? item.toDouble() : 0);
    return out;
}

// The element as a number; `fallback` when missing or not a number.
double numberAt(const std::vector<double>& numbers, size_t index, double fallback = 0)
{
    return index < numbers.size() ? numbers[index] : fallback;
}

// Arrays of numbers compare by value (0 equals 0.0); anything else differs.
bool numericArraysEqual(const platform::Value& a, const platform::ValueArray& b)
{
    if (a.type() != platform::Value::Type::Array || a.toArray().size() != b.size())
        return false;
    // Only the elements of `a` are checked for being numbers, because `a` comes from the file
    // while `b` is a list of integers built by the callers here.
    for (size_t i = 0; i < b.size(); ++i) {
        const platform::Value& x = a.toArray()[i];
        if (!x.isNumber() || x.toDouble() != b[i].toDouble())
            return false;
    }
    return true;
}

// Used for the log messages only; a missing array shows as empty brackets.
QString joinedArrayText(const platform::Value& value)
{
    QStringList parts;
    if (value.type() == platform::Value::Type::Array) {
        for (const platform::Value& item : value.toArray())
            parts << (item.isNumber() ? DLPDFFormatNumber(item.toDouble()) : item.toString());
    }
    return parts.join(QLatin1Char(' '));
}

// The integer a number in the file stands for, limited to a range where
// arithmetic on it stays exact; non-numbers read as `fallback`.
std::int64_t integerValue(const platform::Value& value, std::int64_t fallback = 0)
{
    if (!value.isNumber() || !std::isfinite(value.toDouble()))
        return fallback;
    // The clamp has to come before the cast, since converting a double outside the integer's range
    // is undefined. The cast drops the fraction, so 2.9 reads as 2.
    return std::int64_t(std::clamp(value.toDouble(), -1e15, 1e15));
}

// Only the first entry counts, as a gradient function has one input. The number is returned as the
// file gives it, possibly negative, so callers must check it: gradientFromSampledFunction refuses
// anything below 2 and samplesFromFunction raises negatives to 0.
std::int64_t sizeOfSampledFunction(const platform::ValueDictionary& function)
{
    const platform::Value size = function.value(QStringLiteral("Size"));
    if (size.type() != platform::Value::Type::Array || size.toArray().empty())
        return 0;
    return integerValue(size.toArray().front());
}

// The colours and locations as a gradient in the space of the first colour
// that a function gave (black pieces stand in for failed ones).
platform::Gradient gradientWithColors(const std::vector<platform::Color>& colors, const std::vector<double>& locations,
                                      std::optional<platform::ColorSpace> space = std::nullopt)
{
    if (!space)
        space = colors.empty() ? platform::ColorSpace::GenericRGB : colors.front().colorSpace();
    return platform::Gradient(colors, locations, *space);
}

// Declared ahead because stitching functions and this dispatcher call each other: each piece of a
// stitching function is a function of its own.
std::optional<platform::Gradient> gradientFromFunctionInWalk(const platform::Value& function,
                                                             const std::optional<DLPDFColorSpace>& space,
                                                             FunctionWalk& walk);

// Type 2 of order 1: the two colours "C0" and "C1" (the PDF defaults 0 and 1).
std::optional<platform::Gradient> gradientFromLinearFunction(const platform::ValueDictionary& function,
                                                             const DLPDFColorSpace& space, FunctionWalk& walk)
{
    auto components = [&](const char* key, double fallback) {
        const platform::Value value = function.value(QString::fromLatin1(key));
        // The default is a single number, however many components the space has. Whether that
        // makes a colour is up to colorWithComponents; if it does not, the conversion ends with
        // the message below.
        if (value.type() != platform::Value::Type::Array)
            return std::vector<double>{fallback};
        return numbersOfArray(value);
    };
    const std::optional<DLPDFColor> start = space.colorWithComponents(components("C0", 0));
    const std::optional<DLPDFColor> end = space.colorWithComponents(components("C1", 1));
    if (!start || !end) {
        DLPDFLogImportError(QStringLiteral("Gradient function colours do not match their colour space."));
        return std::nullopt;
    }
    if (!walk.spend(2))
        return std::nullopt;
    return gradientWithColors({start->color(), end->color()}, {0, 1});
}

// Type 3: the pieces one after the other, each squeezed into its bounds;
// a junction carries the next piece's first stop only.
std::optional<platform::Gradient> gradientFromStitchedFunction(const platform::ValueDictionary& function,
                                                               const DLPDFColorSpace& space, FunctionWalk& walk)
{
    const platform::Value functions = function.value(QStringLiteral("Functions"));
    const platform::Value boundsValue = function.value(QStringLiteral("Bounds"));
    if (functions.type() != platform::Value::Type::Array || boundsValue.type() != platform::Value::Type::Array)
        return std::nullopt;
    const platform::ValueArray& pieces = functions.toArray();
    std::vector<double> bounds = numbersOfArray(boundsValue);
    // Bounds holds only the inner junctions, so three pieces need two of them. An empty Functions
    // array fails here as well, which leaves at least one piece for the loop.
    if (pieces.size() != bounds.size() + 1)
        return std::nullopt;
    // With a maximum of 2, the outermost stitching function runs at depth 0 and one inside it at
    // depth 1; a third level arrives with depth 2 and is refused. Setting limitHit makes the outer
    // levels stop too, instead of painting this piece black.
    if (walk.depth >= walk.limits.maximumPDFFunctionNesting) {
        walk.limitHit = true;
        DLPDFLogImportError(QStringLiteral("Gradient functions nested over %1 deep are not supported.")
                                .arg(walk.limits.maximumPDFFunctionNesting));
        return std::nullopt;
    }
    // The closing bound lets every piece end at bounds[i]. With Bounds [0.25], the first piece
    // covers 0 to 0.25 and the second 0.25 to 1.
    bounds.push_back(1);
    std::vector<platform::Color> colors;
    std::vector<double> locations;
    std::optional<platform::ColorSpace> firstSpace;
    for (size_t i = 0; i < pieces.size(); ++i) {
        const double lower = i == 0 ? 0 : bounds[i - 1];
        const double upper = bounds[i];
        ++walk.depth;
        std::optional<platform::Gradient> piece = gradientFromFunctionInWalk(pieces[i], space, walk);
        --walk.depth;
        // This must be asked before looking at the piece: after a hit there is no piece either,
        // and it would be taken for one that merely failed.
        if (walk.limitHit)
            return std::nullopt;
        if (piece) {
            if (!firstSpace)
                firstSpace = piece->colorSpace();
        } else {
            // A failed piece keeps its interval as plain black, so the others stay in their
            // places. Its two stops are counted like those of any other piece.
            if (!walk.spend(2))
                return std::nullopt;
            piece = platform::Gradient(platform::Color::blackColor(), platform::Color::blackColor());
        }
        for (const platform::GradientStop& stop : piece->stops()) {
            colors.push_back(stop.color);
            // Stop locations of a piece run from 0 to 1 within that piece. A stop at 0.5 in a
            // piece covering 0.25 to 1 lands at 0.25 + 0.5 * 0.75 = 0.625.
            locations.push_back(lower + stop.location * (upper - lower));
        }
        // Dropping the last stop of each piece but the final one avoids two stops at one junction.
        // Two pieces of two stops each, joined at 0.5, give three stops: 0, 0.5 and 1.
        if (i + 1 < pieces.size() && !colors.empty()) {
            colors.pop_back();
            locations.pop_back();
        }
    }
    return gradientWithColors(colors, locations, firstSpace);
}

// Type 0: the table's bends become the stops.
std::optional<platform::Gradient> gradientFromSampledFunction(const DLPDFStream& function,
                                                              const DLPDFColorSpace& space, FunctionWalk& walk)
{
    const int n = space.numberOfComponents();
    if (n < 1)
        return std::nullopt;
    const std::int64_t size = sizeOfSampledFunction(function.dictionary());
    // This fails only the function at hand: inside a stitching function the piece turns black and
    // the conversion goes on. The size check after it sets limitHit and ends everything.
    if (size < 2) {
        DLPDFLogImportError(QStringLiteral("Gradient function must have at least 2 samples, this has %1").arg(size));
        return std::nullopt;
    }
    if (size > walk.limits.maximumPDFFunctionSamples) {
        walk.limitHit = true;
        DLPDFLogImportError(QStringLiteral("Gradient function of over %1 samples is not supported.")
                                .arg(walk.limits.maximumPDFFunctionSamples));
        return std::nullopt;
    }
    // The page is charged for the whole table before any sample is decoded, so a refused table
    // costs no decoding. The size has been bounded above, which keeps the product small.
    if (!walk.spendOfPage(size * n))
        return std::nullopt;
    const std::optional<std::vector<float>> samples = DLPDFContent::samplesFromFunction(function, n);
    if (!samples)
        return std::nullopt;
    // samplesFromFunction returns what the data holds, even if that is less than Size asks for.
    // The locations below divide by size - 1, so a short table has to be refused here.
    if (std::int64_t(samples->size()) / n < size) {
        DLPDFLogImportError(QStringLiteral("Gradient function has fewer samples than its Size of %1.").arg(size));
        return std::nullopt;
    }
    // The window grows with the table: 1 for fewer than 128 samples, 4 for 256, 16 for 1024.
    // Measuring slopes over several samples evens out the steps of quantised values in long
    // tables.
    const int window = int(std::max<std::int64_t>(1, size / 64));
    // Each component is scanned for bends by itself and the results are then merged, because a
    // stop holds a whole colour and needs one location for all components.
    const platform::IndexSet breaks = DLPDFContent::gradientBreaksFromComponentBreaks(
        DLPDFContent::findGradientBreaksInSamples(*samples, n, window), window);
    if (breaks.isEmpty() || !walk.spend(breaks.count()))
        return std::nullopt;
    std::vector<platform::Color> colors;
    std::vector<double> locations;
    for (qsizetype index : breaks) {
        const std::optional<DLPDFColor> color = DLPDFContent::colorAtIndex(index, space, *samples);
        if (!color)
            return std::nullopt;
        colors.push_back(color->color());
        // Locations are rounded to hundredths. In a table of 256 samples, index 128 gives 128 /
        // 255 = 0.50196, stored as 0.5; the first and last index give exactly 0 and 1.
        locations.push_back(std::round(double(index) / double(size - 1) * 100) / 100);
    }
    return gradientWithColors(colors, locations);
}

std::optional<platform::Gradient> gradientFromFunctionInWalk(const platform::Value& function,
                                                             const std::optional<DLPDFColorSpace>& space,
                                                             FunctionWalk& walk)
{
    // Asked first because an array is no dictionary and would otherwise fail below without this
    // message.
    if (function.type() == platform::Value::Type::Array) {
        DLPDFLogImportError(QStringLiteral("Per-component functions for gradients are not supported."));
        return std::nullopt;
    }
    const std::optional<platform::ValueDictionary> dictionary = shadingDictionaryValue(function);
    if (!space)
        return std::nullopt;
    // A missing dictionary is passed on as it is and refused inside, so the dictionary can be
    // dereferenced from here on. The space must be known before, as its component count shapes the
    // expected Decode.
    if (!DLPDFContent::isFunctionValidForGradient(dictionary, space->numberOfComponents()))
        return std::nullopt;
    switch (integerValue(dictionary->value(QStringLiteral("FunctionType")))) {
    case 3:
        return gradientFromStitchedFunction(*dictionary, *space, walk);
    case 2:
        return gradientFromLinearFunction(*dictionary, *space, walk);
    case 0:
        // The samples are the stream's data, so a plain dictionary claiming this type has nothing
        // to read.
        if (auto stream = function.objectAs<DLPDFStream>())
            return gradientFromSampledFunction(*stream, *space, walk);
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

// A 1-, 2- or 4-byte unsigned integer, most significant byte first.
inline std::uint32_t bigEndianValue(const unsigned char* bytes, int width)
{
    // The bytes 0x01 0x02 give 1 * 256 + 2 = 258. Four bytes just fill the result, so the width
    // must not exceed 4.
    std::uint32_t value = 0;
    for (int i = 0; i < width; ++i)
        value = (value << 8) | bytes[i];
    return value;
}

} // namespace

// ---- Functions ------------------------------------------------------------------------

platform::ValueArray DLPDFContent::arrayOfZeroToOneRanges(int count)
{
    // A count of 2 gives [0 1 0 1]; zero or less gives an empty array.
    platform::ValueArray out;
    for (int i = 0; i < count; ++i) {
        out.push_back(platform::Value(qint64(0)));
        out.push_back(platform::Value(qint64(1)));
    }
    return out;
}

// The conversions never apply Domain, Encode or Decode, so a function passes only if these change
// nothing. Only the given level is checked; the pieces of a stitching function are checked when
// the walk reaches them.
bool DLPDFContent::isFunctionValidForGradient(const std::optional<platform::ValueDictionary>& function, int components)
{
    if (!function)
        return false;
    const platform::ValueDictionary& f = *function;
    std::optional<platform::ValueArray> expectedEncode;
    std::optional<platform::ValueArray> expectedDecode;
    // A missing or non-numeric FunctionType reads as 0 and is therefore treated as a sampled
    // function.
    const std::int64_t type = integerValue(f.value(QStringLiteral("FunctionType")));
    switch (type) {
    case 3: {
        const platform::Value functions = f.value(QStringLiteral("Functions"));
        const int count = functions.type() == platform::Value::Type::Array ? int(functions.toArray().size()) : 0;
        expectedEncode = arrayOfZeroToOneRanges(count);
        break;
    }
    case 2: {
        const platform::Value order = f.value(QStringLiteral("N"));
        // A missing N counts as order 0 and is refused like any order other than 1, since only a
        // linear ramp is fully described by its two end colours.
        const double n = order.isNumber() ? order.toDouble() : 0;
        if (n != 1) {
            DLPDFLogImportError(
                QStringLiteral("Gradient function of Type 2 (Exponential) must be of order 1 (linear), this has order %1")
                    .arg(DLPDFFormatNumber(std::isfinite(n) ? n : 0)));
            return false;
        }
        break;
    }
    case 0:
        // The identity for a table maps the input onto its sample indices: with a Size of 256 it
        // is [0 255].
        expectedEncode = platform::ValueArray{platform::Value(qint64(0)),
                                              platform::Value(qint64(sizeOfSampledFunction(f) - 1))};
        expectedDecode = arrayOfZeroToOneRanges(components);
        break;
    default:
        DLPDFLogImportError(QStringLiteral("Gradient function of Type %1 is not supported.").arg(type));
        return false;
    }
    const platform::Value domain = f.value(QStringLiteral("Domain"));
    // Unlike Encode and Decode below, which may be left out, Domain has to be there: a missing one
    // is no array and so never compares equal.
    if (!numericArraysEqual(domain, arrayOfZeroToOneRanges(1))) {
        DLPDFLogImportError(QStringLiteral("Gradient function must have one input in range [0 1], this has [%1]")
                                .arg(joinedArrayText(domain)));
        return false;
    }
    const platform::Value encode = f.value(QStringLiteral("Encode"));
    if (expectedEncode && !encode.isNull() && !numericArraysEqual(encode, *expectedEncode)) {
        DLPDFLogImportError(QStringLiteral("Gradient function must NOT have a non-identity Encode attribute, this has [%1]")
                                .arg(joinedArrayText(encode)));
        return false;
    }
    const platform::Value decode = f.value(QStringLiteral("Decode"));
    if (expectedDecode && !decode.isNull() && !numericArraysEqual(decode, *expectedDecode)) {
        DLPDFLogImportError(QStringLiteral("Gradient function must NOT have a non-identity Decode attribute, this has [%1]")
                                .arg(joinedArrayText(decode)));
        return false;
    }
    return true;
}

std::optional<platform::Gradient> DLPDFContent::gradientFromFunction(const platform::Value& function,
                                                                     const std::optional<DLPDFColorSpace>& space) const
{
    // Depth, stops and limitHit start afresh for each conversion, while the page's work is carried
    // on in the session from one shading to the next.
    FunctionWalk walk{m_session->limits, m_session->functionWork};
    std::optional<platform::Gradient> gradient = gradientFromFunctionInWalk(function, space, walk);
    if (walk.limitHit)
        return std::nullopt;
    return gradient;
}

// ---- Samples ------------------------------------------------------------------------------

std::optional<std::vector<float>> DLPDFContent::samplesFromFunction(const DLPDFStream& function, int components)
{
    const platform::ValueDictionary& dictionary = function.dictionary();
    const std::int64_t bits = integerValue(dictionary.value(QStringLiteral("BitsPerSample")));
    if (bits != 8 && bits != 16 && bits != 32)
        return std::nullopt;
    const std::optional<QByteArray> data = function.data();
    if (!data || components < 1)
        return std::nullopt;
    const int width = int(bits / 8);
    // The division drops an incomplete sample at the end of the data.
    std::int64_t count = data->size() / width;
    // The table may be longer than "Size" says; what lies past it is no sample.
    const std::int64_t size = std::max<std::int64_t>(0, sizeOfSampledFunction(dictionary));
    // Comparing by division keeps a huge Size from overflowing: the product is formed only when it
    // cannot exceed count. With 1000 one-byte samples, 3 components and a Size of 256, 256 <= 333
    // holds and count becomes 768. A Size beyond the data leaves count alone, for the caller to
    // notice.
    if (size <= count / components)
        count = size * components;
    std::vector<float> samples(size_t(std::max<std::int64_t>(0, count)));
    const auto* bytes = reinterpret_cast<const unsigned char*>(data->constData());
    // The shift is done in 64 bits because shifting a 32-bit value by 32 is undefined. The largest
    // sample value, such as 255 for 8 bits, becomes 1.
    const float scale = float((std::uint64_t(1) << bits) - 1);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = float(bigEndianValue(bytes + i * size_t(width), width)) / scale;
    const platform::Value range = dictionary.value(QStringLiteral("Range"));
    // The samples lie between 0 and 1 already, so a Range of just that would change nothing and is
    // skipped.
    if (range.type() == platform::Value::Type::Array && !numericArraysEqual(range, arrayOfZeroToOneRanges(components)))
        clampSamples(samples, components, range.toArray());
    return samples;
}

void DLPDFContent::clampSamples(std::vector<float>& samples, int components, const platform::ValueArray& range)
{
    if (components < 1)
        return;
    // Range holds a low and a high bound for each component. Components past the end of a short
    // Range, or with a bound that is no number, stay as they are.
    for (int c = 0; c < components && size_t(2 * c + 1) < range.size(); ++c) {
        if (!range[size_t(2 * c)].isNumber() || !range[size_t(2 * c + 1)].isNumber())
            continue;
        // Bounds from the file may lie past what a float holds.
        auto bound = [](double v) {
            return std::isnan(v) ? 0.f : float(std::clamp(v, -double(FLT_MAX), double(FLT_MAX)));
        };
        const float low = bound(range[size_t(2 * c)].toDouble());
        const float high = bound(range[size_t(2 * c + 1)].toDouble());
        // Samples of all components are interleaved, hence the stride. The upper bound is applied
        // last, so it wins if the file gives a low above the high.
        for (size_t i = size_t(c); i < samples.size(); i += size_t(components))
            samples[i] = std::fmin(std::fmax(samples[i], low), high);
    }
}

// ---- Break analysis --------------------------------------------------------------------------

platform::IndexSet DLPDFContent::findGradientBreaksInDeltas(const float* deltas, qsizetype sampleCount, int window)
{
    // Walks along one component and compares the direction of the chord at each index with the
    // directions of the current ramp. With a window of 1, the samples 0, 0.5, 1, 0.5, 0 have the
    // deltas -0.5, -0.5, 0.5, 0.5: the direction turns at index 2, and the breaks are 0, 2 and 4.
    // A table too short for one window gives none.
    platform::IndexSet breaks;
    if (window < 1 || sampleCount < qsizetype(window) + 1)
        return breaks;
    const qsizetype last = sampleCount - 1;
    // There are sampleCount - window deltas. Indices past the last one reuse it, so they show no
    // new direction, and a bend found at the last delta ends at sampleCount - 2, still before the
    // final index.
    const qsizetype lastDelta = sampleCount - window - 1;
    const float run = float(window);
    std::optional<float> a;
    std::optional<float> b;
    breaks.add(0);
    for (qsizetype i = 0; i < last;) {
        // The run is positive, so the angle stays between 0 and pi and never wraps around; a flat
        // stretch gives pi / 2. Plain differences of angles are therefore enough below.
        const float theta = std::atan2(run, deltas[std::min(i, lastDelta)]);
        // At the start of a ramp there is no direction yet. The angle is then compared with
        // itself, passes and becomes the first direction.
        const float first = a.value_or(theta);
        if (std::fabs(first - theta) < kStraightTolerance) {
            a = first;
            ++i;
            continue;
        }
        // A second direction is adopted once per ramp, and only if it is within the bend limit of
        // the first. After that, `b` stays fixed and an angle matching neither of the two is a
        // bend, however small the turn.
        const std::optional<float> turn = std::fabs(first - theta) < kBendLimit ? std::optional<float>(theta) : b;
        const std::optional<float> second = b ? b : turn;
        if (second && std::fabs(*second - theta) < kStraightTolerance) {
            a = first;
            b = second;
            ++i;
            continue;
        }
        // The direction changed somewhere in the window just read: the bend
        // is taken at its end, and the scan goes on from there afresh.
        breaks.add(i + window - 1);
        // Forgetting both directions also guarantees progress. With a window of 1 the index does
        // not move here, but the next pass takes its angle as a new first direction and steps on.
        a.reset();
        b.reset();
        i += window - 1;
    }
    breaks.add(last);
    return breaks;
}

std::vector<platform::IndexSet> DLPDFContent::findGradientBreaksInSamples(const std::vector<float>& samples,
                                                                          int components, int window)
{
    std::vector<platform::IndexSet> out(size_t(std::max(components, 0)));
    if (components < 1 || window < 1)
        return out;
    const qsizetype count = qsizetype(samples.size()) / components;
    // The sets are returned empty, one for each component, so the caller can merge them without a
    // special case.
    if (count < qsizetype(window) + 1)
        return out;
    const size_t n = size_t(components);
    std::vector<float> deltas(size_t(count - window));
    for (size_t c = 0; c < n; ++c) {
        const float* component = samples.data() + c;
        const size_t offset = size_t(window) * n;
        // Each delta is the earlier sample minus the one a window later, so a rising ramp has
        // negative deltas. The buffer is shared by the components and fully rewritten for each.
        for (size_t k = 0; k < deltas.size(); ++k)
            deltas[k] = component[k * n] - component[k * n + offset];
        out[c] = findGradientBreaksInDeltas(deltas.data(), count, window);
    }
    return out;
}

// Components often bend at slightly different indices. Each break is replaced by the mean of all
// breaks in a window around it, so near neighbours fall together. With a window of 4, breaks at 0,
// 100, 101 and 255 give 0, 100 and 255: both middle ones average to 201 / 2 = 100, which the set
// holds once.
platform::IndexSet DLPDFContent::gradientBreaksFromComponentBreaks(const std::vector<platform::IndexSet>& breaks,
                                                                  int window)
{
    std::vector<qsizetype> all;
    for (const platform::IndexSet& set : breaks)
        all.insert(all.end(), set.begin(), set.end());
    std::sort(all.begin(), all.end());
    all.erase(std::unique(all.begin(), all.end()), all.end());
    platform::IndexSet merged;
    if (all.empty())
        return merged;
    const qsizetype first = all.front();
    const qsizetype last = all.back();
    // The two ends go in unaveraged, so the gradient keeps its first and last sample exactly.
    merged.add(first);
    merged.add(last);
    const qsizetype half = std::max(window, 1) / 2;
    for (qsizetype p : all) {
        const qsizetype c = p - half;
        const qsizetype start = std::max<qsizetype>(c, 0);
        // A span that would begin before index 0 is cut there and shortened by the same amount, so
        // its end does not move.
        const qsizetype length = window + std::min<qsizetype>(c, 0);
        // Spans that begin at the first break or reach the last one are left out, as averaging
        // there would put a second stop right beside an end.
        if (start == first || start + length >= last)
            continue;
        // Both searches rely on `all` being sorted. The span includes its start but not its end.
        auto from = std::lower_bound(all.begin(), all.end(), start);
        auto to = std::lower_bound(from, all.end(), start + length);
        // A window below 1 makes the span empty, and the mean would divide by zero.
        if (from == to)
            continue;
        qsizetype sum = 0;
        for (auto it = from; it != to; ++it)
            sum += *it;
        merged.add(sum / qsizetype(to - from));
    }
    return merged;
}

std::optional<DLPDFColor> DLPDFContent::colorAtIndex(qsizetype index, const DLPDFColorSpace& space,
                                                     const std::vector<float>& samples)
{
    const int n = space.numberOfComponents();
    // Refuses an index whose last component would lie past the table, so the loop can read without
    // further checks.
    if (n < 1 || index < 0 || size_t(index + 1) * size_t(n) > samples.size())
        return std::nullopt;
    std::vector<double> components;
    for (int c = 0; c < n; ++c) {
        // A sample of 128 / 255 = 0.502 is 12.55 steps of 0.04, rounds to 13 and becomes 0.52;
        // 0.99 becomes 1 and 0.01 becomes 0.
        const float value = samples[size_t(index) * size_t(n) + size_t(c)];
        // Stops land on a coarse grid of 0.04 so that ramps read from
        // quantised samples give the colours that were meant.
        components.push_back(double(std::round(value / 0.04f) * 0.04f));
    }
    return space.colorWithComponents(components);
}

// ---- Shadings ---------------------------------------------------------------------------------

void DLPDFContent::loadShading(const std::optional<platform::ValueDictionary>& shading, DLPDFPaint& paint)
{
    // For a shading drawn directly, the current clip bounds it; without a clip the frame stays
    // empty unless the shading has a BBox.
    platform::Rect frame(0, 0, 0, 0);
    if (std::shared_ptr<DLPDFLayer> clip = m_graphicsState->finalizeClip())
        frame = clip->frame();
    loadShading(shading, paint, m_graphicsState->transform(), frame);
}

// The paint is filled step by step and the gradient comes last. When a shading is refused on the
// way, the colour space, background, frame or end points set so far remain in the paint, so only
// the gradient itself shows success.
void DLPDFContent::loadShading(const std::optional<platform::ValueDictionary>& shading, DLPDFPaint& paint,
                               const platform::AffineTransform& transform, const platform::Rect& frameWithoutBox)
{
    if (!shading) {
        m_page->reportLimitedSupport(kGradientTypes);
        return;
    }
    const platform::ValueDictionary& s = *shading;
    // The colour space has to come first: both the background and the function's colours are read
    // in it.
    paint.setColorSpace(colorSpaceFromObject(s.value(QStringLiteral("ColorSpace"))));
    std::optional<platform::Color> background;
    if (paint.colorSpace() && s.value(QStringLiteral("Background")).type() == platform::Value::Type::Array) {
        if (std::optional<DLPDFColor> color =
                paint.colorSpace()->colorWithComponents(numbersOfArray(s.value(QStringLiteral("Background")))))
            background = color->color();
    }
    paint.setGradientBackground(background);

    platform::Rect frame = frameWithoutBox;
    const platform::Value box = s.value(QStringLiteral("BBox"));
    if (box.type() == platform::Value::Type::Array) {
        if (transform.rotation() != 0)
            DLPDFLogImportError(QStringLiteral("Rotating a rectangle may have unexpected result."));
        // The box is given in the shading's own space and is transformed here, whereas
        // frameWithoutBox is used as passed and must already be in the target space.
        frame = transform.transformRect(rectFromArray(box));
    }
    paint.setGradientFrame(frame);

    const platform::Value extend = s.value(QStringLiteral("Extend"));
    // A missing or short Extend array means no extension at that end.
    auto extendsAt = [&](size_t index) {
        return extend.type() == platform::Value::Type::Array && index < extend.toArray().size()
               && extend.toArray()[index].toBool();
    };
    DLPDFGradientEndpoint start;
    DLPDFGradientEndpoint end;
    start.setExtends(extendsAt(0));
    end.setExtends(extendsAt(1));
    // The ends carry only their extend flags here, which is all an unsupported type leaves behind;
    // the other two types set them again once the points are known.
    paint.setGradientStart(start);
    paint.setGradientEnd(end);

    const std::int64_t type = integerValue(s.value(QStringLiteral("ShadingType")));
    const std::vector<double> coords = numbersOfArray(s.value(QStringLiteral("Coords")));
    if (type == 2) {
        start.setPoint(platform::Point{numberAt(coords, 0), numberAt(coords, 1)});
        end.setPoint(platform::Point{numberAt(coords, 2), numberAt(coords, 3)});
    } else if (type == 3) {
        // Each circle is a centre followed by its radius: [10 20 0 10 20 50] runs from the point
        // 10, 20 out to a circle of radius 50 around it. Missing numbers read as 0.
        start.setPoint(platform::Point{numberAt(coords, 0), numberAt(coords, 1)});
        start.setRadius(numberAt(coords, 2));
        end.setPoint(platform::Point{numberAt(coords, 3), numberAt(coords, 4)});
        end.setRadius(numberAt(coords, 5));
    } else {
        m_page->reportLimitedSupport(kGradientTypes);
        return;
    }
    paint.setGradientStart(start);
    paint.setGradientEnd(end);
    // The points are still in the shading's space, so this has to follow the setting of both ends.
    paint.transform(transform);
    // The frame is in page space already.
    paint.setGradientFrame(frame);

    std::optional<platform::Gradient> gradient =
        gradientFromFunction(s.value(QStringLiteral("Function")), paint.colorSpace());
    if (!gradient) {
        m_page->reportLimitedSupport(kGradientTypes);
        return;
    }
    paint.setGradient(gradient);
}

// Gives the pattern's dictionary only for a shading pattern (PatternType 2) whose Shading entry
// can be read; tiling patterns and unknown names give none.
std::optional<platform::ValueDictionary> DLPDFContent::shadingPatternForName(const std::optional<QString>& name) const
{
    if (!name)
        return std::nullopt;
    const platform::Value patterns = m_resources.value(QStringLiteral("Pattern"));
    if (patterns.type() != platform::Value::Type::Dictionary)
        return std::nullopt;
    std::optional<platform::ValueDictionary> pattern = shadingDictionaryValue(patterns.toDictionary().value(*name));
    if (!pattern || integerValue(pattern->value(QStringLiteral("PatternType"))) != 2
        || !shadingDictionaryValue(pattern->value(QStringLiteral("Shading"))))
        return std::nullopt;
    return pattern;
}

void DLPDFContent::loadShadingPattern(const platform::ValueDictionary& pattern, DLPDFPaint& paint)
{
    // The pattern's matrix maps it into the space this content started in,
    // whatever the transform is when the pattern is used.
    const platform::AffineTransform transform = m_originalGraphicsState->transform().prepended(
        transformFromArray(pattern.value(QStringLiteral("Matrix"))));
    // Loading works on a copy, which takes the place of the caller's paint only if it is a
    // gradient in the end.
    DLPDFPaint loaded = paint;
    // The filled path bounds a shading pattern without a box of its own.
    loadShading(shadingDictionaryValue(pattern.value(QStringLiteral("Shading"))), loaded, transform,
                DLPDFPaint::infiniteRect());
    if (loaded.isGradient())
        paint = loaded;
}
