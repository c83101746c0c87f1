// Blending: CGContext. Transparency layers, alpha and blend-mode settings
// become context calls; a blend mode given by its number becomes an
// abstract node while composing and a kCGBlendMode value while unparsing.
// Loads for UIKit and AppKit.
// The map is in BlendingCGContext.rules; the two rule lists are made here
// from the blend-mode table.
#include "rulegraft/modules/apple_framework/DGBlendModes.h"

#include "rulegraft/core/DGContainers.h"
#include "rulegraft/core/DGParser.h"
#include "rulegraft/core/DGTree.h"
#include "rulegraft/core/DGTreeClass.h"
#include "rulegraft/modules/DGRuleFile.h"

#include <atomic>
#include <cmath>
#include <mutex>
#include <vector>

namespace {

struct BlendModeRow {
    int number;
    QString name;
    const DGTreeClass* nodeClass;
};

std::atomic<int> blendModeTableBuilds{0};

// The numbers are those of the Core Graphics enumeration, in its order.
const std::vector<BlendModeRow>& blendModeTable()
{
    static std::once_flag once;
    static std::vector<BlendModeRow> table;
    std::call_once(once, [] {
        static const char* const names[] = {
            "Normal",         "Multiply",  "Screen",          "Overlay",       "Darken",         "Lighten",
            "ColorDodge",     "ColorBurn", "SoftLight",       "HardLight",     "Difference",     "Exclusion",
            "Hue",            "Saturation", "Color",          "Luminosity",    "Clear",          "Copy",
            "SourceIn",       "SourceOut", "SourceAtop",      "DestinationOver", "DestinationIn", "DestinationOut",
            "DestinationAtop", "XOR",      "PlusDarker",      "PlusLighter",
        };
        table.reserve(std::size(names));
        for (int number = 0; number < int(std::size(names)); ++number) {
            const QString name = QString::fromLatin1(names[number]);
            table.push_back({number, name, DGNode_classForType(QStringLiteral("BlendMode") + name)});
        }
        blendModeTableBuilds.fetch_add(1, std::memory_order_relaxed);
    });
    return table;
}

// BlendMode {blendMode: number} → the row's abstract node.
DGRulePtr blendingComposingRule(DGTreeRef node, int number, const QString&)
{
    DGTreeRef pattern = DGNode::createWithChildren(u"BlendMode", {{DGKey(u"blendMode"), DGNumberWithReal(number)}});
    return DGRule::matchReplace(std::move(pattern), std::move(node));
}

// The abstract node → EnumValue {enum: "kCGBlendMode", case: 'Name'}.
DGRulePtr blendingUnparsingRule(DGTreeRef node, int, const QString& name)
{
    DGTreeRef value = DGNode::createWithChildren(u"EnumValue", {{DGKey(u"enum"), DGParser::treeFromString(QStringLiteral("kCGBlendMode"))},
                                                                 {DGKey(u"case"), DGString::createWithString(name)}});
    return DGRule::matchReplace(std::move(node), std::move(value));
}

// A document can carry a number outside the table (it is read unchecked).
// Left alone it would stay a BlendMode node that prints as nothing, giving
// a set-blend-mode call without its argument; like the renderer, which
// draws an unknown mode as normal, it becomes the normal mode, whose call
// is dropped.
DGRulePtr blendingUnknownNumberRule()
{
    DGTreeRef pattern = DGNode::createWithChildren(
        u"BlendMode", {{DGKey(u"blendMode"), DGMeta::createWithRepresentedClass(DGTreeClass::Number())}});
    return DGRule::matchWithBlock(std::move(pattern), [](const DGTree* tree, DGRuleBindingsPtr&) -> DGTreeRef {
        const DGNumber* number = tree->asNode()->child(DGKey(u"blendMode"))->asNumber();
        const double value = number ? number->value() : 0;
        for (const BlendModeRow& row : blendModeTable()) {
            if (std::fabs(value - row.number) < 1e-13)
                return DGTreeRef::retain(tree); // a row's own rule takes it
        }
        return DGNode::create(blendModeTable().front().nodeClass);
    });
}

} // namespace

DGRuleList DGBlendModeRules(const DGBlendModeRuleMaker& maker)
{
    DGRuleList rules;
    for (const BlendModeRow& row : blendModeTable()) {
        if (DGRulePtr rule = maker(DGNode::create(row.nodeClass), row.number, row.name))
            rules.append(std::move(rule));
    }
    return rules;
}

int DGBlendModeTableBuildCount() { return blendModeTableBuilds.load(std::memory_order_relaxed); }

class DGModule_Blending_CGContext : public DGRuleFileModule {
public:
    DGModule_Blending_CGContext() : DGRuleFileModule(QStringLiteral("apple_framework/BlendingCGContext.rules")) {}
    QString name() const override { return QStringLiteral("Blending: CGContext"); }
    bool shouldLoad() const override { return configurationOrDefault()->isUIKitOrAppKit(); }

    DGRuleList composingRules() const override
    {
        DGRuleList rules = DGBlendModeRules(blendingComposingRule);
        rules.append(blendingUnknownNumberRule());
        return rules;
    }
    DGRuleList unparsingRules() const override { return DGBlendModeRules(blendingUnparsingRule); }
};

DG_MODULE(DGModule_Blending_CGContext)
