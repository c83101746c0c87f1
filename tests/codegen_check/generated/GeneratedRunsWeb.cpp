// The web targets as the program writes them, loaded by headless Chromium
// exactly as written, every canvas's page in a frame of one harness page:
// - "javascript": the canvas export's page and script (and the style
//   class's script when the page loads it); one run per scale reads each
//   canvas element's pixels, as the JavaScript picture check does;
// - "style-javascript": the style class's script of the whole document,
//   each drawing canvas drawn by its function into a canvas element of its
//   size (the style class's own page draws only the first);
// - "html": the HTML/CSS export's page and sheet; one screenshot per scale
//   of the harness, cut into the frames, as the HTML/CSS check does.
// A page that logs a console message (a file that did not load, a name not
// defined, a drawing that threw) fails.

#include "TargetRuns.h"

#include "codegen/DLCode.h"
#include "codegen/looksmith/DLCodeCanvasJavaScriptLooksmith.h"
#include "codegen/targets/DLCodeCanvasJavaScript.h"
#include "codegen/targets/DLCodeHTMLCSS.h"
#include "model/document/DLDocument.h"
#include "../WebCheckSupport.h"

#include <QJsonArray>

#include <cmath>
#include <map>

namespace generatedweb {

bool chromiumAvailable(QString* missing)
{
    if (!chromiumProgram().isEmpty())
        return true;
    *missing = QStringLiteral("chromium");
    return false;
}

DLCode::Selection graphicsOf(DLCanvas& canvas)
{
    DLCode::Selection selection;
    for (const auto& graphic : canvas.allNonHiddenGraphics())
        selection.insert(graphic);
    return selection;
}

// One written page of a canvas, shared by its jobs at both scales.
struct WrittenPage {
    QString folder;  // relative to the runner's folder
    QString failure;
    QStringList warnings;
    std::vector<platform::Rect> warnedAreas;
    // The page in the folder.
    QString file = QStringLiteral("index.html");
    // The JavaScript drawing function's name ("drawIcon", "Style.drawIcon").
    QString function;
    // Whether the canvas element is drawn at the device's scale (else the
    // browser scales a 1x picture up).
    bool scaled = true;
};

void noteWarnings(WrittenPage& page, const DLCode& code, DLCanvas& canvas)
{
    for (const auto& warning : code.warnings())
        page.warnings << warning->message();
    page.warnedAreas = warnedAreasOf(code.warnings(), canvas);
}

// The job's picture in the device pixels of its scale.
int devicePixels(double points, double scale)
{
    return int(std::lround(points * scale));
}

// The console messages that name a file of the page's folder.
QString consoleFailureOf(const QStringList& messages, const QString& folderPath)
{
    for (const QString& message : messages)
        if (message.contains(folderPath + QLatin1Char('/')))
            return QStringLiteral("console: ") + message.left(500);
    return {};
}

// The pages of the jobs at one scale, in frames of one harness probed for
// each frame's canvas: { ok, png } by frame.
struct CanvasProbe {
    std::vector<QJsonObject> frames;
    QStringList consoleMessages;
    QString failure;
};

CanvasProbe probeCanvases(const std::vector<webcheck::FramedPage>& pages, const QStringList& functions,
                          const QDir& folder, int scale)
{
    CanvasProbe probe;
    QJsonArray names;
    for (const QString& function : functions)
        names.append(function);
    const QString script =
        QStringLiteral("const functions = %1;\n"
                       "window.addEventListener('load', function() {\n"
                       "  const out = [];\n"
                       "  let i = 0;\n"
                       "  for (const frame of document.querySelectorAll('iframe')) {\n"
                       "    const w = frame.contentWindow;\n"
                       "    const canvas = frame.contentDocument.getElementById('mainCanvas');\n"
                       "    const f = functions[i].split('.').reduce((o, k) => o ? o[k] : undefined, w);\n"
                       "    out.push({drawn: typeof f === 'function', png: canvas ? canvas.toDataURL('image/png') : ''});\n"
                       "    ++i;\n"
                       "  }\n"
                       "  document.body.setAttribute('data-probe', btoa(JSON.stringify({frames: out})));\n"
                       "});\n")
            .arg(QString::fromUtf8(QJsonDocument(names).toJson(QJsonDocument::Compact)));
    const QString harness = folder.filePath(QStringLiteral("harness-%1x.html").arg(scale));
    if (!webcheck::writeText(harness, webcheck::harnessOf(pages, script))) {
        probe.failure = QStringLiteral("the harness could not be written");
        return probe;
    }
    const webcheck::ProbeRun run =
        webcheck::probeInChromium(harness, folder.filePath(QStringLiteral("profile-%1x").arg(scale)), scale);
    probe.consoleMessages = run.consoleMessages;
    probe.failure = run.failure;
    for (const auto& frame : run.probe.value(QStringLiteral("frames")).toArray())
        probe.frames.push_back(frame.toObject());
    return probe;
}

// Fills each job's picture from the probe of its scale.
void pictureFromProbe(TargetPicture& picture, const QJsonObject& frame, const WrittenPage& page, const CanvasJob& job)
{
    if (!frame.value(QStringLiteral("drawn")).toBool()) {
        picture.failure = QStringLiteral("the page's script did not define %1").arg(page.function);
        return;
    }
    QImage image;
    const QString png = frame.value(QStringLiteral("png")).toString();
    if (!image.loadFromData(QByteArray::fromBase64(png.section(QLatin1Char(','), 1).toLatin1()), "PNG")) {
        picture.failure = QStringLiteral("the page has no canvas element to read");
        return;
    }
    const int width = devicePixels(job.canvas->width(), job.scale);
    const int height = devicePixels(job.canvas->height(), job.scale);
    // A page drawing at 1x on a 2x screen is shown scaled up by the browser.
    if (!page.scaled && image.size() != QSize(width, height))
        image = image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    picture.picture = image;
}

// Runs the pages of every job, one harness per scale; `pageOf` gives each
// job's written page.
std::vector<TargetPicture> runCanvasPages(const std::vector<CanvasJob>& jobs, const QDir& folder,
                                          const std::function<const WrittenPage&(const CanvasJob&)>& pageOf)
{
    std::vector<TargetPicture> pictures(jobs.size());
    std::map<int, std::vector<size_t>> byScale;
    for (size_t i = 0; i < jobs.size(); ++i) {
        const CanvasJob& job = jobs[i];
        const WrittenPage& page = pageOf(job);
        TargetPicture& picture = pictures[i];
        picture.key = job.key;
        picture.warnings = page.warnings;
        picture.warnedAreas = page.warnedAreas;
        picture.codePath = folder.filePath(page.folder + QLatin1Char('/') + page.file);
        picture.failure = page.failure;
        if (picture.failure.isEmpty())
            byScale[int(std::lround(job.scale))].push_back(i);
    }
    for (const auto& [scale, indices] : byScale) {
        std::vector<webcheck::FramedPage> frames;
        QStringList functions;
        int top = 0;
        for (const size_t i : indices) {
            const CanvasJob& job = jobs[i];
            const WrittenPage& page = pageOf(job);
            const int width = int(std::ceil(job.canvas->width())), height = int(std::ceil(job.canvas->height()));
            frames.push_back({page.folder + QLatin1Char('/') + page.file, width, height, 0, top});
            functions << page.function;
            top += height;
        }
        const CanvasProbe probe = probeCanvases(frames, functions, folder, scale);
        for (size_t n = 0; n < indices.size(); ++n) {
            TargetPicture& picture = pictures[indices[n]];
            const WrittenPage& page = pageOf(jobs[indices[n]]);
            if (!probe.failure.isEmpty())
                picture.failure = probe.failure.left(600);
            else if (const QString console = consoleFailureOf(probe.consoleMessages, folder.filePath(page.folder));
                     !console.isEmpty())
                picture.failure = console;
            else if (n >= probe.frames.size())
                picture.failure = QStringLiteral("the harness answered no frame");
            else
                pictureFromProbe(picture, probe.frames[n], page, jobs[indices[n]]);
        }
    }
    return pictures;
}

// ---------------------------------------------------------------- javascript

std::vector<TargetPicture> runJavaScript(const std::vector<CanvasJob>& jobs, const QDir& folder)
{
    std::map<const DLCanvas*, WrittenPage> pages;
    for (const CanvasJob& job : jobs) {
        WrittenPage& page = pages[job.canvas.get()];
        if (!page.folder.isEmpty())
            continue;
        page.folder = QStringLiteral("c%1").arg(pages.size());
        const auto document = job.canvas->document();
        const qint64 resolution = document ? document->resolutionBehavior() : 1;
        page.scaled = resolution == 1;
        const auto code = DLCodeCanvasJavaScript::codeForCanvas(job.canvas, graphicsOf(*job.canvas), job.library,
                                                                resolution,
                                                                document ? document->looksmithIdentifier() : QString());
        code->generate();
        page.function = code->drawingFunctionName();
        noteWarnings(page, *code, *job.canvas);
        if (const QString failed = webcheck::writeResources(code->resources(), folder.filePath(page.folder));
            !failed.isEmpty())
            page.failure = QStringLiteral("could not write ") + failed;
    }
    return runCanvasPages(
        jobs, folder, [&pages](const CanvasJob& job) -> const WrittenPage& { return pages[job.canvas.get()]; });
}

// ---------------------------------------------------------------- style-javascript

// The style class's script of the canvas's document, written once per
// document, and a page per drawing canvas calling its function.
std::vector<TargetPicture> runStyleJavaScript(const std::vector<CanvasJob>& jobs, const QDir& folder)
{
    std::map<const DLDocument*, std::pair<QString, QString>> scripts;  // folder, failure
    std::map<const DLCanvas*, WrittenPage> pages;
    for (const CanvasJob& job : jobs) {
        WrittenPage& page = pages[job.canvas.get()];
        if (!page.folder.isEmpty())
            continue;
        const auto document = job.canvas->document();
        if (!document) {
            page.folder = QStringLiteral("none");
            page.failure = QStringLiteral("the canvas has no document");
            continue;
        }
        const QString identifier =
            document->looksmithIdentifier().isEmpty() ? QStringLiteral("Looksmith") : document->looksmithIdentifier();
        auto& [scriptFolder, failure] = scripts[document.get()];
        if (scriptFolder.isEmpty()) {
            scriptFolder = QStringLiteral("d%1").arg(scripts.size());
            const auto looksmith = DLCodeCanvasJavaScriptLooksmith::looksmithCodeWithIdentifier(
                identifier, document->projectName(), document->authorName(), document->companyName(),
                document->desks(), job.library, document->resolutionBehavior());
            looksmith->generate();
            if (const QString failed = webcheck::writeResources(looksmith->resources(), folder.filePath(scriptFolder));
                !failed.isEmpty())
                failure = QStringLiteral("could not write ") + failed;
            // The style class's warnings name the canvases' graphics.
            for (const CanvasJob& other : jobs)
                if (other.canvas->document() == document) {
                    WrittenPage& otherPage = pages[other.canvas.get()];
                    noteWarnings(otherPage, *looksmith, *other.canvas);
                }
        }
        page.folder = scriptFolder;
        page.failure = failure;
        page.scaled = document->resolutionBehavior() == 1;
        page.function = identifier + QLatin1Char('.') + DLCodeProceduralLooksmith::drawingMethodNameOfCanvas(*job.canvas);
    }
    // One page per drawing canvas beside the script, calling its function
    // as the style class's own page calls the first.
    int written = 0;
    for (const CanvasJob& job : jobs) {
        WrittenPage& page = pages[job.canvas.get()];
        if (!page.failure.isEmpty() || page.file != QLatin1String("index.html"))
            continue;
        page.file = QStringLiteral("canvas%1.html").arg(++written);
        const QString script = page.function.section(QLatin1Char('.'), 0, 0) + QStringLiteral(".js");
        const QString html = QStringLiteral("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n"
                                            "<script type=\"text/javascript\" src=\"%1\"></script>\n"
                                            "<script>\nwindow.onload = function() {\n    %2('mainCanvas');\n};\n"
                                            "</script>\n</head>\n<body style=\"margin: 0px;\">\n"
                                            "<canvas id=\"mainCanvas\" width=\"%3\" height=\"%4\"></canvas>\n"
                                            "</body>\n</html>\n")
                                 .arg(script, page.function)
                                 .arg(job.canvas->width())
                                 .arg(job.canvas->height());
        if (!webcheck::writeText(folder.filePath(page.folder + QLatin1Char('/') + page.file), html))
            page.failure = QStringLiteral("could not write the page");
    }
    return runCanvasPages(
        jobs, folder, [&pages](const CanvasJob& job) -> const WrittenPage& { return pages[job.canvas.get()]; });
}

// ---------------------------------------------------------------- html

std::vector<TargetPicture> runHTML(const std::vector<CanvasJob>& jobs, const QDir& folder)
{
    std::vector<TargetPicture> pictures(jobs.size());
    std::map<const DLCanvas*, WrittenPage> pages;
    std::map<int, std::vector<size_t>> byScale;
    for (size_t i = 0; i < jobs.size(); ++i) {
        const CanvasJob& job = jobs[i];
        WrittenPage& page = pages[job.canvas.get()];
        if (page.folder.isEmpty()) {
            page.folder = QStringLiteral("c%1").arg(pages.size());
            const auto code = DLCodeHTMLCSS::codeForCanvas(job.canvas, graphicsOf(*job.canvas), job.library);
            code->generate();
            noteWarnings(page, *code, *job.canvas);
            if (const QString failed = webcheck::writeResources(code->resources(), folder.filePath(page.folder));
                !failed.isEmpty())
                page.failure = QStringLiteral("could not write ") + failed;
        }
        TargetPicture& picture = pictures[i];
        picture.key = job.key;
        picture.warnings = page.warnings;
        picture.warnedAreas = page.warnedAreas;
        picture.codePath = folder.filePath(page.folder + QStringLiteral("/index.html"));
        picture.failure = page.failure;
        if (picture.failure.isEmpty())
            byScale[int(std::lround(job.scale))].push_back(i);
    }
    // The frames in rows of a window at most this wide (CSS pixels).
    constexpr int kHarnessWidth = 1200;
    for (const auto& [scale, indices] : byScale) {
        std::vector<webcheck::FramedPage> frames;
        for (const size_t i : indices) {
            const CanvasJob& job = jobs[i];
            frames.push_back({pages[job.canvas.get()].folder + QStringLiteral("/index.html"),
                              int(std::ceil(job.canvas->width())), int(std::ceil(job.canvas->height())), 0, 0});
        }
        const int height = webcheck::arrangeInRows(frames, kHarnessWidth);
        int width = 0;
        for (const webcheck::FramedPage& frame : frames)
            width = std::max(width, frame.left + frame.width);
        const QString harness = folder.filePath(QStringLiteral("harness-%1x.html").arg(scale));
        webcheck::ScreenshotRun shot;
        if (!webcheck::writeText(harness, webcheck::harnessOf(frames)))
            shot.failure = QStringLiteral("the harness could not be written");
        else
            shot = webcheck::screenshotInChromium(harness, folder.filePath(QStringLiteral("profile-%1x").arg(scale)),
                                                  width, height, scale);
        for (size_t n = 0; n < indices.size(); ++n) {
            TargetPicture& picture = pictures[indices[n]];
            const CanvasJob& job = jobs[indices[n]];
            const webcheck::FramedPage& frame = frames[n];
            if (!shot.failure.isEmpty()) {
                picture.failure = shot.failure.left(600);
                continue;
            }
            if (const QString console = consoleFailureOf(shot.consoleMessages, folder.filePath(pages[job.canvas.get()].folder));
                !console.isEmpty()) {
                picture.failure = console;
                continue;
            }
            picture.picture = shot.picture.copy(frame.left * scale, frame.top * scale,
                                                devicePixels(job.canvas->width(), scale),
                                                devicePixels(job.canvas->height(), scale));
        }
    }
    return pictures;
}

// The runners with the existing checks' bounds (the HTML/CSS check's: the
// boxes CSS draws are snapped to whole pixels, borders and radii are CSS's
// own). Not registered until the faults the CI seeds find are mended (the
// check would fail): library items named by JavaScript's reserved words
// ("with") end the script (seed 13), a symbol parameter whose expression
// names an unknown variable writes a marker into the style class's script
// (seed 20) and a size parameter the style class's page leaves undefined
// (seed 19); the pictures of seeds 8, 20 and 22 and the HTML pictures of
// seeds 11, 13, 19, 20 and 22 differ beyond the bounds.
std::vector<TargetRunner> webRunners()
{
    return {TargetRunner{QStringLiteral("javascript"), true, chromiumAvailable, runJavaScript, {1.5, 0.005}, {4.0, 0.03}},
            TargetRunner{QStringLiteral("style-javascript"), true, chromiumAvailable, runStyleJavaScript, {1.5, 0.005},
                         {4.0, 0.03}},
            TargetRunner{QStringLiteral("html"), true, chromiumAvailable, runHTML, {3.0, 0.03}, {4.0, 0.03}}};
}

} // namespace generatedweb
