#include "export/DLCanvasExporter.h"

#include "app/DLCanvas.h"
#include "platform/KeyedArchiver.h"

#include <cmath>

DL_DEFINE_CLASS(DLCanvasExporter)
DL_DEFINE_CLASS(DLCanvasExporterBitmap)
DL_DEFINE_CLASS(DLCanvasExporterPNG)

std::vector<QUrl> DLCanvasExporter::urlsForCanvas(const DLCanvas& canvas) const
{
    if (fileExtension().isEmpty())
        return {};
    return {QUrl::fromLocalFile(canvas.name() + m_suffix + QLatin1Char('.') + fileExtension())};
}

DLExportedResources DLCanvasExporter::resourcesForCanvas(const DLCanvas&, DLDocumentRenderer*,
                                                         DLCanvasExporterDelegate*) const
{
    return {};
}

void DLCanvasExporter::encodeWithCoder(platform::KeyedArchiver& coder) const
{
    coder.encodeString(m_suffix, QStringLiteral("suffix"));
    coder.encodeDouble(m_size, QStringLiteral("size"));
    coder.encodeInt64(m_sizeType, QStringLiteral("sizeType"));
}

void DLCanvasExporter::initWithCoder(platform::KeyedUnarchiver& coder)
{
    m_suffix = coder.decodeString(QStringLiteral("suffix"));
    m_size = coder.containsValueForKey(QStringLiteral("size")) ? coder.decodeDouble(QStringLiteral("size")) : 1.0;
    if (!std::isfinite(m_size))
        m_size = 1.0;
    m_sizeType = coder.decodeInt64(QStringLiteral("sizeType"));
}

std::shared_ptr<DLCanvasExporterBitmap> DLCanvasExporterBitmap::exporterWithSuffix(const QString& suffix, double size,
                                                                                   qint64 sizeType)
{
    auto exporter = std::make_shared<DLCanvasExporterBitmap>();
    exporter->setUp(suffix, size, sizeType);
    return exporter;
}

std::shared_ptr<DLCanvasExporterPNG> DLCanvasExporterPNG::exporterWithSuffix(const QString& suffix, double size,
                                                                             qint64 sizeType)
{
    auto exporter = std::make_shared<DLCanvasExporterPNG>();
    exporter->setUp(suffix, size, sizeType);
    return exporter;
}
