// The keyed archive of a canvas: 32 keys written, older forms read.

#include "model/document/DLCanvas.h"
#include "model/document/DLSelectionCensus.h"

#include "foundation/StringAdditions.h"
#include "model/graphics/DLBezier.h"
#include "model/graphics/DLGroup.h"
#include "platform/ArchivedObjects.h"
#include "platform/Assert.h"
#include "platform/Bitmap.h"
#include "platform/ImageCodecs.h"
#include "platform/KeyedArchiver.h"
#include "model/editing/DLStaticMagnetLineCustom.h"

#include <cmath>

using platform::KeyedArchiver;
using platform::KeyedUnarchiver;

// Saves a canvas to a keyed archive and restores it. Writing stores each persistent field under
// its own key. Reading goes through the small helpers in the unnamed namespace, which replace
// absent or non-finite values with defaults, and also accepts keys the writer no longer produces,
// such as size, graphics and backgroundImageData. The order of reading matters: bounds come before
// the cap defaults, and the root group is complete before the selection is checked against the
// canvas's graphics. State that isn't archived, such as the identifier, display scale and active
// group, is rebuilt along the way.
void DLCanvas::encodeWithCoder(KeyedArchiver& coder) const
{
    coder.encodeString(m_name, QStringLiteral("name"));
    coder.encodeBool(m_isFlipped, QStringLiteral("isFlipped"));
    // The unsigned fields are cast to qint64 for the archive, and the reader casts them back to
    // quint64, so the two sides must change together.
    coder.encodeInteger(qint64(m_usage), QStringLiteral("usage"));
    coder.encodeInteger(qint64(m_scaling), QStringLiteral("scaling"));
    coder.encodeBool(m_isAvailableAsSymbol, QStringLiteral("isAvailableAsSymbol"));
    coder.encodeBool(m_useBackgroundImage, QStringLiteral("useBackgroundImage"));
    platform::encodeColor(coder, m_backgroundColor, QStringLiteral("backgroundColor"));
    platform::encodeImage(coder, m_backgroundImage, QStringLiteral("backgroundImage"));
    coder.encodeDouble(m_backgroundOffsetX, QStringLiteral("backgroundOffsetX"));
    coder.encodeDouble(m_backgroundOffsetY, QStringLiteral("backgroundOffsetY"));
    coder.encodeInteger(qint64(m_gridSize), QStringLiteral("gridSize"));
    platform::encodeColor(coder, m_gridColor, QStringLiteral("gridColor"));
    coder.encodeObject(m_rootGroup, QStringLiteral("rootGroup"));
    // The selection repeats graphics that the root group also holds. On reading, an entry counts
    // only if it is found among the canvas's graphics.
    coder.encodeSetOfObjects(m_selection, QStringLiteral("selection"));
    coder.encodeRect(m_bounds, QStringLiteral("bounds"));
    coder.encodeDouble(m_layoutMagnetColumnWidth, QStringLiteral("layoutMagnetColumnWidth"));
    coder.encodeDouble(m_layoutMagnetRowHeight, QStringLiteral("layoutMagnetRowHeight"));
    coder.encodeDouble(m_layoutMagnetGutterWidth, QStringLiteral("layoutMagnetGutterWidth"));
    coder.encodeDouble(m_layoutMagnetGutterHeight, QStringLiteral("layoutMagnetGutterHeight"));
    coder.encodeArrayOfObjects(m_customLineMagnets, QStringLiteral("customLineMagnets"));
    coder.encodeInteger(qint64(m_enabledMagnets), QStringLiteral("enabledMagnets"));
    coder.encodeDouble(m_capLeftPosition, QStringLiteral("capLeftPosition"));
    coder.encodeDouble(m_capRightPosition, QStringLiteral("capRightPosition"));
    coder.encodeDouble(m_capTopPosition, QStringLiteral("capTopPosition"));
    coder.encodeDouble(m_capBottomPosition, QStringLiteral("capBottomPosition"));
    coder.encodeInteger(qint64(m_scissorsMode), QStringLiteral("scissorsMode"));
    coder.encodeInteger(m_resizingMode, QStringLiteral("resizingMode"));
    coder.encodeBool(m_wantsOutletImageCustomization, QStringLiteral("wantsOutletImageCustomization"));
    coder.encodeInteger(m_imageCustomizationSelector, QStringLiteral("imageCustomizationSelector"));
    coder.encodeInteger(m_imageRenderingMode, QStringLiteral("imageRenderingMode"));
    coder.encodeBool(m_isBackgroundExported, QStringLiteral("isBackgroundExported"));
    coder.encodeBool(m_isExported, QStringLiteral("isExported"));
    coder.encodeSetOfObjects(m_exporters, QStringLiteral("exporters"));
}

namespace {

// T is deduced from both the fallback and the decode member, so the two must agree exactly. A
// plain int fallback with decodeInt64 would not compile, which is why the typed wrappers below
// exist. The fallback covers only an absent key; a stored 0 or false is returned as it is.
template <class T>
T readOr(KeyedUnarchiver& coder, const char* key, T fallback, T (KeyedUnarchiver::*decode)(const QString&))
{
    const QString k = QString::fromLatin1(key);
    return coder.containsValueForKey(k) ? (coder.*decode)(k) : fallback;
}

// Treats a stored NaN or infinity like a missing key. This has to happen before a caller clamps,
// because std::clamp hands NaN back unchanged.
double readDouble(KeyedUnarchiver& coder, const char* key, double fallback)
{
    const double v = readOr(coder, key, fallback, &KeyedUnarchiver::decodeDouble);
    return std::isfinite(v) ? v : fallback;
}

qint64 readInteger(KeyedUnarchiver& coder, const char* key, qint64 fallback)
{
    return readOr(coder, key, fallback, &KeyedUnarchiver::decodeInt64);
}

bool readBool(KeyedUnarchiver& coder, const char* key, bool fallback)
{
    return readOr(coder, key, fallback, &KeyedUnarchiver::decodeBool);
}

// Zero width or height is accepted, negative is not. The finite checks are needed besides the sign
// checks, since positive infinity would pass >= 0 and the origin has no sign check at all.
bool isUsableRect(const platform::Rect& r)
{
    return std::isfinite(r.origin.x) && std::isfinite(r.origin.y) && std::isfinite(r.size.width)
           && std::isfinite(r.size.height) && r.size.width >= 0 && r.size.height >= 0;
}

} // namespace

void DLCanvas::initWithCoder(KeyedUnarchiver& coder)
{
    // Registration comes ahead of all object decoding below, which asks for graphics by class.
    registerGraphicClasses();
    registerBezierClasses();
    // A canvas being read has no desk: the setters below only store.
    m_name = coder.containsValueForKey(QStringLiteral("name")) ? coder.decodeString(QStringLiteral("name"))
                                                               : defaultName();
    // The identifier has no key of its own. It is derived from the name, so it must follow the
    // name's decoding.
    m_identifier = foundation::identifierString(m_name);
    m_usage = quint64(readInteger(coder, "usage", 1));
    m_scaling = quint64(readInteger(coder, "scaling", 0));
    m_isAvailableAsSymbol = readBool(coder, "isAvailableAsSymbol", true);

    platform::Rect bounds(0, 0, 240, 120);
    // The bounds key wins when both forms are present. An older file with only a size of 300 by
    // 200 gives the rect (0, 0, 300, 200); with neither key the 240 by 120 default stays.
    if (coder.containsValueForKey(QStringLiteral("bounds"))) {
        bounds = coder.decodeRect(QStringLiteral("bounds"));
    } else if (coder.containsValueForKey(QStringLiteral("size"))) {
        const platform::Size size = coder.decodeSize(QStringLiteral("size"));
        bounds = platform::Rect(0, 0, size.width, size.height);
    }
    // Stored directly (no rounding), unless the file holds no usable rect.
    m_bounds = isUsableRect(bounds) ? bounds : platform::Rect(0, 0, 240, 120);

    m_isFlipped = coder.decodeBool(QStringLiteral("isFlipped"));

    setBackgroundColor(platform::decodeColor(coder, QStringLiteral("backgroundColor")).value_or(platform::Color::whiteColor()));
    // Clamped while still signed, then cast. A stored -3 becomes 2 and 1000 becomes 500; casting
    // first would turn -3 into a huge number that clamps to 500.
    m_gridSize = quint64(std::clamp<qint64>(readInteger(coder, "gridSize", 5), 2, 500));
    m_gridColor = platform::decodeColor(coder, QStringLiteral("gridColor")).value_or(platform::Color::grayColor());
    m_useBackgroundImage = readBool(coder, "useBackgroundImage", false);

    // Raw image data from the older key takes precedence over the backgroundImage key, which is
    // the one written now.
    if (coder.containsValueForKey(QStringLiteral("backgroundImageData")))
        m_backgroundImage = platform::imageWithData(coder.decodeData(QStringLiteral("backgroundImageData")));
    else
        m_backgroundImage = platform::decodeImage(coder, QStringLiteral("backgroundImage"));
    m_backgroundOffsetX = readDouble(coder, "backgroundOffsetX", 0);
    m_backgroundOffsetY = readDouble(coder, "backgroundOffsetY", 0);

    auto canvas = self();
    if (coder.containsValueForKey(QStringLiteral("rootGroup")))
        m_rootGroup = coder.decodeObjectOfClass<DLGroup>(QStringLiteral("rootGroup"));
    // Reached both when the key is absent and when decoding yields no group, so the canvas has a
    // root group from here on.
    if (!m_rootGroup) {
        // Older files held the graphics directly.
        m_rootGroup = DLGroup::groupWithCanvas(canvas);
        // A graphic listed twice, or already placed in a group of the file,
        // keeps its first place.
        GraphicSet seen;
        // The seen set is shared by both calls below, and frames go first. With frames [A] and
        // graphics [A, B, B], A stays a frame and the second list shrinks to [B]. Null entries are
        // dropped.
        auto unplaced = [&](const GraphicList& list) {
            GraphicList kept;
            for (const auto& graphic : list)
                if (graphic && !graphic->group() && seen.insert(graphic))
                    kept.push_back(graphic);
            return kept;
        };
        if (coder.containsValueForKey(QStringLiteral("frames")))
            m_rootGroup->setFrames(unplaced(coder.decodeArrayOfObjectsOfClass<DLGraphic>(QStringLiteral("frames"))));
        m_rootGroup->setShapesAndGroups(unplaced(coder.decodeArrayOfObjectsOfClass<DLGraphic>(QStringLiteral("graphics"))));
    }
    // A damaged file may place the root group inside another group.
    m_rootGroup->setGroup(nullptr);
    m_rootGroup->setCanvas(canvas);
    // Applied after the group has its canvas, and to either form of root group.
    if (coder.containsValueForKey(QStringLiteral("origin")))
        m_rootGroup->setAnchorWithoutMovingCanvasShapeTo(coder.decodePoint(QStringLiteral("origin")));
    m_displayScale = 1.0;

    // Only graphics of this canvas can be selected; a missing or foreign
    // selection reads as empty.
    const GraphicList all = allGraphics();
    const GraphicSet members(all.begin(), all.end());
    GraphicSet selection;
    for (const auto& graphic : coder.decodeSetOfObjectsOfClass<DLGraphic>(QStringLiteral("selection")))
        if (members.contains(graphic))
            selection.insert(graphic);
    // Must run before the assignment below, because it compares the emptiness of the old selection
    // with that of the new one.
    DLSelectionCensus::selectionChanged(m_selection.isEmpty(), selection.isEmpty());
    m_selection = selection;
    // Set only for a selection of exactly one graphic, counted after filtering. If the file
    // selects A and a graphic from elsewhere, A alone remains and becomes the template.
    m_templateGraphic = selection.count() == 1 ? selection.first() : nullptr;
    m_activeGroup = m_rootGroup;
    // Pending work from before the read refers to the previous content, so these collections start
    // empty.
    m_invalidGraphics.clear();
    m_groupsWaitingForContraction.clear();
    m_graphicsWithPendingKeyChanges.clear();

    m_enabledMagnets = quint64(readInteger(coder, "enabledMagnets", 0));
    // The four magnet sizes are kept within 1 to 500. A stored 0 becomes 1, while infinity takes
    // the default of 100 rather than the upper limit, since readDouble replaces it before the
    // clamp.
    m_layoutMagnetColumnWidth = std::clamp(readDouble(coder, "layoutMagnetColumnWidth", 100), 1.0, 500.0);
    m_layoutMagnetRowHeight = std::clamp(readDouble(coder, "layoutMagnetRowHeight", 100), 1.0, 500.0);
    m_layoutMagnetGutterWidth = std::clamp(readDouble(coder, "layoutMagnetGutterWidth", 20), 1.0, 500.0);
    m_layoutMagnetGutterHeight = std::clamp(readDouble(coder, "layoutMagnetGutterHeight", 20), 1.0, 500.0);
    m_customLineMagnets = coder.decodeArrayOfObjectsOfClass<DLStaticMagnetLineCustom>(QStringLiteral("customLineMagnets"));

    // Without cap keys the caps take the positions of a new canvas (10 in
    // from each edge in the y-up model), not the edges themselves.
    applyDefaultCapPositions();
    // Each cap falls back on its own to the value just set, so a file with only capLeftPosition
    // changes the left cap and leaves the other three at their defaults.
    m_capLeftPosition = readDouble(coder, "capLeftPosition", m_capLeftPosition);
    m_capRightPosition = readDouble(coder, "capRightPosition", m_capRightPosition);
    m_capTopPosition = readDouble(coder, "capTopPosition", m_capTopPosition);
    m_capBottomPosition = readDouble(coder, "capBottomPosition", m_capBottomPosition);

    m_resizingMode = readInteger(coder, "resizingMode", 1);
    m_scissorsMode = quint64(readInteger(coder, "scissorsMode", 0));
    m_wantsOutletImageCustomization = readBool(coder, "wantsOutletImageCustomization", true);
    m_imageCustomizationSelector = readInteger(coder, "imageCustomizationSelector", 0);
    // A present but empty set is kept, so a canvas saved without exporters stays without them. The
    // defaults apply only when the key is missing.
    if (coder.containsValueForKey(QStringLiteral("exporters"))) {
        const auto exporters = coder.decodeSetOfObjectsOfClass<DLCanvasExporterProtocol>(QStringLiteral("exporters"));
        m_exporters = ExporterSet(exporters.begin(), exporters.end());
    } else {
        m_exporters = defaultExporters();
    }
    m_imageRenderingMode = readInteger(coder, "imageRenderingMode", 0);
    m_isBackgroundExported = readBool(coder, "isBackgroundExported", true);
    m_isExported = readBool(coder, "isExported", true);
}
