#pragma once
// Timing whole imports: each iteration imports the bytes into a new document
// as a batch run at once; making the document and dropping it afterwards are
// not counted. `check` looks at the result while the clock runs and answers
// an error text (the run is skipped with it) or an empty string.

#include "import/DLImporter.h"
#include "model/document/DLDocument.h"
#include "platform/Services.h"

#include "../tests/support/ImporterTestSupport.h"

#include <benchmark/benchmark.h>

#include <functional>

namespace benchsupport {

using ImportCheck =
    std::function<QString(const DLDocument& document, const importertest::RecordingDelegate& delegate)>;

inline void runImportBenchmark(benchmark::State& state, const QByteArray& bytes, const QString& type,
                               const ImportCheck& check)
{
    platform::Services services;
    services.executor = std::make_shared<platform::ImmediateExecutor>();
    platform::ServicesScope scope(services);
    for (auto _ : state) {
        state.PauseTiming();
        auto document = DLDocument::document();
        importertest::RecordingDelegate delegate;
        state.ResumeTiming();
        auto importer = DLImporter::importerForData(bytes, type, document);
        if (!importer || !DLImporter::runImporters({importer}, nullptr, {}, &delegate))
            state.SkipWithError("the file did not import");
        else if (const QString error = check(*document, delegate); !error.isEmpty())
            state.SkipWithError(qPrintable(error));
        state.PauseTiming();
        importer.reset();
        document.reset();
        state.ResumeTiming();
    }
}

} // namespace benchsupport
