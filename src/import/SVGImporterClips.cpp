// Clip paths of the SVG reader.
#include "import/SVGImporter.h"

platform::ValueArray SVGImporter::setClipTo(const std::optional<QString>& clip, const platform::ValueDictionary* object,
                                            const platform::AffineTransform& transformation)
{
    // Clips are not read yet: no object is wrapped.
    Q_UNUSED(clip);
    Q_UNUSED(object);
    Q_UNUSED(transformation);
    return {};
}
