// Import progress: 100,000 progress updates of one importer, through the
// batch's progress callback and the document's import progress controller
// (which builds the sheet's text) into a window support that only records
// them. Goal: at most 50 ms for the whole batch.
#include "foundation/DLProgress.h"
#include "import/DLImportProgressController.h"
#include "import/DLImporter.h"
#include "model/document/DLDocument.h"
#include "model/document/DLDocumentWindowSupport.h"
#include "platform/Services.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kProgressUpdates = 100000;

// Keeps the last text and counts the updates, as cheaply as a window could.
class ProgressRecordingWindow : public DLDocumentWindowSupport {
public:
    void showProgress(const QString& text, double fraction) override
    {
        lastText = text;
        lastFraction = fraction;
        ++updates;
    }
    QString lastText;
    double lastFraction = 0;
    qint64 updates = 0;
};

// Makes no canvas; reports its work one unit at a time.
class ProgressStepImporter : public DLImporter {
public:
    explicit ProgressStepImporter(const std::shared_ptr<DLDocument>& document)
        : DLImporter("steps", QStringLiteral("public.svg-image"), document)
    {
        setTitle(QStringLiteral("drawing with a long name.svg"));
    }
    bool wantsCanvas() const override { return false; }
    bool import() override
    {
        const auto phase = splitProgressTo(QStringLiteral("Shapes"), kProgressUpdates);
        for (int i = 0; i < kProgressUpdates; ++i)
            phase->advanceWorkBy(1);
        return true;
    }
};

platform::Services progressBenchServices()
{
    platform::Services services;
    services.executor = std::make_shared<platform::ImmediateExecutor>();
    return services;
}

void BM_ImportProgressHundredThousandUpdates(benchmark::State& state)
{
    const platform::ServicesScope scope(progressBenchServices());
    ProgressRecordingWindow* window = nullptr;
    DLDocumentWindowSupport::setFactory([&window](DLDocument&) {
        auto made = std::make_unique<ProgressRecordingWindow>();
        window = made.get();
        return made;
    });
    auto document = DLDocument::document();
    document->windowSupport();
    DLImportProgressController& controller = document->importProgressController();
    for (auto _ : state) {
        state.PauseTiming();
        auto importer = std::make_shared<ProgressStepImporter>(document);
        window->updates = 0;
        state.ResumeTiming();
        DLImporter::runImporters({importer}, nullptr, {}, &controller);
        state.PauseTiming();
        if (window->updates < kProgressUpdates)
            state.SkipWithError("the updates did not reach the window");
        state.ResumeTiming();
    }
    benchmark::DoNotOptimize(window->lastText);
    state.counters["updates"] = double(window->updates);
    document.reset();
    DLDocumentWindowSupport::setFactory({});
}
BENCHMARK(BM_ImportProgressHundredThousandUpdates)->Unit(benchmark::kMillisecond);

} // namespace
