// Looksmith: Structure (Android). The document's Looksmith tree becomes the
// Android style class: one Java file in its package's folder, with the
// package line, the imports, the header comment, the class skeleton and the
// helper classes, the global cache of used images and blend modes, and the
// resizing sections when a canvas is scalable. The maps are in
// LooksmithStructureAndroid.rules; the import table, the import rules made
// from it and the package handlers are here.
#include "rulegraft/modules/DGRuleFile.h"
#include "rulegraft/core/DGFinder.h"

#include <algorithm>
#include <mutex>

namespace {

DGTreeRef structureNode(QStringView type, std::initializer_list<DGNodeEntry> entries = {})
{
    return DGNode::createWithChildren(type, entries);
}

// One row of the import table: the type name, then the class the import
// names, or the whole import line for the two rows that search other nodes.
struct ImportRow {
    const char16_t* type;
    const char16_t* import;
};

// In the order the imports are written.
constexpr ImportRow importTable[] = {
    {u"TypeContext", u"android.content.Context"},
    {u"TypePaint", u"android.graphics.Paint"},
    {u"TypePorterDuff", u"android.graphics.PorterDuff"},
    {u"TypeBlendMode", u"android.graphics.PorterDuffXfermode"},
    {u"TypeTransform2D", u"android.graphics.Matrix"},
    {u"TypePoint", u"import android.graphics.PointF"},
    {u"TypeRectangle", u"android.graphics.RectF"},
    {u"TypeShader", u"android.graphics.Shader"},
    {u"TypeLinearGradient", u"android.graphics.LinearGradient"},
    {u"TypeRadialGradient", u"android.graphics.RadialGradient"},
    {u"TypeImage", u"android.graphics.Bitmap"},
    {u"TypeBitmapFactory", u"android.graphics.BitmapFactory"},
    {u"TypeBitmapShader", u"android.graphics.BitmapShader"},
    {u"TypeBlur", u"android.graphics.BlurMaskFilter"},
    {u"TypeDrawingContext", u"android.graphics.Canvas"},
    {u"TypeResources", u"android.content.res.Resources"},
    {u"TypeColor", u"import android.graphics.Color"},
    {u"TypePath", u"android.graphics.Path"},
    {u"TypeDashPathEffect", u"android.graphics.DashPathEffect"},
    {u"TypeFont", u"android.graphics.Typeface"},
    {u"TypeBuild", u"android.os.Build"},
    {u"TypeLayout", u"android.text.Layout"},
    {u"TypeStaticLayout", u"android.text.StaticLayout"},
    {u"TypeTextPaint", u"android.text.TextPaint"},
    {u"TypeView", u"android.view.View"},
    {u"TypeStack", u"java.util.Stack"},
    {u"TypeArrays", u"java.util.Arrays"},
    {u"TypeWeakReference", u"java.lang.ref.WeakReference"},
};

// The nodes whose presence brings the import of a row that does not search
// its own type.
QList<DGTreeRef> searchedNodes(QStringView type)
{
    if (type == u"TypePoint")
        return {structureNode(u"TypePoint"), structureNode(u"TypeSize")};
    if (type == u"TypeColor")
        return {structureNode(u"TypeAndroidColor"), structureNode(u"SystemColor"), structureNode(u"SystemClearColor")};
    return {structureNode(type)};
}

struct ImportTables {
    QStringList types;
    std::vector<std::pair<QString, QString>> typeToImport;
};

// Built once per process, on first use, and shared by every instance.
const ImportTables& importTables()
{
    static std::once_flag once;
    static ImportTables tables;
    std::call_once(once, [] {
        for (const ImportRow& row : importTable) {
            const QString type = QString::fromUtf16(row.type);
            tables.types.append(type);
            if (searchedNodes(type).size() == 1)
                tables.typeToImport.emplace_back(type, QString::fromUtf16(row.import));
        }
    });
    return tables;
}

DGTreeRef conditionalImportNode(const QString& type)
{
    return structureNode(QStringLiteral("ConditionalImport") + type, {{u"searchTree", DGPattern::bindingNamed(QStringLiteral("searchTree"))}});
}

// ConditionalImportT{searchTree} becomes the import line when the tree holds
// a searched node, and is discarded otherwise.
DGRulePtr importRule(const QString& type, QList<DGTreeRef> lineStart)
{
    QList<DGTreeRef> searched = searchedNodes(type);
    DGTreeRef wanted = searched.size() == 1 ? searched.front() : DGPattern::patternMatchingOneOfPatterns(searched);
    lineStart.append(structureNode(u"EndStatement"));
    DGRuleMap map;
    map.emplace_back(DGPattern::bindingNamed(QStringLiteral("searchTree"), {DGPattern::patternMatchingTreeThatContains(wanted, 1)}),
                     DGSequence::createWithChildren(lineStart));
    return DGRule::matchMapDefault(conditionalImportNode(type), std::move(map), DGTreeRef::retain(DGDiscard()));
}

// The import lines of the table, in its order, each with the classes whose
// nodes bring it.
struct ImportLine {
    std::vector<const DGTreeClass*> classes;
    DGTreeRef line;
};

const std::vector<ImportLine>& importLines()
{
    static const std::vector<ImportLine> lines = [] {
        std::vector<ImportLine> made;
        for (const ImportRow& row : importTable) {
            const QString type = QString::fromUtf16(row.type);
            const QList<DGTreeRef> searched = searchedNodes(type);
            ImportLine line;
            for (const DGTreeRef& node : searched)
                line.classes.push_back(node->treeClass());
            QList<DGTreeRef> parts;
            if (searched.size() == 1)
                parts.append(DGString::createWithString(QStringLiteral("import ")));
            parts.append(DGString::createWithString(QString::fromUtf16(row.import)));
            parts.append(structureNode(u"EndStatement"));
            line.line = DGSequence::createWithChildren(parts);
            made.push_back(std::move(line));
        }
        return made;
    }();
    return lines;
}

// Imports{content}: the import line of every row whose nodes occur in the
// content (itself included), in the table's order, a line break, then the
// content. One walk of the content answers every row; a containment search
// per row walked the class's whole content and then indexed it. The lines
// are those the ConditionalImport rules below give for each row.
DGTreeRef importBlock(const DGTree*, DGRuleBindingsPtr& bindings)
{
    const DGTree* content = bindings ? bindings->value(u"searchTree") : nullptr;
    const std::vector<ImportLine>& lines = importLines();
    std::vector<bool> wanted(DGTreeClass::classCount(), false);
    std::uint64_t wantedBits = 0;
    std::size_t wantedCount = 0;
    for (const ImportLine& line : lines)
        for (const DGTreeClass* c : line.classes) {
            if (c->index() >= wanted.size())
                wanted.resize(c->index() + 1, false);
            if (!wanted[c->index()])
                ++wantedCount;
            wanted[c->index()] = true;
            wantedBits |= DGTree::classBit(c);
        }
    std::vector<bool> present(wanted.size(), false);
    std::size_t presentCount = 0;
    DGForEachNodeWithClassBits(content, wantedBits, [&](const DGNode* node) {
        const std::uint32_t index = node->treeClass()->index();
        if (index < wanted.size() && wanted[index] && !present[index]) {
            present[index] = true;
            ++presentCount;
        }
        return presentCount < wantedCount;
    });
    QList<DGTreeRef> block;
    for (const ImportLine& line : lines)
        if (std::any_of(line.classes.begin(), line.classes.end(), [&](const DGTreeClass* c) { return present[c->index()]; }))
            block.append(line.line);
    block.append(structureNode(u"NewLine"));
    block.append(DGPattern::bindingNamed(QStringLiteral("searchTree")));
    return DGSequence::createWithChildren(block);
}

// The blend modes of the global cache, in the order they are declared.
constexpr const char16_t* blendModeNames[] = {
    u"Normal", u"Multiply", u"Overlay", u"Darken", u"Lighten", u"Clear", u"SourceIn", u"SourceOut",
    u"SourceAtop", u"DestinationOver", u"DestinationIn", u"DestinationOut", u"DestinationAtop", u"XOR", u"Copy", u"Screen"};

// BlendModeDeclaration{searchTree}: one BlendModeDeclaration{humanName} per
// blend mode an AndroidBlendMode{humanName} of the tree (itself included)
// names, in the table's order, each declared by its row; nothing when none
// is used. One walk gathers the tree's blend-mode nodes: a containment
// search per mode walked the desks of every canvas and then indexed them.
DGTreeRef usedBlendModes(const DGTree*, DGRuleBindingsPtr& bindings)
{
    static const DGTreeClass* const blendModeClass = DGNode_classForType(u"AndroidBlendMode");
    static const std::uint64_t blendModeBit = DGTree::classBit(blendModeClass);
    static const std::vector<std::pair<DGTreeRef, DGTreeRef>> modes = [] {
        std::vector<std::pair<DGTreeRef, DGTreeRef>> made;
        for (const char16_t* name : blendModeNames) {
            const DGTreeRef humanName = DGString::createWithString(QString::fromUtf16(name));
            made.emplace_back(structureNode(u"AndroidBlendMode", {{u"humanName", humanName}}),
                              structureNode(u"BlendModeDeclaration", {{u"humanName", humanName}}));
        }
        return made;
    }();
    const DGTree* searchTree = bindings ? bindings->value(u"searchTree") : nullptr;
    std::vector<const DGTree*> found;
    DGForEachNodeWithClassBits(searchTree, blendModeBit, [&](const DGNode* node) {
        if (node->treeClass() == blendModeClass)
            found.push_back(node);
        return true;
    });
    QList<DGTreeRef> declarations;
    for (const auto& [pattern, declaration] : modes)
        if (std::any_of(found.begin(), found.end(), [&](const DGTree* node) { return DGPattern::matches(pattern.get(), node); }))
            declarations.append(declaration);
    if (declarations.isEmpty())
        return DGTreeRef::retain(DGDiscard());
    return DGSequence::createWithChildren(declarations);
}

// The package's parts without the empty ones: an empty package, or one with
// leading, trailing or doubled dots, would give a package line javac refuses
// and empty folders.
QStringList packageParts(const DGRuleBindingsPtr& bindings)
{
    const DGTree* package = bindings ? bindings->value(u"package") : nullptr;
    const std::optional<QString> text = package ? package->string() : std::nullopt;
    if (!text)
        return {};
    return text->split(u'.', Qt::SkipEmptyParts);
}

// "package a.b;", a line break and an empty line; nothing without parts.
DGTreeRef packageLine(const DGTree*, DGRuleBindingsPtr& bindings)
{
    const QStringList parts = packageParts(bindings);
    if (parts.isEmpty())
        return DGTreeRef::retain(DGDiscard());
    return DGSequence::createWithChildren(
        {DGString::createWithString(QStringLiteral("package %1;").arg(parts.join(u'.'))), structureNode(u"NewLine"), structureNode(u"BlankLine")});
}

// The package's folders, each followed by "/": a.b.c gives "a/b/c/",
// nothing the empty text.
DGTreeRef packagePath(const DGTree*, DGRuleBindingsPtr& bindings)
{
    QString path;
    for (const QString& part : packageParts(bindings))
        path += part + u'/';
    return DGString::createWithString(path);
}

} // namespace

class DGModule_Looksmith_Structure_Android : public DGRuleFileModule {
public:
    DGModule_Looksmith_Structure_Android()
        : DGRuleFileModule(QStringLiteral("android_looksmith/LooksmithStructureAndroid.rules"))
    {
    }
    QString name() const override { return QStringLiteral("Looksmith: Structure (Android)"); }
    // Asked in this order, stopping at the first that is false.
    bool shouldLoad() const override
    {
        const DGConfigurationPtr& configuration = this->configuration();
        return configuration && configuration->isLooksmithClass() && configuration->isAndroid() && configuration->isJava();
    }

    // The 28 type names of the import table, in its order.
    static const QStringList& types() { return importTables().types; }
    // Type name to class, for the rows that search their own type.
    static const std::vector<std::pair<QString, QString>>& typeToImport() { return importTables().typeToImport; }
    static DGTreeRef conditionalImportNodeForType(const QString& type) { return conditionalImportNode(type); }
    static QList<DGTreeRef> conditionalImports()
    {
        QList<DGTreeRef> imports;
        for (const QString& type : types())
            imports.append(conditionalImportNode(type));
        return imports;
    }

    DGRuleList composingRules() const override
    {
        DGRuleList rules = DGRuleFileModule::composingRules();
        for (const auto& [type, import] : typeToImport())
            rules.append(importRule(type, {DGString::createWithString(QStringLiteral("import ")), DGString::createWithString(import)}));
        for (const ImportRow& row : importTable) {
            const QString type = QString::fromUtf16(row.type);
            if (searchedNodes(type).size() > 1)
                rules.append(importRule(type, {DGString::createWithString(QString::fromUtf16(row.import))}));
        }
        // The import block: the whole content after the package line is
        // searched for every row of the table.
        rules.append(DGRule::matchWithBlock(structureNode(u"Imports", {{u"content", DGPattern::bindingNamed(QStringLiteral("searchTree"))}}),
                                            &importBlock));
        return rules;
    }

protected:
    DGRuleFile::Code code() const override
    {
        return {{{QStringLiteral("packageLine"), &packageLine},
                 {QStringLiteral("packagePath"), &packagePath},
                 {QStringLiteral("usedBlendModes"), &usedBlendModes}},
                {}};
    }
};

DG_MODULE(DGModule_Looksmith_Structure_Android)
