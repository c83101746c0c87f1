// PDF files: opening a document, bridging every page's dictionaries and
// resources, loading every stream reached from them (within small decode
// bounds, so an inflating input costs milliseconds, not gigabytes) and
// scanning every page's content into its layer tree; then the whole import
// of the input through the importer driver into a document.
#include "FuzzSupport.h"

#include "import/DLPDFBridge.h"
#include "import/DLPDFDocument.h"
#include "import/DLPDFImporter.h"
#include "import/DLPDFStream.h"

#include "platform/Assert.h"

#include <QDir>
#include <QFile>

#include <unordered_set>

namespace {

void loadStreams(const platform::Value& value, std::unordered_set<const void*>& seen)
{
    switch (value.type()) {
    case platform::Value::Type::Array:
        for (const platform::Value& v : value.toArray())
            loadStreams(v, seen);
        break;
    case platform::Value::Type::Dictionary:
        for (const auto& [key, v] : value.toDictionary().entries())
            loadStreams(v, seen);
        break;
    case platform::Value::Type::Object:
        if (auto stream = value.objectAs<DLPDFStream>(); stream && seen.insert(stream.get()).second) {
            (void)stream->data();
            (void)stream->string();
            loadStreams(platform::Value(stream->dictionary()), seen);
        }
        break;
    default:
        break;
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzzsupport::usePDFFuzzLimits();
    fuzzsupport::initialize(argc, argv, [](const fuzzsupport::SeedWriter& write) {
        const QDir folder(fuzzsupport::fixturesPath() + QStringLiteral("/pdf"));
        for (const QString& name : folder.entryList({QStringLiteral("*.pdf")}, QDir::Files)) {
            QFile file(folder.filePath(name));
            if (file.size() > (64 << 10) || !file.open(QIODevice::ReadOnly) || !write(name, file.readAll()))
                continue;
        }
        return true;
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto document = DLPDFDocument::documentWithData(fuzzsupport::bytes(data, size));
    if (!document)
        return 0;
    (void)document->title();
    std::unordered_set<const void*> seen;
    for (const auto& page : document->pages()) {
        (void)page->contentData();
        const platform::ValueDictionary dictionary = DLPDFBridgeDictionary(page->underlying().dictionary());
        loadStreams(platform::Value(dictionary), seen);
        if (page->resources())
            loadStreams(platform::Value(*page->resources()), seen);
        (void)page->transformForBox(platform::PDFBox::Crop, platform::Rect(0, 0, 100, 100), 90, true);
        try {
            (void)page->scan();
        } catch (const platform::PreconditionFailure&) {
            // Content the interpreter refuses fails the import with its guarded run's issue.
        }
    }
    (void)document->collectIssues();
    fuzzsupport::runImporterOverBytes(fuzzsupport::bytes(data, size), DLPDFImporter::mainUTI(),
                                      [](const QByteArray& bytes, const std::shared_ptr<DLDocument>& into) {
                                          return std::make_shared<DLPDFImporter>(bytes, DLPDFImporter::mainUTI(), into);
                                      });
    return 0;
}
