#pragma once
// Recognised shapes: values with centre, extent, rotation and counts that an
// importer turns into primitive graphics instead of free Bézier paths. Each
// subclass recognises itself in a parsed polybezier (createFromPolybezier)
// or answers null. Angles are radians, counter-clockwise in the path's
// y-up space. Shapes are immutable once made; a copy is the same object.

#include "platform/Geometry.h"

#include <QString>

#include <array>
#include <memory>

class GMPolybezier;

class GMShape {
public:
    virtual ~GMShape();

    // Only the subclasses recognise: sent to the base it logs "This class is
    // abstract." and answers null.
    static std::shared_ptr<GMShape> createFromPolybezier(const GMPolybezier& polybezier);

    // A new shape with its values snapped to multiples of the step (angles to
    // multiples of step degrees).
    virtual std::shared_ptr<GMShape> roundedTo(double step) const = 0;
    // Another shape of the same class (or a subclass) with the same values,
    // each within the recognition tolerance unless the class says otherwise.
    virtual bool isEqual(const GMShape& other) const { return &other == this; }
    // Agrees with isEqual.
    virtual size_t hash() const { return 0; }
    virtual bool includesPoint(platform::Point) const { return false; }
    virtual QString description() const { return QStringLiteral("Shape"); }
    virtual const char* className() const = 0;
    QString debugDescription() const;

protected:
    GMShape() = default;
};

// A recogniser: a parsed polybezier in, the shape or null out.
using GMShapeRecognizer = std::shared_ptr<GMShape> (*)(const GMPolybezier&);

// The recognisers in the order an importer asks them: rectangle, ellipse,
// rounded rectangle, polygon, star. Because the order is fixed, a square is a
// rectangle, a circle an ellipse and a regular polygon with an even number of
// sides a polygon. The importer rounds each result to 0.05 and takes the
// first it accepts.
const std::array<GMShapeRecognizer, 5>& GMShapeRecognizersInImportOrder();
