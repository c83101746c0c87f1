#pragma once
// The SVG reader: an SVG file's bytes become the object list, a flat list
// of dictionaries in drawing order (bottom first) with the document size
// and title. Geometry in the list is already in the document's output
// coordinates; nothing of the model is made here.
//
// Entries ("class" tells the kind): the colour table ("DLColor": colour
// identifier → ColorObject, one entry per distinct colour; "redColor" for
// a keyword at full opacity, "color0", "color1", … otherwise) and the
// gradient table ("DLGradient") first, then group start and end markers
// ("DLGroup", "type" "start"/"end"), clips ("DLClip", "bezierPath") and
// drawables: "DLOval" and "DLRectangle" (axis-aligned, with "x", "y",
// "width", "height" and, for rounded rectangles, "cornerRadius"), images
// ("DLRectangle" with "fill-image") and "DLBezier" (any other outline).
// Drawables carry "id", "bezierPath" (output coordinates, not for images)
// and "transform" (the element's whole transformation). Paths, transforms,
// colours and images are object values (BezierPathObject, SVGTransformObject,
// ColorObject, ImageObject).
//
// Files come from anywhere: nesting, reference chains, the entries of one
// file and embedded images are bounded by DLImportLimits. A bound that is
// hit stops that branch and is recorded in limitsReached(); references that
// come back to an element being read give nothing. The graphics an import
// may make and the path segments it may read are counted as the walk goes
// (every copy a reference draws counts again): past either bound the walk
// stops and failure() names the bound, so a small file whose references
// multiply its elements fails early instead of exhausting the memory.

#include "import/SVGAttributes.h"
#include "import/SVGCSSStyleParser.h"
#include "import/SVGPathParser.h"
#include "platform/AffineTransform.h"
#include "platform/Bitmap.h"
#include "platform/Color.h"
#include "platform/ClassRegistry.h"
#include "platform/Object.h"
#include "platform/Value.h"
#include "platform/XMLDocument.h"

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

// An affine transform as an object value of the object list.
class SVGTransformObject : public platform::Object {
    DL_OBJECT(SVGTransformObject, platform::Object)

public:
    SVGTransformObject() = default;
    explicit SVGTransformObject(const platform::AffineTransform& transform) : m_transform(transform) {}
    const platform::AffineTransform& transform() const { return m_transform; }

private:
    platform::AffineTransform m_transform;
};

// The bounding box of the rectangle under the transform while the
// transformed corners still form a rectangle; the zero rectangle when the
// transform skews it.
platform::Rect SVGTransformedRectBounds(double x, double y, double width, double height,
                                        const platform::AffineTransform& transform);

class DLFont;

class SVGImporter {
public:
    SVGImporter();

    // The object list of the file, none when the bytes are not readable XML
    // (the parser's error is logged). `minimumSize` is the smallest document
    // size to report.
    std::optional<platform::ValueArray> parseXMLData(const QByteArray& data, platform::Size minimumSize = {});

    platform::Size svgSize() const { return m_svgSize; }
    platform::Size currentSize() const { return m_currentSize; }
    const std::optional<QString>& svgTitle() const { return m_svgTitle; }
    // The root transformation of the last parse (the root viewBox).
    const platform::AffineTransform& rootTransformation() const { return m_rootTransformation; }
    // One line per bound the last parse hit, each named once.
    const QStringList& limitsReached() const { return m_limitsReached; }
    // The bound that fails the whole import (graphics drawn, path segments
    // read), as a sentence; none when the last parse passed neither. The
    // object list is then cut short.
    const std::optional<QString>& failure() const { return m_failure; }
    const std::vector<SVGCSSStyle>& globalStyles() const { return m_globalStyles; }

    // True when the group markers of the list pair up and nest.
    static bool checkObjects(const platform::ValueArray& objects);
    // Opacity text: its leading number, divided by 100 above 1; 1 for none.
    static double opacityFromString(const QString* text);
    // CSS blend-mode names to the drawing layer's codes 0 to 15; 0 otherwise.
    static int blendModeFromCSSName(const QString* name);
    // The identifier of "url(#id)" or "#id": the text after the first "#" up
    // to the next ")"; none without one or with nothing after it.
    static std::optional<QString> urlReference(const QString* text);
    // The average scale of a transform, as stroke widths and font sizes
    // scale with it.
    static double averageScale(const platform::AffineTransform& transform);

    // A quick look at what the reader produced: the object list drawn plainly
    // (outlines stroked then filled, gradients, "DLText" entries; no
    // transforms, opacities, clips or images) into a new image of svgSize()
    // with y down, kept in img(). Colours come from this reader's colour
    // table; an identifier it does not hold is logged as "missing color: …".
    // No image when the size is empty or passes the import's pixel bound.
    void createImageFrom(const platform::ValueArray& objects);
    const std::shared_ptr<platform::Image>& img() const { return m_img; }
    // The font of a "DLText" entry: "font" with each word capitalised
    // ("Helvetica" without one), then, with a weight or a style, "-", the
    // weight and the style: "Helvetica-BoldItalic".
    static QString previewFontName(const platform::ValueDictionary& entry);
    // The catalogue font a text run is set in: the family with the entry's
    // weight word ("Light", "Bold" or none) and style word ("Italic",
    // "Oblique" or none). A run of the normal weight asks for the family's
    // plain face (or its slanted face), not for the first face the family
    // lists, which is often its lightest.
    static std::shared_ptr<DLFont> fontOfTextRun(const QString& family, const QString& weight, const QString& style);

private:
    std::optional<platform::ValueArray> parseDocument();
    void registerNodesWithIDsFrom(platform::XMLNode node);
    platform::XMLNode nodeWithID(const QString& identifier) const;
    std::optional<SVGAttributes> attributesFromNode(platform::XMLNode node) const;
    SVGAttributes globalCSSAttributesForNode(platform::XMLNode node) const;

    platform::ValueArray parseNodeWithChildren(platform::XMLNode node, const SVGAttributes& attributes,
                                               const platform::AffineTransform& transformation);
    platform::ValueArray parseNode(platform::XMLNode node, const SVGAttributes& attributes,
                                   const platform::AffineTransform& transformation, bool ignoreSymbols);
    platform::ValueArray parseGroupNode(platform::XMLNode node, const SVGAttributes& attributes,
                                        const platform::AffineTransform& transformation);
    platform::ValueArray parseUseNode(platform::XMLNode node, const SVGAttributes& attributes,
                                      const platform::AffineTransform& transformation);
    platform::ValueArray parseNestedSVG(platform::XMLNode node, const SVGAttributes& attributes,
                                        const platform::AffineTransform& transformation);
    // The style step: fill, stroke, opacities, blending, line style and
    // stroke width from the inline style first and the merged attributes
    // second; the clip markers of the object's clip, then the object.
    platform::ValueArray parseAttributes(const SVGAttributes& attributes, platform::ValueDictionary object,
                                         const platform::AffineTransform& transformation);
    // The colour identifier of a colour text at an opacity, registering the
    // colour; none for text that is no colour (and for "url(…)").
    std::optional<QString> parseColor(const QString& text, double opacity);
    std::optional<QString> registerColor(const std::optional<platform::Color>& color);
    // Gradient fills: writes the gradient's geometry (output coordinates)
    // into the object and registers the gradient's stops once per identifier.
    void parseGradient(const QString* fill, platform::ValueDictionary& object, double opacity);
    // Follows the "href" chain, the target first, so the element's own
    // attributes win in `attributes`; an element without children takes
    // copies of the resolved target's children for good.
    platform::XMLNode resolveGradientDependences(platform::XMLNode element, SVGAttributes& attributes);
    void parseLinearGradient(platform::XMLNode element, const SVGAttributes& attributes,
                             platform::ValueDictionary& object, double opacity);
    void parseRadialGradient(platform::XMLNode element, const SVGAttributes& attributes,
                             platform::ValueDictionary& object, double opacity);
    void registerGradientStops(platform::XMLNode element, const SVGAttributes& attributes, double opacity);
    void registerGradientID(const QString& identifier, platform::ValueArray colors, platform::ValueArray stops);
    // The clip-run markers that go before an object with the given clip (or
    // none), closing and opening runs as the clip changes.
    platform::ValueArray setClipTo(const std::optional<QString>& clip, const platform::ValueDictionary* object,
                                   const platform::AffineTransform& transformation);

    // Text runs: every text node inside a text element is one run;
    // `origin` is where the next run starts and moves with every run.
    platform::ValueArray parseTextNode(platform::XMLNode node, const SVGAttributes& attributes,
                                       platform::Point& origin, const platform::AffineTransform& transformation);
    // Replaces the content of the element's "tref" children by the text
    // they refer to.
    void resolveTextReferencesIn(platform::XMLNode element);
    void resolveTextReference(platform::XMLNode tref);

    // Clip paths: the union of the clip path's children in output
    // coordinates; the empty path for a missing clip path.
    platform::BezierPath parseClip(const QString& identifier, const platform::Rect& bounds,
                                   const platform::AffineTransform& transformation);
    // The outline of one child of a clip path, or none.
    std::optional<platform::BezierPath> parseClipNode(platform::XMLNode node,
                                                      const platform::AffineTransform& transformation);
    // The "clip-path" text all children of the group share, or none.
    std::optional<QString> getCommonClipNameInGroup(platform::XMLNode group) const;
    static std::optional<QString> clipOfNode(platform::XMLNode node);

public:
    // Elements a clip path may hold.
    static bool validUseInClipPath(const QString& name);
    // Stores the rule under "clip-rule", "nonzero" for none.
    static void addClipRule(const QString* rule, platform::ValueDictionary& dictionary);

private:

    // The element readers: an object in output coordinates, or none.
    using Reader = std::optional<platform::ValueDictionary> (SVGImporter::*)(platform::XMLNode,
                                                                             const SVGAttributes&,
                                                                             const platform::AffineTransform&);
    std::optional<platform::ValueDictionary> parseCircleNode(platform::XMLNode, const SVGAttributes&,
                                                             const platform::AffineTransform&);
    std::optional<platform::ValueDictionary> parseEllipseNode(platform::XMLNode, const SVGAttributes&,
                                                              const platform::AffineTransform&);
    std::optional<platform::ValueDictionary> parseLineNode(platform::XMLNode, const SVGAttributes&,
                                                           const platform::AffineTransform&);
    std::optional<platform::ValueDictionary> parsePathNode(platform::XMLNode, const SVGAttributes&,
                                                           const platform::AffineTransform&);
    std::optional<platform::ValueDictionary> parsePolygonNode(platform::XMLNode, const SVGAttributes&,
                                                              const platform::AffineTransform&);
    std::optional<platform::ValueDictionary> parsePolylineNode(platform::XMLNode, const SVGAttributes&,
                                                               const platform::AffineTransform&);
    std::optional<platform::ValueDictionary> parseRectNode(platform::XMLNode, const SVGAttributes&,
                                                           const platform::AffineTransform&);
    std::optional<platform::ValueDictionary> parseImageNode(platform::XMLNode, const SVGAttributes&,
                                                            const platform::AffineTransform&);
    std::optional<platform::ValueDictionary> ovalOrRectangleObject(const char* className, const SVGAttributes&,
                                                                   const platform::AffineTransform& transformation,
                                                                   const platform::Rect& rect,
                                                                   const platform::BezierPath& outline,
                                                                   double cornerRadius);
    std::optional<platform::ValueDictionary> bezierObject(const SVGAttributes& attributes,
                                                          const platform::AffineTransform& transformation,
                                                          platform::BezierPath path);

    // Bounds: false (and the bound recorded) when another entry or element
    // would pass the file's bound.
    bool admitEntries(int count);
    bool admitElement();
    void recordLimit(const QString& line);
    // Bounds that fail the import: false (and failure() set) when another
    // drawn element (a shape, a text run, a group) or the path's segments
    // would pass the import's bound.
    bool admitDrawnElement();
    bool admitPathSegments(const platform::BezierPath& path);
    void failAtBound(const QString& sentence);

    std::optional<platform::XMLDocument> m_xmlDocument;
    SVGPathParser m_pathParser;
    platform::ValueDictionary m_colorNames;
    platform::ValueDictionary m_gradientNames;
    QHash<QString, platform::XMLNode> m_nodesForIDs;
    QSet<QString> m_knownNodes;
    std::vector<SVGCSSStyle> m_globalStyles;
    platform::Size m_svgSize;
    platform::Size m_currentSize;
    std::optional<QString> m_svgTitle;
    platform::AffineTransform m_rootTransformation;
    struct ColorHash {
        size_t operator()(const platform::Color& color) const { return color.hash(); }
    };
    // The colour table by colour, for the table's colour equality.
    std::unordered_map<platform::Color, QString, ColorHash> m_colorIdentifiers;
    std::optional<QString> m_currentClipPath;
    bool m_isInClippingGroup = false;
    unsigned long m_colorCounter = 0;
    unsigned long m_clipCounter = 0;

    // The walk's bounds.
    int m_depth = 0;
    int m_referenceDepth = 0;                   // references being followed
    std::vector<platform::XMLNode> m_walkPath; // elements being read, through references too
    std::vector<platform::XMLNode> m_textPath; // elements of a text being read
    QSet<const void*> m_resolvedTextReferences; // "tref" elements resolved or being resolved
    long long m_referencedTextLength = 0;      // characters copied by them
    std::vector<QString> m_gradientChain;       // gradients whose references are being followed
    std::vector<QString> m_clipChain;           // clip paths being read
    QHash<QString, platform::BezierPath> m_clipPathNames; // outlines of clips read
    long long m_entryCount = 0;
    long long m_elementCount = 0;
    long long m_drawnCount = 0;
    long long m_segmentCount = 0;
    std::optional<QString> m_failure;
    bool m_stopped = false; // a file-wide bound was hit: nothing more is read
    QStringList m_limitsReached;
    std::shared_ptr<platform::Image> m_img; // the last preview
};
