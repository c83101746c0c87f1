/*
 * Turns the run of one number variable into frames and passes them to a wrapped frame exporter,
 * which does the drawing. The factory fills a sequence through initWithSuffix; a setting is
 * changed on a copy(), while importToCanvas swaps the variable in place. During an export a frame
 * index becomes an eased value, the value becomes a dictionary entry under the variable's
 * identifier, and that dictionary goes to the frame exporter along with the canvas. Suffix, size
 * and size type are not stored here but read from, and changed on, the frame exporter. The frame
 * limit is shared by all sequences of the process.
 */
#include "export/DLCanvasExporterSequence.h"

#include "expressions/KXValueType.h"
#include "model/document/DLCanvas.h"
#include "model/library/DLVariable.h"
#include "platform/KeyedArchiver.h"

#include <algorithm>
#include <cmath>

DL_DEFINE_CLASS(DLCanvasExporterSequence)

namespace {
qint64 g_maximumNumberOfFrames = 10000;
}

qint64 DLCanvasExporterSequence::maximumNumberOfFrames()
{
    return g_maximumNumberOfFrames;
}

void DLCanvasExporterSequence::setMaximumNumberOfFrames(qint64 maximum)
{
    // A negative limit becomes 0. The count is compared with a strict greater-than, so a limit of
    // 0 refuses a single frame but still lets a count of 0 pass.
    g_maximumNumberOfFrames = std::max<qint64>(maximum, 0);
}

std::shared_ptr<DLCanvasExporterSequence> DLCanvasExporterSequence::exporterWithSuffix(
    const QString& suffix, double size, qint64 sizeType, const std::shared_ptr<DLVariable>& variable,
    double minimalValue, double maximalValue, qint64 numberOfFrames, qint64 sequenceEasing,
    const QString& frameExporterClass)
{
    return makeSequence<DLCanvasExporterSequence>(suffix, size, sizeType, variable, minimalValue, maximalValue,
                                                  numberOfFrames, sequenceEasing, frameExporterClass);
}

void DLCanvasExporterSequence::initWithSuffix(const QString& suffix, double size, qint64 sizeType,
                                              const std::shared_ptr<DLVariable>& variable, double minimalValue,
                                              double maximalValue, qint64 numberOfFrames, qint64 sequenceEasing,
                                              const QString& frameExporterClass)
{
    // The frame format is chosen by class name at run time. An unknown name, or a class that
    // yields no exporter, ends in the PNG fallback below with the same suffix, size and size type.
    const platform::ClassInfo* kind = platform::ClassRegistry::shared().classNamed(frameExporterClass);
    if (kind)
        m_frameExporter = DLCanvasExporter::exporterOfClassWithSuffix(*kind, suffix, size, sizeType);
    if (!m_frameExporter)
        m_frameExporter = DLCanvasExporterPNG::exporterWithSuffix(suffix, size, sizeType);
    m_variable = variable;
    m_minimalValue = minimalValue;
    m_maximalValue = maximalValue;
    // Stored as given, even when negative or past the limit: the methods that name or draw frames
    // check the count themselves.
    m_numberOfFrames = numberOfFrames;
    m_sequenceEasing = sequenceEasing;
}

bool DLCanvasExporterSequence::isCompatibleWithVariable(const std::shared_ptr<DLLibraryItem>& variable)
{
    // Null answers false before the item is asked anything, so callers may pass a missing
    // variable.
    return variable && variable->type() == KXTypeNumber && variable->usage() == DLLibraryItem::UsageParameter;
}

std::shared_ptr<DLCanvasExporterSequence> DLCanvasExporterSequence::copy() const
{
    // A sequence of the receiver's own class (an animated GIF stays one).
    auto copy = std::dynamic_pointer_cast<DLCanvasExporterSequence>(classInfo().createInstance());
    // Without an instance of the receiver's class the copy is a plain sequence, so the result is
    // never null.
    if (!copy)
        copy = std::make_shared<DLCanvasExporterSequence>();
    // The variable is shared with the original, not duplicated: both sequences animate the same
    // library object. The frame exporter below gets a copy of its own.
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
    // Replaces the copy that copy() just made. The given exporter is shared with the caller, and
    // null leaves a sequence that canExportCanvas refuses.
    changed->m_frameExporter = frameExporter;
    return changed;
}

std::shared_ptr<DLCanvasExporterSequence> DLCanvasExporterSequence::exporterByChangingMinimalValue(
    double minimalValue) const
{
    auto changed = copy();
    changed->m_minimalValue = minimalValue;
    return changed;
}

std::shared_ptr<DLCanvasExporterSequence> DLCanvasExporterSequence::exporterByChangingMaximalValue(
    double maximalValue) const
{
    auto changed = copy();
    changed->m_maximalValue = maximalValue;
    return changed;
}

std::shared_ptr<DLCanvasExporterSequence> DLCanvasExporterSequence::exporterByChangingSequenceEasing(
    qint64 sequenceEasing) const
{
    auto changed = copy();
    changed->m_sequenceEasing = sequenceEasing;
    return changed;
}

std::shared_ptr<DLCanvasExporterSequence> DLCanvasExporterSequence::exporterByChangingNumberOfFrames(
    qint64 numberOfFrames) const
{
    auto changed = copy();
    changed->m_numberOfFrames = numberOfFrames;
    return changed;
}

DLCanvasExporterPtr DLCanvasExporterSequence::exporterByChangingAnimatedVariable(
    const std::shared_ptr<DLVariable>& variable) const
{
    // An unsuitable replacement, such as a variable that is no number or no parameter, is dropped
    // rather than kept: the result has no variable and so is invalid.
    return exporterByChangingVariable(isCompatibleWithVariable(variable) ? variable : nullptr);
}

quint64 DLCanvasExporterSequence::numberOfDigitsOfFrameIndex() const
{
    // Keeps the logarithm away from zero and negative arguments, and gives an empty sequence one
    // placeholder digit.
    if (m_numberOfFrames <= 0)
        return 1;
    // Adding 1 before the logarithm makes powers of ten come out right: 9 frames give log10(10) =
    // 1, so 1 digit, while 10 frames give log10(11) ≈ 1.04, rounded up to 2.
    return quint64(std::ceil(std::log(double(m_numberOfFrames) + 1) / std::log(10.0)));
}

double DLCanvasExporterSequence::parameterByEasing(double t, qint64 easing)
{
    // The three curves map 0 to 0 and 1 to 1, so easing moves only the frames between the ends.
    // With easing 3, t = 0.25 gives 0.125 and t = 0.75 gives 0.875; both halves meet at 0.5.
    switch (easing) {
    case 1: return t * t;
    case 2: return 1 - (t - 1) * (t - 1);
    case 3: return t < 0.5 ? 2 * t * t : 1 - 2 * (t - 1) * (t - 1);
    default: return t;
    }
}

double DLCanvasExporterSequence::valueOfFrameAtIndex(qint64 index) const
{
    // One frame has no second position to run to: it shows the start.
    if (m_numberOfFrames <= 1)
        return m_minimalValue;
    // Dividing by the count less one puts the last frame on the maximal value; the check above
    // rules out a zero divisor. Of 5 frames from 0 to 100, frame 1 has t = 0.25, which is 25 when
    // linear and 6.25 with easing 1.
    const double t = double(index) / double(m_numberOfFrames - 1);
    return m_minimalValue + parameterByEasing(t, m_sequenceEasing) * (m_maximalValue - m_minimalValue);
}

platform::ValueDictionary DLCanvasExporterSequence::parameterValuesOfFrameAtIndex(qint64 index) const
{
    platform::ValueDictionary parameters;
    const QString identifier = m_variable ? m_variable->identifier() : QString();
    // Without a variable or an identifier there is no key to store the value under, so the
    // dictionary stays empty.
    if (!identifier.isEmpty())
        parameters.insert(platform::Value(identifier), platform::Value(valueOfFrameAtIndex(index)));
    return parameters;
}

QString DLCanvasExporterSequence::tooManyFramesReason() const
{
    return QStringLiteral("The sequence has %1 frames; an export makes at most %2.")
        .arg(m_numberOfFrames)
        .arg(maximumNumberOfFrames());
}

bool DLCanvasExporterSequence::canExportCanvas(DLCanvas& canvas, QString* reason) const
{
    // The frame limit comes first, so a sequence with several problems reports this one. A missing
    // variable is not checked here: such a sequence can pass and still produce no files. The
    // reason pointer is optional throughout.
    if (hasTooManyFrames()) {
        if (reason)
            *reason = tooManyFramesReason();
        return false;
    }
    if (!m_frameExporter) {
        if (reason)
            *reason = QStringLiteral("The sequence has no format for its frames.");
        return false;
    }
    return m_frameExporter->canExportCanvas(canvas, reason);
}

qint64 DLCanvasExporterSequence::tag() const
{
    // Moves the frame exporter's tag up by 10, so a frame tag of 3 gives 13. Without a frame
    // exporter the answer is 10.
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
    // With no frame exporter there is nowhere to keep the new suffix, so the answer is an
    // unchanged copy. The size and size type variants below do the same.
    if (!m_frameExporter)
        return copy();
    // The frame exporter makes its own changed version and a copy of the sequence wraps it. The
    // cast is needed because the sequence holds a DLCanvasExporter; any other kind of result would
    // leave the copy without a frame exporter.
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
    // 24 frames of PNG read "##.png". A subclass may override this, so code that needs the frame
    // format's own extension calls frameExtension().
    return QString(qsizetype(numberOfDigitsOfFrameIndex()), QLatin1Char('#')) + frameExtension();
}

QString DLCanvasExporterSequence::extensionForPopover() const
{
    return frameExtension();
}

QString DLCanvasExporterSequence::filenameForCanvasName(const QString& canvasName) const
{
    // Built from frameExtension() because extension() already begins with the "#" signs, which
    // belong before the suffix here.
    return canvasName + QString(qsizetype(numberOfDigitsOfFrameIndex()), QLatin1Char('#')) + suffix()
        + frameExtension();
}

QStringList DLCanvasExporterSequence::urlsForCanvas(DLCanvas& canvas) const
{
    QStringList urls;
    if (!m_variable || m_numberOfFrames <= 0)
        return urls;
    const QString name = canvas.name();
    const QString suffix = this->suffix();
    const QString extension = frameExtension();
    // Past the limit one name is enough, and neither the reserve nor the loop depends on the
    // oversized count.
    const qint64 count = hasTooManyFrames() ? 1 : m_numberOfFrames;
    urls.reserve(qsizetype(count));
    // Indexes start at 0 and carry no leading zeros: 12 frames run from 0 to 11.
    // resourcesForCanvas builds its keys the same way, so change both together.
    for (qint64 i = 0; i < count; ++i)
        urls.push_back(name + QString::number(i) + suffix + extension);
    return urls;
}

DLExportedResources DLCanvasExporterSequence::resourcesForCanvas(DLCanvas& canvas, DLDocumentRenderer* renderer,
                                                                 DLCanvasExporterDelegate* delegate) const
{
    if (!m_variable)
        return {};
    // Both refusals return before the delegate hears of the exporter, so no closing call is owed
    // for them.
    if (hasTooManyFrames()) {
        qWarning("%s: %s", qPrintable(classInfo().name()), qPrintable(tooManyFramesReason()));
        return {};
    }
    // From here on each way out must call didEndUsingExporter, or the delegate's progress stays
    // one level too deep. The max keeps a negative count from turning into a huge unsigned one.
    if (delegate)
        delegate->willUseExporterWithFrames(quint64(std::max<qint64>(m_numberOfFrames, 0)));
    DLExportedResources resources;
    const QString name = canvas.name();
    const QString suffix = this->suffix();
    const QString extension = frameExtension();
    for (qint64 i = 0; i < m_numberOfFrames; ++i) {
        // Asked before the drawing, so a cancel takes effect between frames and costs at most the
        // frame in progress.
        if (delegate && delegate->exportShouldCancel()) {
            delegate->didEndUsingExporter();
            return {};
        }
        if (m_frameExporter) {
            // A bitmap or PDF frame exporter gives exactly one file.
            const DLExportedResources frame =
                m_frameExporter->resourcesForCanvas(canvas, renderer, parameterValuesOfFrameAtIndex(i));
            // A frame that yields nothing is left out and the loop goes on, so the result can hold
            // fewer files than urlsForCanvas names.
            if (!frame.empty())
                resources[name + QString::number(i) + suffix + extension] = frame.begin()->second;
        }
        // Counted even when the frame gave no file, so the progress reaches the announced total.
        if (delegate)
            delegate->didGenerateFrameWithinExporter();
    }
    if (delegate)
        delegate->didEndUsingExporter();
    return resources;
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
    // Changes this object itself instead of a copy. If the import yields no DLVariable the
    // sequence ends up without one and is invalid; without a library the old variable stays.
    if (m_variable && library)
        m_variable = std::dynamic_pointer_cast<DLVariable>(m_variable->importedToLibrary(*library));
}

void DLCanvasExporterSequence::encodeWithCoder(platform::KeyedArchiver& coder) const
{
    // These keys are the stored format and must match the ones in initWithCoder; renaming one cuts
    // off values archived before.
    coder.encodeObject(m_variable, QStringLiteral("variable"));
    coder.encodeDouble(m_minimalValue, QStringLiteral("minimalValue"));
    coder.encodeDouble(m_maximalValue, QStringLiteral("maximalValue"));
    coder.encodeInt64(m_sequenceEasing, QStringLiteral("sequenceEasing"));
    coder.encodeInt64(m_numberOfFrames, QStringLiteral("numberOfFrames"));
    coder.encodeObject(m_frameExporter, QStringLiteral("frameExporter"));
}

void DLCanvasExporterSequence::initWithCoder(platform::KeyedUnarchiver& coder)
{
    // Values are taken as archived, with no range check: an oversized frame count loads and is
    // refused only at export.
    m_variable = coder.decodeObjectOfClass<DLVariable>(QStringLiteral("variable"));
    m_minimalValue = coder.decodeDouble(QStringLiteral("minimalValue"));
    m_maximalValue = coder.decodeDouble(QStringLiteral("maximalValue"));
    m_sequenceEasing = coder.decodeInt64(QStringLiteral("sequenceEasing"));
    m_numberOfFrames = coder.decodeInt64(QStringLiteral("numberOfFrames"));
    m_frameExporter = coder.decodeObjectOfClass<DLCanvasExporter>(QStringLiteral("frameExporter"));
}
