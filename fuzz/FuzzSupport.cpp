/*
 * Sets up the process a fuzz target runs in and gives the targets shared ways to feed it input.
 * initialize() puts the application object, the settings and the log handler in place, then either
 * returns for fuzzing or writes seeds and exits. The handler turns a soft assertion into an abort
 * unless the two variables below let it pass. runImporterOverBytes() builds a new document for
 * each input and aborts through brokenRule() when the import leaves it inconsistent.
 */
#include "FuzzSupport.h"

#include "app/DLAppDelegate.h"
#include "import/DLImportLimits.h"
#include "import/DLPDFDocument.h"
#include "import/DLPDFLayer.h"
#include "import/DLPDFPage.h"
#include "import/DLImporter.h"
#include "model/document/DLDocument.h"
#include "model/document/DLUndoManager.h"
#include "platform/Services.h"
#include "platform/Assert.h"
#include "platform/UserDefaults.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace fuzzsupport {

QString fixturesPath()
{
    return QStringLiteral(DRAWLUME_FIXTURES);
}

// The log handler reads this and the list below at each line, so the two accept functions work
// both before and after initialize().
bool softAssertionsAreRefusals = false;
QStringList refusedSoftAssertions;

void acceptSoftAssertionsAsRefusals()
{
    softAssertionsAreRefusals = true;
}

void acceptSoftAssertionsStartingWith(const QString& text)
{
    refusedSoftAssertions.append(text);
}

void initialize(int* argc, char*** argv, const std::function<bool(const SeedWriter&)>& seeds)
{
    // Static, as the targets run long after this call. Qt keeps a reference to the argument count,
    // so the integer behind argc must last as long.
    static QCoreApplication app(*argc, *argv);
    // QTemporaryDir deletes its folder when destroyed; a plain local would take the settings'
    // folder away on return.
    static QTemporaryDir scratch;
    auto defaults =
        std::make_shared<platform::UserDefaults>(QDir(scratch.path()).filePath(QStringLiteral("defaults.cbor")));
    platform::UserDefaults::setStandardUserDefaults(defaults);
    DLAppDelegate::registerDefaults(*defaults);
    platform::setLogHandler([](const QString& line) {
        static const QLatin1String assertion("ASSERT FAILED: ");
        if (softAssertionsAreRefusals || !line.startsWith(assertion))
            return;
        // With "Unknown variable: " accepted, the line "ASSERT FAILED: Unknown variable: w" is cut
        // to "Unknown variable: w" and passes.
        const QStringView text = QStringView(line).mid(assertion.size());
        for (const QString& refused : refusedSoftAssertions)
            if (text.startsWith(refused))
                return;
        std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
        std::abort();
    });

    const QString folder = qEnvironmentVariable("DRAWLUME_FUZZ_SEEDS");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    const bool written = seeds([&](const QString& name, const QByteArray& data) {
        QFile file(QDir(folder).filePath(name));
        // An empty seed counts as a failure and creates no file, so an encoder that produced
        // nothing is noticed. A short write fails as well.
        return !data.isEmpty() && file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
    });
    if (!written)
        std::fprintf(stderr, "some seeds could not be written to %s\n", qPrintable(folder));
    std::exit(written ? 0 : 1);
}

namespace {

// Hears an import without acting on it; remembers whether it succeeded.
class FuzzImportDelegate : public DLImporterDelegate {
public:
    bool finished = false;
    bool failed = false;
    void importWillStartSequence(qsizetype) override {}
    void importWillBeginWithType(const QString&, const QString&) override {}
    void importCreatedCanvas(const std::shared_ptr<DLCanvas>&) override {}
    void importFinishedCanvas(const std::shared_ptr<DLCanvas>&, const std::vector<std::shared_ptr<DLGraphic>>&,
                              const platform::Rect&) override
    {
    }
    bool importShouldCancel() override { return false; }
    void importDidUpdateProgressTo(double, const QString&) override {}
    void importResultedInImage(const std::shared_ptr<DLImage>&, bool) override {}
    void importFinishedWithIssues(const std::vector<DLImportIssue>&) override { finished = true; }
    void importFailedWithIssue(const DLImportIssue&) override { failed = true; }
    void importDidCancel() override { failed = true; }
    void importDidEndSequence() override {}
};

[[noreturn]] void brokenRule(const char* rule)
{
    std::fprintf(stderr, "import left the document broken: %s\n", rule);
    std::abort();
}

} // namespace

void usePDFFuzzLimits()
{
    // Starts from the current limits so that those not set here keep their values.
    DLImportLimits limits = DLImportLimits::current();
    limits.maximumStreamBytes = 4 << 20;
    limits.maximumImportDecodedBytes = 16 << 20;
    limits.maximumObjectEntries = 100000;
    limits.maximumPDFOperators = 200000;
    DLImportLimits::setCurrent(limits);
}

void scanFirstPDFPage(const QByteArray& file)
{
    auto document = DLPDFDocument::documentWithData(file);
    if (!document || document->pages().empty())
        return;
    try {
        (void)document->pages().front()->scan();
    } catch (const platform::PreconditionFailure&) {
    }
}

bool writeNumberedSeeds(const SeedWriter& write, const QString& prefix, const QList<QByteArray>& seeds)
{
    int index = 0;
    for (const QByteArray& seed : seeds) {
        if (!write(QStringLiteral("%1-%2").arg(prefix).arg(++index), seed))
            return false;
    }
    return true;
}

ImportOutcome runImporterOverBytes(const QByteArray& data, const QString& type, const ImporterFactory& make)
{
    platform::Services services;
    // The checks below look at the delegate and the document straight after runImporters(), so the
    // work must run in place, not later.
    services.executor = std::make_shared<platform::ImmediateExecutor>();
    platform::ServicesScope scope(services);
    auto document = DLDocument::document();
    // The window closes the initial bracket of a new document; the checks
    // below are of the import's own bracket.
    document->finishLoading();
    // A new document already has a canvas, so a failed import is measured against this count, not
    // against zero.
    const size_t canvasesBefore = document->allCanvases().size();
    auto importer = make ? make(data, document) : DLImporter::importerForData(data, type, document);
    if (!importer)
        return {};
    FuzzImportDelegate delegate;
    DLImporter::runImporters({importer}, nullptr, platform::Point{0, 0}, &delegate);
    // Gives up this reference before the checks, so that an importer nobody else holds is
    // destroyed first and whatever its destructor does to the document is checked too.
    importer.reset();
    if (document->isBeingChanged())
        brokenRule("a change bracket stayed open");
    if (document->undoManager().groupingLevel() != 0)
        brokenRule("an undo group stayed open");
    if (document->isMultipleNamesAdditionOpen())
        brokenRule("a name-addition bracket stayed open");
    if (delegate.failed && document->allCanvases().size() != canvasesBefore)
        brokenRule("a failed import left canvases behind");
    // A rollback by undo alone would leave the failed import ready to be redone.
    if (delegate.failed && document->undoManager().canRedo())
        brokenRule("a failed import left a redo step");
    // A run that reported both a result and a failure counts as failed only; one that reported
    // neither has both flags false.
    return {delegate.finished && !delegate.failed, delegate.failed, document, canvasesBefore};
}

} // namespace fuzzsupport
