// The SVG target as the program writes it (the export's document and its
// images), checked with xmllint (well-formed, and valid against the SVG 1.1
// DTD from the system catalog, in one run for the whole batch) and drawn by
// rsvg-convert at the job's scale over white.

#include "TargetRuns.h"

#include "codegen/DLCode.h"
#include "model/document/DLDocument.h"
#include "support/TestSupport.h"
#include "../PictureCheckSupport.h"

#include <QFile>
#include <QFileInfo>

#include <map>

namespace generatedsvg {

// The path is only tested for existence. It is not passed to xmllint, which looks up the DTD each
// document names by itself.
const QString kSVGDTD = QStringLiteral("/usr/share/xml/w3c-sgml-lib/schema/dtd/REC-SVG11-20110816/svg11.dtd");

// Stops at the first thing absent and names it in `missing`, which must not be null; on success
// `missing` is left untouched.
bool svgToolsAvailable(QString* missing)
{
    for (const char* program : {"xmllint", "rsvg-convert"})
        if (!testsupport::haveProgram(QString::fromLatin1(program))) {
            *missing = QString::fromLatin1(program);
            return false;
        }
    if (!QFile::exists(kSVGDTD)) {
        *missing = QStringLiteral("the SVG 1.1 DTD (w3c-sgml-lib)");
        return false;
    }
    return true;
}

// Writes the code's files under the folder; answers the main file's path.
QString writeResources(const DLCode& code, const QString& folder)
{
    QString mainPath;
    for (const auto& [key, value] : code.resources().entries()) {
        const QString path = folder + QLatin1Char('/') + key.toString();
        // A resource key may hold subfolders, and the job's own folder may not exist yet, so the
        // parent path is made before the file is opened.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        // A file that cannot be opened is skipped. If it is the main one, the returned path stays
        // empty, which runSVG reports as a failure.
        if (!file.open(QIODevice::WriteOnly))
            continue;
        file.write(value.type() == platform::Value::Type::String ? value.toString().toUtf8() : value.toData());
        if (key.toString() == code.mainResource())
            mainPath = path;
    }
    return mainPath;
}

// Works in three passes: generate and write, validate together, then draw one by one. Every job
// adds exactly one picture, in job order, and a failure set in one pass makes the later ones skip
// that picture.
std::vector<TargetPicture> runSVG(const std::vector<CanvasJob>& jobs, const QDir& folder)
{
    std::vector<TargetPicture> pictures;
    // One document per canvas, drawn at each scale.
    std::map<const DLCanvas*, QString> written;
    // Kept per canvas because a later job for the same canvas skips generation but must still
    // report its warnings.
    std::map<const DLCanvas*, std::pair<QStringList, std::vector<platform::Rect>>> warned;
    QStringList paths;
    for (const CanvasJob& job : jobs) {
        TargetPicture picture;
        picture.key = job.key;
        // A reference into the map, so assigning `path` below also fills the cache. With one
        // canvas at two scales, the second job finds the path set and reuses the document stored
        // under the first job's key.
        auto& path = written[job.canvas.get()];
        if (path.isEmpty()) {
            const auto code = DLCode::codeForCanvas(job.canvas, {}, job.library, DLDocument::TargetSVG, 0, 0, 0, 0, 0,
                                                    QString());
            if (!code) {
                picture.failure = QStringLiteral("no SVG generator");
                pictures.push_back(picture);
                continue;
            }
            code->generate();
            path = writeResources(*code, folder.filePath(job.key));
            auto& [messages, areas] = warned[job.canvas.get()];
            for (const auto& warning : code->warnings())
                messages << warning->message();
            areas = warnedAreasOf(code->warnings(), *job.canvas);
            // Added only when newly written, so a document shared by several scales is validated
            // once.
            if (!path.isEmpty())
                paths << path;
        }
        picture.codePath = path;
        picture.warnings = warned[job.canvas.get()].first;
        picture.warnedAreas = warned[job.canvas.get()].second;
        if (path.isEmpty())
            picture.failure = QStringLiteral("the code wrote no SVG document");
        pictures.push_back(picture);
    }
    // Well-formed and valid, every document in one run; an error line
    // starts with the file's path.
    QString validation;
    // Without a document there is nothing to name on xmllint's command line, so the run is
    // skipped.
    if (!paths.isEmpty()) {
        const ToolRun valid = runTool(QStringLiteral("xmllint"),
                                      QStringList{QStringLiteral("--noout"), QStringLiteral("--valid"),
                                                  QStringLiteral("--nonet")} + paths);
        validation = valid.output;
        if (valid.exitCode != 0 && validation.isEmpty())
            validation = QStringLiteral("xmllint exited with %1").arg(valid.exitCode);
    }
    for (TargetPicture& picture : pictures) {
        if (!picture.failure.isEmpty())
            continue;
        // The colon after the path keeps one path from matching another that merely begins with
        // it. Only the first matching line is kept, and jobs that share a document all fail with
        // it.
        for (const QString& line : validation.split(QLatin1Char('\n')))
            if (line.startsWith(picture.codePath + QLatin1Char(':'))) {
                picture.failure = QStringLiteral("xmllint: ") + line;
                break;
            }
        if (!picture.failure.isEmpty())
            continue;
        const CanvasJob* job = nullptr;
        for (const CanvasJob& j : jobs)
            if (j.key == picture.key)
                job = &j;
        // The size is rounded to whole pixels, halves away from zero: a canvas 101 wide at scale
        // 1.5 gives 151.5, so 152.
        const int width = int(std::lround(job->canvas->width() * job->scale));
        const int height = int(std::lround(job->canvas->height() * job->scale));
        // Named by the job's key, not by the document, so two scales of one canvas do not
        // overwrite each other's picture.
        const QString png = folder.filePath(picture.key + QStringLiteral(".png"));
        const ToolRun render = runTool(QStringLiteral("rsvg-convert"),
                                       {QStringLiteral("-w"), QString::number(width), QStringLiteral("-h"),
                                        QString::number(height), QStringLiteral("-b"), QStringLiteral("white"),
                                        QStringLiteral("-o"), png, picture.codePath});
        if (render.exitCode != 0) {
            picture.failure = QStringLiteral("rsvg-convert: ") + render.output.left(500);
            continue;
        }
        // QImage is null when the file is absent or unreadable, which catches a run that exits
        // with 0 but leaves no usable picture.
        picture.picture = QImage(png);
        if (picture.picture.isNull())
            picture.failure = QStringLiteral("rsvg-convert wrote no picture");
    }
    return pictures;
}

// Nothing here calls runSVG directly; it is reached through the function pointers handed over when
// this object is constructed.
const TargetRunnerRegistration svgRunner{TargetRunner{
    QStringLiteral("svg"), true, svgToolsAvailable, runSVG, {1.5, 0.005}, {2.5, 0.01}}};

} // namespace
