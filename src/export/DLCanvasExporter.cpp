/*
 * Holds the settings shared by the canvas export kinds and turns them into pixel sizes, file
 * names, archive entries and a sort order. The public export call brackets one frame with delegate
 * notifications and hands the drawing to a virtual hook that concrete kinds override. Changes to
 * suffix, size or size type go through a fresh copy of the same class, so the receiver keeps its
 * values.
 */
#include "export/DLCanvasExporter.h"

#include "model/document/DLCanvas.h"
#include "platform/Assert.h"
#include "platform/KeyedArchiver.h"

#include <QCollator>
#include <QHash>
#include <QLocale>

#include <algorithm>
#include <cmath>

DL_DEFINE_CLASS(DLCanvasExporter)

std::shared_ptr<DLCanvasExporter> DLCanvasExporter::exporterOfClassWithSuffix(const platform::ClassInfo& kind,
                                                                              const QString& suffix, double size,
                                                                              qint64 sizeType)
{
    auto exporter = std::dynamic_pointer_cast<DLCanvasExporter>(kind.createInstance());
    // The cast gives null when the created object is no exporter. Comparing class records by
    // address also refuses an object whose class is merely related to the requested one.
    if (!exporter || &exporter->classInfo() != &kind)
        return nullptr;
    exporter->initWithSuffix(suffix, size, sizeType);
    return exporter;
}

std::shared_ptr<DLCanvasExporter> DLCanvasExporter::copy() const
{
    // The run-time class is passed on, so copying a PNG exporter through a base pointer gives a
    // PNG exporter. The result is null if that class cannot be created by its record, which is why
    // the callers below test it.
    return exporterOfClassWithSuffix(classInfo(), m_suffix, m_size, m_sizeType);
}

DLCanvasExporterPtr DLCanvasExporter::exporterByChangingSuffix(const QString& suffix) const
{
    auto changed = copy();
    if (changed)
        changed->m_suffix = suffix;
    return changed;
}

DLCanvasExporterPtr DLCanvasExporter::exporterByChangingSize(double size) const
{
    auto changed = copy();
    if (changed)
        changed->m_size = size;
    return changed;
}

DLCanvasExporterPtr DLCanvasExporter::exporterByChangingSizeType(qint64 sizeType) const
{
    auto changed = copy();
    if (changed)
        changed->m_sizeType = sizeType;
    return changed;
}

DLCanvasExporter::ExportSize DLCanvasExporter::getExportSize(const DLCanvas& canvas) const
{
    const double width = canvas.width();
    const double height = canvas.height();
    ExportSize result;
    // The scale stays unrounded while pixel sides round up. For a 30 × 20 canvas, type 0 with size
    // 1.5 gives 45 × 30; type 1 with size 100 gives scale 3.33 and 100 × 67; type 2 with size 50
    // gives scale 2.5 and 75 × 50.
    switch (m_sizeType) {
    case 0:
        result.scale = m_size;
        result.size = {std::ceil(width * m_size), std::ceil(height * m_size)};
        break;
    case 1:
        result.scale = m_size / width;
        result.size = {std::ceil(m_size), std::ceil(height * result.scale)};
        break;
    case 2:
        result.scale = m_size / height;
        result.size = {std::ceil(width * result.scale), std::ceil(m_size)};
        break;
    default:
        break;
    }
    return result;
}

QString DLCanvasExporter::defaultSuffixForExporter(const DLCanvasExporter& exporter)
{
    // For other size types the size is not a scale factor, so a 2 there must not yield "@2x".
    if (exporter.sizeType() != 0)
        return QString();
    if (exporter.size() == 2)
        return QStringLiteral("@2x");
    if (exporter.size() == 3)
        return QStringLiteral("@3x");
    return QString();
}

QString DLCanvasExporter::filenameOfExporter(const DLCanvasExporter& exporter, const QString& canvasName)
{
    return canvasName + exporter.suffix() + exporter.extension();
}

bool DLCanvasExporter::canExportCanvas(DLCanvas&, QString*) const
{
    return true;
}

QStringList DLCanvasExporter::urlsForCanvas(DLCanvas& canvas) const
{
    // Asks the virtual naming method, so a kind with its own naming rule announces the right file.
    return {filenameForCanvasName(canvas.name())};
}

DLExportedResources DLCanvasExporter::resourcesForCanvas(DLCanvas& canvas, DLDocumentRenderer* renderer,
                                                         DLCanvasExporterDelegate* delegate) const
{
    if (delegate)
        delegate->willUseExporterWithFrames(1);
    // The dictionary argument selects the virtual hook rather than this overload. The delegate's
    // closing calls follow even when the hook returns no files.
    DLExportedResources resources = resourcesForCanvas(canvas, renderer, platform::ValueDictionary());
    if (delegate) {
        delegate->didGenerateFrameWithinExporter();
        delegate->didEndUsingExporter();
    }
    return resources;
}

DLExportedResources DLCanvasExporter::resourcesForCanvas(DLCanvas&, DLDocumentRenderer*,
                                                         const platform::ValueDictionary&) const
{
    DL_SOFT_ASSERT(false, QStringLiteral("This method should be only called for specific exporter (subclass of "
                                         "this class)"));
    return {};
}

bool DLCanvasExporter::isEqual(const platform::Object& other) const
{
    // The exact class match also makes the cast below valid.
    if (&other.classInfo() != &classInfo())
        return false;
    const auto& exporter = static_cast<const DLCanvasExporter&>(other);
    return exporter.m_suffix == m_suffix && exporter.m_size == m_size && exporter.m_sizeType == m_sizeType;
}

std::size_t DLCanvasExporter::hash() const
{
    // Size and size type are left out, so exporters differing only in those share a hash and
    // isEqual tells them apart. Equal exporters still hash alike.
    return qHash(m_suffix + extension());
}

QString DLCanvasExporter::description() const
{
    return QStringLiteral("<%1: 0x%2 '%3.%4'>")
        .arg(classInfo().name(), QString::number(quintptr(this), 16).toUpper(), m_suffix, extension());
}

std::vector<DLCanvasExporterPtr> DLCanvasExporter::sortedExportersForSet(const std::vector<DLCanvasExporterPtr>& exporters)
{
    // Null entries are dropped first because the comparison dereferences both sides.
    std::vector<DLCanvasExporterPtr> sorted;
    for (const auto& exporter : exporters)
        if (exporter)
            sorted.push_back(exporter);
    // Natural order, case ignored. One fixed locale keeps the order the same
    // everywhere (the C locale's collator has no numeric mode).
    QCollator collator{QLocale(QLocale::English, QLocale::UnitedStates)};
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Exporters with equal suffix and extension, such as two PNG sizes, keep their input order,
    // and duplicates remain.
    std::stable_sort(sorted.begin(), sorted.end(), [&](const auto& a, const auto& b) {
        const int bySuffix = collator.compare(a->suffix(), b->suffix());
        if (bySuffix != 0)
            return bySuffix < 0;
        return collator.compare(a->extension(), b->extension()) < 0;
    });
    return sorted;
}

void DLCanvasExporter::encodeWithCoder(platform::KeyedArchiver& coder) const
{
    // A null suffix writes no key, whereas an empty but non-null one is written.
    if (!m_suffix.isNull())
        coder.encodeString(m_suffix, QStringLiteral("suffix"));
    coder.encodeDouble(m_size, QStringLiteral("size"));
    coder.encodeInt64(m_sizeType, QStringLiteral("sizeType"));
}

void DLCanvasExporter::initWithCoder(platform::KeyedUnarchiver& coder)
{
    // The keys must match those in encodeWithCoder. The size type is taken unchecked;
    // getExportSize answers an unknown one with an empty size.
    m_suffix = coder.decodeString(QStringLiteral("suffix"));
    m_size = coder.decodeDouble(QStringLiteral("size"));
    m_sizeType = coder.decodeInt64(QStringLiteral("sizeType"));
}
