// General: Files. Gives a generation its shape as a set of files: a canvas's
// code fragment becomes a file list with one implementation file, and every
// file list becomes the RulegraftResult root from which the processor fills
// the generation result, with the images, fonts, font names and warnings
// found anywhere inside it. The rules are in GeneralFiles.rules; the four
// gathering handlers are here.
#include "rulegraft/modules/DGRuleFile.h"

#include "rulegraft/core/DGRewriter.h"

namespace {

DGTreeRef emptyNode(QStringView type) { return DGNode::create(DGNode_classForType(type)); }

const DGTree* boundFiles(const DGRuleBindingsPtr& bindings)
{
    return bindings ? bindings->value(u"files") : nullptr;
}

// Every subtree of the bound file list that is a node of the type, in the
// finder's pre-order (matched subtrees are searched too).
DGRuleHandler collectAll(QStringView type)
{
    DGTreeRef pattern = emptyNode(type);
    return [pattern](const DGTree*, DGRuleBindingsPtr& bindings) -> DGTreeRef {
        const DGTree* files = boundFiles(bindings);
        if (!files)
            return DGSequence::create();
        const std::vector<DGTreeRef> found = DGFinder(DGTreeRef::retain(files)).allTreesMatchingPattern(pattern);
        return DGSequence::createWithChildren(std::span<const DGTreeRef>(found.data(), found.size()));
    };
}

// The warnings of the file list; one that names an object but no scope
// takes the identifier of its innermost enclosing WarningScope (the null
// leaf for a scope without identifier), one outside every scope none.
DGTreeRef collectWarnings(const DGTree*, DGRuleBindingsPtr& bindings)
{
    static const DGKey objectKey(u"object");
    static const DGKey scopeKey(u"scope");
    static const DGKey identifierKey(u"identifier");
    static const DGTreeRef warningPattern = emptyNode(u"Warning");
    static const DGTreeClass* warningScopeClass = DGNode_classForType(u"WarningScope");
    const DGTree* files = boundFiles(bindings);
    if (!files)
        return DGSequence::create();
    const std::vector<DGFind> paths = DGFinder(DGTreeRef::retain(files)).allTreePathsMatchingPattern(warningPattern);
    QList<DGTreeRef> warnings;
    warnings.reserve(qsizetype(paths.size()));
    for (const DGFind& path : paths) {
        if (path.empty())
            continue;
        const DGNode* warning = path.back()->asNode();
        if (!warning)
            continue;
        DGTreeRef taken = DGTreeRef::retain(warning);
        if (warning->child(objectKey) && !warning->child(scopeKey)) {
            const DGNode* innermost = nullptr;
            for (const DGTreeRef& step : path) {
                if (step->treeClass() == warningScopeClass)
                    innermost = step->asNode();
            }
            if (innermost)
                taken = warning->nodeWithKey(scopeKey, DGTreeRef::retain(innermost->child(identifierKey)));
        }
        warnings.append(std::move(taken));
    }
    return DGSequence::createWithChildren(warnings);
}

} // namespace

class DGModule_General_Files : public DGRuleFileModule {
public:
    DGModule_General_Files() : DGRuleFileModule(QStringLiteral("general/GeneralFiles.rules")) {}
    QString name() const override { return QStringLiteral("General: Files"); }
    bool shouldLoad() const override { return true; }

protected:
    DGRuleFile::Code code() const override
    {
        return {{{QStringLiteral("collectImages"), collectAll(u"ImageFile")},
                 {QStringLiteral("collectFonts"), collectAll(u"Font")},
                 {QStringLiteral("collectWarnings"), collectWarnings},
                 {QStringLiteral("collectFontNames"), collectAll(u"FontName")}},
                {}};
    }
};

DG_MODULE(DGModule_General_Files)
