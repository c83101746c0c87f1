/*
 * Implements a gradient's colour stops: archiving, undoable edits, comparison and sorting. Each
 * edit finds its undo manager through the weak link to the gradient, registers the inverse before
 * storing the new value, and then calls the gradient's update so that what it derives from the
 * stops follows. A stop without a gradient can still be edited, but nothing is registered or
 * rebuilt.
 */
#include "model/library/DLGradientStep.h"

#include "model/document/DLUndoManager.h"
#include "foundation/DLGeometry.h"
#include "model/library/DLColor.h"
#include "model/library/DLGradient.h"
#include "model/library/DLLibrary.h"
#include "platform/Assert.h"
#include "platform/KeyValue.h"
#include "platform/KeyedArchiver.h"
#include "platform/NumberFormat.h"

#include <algorithm>
#include <cmath>

DL_DEFINE_CLASS(DLGradientStep)

namespace {

double finiteLocation(double location)
{
    // Infinities become 0 as well as NaN, but finite values are not limited: 1.5 stays 1.5.
    return std::isfinite(location) ? location : 0;
}

} // namespace

DLGradientStep::DLGradientStep() = default;
DLGradientStep::~DLGradientStep() = default;

std::shared_ptr<DLGradientStep> DLGradientStep::gradientColorWithColor(const std::shared_ptr<DLColor>& color,
                                                                       double location)
{
    auto step = std::make_shared<DLGradientStep>();
    step->m_color = color;
    step->m_location = finiteLocation(location);
    return step;
}

void DLGradientStep::encodeWithCoder(platform::KeyedArchiver& coder) const
{
    // The link to the gradient is not archived, so a decoded stop belongs to none until
    // setGradient is called.
    coder.encodeObject(m_color, QStringLiteral("color"));
    coder.encodeFloat(float(m_location), QStringLiteral("location"));
}

void DLGradientStep::initWithCoder(platform::KeyedUnarchiver& coder)
{
    m_color = coder.decodeObjectOfClass<DLColor>(QStringLiteral("color"));
    m_location = finiteLocation(coder.decodeFloat(QStringLiteral("location")));
}

platform::UndoManager* DLGradientStep::undoManager() const
{
    auto gradient = this->gradient();
    return gradient ? gradient->undoManager() : nullptr;
}

QString DLGradientStep::description() const
{
    return QStringLiteral("<%1 location %2 key %3 color %4>")
        .arg(className(), platform::formatNumber(m_location), QString::number(key()),
             m_color ? m_color->name() : QStringLiteral("none"));
}

void DLGradientStep::setColor(const std::shared_ptr<DLColor>& color)
{
    // Compares identity, not equivalence: a different colour object with the same values still
    // counts as a change.
    if (color == m_color)
        return;
    auto gradient = this->gradient();
    // A null colour skips the check, since a stop may have no colour.
    if (gradient && color)
        DL_SOFT_ASSERT(gradient->isValidParentLibraryItem(*color),
                       QStringLiteral("This color is not a valid color for gradient step"));
    if (platform::UndoManager* um = undoManager()) {
        auto self = std::static_pointer_cast<DLGradientStep>(shared_from_this());
        um->registerUndo(*this, [self, old = m_color] { self->setColor(old); });
        um->setActionName(QStringLiteral("Change Gradient Color"));
    }
    // Held in a local so that the will and did notices reach the same library, with the change and
    // the gradient's update between them.
    auto library = gradient ? gradient->library() : nullptr;
    if (library)
        library->libraryItemWillChangeUsedItems(gradient);
    {
        platform::KeyValueChangeScope notice(this, QStringLiteral("color"));
        m_color = color;
    }
    if (gradient)
        gradient->update();
    if (library)
        library->libraryItemDidChangeUsedItems(gradient);
}

void DLGradientStep::setLocation(double location)
{
    platform::UndoManager* um = undoManager();
    auto self = std::static_pointer_cast<DLGradientStep>(shared_from_this());
    // Captures the old location by value, so it must be built before the new one is stored.
    // Undoing runs setLocation again, which registers the opposite step.
    auto inverse = [self, old = m_location] { self->setLocation(old); };
    const QString actionName = QStringLiteral("Change Gradient Color Location");
    // A drag of a stop registers once per undo group.
    if (auto* document = dynamic_cast<DLUndoManager*>(um)) {
        document->registerCoalescedUndo(*this, QStringLiteral("DLGradientStepLocation"), actionName, inverse);
    } else if (um) {
        um->registerUndo(*this, inverse);
        um->setActionName(actionName);
    }
    {
        platform::KeyValueChangeScope notice(this, QStringLiteral("location"));
        m_location = finiteLocation(location);
    }
    if (auto gradient = this->gradient())
        gradient->update();
}

bool DLGradientStep::isEquivalentTo(const DLGradientStep& other) const
{
    if (!DLNearlyEqual(m_location, other.m_location))
        return false;
    // With a colour missing on either side, the stops match only if both lack one.
    if (!m_color || !other.m_color)
        return m_color == other.m_color;
    return m_color->isEquivalentTo(*other.m_color);
}

std::vector<std::shared_ptr<DLGradientStep>>
DLGradientStep::sortedColorSteps(const std::vector<std::shared_ptr<DLGradientStep>>& steps)
{
    std::vector<std::shared_ptr<DLGradientStep>> sorted;
    // Null entries are dropped because the comparison dereferences them, so the result can be
    // shorter than the input.
    for (const auto& step : steps)
        if (step)
            sorted.push_back(step);
    // Sorting needs locations that compare consistently, which holds because finiteLocation keeps
    // NaN out wherever a location is stored. Stops A at 0.5, B at 0 and C at 0.5 come out as B, A,
    // C.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const auto& a, const auto& b) { return a->location() < b->location(); });
    return sorted;
}
