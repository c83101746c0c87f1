#pragma once
// Shared set-up of the fuzz targets: the Qt application object the program
// also has, settings in a scratch file instead of the user's, and a log that
// stops at a soft assertion (an internal fault) and drops other lines (every
// refused input logs one; millions are not worth reading).
//
// Seeds: run a target with DRAWLUME_FUZZ_SEEDS=<folder> and it writes its
// seed corpus there (valid inputs made by the program's own writers, and
// the test fixtures that fit) and exits; scripts/fuzz.sh does this first.
#include <QByteArray>
#include <QList>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

class DLDocument;
class DLImporter;

namespace fuzzsupport {

// Stores one seed under the given file name; false when it cannot.
using SeedWriter = std::function<bool(const QString& name, const QByteArray& data)>;

// Once per process, from LLVMFuzzerInitialize. Writes the seeds through
// `seeds` and exits when asked to (see above).
void initialize(int* argc, char*** argv, const std::function<bool(const SeedWriter&)>& seeds);

// For a reader that reports each refused input as a soft assertion (the
// drawing-program interpreter does): such lines then count as refusals, not
// internal faults; crashes and sanitizer reports still stop the run.
void acceptSoftAssertionsAsRefusals();
// Narrower: only soft assertions whose text (after "ASSERT FAILED: ")
// starts with `text` count as refusals, for a report the model itself gives
// on damaged input and goes on (an expression of a damaged document naming
// a variable its library lacks is dropped with "Unknown variable: <name>");
// every other soft assertion still stops the run.
void acceptSoftAssertionsStartingWith(const QString& text);

// The test fixtures folder (DRAWLUME_FIXTURES at build time).
QString fixturesPath();

// Makes the importer under test for the bytes and the document (none: the
// input is refused before an import starts).
using ImporterFactory =
    std::function<std::shared_ptr<DLImporter>(const QByteArray& data, const std::shared_ptr<DLDocument>& document)>;

// How an import of runImporterOverBytes ended, with the document it ran in
// (none when no importer took the bytes).
struct ImportOutcome {
    bool finished = false; // reported its result (with or without issues)
    bool failed = false;   // reported a failure or a cancellation
    std::shared_ptr<DLDocument> document;
    size_t canvasesBefore = 0;
};

// Runs one importer over the bytes as a batch of one, at once, into a fresh
// headless document, then checks what every import must leave behind: no
// open change bracket or undo group, and on failure the document as it was.
// A broken rule aborts (the fuzzer reports it like a crash). Without a
// factory the registry picks the importer for `type`.
ImportOutcome runImporterOverBytes(const QByteArray& data, const QString& type, const ImporterFactory& make = {});

// Bounds small enough for the fuzzer's memory and time on PDF input: 4 MiB
// a stream, 16 MiB decoded, 100,000 objects, 200,000 operators a page.
void usePDFFuzzLimits();

// Scans the first page of the PDF file into its layer tree, if the file has
// one. A broken precondition is the interpreter's refusal of the input (an
// import fails with its guarded run's issue), not a fault.
void scanFirstPDFPage(const QByteArray& file);

// Writes the seeds as "<prefix>-1", "<prefix>-2", …; false when one cannot be written.
bool writeNumberedSeeds(const SeedWriter& write, const QString& prefix, const QList<QByteArray>& seeds);

inline QByteArray bytes(const uint8_t* data, size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

} // namespace fuzzsupport
