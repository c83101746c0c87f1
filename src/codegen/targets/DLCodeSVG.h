#pragma once
// The SVG target (target code 32): one canvas as a standalone SVG 1.1
// document, "<canvas identifier>.svg", with the images its fills use as
// separate files under "images/" (web names, "_2x"). SVG export writes the
// same resources, so they hold exactly the document and its image files.
//
// The document is a fixed prologue (XML declaration, DOCTYPE, the root `svg`
// element and a comment), an optional `defs` element (the high-resolution
// style sheet, gradients, image patterns and shadow filters, found by a first
// walk over the canvas) and the drawing (a second walk: nested `g` elements
// for groups that need one, with clip paths, and one or two elements per
// shape, written by the stateless writers of DLCodeSVGWriters.h).
//
// Coordinates. The model is y-up; SVG is y-down, so every y taken from the
// model is written negated. Geometry is taken in the space of the graphic's
// first enclosing group that carries a transformation of its own (whose `g`
// element carries it), else in the root group's space. The root group's
// space starts at the canvas origin: when the origin is the canvas's top-left
// corner (the SVG target's own corner) root-space numbers are written as they
// are; for any other origin they are shifted by the origin's place in the
// picture, so the drawing stays inside the viewport (a viewBox would not do:
// the shadow filters' regions are measured from the viewport).
//
// Numbers go through prettyFloat2 and prettyFloat3, locale-free, and never
// write "nan" or "inf" (a value that is not finite is written as 0).

#include "codegen/DLCode.h"
#include "foundation/ClassMemo.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <utility>
#include <vector>


class DLCanvasClone;
class DLColor;
class DLGradient;
class DLGroup;
class DLImage;
class DLLibraryItem;
class DLPathGraphic;
class DLRectangularGraphic;
class DLShadow;

namespace platform {
class Gradient;
class Shadow;
}

class DLCodeSVG : public DLCode {
    DL_OBJECT(DLCodeSVG, DLCode)

public:
    // The element types the writers take.
    enum ElementType : int { FillAndStroke = 0, StrokeOnly = 1, FillOnly = 2, ClipGeometry = 3, Text = 4 };

    DLCodeSVG();
    ~DLCodeSVG() override;

    // A new generator, not yet run. The selection argument is not used: the
    // generator writes every non-hidden, visible graphic of the canvas.
    static std::shared_ptr<DLCodeSVG> codeForCanvas(const std::shared_ptr<DLCanvas>& canvas,
                                                    const Selection& selection,
                                                    const std::shared_ptr<DLLibrary>& library);
    // A canvas holding symbols is generated from a clone with every symbol
    // unpacked into ordinary graphics. The resources start empty.
    void initWithCanvas(const std::shared_ptr<DLCanvas>& canvas, const Selection& selection,
                        const std::shared_ptr<DLLibrary>& library) override;

    // Builds the document and stores it under mainResource(); image files
    // are stored as the fills declare them.
    void generate() override;
    QString mainResource() const override;
    QString resourceForCopy() const override { return mainResource(); }
    QStringList allIdentifiers() const override;
    bool isWebTarget() const override { return true; }
    static QStringList allIdentifierSuffixes() { return {}; }

    // ---- numbers
    // "%.2f" without a trailing "0" (and then without ".0"): 1.5, 1, 10, 0.25;
    // a value that rounds to zero is "0", never "-0".
    static QString prettyFloat2(double value);
    static void appendPrettyFloat2(QString& out, double value);
    // "%1.3f" without ".000", else without "00", else without "0".
    static QString prettyFloat3(double value);

    // ---- identifiers
    // "<canvas identifier>-<identifier of the graphic or library item>".
    QString identifierOfThing(const DLGraphic* graphic) const;
    QString identifierOfThing(const DLLibraryItem* item) const;
    // The graphic's or item's identifier made safe for an attribute, written in place.
    void appendEscapedIdentifierOfThing(QString& out, const DLGraphic* graphic) const;
    void appendEscapedIdentifierOfThing(QString& out, const DLLibraryItem* item) const;
    // Records an identifier written as an `id` (once).
    void registerIdentifier(const QString& identifier);
    // The gradient or pattern the definitions declared for the shape's fill,
    // or the empty string.
    QString definitionOfFill(const DLGraphic& shape);
    bool requiresMediaQuery() const { return m_requiresMediaQuery; }
    // What a library item is, worked out once per class: the walks ask it
    // of every shape's fill, stroke colour and five shadows, and a failing
    // dynamic_cast climbs the class chain comparing type names. A null
    // item is none of them.
    struct ItemTraits {
        bool color = false;
        bool gradient = false;
        bool image = false;
        bool shadow = false;
    };
    ItemTraits traitsOfItem(const DLLibraryItem* item) const;
    // The item as a shadow or a colour, or null when it is none.
    const DLShadow* shadowOf(const std::shared_ptr<DLLibraryItem>& item) const;
    const DLColor* colorOf(const std::shared_ptr<DLLibraryItem>& item) const;
    // The canvas the document is made of (the clone's when symbols were unpacked).
    const std::shared_ptr<DLCanvas>& workingCanvas() const { return m_canvas; }

    // ---- coordinates
    // A model point of the graphic's geometry (the space its element is
    // written in) as SVG user-space coordinates: y negated, and shifted by
    // the canvas origin when that space is the root group's.
    platform::Point svgPointForGraphic(platform::Point point, const DLGraphic& graphic) const;
    QString svgX(double x, const DLGraphic& graphic) const;
    QString svgY(double y, const DLGraphic& graphic) const;
    void appendSvgX(QString& out, double x, const DLGraphic& graphic) const;
    void appendSvgY(QString& out, double y, const DLGraphic& graphic) const;
    // The shape rect in the outermost untransformed graphic space (the shape
    // space of a graphic that carries its own transformation).
    static platform::Rect rectInOutermostSpace(const DLRectangularGraphic& graphic);

    // ---- definitions (first walk)
    QString declarationOfDefinitionsInGroup(const DLGroup& group);
    void appendDefinitionsInGroup(QString& text, const DLGroup& group);
    // A two-point gradient and a gradient's stops, appended to `text`.
    void appendTwoPointGradient(QString& text, const DLGradient& gradient, const QString& name,
                                platform::Point start, platform::Point end, const DLGraphic& graphic);
    void appendGradientStops(QString& text, const platform::Gradient& gradient);
    QString declareRadialGradient(const DLGradient& gradient, const QString& name, platform::Point startCenter,
                                  double startRadius, platform::Point endCenter, double endRadius,
                                  const DLPathGraphic& graphic);
    QString declarePatternOfImage(const std::shared_ptr<DLImage>& image, const QString& name, double offsetX,
                                  double offsetY, const DLGraphic& graphic);
    QString declarePatternOfSingleImage(const std::shared_ptr<DLImage>& image, const QString& name, double offsetX,
                                        double offsetY, double graphicWidth, double graphicHeight,
                                        const DLGraphic& graphic);
    QString declareImage(const DLImage& image);
    QString declarationOfOuterShadow(const DLShadow& shadow);
    QString declarationOfInnerShadow(const DLShadow& shadow);
    QString shadowFilter(const DLShadow& shadow, const QString& suffix,
                         const std::function<void(QString&, const platform::Shadow&, const QString&, double)>& primitives);

    // ---- drawing (second walk)
    // " transform="…" " or the empty string for a graphic without a
    // transformation of its own.
    QString transformationParameterForGraphic(const DLGraphic& graphic) const;
    void appendTransformationParameterForGraphic(QString& out, const DLGraphic& graphic) const;
    QString drawingOfContentOfGroup(const DLGroup& group);
    // With `definitions`, the definitions of the group's content are
    // written there in the same walk (at the depth of the `defs` element).
    void appendDrawingOfContentOfGroup(QString& text, const DLGroup& group, QString* definitions = nullptr);
    QString declarationOfGroupClip(const DLGroup& group);
    // The shape's element of one element type (no line feed), without its
    // text; the empty string for a shape the writers do not draw.
    QString declarationsOfGraphic(const DLGraphic& graphic, int type);
    void appendDeclarationsOfGraphic(QString& out, const DLGraphic& graphic, int type);

private:
    // Writes the document; false when the one walk was asked for and cannot
    // give what the two walks give. The images and warnings it stored by
    // then stay: the caller puts the resources and warnings back.
    bool generateDocument(bool oneWalk);
    // A shape's gradient or pattern and its shadows' filters.
    void appendDefinitionsOfShape(QString& text, const DLPathGraphic& shape);
    void noteFillDefinition(const QString& shapeIdentifier, const QString& name);
    // The name of a shape's gradient or pattern: the item's identifier,
    // then the shape's.
    QString fillDefinitionName(const DLLibraryItem* item, const QString& shapeIdentifier) const;
    // The naming rule every identifier of a graphic or item follows: the
    // canvas's identifier, a hyphen and the thing's own ("(null)" for none),
    // appended as is or made safe for an attribute.
    void appendIdentifierOfThing(QString& out, const QString& ownIdentifier, bool escaped) const;
    // Registers the identifier of a graphic the drawing writes (after the
    // definitions' identifiers when both are written in one walk).
    void registerDrawnIdentifierOfThing(const DLGraphic* graphic);
    // The identifiers written as `id`s, each once, in the order first
    // written. A document registers one a graphic: their text lies back to
    // back in one buffer and an open-addressed table of their places finds
    // them again, instead of a string and a set node apiece (thousands of
    // small blocks to make, hash by pointer-chasing, and free).
    struct IdentifierSpan {
        quint32 start = 0;
        quint32 length = 0;
    };
    struct IdentifierSlot {
        quint32 index = 0; // into m_identifiers, plus one; 0 for a free slot
        quint32 hash = 0;
    };
    void resetIdentifiers(qsizetype graphics);
    // The identifier appended to m_identifierText from `start`.
    IdentifierSpan identifierSpanFrom(qsizetype start) const;
    QStringView identifierText(IdentifierSpan span) const;
    // Adds the identifier unless it is registered; false when it was.
    bool commitIdentifier(IdentifierSpan span);
    // Registers the identifier just appended to m_identifierText, or takes
    // its text back when it is registered already.
    void registerAppendedIdentifier(qsizetype start);
    void writeLine(QString& text, const QString& line) const;
    // A line the writer appends in place (indented, ended by a line feed);
    // nothing at all when the writer appends nothing.
    template <class Write>
    void appendLine(QString& text, Write&& write);
    bool isSelected(const DLGraphic& graphic) const;
    // Appends the filter of a shadow unless its identifier is declared.
    void appendShadowFilter(QString& text, const std::shared_ptr<DLLibraryItem>& item, bool inner);
    QString styleSheet();
    // The writers of a shape's passes and its text, written as lines.
    void writeShape(QString& text, const DLPathGraphic& shape);

    // The selection by address, asked for every graphic of both walks: an
    // open-addressed table of the addresses in one block, at most half full
    // (a set would hash through its seed and grow storage span by span).
    std::vector<const DLGraphic*> m_selectedSlots;
    int m_selectedShift = 63;
    std::size_t selectedSlotOf(const DLGraphic* graphic) const;
    QString m_identifierText;
    std::vector<IdentifierSpan> m_identifiers;
    std::vector<IdentifierSlot> m_identifierSlots;
    QSet<QString> m_usedShadows;
    // The shadow items whose filters were asked for, by address (the low
    // bit set for the inner filter).
    QSet<quintptr> m_declaredShadowItems;
    // Shape identifier to the name of its fill's definition.
    QHash<QString, QString> m_gradientsAndImages;
    // The one walk's state: whether it runs, whether it must be dropped,
    // the fills looked up in vain, the drawing's identifiers waiting for
    // the definitions' ones, and the definitions' indentation.
    bool m_oneWalk = false;
    bool m_oneWalkFailed = false;
    QSet<QString> m_missedFills;
    std::vector<IdentifierSpan> m_drawingIdentifiers;
    QString m_definitionsIndent;
    bool m_requiresMediaQuery = false;
    std::unique_ptr<DLCanvasClone> m_canvasClone;
    // The given canvas's identifier: a clone carries the canvas's name, and
    // its identifier can differ from one set apart from the name.
    QString m_canvasIdentifier;
    // The graphic being written, with whether its geometry is in the root
    // group's space and its transform text: every coordinate and every
    // element of a shape asks for them, and a shape's elements and
    // definitions are written one after another, so the last graphic's are
    // kept (in a buffer of its own that the next graphic reuses).
    struct Placement {
        const DLGraphic* graphic = nullptr;
        bool geometryInRootSpace = false;
        QString transform;
    };
    const Placement& placementOf(const DLGraphic& graphic) const;
    void appendTransformTextOfGraphic(QString& text, const DLGraphic& graphic) const;
    mutable Placement m_placement;
    // Where the canvas origin lies in the picture (x right, y down from the
    // top-left corner).
    platform::Point m_rootOffset;
    // What the walks need to know of a graphic's class (whether it is a
    // plain group or a shape, and which writer draws it), found once per
    // class: a failing dynamic_cast climbs the class chain comparing type
    // names, and the walks would do that for every graphic.
    enum class Writer : unsigned char { None, Rect, Circle, Bezier, Polygon };
    struct ClassTraits {
        bool exactlyGroup = false;
        bool pathGraphic = false;
        bool rectangular = false;
        Writer writer = Writer::None;
    };
    ClassTraits traitsOf(const DLGraphic& graphic) const;
    // The graphic as a rectangular graphic, or null.
    const DLRectangularGraphic* rectangularOf(const DLGraphic& graphic) const;
    bool anchorIsInRootSpace(const DLGraphic& graphic) const;
    bool geometryIsInRootSpace(const DLGraphic& graphic) const;
    // Asked from the const coordinate helpers too; a memo changes no answer.
    mutable ClassMemo<ClassTraits> m_classTraits;
    mutable ClassMemo<ItemTraits> m_itemTraits;
};

void installSVGTargetFactories(DLCodeTargetFactories& factories);
