#include "export/DLCanvasExporterSequence.h"

#include "expressions/KXValueType.h"
#include "model/document/DLCanvas.h"
#include "model/library/DLVariable.h"
#include "platform/KeyedArchiver.h"

#include <algorithm>
#include <cmath>

DL_DEFINE_CLASS(DLCanvasExporterSequence)

std::shared_ptr<DLCanvasExporterSequence> DLCanvasExporterSequence::exporterWithSuffix(
    const QString& suffix, double size, qint64 sizeType, const std::shared_ptr<DLVariable>& variable,
    double minimalValue, double maximalValue, qint64 numberOfFrames, qint64 sequenceEasing,
    const QString& frameExporterClass)
{
    auto sequence = std::make_shared<DLCanvasExporterSequence>();
    const platform::ClassInfo* kind = platform::ClassRegistry::shared().classNamed(frameExporterClass);
    if (kind)
        sequence->m_frameExporter = DLCanvasExporter::exporterOfClassWithSuffix(*kind, suffix, size, sizeType);
    if (!sequence->m_frameExporter)
        sequence->m_frameExporter = DLCanvasExporterPNG::exporterWithSuffix(suffix, size, sizeType);
    sequence->m_variable = variable;
    sequence->m_minimalValue = minimalValue;
    sequence->m_maximalValue = maximalValue;
    sequence->m_numberOfFrames = numberOfFrames;
    sequence->m_sequenceEasing = sequenceEasing;
    return sequence;
}

bool DLCanvasExporterSequence::isCompatibleWithVariable(const std::shared_ptr<DLLibraryItem>& variable)
{
    return variable && variable->type() == KXTypeNumber && variable->usage() == DLLibraryItem::UsageParameter;
}

std::shared_ptr<DLCanvasExporterSequence> DLCanvasExporterSequence::copy() const
{
    auto copy = std::make_shared<DLCanvasExporterSequence>();
    copy->m_variable = m_variable;
    copy->m_minimalValue = m_minimalValue;
    copy->m_maximalValue = m_maximalValue;
    copy->m_numberOfFrames = m_numberOfFrames;
    copy->m_sequenceEasing = m_sequenceEasing;
    if (m_frameExporter)
        copy->m_frameExporter = m_frameExporter->copy();
    return copy;
}

std::shared_ptr<DLCanvasExporterSequence> DLCanvasExporterSequence::exporterByChangingVariable(
    const std::shared_ptr<DLVariable>& variable) const
{
    auto changed = copy();
    changed->m_variable = variable;
    return changed;
}

std::shared_ptr<DLCanvasExporterSequence> DLCanvasExporterSequence::exporterByChangingFrameExporter(
    const std::shared_ptr<DLCanvasExporter>& frameExporter) const
{
    auto changed = copy();
    changed->m_frameExporter = frameExporter;
    return changed;
}

DLCanvasExporterPtr DLCanvasExporterSequence::exporterByChangingAnimatedVariable(
    const std::shared_ptr<DLVariable>& variable) const
{
    return exporterByChangingVariable(isCompatibleWithVariable(variable) ? variable : nullptr);
}

quint64 DLCanvasExporterSequence::numberOfDigitsOfFrameIndex() const
{
    if (m_numberOfFrames <= 0)
        return 1;
    return quint64(std::ceil(std::log(double(m_numberOfFrames) + 1) / std::log(10.0)));
}

qint64 DLCanvasExporterSequence::tag() const
{
    return (m_frameExporter ? m_frameExporter->tag() : 0) + 10;
}

double DLCanvasExporterSequence::size() const
{
    return m_frameExporter ? m_frameExporter->size() : 0;
}

qint64 DLCanvasExporterSequence::sizeType() const
{
    return m_frameExporter ? m_frameExporter->sizeType() : 0;
}

QString DLCanvasExporterSequence::suffix() const
{
    return m_frameExporter ? m_frameExporter->suffix() : QString();
}

DLCanvasExporterPtr DLCanvasExporterSequence::exporterByChangingSuffix(const QString& suffix) const
{
    if (!m_frameExporter)
        return copy();
    return exporterByChangingFrameExporter(
        std::dynamic_pointer_cast<DLCanvasExporter>(m_frameExporter->exporterByChangingSuffix(suffix)));
}

DLCanvasExporterPtr DLCanvasExporterSequence::exporterByChangingSize(double size) const
{
    if (!m_frameExporter)
        return copy();
    return exporterByChangingFrameExporter(
        std::dynamic_pointer_cast<DLCanvasExporter>(m_frameExporter->exporterByChangingSize(size)));
}

DLCanvasExporterPtr DLCanvasExporterSequence::exporterByChangingSizeType(qint64 sizeType) const
{
    if (!m_frameExporter)
        return copy();
    return exporterByChangingFrameExporter(
        std::dynamic_pointer_cast<DLCanvasExporter>(m_frameExporter->exporterByChangingSizeType(sizeType)));
}

QString DLCanvasExporterSequence::frameExtension() const
{
    return m_frameExporter ? m_frameExporter->extension() : QString();
}

QString DLCanvasExporterSequence::extension() const
{
    return QString(qsizetype(numberOfDigitsOfFrameIndex()), QLatin1Char('#')) + frameExtension();
}

QString DLCanvasExporterSequence::extensionForPopover() const
{
    return frameExtension();
}

QString DLCanvasExporterSequence::filenameForCanvasName(const QString& canvasName) const
{
    return canvasName + QString(qsizetype(numberOfDigitsOfFrameIndex()), QLatin1Char('#')) + suffix()
        + frameExtension();
}

QStringList DLCanvasExporterSequence::urlsForCanvas(DLCanvas& canvas) const
{
    QStringList urls;
    if (!m_variable || m_numberOfFrames <= 0)
        return urls;
    const QString extension = frameExtension();
    urls.reserve(qsizetype(std::min<qint64>(m_numberOfFrames, 100000)));
    for (qint64 i = 0; i < m_numberOfFrames; ++i)
        urls.push_back(canvas.name() + QString::number(i) + suffix() + extension);
    return urls;
}

DLExportedResources DLCanvasExporterSequence::resourcesForCanvas(DLCanvas&, DLDocumentRenderer*,
                                                                 DLCanvasExporterDelegate*) const
{
    // The frame loop is not built yet: a sequence writes no files.
    return {};
}

DLObjectSet<DLLibraryItem> DLCanvasExporterSequence::usedLibraryItems() const
{
    DLObjectSet<DLLibraryItem> items;
    if (m_variable)
        items.insert(m_variable);
    return items;
}

void DLCanvasExporterSequence::importToCanvas(const std::shared_ptr<DLCanvas>&, const std::shared_ptr<DLLibrary>& library,
                                              const std::vector<std::pair<QString, QString>>&)
{
    if (m_variable && library)
        m_variable = std::dynamic_pointer_cast<DLVariable>(m_variable->importedToLibrary(*library));
}

void DLCanvasExporterSequence::encodeWithCoder(platform::KeyedArchiver& coder) const
{
    coder.encodeObject(m_variable, QStringLiteral("variable"));
    coder.encodeDouble(m_minimalValue, QStringLiteral("minimalValue"));
    coder.encodeDouble(m_maximalValue, QStringLiteral("maximalValue"));
    coder.encodeInt64(m_sequenceEasing, QStringLiteral("sequenceEasing"));
    coder.encodeInt64(m_numberOfFrames, QStringLiteral("numberOfFrames"));
    coder.encodeObject(m_frameExporter, QStringLiteral("frameExporter"));
}

void DLCanvasExporterSequence::initWithCoder(platform::KeyedUnarchiver& coder)
{
    m_variable = coder.decodeObjectOfClass<DLVariable>(QStringLiteral("variable"));
    m_minimalValue = coder.decodeDouble(QStringLiteral("minimalValue"));
    m_maximalValue = coder.decodeDouble(QStringLiteral("maximalValue"));
    m_sequenceEasing = coder.decodeInt64(QStringLiteral("sequenceEasing"));
    m_numberOfFrames = coder.decodeInt64(QStringLiteral("numberOfFrames"));
    m_frameExporter = coder.decodeObjectOfClass<DLCanvasExporter>(QStringLiteral("frameExporter"));
}
