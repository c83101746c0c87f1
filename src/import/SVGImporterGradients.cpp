// Gradient fills of the SVG reader.
#include "import/SVGImporter.h"

void SVGImporter::parseGradient(const QString* fill, platform::ValueDictionary& object, double opacity)
{
    // Gradients are not read yet: the object keeps no fill.
    Q_UNUSED(fill);
    Q_UNUSED(object);
    Q_UNUSED(opacity);
}
