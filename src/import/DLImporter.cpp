#include "import/DLImporter.h"

#include "model/document/DLFileTypes.h"
#include "foundation/AffineTransformAdditions.h"
#include "import/DLPDFImportLog.h"
#include "platform/Assert.h"
#include "platform/Pasteboard.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {

std::vector<DLImporter::Kind>& kinds()
{
    static std::vector<DLImporter::Kind> list;
    return list;
}

const DLImporter::Kind* kindForType(const QString& type)
{
    if (type.isEmpty())
        return nullptr;
    for (const DLImporter::Kind& kind : kinds())
        if (kind.accepts ? kind.accepts(type) : kind.mainType == type)
            return &kind;
    return nullptr;
}

} // namespace

void DLImporter::registerImporterKind(Kind kind)
{
    kinds().push_back(std::move(kind));
}

void DLImporter::unregisterImporterKind(const QString& name)
{
    auto& list = kinds();
    list.erase(std::remove_if(list.begin(), list.end(), [&](const Kind& k) { return k.name == name; }), list.end());
}

bool DLImporter::isUTISupported(const QString& type)
{
    return kindForType(type) != nullptr;
}

QStringList DLImporter::supportedBaseUTIs()
{
    QStringList types;
    for (const Kind& kind : kinds())
        if (!kind.mainType.isEmpty())
            types.append(kind.mainType);
    return types;
}

bool DLImporter::runOne(const QByteArray& data, const QString& type, const QString& title,
                        const std::shared_ptr<DLDocument>& document, const std::shared_ptr<DLCanvas>& preferredCanvas,
                        platform::Point preferredPosition, DLImporterDelegate* delegate)
{
    const Kind* kind = kindForType(type);
    if (!kind || !kind->import) {
        if (delegate)
            delegate->importFailedWithIssue(QStringLiteral("Unsupported file: %1").arg(title));
        return false;
    }
    if (delegate)
        delegate->importWillBeginWithType(type, title);
    // The transform helpers report what they cannot do exactly into the
    // importer's error log while an import runs.
    auto previous = foundation::setTransformWarningHandler(DLPDFLogImportError);
    platform::ScopeGuard restore([&] { foundation::setTransformWarningHandler(std::move(previous)); });
    return kind->import(data, type, title, document, preferredCanvas, preferredPosition, delegate);
}

bool DLImporter::importData(const QByteArray& data, const QString& type, const std::shared_ptr<DLDocument>& document,
                            const std::shared_ptr<DLCanvas>& preferredCanvas, platform::Point preferredPosition,
                            DLImporterDelegate* delegate)
{
    if (!isUTISupported(type)) {
        if (delegate)
            delegate->importFailedWithIssue(QStringLiteral("Unsupported file type: %1").arg(type));
        return false;
    }
    if (delegate)
        delegate->importWillStartSequence(1);
    const bool ok = runOne(data, type, QString(), document, preferredCanvas, preferredPosition, delegate);
    if (delegate)
        delegate->importDidEndSequence();
    return ok;
}

bool DLImporter::importURL(const QUrl& url, const std::shared_ptr<DLDocument>& document,
                           const std::shared_ptr<DLCanvas>& preferredCanvas, platform::Point preferredPosition,
                           DLImporterDelegate* delegate)
{
    return importURLs({url}, document, preferredCanvas, preferredPosition, delegate);
}

bool DLImporter::importPasteboard(const platform::Pasteboard& pasteboard, const std::shared_ptr<DLDocument>& document,
                                  const std::shared_ptr<DLCanvas>& preferredCanvas, platform::Point preferredPosition,
                                  DLImporterDelegate* delegate)
{
    struct Item {
        QByteArray data;
        QString type;
        QString title;
    };
    std::vector<Item> items;
    for (const QString& path : pasteboard.filePaths()) {
        const QString type = DLFileTypeForPath(path);
        if (!isUTISupported(type))
            continue;
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            items.push_back({file.readAll(), type, QFileInfo(path).fileName()});
    }
    for (const QString& type : pasteboard.types()) {
        if (type == platform::PasteboardType::fileURL || !isUTISupported(type))
            continue;
        const QByteArray data = pasteboard.dataForType(type);
        if (!data.isEmpty())
            items.push_back({data, type, QString()});
    }
    if (items.empty()) {
        if (delegate)
            delegate->importFailedWithIssue(QStringLiteral("Nothing on the pasteboard can be imported"));
        return false;
    }
    if (delegate)
        delegate->importWillStartSequence(qsizetype(items.size()));
    bool ok = true;
    for (const Item& item : items)
        ok = runOne(item.data, item.type, item.title, document, preferredCanvas, preferredPosition, delegate) && ok;
    if (delegate)
        delegate->importDidEndSequence();
    return ok;
}

bool DLImporter::importURLs(const std::vector<QUrl>& urls, const std::shared_ptr<DLDocument>& document,
                            const std::shared_ptr<DLCanvas>& preferredCanvas, platform::Point preferredPosition,
                            DLImporterDelegate* delegate)
{
    // Files no importer accepts are reported on their own and take no part in the sequence.
    std::vector<std::pair<QString, QString>> accepted;  // path, type
    for (const QUrl& url : urls) {
        const QString path = url.toLocalFile();
        const QString type = DLFileTypeForPath(path);
        if (isUTISupported(type))
            accepted.emplace_back(path, type);
        else if (delegate)
            delegate->importFailedWithIssue(QStringLiteral("Unsupported file: %1").arg(QFileInfo(path).fileName()));
    }
    if (accepted.empty())
        return false;
    if (delegate)
        delegate->importWillStartSequence(qsizetype(accepted.size()));
    bool ok = true;
    for (const auto& [path, type] : accepted) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            if (delegate)
                delegate->importFailedWithIssue(QStringLiteral("Could not read file: %1").arg(QFileInfo(path).fileName()));
            ok = false;
            continue;
        }
        const QByteArray data = file.readAll();
        ok = runOne(data, type, QFileInfo(path).fileName(), document, preferredCanvas, preferredPosition, delegate) && ok;
    }
    if (delegate)
        delegate->importDidEndSequence();
    return ok;
}
