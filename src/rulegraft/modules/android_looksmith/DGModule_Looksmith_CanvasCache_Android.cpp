// Looksmith: CanvasCache Android. The drawing code's cache requests become
// the fields of a nested class per canvas and its accesses reads of those
// fields. Loaded for every Android Java generation. The rules are in
// LooksmithCanvasCacheAndroid.rules; the handler that gathers a canvas's
// requests into its class is here.
#include "rulegraft/modules/DGRuleFile.h"

#include "rulegraft/core/DGChildrenRewritten.h"
#include "rulegraft/core/DGRewriter.h"

#include <QHash>

#include <algorithm>

namespace {

DGTreeRef cacheNode(QStringView type, std::initializer_list<DGNodeEntry> entries = {})
{
    return DGNode::createWithChildren(type, entries);
}

// The nodes of the tree (itself included) the request pattern matches, in
// pre-order: the requests a finder would give, gathered by a walk that
// passes by the subtrees without a request and keeps no path per find.
std::vector<const DGNode*> cacheRequests(const DGTree* tree, const DGTree* request)
{
    static const DGTreeClass* const requestClass = DGNode_classForType(u"CanvasCacheRequest");
    static const std::uint64_t requestBit = DGTree::classBit(requestClass);
    std::vector<const DGNode*> found;
    DGForEachNodeWithClassBits(tree, requestBit, [&](const DGNode* node) {
        if (node->treeClass() == requestClass && DGPattern::matches(request, node))
            found.push_back(node);
        return true;
    });
    return found;
}

// AddCanvasCache{identifier, content}: the cache class of the requests the
// content holds, in the finder's pre-order, one field each (a request that
// lacks a child declares nothing), followed by a line break and the content.
// A request made again under the same name (content drawn twice, as a
// Multiply layer's) reads the field the first one declared.
DGTreeRef cacheClass(const DGTree*, DGRuleBindingsPtr& bindings)
{
    static const DGKey typeKey(u"type");
    static const DGKey valueKey(u"value");
    static const DGKey identifierKey(u"identifier");
    const DGTreeRef any = DGTreeRef::retain(DGPatternAny());
    const DGTreeRef request
        = cacheNode(u"CanvasCacheRequest", {{u"type", any}, {u"value", any}, {u"identifier", any}});
    const DGTree* content = bindings ? bindings->value(u"content") : nullptr;
    QList<DGTreeRef> declarations;
    // The names declared so far, grouped by their text (a name and its
    // parts joined; trees of equal value have the same), so a canvas's
    // hundreds of requests are each compared with the few of their text
    // only; names without a text are compared with each other.
    QHash<QString, QList<DGTreeRef>> declaredByText;
    QList<DGTreeRef> declaredWithoutText;
    if (content) {
        for (const DGNode* r : cacheRequests(content, request.get())) {
            const DGTree* identifier = r->child(identifierKey);
            const std::optional<QString> text = identifier ? identifier->string() : std::nullopt;
            QList<DGTreeRef>& declared = text ? declaredByText[*text] : declaredWithoutText;
            if (std::any_of(declared.begin(), declared.end(), [&](const DGTreeRef& other) { return DGTree::equal(other.get(), identifier); }))
                continue;
            declared.append(DGTreeRef::retain(identifier));
            declarations.append(cacheNode(u"DeclareClassProperty", {{u"type", DGTreeRef::retain(r->child(typeKey))},
                                                               {u"value", DGTreeRef::retain(r->child(valueKey))},
                                                               {u"identifier", DGTreeRef::retain(r->child(identifierKey))},
                                                               {u"isPrivate", DGTrueTree()}}));
        }
    }
    const DGTreeRef visibility = DGSequence::createWithChildren({cacheNode(u"Private"), cacheNode(u"Space"), cacheNode(u"Static")});
    return DGSequence::createWithChildren(
        {cacheNode(u"ClassImplementation",
              {{u"visibility", visibility},
               {u"class", cacheNode(u"CanvasCacheClassName", {{u"identifier", DGPattern::bindingNamed(QStringLiteral("identifier"))}})},
               {u"content", DGSequence::createWithChildren(declarations)}}),
         cacheNode(u"NewLine"), DGPattern::bindingNamed(QStringLiteral("content"))});
}

// The tree with every CanvasCacheAccess{identifier} in it (children first)
// the field of the canvas's cache class, [CanvasCacheClassName{identifier:
// canvasIdentifier}, ".", identifier]; none while the tree stays as it is
// (no reference is taken for the unchanged ones, most of them). Subtrees
// without the class are passed by; a tree too deep for the stack stops the
// run (the rewriter reports it) and is left as it is.
DGTreeRef cacheAccessesRead(const DGTree* tree, const DGTree* canvasIdentifier)
{
    static const DGTreeClass* const accessClass = DGNode_classForType(u"CanvasCacheAccess");
    static const std::uint64_t accessBit = DGTree::classBit(accessClass);
    static const DGKey identifierKey(u"identifier");
    if (!(tree->classBits() & accessBit) || !DGStackHasRoom("cacheAccessesRead"))
        return DGTreeRef();
    DGTreeRef rebuilt = DGContainerWithChildrenRewritten(
        tree, [&](const DGTree* child, const DGKey*) { return cacheAccessesRead(child, canvasIdentifier); });
    if (tree->kind() != DGTreeClass::Kind::Node)
        return rebuilt;
    const auto* node = static_cast<const DGNode*>(tree);
    const DGNode* current = rebuilt ? rebuilt->asNode() : node;
    const DGTree* property = node->treeClass() == accessClass ? current->child(identifierKey) : nullptr;
    if (!property)
        return rebuilt;
    static const DGTreeRef dot = DGString::createWithString(QStringLiteral("."));
    return DGSequence::createWithChildren(
        {cacheNode(u"CanvasCacheClassName", {{u"identifier", DGTreeRef::retain(canvasIdentifier)}}), dot, DGTreeRef::retain(property)});
}

// ReplaceCanvasCacheAccess{content, canvasIdentifier}: the content with its
// accesses read from the cache class. The parts left as they were go back
// to the rewriter as placeholders, not to be walked again.
DGTreeRef cacheAccesses(const DGTree* tree, DGRuleBindingsPtr& bindings)
{
    const DGTree* content = bindings ? bindings->value(u"content") : nullptr;
    const DGTree* canvasIdentifier = bindings ? bindings->value(u"canvasIdentifier") : nullptr;
    if (!content || !canvasIdentifier)
        return DGTreeRef();
    DGTreeRef read = cacheAccessesRead(content, canvasIdentifier);
    return DGModule::handOverRewrite(tree, content, true, read ? std::move(read) : DGTreeRef::retain(content), bindings);
}

} // namespace

class DGModule_Looksmith_CanvasCache_Android : public DGRuleFileModule {
public:
    DGModule_Looksmith_CanvasCache_Android()
        : DGRuleFileModule(QStringLiteral("android_looksmith/LooksmithCanvasCacheAndroid.rules"))
    {
    }
    QString name() const override { return QStringLiteral("Looksmith: CanvasCache Android"); }
    bool shouldLoad() const override
    {
        const DGConfigurationPtr& configuration = this->configuration();
        return configuration && configuration->isAndroid() && configuration->isJava();
    }

protected:
    DGRuleFile::Code code() const override
    {
        return {{{QStringLiteral("cacheClass"), &cacheClass}, {QStringLiteral("cacheAccesses"), &cacheAccesses}}, {}};
    }
};

DG_MODULE(DGModule_Looksmith_CanvasCache_Android)
