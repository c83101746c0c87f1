// Every code target checked against our renderer on seeded documents: each
// seed's canvases are drawn by our renderer at 1× and 2×, every registered
// target runner writes and runs their code in one batch, and each picture
// must match ours within the runner's bounds, with the graphics the target
// warned about left out. A code that does not compile or parse fails.
//
// The seeds are the fixed CI seeds and the kept regression seeds, or with
// DRAWLUME_SEEDS=first:count those (scripts/sweep-seeds.sh). Each failure
// is printed as one line, "FAIL seed=… target=… canvas=… …", and each
// target's counts as "TARGET …"; a kept seed marked as known prints
// "KNOWN …" and does not fail the run (its fault belongs to an open issue).

#include "GeneratedDocuments.h"
#include "TargetRuns.h"

#include "app/AppTestSupport.h"
#include "codegen/DLCode.h"
#include "model/document/DLUndoManager.h"
#include "model/graphics/DLFrame.h"
#include "model/graphics/DLGroup.h"
#include "model/graphics/DLPathGraphic.h"
#include "model/graphics/DLRectangularGraphic.h"
#include "model/graphics/DLRoundedRectangle.h"
#include "model/library/DLColor.h"
#include "model/library/DLNullItem.h"
#include "model/graphics/DLSymbol.h"
#include "model/library/DLShadow.h"
#include "platform/Bitmap.h"
#include "render/DLCanvasRenderer.h"
#include "support/TestSupport.h"
#include "../PictureCheckSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cstdio>
#include <map>
#include <set>

std::vector<TargetRunner>& targetRunners()
{
    static std::vector<TargetRunner> runners;
    return runners;
}

namespace generatedcheck {

// How far a graphic's drawing may reach beyond its outline: half its
// stroke (more at a miter), its shadows' offsets and blurs.
double reachOfShadow(const std::shared_ptr<DLLibraryItem>& item)
{
    const auto* shadow = dynamic_cast<const DLShadow*>(item.get());
    return shadow ? std::abs(shadow->xOffset()) + std::abs(shadow->offset().y) + 2 * shadow->blurRadius() : 0;
}

platform::Rect areaOfGraphic(DLGraphic& graphic)
{
    if (auto* group = dynamic_cast<DLGroup*>(&graphic)) {
        platform::Rect area = platform::Rect::null();
        for (const auto& child : group->shapesAndGroups())
            area = area.united(areaOfGraphic(*child));
        const double reach = reachOfShadow(group->shadow()) + (group->propertyValueProviders().isEmpty() ? 0 : 20);
        return area.isNull() ? area : area.insetBy(-reach, -reach);
    }
    platform::Rect area = graphic.boundaryInCanvasSpace().bounds();
    double reach = 2;
    if (auto* path = dynamic_cast<DLPathGraphic*>(&graphic)) {
        reach += path->strokeWidth() * std::max(2.0, path->miterLimit());
        reach += std::max({reachOfShadow(path->fillOuterShadow()), reachOfShadow(path->fillInnerShadow()),
                           reachOfShadow(path->strokeShadow()), reachOfShadow(path->textOuterShadow())});
    }
    // A bound shadow is made where it is drawn: its reach is not known here.
    if (!graphic.propertyValueProviders().isEmpty())
        reach += 20;
    return area.insetBy(-reach, -reach);
}

} // namespace

std::vector<platform::Rect> warnedAreasOf(const DLCodeWarnings& warnings, DLCanvas& canvas)
{
    std::vector<platform::Rect> areas;
    for (const auto& warning : warnings)
        for (const auto& object : warning->affectedObjects()) {
            // A compositing blend mode (clear, copy, source in …) changes what
            // lies under the graphic too: the whole canvas is left out.
            const auto* rectangular = dynamic_cast<const DLRectangularGraphic*>(object.get());
            if (object.get() == &canvas || (rectangular && rectangular->blendMode() >= 16)) {
                areas.push_back(platform::Rect(0, 0, canvas.width(), canvas.height()));
                continue;
            }
            if (auto* graphic = dynamic_cast<DLGraphic*>(object.get())) {
                areas.push_back(generatedcheck::areaOfGraphic(*graphic));
                continue;
            }
            if (auto* item = dynamic_cast<DLLibraryItem*>(object.get()))
                for (const auto& graphic : canvas.allGraphics())
                    if (!dynamic_cast<DLGroup*>(graphic.get()) && graphic->usedLibraryItems().contains(item))
                        areas.push_back(generatedcheck::areaOfGraphic(*graphic));
        }
    return areas;
}

namespace generatedcheck {

// Whether the canvas, or a canvas it draws as a symbol, has text or a
// shadow: other engines' glyphs and blurs differ more at their edges.
bool drawsTextOrShadows(const DLCanvas& canvas)
{
    std::vector<std::shared_ptr<DLGraphic>> graphics = canvas.allGraphics();
    for (const auto& provider : canvas.usedSymbolProviders())
        for (const auto& graphic : provider->allGraphics())
            graphics.push_back(graphic);
    for (const auto& graphic : graphics) {
        if (auto* group = dynamic_cast<DLGroup*>(graphic.get()); group && group->shadow())
            return true;
        if (auto* path = dynamic_cast<DLPathGraphic*>(graphic.get()))
            if (path->hasTextContent() || reachOfShadow(path->fillOuterShadow()) > 0 ||
                reachOfShadow(path->fillInnerShadow()) > 0 || reachOfShadow(path->strokeShadow()) > 0 ||
                !path->propertyValueProviders().isEmpty())
                return true;
    }
    return false;
}

struct Seeds {
    std::vector<std::uint64_t> list;
    bool sweep = false;
};

// DRAWLUME_SEEDS=first:count, else the CI seeds and the kept ones.
Seeds seedsToRun()
{
    Seeds seeds;
    const QString asked = QString::fromUtf8(qgetenv("DRAWLUME_SEEDS"));
    if (!asked.isEmpty()) {
        const QStringList parts = asked.split(QLatin1Char(':'));
        const std::uint64_t first = parts.value(0).toULongLong();
        const std::uint64_t count = parts.size() > 1 ? parts.value(1).toULongLong() : 1;
        for (std::uint64_t i = 0; i < count; ++i)
            seeds.list.push_back(first + i);
        seeds.sweep = true;
        return seeds;
    }
    seeds.list = ciSeeds();
    std::set<std::uint64_t> have(seeds.list.begin(), seeds.list.end());
    for (const KeptSeed& kept : keptSeeds())
        if (have.insert(kept.seed).second)
            seeds.list.push_back(kept.seed);
    return seeds;
}

// The known fault of a kept seed in the target, or none.
const KeptSeed* knownFault(std::uint64_t seed, const QString& target)
{
    for (const KeptSeed& kept : keptSeeds())
        if (kept.seed == seed && kept.known && (!kept.target || target.startsWith(QLatin1String(kept.target))))
            return &kept;
    return nullptr;
}

// Our picture of one canvas at one scale, and where it came from.
struct OurPicture {
    std::uint64_t seed = 0;
    int canvas = 0;
    double scale = 1;
    bool loose = false;
    platform::Point origin;
    double height = 0;
    platform::Bitmap bitmap;
};

// The first pixel outside the warned areas that is far apart, and the
// difference over the rest.
struct Comparison {
    Difference difference;
    QString first;
};

Comparison compare(const OurPicture& ours, const QImage& theirImage, const std::vector<platform::Rect>& warnedAreas)
{
    Comparison result;
    const platform::Bitmap& bitmap = ours.bitmap;
    if (theirImage.width() != bitmap.width() || theirImage.height() != bitmap.height()) {
        result.difference = Difference{};
        result.first = QStringLiteral("their picture is %1 × %2 pixels, ours %3 × %4")
                           .arg(theirImage.width())
                           .arg(theirImage.height())
                           .arg(bitmap.width())
                           .arg(bitmap.height());
        return result;
    }
    // The warned areas in pixels (y down from the top left corner; canvas
    // space counts up from the bottom left corner, wherever the origin is).
    std::vector<QRect> masks;
    for (const platform::Rect& area : warnedAreas) {
        if (area.isNull())
            continue;
        const double left = area.minX() * ours.scale;
        const double top = (ours.height - area.maxY()) * ours.scale;
        masks.push_back(QRect(int(std::floor(left)) - 1, int(std::floor(top)) - 1,
                              int(std::ceil(area.width() * ours.scale)) + 3,
                              int(std::ceil(area.height() * ours.scale)) + 3));
    }
    const QImage theirs = theirImage.convertToFormat(QImage::Format_ARGB32);
    double total = 0;
    qint64 far = 0, counted = 0;
    for (int y = 0; y < bitmap.height(); ++y)
        for (int x = 0; x < bitmap.width(); ++x) {
            bool masked = false;
            for (const QRect& mask : masks)
                masked = masked || mask.contains(x, y);
            if (masked)
                continue;
            ++counted;
            const uint32_t p = bitmap.pixelPremultiplied(x, y);
            const int alpha = int(p >> 24);
            const QRgb q = theirs.pixel(x, y);
            const int qa = qAlpha(q);
            const int a[3] = {int((p >> 16) & 0xFF) + 255 - alpha, int((p >> 8) & 0xFF) + 255 - alpha,
                              int(p & 0xFF) + 255 - alpha};
            const int b[3] = {(qRed(q) * qa + 255 * (255 - qa)) / 255, (qGreen(q) * qa + 255 * (255 - qa)) / 255,
                              (qBlue(q) * qa + 255 * (255 - qa)) / 255};
            int worst = 0;
            for (int c = 0; c < 3; ++c) {
                total += std::abs(a[c] - b[c]);
                worst = std::max(worst, std::abs(a[c] - b[c]));
            }
            if (worst > 32) {
                if (far == 0)
                    result.first = QStringLiteral("first at (%1, %2): ours #%3%4%5, theirs #%6%7%8")
                                       .arg(x)
                                       .arg(y)
                                       .arg(a[0], 2, 16, QLatin1Char('0'))
                                       .arg(a[1], 2, 16, QLatin1Char('0'))
                                       .arg(a[2], 2, 16, QLatin1Char('0'))
                                       .arg(b[0], 2, 16, QLatin1Char('0'))
                                       .arg(b[1], 2, 16, QLatin1Char('0'))
                                       .arg(b[2], 2, 16, QLatin1Char('0'));
                ++far;
            }
        }
    const double pixels = std::max<double>(1, double(counted));
    result.difference = Difference{total / (3 * pixels), double(far) / pixels};
    return result;
}

// Our picture over white, as a file shows it.
QImage toImage(const platform::Bitmap& bitmap)
{
    QImage image(bitmap.width(), bitmap.height(), QImage::Format_RGB32);
    for (int y = 0; y < bitmap.height(); ++y)
        for (int x = 0; x < bitmap.width(); ++x) {
            const uint32_t p = bitmap.pixelPremultiplied(x, y);
            const int a = int(p >> 24);
            image.setPixel(x, y, qRgb(int((p >> 16) & 0xFF) + 255 - a, int((p >> 8) & 0xFF) + 255 - a, int(p & 0xFF) + 255 - a));
        }
    return image;
}

// Seeds per batch: each runner's tools start once per batch, and our
// pictures of one batch are all held at once.
constexpr size_t kSeedsPerBatch = 60;

// Soft assertions a valid generated document may log: a percent variable
// made a symbol parameter is a parameter of unknown type, by design.
bool isExpectedAssertion(const QString& line)
{
    return line.contains(QStringLiteral("Unhandled symbol parameter type")) ||
           line.contains(QStringLiteral("Invalid variable kind for symbol parameter"));
}

// What every sweep of at least 300 seeds must have drawn, as the
// generator's lines name it (docs/DEVELOPMENT.md has the table).
QStringList missingDimensions(const QString& all)
{
    static const char* const dimensions[] = {
        "1 × 1,", "17 × 33,", "1000 × 3,", "y down (flipped)", "y up", "origin top left", "origin bottom left",
        "origin top right", "origin bottom right", "origin centre", "origin inside", "opaque background",
        "rectangle \"", "rounded rectangle \"", "oval \"", "polygon \"", "star \"", "Bézier \"", "open contour",
        "closed contour", "self-crossing contour", "some corners rounded", ", open", ", closed", "inner radius",
        "even-odd", "no fill", "colour fill", "linear gradient", "radial gradient", "two-point gradient",
        "image pattern 0", "image pattern 1", "image pattern 2", "dashed", "cap 2", "join 2", "miter limit",
        "outer shadow", "inner shadow", "stroke shadow", "text shadow", "alignment 0", "alignment 1", "alignment 2",
        "alignment 3", "alignment 4", "vertical 2", "group \"", "depth 2", "blend mode", "masked by an oval",
        "shadow ends", "rotation", "scaled", "hidden", "visibility condition flag", "visibility condition !flag",
        "visibility condition level > 5", "frame, depth 1", "frame, depth 2", "symbol frame", "strict", "springs",
        "compatibility 1", "compatibility 2", "symbol \"", "parameter set", "number parameter",
        "percent parameter", "fraction parameter", "angle parameter", "text parameter", "condition parameter",
        "point parameter", "size parameter", "rectangle parameter", "expression parameter", "function parameter",
        "colour parameter", "gradient parameter", "shadow parameter", "image parameter", "colour derived",
        "three stops", "fill chosen by a condition", "fill bound to an expression variable",
        "stroke chosen by a comparison", "outer shadow chosen by a condition", "keyword \"",
    };
    QStringList missing;
    for (const char* dimension : dimensions)
        if (!all.contains(QString::fromUtf8(dimension)))
            missing << QString::fromUtf8(dimension);
    return missing;
}

class GeneratedDocumentCheck : public DocumentTest {
protected:
    // Runs every runner whose name starts with one of the prefixes over
    // every seed; reports each failing seed.
    void checkTargets(const QStringList& prefixes)
    {
        std::vector<const TargetRunner*> runners;
        for (const TargetRunner& runner : targetRunners())
            for (const QString& prefix : prefixes)
                if (runner.name.contains(prefix)) {
                    runners.push_back(&runner);
                    break;
                }
        // A family whose runner has not been written is skipped, visibly.
        if (runners.empty())
            GTEST_SKIP() << "no runner for " << qPrintable(prefixes.join(QStringLiteral(", ")));
        for (const TargetRunner* runner : runners) {
            QString missing;
            if (runner->available && !runner->available(&missing)) {
                if (testsupport::toolsRequired())
                    ADD_FAILURE() << qPrintable(runner->name) << ": " << qPrintable(missing)
                                  << " is missing (required when CI=true)";
                else
                    std::printf("SKIPPED target=%s: %s is missing\n", qPrintable(runner->name), qPrintable(missing));
                continue;
            }
            available.push_back(runner);
        }
        if (available.empty())
            GTEST_SKIP() << "no runner's tools are installed";

        const Seeds seeds = seedsToRun();
        const QString keepRoot = testsupport::outputPath(QStringLiteral("generated"));
        QDir().mkpath(keepRoot);
        testsupport::ExpectSoftAssertions expected;
        for (size_t start = 0; start < seeds.list.size(); start += kSeedsPerBatch) {
            const std::vector<std::uint64_t> batch(seeds.list.begin() + qsizetype(start),
                                                   seeds.list.begin() + qsizetype(std::min(seeds.list.size(), start + kSeedsPerBatch)));
            runBatch(batch, keepRoot);
        }
        // A sweep of a few hundred seeds draws every dimension.
        if (seeds.sweep && seeds.list.size() >= 300 && !drawnChecked) {
            drawnChecked = true;
            const QStringList missing = missingDimensions(QStringList(drawn.begin(), drawn.end()).join(QLatin1Char('\n')));
            std::printf("COVERAGE %d seeds: %s\n", int(seeds.list.size()),
                        missing.isEmpty() ? "every dimension drawn" : qPrintable(QStringLiteral("never drawn: ") + missing.join(QStringLiteral(", "))));
            EXPECT_TRUE(missing.isEmpty()) << qPrintable(missing.join(QStringLiteral(", ")));
        }
        for (const TargetRunner* runner : available) {
            const Counts& c = counts[runner->name];
            std::printf("TARGET %s: %d seeds, %d canvases drawn, %d failing seeds, %d known failing seeds\n",
                        qPrintable(runner->name), int(seeds.list.size()), c.pictures, int(c.failingSeeds.size()),
                        int(c.knownSeeds.size()));
        }
        std::fflush(stdout);
    }

protected:
    struct Counts {
        int pictures = 0;
        std::set<std::uint64_t> failingSeeds;
        std::set<std::uint64_t> knownSeeds;
    };

    static OurPicture drawOurs(std::uint64_t seed, int canvasNumber, DLCanvas& canvas, double scale)
    {
        OurPicture picture;
        picture.seed = seed;
        picture.canvas = canvasNumber;
        picture.scale = scale;
        picture.loose = drawsTextOrShadows(canvas);
        picture.origin = canvas.origin();
        picture.height = canvas.height();
        if (const auto renderer = DLCanvasRenderer::rendererOfCanvas(canvas))
            picture.bitmap = renderer->bitmapForRect(platform::Rect(0, 0, canvas.width(), canvas.height()), scale,
                                                     DLCanvasRenderModeContent, platform::ColorSpace::SRGB);
        return picture;
    }

    // What is wrong with the runner's answer for our picture; empty when
    // nothing is.
    static QString judge(const TargetRunner& runner, const OurPicture& our, const TargetPicture* their)
    {
        if (!their)
            return QStringLiteral("the runner answered nothing");
        if (!their->failure.isEmpty())
            return their->failure;
        if (!runner.draws)
            return QString();
        if (their->picture.isNull())
            return QStringLiteral("no picture");
        const Comparison comparison = compare(our, their->picture, their->warnedAreas);
        const TargetRunner::Bounds bounds = our.loose ? runner.loose : runner.strict;
        if (comparison.difference.mean <= bounds.mean && comparison.difference.farShare <= bounds.farShare)
            return QString();
        return QStringLiteral("mean %1 (at most %2), far %3 % (at most %4 %); %5")
            .arg(comparison.difference.mean, 0, 'f', 2)
            .arg(bounds.mean)
            .arg(comparison.difference.farShare * 100, 0, 'f', 2)
            .arg(bounds.farShare * 100)
            .arg(comparison.first);
    }

    // With DRAWLUME_CULPRITS=1 (the sweep sets it) each differing picture
    // is drawn again with one graphic hidden at a time, every variant in
    // one more run of the runner: the graphic whose absence makes the
    // pictures agree is named.
    static bool culpritSearch() { return qgetenv("DRAWLUME_CULPRITS") == "1"; }

    void findCulprits(const TargetRunner& runner, const std::vector<CanvasJob>& suspects, const QString& folder)
    {
        struct Variant {
            GeneratedDocument document;
            QString suspect;
            QString hidden;
            OurPicture ours;
        };
        std::vector<std::unique_ptr<Variant>> variants;
        std::vector<CanvasJob> jobs;
        for (const CanvasJob& suspect : suspects) {
            static const QRegularExpression key(QStringLiteral("^s(\\d+)-c(\\d+)-"));
            const auto match = key.match(suspect.key);
            const std::uint64_t seed = match.captured(1).toULongLong();
            const int canvasNumber = match.captured(2).toInt();
            // Every graphic the canvas draws: its own and its symbols' canvases'.
            const GeneratedDocument probe = generatedDocument(seed);
            const auto& canvas = probe.canvases[size_t(canvasNumber - 1)];
            std::vector<std::pair<int, int>> candidates;  // canvas, graphic
            for (size_t c = 0; c < probe.canvases.size(); ++c) {
                const auto& other = probe.canvases[c];
                if (other != canvas && !canvas->usedSymbolProviders().contains(other.get()))
                    continue;
                const auto graphics = other->allGraphics();
                for (size_t g = 0; g < graphics.size(); ++g)
                    if (!graphics[g]->isHidden() && !dynamic_cast<DLFrame*>(graphics[g].get()) &&
                        !(dynamic_cast<DLGroup*>(graphics[g].get()) && static_cast<DLGroup&>(*graphics[g]).isRootGroup()))
                        candidates.push_back({int(c), int(g)});
            }
            for (const auto& [c, g] : candidates) {
                auto variant = std::make_unique<Variant>();
                variant->document = generatedDocument(seed);
                const auto graphic = variant->document.canvases[size_t(c)]->allGraphics()[size_t(g)];
                graphic->setIsHidden(true);
                variant->document.document->undoManager().endAutomaticGrouping();
                variant->suspect = suspect.key;
                // The generator's line for the graphic, else its class and name.
                variant->hidden = QStringLiteral("%1 \"%2\" on canvas %3").arg(graphic->className(), graphic->name()).arg(c + 1);
                const QString prefix = QStringLiteral("canvas %1: ").arg(c + 1);
                for (const QString& line : probe.draws)
                    if (line.startsWith(prefix) && line.contains(QStringLiteral("\"%1\"").arg(graphic->name())) &&
                        !line.endsWith(QStringLiteral(" begins"))) {
                        variant->hidden = line;
                        break;
                    }
                const auto& drawn = variant->document.canvases[size_t(canvasNumber - 1)];
                CanvasJob job;
                job.key = QStringLiteral("%1-without%2").arg(suspect.key).arg(jobs.size());
                job.canvas = drawn;
                job.library = variant->document.library;
                job.scale = suspect.scale;
                jobs.push_back(job);
                variant->ours = drawOurs(seed, canvasNumber, *drawn, suspect.scale);
                variants.push_back(std::move(variant));
            }
        }
        QDir(folder).mkpath(QStringLiteral("culprits"));
        const std::vector<TargetPicture> pictures = runner.run(jobs, QDir(QDir(folder).filePath(QStringLiteral("culprits"))));
        std::map<QString, QStringList> culprits;
        for (size_t i = 0; i < jobs.size(); ++i) {
            const TargetPicture* their = nullptr;
            for (const TargetPicture& picture : pictures)
                if (picture.key == jobs[i].key)
                    their = &picture;
            if (judge(runner, variants[i]->ours, their).isEmpty())
                culprits[variants[i]->suspect] << variants[i]->hidden;
            else
                culprits[variants[i]->suspect];
        }
        for (const auto& [suspect, names] : culprits)
            std::printf("CULPRIT %s target=%s: %s\n", qPrintable(suspect), qPrintable(runner.name),
                        names.isEmpty() ? "no single graphic" : qPrintable(QStringLiteral("agrees without ") + names.join(QStringLiteral(" or without "))));
    }

    void runBatch(const std::vector<std::uint64_t>& seeds, const QString& keepRoot)
    {
        testsupport::LogCapture log;
        std::vector<GeneratedDocument> documents;
        std::vector<CanvasJob> jobs;
        std::map<QString, OurPicture> ours;
        for (const std::uint64_t seed : seeds) {
            // What the seed's document logs while it is made and drawn by
            // our renderer is the seed's own.
            testsupport::LogCapture seedLog;
            documents.push_back(generatedDocument(seed));
            const GeneratedDocument& d = documents.back();
            for (const QString& line : d.draws)
                drawn.insert(line.section(QStringLiteral(": "), 1));
            for (size_t i = 0; i < d.canvases.size(); ++i) {
                const auto& canvas = d.canvases[i];
                for (const double scale : {1.0, 2.0}) {
                    CanvasJob job;
                    job.key = QStringLiteral("s%1-c%2-%3x").arg(seed).arg(i + 1).arg(scale);
                    job.canvas = canvas;
                    job.library = d.library;
                    job.scale = scale;
                    jobs.push_back(job);
                    ours[job.key] = drawOurs(seed, int(i + 1), *canvas, scale);
                }
            }
            seedLog.lines.removeDuplicates();
            for (const QString& line : seedLog.lines)
                if (line.contains(QStringLiteral("ASSERT FAILED")) && !isExpectedAssertion(line)) {
                    if (const KeptSeed* known = knownFault(seed, QStringLiteral("ours"))) {
                        std::printf("KNOWN seed=%llu target=ours: %s (%s)\n", (unsigned long long)seed,
                                    qPrintable(line), known->fault);
                        continue;
                    }
                    ADD_FAILURE() << qPrintable(QStringLiteral("FAIL seed=%1 target=ours: logged %2").arg(seed).arg(line));
                }
        }
        for (const TargetRunner* runner : available) {
            QTemporaryDir folder(keepRoot + QLatin1Char('/') + runner->name + QStringLiteral("-XXXXXX"));
            ASSERT_TRUE(folder.isValid());
            const std::vector<TargetPicture> pictures = runner->run(jobs, QDir(folder.path()));
            std::map<QString, const TargetPicture*> byKey;
            for (const TargetPicture& picture : pictures)
                byKey[picture.key] = &picture;
            bool kept = false;
            std::map<QString, QImage> theirPictures;
            // The jobs whose pictures differ, one per seed: each is looked at
            // again with one graphic hidden at a time.
            std::vector<CanvasJob> suspects;
            for (const CanvasJob& job : jobs) {
                const OurPicture& our = ours[job.key];
                const auto found = byKey.find(job.key);
                QString fault = judge(*runner, our, found == byKey.end() ? nullptr : found->second);
                if (found != byKey.end() && !found->second->picture.isNull()) {
                    theirPictures[job.key] = found->second->picture;
                    ++counts[runner->name].pictures;
                }
                if (fault.isEmpty())
                    continue;
                const QString codePath = found == byKey.end() ? QString() : found->second->codePath;
                const QString warnings = found == byKey.end() ? QString() : found->second->warnings.join(QStringLiteral("; "));
                if (const KeptSeed* known = knownFault(our.seed, runner->name)) {
                    if (counts[runner->name].knownSeeds.insert(our.seed).second)
                        std::printf("KNOWN seed=%llu target=%s canvas=%d scale=%g: %s (%s)\n",
                                    (unsigned long long)our.seed, qPrintable(runner->name), our.canvas, our.scale,
                                    qPrintable(fault.left(300)), known->fault);
                    continue;
                }
                // Both pictures and what the seed drew stay beside the code.
                if (const auto theirs = theirPictures.find(job.key); theirs != theirPictures.end()) {
                    theirs->second.save(QDir(folder.path()).filePath(job.key + QStringLiteral("-theirs.png")));
                    toImage(our.bitmap).save(QDir(folder.path()).filePath(job.key + QStringLiteral("-ours.png")));
                }
                if (!counts[runner->name].failingSeeds.insert(our.seed).second)
                    continue;  // one line per seed and target
                kept = true;
                for (const GeneratedDocument& d : documents)
                    if (d.seed == our.seed) {
                        QFile file(QDir(folder.path()).filePath(QStringLiteral("s%1.txt").arg(our.seed)));
                        if (file.open(QIODevice::WriteOnly))
                            file.write(d.draws.join(QLatin1Char('\n')).toUtf8() + '\n');
                    }
                const QString line = QStringLiteral("FAIL seed=%1 target=%2 canvas=%3 scale=%4: %5%6%7")
                                         .arg(our.seed)
                                         .arg(runner->name)
                                         .arg(our.canvas)
                                         .arg(our.scale)
                                         .arg(fault.left(600))
                                         .arg(warnings.isEmpty() ? QString() : QStringLiteral(" [warned: %1]").arg(warnings.left(300)))
                                         .arg(codePath.isEmpty() ? QString() : QStringLiteral(" (code: %1)").arg(codePath));
                ADD_FAILURE() << qPrintable(line);
                if (found != byKey.end() && !found->second->picture.isNull())
                    suspects.push_back(job);
            }
            if (culpritSearch() && !suspects.empty())
                findCulprits(*runner, suspects, folder.path());
            if (kept) {
                // The written code stays for the report.
                folder.setAutoRemove(false);
                std::printf("code of %s kept in %s\n", qPrintable(runner->name), qPrintable(folder.path()));
            }
            std::fflush(stdout);
        }
        // What the runners logged while they wrote the code (the seed's own
        // lines were reported above).
        for (const QString& line : log.lines)
            if (line.contains(QStringLiteral("ASSERT FAILED")) && !isExpectedAssertion(line))
                ADD_FAILURE() << "seeds " << seeds.front() << "…" << seeds.back() << " logged while the code was written: "
                              << qPrintable(line);
    }

    std::vector<const TargetRunner*> available;
    std::map<QString, Counts> counts;
    std::set<QString> drawn;
    static inline bool drawnChecked = false;
};

// One case per family, so that CTest spreads them over its jobs.
TEST_F(GeneratedDocumentCheck, SVG) { checkTargets({QStringLiteral("svg")}); }
TEST_F(GeneratedDocumentCheck, Android) { checkTargets({QStringLiteral("android")}); }
TEST_F(GeneratedDocumentCheck, Web) { checkTargets({QStringLiteral("javascript"), QStringLiteral("html")}); }
TEST_F(GeneratedDocumentCheck, Apple)
{
    checkTargets({QStringLiteral("objc"), QStringLiteral("swift"), QStringLiteral("csharp")});
}

// Every registered runner (a style class's "style-…" variant too) belongs
// to one of the cases above.
TEST(GeneratedDocumentRunners, EveryRunnerIsChecked)
{
    static const QRegularExpression checked(QStringLiteral("(svg|android|javascript|html|objc|swift|csharp)"));
    for (const TargetRunner& runner : targetRunners())
        EXPECT_TRUE(checked.match(runner.name).hasMatch()) << qPrintable(runner.name) << " is run by no case";
}

// A graphic a warning names is left out wherever the canvas's origin sits
// (canvas space counts from the bottom left corner), and only that graphic.
TEST_F(GeneratedDocumentCheck, WarnedGraphicsAreLeftOutWhereverTheOriginIs)
{
    for (const bool flipped : {false, true}) {
        SCOPED_TRACE(flipped);
        auto document = newDocument();
        auto canvas = document->allCanvases().front();
        canvas->setWidth(60);
        canvas->setHeight(40);
        canvas->setIsFlipped(flipped);
        canvas->setOrigin({25, 15});
        document->undoManager().endAutomaticGrouping();
        const auto library = document->library();
        const auto add = [&](const platform::Rect& rect) {
            auto box = DLGraphic::graphicWithCanvas<DLRectangle>(canvas);
            canvas->rootGroup()->addGraphic(box);
            place(*box, rect);
            box->setFill(library->addColorWithName(QStringLiteral("ink"), platform::Color::colorWithSRGBRed(0, 0, 0)));
            box->setStrokeColor(library->nullItem());
            return box;
        };
        const auto warned = add(platform::Rect(-20, -10, 10, 8));
        document->undoManager().endAutomaticGrouping();
        QImage blank(120, 80, QImage::Format_ARGB32);
        blank.fill(Qt::white);
        const OurPicture ours = drawOurs(1, 1, *canvas, 2);
        EXPECT_GT(compare(ours, blank, {}).difference.farShare, 0.01);
        DLCodeWarning::Objects objects;
        objects.insert(warned);
        const auto areas = warnedAreasOf({DLCodeWarning::warningWithMessage(QStringLiteral("left out"), objects)}, *canvas);
        EXPECT_EQ(compare(ours, blank, areas).difference.farShare, 0);
        // A second graphic nobody warned about still counts.
        add(platform::Rect(10, 5, 8, 8));
        document->undoManager().endAutomaticGrouping();
        EXPECT_GT(compare(drawOurs(1, 1, *canvas, 2), blank, areas).difference.farShare, 0.01);
    }
}

// The generator draws the same document from the same seed.
TEST_F(GeneratedDocumentCheck, SameSeedSameDocument)
{
    testsupport::ExpectSoftAssertions expected;
    EXPECT_EQ(generatedDocument(7).draws, generatedDocument(7).draws);
    EXPECT_NE(generatedDocument(7).draws, generatedDocument(8).draws);
}

} // namespace
