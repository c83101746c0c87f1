// Bound point coordinates of a Bézier: the display space in which the
// inspector shows and takes the coordinates of the selected control points,
// the undefined keys through which it reads and writes them and their
// bindings, binding and unbinding the selected coordinates, and the
// Bézier's bindable attributes.
//
// None of these values is a property: the inspector reaches them by key
// ("displayControlPointX", "displayControlPointY__VAR", …) and the answers
// aggregate over the selected handles, with the platform's no-selection and
// multiple-values markers.

#include "model/graphics/DLBezier.h"

#include "model/document/DLCanvas.h"
#include "model/document/DLDocument.h"
#include "model/providers/DLOffsetExpression.h"
#include "expressions/KXValueType.h"
#include "foundation/DLGeometry.h"
#include "foundation/StringAdditions.h"
#include "model/library/DLVariable.h"
#include "platform/Assert.h"
#include "platform/NumberFormat.h"
#include "model/editing/DLGizmo.h"
#include "model/graphics/DLGraphicsFileHelpers.h"

#include <array>
#include <cmath>

using platform::Point;
using platform::Value;
using Provider = DLBezierPathPointData::Provider;

namespace {

using dlgraphics::kControlPointX;
using dlgraphics::kControlPointY;
using dlgraphics::kVar;
using dlgraphics::kUsesVar;
using dlgraphics::kVarOffset;
using dlgraphics::kIsBeingLimited;
// Names the combined attribute that covers both axes at once. It matters to the attribute list and
// to controlPointAttribute; the key parser below knows just the X and Y names, so this one cannot
// be read or written there.
const QString kControlPointPosition = QStringLiteral("displayControlPointPosition");

// The four point-spring keys: horizontal, min side.
struct SpringKey {
    const char* key;
    bool horizontal;
    bool min;
};
// springKey hands out pointers into this table, which stay valid because the array has static
// storage.
constexpr std::array<SpringKey, 4> kSpringKeys = {{{"flexibleControlPointMinX", true, true},
                                                   {"flexibleControlPointMaxX", true, false},
                                                   {"flexibleControlPointMinY", false, true},
                                                   {"flexibleControlPointMaxY", false, false}}};

// Exact match against the four names. A null result is the normal answer for other keys and tells
// the callers to go on with their own handling.
const SpringKey* springKey(const QString& key)
{
    for (const SpringKey& spring : kSpringKeys)
        if (key == QLatin1String(spring.key))
            return &spring;
    return nullptr;
}

// Splits "displayControlPointX<suffix>" into the axis and the suffix (one
// of "", "__VAR", "__VAROFFSET", "__USESVAR", "__ISBEINGLIMITED").
bool controlPointKey(const QString& key, bool* horizontal, QString* suffix)
{
    // The loop walks over pointers to the two names, so comparing the pointer afterwards tells
    // which axis matched without a second string comparison.
    for (const QString* base : {&kControlPointX, &kControlPointY}) {
        if (!key.startsWith(*base))
            continue;
        const QString rest = key.mid(base->size());
        // The remainder must be one of the known suffixes. A longer name that merely begins like a
        // control point key is not claimed and ends up with the superclass; the out parameters are
        // then left untouched.
        if (rest.isEmpty() || rest == kVar || rest == kVarOffset || rest == kUsesVar || rest == kIsBeingLimited) {
            *horizontal = base == &kControlPointX;
            *suffix = rest;
            return true;
        }
    }
    return false;
}

// The axes an attribute of the control points binds; none for other attributes.
bool controlPointAttribute(const QString& name, bool* x, bool* y)
{
    *x = name == kControlPointX || name == kControlPointPosition;
    *y = name == kControlPointY || name == kControlPointPosition;
    return *x || *y;
}

// Arithmetic mean, taken per axis: (0, 0) and (10, 4) give (5, 2). An empty list divides by 1
// instead of 0.
Point mean(const std::vector<Point>& points)
{
    Point sum;
    for (const Point& p : points)
        sum = DLPointAdd(sum, p);
    const double n = points.empty() ? 1.0 : double(points.size());
    return Point{sum.x / n, sum.y / n};
}

// A null item counts as no variable, so callers can pass the result of a failed cast straight in.
bool isVariable(const std::shared_ptr<DLLibraryItem>& item)
{
    return item && item->isMemberOf(DLVariable::staticClassInfo().name());
}

} // namespace

// ---- display space -------------------------------------------------------------------------

Point DLBezier::displayPositionForControlPointPosition(Point position) const
{
    // The sign turns the y axis over on a flipped canvas; x is the same in both cases.
    const double s = isOnFlippedCanvas() ? -1 : 1;
    // With a transformation in play the coordinates are shown relative to the shape, without the
    // anchor. Otherwise the anchor is added: anchor (100, 50) and position (10, 5) show as (110,
    // 55), or as (110, 45) on a flipped canvas.
    if (needsTransformation())
        return Point{position.x, s * position.y};
    const Point a = originAwareAnchorInOutermostUntransformedGroup_ShapeSpace();
    return Point{a.x + position.x, a.y + s * position.y};
}

// Exact inverse of the conversion above, and the two must change together, since a written
// coordinate passes through both. On a flipped canvas with anchor (100, 50), display (110, 45)
// gives x = 10 and y = -1 * (45 - 50) = 5.
Point DLBezier::controlPointPositionForDisplayPosition(Point display) const
{
    const double s = isOnFlippedCanvas() ? -1 : 1;
    if (needsTransformation())
        return Point{display.x, s * display.y};
    const Point a = originAwareAnchorInOutermostUntransformedGroup_ShapeSpace();
    return Point{display.x - a.x, s * (display.y - a.y)};
}

// A vector is a difference of two positions, so the anchor cancels out and just the direction of y
// has to be adapted.
Point DLBezier::displayVectorForControlPointVector(Point vector) const
{
    return Point{vector.x, isOnFlippedCanvas() ? -vector.y : vector.y};
}

// The offset goes into the expression text with three decimals, so an offset read back from a
// binding can differ slightly from the one computed when it was made.
QString DLBezier::offsetExpression(const QString& operand, double offset)
{
    return offsetExpressionText(operand, offset, [](double c) { return platform::formatFixed(c, 3); });
}

// ---- attributes and limits -------------------------------------------------------------------

DLGraphicAttributeList DLBezier::attributes() const
{
    // A Bézier's rect follows its points and it carries no text.
    static const QStringList removed = {QStringLiteral("displayHeight"),    QStringLiteral("displayWidth"),
                                        QStringLiteral("displayY"),         QStringLiteral("displayX"),
                                        QStringLiteral("displayFrame"),     QStringLiteral("displayFrameSize"),
                                        QStringLiteral("text"),             QStringLiteral("position"),
                                        QStringLiteral("fontSize")};
    DLGraphicAttributeList list;
    // Inherited attributes keep their order and the point attributes follow them.
    for (const auto& attribute : DLPathGraphic::attributes())
        if (!removed.contains(attribute->name()))
            list.push_back(attribute);
    using A = DLGraphicAttribute;
    list.push_back(A::graphicAttributeWithName(kControlPointX, QStringLiteral("Control Point X"), int(KXTypeNumber)));
    list.push_back(A::graphicAttributeWithName(kControlPointY, QStringLiteral("Control Point Y"), int(KXTypeNumber)));
    // The combined attribute is point-valued and maps onto the two single ones through .x and .y,
    // the same member names bindSelection appends to the variable's identifier when it binds both
    // axes.
    list.push_back(A::graphicAttributeWithName(
        kControlPointPosition, QStringLiteral("Control Point Position"), int(KXTypePoint),
        A::PropertyExpressions{{kControlPointX, QStringLiteral("%@.x")}, {kControlPointY, QStringLiteral("%@.y")}}));
    return list;
}

std::vector<std::pair<QString, DLLimitPtr>> DLBezier::propertyLimits() const
{
    auto limits = DLPathGraphic::propertyLimits();
    // The same kind of limit that bindSelection puts on each provider it creates, so typed and
    // bound coordinates fall under one rule.
    limits.emplace_back(kControlPointX, DLLimit::limitReal());
    limits.emplace_back(kControlPointY, DLLimit::limitReal());
    return limits;
}

// ---- reading and writing the keys ----------------------------------------------------------

Provider DLBezier::providerOfControlPoint(const DLBezierPathPointData* data, const DLBezierControlPointGizmo& handle,
                                          bool horizontal)
{
    // A point without a data record has nothing bound, which is reported like a record whose
    // provider is null.
    if (!data)
        return nullptr;
    switch (handle.type()) {
    case DLControlPointTypeCentral: return horizontal ? data->providerCentralX() : data->providerCentralY();
    case DLControlPointTypeEntering: return horizontal ? data->providerEnteringX() : data->providerEnteringY();
    case DLControlPointTypeExiting: return horizontal ? data->providerExitingX() : data->providerExitingY();
    // Other handle types have no coordinate that could be bound.
    default: return nullptr;
    }
}

// Looks the record up by the path's identifier for the point, not by its index. One record serves
// the central, entering and exiting handles, so callers still need providerOfControlPoint to pick
// the right pair.
DLBezierPathPointDataPtr DLBezier::dataOfControlPoint(const DLBezierControlPointGizmo& handle) const
{
    if (!m_path)
        return nullptr;
    const auto it = m_pathPointData.find(m_path->identifierOfControlPoint(handle));
    return it == m_pathPointData.end() ? nullptr : it->second;
}

// The spring keys and the control point keys are tried before the superclass, which gets whatever
// neither parser recognises.
Value DLBezier::valueForUndefinedKey(const QString& key) const
{
    if (const SpringKey* spring = springKey(key))
        return readSpringKey(spring->horizontal, spring->min);
    bool horizontal = true;
    QString suffix;
    if (controlPointKey(key, &horizontal, &suffix))
        return readControlPointKey(key, horizontal, suffix);
    return DLPathGraphic::valueForUndefinedKey(key);
}

Value DLBezier::readControlPointKey(const QString&, bool horizontal, const QString& suffix) const
{
    const auto handles = selection();
    // The code below relies on this check: it dereferences the optionals and takes the front
    // handle without testing again, which is valid only with at least one handle.
    if (handles.empty() || !m_path)
        return Value::noSelection();

    if (suffix == kIsBeingLimited || suffix == kUsesVar) {
        // Stays empty until the first handle has answered; from then on a differing answer ends
        // the read. One bound and one unbound point therefore give the multiple-values marker for
        // the uses-variable key.
        std::optional<bool> all;
        for (const auto& handle : handles) {
            const Provider provider = providerOfControlPoint(dataOfControlPoint(*handle).get(), *handle, horizontal);
            // An unbound coordinate answers false to both questions.
            const bool answer = suffix == kUsesVar ? bool(provider) : provider && provider->isBeingLimited();
            if (all && *all != answer)
                return Value::multipleValues();
            all = answer;
        }
        return Value(*all);
    }
    if (suffix == kVar) {
        // The optional and the pointer inside it mean different things: an empty optional says
        // that no handle has been looked at, a null pointer that a provider uses no library item.
        std::optional<std::shared_ptr<DLLibraryItem>> common;
        for (const auto& handle : handles) {
            const Provider provider = providerOfControlPoint(dataOfControlPoint(*handle).get(), *handle, horizontal);
            // An unbound coordinate gives the multiple-values marker here even if no selected
            // handle is bound. The uses-variable key is the one that tells these cases apart.
            if (!provider)
                return Value::multipleValues();
            const DLLibraryItemSet used = provider->usedLibraryItems();
            // The first item used stands for the whole expression, and the comparison is by
            // identity of the item, not by its value.
            const std::shared_ptr<DLLibraryItem> variable = used.empty() ? nullptr : used.at(0);
            if (common && *common != variable)
                return Value::multipleValues();
            common = variable;
        }
        return Value(*common);
    }
    if (suffix == kVarOffset) {
        std::optional<double> previous;
        for (const auto& handle : handles) {
            const Provider provider = providerOfControlPoint(dataOfControlPoint(*handle).get(), *handle, horizontal);
            const double offset = offsetOfValueProviderExpression(provider.get());
            // Each offset is compared with the one before it, within the tolerance of
            // DLNearlyEqual, since offsets come from rounded text and computed positions.
            if (previous && !DLNearlyEqual(offset, *previous))
                return Value::multipleValues();
            previous = offset;
        }
        return Value(*previous);
    }
    // The coordinate itself: any one handle is the reference.
    auto coordinate = [&](const DLBezierControlPointGizmo& handle) {
        // The comparison takes place in display space, so points count as equal exactly when the
        // inspector would show the same number for them.
        const Point d = displayPositionForControlPointPosition(m_path->positionOfControlPoint(handle));
        return horizontal ? d.x : d.y;
    };
    const double reference = coordinate(*handles.front());
    for (const auto& handle : handles)
        if (!DLNearlyEqual(coordinate(*handle), reference))
            return Value::multipleValues();
    return Value(reference);
}

void DLBezier::setValueForUndefinedKey(const Value& value, const QString& key)
{
    if (const SpringKey* spring = springKey(key)) {
        writeSpringKey(value, spring->horizontal, spring->min);
        return;
    }
    bool horizontal = true;
    QString suffix;
    // The uses-variable and is-being-limited keys can be read but are not written here; they go to
    // the superclass together with unknown keys.
    if (controlPointKey(key, &horizontal, &suffix) && (suffix.isEmpty() || suffix == kVar || suffix == kVarOffset)) {
        writeControlPointKey(value, key, horizontal, suffix);
        return;
    }
    DLPathGraphic::setValueForUndefinedKey(value, key);
}

void DLBezier::writeControlPointKey(const Value& value, const QString& key, bool horizontal, const QString& suffix)
{
    const auto handles = selection();
    if (handles.empty() || !m_path)
        return;

    // This branch has to come before the number check, because its value is a library item.
    if (suffix == kVar) {
        // Null is not a way to unbind; that goes through stopUsingVariableForAttribute.
        if (value.isNull()) {
            platform::softAssertionFailed(QStringLiteral("Value of property with attached variable must not be nil"));
            return;
        }
        const auto variable = value.objectAs<DLLibraryItem>();
        if (!isVariable(variable)) {
            // Markers and other library items name no variable to bind to.
            platform::softAssertionFailed(QStringLiteral("Control point coordinates can only be bound to a variable"));
            return;
        }
        // Strips the suffix so that the undo title names the coordinate:
        // "displayControlPointX__VAR" becomes "displayControlPointX".
        const QString property = key.chopped(kVar.size());
        // Undoing restores the points and their data through their own
        // registrations first; the write-back then only acts when the key
        // does not already read the old variable, so it never re-binds (and
        // re-centres) points that are back as they were.
        registerUndo(QStringLiteral("Change %1").arg(foundation::unidentifierString(property)),
                     [key, old = valueForKey(key)](DLGraphic& g) {
                         // The old value was read before the binding and may be a marker instead
                         // of a variable. In that case there is nothing to write back.
                         if (!isVariable(old.objectAs<DLLibraryItem>()) || g.valueForKey(key) == old)
                             return;
                         g.setValueForKey(old, key);
                     });
        // Exactly one axis is set here, so the variable is bound as a plain number and not through
        // its .x or .y.
        bindSelection(variable, horizontal, !horizontal);
        return;
    }
    if (!value.isNumber()) {
        platform::softAssertionFailed(QStringLiteral("A control point coordinate must be a number"));
        return;
    }
    const double v = value.toDouble();
    // NaN or an infinity would pass the number check above and end up in the path's geometry.
    if (!std::isfinite(v)) {
        platform::softAssertionFailed(QStringLiteral("A control point coordinate must be finite"));
        return;
    }

    DLChangeBracket changes(document());
    if (suffix == kVarOffset) {
        // Unbound handles are skipped, as they have no expression to hold an offset. setOffset
        // works on the providers themselves, so the path has to be brought up to date afterwards.
        for (const auto& handle : handles)
            if (const Provider provider = providerOfControlPoint(dataOfControlPoint(*handle).get(), *handle, horizontal))
                setOffset(v, provider);
        updatePathForCurrentPathPointData();
        return;
    }
    auto copy = m_path->copy();
    for (const auto& handle : handles) {
        // The position is read from the copy, not from m_path, so moves made earlier in this loop
        // are taken into account. Just one coordinate is replaced: with anchor (100, 50), setting
        // X to 120 on a point shown at (110, 55) gives (120, 55), which is stored as (20, 5).
        Point d = displayPositionForControlPointPosition(copy->positionOfControlPoint(*handle));
        (horizontal ? d.x : d.y) = v;
        copy->moveControlPoint(*handle, controlPointPositionForDisplayPosition(d), false);
    }
    // One setPath after the loop turns the move of the whole selection into a single change of
    // path.
    setPath(copy);
}

// ---- binding and unbinding -----------------------------------------------------------------

void DLBezier::useLibraryItem(const std::shared_ptr<DLLibraryItem>& item, const QString& attributeName)
{
    bool x = false, y = false;
    // The helper reports at least one axis when it returns true, which bindSelection depends on.
    if (!controlPointAttribute(attributeName, &x, &y)) {
        DLPathGraphic::useLibraryItem(item, attributeName);
        return;
    }
    if (!item) {
        platform::softAssertionFailed(QStringLiteral("Cannot use nil library item for attribute"));
        return;
    }
    if (!isVariable(item)) {
        platform::softAssertionFailed(QStringLiteral("Control point coordinates can only be bound to a variable"));
        return;
    }
    bindSelection(item, x, y);
}

void DLBezier::stopUsingVariableForAttribute(const QString& name)
{
    bool x = false, y = false;
    if (!controlPointAttribute(name, &x, &y)) {
        DLPathGraphic::stopUsingVariableForAttribute(name);
        return;
    }
    // Stopping the combined position attribute clears both axes, a single coordinate just its own.
    unbindSelection(x, y);
}

// Binds the selected handles to one variable while keeping their arrangement: the variable takes
// the place of their centre and each handle gets its distance from it as an offset. The caller
// must request at least one axis.
void DLBezier::bindSelection(const std::shared_ptr<DLLibraryItem>& variable, bool x, bool y)
{
    const auto handles = selection();
    if (handles.empty() || !m_path || !variable)
        return;
    DLChangeBracket changes(document());
    willChange();
    // Locals are destroyed in reverse order, so didChange runs before the change bracket closes,
    // on whichever path the method is left.
    platform::ScopeGuard changed([this] { didChange(); });

    // Positions are collected before anything changes and stay in step with handles by index.
    std::vector<Point> positions;
    for (const auto& handle : handles)
        positions.push_back(m_path->positionOfControlPoint(*handle));
    // Handles at x = 10 and x = 30 have their centre at 20 and get the offsets -10 and +10.
    const Point centre = mean(positions);
    // Offsets are shape-space differences while providers yield display
    // coordinates: on a flipped canvas the y offsets are negated, or the
    // binding would mirror the points' vertical arrangement.
    const double s = isOnFlippedCanvas() ? -1 : 1;
    const QString identifier = variable->identifier();

    auto make = [this](const QString& text) -> Provider {
        KXError error;
        auto provider = DLValueProviderExpression::providerWithExpression(text, this, &error);
        if (provider)
            provider->setLimit(DLLimit::limitReal());
        return provider;  // text that does not compile leaves the coordinate unbound
    };

    // The bindings are gathered in a copy of the dictionary and installed in one go at the end.
    DLPathPointDataDictionary merged = m_pathPointData;
    for (size_t i = 0; i < handles.size(); ++i) {
        const DLBezierControlPointGizmo& handle = *handles[i];
        // Handles of other types get no binding, although their positions have counted towards the
        // centre.
        if (handle.type() != DLControlPointTypeCentral && handle.type() != DLControlPointTypeEntering &&
            handle.type() != DLControlPointTypeExiting)
            continue;
        const qint64 id = m_path->identifierOfControlPoint(handle);
        // Looks in the merged copy, not in m_pathPointData: if two handles of one point are
        // selected, the second must build on the record the first has just stored, or the first
        // binding would be lost.
        const auto it = merged.find(id);
        const DLBezierPathPointDataPtr data =
            it != merged.end() && it->second ? it->second : DLBezierPathPointData::bezierPathPointData();
        // On a flipped canvas y positions 10 and 30 give +10 and -10 instead of -10 and +10.
        const Point d{positions[i].x - centre.x, s * (positions[i].y - centre.y)};
        // Starting from the present providers keeps the binding of an axis that is not being
        // changed.
        Provider px = providerOfControlPoint(data.get(), handle, true);
        Provider py = providerOfControlPoint(data.get(), handle, false);
        // Binding both axes treats the variable as a point and uses its members; binding one axis
        // uses the variable itself as the number.
        if (x && y) {
            px = make(offsetExpression(identifier + QStringLiteral(".x"), d.x));
            py = make(offsetExpression(identifier + QStringLiteral(".y"), d.y));
        } else if (x) {
            px = make(offsetExpression(identifier, d.x));
        } else {
            py = make(offsetExpression(identifier, d.y));
        }
        // Each of these calls takes both providers, whatever its name suggests, so px and py must
        // be final by now. The default case can only be the exiting handle, because of the filter
        // above.
        switch (handle.type()) {
        case DLControlPointTypeCentral: merged[id] = data->dataWithProviderCentralX(px, py); break;
        case DLControlPointTypeEntering: merged[id] = data->dataWithProviderEnteringX(px, py); break;
        default: merged[id] = data->dataWithProviderExitingX(px, py); break;
        }
    }
    // The data must be installed first, since the path is then updated from it.
    setPathPointData(merged);
    updatePathForCurrentPathPointData();
}

void DLBezier::unbindSelection(bool x, bool y)
{
    const auto handles = selection();
    if (handles.empty() || !m_path)
        return;
    DLChangeBracket changes(document());
    DLPathPointDataDictionary merged = m_pathPointData;
    bool unbound = false;
    for (const auto& handle : handles) {
        const auto it = merged.find(m_path->identifierOfControlPoint(*handle));
        // A point without a record has nothing to unbind, and no record is created for it.
        if (it == merged.end() || !it->second)
            continue;
        const DLBezierPathPointDataPtr& data = it->second;
        const Provider oldX = providerOfControlPoint(data.get(), *handle, true);
        const Provider oldY = providerOfControlPoint(data.get(), *handle, false);
        // Asking to unbind x on a handle that has just y bound changes nothing and does not count
        // as a change.
        if (!((x && oldX) || (y && oldY)))
            continue;
        unbound = true;
        // A null provider means unbound. The other axis has to be passed back in, because the
        // replacement record is built from both.
        const Provider px = x ? nullptr : oldX;
        const Provider py = y ? nullptr : oldY;
        switch (handle->type()) {
        case DLControlPointTypeCentral: it->second = data->dataWithProviderCentralX(px, py); break;
        case DLControlPointTypeEntering: it->second = data->dataWithProviderEnteringX(px, py); break;
        case DLControlPointTypeExiting: it->second = data->dataWithProviderExitingX(px, py); break;
        default: break;
        }
    }
    // Nothing was bound: the points' data and the canvas stay as they are.
    if (unbound)
        setPathPointData(merged);
}

// ---- change notices ------------------------------------------------------------------------

QStringList DLBezier::keyPathsForValuesAffectingValueForKey(const QString& key) const
{
    // A spring key depends on the graphic's own margins along its axis and on frameCompatibility,
    // so a change to one of these also announces the key.
    QStringList paths = DLPathGraphic::keyPathsForValuesAffectingValueForKey(key);
    if (const SpringKey* spring = springKey(key)) {
        if (spring->horizontal)
            paths << QStringLiteral("flexibleMinX") << QStringLiteral("flexibleMaxX");
        else
            paths << QStringLiteral("flexibleMinY") << QStringLiteral("flexibleMaxY");
        paths << QStringLiteral("frameCompatibility");
    }
    return paths;
}
