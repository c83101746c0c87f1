// The rule engine's code generator: files and the file shown first, the
// generator made from a canvas alone, the processor a document keeps, the
// target without a language, warnings attached to model objects and merged
// by message, cancelling, and the style-class entry running the engine.
// A test module stands in for the language modules: it composes what each
// test sets into the generation's result.
#include "rulegraft/DLCodeRulegraft.h"
#include "rulegraft/core/DGRewriter.h"

#include "rulegraft/DGModule.h"
#include "rulegraft/DGProcessor.h"
#include "rulegraft/core/DGPattern.h"

#include "export/DLCanvasExporter.h"
#include "model/document/DLCanvas.h"
#include "model/document/DLDesk.h"
#include "model/document/DLDocument.h"
#include "model/graphics/DLGroup.h"
#include "model/graphics/DLRoundedRectangle.h"
#include "model/library/DLColor.h"
#include "model/library/DLLibrary.h"

#include "platform/Assert.h"
#include "platform/Services.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <mutex>

namespace {

using namespace Qt::Literals::StringLiterals;

// The fixed return type lets the lambdas and conditional expressions below agree on DGTreeRef.
DGTreeRef genText(const QString& text) { return DGConvertToTree(text); }

// What the test module composes (set before a generation starts; the
// queue's hand-over makes it visible to the generation's thread).
struct GeneratorTestState {
    // Switches the module on for the length of one test. The class stays registered for the rest
    // of the process, so this flag is what keeps the module out of other tests' processors.
    std::atomic<bool> active{false};
    DGTreeRef composed;                 // a canvas's StandaloneDrawingMethod becomes this
    DGTreeRef composedLooksmith;        // the document's tree (style class) becomes this
    DGTreeRef seenTree;                 // the StandaloneDrawingMethod the module met
    std::atomic<bool> sawLooksmithClass{false};
    // Both latches belong to the test that sets them and live on its stack, so the generation has
    // to be over before that test returns.
    std::latch* slowEntered = nullptr;  // with both set, the drawing method waits for the release
    std::latch* slowRelease = nullptr;
    std::atomic<bool> overlong{false};  // the drawing method makes a list longer than the limit
    std::atomic<bool> cycle{false};     // pruning rules that never settle
    std::atomic<bool> drawable{false};  // a DrawableCanvas prints as "<vector/>"
    std::atomic<bool> drawablePrintsNothing{false};  // a DrawableCanvas prints as ""
    DGTreeRef seenDrawable;             // the DrawableCanvas the module met
} g_genState;

// Loads for every configuration while a test of this file runs.
class DLCodeRulegraftTestModule : public DGModule {
public:
    QString name() const override { return QStringLiteral("Generator Test"); }
    bool shouldLoad() const override { return g_genState.active.load(); }

    // Which rules are returned depends on the flags at the moment of the call, so a test sets its
    // flags before the processor it uses is built. The branches are tried from the top and the
    // first that applies supplies the whole list; a style-class configuration comes before every
    // flag.
    DGRuleList pruningRules() const override
    {
        // In pruning, so the style-class modules' composing rules never see it.
        if (configuration() && configuration()->isLooksmithClass()) {
            // A document converts to its Looksmith node.
            const auto looksmith = [](const DGTree*, DGRuleBindingsPtr&) {
                g_genState.sawLooksmithClass = true;
                return g_genState.composedLooksmith;
            };
            // A pattern without children matches by type alone: the node it meets may have
            // children, as the StandaloneDrawingMethod with its canvas does below.
            return {DGRule::matchWithBlock(DGNode::createWithChildren(u"Looksmith", {}), looksmith)};
        }
        // In pruning, so the drawable module's composing rules never see it.
        if (g_genState.drawable)
            return {DGRule::matchWithBlock(DGNode::createWithChildren(u"DrawableCanvas", {}),
                                           [](const DGTree* tree, DGRuleBindingsPtr&) {
                                               // Keeps a reference to the matched tree, so that the
                                               // test can inspect it after the generation is done.
                                               g_genState.seenDrawable = DGTreeRef::retain(tree);
                                               return genText(u"<vector/>"_s);
                                           })};
        if (g_genState.drawablePrintsNothing)
            return {DGRule::matchWithBlock(DGNode::createWithChildren(u"DrawableCanvas", {}),
                                           [](const DGTree*, DGRuleBindingsPtr&) { return genText(u""_s); })};
        // The root becomes Ping, Ping becomes Pong and Pong becomes Ping again, so there is always
        // one more rule to apply and only the rewriter's budget ends the run.
        if (g_genState.cycle)
            return {DGRule::matchReplace(DGNode::createWithChildren(u"StandaloneDrawingMethod", {}),
                                         DGNode::createWithChildren(u"Ping", {})),
                    DGRule::matchReplace(DGNode::createWithChildren(u"Ping", {}), DGNode::createWithChildren(u"Pong", {})),
                    DGRule::matchReplace(DGNode::createWithChildren(u"Pong", {}), DGNode::createWithChildren(u"Ping", {}))};
        if (!g_genState.slowEntered && !g_genState.overlong) {
            // The root renamed while pruning, so that the drawing target's own
            // rule for a canvas's code never takes it: the test's composing
            // rule meets the canvas composed by every other module.
            return {DGRule::matchWithBlock(DGNode::createWithChildren(u"StandaloneDrawingMethod", {}),
                                           [](const DGTree* tree, DGRuleBindingsPtr&) {
                                               // Only the type changes; the canvas child stays, and
                                               // the composing phase works on it before the root's
                                               // rule is reached.
                                               return DGTreeRef(tree->asNode()->nodeWithType(u"GeneratorTestMethod"));
                                           })};
        }
        return {DGRule::matchWithBlock(DGNode::createWithChildren(u"StandaloneDrawingMethod", {}),
                                       [](const DGTree*, DGRuleBindingsPtr&) {
                                           // The first latch tells the test that the generation is
                                           // inside this rule; the second holds it here until the
                                           // test has acted. The pointers are looked at when the
                                           // rule runs, and overlong alone skips the wait.
                                           if (g_genState.slowEntered) {
                                               g_genState.slowEntered->count_down();
                                               g_genState.slowRelease->wait();
                                           }
                                           // The list is thrown away at once. Making it is enough
                                           // to pass the limit and cause the warning, and the
                                           // generation then goes on to its normal result.
                                           if (g_genState.overlong)
                                               DGSequence::createWithCount(70000, [](std::size_t) { return DGNumberWithReal(1); });
                                           // The replacement has no children, so the canvas is
                                           // gone from the tree and the composing rule is left
                                           // with just this root to match.
                                           return DGTreeRef(DGNode::createWithChildren(u"Pruned", {}));
                                       })};
    }
    DGRuleList composingRules() const override
    {
        // Pruning leaves the root under one of two names, GeneratorTestMethod in the usual case
        // and Pruned in the slow or overlong one. Both lead to the same block, so each way ends in
        // the result the test has set.
        DGRuleList rules;
        const auto method = [](const DGTree* tree, DGRuleBindingsPtr&) {
            g_genState.seenTree = DGTreeRef::retain(tree);
            // The result is read when the rule runs and not when it is built. A test can therefore
            // change it between generations although the document keeps its processor.
            return g_genState.composed;
        };
        rules << DGRule::matchWithBlock(DGNode::createWithChildren(u"GeneratorTestMethod", {}), method)
              << DGRule::matchWithBlock(DGNode::createWithChildren(u"Pruned", {}), method);
        return rules;
    }
};

// RulegraftResult {sources: [File {name, content}…], warnings: [Warning…], images: [ImageFile…]}.
DGTreeRef resultTree(const QStringList& sourceNames, const QList<DGWarning>& warningList = {},
                     const QStringList& imageNames = {})
{
    static const DGKey name("name"), content("content"), message("message"), object("object"), scope("scope"),
        data("data"), sources("sources"), warnings("warnings"), images("images");
    // Bridges the index types: the sequence counts in std::size_t, Qt's lists in qsizetype. A
    // count of zero gives an empty sequence, not a missing child.
    const auto sequence = [](qsizetype count, auto&& make) {
        return DGSequence::createWithCount(std::size_t(count), [&](std::size_t i) { return make(qsizetype(i)); });
    };
    return DGNode::createWithChildren(
        u"RulegraftResult",
        {{sources, sequence(sourceNames.size(), [&](qsizetype i) -> DGTreeRef {
              // The content repeats the file's name, so a test can tell that each text ended up
              // under its own name.
              return DGNode::createWithChildren(u"File", {{name, genText(sourceNames[i])},
                                                          {content, genText(u"// "_s + sourceNames[i])}});
          })},
         {warnings, sequence(warningList.size(), [&](qsizetype i) -> DGTreeRef {
              const DGWarning& w = warningList[i];
              // An identifier the warning doesn't have becomes a null reference, which keeps "none
              // given" apart from an empty text.
              return DGNode::createWithChildren(
                  u"Warning", {{message, genText(w.message())},
                               {object, w.objectIdentifier() ? genText(*w.objectIdentifier()) : DGTreeRef()},
                               {scope, w.scopeIdentifier() ? genText(*w.scopeIdentifier()) : DGTreeRef()}});
          })},
         {images, sequence(imageNames.size(), [&](qsizetype i) -> DGTreeRef {
              return DGNode::createWithChildren(u"ImageFile", {{name, genText(imageNames[i])},
                                                               {data, DGData::createWithData("PNG")}});
          })}});
}

class DLCodeRulegraftTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // SetUp runs before every test, but the registration lasts for the process, so it must
        // happen just once.
        static std::once_flag registered;
        std::call_once(registered, [] {
            DGModule::registerClass<DLCodeRulegraftTestModule>(u"DLCodeRulegraftTestModule"_s);
        });
        // The state is global and outlives a test, so every field is put back here, whatever the
        // test before left in it. This comes before a test can build a processor, since the
        // module's rules depend on these fields.
        g_genState.active = true;
        g_genState.composed = resultTree({});
        g_genState.composedLooksmith = resultTree({});
        g_genState.seenTree = nullptr;
        g_genState.sawLooksmithClass = false;
        g_genState.slowEntered = nullptr;
        g_genState.slowRelease = nullptr;
        g_genState.overlong = false;
        g_genState.cycle = false;
        g_genState.drawable = false;
        g_genState.drawablePrintsNothing = false;
        g_genState.seenDrawable = nullptr;

        document = DLDocument::document();
        // Gives the document a target that has a language. Tests that need another target change
        // it themselves before they ask for a generator.
        document->setOperatingSystem(DLDocument::TargetAndroidJava);
        desk = document->desks().front();
        // The warning tests look up desks and canvases by these exact identifiers, also as scopes.
        desk->setIdentifier(u"MainDesk"_s);
        first = document->allCanvases().front();
        first->setIdentifier(u"First"_s);
        second = desk->addCanvasWithSize(platform::Size(100, 100), platform::Point(400, 0));
        second->setIdentifier(u"Second"_s);
        accent = document->library()->addColorWithName(u"Accent"_s, platform::Color::colorWithRed(1, 0, 0));
        box = addBox(first, u"Box"_s);
        otherBox = addBox(second, u"Other Box"_s);
    }
    void TearDown() override
    {
        // Switches the module off and lets go of the trees, which the global state would otherwise
        // hold until the next SetUp. The wait hook goes too, because it captures locals of the
        // test that installed it.
        g_genState.active = false;
        g_genState.composed = nullptr;
        g_genState.composedLooksmith = nullptr;
        g_genState.seenTree = nullptr;
        DGProcessor::setWaitHook(nullptr);
        g_genState.seenDrawable = nullptr;
    }

    static std::shared_ptr<DLRectangle> addBox(const std::shared_ptr<DLCanvas>& canvas, const QString& name)
    {
        // Making the graphic with a canvas is one step and adding it to the canvas's root group
        // another; the tests need it in the group to be found as part of the canvas.
        auto graphic = DLGraphic::graphicWithCanvas<DLRectangle>(canvas);
        graphic->setName(name);
        canvas->rootGroup()->addGraphic(graphic);
        return graphic;
    }
    static QString text(const DLCode& code, const QString& name)
    {
        return code.resources().value(platform::Value(name)).toString();
    }
    // "kind:identifier" of each affected object.
    static QStringList affected(const DLCodeWarning& warning)
    {
        // Keeps the order of the affected objects, so comparing with a list checks the order as
        // well as the members.
        QStringList names;
        for (const auto& object : warning.affectedObjects())
            names << nameOf(*object);
        return names;
    }
    static QString nameOf(const platform::Object& object)
    {
        if (const auto* item = dynamic_cast<const DLLibraryItem*>(&object))
            return u"item:"_s + item->identifier();
        if (const auto* graphic = dynamic_cast<const DLGraphic*>(&object))
            return u"graphic:"_s + graphic->identifier();
        if (const auto* canvas = dynamic_cast<const DLCanvas*>(&object))
            return u"canvas:"_s + canvas->identifier();
        if (const auto* found = dynamic_cast<const DLDesk*>(&object))
            return u"desk:"_s + found->identifier();
        // A type not listed above still yields an entry, so an unexpected object makes the
        // comparison fail instead of disappearing.
        return u"?"_s;
    }

    // Has to be declared before m_services, whose initializer reads it: members are initialized in
    // the order of their declaration. The document and its parts come after both, so they are
    // destroyed while the services are still in place.
    std::shared_ptr<platform::ManualExecutor> m_executor = std::make_shared<platform::ManualExecutor>();
    platform::ServicesScope m_services{platform::Services{.executor = m_executor}};
    std::shared_ptr<DLDocument> document;
    std::shared_ptr<DLDesk> desk;
    std::shared_ptr<DLCanvas> first;
    std::shared_ptr<DLCanvas> second;
    std::shared_ptr<DLColor> accent;
    std::shared_ptr<DLRectangle> box;
    std::shared_ptr<DLRectangle> otherBox;
};

TEST_F(DLCodeRulegraftTest, FilesAndTheFileShownFirst)
{
    struct Case {
        QStringList sources;
        QString main;
    };
    // The first file is the main one unless a marked file replaces it. Both y.m and x.m are marked
    // and the later wins; among a.h, b.js and c.java only the middle one is. The match is exact:
    // neither .mm nor a capital .M counts, so Code.mm stays as the first.
    const Case cases[] = {
        // Java sources: none is the file code is read from, so the first.
        {{u"A.java"_s, u"B.java"_s}, u"A.java"_s},
        // The last marked file wins.
        {{u"y.m"_s, u"x.m"_s}, u"x.m"_s},
        {{u"a.h"_s, u"b.js"_s, u"c.java"_s}, u"b.js"_s},
        {{u"page.html"_s, u"style.css"_s}, u"page.html"_s},
        // The extension is the last component's: a folder's dot is none.
        {{u"src.m/Code"_s, u"Other.java"_s}, u"src.m/Code"_s},
        {{u"Code.mm"_s, u"Code.M"_s}, u"Code.mm"_s},
        {{}, QString()},
    };
    for (const Case& c : cases) {
        // Every round uses the same canvas and so the document's one processor. The new result
        // takes effect because the module's rule reads it at the time of the match.
        g_genState.composed = resultTree(c.sources, {}, {u"logo.png"_s});
        const auto code = DLCodeRulegraft::codeForCanvas(first);
        ASSERT_TRUE(code);
        code->generate();
        EXPECT_EQ(code->mainResource(), c.main) << c.sources.join(u',').toStdString();
        // QString compares a null and an empty string as equal, so the line above can't tell them
        // apart. With no sources the name has to be null.
        EXPECT_EQ(code->mainResource().isNull(), c.main.isNull());
        // Every file, images beside the sources, and nothing else.
        QStringList names;
        for (const auto& [name, value] : code->resources().entries())
            names << name.toString();
        // Both lists are sorted because the test makes no claim about the order in which the
        // dictionary gives its entries.
        names.sort();
        // (Java keeps images beside the sources.)
        QStringList expected = c.sources + QStringList{u"logo.png"_s};
        expected.sort();
        EXPECT_EQ(names, expected);
        for (const QString& source : c.sources)
            EXPECT_EQ(text(*code, source), u"// "_s + source);
        EXPECT_EQ(code->resources().value(platform::Value(u"logo.png"_s)).toData(), QByteArray("PNG"));
        EXPECT_TRUE(code->warnings().empty());
    }
}

TEST_F(DLCodeRulegraftTest, TheCommonFactoryGeneratesTheWholeCanvasWithItsDocumentsSettings)
{
    // 30 is none of the numbers passed to the factory below, so a configuration built from the
    // arguments could not equal the document's.
    document->setSwiftVersion(30);
    DLCode::Selection selection;
    selection.insert(box);
    // Target, versions and names given here are not the document's: they are not read.
    const auto code = DLCodeRulegraft::codeForCanvas(first, selection, document->library(), DLDocument::TargetIOSSwift,
                                                     1, 100, 120, 40, 1, u"Other"_s);
    ASSERT_TRUE(code);
    EXPECT_EQ(code->object(), first);
    EXPECT_TRUE(code->configuration()->isEqual(*DGConfiguration::configurationForDocument(*document)));
    // The call asks for an iOS Swift target, yet the configuration is Java, as the document says.
    EXPECT_TRUE(code->configuration()->isJava());
    EXPECT_FALSE(code->canvas());
    EXPECT_FALSE(code->library());
    // The box passed as the selection is dropped. The generator covers the whole canvas, which it
    // holds as its object and not through canvas().
    EXPECT_TRUE(code->selection().empty());
    EXPECT_EQ(code->document(), document);

    g_genState.composed = resultTree({u"A.java"_s});
    code->generate();
    EXPECT_EQ(code->mainResource(), u"A.java"_s);
    // The engine met the whole canvas, wrapped in the generator's root. The
    // Java configuration's own modules prune and compose bottom-up before
    // the test's rule sees the root: the canvas's children are composed by
    // then (its static math folded, its local items made sections), as
    // those modules alone compose them.
    const DGTreeRef expected =
        DGNode::createWithChildren(u"StandaloneDrawingMethod", {{DGKey("canvas"), DGConvertToTree(first)}});
    // Rebuilds the processor without the test module, which is recognized by its name. With it
    // included, the root would be replaced by the test's result and there would be nothing to
    // compare.
    DGModuleSet ownModules;
    for (const DGModulePtr& module : DGModule::modulesForConfiguration(code->configuration()))
        if (module->name() != u"Generator Test")
            ownModules.push_back(module);
    const DGProcessorPtr own = DGProcessor::processorWithModules(code->configuration(), ownModules);
    // Does by hand what the test module does while pruning: the canvas is pruned first and then
    // placed under the renamed root. Composing has to follow on that root, as it does in the
    // generator.
    const DGTreeRef renamed = DGNode::createWithChildren(
        u"GeneratorTestMethod", {{DGKey("canvas"), own->pruningRewriter()->transformTree(DGConvertToTree(first))}});
    const DGTreeRef expectedFolded = own->composingRewriter()->transformTree(renamed);
    // Stops the test here if the rule never ran, because the message below dereferences the tree.
    ASSERT_TRUE(g_genState.seenTree);
    EXPECT_TRUE(DGTree::equal(g_genState.seenTree.get(), expectedFolded.get()))
        << g_genState.seenTree->description().toStdString() << "\ninstead of\n"
        << expectedFolded->description().toStdString();
    // The generator's own tree is the plain wrapper around the canvas, before any rule has touched
    // it.
    EXPECT_TRUE(DGTree::equal(code->convertToTree().get(), expected.get()));

    // No settings to read: no generator.
    EXPECT_FALSE(DLCodeRulegraft::codeForCanvas(nullptr));
    // A canvas outside a document has no settings to take, so the result is null, as it is for no
    // canvas at all.
    EXPECT_FALSE(DLCodeRulegraft::codeForCanvas(std::make_shared<DLCanvas>()));
    EXPECT_FALSE(DLCodeRulegraft::codeForObject(first, nullptr));
}

TEST_F(DLCodeRulegraftTest, ADocumentKeepsOneProcessorWhileTheConfigurationStaysEqual)
{
    // Makes a new generator on each call, so an equal pointer can only mean that the processor was
    // kept outside the generator.
    const auto processorFor = [](const std::shared_ptr<DLCanvas>& canvas) {
        return DLCodeRulegraft::codeForCanvas(canvas)->processor();
    };
    const DGProcessorPtr shared = processorFor(first);
    ASSERT_TRUE(shared);
    EXPECT_EQ(processorFor(second), shared);
    EXPECT_EQ(document->cachedCodeProcessor(), shared);

    // Picks whichever of 30 and 40 is not set now, so the configuration really changes whatever
    // the default is.
    document->setSwiftVersion(document->swiftVersion() == 30 ? 40 : 30);
    const DGProcessorPtr afterSwift = processorFor(second);
    // The old processor is still held by the local above, so the new one can't reuse its address
    // and the pointers are a sound comparison.
    EXPECT_NE(afterSwift, shared);
    EXPECT_EQ(processorFor(first), afterSwift);
    EXPECT_EQ(document->cachedCodeProcessor(), afterSwift);

    document->setOperatingSystem(DLDocument::TargetAndroidDrawables);
    const DGProcessorPtr afterTarget = processorFor(first);
    EXPECT_NE(afterTarget, afterSwift);
    EXPECT_TRUE(afterTarget->configuration()->isXML());

    // Without a document nothing is kept: every call builds one.
    const auto loose = std::make_shared<DLCanvas>();
    // The configuration is passed in directly, since this canvas has no document to take one from.
    const auto code = DLCodeRulegraft::codeForObject(loose, DGConfiguration::configurationForDocument(*document));
    EXPECT_FALSE(code->document());
    EXPECT_NE(code->processor(), code->processor());

    // A generation keeps no document alive. (Its processor is left out
    // below: the generation's hand-over, posted to the main thread, holds
    // it a while longer.)
    DLCodeRulegraft::codeForCanvas(first)->generate();
    // The document's processor goes with the document. The ones replaced
    // were held above, so no new one could take an old one's address.
    document->setSwiftVersion(document->swiftVersion() == 30 ? 40 : 30);
    // The reference returned by the call ends with this statement, so from here on the test itself
    // doesn't keep the processor alive.
    std::weak_ptr<DGProcessor> kept = processorFor(first);
    EXPECT_NE(kept.lock(), afterTarget);
    const std::weak_ptr<DLDocument> keptDocument = document;
    // Every handle the fixture has on the document and its parts is dropped, the document last. A
    // reference kept by a finished generation would then show as a weak pointer that hasn't
    // expired.
    first.reset();
    second.reset();
    desk.reset();
    box.reset();
    otherBox.reset();
    accent.reset();
    document.reset();
    EXPECT_TRUE(keptDocument.expired());
    EXPECT_TRUE(kept.expired());
}

TEST_F(DLCodeRulegraftTest, ATargetWithoutALanguageGivesOnlyTheNotice)
{
    document->setOperatingSystem(DLDocument::TargetJavaScript);
    const auto code = DLCodeRulegraft::codeForCanvas(first);
    ASSERT_TRUE(code);
    EXPECT_EQ(code->configuration()->language(), DGConfiguration::LanguageUnknown);
    // Set beforehand to show that the notice leaves the main name alone. A cancelled generation,
    // in contrast, clears it.
    code->setMainResource(u"kept"_s);
    // Would show up as a file and a warning if the engine ran. Neither does, and the module has
    // seen no tree.
    g_genState.composed = resultTree({u"A.java"_s}, {DGWarning(u"never"_s)});
    code->generate();
    ASSERT_EQ(code->resources().count(), 1);
    EXPECT_EQ(text(*code, u"main.txt"_s), u"\nThis target is not supported, yet."_s);
    EXPECT_EQ(code->mainResource(), u"kept"_s);
    EXPECT_TRUE(code->warnings().empty());
    EXPECT_FALSE(document->cachedCodeProcessor()) << "no processor is built";
    EXPECT_FALSE(g_genState.seenTree);
}

TEST_F(DLCodeRulegraftTest, WarningsAttachToTheObjectsTheyName)
{
    // The two generators differ in what they know: this one has a canvas to search, while the one
    // for the document gets a canvas only through a warning's scope.
    const auto onCanvas = DLCodeRulegraft::codeForCanvas(first);
    const auto onDocument = DLCodeRulegraft::codeForObject(document, DGConfiguration::configurationForDocument(*document));
    ASSERT_TRUE(onCanvas && onDocument);
    const QString colorId = accent->identifier(), boxId = box->identifier(), otherId = otherBox->identifier();
    ASSERT_FALSE(colorId.isEmpty());
    // With equal identifiers a search of the wrong canvas would find a graphic too, and the cases
    // about another canvas would prove nothing.
    ASSERT_NE(boxId, otherId);

    struct Case {
        const char* what;
        std::shared_ptr<DLCodeRulegraft> code;
        DGWarning warning;
        QStringList objects;
    };
    const QString color = u"item:"_s + colorId;
    // A library item is found with or without a canvas. A graphic needs a canvas, either the
    // generated one or the one the scope names. Desks and canvases are matched only when no canvas
    // is known: with the scope First, the identifier Second is looked for among the graphics of
    // First and finds nothing, while the scope Nowhere names no canvas and so MainDesk is still
    // found.
    const Case cases[] = {
        {"colour, canvas known", onCanvas, DGWarning(u"m"_s, colorId), {color}},
        {"colour, scope of another canvas", onCanvas, DGWarning(u"m"_s, colorId, u"Second"_s), {color}},
        {"colour, no canvas known", onDocument, DGWarning(u"m"_s, colorId), {color}},
        {"graphic of the generated canvas", onCanvas, DGWarning(u"m"_s, boxId, u"First"_s), {u"graphic:"_s + boxId}},
        // The generated canvas is the one searched, whatever the scope says.
        {"graphic of another canvas", onCanvas, DGWarning(u"m"_s, otherId, u"Second"_s), {}},
        {"graphic found through the scope", onDocument, DGWarning(u"m"_s, otherId, u"Second"_s),
         {u"graphic:"_s + otherId}},
        {"graphic with no canvas known", onDocument, DGWarning(u"m"_s, boxId), {}},
        {"desk, no canvas known", onDocument, DGWarning(u"m"_s, u"MainDesk"_s), {u"desk:MainDesk"_s}},
        {"canvas, no canvas known", onDocument, DGWarning(u"m"_s, u"Second"_s), {u"canvas:Second"_s}},
        {"desk, canvas known", onCanvas, DGWarning(u"m"_s, u"MainDesk"_s), {}},
        {"canvas, scope names a canvas", onDocument, DGWarning(u"m"_s, u"Second"_s, u"First"_s), {}},
        {"scope naming no canvas", onDocument, DGWarning(u"m"_s, u"MainDesk"_s, u"Nowhere"_s), {u"desk:MainDesk"_s}},
        {"unknown identifier", onCanvas, DGWarning(u"m"_s, u"Missing"_s), {}},
        {"no identifier", onCanvas, DGWarning(u"m"_s, std::nullopt, u"First"_s), {}},
    };
    for (const Case& c : cases) {
        const auto warning = c.code->warningFromWarning(c.warning);
        // A warning is made in every case. An identifier that finds nothing costs it the object,
        // not the message.
        ASSERT_TRUE(warning) << c.what;
        EXPECT_EQ(warning->message(), u"m"_s) << c.what;
        EXPECT_EQ(affected(*warning), c.objects) << c.what;
    }
}

TEST_F(DLCodeRulegraftTest, GeneratedWarningsWithOneMessageBecomeOne)
{
    // The three blur warnings are not next to each other, so merging has to go by the message and
    // not by neighbours. Four warnings become two, in the order in which each message first
    // appeared.
    g_genState.composed = resultTree({u"A.java"_s},
                                      {DGWarning(u"Blur is left out."_s, accent->identifier()),
                                       DGWarning(u"Too deep."_s),
                                       DGWarning(u"Blur is left out."_s, box->identifier(), u"First"_s),
                                       DGWarning(u"Blur is left out."_s, u"Missing"_s)});
    const auto code = DLCodeRulegraft::codeForCanvas(first);
    code->generate();
    ASSERT_EQ(code->warnings().size(), 2u);
    EXPECT_EQ(code->warnings()[0]->message(), u"Blur is left out."_s);
    // The merged warning collects the colour and the box in the order of their warnings. The
    // identifier Missing finds no object and adds none.
    EXPECT_EQ(affected(*code->warnings()[0]),
              (QStringList{u"item:"_s + accent->identifier(), u"graphic:"_s + box->identifier()}));
    EXPECT_EQ(code->warnings()[1]->message(), u"Too deep."_s);
    EXPECT_TRUE(code->warnings()[1]->affectedObjects().empty());
}

TEST_F(DLCodeRulegraftTest, ACancelledGenerationLeavesNothing)
{
    // One count each: the rule counts down entered from inside the generation, and the hook counts
    // down release after it has cancelled.
    std::latch entered(1), release(1);
    g_genState.slowEntered = &entered;
    g_genState.slowRelease = &release;
    g_genState.composed = resultTree({u"A.java"_s}, {DGWarning(u"w"_s)});
    // The order matters. Waiting for entered makes sure the rule is running, cancelling comes
    // next, and only then may the rule return. Released earlier, the generation could finish
    // before the cancel and deliver A.java. The hook must also run on a different thread from the
    // rule, which is blocked until the release.
    DGProcessor::setWaitHook([&](DGProcessor& processor) {
        entered.wait();
        processor.cancel();
        release.count_down();
    });
    const auto code = DLCodeRulegraft::codeForCanvas(first);
    // An old name that has to be gone afterwards, as a cancelled run clears the main name along
    // with files and warnings.
    code->setMainResource(u"old"_s);
    code->generate();
    EXPECT_TRUE(code->resources().isEmpty());
    EXPECT_TRUE(code->mainResource().isNull());
    EXPECT_TRUE(code->warnings().empty());
}

TEST_F(DLCodeRulegraftTest, RulesThatNeverSettleGiveTheStoppedWarningInsteadOfCode)
{
    // Set before the first call of processor(), because the module chooses its rules by this flag
    // when they are asked for.
    g_genState.cycle = true;
    g_genState.composed = resultTree({u"A.java"_s});
    const auto code = DLCodeRulegraft::codeForCanvas(first);
    // A small budget stands in for the default one, which takes long to run out.
    code->processor()->pruningRewriter()->setResultBudget(1, 1000);
    {
        // The inner block limits the expected assertion and the log capture to the generation, so
        // the checks after it run without them.
        testsupport::ExpectSoftAssertions expected;
        testsupport::LogCapture log;
        code->generate();
    }
    // The composed result names A.java, so an empty dictionary shows that nothing of the stopped
    // run is handed over.
    EXPECT_TRUE(code->resources().isEmpty());
    EXPECT_TRUE(code->mainResource().isNull());
    ASSERT_EQ(code->warnings().size(), 1u);
    EXPECT_EQ(code->warnings()[0]->message(), DGProcessor::stoppedWarning.toString());
}

TEST_F(DLCodeRulegraftTest, CutListsWarnNamingTheGeneratedCanvas)
{
    // Differs from the identifier First, so the check below shows that the warning quotes the
    // canvas's name.
    first->setName(u"Main Screen"_s);
    g_genState.overlong = true;
    g_genState.composed = resultTree({u"A.java"_s});
    const auto code = DLCodeRulegraft::codeForCanvas(first);
    {
        testsupport::ExpectSoftAssertions expected;
        testsupport::LogCapture log;
        code->generate();
    }
    // The rule makes one list that is too long and one warning comes of it. Unlike the endless
    // rules, a cut list doesn't stop the generation, so the file is delivered as well.
    ASSERT_EQ(code->warnings().size(), 1u);
    EXPECT_TRUE(code->warnings()[0]->message().contains(u"“Main Screen”")) << code->warnings()[0]->message().toStdString();
    EXPECT_EQ(code->mainResource(), u"A.java"_s);
}

TEST_F(DLCodeRulegraftTest, TheStyleClassEntryRunsTheEngineOnTheDocument)
{
    // The two results differ, so a Wrong.java in the output would mean that the canvas's path ran
    // instead of the document's.
    g_genState.composedLooksmith =
        resultTree({u"Style.java"_s, u"Extra.java"_s}, {DGWarning(u"Check the colour."_s, accent->identifier())});
    g_genState.composed = resultTree({u"Wrong.java"_s});

    EXPECT_FALSE(DLCodeRulegraft::looksmithForDocument(nullptr)) << "no document";
    // The lower entry point refuses a null in the same way and returns nothing.
    EXPECT_FALSE(DLCodeRulegraft::generateWithEngine({nullptr, true}));

    const auto looksmith = DLCodeRulegraft::looksmithForDocument(document);
    ASSERT_TRUE(looksmith);
    EXPECT_TRUE(g_genState.sawLooksmithClass.load()) << "the engine was asked for the style class";
    // Neither Java file is marked as the one to read from, so the first becomes the main file and
    // also the one to copy.
    EXPECT_EQ(looksmith->mainResource(), u"Style.java"_s);
    EXPECT_EQ(looksmith->resourceForCopy(), u"Style.java"_s);
    EXPECT_EQ(looksmith->resources().count(), 2);
    EXPECT_EQ(text(*looksmith, u"Extra.java"_s), u"// Extra.java"_s);
    ASSERT_EQ(looksmith->warnings().size(), 1u);
    EXPECT_EQ(affected(*looksmith->warnings()[0]), QStringList{u"item:"_s + accent->identifier()});
    EXPECT_TRUE(looksmith->allIdentifiers().isEmpty());

    // The same as a generator of the document for the style class.
    const DGConfigurationPtr configuration = DGConfiguration::configurationForDocument(*document);
    // Set before the generator is made, since the module reads it from the configuration when its
    // rules are asked for.
    configuration->setIsLooksmithClass(true);
    const auto direct = DLCodeRulegraft::codeForObject(document, configuration);
    direct->generate();
    EXPECT_EQ(direct->mainResource(), looksmith->mainResource());
    EXPECT_EQ(direct->resources(), looksmith->resources());
    EXPECT_TRUE(document->cachedCodeProcessor()) << "the style class's processor is the document's too";
}

TEST_F(DLCodeRulegraftTest, TheAndroidTargetsReachTheGeneratorThroughTheTargetTable)
{
    g_genState.composed = resultTree({u"A.java"_s});
    // The casts give the braced list a single element type, which the loop needs to deduce it.
    for (const quint64 target : {quint64(DLDocument::TargetAndroidJava), quint64(DLDocument::TargetAndroidDrawables)}) {
        SCOPED_TRACE(target);
        // Goes through the base class's factory, so the cast succeeds only if that factory made
        // this generator for the target. The document itself stays on its Java target in both
        // rounds.
        const auto code =
            std::dynamic_pointer_cast<DLCodeRulegraft>(DLCode::codeForCanvas(first, {}, nullptr, target, 0, 0, 0, 0, 0, {}));
        ASSERT_TRUE(code) << "the rule engine's generator is installed for the target";
        EXPECT_EQ(code->object(), std::static_pointer_cast<platform::Object>(first));
        code->generate();
        EXPECT_EQ(code->mainResource(), u"A.java"_s);
        EXPECT_EQ(text(*code, u"A.java"_s), u"// A.java"_s);
    }
}

// The vector-drawable exporter runs the engine for target 512 on
// SourceFiles {files: [File {name: [identifier, suffix, ".xml"],
// content: DrawableCanvas {canvas}}]} and takes its files.
TEST_F(DLCodeRulegraftTest, TheVectorDrawableExportWritesTheFileTheEngineMakes)
{
    first->setName(u"My Icon 2"_s);
    // The suffix becomes part of the file name: "My Icon 2" turns into my_icon_2, then come _large
    // and .xml.
    const auto exporter = DLCanvasExporterVectorDrawables::exporterWithSuffix(u"_large"_s, 3, 1);
    QString reason;

    // Switched on before this document's first export, because the rule has to be in the export's
    // processor when that is built.
    g_genState.drawable = true;
    const DLExportedResources resources = exporter->resourcesForCanvas(*first, nullptr, platform::ValueDictionary());
    // Stops the test on an empty result, since the next lines dereference the first entry.
    ASSERT_EQ(resources.size(), 1u);
    EXPECT_EQ(resources.begin()->first, u"my_icon_2_large.xml"_s) << "identifier, suffix and extension";
    EXPECT_EQ(resources.begin()->second, QByteArray("<vector/>"));
    ASSERT_TRUE(g_genState.seenDrawable);
    // Asking by type gives null for any other node, so the assertion below checks the type as
    // well.
    const DGNode* drawable = g_genState.seenDrawable->asNode(u"DrawableCanvas");
    ASSERT_TRUE(drawable);
    // The canvas as its own tree (its children as the earlier phases left them).
    const DGTree* canvasTree = DGNodeChildForKey(drawable, DGKey("canvas"));
    // Both checks are needed before the lookup that follows: the child must be there, and it must
    // be a Canvas node.
    ASSERT_TRUE(canvasTree && canvasTree->asNode(u"Canvas"));
    const DGTree* identifier = DGNodeChildForKey(canvasTree->asNode(u"Canvas"), DGKey("identifier"));
    ASSERT_TRUE(identifier);
    EXPECT_EQ(identifier->description(), DGConvertToTree(first->identifier())->description());
    EXPECT_TRUE(exporter->canExportCanvas(*first, &reason));

    // The export keeps its processor apart from the generator's.
    const auto code = DLCodeRulegraft::codeForCanvas(first);
    code->generate();
    // Recorded after a generation, so that the second export has a kept processor it could have
    // replaced.
    const auto generatorProcessor = document->cachedCodeProcessor();
    exporter->resourcesForCanvas(*first, nullptr, platform::ValueDictionary());
    EXPECT_EQ(document->cachedCodeProcessor(), generatorProcessor) << "the generator's processor is left alone";

    // The drawable module's document is taken when no other rule comes first.
    g_genState.drawable = false;
    // A fresh document has no processor yet, so its export is built without the test's drawable
    // rule. The first document was exported with that rule in place.
    const auto plain = DLDocument::document();
    plain->allCanvases().front()->setName(u"Plain"_s);
    const DLExportedResources written =
        exporter->resourcesForCanvas(*plain->allCanvases().front(), nullptr, platform::ValueDictionary());
    ASSERT_EQ(written.size(), 1u);
    // The start of a real XML file shows that the drawable module wrote it, as the test's rule
    // would have given "<vector/>".
    EXPECT_TRUE(written.begin()->second.startsWith("<?xml")) << written.begin()->second.toStdString();
    EXPECT_TRUE(exporter->canExportCanvas(*plain->allCanvases().front(), &reason));

    // Nothing printed for the drawable (a document whose export processor is
    // built with a rule that prints no text): an empty file is no drawable.
    g_genState.drawablePrintsNothing = true;
    // Again a new document, so that its processor picks up the rule that prints nothing.
    const auto other = DLDocument::document();
    const auto canvas = other->allCanvases().front();
    // The same name gave a good file above, so the refusal below comes from the empty text and not
    // from the name.
    canvas->setName(u"My Icon 2"_s);
    // The question is answered by what the engine produces and not by the target alone: the empty
    // text makes it false and fills in the reason.
    EXPECT_FALSE(exporter->canExportCanvas(*canvas, &reason));
    EXPECT_EQ(reason, u"Android vector drawable export is not available yet."_s);
}

} // namespace
