#pragma once
// One layer of a Photoshop document as read: the fields of its record, its
// channels, its additional layer information by key, the kind tests the
// conversion asks, and its pixels combined from the colour, transparency
// and user-mask channels.

#include "import/photoshop/DLPhotoshopChannel.h"
#include "import/photoshop/DLPhotoshopGradient.h"

#include "platform/Bitmap.h"
#include "platform/Geometry.h"
#include "platform/Value.h"

#include <QString>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class DLCanvas;
class DLPhotoshopDescriptor;
class DLGraphic;
class DLImporter;
class DLLibraryItem;
class DLLibrary;
class DLPathGraphic;

// A premultiplied bitmap from straight planes (red, green, blue and, when
// `alpha` is given, alpha) of width × height bytes each.
// A null bitmap when it cannot be made (device RGB otherwise).
platform::Bitmap DLPhotoshopBitmapFromPlanes(const std::uint8_t* red, const std::uint8_t* green,
                                             const std::uint8_t* blue, const std::uint8_t* alpha, int width,
                                             int height);

// A rectangle of document pixels, y downwards.
struct DLPhotoshopDimensions {
    std::int64_t top = 0;
    std::int64_t left = 0;
    std::int64_t bottom = 0;
    std::int64_t right = 0;
    // A negative extent counts as 0.
    std::int64_t width() const { return right > left ? right - left : 0; }
    std::int64_t height() const { return bottom > top ? bottom - top : 0; }
    friend bool operator==(const DLPhotoshopDimensions&, const DLPhotoshopDimensions&) = default;
};

class DLPhotoshopLayer {
public:
    explicit DLPhotoshopLayer(platform::Size documentSize) : m_documentSize(documentSize) {}
    static std::shared_ptr<DLPhotoshopLayer> layerWithDocumentSize(platform::Size documentSize);

    platform::Size documentSize() const { return m_documentSize; }

    // The record's fields, in its order.
    DLPhotoshopDimensions dimensions;
    std::uint64_t numberChannels = 0;
    std::vector<std::shared_ptr<DLPhotoshopChannel>> channels;
    QString blendModeKey;
    std::uint64_t opacity = 0;
    std::uint64_t clipping = 0;
    std::uint64_t flags = 0; // bit value 2: hidden
    std::uint64_t filter = 0;
    DLPhotoshopDimensions maskDimensions;
    std::uint64_t maskDefaultColor = 0;
    std::uint64_t maskFlags = 0;
    std::uint64_t maskPadding = 0;
    std::uint64_t maskRealFlags = 0;
    std::uint64_t maskRealUserBackground = 0;
    DLPhotoshopDimensions maskDimensions2;
    DLPhotoshopBlendRange grayBlendingSource;
    DLPhotoshopBlendRange grayBlendingDestination;
    QString name;
    // Key → value of the additional layer information.
    platform::ValueDictionary additionalInformation;
    bool isFillEnabled = true;

    // right − left and bottom − top of the rectangle; 0 when negative.
    std::int64_t width() const { return dimensions.width(); }
    std::int64_t height() const { return dimensions.height(); }
    // Origin (left, top), size (width, height), in document pixels, y downwards.
    platform::Rect bounds() const;
    std::int64_t maskWidth() const { return maskDimensions.width(); }
    std::int64_t maskHeight() const { return maskDimensions.height(); }

    // The layer's pixels, made on the first request and kept: a bitmap of
    // width × height pixels (with alpha when there is a transparency
    // channel), premultiplied; an empty image of size zero for an empty
    // rectangle or one whose side passes the import limits.
    std::shared_ptr<platform::Image> image();
    void setImage(std::shared_ptr<platform::Image> image) { m_image = std::move(image); }
    // An empty premultiplied bitmap with alpha to draw over the layer.
    static platform::Bitmap bitmapImageRepWithWidth(int width, int height);

    // Kind tests over the additional layer information.
    std::uint64_t sectionDividerType() const;
    bool isSectionDivider() const { return sectionDividerType() != 0; }
    bool isFilledByGradient() const;
    bool isFilledByPattern() const;
    bool isFilledByColor() const;
    bool isTextLayer() const;
    bool isFilledByRaster() const;
    bool isVisible() const { return (flags & 2) == 0; }
    bool containsVectorMask() const;

    // ---- conversion into graphics of a canvas
    using Patterns = std::map<QString, std::shared_ptr<platform::Image>>;

    // The one graphic of this layer for the canvas (library items made go
    // through the library, reusing equivalent ones): a path graphic filled
    // with the layer's pixels, its solid colour, gradient or pattern; the
    // layer's opacity and blend mode on a group around it. None when the
    // layer makes nothing (a Bézier from a missing path); the import then
    // skips it. Positions use the layer's own documentSize, y upwards.
    // With an importer, library items join the library as undoable steps of
    // its import, so taking the import back takes them back too.
    std::shared_ptr<DLGraphic> graphicWithCanvas(const std::shared_ptr<DLCanvas>& canvas,
                                                 const std::shared_ptr<DLLibrary>& library, const Patterns& patterns,
                                                 platform::Size documentSize, DLImporter* importer = nullptr);
    // A Bézier of the vector mask (anchor y 0), else a rectangle over the
    // layer's pixel rectangle; named after the layer. None for a Bézier
    // without a path.
    std::shared_ptr<DLPathGraphic> basicPathGraphicWithCanvas(const std::shared_ptr<DLCanvas>& canvas);
    void setSolidColorForPathGraphic(const std::shared_ptr<DLPathGraphic>& graphic,
                                     const std::shared_ptr<DLLibrary>& library);
    void setPatternForPathGraphic(const std::shared_ptr<DLPathGraphic>& graphic,
                                  const std::shared_ptr<DLLibrary>& library, const Patterns& patterns);
    // The gradient of a gradient fill ("GdFl") or overlay descriptor for a
    // graphic whose rectangle in its own shape space is `graphicRect`, on a
    // canvas of `canvasSize` (the layer's document size): its geometry, and
    // its colour and transparency stops merged into one simplified list. A
    // stop colour that is not RGB (or "UnsC") is opaque black; without
    // transparency stops every location is opaque, without colour stops
    // black; with neither the list is empty. A missing name is empty.
    DLPhotoshopParsedGradient parseGradient(const std::shared_ptr<DLPhotoshopDescriptor>& descriptor,
                                            const platform::Rect& graphicRect, platform::Size canvasSize) const;
    // Fills the graphic with the gradient of the descriptor: its geometry on
    // the graphic, a library gradient of library colours. A fill (not an
    // overlay) of a layer with a fill opacity ("iOpa") multiplies each
    // stop's alpha by it. A gradient without stops leaves the fill as it was.
    void setGradientForPathGraphic(const std::shared_ptr<DLPhotoshopDescriptor>& descriptor,
                                   const std::shared_ptr<DLPathGraphic>& graphic, bool isOverlay,
                                   const std::shared_ptr<DLLibrary>& library);

    // ---- gradient steps
    // "Scl " ÷ 100 of the descriptor, 1 without one.
    static double scaleForEffectDescriptor(const std::shared_ptr<DLPhotoshopDescriptor>& descriptor);
    // Opaque black at 0, linearity 0.5.
    static DLPhotoshopColorPoint mutableColorPoint();
    // Each segment's midpoint (the linearity of the point at its end, as
    // Photoshop keeps a midpoint with the stop after it) becomes a point of
    // the segment's even mix; those end points get linearity 0.5. Sorted by location.
    static DLPhotoshopColorPoints pointsByAddingLinearitiesAsPointsFor(const DLPhotoshopColorPoints& points);
    // The colour at the location; before the first point the first colour,
    // after the last the last. Black for no points.
    static platform::Color colorAtLocation(double location, const DLPhotoshopColorPoints& points);
    // A point (linearity 0.5) at the fraction of the way from point 1 to
    // point 2, of the colours mixed at that fraction.
    static DLPhotoshopColorPoint pointByInterpolatingPoint1(const DLPhotoshopColorPoint& point1,
                                                            const DLPhotoshopColorPoint& point2, double fraction);
    // Red, green, blue and alpha each within 0.001.
    static bool isEqualColor(const platform::Color& a, const platform::Color& b);
    // The stops of a "Grad" descriptor as read, in list order: location ÷
    // 4096, midpoint ÷ 100 as the linearity; transparency stops are black
    // of alpha opacity ÷ 100. At most DLImportLimits::maximumGradientStops.
    static DLPhotoshopColorPoints colorStopsOfGradient(const std::shared_ptr<DLPhotoshopDescriptor>& gradient);
    static DLPhotoshopColorPoints transparencyStopsOfGradient(const std::shared_ptr<DLPhotoshopDescriptor>& gradient);
    // The "Grad" descriptor's colour and transparency stops merged into one
    // list, reversed and reflected as asked, not yet simplified. At most
    // DLImportLimits::maximumGradientStops stops of each kind are read.
    static DLPhotoshopColorPoints mergedGradientPoints(const std::shared_ptr<DLPhotoshopDescriptor>& gradient,
                                                       bool reversed, bool reflected);
    // Removes the points the colours do not need, in passes until none changes.
    static void simplifyGradientPoints(DLPhotoshopColorPoints& points);

    // ---- layer effects ("lfx2") and the vector stroke ("vstk")
    // The effects descriptor; none without one.
    std::shared_ptr<DLPhotoshopDescriptor> effectsDescriptor() const;
    // The overlays' descriptors ("SoFi", "GrFl", "patternFill" of the effects); none without.
    std::shared_ptr<DLPhotoshopDescriptor> colorOverlayDescriptor() const;
    std::shared_ptr<DLPhotoshopDescriptor> gradientOverlayDescriptor() const;
    std::shared_ptr<DLPhotoshopDescriptor> patternOverlayDescriptor() const;
    // The effects' master switch; NO without the effects or the switch.
    bool isMasterFXEnabled() const;
    // Master switch on, the overlay's descriptor present and enabled.
    bool isColorOverlayEnabled() const;
    bool isGradientOverlayEnabled() const;
    bool isPatternOverlayEnabled() const;

    // The overlay graphics. Each answers its graphic (inside a wrapper group
    // for a blend mode, and for the gradient and pattern also for an
    // opacity), named after the layer with its suffix and hidden when the
    // overlay is off; none without its descriptor. `isSolid` tells whether
    // the overlay hides everything below it (enabled, normal, fully opaque,
    // opaque paint). A visible overlay graphic becomes `top`, a solid one
    // also `bottom`. Without a canvas only `isSolid` is computed and none
    // is answered.
    std::shared_ptr<DLGraphic> getColorOverlay(const std::shared_ptr<DLCanvas>& canvas,
                                               const std::shared_ptr<DLLibrary>& library,
                                               std::shared_ptr<DLPathGraphic>& top,
                                               std::shared_ptr<DLPathGraphic>& bottom, bool& isSolid);
    std::shared_ptr<DLGraphic> getGradientOverlay(const std::shared_ptr<DLCanvas>& canvas,
                                                  const std::shared_ptr<DLLibrary>& library,
                                                  std::shared_ptr<DLPathGraphic>& top,
                                                  std::shared_ptr<DLPathGraphic>& bottom, bool& isSolid);
    std::shared_ptr<DLGraphic> getPatternOverlay(const std::shared_ptr<DLCanvas>& canvas,
                                                 const std::shared_ptr<DLLibrary>& library, const Patterns& patterns,
                                                 std::shared_ptr<DLPathGraphic>& top,
                                                 std::shared_ptr<DLPathGraphic>& bottom, bool& isSolid);
    // The image at `scale` times its size (the image itself for a scale
    // within 0.001 of 1). None for no image, a scale that is not finite and
    // positive, or a result of no pixels or more than the import limits'
    // side.
    static std::shared_ptr<platform::Image> imageFromImage(const std::shared_ptr<platform::Image>& image, double scale);
    // Draws the enabled overlays (pattern, gradient, colour) into the current
    // context over the layer's pixels, each with its own blend mode and
    // opacity; `pixelGraphic` is the pixel layer's path graphic (its position
    // sets the pattern's phase).
    void drawOverlaysIntoPixels(const std::shared_ptr<DLPathGraphic>& pixelGraphic, const Patterns& patterns);

    // An enabled solid colour vector stroke with a miter limit, cap or join:
    // the layer's shape is then a Bézier of its vector mask.
    bool bezierIsForcedByStrokeSettings() const;
    // The vector stroke, else the stroke effect.
    void setStrokeForGraphic(const std::shared_ptr<DLPathGraphic>& graphic, const std::shared_ptr<DLLibrary>& library);
    // NO unless "vstk" is enabled and a solid colour.
    bool setStrokeByVSTKForGraphic(const std::shared_ptr<DLPathGraphic>& graphic,
                                   const std::shared_ptr<DLLibrary>& library);
    // NO unless the stroke effect is present and enabled (the master switch is not asked).
    bool setStrokeByLFX2ForGraphic(const std::shared_ptr<DLPathGraphic>& graphic,
                                   const std::shared_ptr<DLLibrary>& library);
    // The enabled inner shadow as the graphic's fill inner shadow (the
    // master switch is not asked); nothing otherwise.
    void setInnerShadowForGraphic(const std::shared_ptr<DLPathGraphic>& graphic,
                                  const std::shared_ptr<DLLibrary>& library);
    // The enabled drop shadow (master switch on) as a library shadow; the
    // null item otherwise.
    // A drop or inner shadow descriptor's offset, y up: its distance away
    // from the light's angle (45° with the global light, "uglg").
    static platform::Point shadowOffsetForEffectDescriptor(const std::shared_ptr<DLPhotoshopDescriptor>& descriptor);
    std::shared_ptr<DLLibraryItem> getDropShadowForLibrary(const std::shared_ptr<DLLibrary>& library);
    void setDropShadowForGraphic(const std::shared_ptr<DLPathGraphic>& graphic,
                                 const std::shared_ptr<DLLibrary>& library);

    // ---- text layers
    // A text rectangle without fill or stroke: the text of the type tool
    // block, its alignment, font, size and colour from the engine data, its
    // frame fitted so that the text's outline covers the layer's rectangle,
    // the drop shadow as the text's shadow. Without text (or outline) the
    // rectangle comes back unpositioned.
    std::shared_ptr<DLGraphic> textGraphicWithCanvas(const std::shared_ptr<DLCanvas>& canvas,
                                                     const std::shared_ptr<DLLibrary>& library);
    // The text engine data as one string: its ASCII runs, and its strings
    // ("(", FE FF, UTF-16 big-endian up to the first unescaped ")") decoded,
    // a closing carriage return dropped. The data's last byte is never part
    // of it; a run or string the decoders refuse is left out.
    static QString stringFromEngineData(const QByteArray& data);
    // The size of the outlines of the graphic's text laid out with lines
    // `lineSpacing` apart (the spacing alone sets their distance), within
    // the graphic's width when bounded; 0 × 0 without outlines.
    static platform::Size boundingSizeOfText(const DLPathGraphic& graphic, double lineSpacing, bool isBoundedWidth);

private:
    // A library shadow of a drop or inner shadow descriptor, with its colour,
    // named after the layer with the suffixes.
    std::shared_ptr<DLLibraryItem> shadowItem(const std::shared_ptr<DLPhotoshopDescriptor>& descriptor,
                                              const QString& colorSuffix, const QString& shadowSuffix,
                                              const std::shared_ptr<DLLibrary>& library) const;
    // The library's equivalent of the item, or the item added to it.
    std::shared_ptr<DLLibraryItem> importedItem(const std::shared_ptr<DLLibraryItem>& item,
                                                const std::shared_ptr<DLLibrary>& library) const;

    platform::Size m_documentSize;
    DLImporter* m_importer = nullptr;
    std::shared_ptr<platform::Image> m_image;
};
