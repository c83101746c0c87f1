/*
 * Tells the inspector panel which sections exist and which of them the selected objects want. A
 * fixed table ties section interface files to marker protocols, and a set of such protocols is
 * narrowed to those the whole selection wants: graphics are asked for their list, canvases, desks
 * and documents protocol by protocol. Symbol parameters take a second path, where an object's
 * virtual attributes are picked out and a value type and kind are turned into an interface file
 * name. The functions keep no state between calls.
 */
#include "ui/inspector/DLInspectorSections.h"

#include "expressions/KXValueType.h"
#include "model/document/DLCanvas.h"
#include "model/document/DLDesk.h"
#include "model/document/DLDocument.h"
#include "model/graphics/DLGraphic.h"

namespace {

// The rows of a box stand next to each other under the same section name.
// DLImageExportToggleInspector has to stay at index 14, counted from 0, because
// kDLInspectorImageExportToggleIndex finds it by position: adding or removing a row above it means
// changing that constant too. The protocol belongs to the row and not to the box, so the Shadows
// box mixes three of them.
constexpr DLInspectorSectionSpec kAttributeSections[] = {
    {"DLIdentityInspector", "Identity", false, "DLIdentityProtocol"},
    {"DLVisibilityInspector", "Identity", false, "DLVisibilityProtocol"},
    {"DLBlendingInspector", "Identity", false, "DLBlendingProtocol"},
    {"DLClipInspector", "Identity", false, "DLClipProtocol"},
    {"DLCornersInspector", "Identity", false, "DLCornersProtocol"},
    {"DLOvalInspector", "Identity", false, "DLOvalProtocol"},
    {"DLPolygonInspector", "Identity", false, "DLPolygonProtocol"},
    {"DLStarInspector", "Identity", false, "DLStarProtocol"},
    {"DLCanvasInspector", "Identity", false, "DLCanvasProtocol"},
    {"DLCanvasSymbolInspector", "SymbolSettings", false, "DLCanvasProtocol"},
    {"DLCodeExportToggleInspector", "CodeExport", true, "DLCanvasProtocol"},
    {"DLCodeExportInspector", "CodeExport", false, "DLCanvasProtocol"},
    {"DLCanvasScalingInspector", "CodeExport", false, "DLCanvasProtocol"},
    {"DLCanvasScissorsInspector", "CodeExport", false, "DLCanvasProtocol"},
    {"DLImageExportToggleInspector", "ImageExport", true, "DLCanvasProtocol"},
    {"DLCanvasBackgroundToggleInspector", "Background", true, "DLCanvasProtocol"},
    {"DLCanvasBackgroundInspector", "Background", false, "DLCanvasProtocol"},
    {"DLCanvasGridInspector", "Grid", false, "DLCanvasProtocol"},
    {"DLCanvasGuidesToggleInspector", "Guides", true, "DLCanvasProtocol"},
    {"DLCanvasColumnGuidesInspector", "Guides", false, "DLCanvasProtocol"},
    {"DLCanvasRowGuidesInspector", "Guides", false, "DLCanvasProtocol"},
    {"DLLooksmithInspector", "Looksmith", false, "DLLooksmithProtocol"},
    {"DLPositionInspector", "Position & Dimensions", false, "DLPositionProtocol"},
    {"DLResizingInspector", "Position & Dimensions", false, "DLPositionProtocol"},
    {"DLBezierPositionInspector", "Position & Dimensions", false, "DLBezierPositionProtocol"},
    {"DLBezierResizingInspector", "Position & Dimensions", false, "DLBezierPositionProtocol"},
    {"DLTransformsToggleInspector", "Transformation", true, "DLTransformationProtocol"},
    {"DLTransformationInspector", "Transformation", false, "DLTransformationProtocol"},
    {"DLFrameInspector", "Frame", false, "DLFrameProtocol"},
    {"DLSymbolInspector", "Symbol", false, "DLSymbolProtocol"},
    {"DLControlPointInspector", "ControlPoint", false, "DLControlPointProtocol"},
    {"DLControlPointResizingInspector", "ControlPoint", false, "DLControlPointProtocol"},
    {"DLTextToggleInspector", "Text", true, "DLTextProtocol"},
    {"DLTextContentInspector", "Text", false, "DLTextProtocol"},
    {"DLTextSettingsInspector", "Text", false, "DLTextProtocol"},
    {"DLFillToggleInspector", "Fill", true, "DLStyleProtocol"},
    {"DLFillSettingsInspector", "Fill", false, "DLStyleProtocol"},
    {"DLFillGradientInspector", "Fill", false, "DLStyleProtocol"},
    {"DLFillPatternInspector", "Fill", false, "DLStyleProtocol"},
    {"DLStrokeToggleInspector", "Stroke", true, "DLStyleProtocol"},
    {"DLStrokePopUpInspector", "Stroke", false, "DLStyleProtocol"},
    {"DLStrokeSettingsInspector", "Stroke", false, "DLStyleProtocol"},
    {"DLDashPatternInspector", "Stroke", false, "DLStyleProtocol"},
    {"DLShadowsToggleInspector", "Shadows", true, "DLShadowProtocol"},
    {"DLFillShadowInspector", "Shadows", false, "DLStyleProtocol"},
    {"DLStrokeShadowInspector", "Shadows", false, "DLStyleProtocol"},
    {"DLTextShadowInspector", "Shadows", false, "DLStyleProtocol"},
    {"DLGroupShadowInspector", "Shadows", false, "DLGroupProtocol"},
};

// Variable kinds of numbers.
constexpr qint64 kKindFraction = 2;
constexpr qint64 kKindAngle = 3;

} // namespace

std::span<const DLInspectorSectionSpec> DLInspectorAttributeSections()
{
    // The array has static storage, so the span stays valid for the whole run and callers need no
    // copy.
    return kAttributeSections;
}

QString DLInspectorNibNameForAttribute(const std::vector<int>& types, qint64 kind)
{
    // Later types in the list have no influence. The -1 stands in for an empty list, on which
    // front() would be undefined.
    const int first = types.empty() ? -1 : types.front();
    switch (first) {
    case KXTypeNumber:
        // The kind counts for numbers only: type number with kind 3 gives the angle file, with
        // kind 2 the ratio file, and with another kind the plain number file.
        if (kind == kKindAngle)
            return QStringLiteral("DLAngleAttributeInspector");
        if (kind == kKindFraction)
            return QStringLiteral("DLRatioAttributeInspector");
        return QStringLiteral("DLNumberAttributeInspector");
    case KXTypeString:
        return QStringLiteral("DLStringAttributeInspector");
    case KXTypeBoolean:
        return QStringLiteral("DLBoolAttributeInspector");
    case KXTypeColor:
        return QStringLiteral("DLColorAttributeInspector");
    case KXTypeGradient:
        return QStringLiteral("DLGradientAttributeInspector");
    case KXTypeShadow:
        return QStringLiteral("DLShadowAttributeInspector");
    case KXTypeImage:
        return QStringLiteral("DLImageAttributeInspector");
    case KXTypePoint:
        return QStringLiteral("DLPointAttributeInspector");
    case KXTypeRect:
        return QStringLiteral("DLRectangleAttributeInspector");
    case KXTypeSize:
        return QStringLiteral("DLSizeAttributeInspector");
    default:
        // A type without a case of its own gets the plain number file, and its kind is not looked
        // at.
        return QStringLiteral("DLNumberAttributeInspector");
    }
}

QStringList DLInspectorAttributeNibNames()
{
    // These are the twelve names that DLInspectorNibNameForAttribute can return. The two lists are
    // kept in step by hand, so a new case there needs its name here.
    return {QStringLiteral("DLAngleAttributeInspector"),     QStringLiteral("DLRatioAttributeInspector"),
            QStringLiteral("DLNumberAttributeInspector"),    QStringLiteral("DLStringAttributeInspector"),
            QStringLiteral("DLBoolAttributeInspector"),      QStringLiteral("DLColorAttributeInspector"),
            QStringLiteral("DLGradientAttributeInspector"),  QStringLiteral("DLShadowAttributeInspector"),
            QStringLiteral("DLImageAttributeInspector"),     QStringLiteral("DLPointAttributeInspector"),
            QStringLiteral("DLRectangleAttributeInspector"), QStringLiteral("DLSizeAttributeInspector")};
}

bool DLInspectedObjectWantsInspector(const platform::Object& object, const QString& protocol)
{
    // The casts are tried in turn and the first class that fits gives the answer.
    if (const auto* graphic = dynamic_cast<const DLGraphic*>(&object))
        return graphic->wantsInspectorForProtocol(protocol);
    if (const auto* canvas = dynamic_cast<const DLCanvas*>(&object))
        return canvas->wantsInspectorForProtocol(protocol);
    if (const auto* desk = dynamic_cast<const DLDesk*>(&object))
        return desk->wantsInspectorForProtocol(protocol);
    if (const auto* document = dynamic_cast<const DLDocument*>(&object))
        return document->wantsInspectorForProtocol(protocol);
    // An object of another class wants nothing, so a single one in a selection empties the result
    // of DLProtocolsWantedByAll.
    return false;
}

QSet<QString> DLProtocolsWantedByAll(const std::vector<std::shared_ptr<platform::Object>>& selection,
                                     const QSet<QString>& protocols)
{
    // Starts from the full set and only ever removes, so an empty selection returns all the given
    // protocols. With {A, B, C} given, a graphic listing A and B leaves {A, B}, and a canvas that
    // wants only B then leaves {B}.
    QSet<QString> wanted = protocols;
    // Most selected graphics list what the one before listed; the wanted set
    // already lacks what that list lacked.
    QStringList previous;
    // Tells "no graphic seen yet" from "the last graphic listed nothing". Without it, a first
    // graphic with an empty list would equal the initial previous and be skipped, leaving the set
    // unfiltered.
    bool filtered = false;
    for (const auto& object : selection) {
        if (wanted.isEmpty())
            break;
        // A null entry can want nothing, so no protocol is wanted by all.
        if (!object)
            return {};
        if (const auto* graphic = dynamic_cast<const DLGraphic*>(object.get())) {
            QStringList own = graphic->inspectorProtocols();
            // Skipping stays correct even if other objects came in between, because the set never
            // grows back. The comparison minds the order: the same names in another order only
            // cost one more filtering pass.
            if (filtered && own == previous)
                continue;
            // erase() returns the iterator after the removed element, so the loop header must not
            // advance it as well.
            for (auto it = wanted.begin(); it != wanted.end();)
                it = own.contains(*it) ? std::next(it) : wanted.erase(it);
            previous = std::move(own);
            filtered = true;
        } else {
            // This branch leaves previous alone, so a later graphic can still be compared with the
            // last graphic before it.
            for (auto it = wanted.begin(); it != wanted.end();)
                it = DLInspectedObjectWantsInspector(*object, *it) ? std::next(it) : wanted.erase(it);
        }
    }
    return wanted;
}

DLGraphicAttributeList DLInspectedObjectVirtualAttributes(const platform::Object& object)
{
    const auto* graphic = dynamic_cast<const DLGraphic*>(&object);
    if (!graphic)
        return {};
    // The names decide both the choice and the order of the result. For names b, x, a and
    // attributes a, b the result is b, a: x has no match and is left out without a gap.
    const QStringList names = graphic->virtualAttributes();
    // Returns before the full attribute list is asked for, which would serve no purpose without
    // names.
    if (names.isEmpty())
        return {};
    const DLGraphicAttributeList all = graphic->attributes();
    DLGraphicAttributeList virtuals;
    for (const QString& name : names)
        for (const auto& attribute : all)
            if (attribute && attribute->name() == name) {
                virtuals.push_back(attribute);
                // The first attribute of that name wins, so a name adds at most one entry.
                break;
            }
    return virtuals;
}
