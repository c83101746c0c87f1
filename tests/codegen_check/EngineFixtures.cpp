// The engine's check fixtures and one engine generation of a canvas
// (EngineFixtures.h).
#include "EngineFixtures.h"

#include "rulegraft/DGConversionCache.h"
#include "rulegraft/DGModule.h"
#include "rulegraft/DGPrinter.h"
#include "rulegraft/conversion/DGModelConversion.h"
#include "rulegraft/core/DGConversion.h"
#include "rulegraft/core/DGRewriter.h"
#include "rulegraft/modules/DGRuleFile.h"
#include "model/document/DLDocument.h"

#include <gtest/gtest.h>

#include "model/document/DLCanvas.h"
#include "model/graphics/DLGroup.h"
#include "model/graphics/DLRoundedRectangle.h"
#include "model/library/DLColor.h"
#include "model/library/DLGradient.h"
#include "model/library/DLLibrary.h"
#include "model/library/DLNullItem.h"

#include <QSet>

#include <cstring>

namespace enginefixtures {

namespace {

// A gradient whose mid-point lies off the middle (at 0.3), filling two
// boxes: its added stop mixes the neighbouring colours through the drawing
// method's blending closure, declared once.
void addOffCentreGradientFills(CheckDocument& d)
{
    // Both colours are library items, and the gradient is built from those items rather than from
    // raw colour values, so they have to be added before it.
    auto sky = d.library->addColorWithName(QStringLiteral("sky"), platform::Color::colorWithRed(0.2, 0.4, 0.9));
    auto sea = d.library->addColorWithName(QStringLiteral("sea"), platform::Color::colorWithRed(0, 0.3, 0.5));
    auto offCentre = d.library->addGradientWithName(QStringLiteral("offCentre"), sky, sea);
    DLGradient::LinearitySteps steps;
    // The single step sits at 0.3 and is created for the gradient it is then set on, so the
    // gradient must exist before its steps can be built.
    steps.push_back(DLGradientLinearityStep::linearityStepWithLocation(0.3, offCentre));
    offCentre->setLinearitySteps(steps);
    for (int i = 0; i < 2; ++i) {
        auto box = DLGraphic::graphicWithCanvas<DLRectangle>(d.canvas);
        box->setName(QStringLiteral("box%1").arg(i));
        // The boxes start at x = 10 and x = 120. Each is 100 wide, so the first ends at 110 and a
        // gap of 10 keeps the two fills apart. Both use the same gradient item, which is what puts
        // two uses of one added stop into a single drawing method.
        box->setAnchorX(10 + 110 * i);
        box->setAnchorY(10);
        box->setWidth(100);
        box->setHeight(60);
        box->setFill(offCentre);
        box->setStrokeColor(d.library->nullItem());
        d.canvas->rootGroup()->addGraphic(box);
    }
}

// Documents only the engine's checks use (the other checks keep theirs).
const std::vector<CheckFixture>& engineOnlyFixtures()
{
    // The list is a function-local static because engineFixtures() hands out pointers to its
    // elements. It is built on first use, lives until the program ends and must not be changed
    // afterwards, or those pointers would dangle.
    static const std::vector<CheckFixture> fixtures = {{"offCentreGradient", addOffCentreGradientFills, {}, {}, true}};
    return fixtures;
}

} // namespace

// Turns the fixed list of names into pointers to fixtures owned by the three source lists. The
// result follows the order of the names, not that of the source lists, and a name that none of
// them holds adds nothing, so the result can be shorter than the list.
std::vector<const CheckFixture*> engineFixtures()
{
    // Text, fonts and shadows are compiled and parsed only: nothing runs
    // the engine's drawing of them.
    static const char* const names[] = {"emptyCanvas",        "everyShape",     "dashedStroke",     "transformedAndFaded",
                                        "runPaths",           "runGroups",      "groups",           "symbols",
                                        "runSymbols",         "runBlendModes",  "derivedColors",
                                        "gradientsAndImages", "imageFills",     "runImages",
                                        "parameterKinds",     "sharedItems",    "madeItemBindings", "conditionalBindings",
                                        "textAlignments",     "systemFonts",    "shadows",          "offCentreGradient"};
    std::vector<const CheckFixture*> found;
    for (const char* name : names) {
        const CheckFixture* fixture = nullptr;
        // The search doesn't stop at the first match, so a name present in several lists resolves
        // to the last one: the engine-only list wins over the run fixtures, and those win over the
        // check fixtures. Iterating over addresses keeps the lists uncopied, which matters because
        // the pointers found here are returned.
        for (const auto* list : {&checkFixtures(), &runCheckFixtures(), &engineOnlyFixtures()})
            for (const CheckFixture& candidate : *list)
                if (std::strcmp(candidate.name, name) == 0)
                    fixture = &candidate;
        if (fixture)
            found.push_back(fixture);
    }
    return found;
}

// Builds the module set and the processor from the same configuration. generateLibraryClass()
// makes these two steps itself because it has to add a module between them.
DGProcessorPtr engineProcessor(const DGConfigurationPtr& configuration)
{
    return DGProcessor::processorWithModules(configuration, DGModule::modulesForConfiguration(configuration));
}

DGConfigurationPtr engineConfiguration(quint64 target, qint64 swiftVersion)
{
    const DGConfigurationPtr configuration = DGConfiguration::configurationForTarget(target);
    // The caller passes the Swift version as a document stores it, so it is converted to the
    // configuration's own language version first. Setting the raw code here would mix the two
    // scales.
    configuration->setLanguageVersion(DGConfiguration::languageVersionFromDLSwiftVersion(swiftVersion));
    return configuration;
}

namespace {

// The library module's item forms in Objective-C, for the library classes
// (generateLibraryClass) while no loaded module gives them, and only then.
const char* const kLibraryItemFormsStandIn = R"x(
composing map:
- TypeOfLibraryItem{item: $item} →
  - when `$item` matches `LibraryColor{}`: `TypeColor{}`
  - when `$item` matches `LibraryGradient{}`: `"CGGradientRef"`
  - when `$item` matches `LibraryShadow{}`: `TypeShadow{}`
  - otherwise: `TypeImage{}`
- ValueOfLibraryItem{item: LibraryImage{identifier: $identifier}} → MakeImage{name: String{content: $identifier}}
- LooksmithLibraryItemDeclaration{identifier: $variable, item: $item} →
  - when `$item` matches `LibraryColor{}`: `Assignment{left: $variable, right: Retain{value: "[UIColor colorWithRed: 1 green: 0.5 blue: 0 alpha: 1]"}}`
  - when `$item` matches `LibraryGradient{}`: `Assignment{left: $variable, right: "CGGradientCreateWithColors(NULL, (__bridge CFArrayRef)@[(id)UIColor.redColor.CGColor, (id)UIColor.blueColor.CGColor], NULL)"}`
  - otherwise: `Assignment{left: $variable, right: "[NSShadow new]"}`
)x";

// The same in Swift: the expression of each item's class property.
const char* const kSwiftLibraryItemFormsStandIn = R"x(
composing map:
- ExpressionOfLibraryItem{item: $item} →
  - when `$item` matches `LibraryColor{}`: `"UIColor(red: 1, green: 0.5, blue: 0, alpha: 1)"`
  - when `$item` matches `LibraryGradient{}`: `"CGGradient(colorsSpace: nil, colors: [UIColor.red.cgColor, UIColor.blue.cgColor] as CFArray, locations: nil)!"`
  - when `$item` matches `LibraryShadow{}`: `"NSShadow()"`
  - when `$item` matches `LibraryImage{identifier: $identifier}`: `MakeImage{name: String{content: $identifier}}`
)x";

// A module that supplies nothing but composing rules, read from one of the two rule texts above.
// It is not found through the configuration: generateLibraryClass() appends it to a module set by
// hand, after a first generation has shown that the item forms are missing.
class LibraryItemFormsStandIn : public DGModule {
public:
    explicit LibraryItemFormsStandIn(bool swift) : m_swift(swift) {}
    QString name() const override { return QStringLiteral("Test: Library Item Forms Stand-in"); }
    bool shouldLoad() const override { return true; }
    DGModuleMap composingMap() const override
    {
        // Both rule texts are parsed on the first call, whichever language this instance is for,
        // and the parsed files are shared by later instances. The flag only picks which of the two
        // results is returned.
        static const std::shared_ptr<const DGRuleFile> objectiveC =
            DGRuleFile::parse(QStringLiteral("ItemFormsStandIn.rules"), QString::fromUtf8(kLibraryItemFormsStandIn));
        static const std::shared_ptr<const DGRuleFile> swift =
            DGRuleFile::parse(QStringLiteral("SwiftItemFormsStandIn.rules"), QString::fromUtf8(kSwiftLibraryItemFormsStandIn));
        const std::shared_ptr<const DGRuleFile>& parsed = m_swift ? swift : objectiveC;
        // A mistake in a rule text fails the running test with the parser's message. The check is
        // not fatal, so the map is still returned and the generation carries on.
        EXPECT_TRUE(parsed->isValid()) << parsed->error().toStdString();
        return parsed->map(DGRulePhase::Composing);
    }

private:
    bool m_swift;
};

} // namespace

namespace {

// Tells layout instructions from code nodes. These five types may remain in a finished tree
// without counting as unprinted, so a new layout node type has to be added here or fixtures using
// it would be reported as unsupported.
bool isPrinterMarker(const DGNode* node)
{
    static const QString markers[] = {QStringLiteral("NewLine"), QStringLiteral("IndentBegin"), QStringLiteral("IndentEnd"),
                                      QStringLiteral("InlineBegin"), QStringLiteral("InlineEnd")};
    for (const QString& marker : markers)
        if (node->type() == marker)
            return true;
    return false;
}

// The types of the nodes in the tree that the printer cannot print.
void collectUnprinted(const DGTree* tree, QSet<QString>& types)
{
    // The walk keeps its own stack instead of recursing, so deep trees cost no call depth. The
    // visiting order doesn't matter because the types go into a set, and null children, or a null
    // root when a file has no name or content, are dropped as they come up.
    std::vector<const DGTree*> pending{tree};
    while (!pending.empty()) {
        const DGTree* current = pending.back();
        pending.pop_back();
        if (!current)
            continue;
        if (const DGNode* node = current->asNode()) {
            // A marker is skipped along with whatever it holds, since its children are never
            // pushed.
            if (isPrinterMarker(node))
                continue;
            // After unparsing, a node that is still a node was turned into text by no rule, so its
            // type is recorded. Its children are walked as well, which lets one report name the
            // outer type and the unprinted types nested in it.
            types.insert(node->type().isNull() ? QStringLiteral("(untyped node)") : node->type());
            for (const DGNode::Pair& pair : *node)
                pending.push_back(pair.child);
        } else if (current->kind() == DGTreeClass::Kind::Sequence) {
            // Sequences only group elements and are never reported themselves. Trees that are
            // neither nodes nor sequences add nothing to the set.
            const DGRef<DGSequence> sequence = current->asSequence();
            for (const DGTree* element : *sequence)
                pending.push_back(element);
        }
    }
}

} // namespace

// Runs the canvas through conversion, pruning, composing and unparsing, in that order, each phase
// taking the tree of the one before. A phase that yields null makes the later ones yield null too,
// and the failure ends up in the unprinted list rather than in a crash.
EngineGeneration generateCanvas(const DGProcessorPtr& processor, const std::shared_ptr<DLCanvas>& canvas)
{
    DGRegisterModelConverters();
    EngineGeneration generation;
    DGTreeRef converted;
    {
        // The conversion cache scope covers the conversion alone and closes before the rewriters
        // run.
        DGConversionCache::Scope scope;
        converted = DGNode::createWithChildren(u"StandaloneDrawingMethod", {{DGKey("canvas"), DGConvertToTree(canvas)}});
    }
    const DGTreeRef pruned = processor->pruningRewriter()->transformTree(converted);
    const DGTreeRef composed = pruned ? processor->composingRewriter()->transformTree(pruned) : DGTreeRef();
    const DGTreeRef unparsed = composed ? processor->unparsingRewriter()->transformTree(composed) : DGTreeRef();
    const DGNode* result = unparsed ? unparsed->asNode(u"RulegraftResult") : nullptr;
    static const DGKey sourcesKey("sources"), contentKey("content"), nameKey("name");
    // The sources and the file are plain pointers into the unparsed tree, so that tree has to stay
    // alive until the text is printed at the end. The count is checked before the first element is
    // taken, because a result may carry an empty list.
    const DGTree* sources = result ? result->child(sourcesKey) : nullptr;
    const DGNode* first = nullptr;
    if (sources) {
        const DGRef<DGSequence> list = sources->asSequence();
        if (list->count() > 0)
            first = list->at(0)->asNode(u"File");
    }
    QSet<QString> types;
    if (!first) {
        // No file came out: the root's own type tells what nobody took on.
        const DGTree* root = unparsed ? unparsed.get() : composed.get();
        const DGNode* node = root ? root->asNode() : nullptr;
        // Something is always inserted on this path, either the root's type or the fixed phrase.
        // That keeps supported() false whenever there is no file, which the printing step below
        // depends on.
        types.insert(node && !node->type().isNull() ? node->type() : QStringLiteral("(no source file)"));
    } else {
        collectUnprinted(first->child(nameKey), types);
        collectUnprinted(first->child(contentKey), types);
    }
    generation.unprinted = QStringList(types.begin(), types.end());
    // A set has no stable order, so the list is sorted to make reports the same from run to run.
    generation.unprinted.sort();
    // An empty unprinted list implies that a file was found, so the file pointer needs no second
    // null check here.
    if (generation.supported())
        generation.text = processor->printer()->codeFromTree(first->child(contentKey));
    return generation;
}

// Wraps each used symbol's canvas in a hand-made method node and sends it through the same phases
// as a canvas. Unlike generateCanvas(), it doesn't look for unprinted nodes: a symbol whose phases
// yield null is left out, and anything else is printed as it stands.
QStringList symbolMethodDeclarations(const DGProcessorPtr& processor, const std::shared_ptr<DLCanvas>& canvas)
{
    DGRegisterModelConverters();
    static const DGKey interfaceKey("interface"), wantsResizingKey("wantsResizing"), isInstanceKey("isInstance"), canvasKey("canvas"),
        isScalableKey("isScalable");
    QStringList declarations;
    for (const auto& provider : canvas->usedSymbolProviders()) {
        DGTreeRef converted;
        {
            DGConversionCache::Scope scope;
            converted = DGConvertToTree(provider);
        }
        const DGNode* node = converted ? converted->asNode(u"Canvas") : nullptr;
        // Only providers that convert to a canvas node get a declaration; others are passed over
        // without a report.
        if (!node)
            continue;
        const DGTree* isScalable = node->child(isScalableKey);
        // The scalable flag is reused from the converted canvas, with a reference of its own
        // because the new node keeps it too. A canvas without that child counts as not wanting
        // resizing, so its declaration has no resizing part.
        const DGTreeRef method = DGNode::createWithChildren(
            u"Method", {{interfaceKey, DGNode::createWithChildren(u"MainDrawingMethodInterface",
                                                                  {{wantsResizingKey, isScalable ? DGTreeRef::retain(isScalable)
                                                                                                 : DGBooleanWithBool(false)},
                                                                   {isInstanceKey, DGBooleanWithBool(false)},
                                                                   {canvasKey, converted}})}});
        const DGTreeRef pruned = processor->pruningRewriter()->transformTree(method);
        const DGTreeRef composed = pruned ? processor->composingRewriter()->transformTree(pruned) : DGTreeRef();
        const DGTreeRef unparsed = composed ? processor->unparsingRewriter()->transformTree(composed) : DGTreeRef();
        if (unparsed)
            declarations << processor->printer()->codeFromTree(unparsed).trimmed();
    }
    return declarations;
}

// Returns the first file with exactly this name, or a null string when there is none. A caller
// that must tell a missing file from an empty one can't rely on isEmpty().
QString DocumentGeneration::text(const QString& name) const
{
    for (const auto& [fileName, fileText] : files)
        if (fileName == name)
            return fileText;
    return QString();
}

DocumentGeneration generateDocument(const DGProcessorPtr& processor, const std::shared_ptr<DLDocument>& document)
{
    DGRegisterModelConverters();
    DGTreeRef converted;
    {
        DGConversionCache::Scope scope;
        converted = DGConvertToTree(document);
    }
    return generateDocumentTree(processor, converted);
}

// Shared tail of document generation, which also takes trees that never came from a document. A
// null tree is accepted and gives no files, with the fixed phrase as its only unprinted entry.
DocumentGeneration generateDocumentTree(const DGProcessorPtr& processor, const DGTreeRef& converted)
{
    DocumentGeneration generation;
    const DGTreeRef pruned = converted ? processor->pruningRewriter()->transformTree(converted) : DGTreeRef();
    const DGTreeRef composed = pruned ? processor->composingRewriter()->transformTree(pruned) : DGTreeRef();
    const DGTreeRef unparsed = composed ? processor->unparsingRewriter()->transformTree(composed) : DGTreeRef();
    const DGNode* result = unparsed ? unparsed->asNode(u"RulegraftResult") : nullptr;
    static const DGKey sourcesKey("sources"), contentKey("content"), nameKey("name");
    const DGTree* sources = result ? result->child(sourcesKey) : nullptr;
    QSet<QString> types;
    if (sources && sources->kind() == DGTreeClass::Kind::Sequence) {
        const DGRef<DGSequence> list = sources->asSequence();
        for (const DGTree* element : *list) {
            const DGNode* file = element ? element->asNode(u"File") : nullptr;
            if (!file)
                continue;
            collectUnprinted(file->child(nameKey), types);
            collectUnprinted(file->child(contentKey), types);
            // The file name is itself a tree and is printed like the content. Both are printed
            // whether or not the two calls above found unprinted types, so files and unprinted can
            // both be filled.
            generation.files.emplace_back(processor->printer()->codeFromTree(file->child(nameKey)),
                                          processor->printer()->codeFromTree(file->child(contentKey)));
        }
    }
    // The root's type is reported only when no file came out at all. With at least one file, the
    // types gathered from the files tell the story.
    if (generation.files.empty()) {
        const DGTree* root = unparsed ? unparsed.get() : composed.get();
        const DGNode* node = root ? root->asNode() : nullptr;
        types.insert(node && !node->type().isNull() ? node->type() : QStringLiteral("(no source file)"));
    }
    generation.unprinted = QStringList(types.begin(), types.end());
    generation.unprinted.sort();
    return generation;
}

QString unsupportedLine(const QString& fixture, const QString& label, const EngineGeneration& generation)
{
    // All three values go in through one arg() call, so a percent sign in a fixture name or label
    // is not taken for a place marker. Fixture "shadows", label "iOS" and types A and B give
    // "UNSUPPORTED shadows (iOS): no loaded module prints A, B".
    return QStringLiteral("UNSUPPORTED %1 (%2): no loaded module prints %3")
        .arg(fixture, label, generation.unprinted.join(QStringLiteral(", ")));
}

DocumentGeneration generateLibraryClass(const DGConfigurationPtr& configuration, const QString& className,
                                        const std::shared_ptr<DLDocument>& document)
{
    // These two settings are made on the caller's configuration and remain there after the return.
    // They come before the modules are chosen, since that choice depends on the configuration.
    configuration->setIsLooksmithClass(true);
    configuration->setLooksmithIdentifier(className);
    DGModuleSet modules = DGModule::modulesForConfiguration(configuration);
    DocumentGeneration generation = generateDocument(DGProcessor::processorWithModules(configuration, modules), document);
    bool formsMissing = false;
    for (const char* form : {"TypeOfLibraryItem", "ValueOfLibraryItem", "ExpressionOfLibraryItem", "LooksmithLibraryItemDeclaration"})
        formsMissing = formsMissing || generation.unprinted.contains(QLatin1String(form));
    if (formsMissing) {
        modules.push_back(std::make_shared<LibraryItemFormsStandIn>(configuration->isSwift()));
        // The processor is built again from the extended module set, and the second generation
        // replaces the first as a whole, including its unprinted list.
        generation = generateDocument(DGProcessor::processorWithModules(configuration, modules), document);
    }
    return generation;
}

} // namespace enginefixtures
