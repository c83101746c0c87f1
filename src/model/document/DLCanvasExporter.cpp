/*
 * Builds exporters, names the files they would write and moves their settings to and from a keyed
 * archive. A plain exporter names one file, while a sequence names one per frame and takes its
 * extension from an inner frame exporter. Suffix, size and size type are held twice in a sequence,
 * by itself and by that inner exporter, so the factory, the copy and the decoder each pass them
 * through setUp to keep the two alike.
 */
#include "model/document/DLCanvasExporter.h"

#include "model/document/DLCanvas.h"
#include "expressions/KXValueType.h"
#include "model/library/DLVariable.h"
#include "platform/KeyedArchiver.h"

#include <algorithm>
#include <cmath>

DL_DEFINE_CLASS(DLCanvasExporter)
DL_DEFINE_CLASS(DLCanvasExporterBitmap)
DL_DEFINE_CLASS(DLCanvasExporterPNG)

std::vector<std::shared_ptr<DLCanvasExporter>>
DLCanvasExporter::sortedExportersForSet(const std::vector<std::shared_ptr<DLCanvasExporter>>& exporters)
{
    std::vector<std::shared_ptr<DLCanvasExporter>> sorted;
    // Empty pointers are dropped here because the comparison below dereferences both sides.
    for (const auto& exporter : exporters)
        if (exporter)
            sorted.push_back(exporter);
    // The extension decides only between equal suffixes: an empty suffix comes before "@2x",
    // whatever the extensions are.
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) {
        const int bySuffix = a->suffix().compare(b->suffix());
        if (bySuffix != 0)
            return bySuffix < 0;
        return a->fileExtension().compare(b->fileExtension()) < 0;
    });
    return sorted;
}

std::vector<QUrl> DLCanvasExporter::urlsForCanvas(const DLCanvas& canvas) const
{
    // A kind without an extension names no file at all, which is the case for
    // DLCanvasExporterBitmap itself.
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
    // An archive without a size reads as scale 1, and so does an infinite or NaN size. Zero and
    // negative sizes are kept as read, and isValid then answers false for them.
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

// ---- frame sequences

DL_DEFINE_CLASS(DLCanvasExporterSequence)

std::shared_ptr<DLCanvasExporterSequence> DLCanvasExporterSequence::exporterWithSuffix(
    const QString& suffix, double size, qint64 sizeType, const std::shared_ptr<DLVariable>& variable,
    double minimalValue, double maximalValue, qint64 numberOfFrames, qint64 sequenceEasing,
    const QString& frameExporterClass)
{
    auto sequence = std::make_shared<DLCanvasExporterSequence>();
    // Only the exact bitmap class name selects the bitmap exporter; every other name, unknown ones
    // included, falls back to PNG.
    if (frameExporterClass == DLCanvasExporterBitmap::staticClassInfo().name())
        sequence->m_frameExporter = DLCanvasExporterBitmap::exporterWithSuffix(suffix, size, sizeType);
    else
        sequence->m_frameExporter = DLCanvasExporterPNG::exporterWithSuffix(suffix, size, sizeType);
    sequence->setUp(suffix, size, sizeType);
    sequence->m_variable = variable;
    sequence->m_minimalValue = minimalValue;
    sequence->m_maximalValue = maximalValue;
    sequence->m_numberOfFrames = numberOfFrames;
    sequence->m_sequenceEasing = sequenceEasing;
    return sequence;
}

bool DLCanvasExporterSequence::isCompatibleWithVariable(const std::shared_ptr<DLLibraryItem>& variable)
{
    // A null item answers false before its type or usage is read.
    return variable && variable->type() == KXTypeNumber && variable->usage() == DLLibraryItem::UsageParameter;
}

// The copy shares the variable but gets a frame exporter of its own, so setting up one sequence's
// frame exporter leaves the other's alone.
std::shared_ptr<DLCanvasExporterSequence> DLCanvasExporterSequence::copy() const
{
    auto copy = std::make_shared<DLCanvasExporterSequence>();
    copy->setUp(suffix(), size(), sizeType());
    copy->m_variable = m_variable;
    copy->m_minimalValue = m_minimalValue;
    copy->m_maximalValue = m_maximalValue;
    copy->m_numberOfFrames = m_numberOfFrames;
    copy->m_sequenceEasing = m_sequenceEasing;
    if (m_frameExporter) {
        // Creating the instance through the class info keeps the runtime class, so a PNG frame
        // exporter is copied as PNG although the field has the base type. If the cast fails, the
        // copy has no frame exporter and its extension is empty.
        copy->m_frameExporter =
            std::dynamic_pointer_cast<DLCanvasExporter>(m_frameExporter->classInfo().createInstance());
        if (copy->m_frameExporter)
            copy->m_frameExporter->setUp(suffix(), size(), sizeType());
    }
    return copy;
}

std::shared_ptr<DLCanvasExporterSequence> DLCanvasExporterSequence::exporterByChangingVariable(
    const std::shared_ptr<DLVariable>& variable) const
{
    // The variable is replaced on the copy only, since a canvas may hold this object. Passing null
    // gives an invalid sequence that names no files.
    auto changed = copy();
    changed->m_variable = variable;
    return changed;
}

QString DLCanvasExporterSequence::fileExtension() const
{
    return m_frameExporter ? m_frameExporter->fileExtension() : QString();
}

std::vector<QUrl> DLCanvasExporterSequence::urlsForCanvas(const DLCanvas& canvas) const
{
    std::vector<QUrl> urls;
    // A zero or negative frame count, which an archive can also supply, yields an empty list.
    if (!m_variable || m_numberOfFrames <= 0)
        return urls;
    // The dot is added only along with an extension; unlike a single-image exporter, a sequence
    // without one still names its frames.
    const QString extension = fileExtension().isEmpty() ? QString() : QLatin1Char('.') + fileExtension();
    // The cap limits only the memory reserved up front; a longer sequence still gets all its names
    // as the vector grows.
    urls.reserve(size_t(std::min<qint64>(m_numberOfFrames, 100000)));
    for (qint64 i = 0; i < m_numberOfFrames; ++i)
        urls.push_back(QUrl::fromLocalFile(canvas.name() + QString::number(i) + suffix() + extension));
    return urls;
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
    // This changes the sequence in place rather than a copy. Without a library the variable stays
    // as it was; if the import answers something other than a DLVariable, the cast leaves null and
    // the sequence becomes invalid.
    if (m_variable && library)
        m_variable = std::dynamic_pointer_cast<DLVariable>(m_variable->importedToLibrary(*library));
}

void DLCanvasExporterSequence::encodeWithCoder(platform::KeyedArchiver& coder) const
{
    // Suffix, size and size type are not written here, because the frame exporter's own record
    // carries them.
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
    // The sequence takes its suffix, size and size type back from the decoded frame exporter, so
    // this must follow the decoding above. Without a frame exporter they keep the values the
    // object already had.
    if (m_frameExporter)
        setUp(m_frameExporter->suffix(), m_frameExporter->size(), m_frameExporter->sizeType());
}
