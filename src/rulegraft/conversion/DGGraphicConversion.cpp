/*
 * Converts a canvas's shapes, groups and frames into rule-engine nodes, and holds the helpers that
 * later rework such trees for canvases drawn with y pointing up. The registered converters go
 * through the conversion cache and dispatch to one function per kind of graphic, which gathers
 * placement, fill, stroke, text and outline from smaller tree builders. Property values pass
 * through DGPropertyValueTree, so a bound property arrives as its provider's tree and a fixed one
 * as a plain value, both inside StaticMath. While a DGVectorDrawableConversionScope is alive on
 * the thread, the builders leave out the keys a drawable does not use. The tree helpers at the end
 * build new nodes and leave their input as it was.
 */
#include "rulegraft/conversion/DGGraphicConversion.h"

#include "rulegraft/DGConversionCache.h"
#include "rulegraft/conversion/DGAutoresizingConversion.h"
#include "rulegraft/conversion/DGBezierConversion.h"
#include "rulegraft/core/DGContainers.h"
#include "rulegraft/core/DGLog.h"

#include "foundation/BezierPathAdditions.h"
#include "foundation/ClassMemo.h"
#include "model/document/DLCanvas.h"
#include "model/graphics/DLBezier.h"
#include "model/graphics/DLFrame.h"
#include "model/graphics/DLGroup.h"
#include "model/graphics/DLOval.h"
#include "model/graphics/DLPathGraphic.h"
#include "model/graphics/DLRoundedRectangle.h"
#include "model/graphics/DLStar.h"
#include "model/library/DLFont.h"
#include "model/library/DLSymbolParameter.h"
#include "model/paths/DLPath.h"
#include "model/paths/GMArithmetics.h"
#include "model/providers/DLValueProvider.h"
#include "expressions/DLLimit.h"
#include "platform/StackSpace.h"

#include <QHash>
#include <QUrl>

namespace {

// Keys and node classes are interned once: interning takes a lock.
struct DGGraphicVocabulary {
    DGKey expression{"expression"};
    DGKey identifier{"identifier"};
    DGKey name{"name"};
    DGKey isVisible{"isVisible"};
    DGKey transform{"transform"};
    DGKey opacity{"opacity"};
    DGKey blendMode{"blendMode"};
    DGKey rectangle{"rectangle"};
    DGKey autoresizing{"autoresizing"};
    DGKey path{"path"};
    DGKey fill{"fill"};
    DGKey stroke{"stroke"};
    DGKey text{"text"};
    DGKey isIsolated{"isIsolated"};
    DGKey resizes{"resizes"};
    DGKey shadow{"shadow"};
    DGKey clip{"clip"};
    DGKey graphics{"graphics"};
    DGKey isLocal{"isLocal"};
    DGKey type{"type"};
    DGKey value{"value"};
    DGKey rotation{"rotation"};
    DGKey scale{"scale"};
    DGKey offset{"offset"};
    DGKey horizontal{"horizontal"};
    DGKey vertical{"vertical"};
    DGKey x{"x"};
    DGKey y{"y"};
    DGKey width{"width"};
    DGKey height{"height"};
    DGKey options{"options"};
    DGKey outerShadow{"outerShadow"};
    DGKey innerShadow{"innerShadow"};
    DGKey extra{"extra"};
    DGKey evenOdd{"evenOdd"};
    DGKey isResizable{"isResizable"};
    DGKey angle{"angle"};
    DGKey normalizedAngle{"normalizedAngle"};
    DGKey middlePoint{"middlePoint"};
    DGKey startPoint{"startPoint"};
    DGKey endPoint{"endPoint"};
    DGKey size{"size"};
    DGKey startRadius{"startRadius"};
    DGKey endRadius{"endRadius"};
    DGKey isTiled{"isTiled"};
    DGKey position{"position"};
    DGKey color{"color"};
    DGKey pattern{"pattern"};
    DGKey dash{"dash"};
    DGKey gap{"gap"};
    DGKey phase{"phase"};
    DGKey joinStyle{"joinStyle"};
    DGKey capStyle{"capStyle"};
    DGKey miterLimit{"miterLimit"};
    DGKey string{"string"};
    DGKey font{"font"};
    DGKey insets{"insets"};
    DGKey verticalAlignment{"verticalAlignment"};
    DGKey horizontalAlignment{"horizontalAlignment"};
    DGKey content{"content"};
    DGKey filename{"filename"};
    DGKey displayName{"displayName"};
    DGKey weight{"weight"};
    DGKey cornerRadius{"cornerRadius"};
    DGKey rounded{"rounded"};
    DGKey topLeft{"topLeft"};
    DGKey topRight{"topRight"};
    DGKey bottomLeft{"bottomLeft"};
    DGKey bottomRight{"bottomRight"};
    DGKey isAutoresizable{"isAutoresizable"};
    DGKey startAngle{"startAngle"};
    DGKey endAngle{"endAngle"};
    DGKey normalizedStartAngle{"normalizedStartAngle"};
    DGKey normalizedEndAngle{"normalizedEndAngle"};
    DGKey isClosed{"isClosed"};
    DGKey isClockwise{"isClockwise"};
    DGKey sides{"sides"};
    DGKey inner{"inner"};
    const DGTreeClass* staticMath = DGNode_classForType(u"StaticMath");
    const DGTreeClass* hiddenShape = DGNode_classForType(u"HiddenShape");
    const DGTreeClass* shape = DGNode_classForType(u"Shape");
    const DGTreeClass* clipNode = DGNode_classForType(u"Clip");
    const DGTreeClass* group = DGNode_classForType(u"Group");
    const DGTreeClass* frameVariable = DGNode_classForType(u"FrameVariable");
    const DGTreeClass* typeNode = DGNode_classForType(u"Type");
    const DGTreeClass* identityTransform = DGNode_classForType(u"IdentityTransform");
    const DGTreeClass* transformNode = DGNode_classForType(u"Transform");
    const DGTreeClass* scaleNode = DGNode_classForType(u"Scale");
    const DGTreeClass* point = DGNode_classForType(u"Point");
    const DGTreeClass* rectangleNode = DGNode_classForType(u"Rectangle");
    const DGTreeClass* fillNode = DGNode_classForType(u"Fill");
    const DGTreeClass* extraFill = DGNode_classForType(u"ExtraFillProperties");
    const DGTreeClass* angular = DGNode_classForType(u"AngularGradientOptions");
    const DGTreeClass* circular = DGNode_classForType(u"CircularGradientOptions");
    const DGTreeClass* twoPoint = DGNode_classForType(u"TwoPointGradientOptions");
    const DGTreeClass* imageOptions = DGNode_classForType(u"ImageOptions");
    const DGTreeClass* strokeNode = DGNode_classForType(u"Stroke");
    const DGTreeClass* strokePattern = DGNode_classForType(u"StrokePattern");
    const DGTreeClass* extraStroke = DGNode_classForType(u"ExtraStrokeProperties");
    const DGTreeClass* textNode = DGNode_classForType(u"Text");
    const DGTreeClass* stringNode = DGNode_classForType(u"String");
    const DGTreeClass* insetsNode = DGNode_classForType(u"Insets");
    const DGTreeClass* fontNode = DGNode_classForType(u"Font");
    const DGTreeClass* systemFont = DGNode_classForType(u"SystemFont");
    const DGTreeClass* italicSystemFont = DGNode_classForType(u"ItalicSystemFont");
    const DGTreeClass* fontWeightRegular = DGNode_classForType(u"FontWeightRegular");
    const DGTreeClass* roundedRectangle = DGNode_classForType(u"RoundedRectangle");
    const DGTreeClass* corners = DGNode_classForType(u"Corners");
    const DGTreeClass* oval = DGNode_classForType(u"Oval");
    const DGTreeClass* polygon = DGNode_classForType(u"Polygon");
    const DGTreeClass* star = DGNode_classForType(u"Star");
    // Used to negate angles on a flipped canvas without computing them, which also works for a
    // bound angle.
    const DGTreeClass* unaryMinus = DGNode_classForType(u"UnaryMinus");
    // System font name → weight node.
    QHash<QString, const DGTreeClass*> weights{
        {QStringLiteral("ultraLightSystemFont"), DGNode_classForType(u"FontWeightUltraLight")},
        {QStringLiteral("thinSystemFont"), DGNode_classForType(u"FontWeightThin")},
        {QStringLiteral("lightSystemFont"), DGNode_classForType(u"FontWeightLight")},
        {QStringLiteral("systemFont"), DGNode_classForType(u"FontWeightRegular")},
        {QStringLiteral("mediumSystemFont"), DGNode_classForType(u"FontWeightMedium")},
        {QStringLiteral("semiboldSystemFont"), DGNode_classForType(u"FontWeightSemibold")},
        {QStringLiteral("boldSystemFont"), DGNode_classForType(u"FontWeightBold")},
        {QStringLiteral("heavySystemFont"), DGNode_classForType(u"FontWeightHeavy")},
        {QStringLiteral("blackSystemFont"), DGNode_classForType(u"FontWeightBlack")}};
};

// Built at the first call and shared by all threads afterwards; it is read-only from then on.
const DGGraphicVocabulary& dgGraphicVocabulary()
{
    static const DGGraphicVocabulary vocabulary;
    return vocabulary;
}

// Counts the open drawable scopes of this thread. A count allows scopes to nest, and thread
// storage keeps a drawable export on one thread from thinning the trees another thread is
// building.
thread_local int t_dgVectorDrawableConversions = 0;

// The tree unless the conversion is for a vector drawable, which never reads it.
template <class Make>
DGTreeRef dgUnlessDrawable(bool drawable, Make&& make)
{
    // The maker is a callable so that its work is skipped as well as its result: under a drawable
    // scope it does not run. The empty reference it returns then leaves the key out.
    return drawable ? DGTreeRef() : DGTreeRef(make());
}

DGTreeRef dgValue(const DLGraphic& graphic, const QString& property)
{
    return DGPropertyValueTree(graphic, property);
}

// A hidden graphic is reduced to its name; its geometry, paint and children are not converted.
DGTreeRef dgHiddenShapeTree(const DLGraphic& graphic)
{
    const DGGraphicVocabulary& v = dgGraphicVocabulary();
    return DGNode::createWithChildren(v.hiddenShape, {{v.name, DGConvertToTree(graphic.name())}});
}

DGTreeRef dgNumericPoint(platform::Point p)
{
    return DGPointTree(p.x, p.y);
}

// The y of a stored gradient point in the orientation generated code draws in.
platform::Point dgOriented(platform::Point p, bool flipped)
{
    // Mirrors the y alone: on a flipped canvas (3, 4) becomes (3, -4), and on any other the point
    // passes through.
    return flipped ? platform::Point{p.x, -p.y} : p;
}

// Declared ahead for the clip and shape builders. The second argument is an Autoresizing node the
// caller has already made, for the path's points to share; null means there is none to share.
DGTreeRef dgOutlineTree(const DLPathGraphic& graphic, const DGTreeRef* autoresizing);

// A clip contributes only its geometry: no visibility, fill, stroke or text is put into its node.
DGTreeRef dgClipTree(const DLPathGraphic& graphic)
{
    const DGGraphicVocabulary& v = dgGraphicVocabulary();
    const bool drawable = DGVectorDrawableConversionScope::isActive();
    // Made once and handed to the outline as well, so the clip and the points of its path refer to
    // the same node. It is built under a drawable scope too, because the path still receives it.
    const DGTreeRef autoresizing = DGConvertToTree(DGAutoresizingTree(graphic));
    // Under a drawable scope the identifier, the name and the path remain. A clip without an
    // outline keeps the path key with a null leaf.
    return DGNode::createWithChildren(
        v.clipNode, {{v.identifier, DGConvertToTree(graphic.identifier())},
                     {v.name, DGConvertToTree(graphic.name())},
                     {v.transform, dgUnlessDrawable(drawable, [&] { return DGTransformTree(graphic); })},
                     {v.rectangle, dgUnlessDrawable(drawable, [&] { return DGGraphicRectangleTree(graphic); })},
                     {v.autoresizing, drawable ? DGTreeRef() : autoresizing},
                     {v.path, DGConvertToTree(dgOutlineTree(graphic, &autoresizing))}});
}

// The full node of a visible shape that is not a clip. The autoresizing and path trees are made
// first, since the path needs the former; the rest is filled in key by key.
DGTreeRef dgShapeTree(const DLPathGraphic& graphic)
{
    const DGGraphicVocabulary& v = dgGraphicVocabulary();
    // The shape's points move as the shape does: one node for both.
    const DGTreeRef autoresizing = DGConvertToTree(DGAutoresizingTree(graphic));
    // The outline is converted only if something will be painted along it. A shape that only shows
    // text gets a null leaf as its path, which also spares the work of converting the points.
    const DGTreeRef path =
        graphic.hasFill() || graphic.hasStroke() ? dgOutlineTree(graphic, &autoresizing) : DGTreeRef();
    const bool drawable = DGVectorDrawableConversionScope::isActive();
    // Leaves text empty both for a shape without text and under a drawable scope; the node below
    // tells the two apart, with a null leaf in the first case and no key in the second.
    const DGTreeRef text = graphic.hasTextContent() && !drawable ? DGTextTree(graphic) : DGTreeRef();
    // Transform, opacity, path, fill and stroke are present in both modes. Visibility, blend mode,
    // rectangle, autoresizing and text are left out under a drawable scope.
    return DGNode::createWithChildren(
        v.shape, {{v.identifier, DGConvertToTree(graphic.identifier())},
                  {v.name, DGConvertToTree(graphic.name())},
                  {v.isVisible, dgUnlessDrawable(drawable, [&] { return DGVisibilityTree(graphic); })},
                  {v.transform, DGTransformTree(graphic)},
                  {v.opacity, dgValue(graphic, QStringLiteral("alpha"))},
                  {v.blendMode, dgUnlessDrawable(drawable, [&] { return DGNumberWithInteger(graphic.blendMode()); })},
                  {v.rectangle, dgUnlessDrawable(drawable, [&] { return DGGraphicRectangleTree(graphic); })},
                  {v.autoresizing, drawable ? DGTreeRef() : autoresizing},
                  {v.path, DGConvertToTree(path)},
                  {v.fill, DGFillTree(graphic)},
                  {v.stroke, DGStrokeTree(graphic)},
                  {v.text, drawable ? DGTreeRef() : DGConvertToTree(text)}});
}

// The outline's `path`: the shape's own outline as a path model (or the
// outline given).
DGTreeRef dgShapePathTree(const DLPathGraphic& graphic, const DGTreeRef* autoresizing,
                          std::optional<platform::BezierPath> outline = std::nullopt)
{
    // A caller may pass another outline, as the rounded rectangle does for drawables. An empty
    // optional falls back to the path the shape draws with, and if that is missing too, the result
    // is a null leaf.
    if (!outline)
        outline = graphic.drawingPathInShape();
    if (!outline)
        return DGNullTree();
    // The path converter works on a DLPath, so the drawn outline is first rebuilt as one. The
    // graphic is passed along with it, because the conversion needs the shape the path belongs to.
    const std::shared_ptr<DLPath> model = DLPath::pathFromBezierPath(*outline);
    return model ? DGConvertPathToTree(*model, &graphic, autoresizing) : DGNullTree();
}

// The angle as the code sees it: negated on a flipped canvas.
DGTreeRef dgOrientedAngle(const DLOval& oval, const QString& property, bool flipped)
{
    // The negation is a node around the property's tree: 30 becomes UnaryMinus {value: 30}. A
    // bound angle has no fixed number to negate, so both kinds are treated alike.
    const DGGraphicVocabulary& v = dgGraphicVocabulary();
    DGTreeRef angle = dgValue(oval, property);
    if (!flipped)
        return angle;
    return DGNode::createWithChildren(v.unaryMinus, {{v.value, std::move(angle)}});
}

// An oval carries two descriptions of itself: the rectangle with its angles, from which the code
// can draw an arc, and the finished path. The rules can use whichever suits the target.
DGTreeRef dgOvalTree(const DLOval& oval, const DGTreeRef* autoresizing)
{
    const DGGraphicVocabulary& v = dgGraphicVocabulary();
    // A drawable needs only the finished path, so the angles are not converted.
    if (DGVectorDrawableConversionScope::isActive())
        return DGNode::createWithChildren(v.oval, {{v.path, dgShapePathTree(oval, autoresizing)}});
    const bool flipped = oval.isOnFlippedCanvas();
    const DGTreeRef start = dgOrientedAngle(oval, QStringLiteral("startAngle"), flipped);
    const DGTreeRef end = dgOrientedAngle(oval, QStringLiteral("endAngle"), flipped);
    // A bound angle is folded by the code at run time; a fixed one here.
    const DGTreeRef normalizedStart = oval.hasVariableValueForProperty(QStringLiteral("startAngle"))
                                          ? start
                                          : DGNumberWithReal(GMWrapToPeriod(oval.startAngle(), 360));
    // Each end is decided on its own: with a bound end angle and a fixed start angle, the start is
    // a folded number while the end stays the run-time expression.
    const DGTreeRef normalizedEnd = oval.hasVariableValueForProperty(QStringLiteral("endAngle"))
                                        ? end
                                        : DGNumberWithReal(GMWrapToPeriod(oval.endAngle(), 360));
    // isClockwise follows the canvas orientation alone. Mirroring the y axis reverses the
    // direction of a sweep, so this flag and the sign of the angles have to change together; both
    // come from `flipped`.
    return DGNode::createWithChildren(v.oval, {{v.rectangle, DGGraphicRectangleTree(oval)},
                                               {v.isAutoresizable, DGBooleanWithBool(oval.isAutoresized())},
                                               {v.startAngle, start},
                                               {v.endAngle, end},
                                               {v.normalizedStartAngle, DGConvertToTree(normalizedStart)},
                                               {v.normalizedEndAngle, DGConvertToTree(normalizedEnd)},
                                               {v.isClosed, DGBooleanWithBool(oval.isClosed())},
                                               {v.isClockwise, DGBooleanWithBool(flipped)},
                                               {v.path, dgShapePathTree(oval, autoresizing)}});
}

// The conversion is passed to the cache as a callable, keyed by the graphic, so a graphic reached
// by more than one way can share a tree. The plain function pointer is enough, because the
// converters registered below capture nothing.
DGTreeRef dgGraphicTree(const DLGraphic& graphic, DGTreeRef (*convert)(const DLGraphic&))
{
    return DGConversionCache::cache(graphic, [&] { return convert(graphic); });
}

} // namespace

// ---- placement -------------------------------------------------------------------

namespace {

// The expression clamped as an interval limit keeps the bound value (the
// canvas draws it so): above the minimum, below the maximum, else the end
// it passed; what is no finite number (NaN, an infinity with no finite
// maximum) the minimum. None for a limit of another kind or without a
// finite minimum.
DGTreeRef dgLimitedExpression(const DGTree* expression, const DLLimit* limit)
{
    // A dynamic_cast of a null pointer gives null, so a missing limit and one of another kind are
    // both turned away by the test below.
    const auto* interval = dynamic_cast<const DLLimitInterval*>(limit);
    // An infinite maximum passes, since it is handled separately further down; a NaN at either end
    // or an infinite minimum does not.
    if (!expression || !interval || !std::isfinite(interval->min()) || std::isnan(interval->max()))
        return DGTreeRef();
    // The same expression node is placed in the comparisons and in the result, shared by
    // reference. The printed code therefore repeats the expression where it is used.
    const DGTreeRef e = DGTreeRef::retain(expression);
    const DGTreeRef low = DGNumberWithReal(interval->min());
    const auto compare = [&](QStringView type, DGTreeRef bound) {
        return DGNode::createWithChildren(type, {{DGKey("left"), e}, {DGKey("right"), std::move(bound)}});
    };
    const auto branch = [](DGTreeRef condition, DGTreeRef whenTrue, DGTreeRef whenFalse) {
        return DGNode::createWithChildren(
            u"Branch", {{DGKey("condition"), std::move(condition)}, {DGKey("true"), std::move(whenTrue)}, {DGKey("false"), std::move(whenFalse)}});
    };
    // With minimum 0 and no upper end this reads: if e > 0 and e < infinity then e, else 0. So 5
    // stays 5 and -3 gives 0. The comparison with infinity is there for an infinite e, which fails
    // it and falls to the minimum; NaN fails both comparisons.
    if (std::isinf(interval->max()))
        return branch(DGNode::createWithChildren(u"And", {{DGKey("left"), compare(u"More", low)},
                                                          {DGKey("right"), compare(u"Less", DGNumberWithReal(interval->max()))}}),
                      e, low);
    // With limits 0 and 10: 4 passes both tests and stays 4, 12 passes the first and fails the
    // second and gives 10, and -3 fails the first and gives 0. NaN fails the first test as well,
    // so it ends at 0. A value equal to an end yields that end, so the strict comparisons lose
    // nothing.
    const DGTreeRef high = DGNumberWithReal(interval->max());
    return branch(compare(u"More", low), branch(compare(u"Less", high), e, high), low);
}

} // namespace

// The common way from a graphic's property to the tree: the provider if the property is bound,
// else the stored value. Since most keys built in this code come through here, a change in the
// shape of the result reaches shapes, groups and frames alike.
DGTreeRef DGPropertyValueTree(const DLGraphic& graphic, const QString& property)
{
    const DGGraphicVocabulary& v = dgGraphicVocabulary();
    const std::shared_ptr<DLValueProvider> provider = graphic.valueProviderForProperty(property);
    // The provider is asked first because a bound property's stored value is only a momentary
    // result, without the expression behind it.
    DGTreeRef value = provider ? DGConvertToTree(provider) : DGConvertToTree(graphic.valueForKey(property));
    // A bound expression also carries its clamped form, for the targets
    // that write the expression as the canvas draws it.
    if (const DGNode* bound = provider && value ? value->asNode() : nullptr; bound && bound->hasType(u"Provider")) {
        // The provider's own limit has priority; the graphic's limit for the property is used only
        // when the provider has none.
        DLLimitPtr limit = provider->limit();
        if (!limit)
            limit = graphic.limitForProperty(property);
        // The clamped form is added next to the plain expression, so a rule that reads only
        // `expression` is not affected. `bound` points into the tree `value` holds, which is why
        // it is read in full before `value` is replaced. Without a usable limit the key is absent.
        if (DGTreeRef limited = dgLimitedExpression(bound->child(DGKey("expression")), limit.get()))
            value = bound->nodeWithKey(DGKey("limitedExpression"), std::move(limited));
    }
    // Both kinds of value get the same StaticMath wrapper, so the rules find the content under
    // `expression` whether or not the property is bound.
    return DGNode::createWithChildren(v.staticMath, {{v.expression, DGConvertToTree(std::move(value))}});
}

DGTreeRef DGVisibilityTree(const DLGraphic& graphic)
{
    // Only a bound visibility is of interest here. Without a provider the answer is the true leaf,
    // because the shape and group conversions have already turned a hidden graphic into a
    // HiddenShape before they ask.
    const std::shared_ptr<DLValueProvider> provider =
        graphic.valueProviderForProperty(QStringLiteral("visibilityMode"));
    return provider ? DGConvertToTree(provider) : DGTrueTree();
}

DGTreeRef DGTransformTree(const DLRectangularGraphic& graphic)
{
    const DGGraphicVocabulary& v = dgGraphicVocabulary();
    // A graphic that needs no transformation gets a bare IdentityTransform, with no rotation of 0
    // or scale of 1 for the rules to recognize.
    if (!graphic.needsTransformation())
        return DGNode::create(v.identityTransform);
    // The offset is the anchor point. It belongs together with the origin DGGraphicRectangleTree
    // chooses, so the two functions have to test the same condition.
    return DGNode::createWithChildren(
        v.transformNode,
        {{v.rotation, dgValue(graphic, QStringLiteral("displayRotation"))},
         {v.scale, DGNode::createWithChildren(v.scaleNode, {{v.horizontal, dgValue(graphic, QStringLiteral("displayScaleX"))},
                                                            {v.vertical, dgValue(graphic, QStringLiteral("displayScaleY"))}})},
         {v.offset, DGNode::createWithChildren(v.point, {{v.x, dgValue(graphic, QStringLiteral("displayAnchorX"))},
                                                         {v.y, dgValue(graphic, QStringLiteral("displayAnchorY"))}})}});
}

DGTreeRef DGGraphicRectangleTree(const DLRectangularGraphic& graphic)
{
    const DGGraphicVocabulary& v = dgGraphicVocabulary();
    // With a transformation, the Transform node already moves to the anchor, and the rectangle
    // starts at displayX and displayY. Without one nothing has moved, so the anchor itself is the
    // origin. If this test differed from the one in DGTransformTree, the anchor would be applied
    // twice or not at all.
    const bool transformed = graphic.needsTransformation();
    return DGNode::createWithChildren(v.rectangleNode,
                                      {{v.x, dgValue(graphic, transformed ? QStringLiteral("displayX") : QStringLiteral("displayAnchorX"))},
                                       {v.y, dgValue(graphic, transformed ? QStringLiteral("displayY") : QStringLiteral("displayAnchorY"))},
                                       {v.width, dgValue(graphic, QStringLiteral("displayWidth"))},
                                       {v.height, dgValue(graphic, QStringLiteral("displayHeight"))}});
}

// ---- path graphics -------------------------------------------------------------

DGTreeRef DGConvertPathGraphicToTree(const DLPathGraphic& graphic)
{
    // Comes before the clip test, so a hidden clip becomes a HiddenShape and not a Clip.
    if (graphic.isHidden())
        return dgHiddenShapeTree(graphic);
    if (graphic.isClipOfGroup())
        return dgClipTree(graphic);
    return dgShapeTree(graphic);
}

DGTreeRef DGFillTree(const DLPathGraphic& graphic)
{
    const DGGraphicVocabulary& v = dgGraphicVocabulary();
    const bool drawable = DGVectorDrawableConversionScope::isActive();
    // A plain color fill has no options, and the key then holds a null leaf. The two shadows are
    // left out under a drawable scope; the fill rule stays, because it decides which areas of the
    // path are filled.
    return DGNode::createWithChildren(
        v.fillNode,
        {{v.fill, dgValue(graphic, QStringLiteral("fill"))},
         {v.options, DGConvertToTree(DGFillOptionsTree(graphic))},
         {v.outerShadow, dgUnlessDrawable(drawable, [&] { return dgValue(graphic, QStringLiteral("fillOuterShadow")); })},
         {v.innerShadow, dgUnlessDrawable(drawable, [&] { return dgValue(graphic, QStringLiteral("fillInnerShadow")); })},
         {v.extra, DGNode::createWithChildren(v.extraFill, {{v.evenOdd, DGBooleanWithBool(graphic.windingRule() == 1)}})}});
}

// Gives the geometry a gradient or an image pattern needs, in the coordinates of the generated
// code. The stored values are used as plain numbers here. The result is none for a plain fill or
// an unknown gradient type, which DGFillTree turns into a null leaf.
DGTreeRef DGFillOptionsTree(const DLPathGraphic& graphic)
{
    const DGGraphicVocabulary& v = dgGraphicVocabulary();
    const platform::Rect r = graphic.rectangleForGeneratedCode();
    const double w = graphic.width();
    const double h = graphic.height();
    // The center of the shape: an origin of (10, 20) with a size of 100 by 50 gives (60, 45).
    const platform::Point middle{r.origin.x + w * 0.5, r.origin.y + h * 0.5};
    const bool flipped = graphic.isOnFlippedCanvas();
    if (graphic.isFillGradient()) {
        // Tells the rules whether the numbers below hold for good. If the position or the size can
        // change at run time, coordinates fixed at conversion would no longer fit.
        const bool resizable = graphic.hasDynamicPosition() || graphic.hasDynamicSize();
        switch (graphic.fillGradientType()) {
        case 2:
            // The gradient between two points. It has the same keys as the circular one below but
            // without the radii; in both, only the two stored points are mirrored on a flipped
            // canvas, while the middle comes from the rectangle and is used as it is.
            return DGNode::createWithChildren(
                v.twoPoint, {{v.isResizable, DGBooleanWithBool(resizable)},
                             {v.middlePoint, dgNumericPoint(middle)},
                             {v.size, DGSizeTree(w, h)},
                             {v.startPoint, dgNumericPoint(dgOriented(graphic.fillGradientStartCenter(), flipped))},
                             {v.endPoint, dgNumericPoint(dgOriented(graphic.fillGradientEndCenter(), flipped))}});
        case 1:
            return DGNode::createWithChildren(
                v.circular, {{v.isResizable, DGBooleanWithBool(resizable)},
                             {v.middlePoint, dgNumericPoint(middle)},
                             {v.size, DGSizeTree(w, h)},
                             {v.startPoint, dgNumericPoint(dgOriented(graphic.fillGradientStartCenter(), flipped))},
                             {v.endPoint, dgNumericPoint(dgOriented(graphic.fillGradientEndCenter(), flipped))},
                             {v.startRadius, DGNumberWithReal(graphic.fillGradientStartRadius())},
                             {v.endRadius, DGNumberWithReal(graphic.fillGradientEndRadius())}});
        case 0: {
            // A linear gradient is stored as an angle, while drawing it between points needs two
            // ends. They are found on the outline itself, so the gradient spans the actual shape
            // and not just its bounding rectangle.
            double angle = graphic.fillGradientAngle();
            platform::Point left;
            platform::Point right;
            if (const auto outline = graphic.drawingPathInOutermostUntransformedGraphicSpace())
                foundation::getLeftMostPoint(*outline, angle, &left, &right);
            // The points and the angle have to be mirrored together: at 30 degrees the angle
            // becomes -30 and both y values change sign. This is done before the middle is
            // subtracted below, because the middle is already in the orientation of the generated
            // code.
            if (flipped) {
                left.y = -left.y;
                right.y = -right.y;
                angle = -angle;
            }
            // The ends are given relative to the middle, so they can follow the shape when it
            // moves: with the middle at (60, 45), a left end at (10, 45) is stored as (-50, 0).
            // The angle is present as it stands and folded to a period of 360.
            return DGNode::createWithChildren(
                v.angular, {{v.isResizable, DGBooleanWithBool(resizable)},
                            {v.angle, DGNumberWithReal(angle)},
                            {v.normalizedAngle, DGNumberWithReal(GMWrapToPeriod(angle, 360))},
                            {v.middlePoint, dgNumericPoint(middle)},
                            {v.startPoint, DGPointTree(left.x - middle.x, left.y - middle.y)},
                            {v.endPoint, DGPointTree(right.x - middle.x, right.y - middle.y)}});
        }
        default: return DGTreeRef();
        }
    }
    if (graphic.isFillPattern()) {
        // Pattern type 0 is the single, untiled image; the other types count as tiled.
        const bool tiled = graphic.fillPatternType() != 0;
        // A single image depends only on where the shape is. A tiled one also depends on its size,
        // so for the same shape with a variable size and a fixed position the flag is true when
        // tiled and false otherwise.
        const bool resizable = graphic.hasDynamicPosition() || (tiled && graphic.hasDynamicSize());
        return DGNode::createWithChildren(
            v.imageOptions,
            {{v.isTiled, DGBooleanWithBool(tiled)},
             {v.isResizable, DGBooleanWithBool(resizable)},
             {v.position, DGPointTree(r.origin.x, r.origin.y)},
             {v.offset, DGPointTree(graphic.displayFillPatternOffsetX(), graphic.displayFillPatternOffsetY())}});
    }
    return DGTreeRef();
}

DGTreeRef DGStrokeTree(const DLPathGraphic& graphic)
{
    const DGGraphicVocabulary& v = dgGraphicVocabulary();
    const bool drawable = DGVectorDrawableConversionScope::isActive();
    DGTreeRef pattern;
    // The pattern has three states: no key under a drawable scope, a null leaf for a solid stroke,
    // and a StrokePattern for a dashed one. Dash, gap and phase are property trees, so each of
    // them can be bound.
    if (!drawable)
        pattern = graphic.hasStrokePattern()
                      ? DGTreeRef(DGNode::createWithChildren(v.strokePattern, {{v.dash, dgValue(graphic, QStringLiteral("strokePatternDash"))},
                                                                               {v.gap, dgValue(graphic, QStringLiteral("strokePatternGap"))},
                                                                               {v.phase, dgValue(graphic, QStringLiteral("strokePatternPhase"))}}))
                      : DGNullTree();
    // Color, width and shadow can be bound and are converted as properties, while join, cap and
    // miter limit are plain numbers from the graphic.
    return DGNode::createWithChildren(
        v.strokeNode,
        {{v.color, dgValue(graphic, QStringLiteral("strokeColor"))},
         {v.width, dgValue(graphic, QStringLiteral("strokeWidth"))},
         {v.shadow, dgUnlessDrawable(drawable, [&] { return dgValue(graphic, QStringLiteral("strokeShadow")); })},
         {v.pattern, pattern},
         {v.extra, DGNode::createWithChildren(v.extraStroke, {{v.joinStyle, DGNumberWithUnsigned(graphic.lineJoinStyle())},
                                                              {v.capStyle, DGNumberWithUnsigned(graphic.lineCapStyle())},
                                                              {v.miterLimit, DGNumberWithReal(graphic.miterLimit())}})}});
}

DGTreeRef DGTextTree(const DLPathGraphic& graphic)
{
    const DGGraphicVocabulary& v = dgGraphicVocabulary();
    // Converted once and used in one of two ways: as it is when bound, or as the content of a
    // String node.
    DGTreeRef text = dgValue(graphic, QStringLiteral("text"));
    // A bound text is an expression of its own; a typed one is a literal string.
    const DGTreeRef string = graphic.hasVariableValueForProperty(QStringLiteral("text"))
                                 ? text
                                 : DGTreeRef(DGNode::createWithChildren(v.stringNode, {{v.content, text}}));
    // The font size belongs to the graphic and not to the font, so it is passed to DGFontTree as a
    // property tree; a bound size reaches the font node that way.
    return DGNode::createWithChildren(
        v.textNode,
        {{v.string, string},
         {v.font, DGFontTree(graphic.font().get(), dgValue(graphic, QStringLiteral("fontSize")))},
         {v.color, dgValue(graphic, QStringLiteral("fontColor"))},
         {v.insets, DGNode::createWithChildren(v.insetsNode, {{v.horizontal, DGNumberWithReal(graphic.textInsetHorizontal())},
                                                              {v.vertical, DGNumberWithReal(graphic.textInsetVertical())}})},
         {v.verticalAlignment, DGNumberWithInteger(graphic.verticalAlignment())},
         {v.horizontalAlignment, DGNumberWithUnsigned(graphic.horizontalAlignment())},
         {v.outerShadow, dgValue(graphic, QStringLiteral("textOuterShadow"))},
         {v.innerShadow, dgValue(graphic, QStringLiteral("textInnerShadow"))}});
}

// Makes one of three nodes: Font for an installed or bundled font, SystemFont or ItalicSystemFont
// for the platform's own. A text without a font gives a null leaf.
DGTreeRef DGFontTree(const DLFont* font, DGTreeRef size)
{
    const DGGraphicVocabulary& v = dgGraphicVocabulary();
    if (!font)
        return DGNullTree();
    // Replaces an empty reference by a null leaf, so the size key is present in whichever node is
    // made below.
    size = DGConvertToTree(std::move(size));
    // A font that is not the system's needs file, path and names, so the rules can register or
    // look it up. The display name joins family and face: a family Sample with the face Bold gives
    // "Sample Bold".
    if (!font->isSystemFont())
        return DGNode::createWithChildren(
            v.fontNode, {{v.filename, DGConvertToTree(font->filename())},
                         {v.path, DGConvertToTree(font->url().path())},
                         {v.name, DGConvertToTree(font->fontName())},
                         {v.displayName, DGConvertToTree(font->familyName() + u' ' + font->faceName())},
                         {v.size, size}});
    const QString& systemName = font->systemName();
    // Italic has a node type of its own and is no entry of the weight table, so its weight comes
    // out as regular from DGFontWeightTree.
    const bool italic = !v.weights.contains(systemName) && systemName == u"italicSystemFont";
    return DGNode::createWithChildren(italic ? v.italicSystemFont : v.systemFont,
                                      {{v.filename, DGConvertToTree(font->filename())},
                                       {v.size, size},
                                       {v.weight, DGFontWeightTree(systemName)}});
}

DGTreeRef DGFontWeightTree(const QString& systemName)
{
    const DGGraphicVocabulary& v = dgGraphicVocabulary();
    // A name the table does not know falls back to regular: boldSystemFont gives FontWeightBold,
    // and italicSystemFont gives FontWeightRegular.
    return DGNode::create(v.weights.value(systemName, v.fontWeightRegular));
}

DGTreeRef DGOutlineTree(const DLPathGraphic& graphic)
{
    // Called on its own, an outline has no Autoresizing node to share with a surrounding shape,
    // hence the null.
    return dgOutlineTree(graphic, nullptr);
}

namespace {

// Names the classes that have an outline node of their own. None covers the other path graphics,
// for which no outline is made.
enum class DGOutlineKind { None, Bezier, RoundedRectangle, Oval, Star, Polygon };

// The outline a shape's class has, found once per class and thread (a
// failing dynamic_cast compares type names all the way up the class chain).
DGOutlineKind dgOutlineKind(const DLPathGraphic& graphic)
{
    // One memo per thread needs no lock. It may only hold facts that depend on the class: a kind
    // decided from one shape's state would be reused for all others of that class.
    thread_local ClassMemo<DGOutlineKind> kinds;
    return kinds.factOf(graphic, [](const DLPathGraphic& g) {
        // The first cast that succeeds wins. A class derived from one of these takes its base's
        // kind, so a derived class that needs its own node has to be tested before its base.
        return dynamic_cast<const DLBezier*>(&g)             ? DGOutlineKind::Bezier
               : dynamic_cast<const DLRoundedRectangle*>(&g) ? DGOutlineKind::RoundedRectangle
               : dynamic_cast<const DLOval*>(&g)             ? DGOutlineKind::Oval
               : dynamic_cast<const DLStar*>(&g)             ? DGOutlineKind::Star
               : dynamic_cast<const DLPolygon*>(&g)          ? DGOutlineKind::Polygon
                                                              : DGOutlineKind::None;
    });
}

// Builds the node for the geometric kind of a shape. Besides the parameters that describe it, the
// node carries the finished path, so the rules can fall back on that for a target without a
// matching primitive. A drawable gets the path alone. The static casts rest on the kind
// dgOutlineKind found.
DGTreeRef dgOutlineTree(const DLPathGraphic& graphic, const DGTreeRef* autoresizing)
{
    const DGGraphicVocabulary& v = dgGraphicVocabulary();
    const bool drawable = DGVectorDrawableConversionScope::isActive();
    switch (dgOutlineKind(graphic)) {
    case DGOutlineKind::Bezier: {
        // A Bezier already has a path model, so it is converted directly instead of being rebuilt
        // from the drawn outline. Without a path the result is none, which the shape and clip
        // builders turn into a null leaf.
        const auto& bezier = static_cast<const DLBezier&>(graphic);
        return bezier.path() ? DGConvertPathToTree(*bezier.path(), &bezier) : DGTreeRef();
    }
    case DGOutlineKind::RoundedRectangle: {
        const auto* rounded = static_cast<const DLRoundedRectangle*>(&graphic);
        // Android draws circular corners whatever the document's target:
        // the exported drawable has the code panel's (and the Java's).
        if (drawable)
            return DGNode::createWithChildren(v.roundedRectangle,
                                              {{v.path, dgShapePathTree(*rounded, autoresizing, rounded->circularCornersPathInShape())}});
        // The corner radius may be bound and is converted as a property; which corners are rounded
        // is fixed and given as four booleans, so a rule can choose a simpler call when all four
        // are set.
        return DGNode::createWithChildren(
            v.roundedRectangle,
            {{v.rectangle, DGGraphicRectangleTree(*rounded)},
             {v.cornerRadius, dgValue(*rounded, QStringLiteral("cornerRadius"))},
             {v.rounded, DGNode::createWithChildren(v.corners,
                                                    {{v.topLeft, DGBooleanWithBool(rounded->isTopLeftCornerRounded())},
                                                     {v.topRight, DGBooleanWithBool(rounded->isTopRightCornerRounded())},
                                                     {v.bottomLeft, DGBooleanWithBool(rounded->isBottomLeftCornerRounded())},
                                                     {v.bottomRight, DGBooleanWithBool(rounded->isBottomRightCornerRounded())}})},
             {v.path, dgShapePathTree(*rounded, autoresizing)}});
    }
    case DGOutlineKind::Oval: return dgOvalTree(static_cast<const DLOval&>(graphic), autoresizing);
    case DGOutlineKind::Star: {
        const auto* star = static_cast<const DLStar*>(&graphic);
        if (drawable)
            return DGNode::createWithChildren(v.star, {{v.path, dgShapePathTree(*star, autoresizing)}});
        // The inner radius can be bound, while the number of sides is a plain number. A bound
        // inner radius is therefore seen only in `inner`; the path has the shape as it is now.
        return DGNode::createWithChildren(v.star, {{v.rectangle, DGGraphicRectangleTree(*star)},
                                                   {v.sides, DGNumberWithInteger(star->numberOfSides())},
                                                   {v.inner, dgValue(*star, QStringLiteral("innerRadiusPercentage"))},
                                                   {v.path, dgShapePathTree(*star, autoresizing)}});
    }
    case DGOutlineKind::Polygon: {
        const auto* polygon = static_cast<const DLPolygon*>(&graphic);
        if (drawable)
            return DGNode::createWithChildren(v.polygon, {{v.path, dgShapePathTree(*polygon, autoresizing)}});
        return DGNode::createWithChildren(v.polygon, {{v.rectangle, DGGraphicRectangleTree(*polygon)},
                                                      {v.sides, DGNumberWithInteger(polygon->numberOfSides())},
                                                      {v.path, dgShapePathTree(*polygon, autoresizing)}});
    }
    case DGOutlineKind::None: break;
    }
    // Reached for a class without an outline node. The callers in this code wrap the result, so
    // their path key then holds a null leaf.
    return DGTreeRef();
}

} // namespace

// ---- groups and frames ---------------------------------------------------------

DGTreeRef DGConvertGroupToTree(const DLGroup& group)
{
    const DGGraphicVocabulary& v = dgGraphicVocabulary();
    // Tested before the children are collected, so nothing inside a hidden group is converted.
    if (group.isHidden())
        return dgHiddenShapeTree(group);
    // Groups convert their children in turn: a damaged file nesting them
    // deeper than the thread's stack allows ends here, logged, not in a crash.
    if (!platform::stackHasRoom()) {
        DGLogAssertionFailure(u"DGConvertGroupToTree", QStringLiteral("The groups nest too deeply."));
        return DGTreeRef();
    }
    const DLGraphicPtr& clip = group.clip();
    // The clip is optional. The cast gives null for a missing clip as well as for one without a
    // rectangle, and the group's own rectangle is used below in both cases.
    const auto* clipShape = dynamic_cast<const DLRectangularGraphic*>(clip.get());
    // The order in which the code has to draw, taken from the group; the sequence built next keeps
    // it, and reordering would change what covers what.
    const std::vector<DLGraphicPtr> children = group.subgraphicsOrderedForCode();
    // Each child goes back through DGConvertToTree and so through the registered converters and
    // the cache. This is the recursion the stack check above guards. A child that converts to none
    // still has its place in the sequence's count.
    const DGTreeRef graphics = DGSequence::createWithCount(children.size(), [&](std::size_t i) -> DGTreeRef {
        return DGConvertToTree(children[i]);
    });
    // A drawable's group keeps identity, transform, clip and children. Opacity, blend mode, shadow
    // and the resizing keys are not part of its node.
    if (DGVectorDrawableConversionScope::isActive())
        return DGNode::createWithChildren(v.group, {{v.identifier, DGConvertToTree(group.identifier())},
                                                    {v.name, DGConvertToTree(group.name())},
                                                    {v.transform, DGTransformTree(group)},
                                                    {v.clip, DGConvertToTree(clip)},
                                                    {v.graphics, graphics}});
    // The rectangle is the clip's if there is one with a rectangle, because the clip bounds what
    // the group shows; otherwise it is the group's own. The clip appears under its own key and is
    // converted by the same path as the other graphics.
    return DGNode::createWithChildren(
        v.group, {{v.identifier, DGConvertToTree(group.identifier())},
                  {v.name, DGConvertToTree(group.name())},
                  {v.isVisible, DGVisibilityTree(group)},
                  {v.isIsolated, DGBooleanWithBool(group.isIsolated())},
                  {v.blendMode, DGNumberWithInteger(group.blendMode())},
                  {v.opacity, dgValue(group, QStringLiteral("alpha"))},
                  {v.transform, DGTransformTree(group)},
                  {v.resizes, DGBooleanWithBool(group.affectsResizing())},
                  {v.autoresizing, DGConvertToTree(DGAutoresizingTree(group))},
                  {v.rectangle, DGGraphicRectangleTree(clipShape ? *clipShape : group)},
                  {v.shadow, dgValue(group, QStringLiteral("shadow"))},
                  {v.clip, DGConvertToTree(clip)},
                  {v.graphics, graphics}});
}

DGTreeRef DGConvertFrameToTree(const DLFrame& frame)
{
    // A frame draws nothing; it becomes a variable of the generated code whose value is its
    // rectangle. A frame without a canvas counts as local.
    const DGGraphicVocabulary& v = dgGraphicVocabulary();
    // The frame a canvas offers as a parameter is not local to the code.
    bool isLocal = true;
    if (const std::shared_ptr<DLCanvas> canvas = frame.canvas())
        for (const auto& parameter : canvas->symbolParameters())
            if (parameter && parameter->object().get() == &frame) {
                // The comparison is by address, so only this very frame counts as the parameter,
                // not another one with the same name. One match settles it.
                isLocal = false;
                break;
            }
    // Rectangle is the value type 10.
    const DGTreeRef type = DGNode::createWithChildren(v.typeNode, {{v.identifier, DGNumberWithInteger(10)}});
    // The value is the frame's rectangle with each coordinate as a property tree, so a frame whose
    // position is bound is declared with the expression.
    return DGNode::createWithChildren(v.frameVariable, {{v.identifier, DGConvertToTree(frame.identifier())},
                                                        {v.name, DGConvertToTree(frame.name())},
                                                        {v.isLocal, DGBooleanWithBool(isLocal)},
                                                        {v.type, type},
                                                        {v.value, DGGraphicRectangleTree(frame)},
                                                        {v.autoresizing, DGConvertToTree(DGAutoresizingTree(frame))}});
}

void DGRegisterGraphicConverters()
{
    // The base graphic has no tree of its own.
    DGRegisterObjectConverter(DLGraphic::staticClassInfo(), [](const platform::Object&) { return DGTreeRef(); });
    // The static_casts rest on the class each converter is registered for. The cache works on
    // DLGraphic, so the object is passed as its base and cast back inside the callback.
    DGRegisterObjectConverter(DLPathGraphic::staticClassInfo(), [](const platform::Object& object) {
        return dgGraphicTree(static_cast<const DLGraphic&>(object), [](const DLGraphic& graphic) {
            return DGConvertPathGraphicToTree(static_cast<const DLPathGraphic&>(graphic));
        });
    });
    DGRegisterObjectConverter(DLGroup::staticClassInfo(), [](const platform::Object& object) {
        return dgGraphicTree(static_cast<const DLGraphic&>(object), [](const DLGraphic& graphic) {
            return DGConvertGroupToTree(static_cast<const DLGroup&>(graphic));
        });
    });
    DGRegisterObjectConverter(DLFrame::staticClassInfo(), [](const platform::Object& object) {
        return dgGraphicTree(static_cast<const DLGraphic&>(object), [](const DLGraphic& graphic) {
            return DGConvertFrameToTree(static_cast<const DLFrame&>(graphic));
        });
    });
}

// The scope works by its lifetime: drawable mode begins with the constructor and ends with the
// destructor. The counter is per thread, so a scope has to be destroyed on the thread that made
// it.
DGVectorDrawableConversionScope::DGVectorDrawableConversionScope() { ++t_dgVectorDrawableConversions; }

// Subtracts one instead of clearing the counter: with two nested scopes it goes from 2 to 1 when
// the inner one ends, and the outer one is still active.
DGVectorDrawableConversionScope::~DGVectorDrawableConversionScope() { --t_dgVectorDrawableConversions; }

bool DGVectorDrawableConversionScope::isActive() { return t_dgVectorDrawableConversions > 0; }

// Negates the rotations in a tree of graphics, for drawing with the y axis turned over. It starts
// at any node with a `graphics` or `transform` child and goes down through shapes and groups;
// other children are passed on as they are, a group's clip among them. Each run adds a negation,
// so a tree should go through it once per turn.
DGTreeRef DGGraphicsWithTurnedRotations(const DGTree* tree)
{
    static const DGKey graphicsKey("graphics"), transformKey("transform"), rotationKey("rotation"), valueKey("value");
    const DGNode* node = tree ? tree->asNode() : nullptr;
    // Null and trees that are no nodes come back unchanged.
    if (!node)
        return DGTreeRef::retain(tree);
    return DGNodeMapChanged(node, [&](DGKey key, const DGTree* child) -> DGTreeRef {
        if (key == graphicsKey) {
            const DGSequence* graphics = child ? child->asSequence().get() : nullptr;
            if (!graphics)
                return DGTreeRef::retain(child);
            return DGSequenceMapChanged(graphics, [](std::size_t, const DGTree* graphic) -> DGTreeRef {
                const DGNode* g = graphic ? graphic->asNode() : nullptr;
                // Only shapes and groups have a rotation to turn. Other entries, such as a
                // HiddenShape or a FrameVariable, are kept.
                if (!g || !(g->hasType(u"Shape") || g->hasType(u"Group")))
                    return DGTreeRef::retain(graphic);
                return DGGraphicsWithTurnedRotations(graphic);
            });
        }
        // Matches the Transform type only, so an IdentityTransform, which has no rotation, passes
        // through below.
        if (key == transformKey && child && child->asNode(u"Transform")) {
            const DGNode* transform = child->asNode(u"Transform");
            const DGTree* rotation = transform->child(rotationKey);
            if (!rotation)
                return DGTreeRef::retain(child);
            // Wraps the existing rotation instead of computing a number, since it may be a bound
            // expression: 30 becomes UnaryMinus {value: 30}. Scale and offset stay as they were.
            return transform->nodeWithKey(rotationKey,
                                          DGNode::createWithChildren(u"UnaryMinus", {{valueKey, DGTreeRef::retain(rotation)}}));
        }
        return DGTreeRef::retain(child);
    });
}

// The one place the suffix is defined: "frame" becomes "frameTurned". Code that declares the
// turned variable and code that refers to it must both take the name from here.
QString DGTurnedFrameName(const QString& frame) { return frame + QStringLiteral("Turned"); }

// Collects the identifiers of the canvas's parameters that are rectangles, in argument order. An
// argument that lacks a part of the expected structure is skipped, and a canvas without an
// argument sequence gives an empty list.
QStringList DGCanvasFrameParameters(const DGNode& canvas)
{
    QStringList frames;
    const DGTree* arguments = canvas.child(DGKey("arguments"));
    if (!arguments || arguments->kind() != DGTreeClass::Kind::Sequence)
        return frames;
    for (const DGTree* argument : *arguments->asSequence()) {
        const DGNode* parameter = argument ? argument->asNode() : nullptr;
        if (!parameter || !parameter->hasType(u"CanvasParameter"))
            continue;
        const DGTree* type = parameter->child(DGKey("type"));
        const DGNode* typeNode = type ? type->asNode() : nullptr;
        const DGTree* typeNumber = typeNode ? typeNode->child(DGKey("identifier")) : nullptr;
        const DGTree* identifier = parameter->child(DGKey("identifier"));
        // The type is compared as a tree, with a number leaf of 10, the same number
        // DGConvertFrameToTree writes for a frame. The identifier must be a string leaf, because
        // its text is what gets collected.
        if (typeNumber && DGTree::equal(typeNumber, DGNumberWithInteger(10).get()) && identifier && identifier->asString())
            frames << identifier->asString()->text();
    }
    return frames;
}

// Renames the frames that Autoresizing nodes refer to, throughout a tree. Other uses of the same
// identifier are left alone, so the frame's declaration and parameter keep their name.
DGTreeRef DGFramesRenamedTurned(const DGTree* tree, const QStringList& frames)
{
    if (!tree)
        return DGTreeRef();
    // Without frames nothing is renamed: no walk.
    if (frames.isEmpty())
        return DGTreeRef::retain(tree);
    if (const DGNode* node = tree->asNode()) {
        // Children are handled before the node itself, so an Autoresizing node inside another one
        // is renamed as well.
        const DGRef<DGNode> changed =
            DGNodeMapChanged(node, [&](DGKey, const DGTree* child) { return DGFramesRenamedTurned(child, frames); });
        // Continues from the changed node if there is one; starting from the original would drop
        // the renaming done further down.
        const DGNode* result = changed ? changed.get() : node;
        if (result->hasType(u"Autoresizing")) {
            static const DGKey identifierKey("identifier");
            const DGTree* identifier = result->child(identifierKey);
            // Only a listed frame is renamed: with the list holding "frame", an identifier "frame"
            // becomes "frameTurned" and "frame2" stays.
            if (identifier && identifier->asString() && frames.contains(identifier->asString()->text()))
                return result->nodeWithKey(identifierKey, DGConvertToTree(DGTurnedFrameName(identifier->asString()->text())));
        }
        // Without a change the original tree is returned and not a copy, so untouched parts stay
        // shared.
        return changed ? DGTreeRef(changed) : DGTreeRef::retain(tree);
    }
    if (tree->kind() == DGTreeClass::Kind::Sequence)
        return DGSequenceMapChanged(tree->asSequence().get(),
                                    [&](std::size_t, const DGTree* element) { return DGFramesRenamedTurned(element, frames); });
    // Leaves hold no references to frames and come back as they are.
    return DGTreeRef::retain(tree);
}

// Replaces the canvas's isDownwards value with an UpwardTurned node that also carries the frame
// names, so a later step can read them back with DGUpwardMarkedFrames. The key then no longer
// holds a boolean.
DGTreeRef DGCanvasMarkedUpwardTurned(const DGNode& canvas, const QStringList& frames)
{
    std::vector<DGTreeRef> names;
    for (const QString& frame : frames)
        names.push_back(DGConvertToTree(frame));
    // The frames key exists only when there are names to list; DGUpwardMarkedFrames reads a
    // missing key as an empty list.
    DGTreeRef mark = frames.isEmpty() ? DGNode::createWithChildren(u"UpwardTurned", {})
                                      : DGNode::createWithChildren(u"UpwardTurned", {{DGKey("frames"), DGSequence::createWithChildren(std::span<const DGTreeRef>(names))}});
    return canvas.nodeWithKey(DGKey("isDownwards"), std::move(mark));
}

// Reads the names written by DGCanvasMarkedUpwardTurned, following method, canvas, isDownwards and
// frames. Each step passes null on when something is absent or is no node, so an unmarked method
// gives an empty list without a special case.
QStringList DGUpwardMarkedFrames(const DGTree* method)
{
    QStringList frames;
    const DGNode* node = method ? method->asNode() : nullptr;
    const DGTree* canvasTree = node ? node->child(DGKey("canvas")) : nullptr;
    const DGNode* canvas = canvasTree ? canvasTree->asNode() : nullptr;
    const DGTree* markTree = canvas ? canvas->child(DGKey("isDownwards")) : nullptr;
    const DGNode* mark = markTree ? markTree->asNode() : nullptr;
    const DGTree* list = mark ? mark->child(DGKey("frames")) : nullptr;
    // Entries that are no string leaves are skipped; the others keep their order.
    if (list && list->kind() == DGTreeClass::Kind::Sequence)
        for (const DGTree* frame : *list->asSequence())
            if (frame && frame->asString())
                frames << frame->asString()->text();
    return frames;
}

// Prepares a canvas that is referenced from upward-drawing code: it is marked as downwards and
// given an origin with the y negated. A tree that is no node is returned unchanged.
DGTreeRef DGUpwardReferencedCanvas(const DGTree* canvas, const DGTree* x, const DGTree* y)
{
    const DGNode* node = canvas ? canvas->asNode() : nullptr;
    if (!node)
        return DGTreeRef::retain(canvas);
    // The x is used as given, while the y becomes StaticMath {UnaryMinus {y}}: an origin of (5,
    // 12) is written as (5, -12). The negation stays an expression, so a y known only at run time
    // works too.
    const DGTreeRef origin = DGNode::createWithChildren(
        u"Point", {{DGKey("x"), DGTreeRef::retain(x)},
                   {DGKey("y"), DGNode::createWithChildren(
                                    u"StaticMath", {{DGKey("expression"),
                                                     DGNode::createWithChildren(u"UnaryMinus", {{DGKey("value"), DGTreeRef::retain(y)}})}})}});
    // Each nodeWithKey call yields a node with one more key set, so the second call builds on the
    // result of the first and the canvas passed in keeps its own values.
    return node->nodeWithKey(DGKey("isDownwards"), DGBooleanWithBool(true))->nodeWithKey(DGKey("origin"), origin);
}
