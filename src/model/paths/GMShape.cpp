/*
 * Holds what the shape classes share: the base's refusing recogniser, the debug text and the
 * ordered recogniser table. Importers call through that table without naming a subclass.
 */
#include "model/paths/GMShape.h"

#include "model/paths/GMEllipse.h"
#include "model/paths/GMPolygon.h"
#include "model/paths/GMRectangle.h"
#include "model/paths/GMRoundrect.h"
#include "model/paths/GMStar.h"
#include "platform/Assert.h"

GMShape::~GMShape() = default;

std::shared_ptr<GMShape> GMShape::createFromPolybezier(const GMPolybezier&)
{
    platform::softAssertionFailed(QStringLiteral("This class is abstract."));
    return nullptr;
}

QString GMShape::debugDescription() const
{
    return QStringLiteral("<%1 %2: %3>").arg(QLatin1String(className())).arg(quintptr(this), 0, 16).arg(description());
}

namespace {

// The subclasses return pointers to their own type, and such functions do not convert to
// GMShapeRecognizer; this wrapper converts the returned pointer instead. A subclass without its
// own createFromPolybezier would reach the asserting base version.
template <class Shape>
std::shared_ptr<GMShape> recognize(const GMPolybezier& polybezier)
{
    return Shape::createFromPolybezier(polybezier);
}

} // namespace

const std::array<GMShapeRecognizer, 5>& GMShapeRecognizersInImportOrder()
{
    static const std::array<GMShapeRecognizer, 5> order = {
        &recognize<GMRectangle>, &recognize<GMEllipse>, &recognize<GMRoundrect>,
        &recognize<GMPolygon>,   &recognize<GMStar>,
    };
    return order;
}
