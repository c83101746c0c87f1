// Colors: Android. Colours as Color values and constants, and the colour
// helper class DrawlumeColor. The rules are in ColorsAndroid.rules; the
// handler that makes a constant channel in one step is here.
#include "rulegraft/core/DGContainers.h"
#include "rulegraft/modules/DGRuleFile.h"
#include "rulegraft/modules/android_graphics/DGAndroidGraphics.h"

namespace {

// A component that is a number becomes its channel at once: the integer
// node that the map's entry (a cast of the static product with 255) comes
// to once the product is folded and the cast sees a number. A drawing has
// thousands of such channels, and the entry's road there takes four rule
// applications and the evaluator's run for each. The product is the one
// the evaluator folds: the value times 255 with both numbers' attributes
// merged. Anything else is left to the map's entry.
DGTreeRef constantColorChannel(const DGTree* tree, DGRuleBindingsPtr& bindings)
{
    const DGTree* expression = bindings ? bindings->value(u"expression") : nullptr;
    const DGNumber* number = expression ? expression->asNumber() : nullptr;
    if (!number)
        return DGTreeRef::retain(tree);
    static const DGTreeRef factor = DGNumberWithReal(255);
    static const DGTreeClass* const integerClass = DGNode_classForType(u"Integer");
    static const DGKey valueKey("value");
    const DGTreeRef channel = DGNumber::createWithReal(number->value() * 255)->numberWithAttributes(
        DGNumber::mergeAttributes(number->attributes(), factor->asNumber()->attributes()));
    return DGNode::createWithChildren(integerClass, {{valueKey, channel}});
}

} // namespace

class DGModule_Colors_Android : public DGRuleFileModule {
public:
    DGModule_Colors_Android() : DGRuleFileModule(QStringLiteral("android_graphics/ColorsAndroid.rules")) {}
    QString name() const override { return QStringLiteral("Colors: Android"); }
    bool shouldLoad() const override { return DGAndroidGraphicsShouldLoad(configuration()); }

protected:
    DGRuleFile::Code code() const override { return {{{QStringLiteral("constantColorChannel"), constantColorChannel}}, {}}; }
};

DG_MODULE(DGModule_Colors_Android)
