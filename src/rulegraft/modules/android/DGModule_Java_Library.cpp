// Library (Java). The items of the document's library in generated Java:
// uses pruned to the keys that name the item, the local declarations of
// colours, gradients, shadows, images and variables, the types and initial
// expressions the style class asks for, a shadow's colour combined with its
// opacity, and every local frame of a canvas as a cached rectangle set to
// the frame's autoresized bounds. The maps are in JavaLibrary.rules; the
// frame rule, which asks the autoresizer, is here.
#include "rulegraft/core/DGContainers.h"
#include "rulegraft/core/DGConversion.h"
#include "rulegraft/math/DGAutoresizer.h"
#include "rulegraft/modules/DGRuleFile.h"

namespace {

DGTreeRef libraryNode(QStringView type, std::initializer_list<DGNodeEntry> entries) { return DGNode::createWithChildren(type, entries); }

// A local frame: a comment with its name, a RectF kept in the canvas's
// cache class under the frame's identifier, and a "set" to the frame's
// bounds each drawing (edges over the enclosing frame's rectangle where one
// resizes it, else its design rectangle).
DGTreeRef libraryFrameSection(const DGTree* tree, DGRuleBindingsPtr& bindings)
{
    static const DGKey titleKey(u"title"), extraLineKey(u"extraLine"), contentKey(u"content"), typeKey(u"type"), valueKey(u"value"),
        identifierKey(u"identifier"), receiverKey(u"receiver"), nameKey(u"name"), argumentsKey(u"arguments"), expressionKey(u"expression");
    const DGTree* identifier = bindings ? bindings->value(u"identifier") : nullptr;
    const DGTree* name = bindings ? bindings->value(u"name") : nullptr;
    const DGTree* type = bindings ? bindings->value(u"type") : nullptr;
    const DGTree* value = bindings ? bindings->value(u"value") : nullptr;
    const DGTree* autoresizingTree = bindings ? bindings->value(u"autoresizing") : nullptr;
    const DGNode* rectangle = value ? value->asNode() : nullptr;
    if (!identifier || !name || !type || !rectangle)
        return DGTreeRef::retain(tree); // the pattern guarantees them; left for the cleanup otherwise
    // The null leaf (no resizing frame) counts as none, as does a missing key.
    const DGNode* autoresizing = autoresizingTree ? autoresizingTree->asNode() : nullptr;
    DGTreeRef bounds = autoresizing ? DGAutoresizer::autoresizedRectangle(rectangle, autoresizing) : DGTreeRef();
    if (!bounds)
        bounds = DGTreeRef::retain(rectangle);

    const DGTreeRef request = libraryNode(u"CanvasCacheRequest", {{typeKey, libraryNode(u"TypeRectangle", {})},
                                                                  {valueKey, libraryNode(u"Construct", {{typeKey, libraryNode(u"TypeRectangle", {})}})},
                                                                  {identifierKey, DGTreeRef::retain(identifier)}});
    const DGTreeRef declaration = libraryNode(u"Declaration", {{identifierKey, DGTreeRef::retain(identifier)},
                                                               {typeKey, DGTreeRef::retain(type)},
                                                               {valueKey, libraryNode(u"CanvasCacheAccess", {{identifierKey, DGTreeRef::retain(identifier)}})}});
    const DGTreeRef set = libraryNode(
        u"Statement",
        {{contentKey, libraryNode(u"CallMethod", {{receiverKey, DGTreeRef::retain(identifier)},
                                                  {nameKey, DGConvertToTree(QStringLiteral("set"))},
                                                  {argumentsKey, DGSequence::createWithChildren({libraryNode(u"ArgumentsFromRectangle", {{expressionKey, bounds}})})}})}});
    return libraryNode(u"CommentedSection", {{titleKey, DGTreeRef::retain(name)},
                                             {extraLineKey, DGConvertToTree(false)},
                                             {contentKey, DGSequence::createWithChildren({request, declaration, set})}});
}

} // namespace

class DGModule_Java_Library : public DGRuleFileModule {
public:
    DGModule_Java_Library() : DGRuleFileModule(QStringLiteral("android/JavaLibrary.rules")) {}
    QString name() const override { return QStringLiteral("Library"); }
    bool shouldLoad() const override
    {
        const DGConfigurationPtr& configuration = this->configuration();
        return configuration && configuration->isJava();
    }

protected:
    DGRuleFile::Code code() const override { return {{{QStringLiteral("ruleForAutoresizingOfFrames"), libraryFrameSection}}, {}}; }
};

DG_MODULE(DGModule_Java_Library)
