// The Android targets as the program writes them. "android-java": each
// canvas's code as the code panel shows it, compiled beside the document's
// style class; "style-android": the style class's drawing method of each
// canvas; both by javac against the stand-ins of the Android classes and
// drawn in one virtual machine on their Java2D pictures (the drawing run's
// runner, at the job's scale and display density), one javac and one JVM
// run per batch. "android-vector": each canvas's vector drawable as the
// export writes it, turned into SVG on the test's side and drawn by one
// rsvg-convert run for the whole batch.
//
// The documents are set to the Android target (its package, the style
// class's name, every job's canvas used as a drawing) while their code is
// written, and put back as they were afterwards.

#include "TargetRuns.h"

#include "../AndroidRunSupport.h"
#include "../CodeCheck.h"
#include "../VectorDrawableToSVG.h"

#include "export/DLCanvasExporter.h"
#include "model/document/DLDocument.h"
#include "model/graphics/DLGroup.h"
#include "model/graphics/DLPathGraphic.h"
#include "model/graphics/DLSymbol.h"
#include "model/library/DLShadow.h"
#include "rulegraft/DLCodeRulegraft.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cmath>
#include <map>
#include <set>

namespace generatedandroid {

using namespace codecheck;

// The document set to a target for the runner's generation, put back as
// it was when the scope ends: its target, package, style-class name and
// its canvases' usage.
class AndroidTargetScope {
public:
    // The initializer list reads the old target, package and style-class name before the body
    // changes them, so the saved values are the document's own. An empty package leaves the
    // document's package name as it is.
    AndroidTargetScope(const std::shared_ptr<DLDocument>& document, quint64 target, const QString& package)
        : m_document(document), m_target(document->operatingSystem()), m_package(document->packageName()),
          m_looksmithName(document->looksmithName())
    {
        // The scope itself changes no usage. It saves every canvas's usage because runJava adds to
        // the usages while the scope is alive.
        for (const auto& canvas : document->allCanvases())
            m_usages.emplace_back(canvas, canvas->usage());
        document->setOperatingSystem(target);
        if (!package.isEmpty())
            document->setPackageName(package);
        document->setLooksmithName(QStringLiteral("Looksmith"));
    }
    ~AndroidTargetScope()
    {
        for (const auto& [canvas, usage] : m_usages)
            canvas->setUsage(usage);
        // The three document settings go back in the reverse of the order in which they were set,
        // the target last.
        m_document->setLooksmithName(m_looksmithName);
        m_document->setPackageName(m_package);
        m_document->setOperatingSystem(m_target);
    }
    // A copy would put the saved settings back a second time when it ends, possibly over a later
    // scope's settings, so copying is ruled out.
    AndroidTargetScope(const AndroidTargetScope&) = delete;
    AndroidTargetScope& operator=(const AndroidTargetScope&) = delete;

private:
    std::shared_ptr<DLDocument> m_document;
    quint64 m_target;
    QString m_package;
    QString m_looksmithName;
    std::vector<std::pair<std::shared_ptr<DLCanvas>, qint64>> m_usages;
};

// An empty text from javaRunToolsMissing means that all tools are there. The text is handed on
// through `missing` either way, so the caller can name what is absent.
bool javaToolsAvailable(QString* missing)
{
    *missing = javaRunToolsMissing();
    return missing->isEmpty();
}

// Makes the folders on the way first, since the paths carry package folders such as dlgen/d0, and
// replaces a file of the same name. The text is written as UTF-8.
void writeText(const QString& path, const QString& text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(text.toUtf8());
}

// Returns the first job with the key, or null for none. The pointer points into `jobs` and holds
// only while that vector is unchanged.
const CanvasJob* jobWithKey(const std::vector<CanvasJob>& jobs, const QString& key)
{
    for (const CanvasJob& job : jobs)
        if (job.key == key)
            return &job;
    return nullptr;
}

// One document's generation: its package with the style class and the
// canvas code of each job's canvas.
struct JavaPackage {
    // Numbered by the order in which the jobs first name a document. With slashes for dots it is
    // also the package's folder, and runJava matches compile errors to packages by that form.
    QString name;  // "dlgen.d0"
    // The whole source text of the style class, not its name. Empty means it was not written, and
    // `failure` is then set.
    QString styleClass;
    // The canvas code and its class name ("Code2") by canvas.
    std::map<const DLCanvas*, std::pair<QString, QString>> canvasCode;
    // Warning messages and the areas they cover, by canvas. They come from the canvas code's
    // generator and are used for the style class's pictures as well.
    std::map<const DLCanvas*, std::pair<QStringList, std::vector<platform::Rect>>> warned;
    // Set when nothing of the package can be run; each job of the document then takes it as its
    // own failure.
    QString failure;
};

// Returns one picture per job, in the order of the jobs, each with a drawing or a failure text. It
// works in four steps: generate the sources of each document once, set up a drawing call per job,
// compile and run them all together, then match the run's output lines to the jobs by key.
// `inStyleClass` chooses whether a job calls the style class's method or the canvas's own code
// class.
std::vector<TargetPicture> runJava(const std::vector<CanvasJob>& jobs, const QDir& folder, bool inStyleClass)
{
    const QString runner = inStyleClass ? QStringLiteral("style-android") : QStringLiteral("android-java");
    std::vector<TargetPicture> pictures;
    std::map<const DLDocument*, JavaPackage> packages;
    std::vector<std::pair<QString, QString>> files;
    std::vector<std::pair<QString, QByteArray>> data;
    QStringList resourcePackages;
    // Generation, one document at a time.
    for (const CanvasJob& job : jobs) {
        // The outer loop only finds documents: the first job of a document generates for all its
        // jobs. A canvas without a document is passed over here and gets its failure when the
        // drawings are set up.
        const std::shared_ptr<DLDocument> document = job.canvas->document();
        if (!document || packages.count(document.get()))
            continue;
        JavaPackage& package = packages[document.get()];
        // The line above has already inserted the package, so the size counts it: the first
        // document gives size 1, index 0 and the name dlgen.d0. The reference stays valid as more
        // packages are added, because a std::map does not move its elements.
        const int index = int(packages.size()) - 1;
        package.name = QStringLiteral("dlgen.d%1").arg(index);
        const QString path = QString(package.name).replace(u'.', u'/') + u'/';
        // Lives to the end of this loop pass, so all generation for the document happens inside
        // it, and an early `continue` puts the settings back too.
        const AndroidTargetScope scope(document, DLDocument::TargetAndroidJava, package.name);
        std::set<const DLCanvas*> drawn;
        // Must come before the style class is generated, which is to have a drawing method for
        // each job's canvas. Several jobs may share a canvas; the set lets each be marked once.
        for (const CanvasJob& other : jobs)
            if (other.canvas->document() == document && drawn.insert(other.canvas.get()).second)
                other.canvas->setUsage(other.canvas->usage() | 1);
        platform::ValueDictionary resources;
        const std::optional<DLCodeRulegraft::Output> styleClass = DLCodeRulegraft::generateWithEngine({document, true});
        if (styleClass)
            for (const auto& [key, value] : styleClass->resources.entries()) {
                // Binary resources are collected for the run, while the entry whose key ends in
                // .java is the class's source text.
                if (value.type() == platform::Value::Type::Data)
                    resources.insert(key, value);
                else if (key.toString().endsWith(QLatin1String(".java")))
                    package.styleClass = value.toString();
            }
        // Without the style class the canvas code has nothing to compile beside, so the package
        // adds no files and its jobs report this failure.
        if (package.styleClass.isEmpty()) {
            package.failure = QStringLiteral("the style class was not written");
            continue;
        }
        files.emplace_back(path + QStringLiteral("Looksmith.java"), package.styleClass);
        int code = 0;
        // Each canvas is generated once, however many jobs draw it. The counter moves on only for
        // a canvas that has a generator, so the class names run Code0, Code1 and so on without
        // gaps within a package.
        for (const CanvasJob& other : jobs) {
            if (other.canvas->document() != document || package.canvasCode.count(other.canvas.get()))
                continue;
            const auto generator = DLCodeRulegraft::codeForCanvas(other.canvas);
            if (!generator)
                continue;
            generator->generate();
            for (const auto& [key, value] : generator->resources().entries())
                if (value.type() == platform::Value::Type::Data)
                    resources.insert(key, value);
            const QString text = generator->resources().value(platform::Value(QStringLiteral("Code.java"))).toString();
            const QString className = QStringLiteral("Code%1").arg(code++);
            package.canvasCode[other.canvas.get()] = {text, className};
            // Both names refer to the parts of the stored entry, so filling them fills the
            // package.
            auto& [messages, areas] = package.warned[other.canvas.get()];
            for (const auto& warning : generator->warnings())
                messages << warning->message();
            areas = warnedAreasOf(generator->warnings(), *other.canvas);
        }
        androidrun::addGeneratedResources(resources, package.name, index, files, data, resourcePackages);
        // The canvas code of each canvas as a class of its own beside the style class.
        if (!inStyleClass)
            for (const auto& [canvas, code] : package.canvasCode) {
                QString fields;
                const QString arguments = androidrun::hoistedFrames(androidrun::drawingArguments(code.first, *canvas), fields);
                QString text = androidrun::canvasCodeClass(package.name, package.styleClass, code.first, *canvas, arguments, arguments, fields);
                // Java wants a public class in a file of its own name, and the canvases of a
                // document share one package. The class and the places that create it are
                // therefore renamed together, for example from Code to Code2 for Code2.java.
                text.replace(QStringLiteral("public class Code {"), QStringLiteral("public class %1 {").arg(code.second));
                text.replace(QStringLiteral("new Code()."), QStringLiteral("new %1().").arg(code.second));
                files.emplace_back(path + code.second + QStringLiteral(".java"), text);
            }
    }

    // The drawings, each of a job.
    std::vector<androidrun::Drawing> drawings;
    // Every job gets a picture here, a failed one too, so `pictures` stays in step with `jobs`.
    // Only jobs without a failure add a drawing.
    for (const CanvasJob& job : jobs) {
        TargetPicture picture;
        picture.key = job.key;
        const std::shared_ptr<DLDocument> document = job.canvas->document();
        const auto found = document ? packages.find(document.get()) : packages.end();
        if (found == packages.end()) {
            picture.failure = QStringLiteral("the canvas has no document");
            pictures.push_back(picture);
            continue;
        }
        const JavaPackage& package = found->second;
        const QString path = QString(package.name).replace(u'.', u'/') + u'/';
        const auto code = package.canvasCode.find(job.canvas.get());
        if (const auto warned = package.warned.find(job.canvas.get()); warned != package.warned.end()) {
            picture.warnings = warned->second.first;
            picture.warnedAreas = warned->second.second;
        }
        // The source to look at for this job, for example dlgen/d0/Code2.java. A canvas without
        // code of its own points to the style class instead.
        picture.codePath = folder.filePath(path + (inStyleClass || code == package.canvasCode.end() ? QStringLiteral("Looksmith")
                                                                                                     : code->second.second) +
                                           QStringLiteral(".java"));
        picture.failure = package.failure;
        androidrun::Drawing drawing;
        drawing.name = job.key;
        // The size is in whole points, and the scale travels beside it unapplied. A width of 80.5
        // becomes 81, as lround rounds halves away from zero.
        drawing.width = int(std::lround(job.canvas->width()));
        drawing.height = int(std::lround(job.canvas->height()));
        drawing.scale = job.scale;
        if (picture.failure.isEmpty() && inStyleClass) {
            // Empty arguments mean that no method for this canvas was found in the source text.
            // The call built below is then dropped, because the failure keeps the drawing out of
            // the list.
            const QString arguments = androidrun::drawingArguments(package.styleClass, *job.canvas);
            if (arguments.isEmpty())
                picture.failure = QStringLiteral("the style class has no drawing method the run can call");
            // The method name is "draw" plus the identifier with a capital first letter: canvas2
            // gives drawCanvas2. The empty check guards the access to the first character.
            QString method = job.canvas->identifier();
            if (!method.isEmpty())
                method[0] = method[0].toUpper();
            // The call must begin with the package name, as in dlgen.d0.Looksmith.drawCanvas2,
            // because the retry below reads the package from its first two dotted parts.
            drawing.call = QStringLiteral("%1.Looksmith.draw%2(%3)")
                               .arg(package.name, method, androidrun::hoistedFrames(arguments, drawing.fields));
        } else if (picture.failure.isEmpty()) {
            if (code == package.canvasCode.end() || code->second.first.isEmpty())
                picture.failure = QStringLiteral("the canvas code was not written");
            else if (androidrun::drawingArguments(code->second.first, *job.canvas).isEmpty())
                picture.failure = QStringLiteral("the canvas code has no drawing method the run can call");
            else
                drawing.call = QStringLiteral("%1.%2.run(canvas)").arg(package.name, code->second.second);
        }
        if (picture.failure.isEmpty())
            drawings.push_back(drawing);
        pictures.push_back(picture);
    }
    // These copies are for reading, at the places codePath names; the compiler is given the texts
    // in `files`. They are written before the early return so that the code is there even when
    // nothing can be drawn.
    for (const auto& [path, text] : files)
        writeText(folder.filePath(path), text);
    if (drawings.empty())
        return pictures;

    // One javac and one virtual machine for the batch. A package that does
    // not compile fails its own jobs; the rest is compiled again without it.
    std::set<QString> broken;
    // Filled by the run: the runner's output lines and the folder that holds its pictures.
    QStringList lines;
    QString runFolder;
    for (int attempt = 0; attempt < 2; ++attempt) {
        // Broken packages are kept in folder form, such as dlgen/d0. A file matches by the first
        // two parts of its path, and the resource packages and calls are turned into the same form
        // to be compared.
        std::vector<std::pair<QString, QString>> kept;
        for (const auto& file : files)
            if (!broken.count(file.first.section(u'/', 0, 1)))
                kept.push_back(file);
        std::vector<androidrun::Drawing> runnable;
        QStringList packagesWithResources;
        for (const QString& package : resourcePackages)
            if (!broken.count(QString(package).replace(u'.', u'/')))
                packagesWithResources << package;
        for (const androidrun::Drawing& drawing : drawings)
            if (!broken.count(drawing.call.section(u'.', 0, 1).replace(u'.', u'/')))
                runnable.push_back(drawing);
        // Written anew for each attempt, since it calls the drawings by name and would not compile
        // if it still named a package that was left out.
        kept.emplace_back(QStringLiteral("dlrun/Runner.java"), androidrun::runnerSource(runnable, packagesWithResources));
        const QString failure = runJavaFiles(runner, kept, QStringLiteral("dlrun.Runner"), &lines, &runFolder, data);
        if (failure.isEmpty())
            break;
        // Takes the package and the message from a compiler line. For src/dlgen/d3/Code1.java:12:
        // error: missing return statement, the first capture is dlgen/d3, and the stored text is
        // the line from dlgen/d3 onwards.
        static const QRegularExpression packageOfError(QStringLiteral("src/(dlgen/d[0-9]+)/[A-Za-z0-9_]+\\.java:[0-9]+: error: (.*)"));
        // The first error of each package is the one kept, as emplace does not replace an entry.
        std::map<QString, QString> errors;
        for (auto it = packageOfError.globalMatch(failure); it.hasNext();) {
            const QRegularExpressionMatch match = it.next();
            errors.emplace(match.captured(1), match.captured(0).section(QStringLiteral("src/"), 1));
        }
        // A job whose own package has an error takes that error. The others take the whole output,
        // cut to 2000 characters, if no error could be tied to a package or this was the second
        // attempt. Otherwise they stay without a failure and are tried again.
        for (TargetPicture& picture : pictures) {
            if (!picture.failure.isEmpty())
                continue;
            const CanvasJob* job = jobWithKey(jobs, picture.key);
            const auto package = packages.find(job->canvas->document().get());
            const QString path = QString(package->second.name).replace(u'.', u'/');
            if (const auto error = errors.find(path); error != errors.end())
                picture.failure = QStringLiteral("javac: ") + error->second;
            else if (errors.empty() || attempt == 1)
                picture.failure = failure.left(2000);
        }
        // With no package to blame there is nothing to leave out, so a second attempt would fail
        // the same way.
        if (errors.empty())
            return pictures;
        for (const auto& [path, error] : errors)
            broken.insert(path);
        // Output of the failed attempt must not be read as the outcome of a drawing.
        lines.clear();
    }
    std::map<QString, QString> outcome;
    for (const QString& line : lines) {
        // The key stands between the first space and the first colon, or the line's end if there
        // is no colon. In "drawn abc" the space is at 5 and the length is 9, so mid(6, 3) gives
        // abc. Keys must therefore hold neither a space nor a colon.
        const qsizetype space = line.indexOf(u' ');
        const qsizetype colon = line.indexOf(u':');
        outcome[line.mid(space + 1, (colon < 0 ? line.size() : colon) - space - 1)] = line;
    }
    for (TargetPicture& picture : pictures) {
        if (!picture.failure.isEmpty())
            continue;
        // A key without a line gives an empty text here, which is reported as nothing drawn; any
        // other line that does not start with "drawn " is itself the failure text.
        const QString line = outcome[picture.key];
        if (!line.startsWith(QStringLiteral("drawn "))) {
            picture.failure = line.isEmpty() ? QStringLiteral("the run drew nothing") : line;
            continue;
        }
        picture.picture = QImage(runFolder + picture.key + QStringLiteral(".png"));
        if (picture.picture.isNull())
            picture.failure = QStringLiteral("the run wrote no picture");
    }
    return pictures;
}

// What the format cannot hold, which the engine leaves out without a
// warning (text, image fills, shadows, blend modes, dashes, group opacity,
// symbols, a radial gradient's second centre): one warning per kind naming
// the graphics that hold it, so that the comparison leaves them out.
DLCodeWarnings leftOutOfDrawable(const DLCanvas& canvas)
{
    // Keyed by message, so graphics with the same limit share one warning, and the warnings come
    // out in the order of their texts, whatever the order of the graphics.
    std::map<QString, DLCodeWarning::Objects> kinds;
    const auto isShadow = [](const std::shared_ptr<DLLibraryItem>& item) { return std::dynamic_pointer_cast<DLShadow>(item) != nullptr; };
    for (const auto& graphic : canvas.allGraphics()) {
        const auto add = [&](const char* kind) { kinds[QString::fromLatin1(kind)].insert(graphic); };
        if (const auto symbol = std::dynamic_pointer_cast<DLSymbol>(graphic)) {
            if (!symbol->isHidden())
                add("Symbols are not drawn in vector drawables.");
            continue;
        }
        if (const auto group = std::dynamic_pointer_cast<DLGroup>(graphic)) {
            if (group->isRootGroup())
                continue;
            // An opacity bound to a variable counts even when its present value is 1.
            if (group->alpha() != 1 || group->hasVariableValueForProperty(QStringLiteral("alpha")))
                add("Group opacity is not drawn in vector drawables.");
            if (group->blendMode() != 0)
                add("Blend modes are not drawn in vector drawables.");
            if (isShadow(group->shadow()))
                add("Shadows are not drawn in vector drawables.");
            continue;
        }
        const auto shape = std::dynamic_pointer_cast<DLPathGraphic>(graphic);
        if (!shape)
            continue;
        // The checks from here on are independent, so one shape can appear under several kinds.
        if (shape->hasTextContent())
            add("Text is not drawn in vector drawables.");
        if (shape->isFillImage())
            add("Image fills are not drawn in vector drawables.");
        if (shape->hasRadialGradientAsFill() && shape->fillGradientStartCenter() != shape->fillGradientEndCenter())
            add("Radial gradients of two centres are drawn from one in vector drawables.");
        // A dash pattern matters only when the shape has a stroke to show it.
        if (shape->hasStrokePattern() && shape->hasStroke())
            add("Dashes are not drawn in vector drawables.");
        if (shape->blendMode() != 0)
            add("Blend modes are not drawn in vector drawables.");
        // An empty slot, or one holding another kind of library item, fails the cast in isShadow
        // and adds nothing.
        for (const auto& item : {shape->fillOuterShadow(), shape->fillInnerShadow(), shape->strokeShadow(), shape->textOuterShadow(),
                                 shape->textInnerShadow()})
            if (isShadow(item))
                add("Shadows are not drawn in vector drawables.");
    }
    DLCodeWarnings warnings;
    for (const auto& [message, objects] : kinds)
        warnings.push_back(DLCodeWarning::warningWithMessage(message, objects));
    return warnings;
}

// Stops at the first program not found and names it; `missing` is left untouched when both are
// there.
bool vectorToolsAvailable(QString* missing)
{
    for (const char* program : {"xmllint", "rsvg-convert"})
        if (!testsupport::haveProgram(QString::fromLatin1(program))) {
            *missing = QString::fromLatin1(program);
            return false;
        }
    return true;
}

// Each canvas's drawable as the export writes it, checked by one xmllint
// run and drawn by one rsvg-convert run: every drawable a tile of one SVG
// document, at its job's scale, in a column.
std::vector<TargetPicture> runVector(const std::vector<CanvasJob>& jobs, const QDir& folder)
{
    std::vector<TargetPicture> pictures;
    std::map<const DLCanvas*, std::pair<QString, QString>> written;  // text, path
    QStringList paths;
    const auto exporter = DLCanvasExporterVectorDrawables::exporterWithSuffix(QString(), 1, 0);
    for (const CanvasJob& job : jobs) {
        TargetPicture picture;
        picture.key = job.key;
        // Jobs that share a canvas share this entry. An empty path means the canvas has not been
        // exported yet, so the export runs once and the file bears the first such job's key.
        auto& [text, path] = written[job.canvas.get()];
        if (path.isEmpty()) {
            const DLExportedResources resources = exporter->resourcesForCanvas(*job.canvas, nullptr, platform::ValueDictionary{});
            const auto file = resources.find(exporter->filenameForCanvasName(job.canvas->name()));
            // Set even when the export gave no file, so that a later job of the canvas does not
            // export again. The empty text is what marks the failure.
            path = folder.filePath(job.key + QStringLiteral(".xml"));
            if (file != resources.end()) {
                text = QString::fromUtf8(file->second);
                writeText(path, text);
                paths << path;
            }
        }
        picture.codePath = path;
        const DLCodeWarnings leftOut = leftOutOfDrawable(*job.canvas);
        for (const auto& warning : leftOut)
            picture.warnings << warning->message();
        picture.warnedAreas = warnedAreasOf(leftOut, *job.canvas);
        if (text.isEmpty())
            picture.failure = QStringLiteral("the export wrote no vector drawable");
        pictures.push_back(picture);
    }
    // No file was written, so each picture already carries its failure.
    if (paths.isEmpty())
        return pictures;
    // With --noout xmllint prints only its messages and not the documents. One run checks all
    // files, and its messages are shared out below by the path they start with.
    const ToolRun wellFormed = runTool(QStringLiteral("xmllint"), QStringList{QStringLiteral("--noout")} + paths);
    int width = 1, height = 0;
    // The top row of each job's tile in the common picture; -1 means the job has no tile.
    std::vector<int> tops(jobs.size(), -1);
    QString tiles;
    vdsvg::VectorDrawableToSVG converter;
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        TargetPicture& picture = pictures[i];
        if (!picture.failure.isEmpty())
            continue;
        for (const QString& line : wellFormed.output.split(QLatin1Char('\n')))
            if (line.startsWith(picture.codePath + QLatin1Char(':'))) {
                picture.failure = QStringLiteral("xmllint: ") + line;
                break;
            }
        if (!picture.failure.isEmpty())
            continue;
        const QString tile = converter.convert(written[jobs[i].canvas.get()].first, 0, 0);
        if (tile.isEmpty()) {
            picture.failure = QStringLiteral("the drawable is no vector drawable");
            continue;
        }
        // The tile's size in pixels: 100 by 60 points at scale 2 gives 200 by 120. The cutting at
        // the end rounds in the same way, and the two must stay alike.
        const int w = int(std::lround(jobs[i].canvas->width() * jobs[i].scale));
        const int h = int(std::lround(jobs[i].canvas->height() * jobs[i].scale));
        // The tile starts where the column ends so far, and two blank rows follow it. After a
        // first tile 120 high the height is 122, which is the next tile's top.
        tops[i] = height;
        // The translation stands before the scale, so it is in unscaled pixels of the column. The
        // tile's text is filled in last, so a percent sign in it cannot be taken for a
        // placeholder.
        tiles += QStringLiteral("<g transform=\"translate(0 %1) scale(%2)\">\n%3</g>\n").arg(height).arg(jobs[i].scale).arg(tile);
        height += h + 2;
        width = std::max(width, w);
    }
    // Each tile adds at least its two blank rows, so a height of 0 means there is no tile at all.
    if (height == 0)
        return pictures;
    const QString svgPath = folder.filePath(QStringLiteral("drawables.svg")), pngPath = folder.filePath(QStringLiteral("drawables.png"));
    // Width and height appear again in the viewBox, which makes one SVG unit one pixel. The tops
    // and sizes worked out above then hold for the rendered picture.
    writeText(svgPath, QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%2\" viewBox=\"0 0 %1 %2\">\n%3</svg>\n")
                           .arg(width)
                           .arg(height)
                           .arg(tiles));
    const ToolRun render = runTool(QStringLiteral("rsvg-convert"),
                                   {QStringLiteral("-w"), QString::number(width), QStringLiteral("-h"), QString::number(height),
                                    QStringLiteral("-b"), QStringLiteral("white"), QStringLiteral("-o"), pngPath, svgPath});
    const QImage all(pngPath);
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        TargetPicture& picture = pictures[i];
        // Jobs that failed earlier keep their own message; a failed rendering is reported only by
        // those that had a tile in it.
        if (!picture.failure.isEmpty() || tops[i] < 0)
            continue;
        if (render.exitCode != 0 || all.isNull()) {
            picture.failure = QStringLiteral("rsvg-convert: ") + render.output.left(500);
            continue;
        }
        // Cuts the job's tile out of the column. The tiles start at the left edge, and the common
        // width is that of the widest, so narrower ones are cut to their own width.
        picture.picture = all.copy(0, tops[i], int(std::lround(jobs[i].canvas->width() * jobs[i].scale)),
                                   int(std::lround(jobs[i].canvas->height() * jobs[i].scale)));
    }
    return pictures;
}

} // namespace generatedandroid

// The three runners. They are not registered yet: the Android Java
// warnings name no graphic, so the CI seeds fail on graphics the code warns
// about (seeds 13, 22), a style class of seed 20 does not compile, and
// seed 18's vector drawable draws an oval ours does not; registered with
// TargetRunnerRegistration once those are mended.
std::vector<TargetRunner> androidTargetRunners()
{
    using namespace generatedandroid;
    // The two Java runners share runJava and its tool check and differ only in the flag their
    // lambdas pass. runJava spells their names again for runJavaFiles, so a renamed runner has to
    // be changed in both places.
    return {TargetRunner{QStringLiteral("android-java"), true, javaToolsAvailable,
                         [](const std::vector<CanvasJob>& jobs, const QDir& folder) { return runJava(jobs, folder, false); },
                         {1.5, 0.005}, {2.5, 0.01}},
            TargetRunner{QStringLiteral("style-android"), true, javaToolsAvailable,
                         [](const std::vector<CanvasJob>& jobs, const QDir& folder) { return runJava(jobs, folder, true); },
                         {1.5, 0.005}, {2.5, 0.01}},
            TargetRunner{QStringLiteral("android-vector"), true, vectorToolsAvailable, runVector, {1.5, 0.005}, {2.5, 0.01}}};
}
