// Looksmith: the canvas sections (grouped by desk, the methods each canvas
// gets by its use, the pruning of canvases of no use), the shadows of
// resizable drawing methods, and Looksmith: Resizing (the resizing-behaviour
// enumeration, its apply function and the calls of it). Hand-made trees go
// through the modules' composing phase; documents through whole generations.
#include "rulegraft/modules/ModuleRun.h"
#include "rulegraft/modules/general/DGGeneralStrings.h"

#include "model/document/DLCanvas.h"
#include "model/document/DLDesk.h"
#include "model/document/DLDocument.h"
#include "model/document/DLUndoManager.h"
#include "model/graphics/DLGroup.h"
#include "model/graphics/DLRoundedRectangle.h"
#include "model/library/DLColor.h"
#include "model/library/DLLibrary.h"
#include "model/library/DLShadow.h"
#include "rulegraft/conversion/DGModelConversion.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// Module class names as the library knows them: withModules takes them to load one module in
// isolation, and the loading test compares kLcResizing with className().
const QString kLcStructure = QStringLiteral("DGModule_Looksmith_Structure");
const QString kLcResizing = QStringLiteral("DGModule_Looksmith_Resizing");

// A short form of a composed canvas section: "#title[…]" a marked section,
// "/desk[…]" a commented group, "_" a blank line, "M(…)" a method with its
// interface (Aux, Main or Image; "p" private, "r" resizing) and, after "=",
// its body ("scope:id" a warning scope around the main body).
QString lcDescribe(const DGTree* tree)
{
    // A missing subtree describes as nothing, so callers can pass child() results unchecked: a
    // section without content still prints as "#title[]".
    if (!tree)
        return QString();
    // Elements with an empty description are dropped before joining, so they leave no double
    // space, and an empty sequence yields empty text. That is how an empty group comes out as
    // "/Empty[]".
    if (tree->kind() == DGTreeClass::Kind::Sequence) {
        QStringList parts;
        for (const DGTree* element : *tree->asSequence()) {
            const QString part = lcDescribe(element);
            if (!part.isEmpty())
                parts << part;
        }
        return parts.join(u' ');
    }
    // What is neither a sequence nor a node is a leaf: its string is shown as it stands, and a
    // leaf holding no string shows as "leaf".
    const DGNode* node = tree->asNode();
    if (!node)
        return tree->string().value_or(QStringLiteral("leaf"));
    const QString type = node->type();
    const auto title = [&] { return node->child(DGKey("title")) ? node->child(DGKey("title"))->string().value_or(QString()) : QString(); };
    if (type == u"MarkedSection")
        return QStringLiteral("#") + title() + u'[' + lcDescribe(node->child(DGKey("content"))) + u']';
    if (type == u"CommentedSection")
        return QStringLiteral("/") + title() + u'[' + lcDescribe(node->child(DGKey("content"))) + u']';
    if (type == u"BlankLine")
        return QStringLiteral("_");
    if (type == u"Method") {
        // The longer suffix has to go first. A type such as AuxiliaryDrawingMethodInterface loses
        // "DrawingMethodInterface" and then shortens to "Aux"; taking out "MethodInterface" first
        // would leave "AuxDrawing". ImageMethodInterface is only touched by the second replacement
        // and becomes "Image".
        const DGNode* interface = node->child(DGKey("interface")) ? node->child(DGKey("interface"))->asNode() : nullptr;
        QString text = interface ? interface->type() : QStringLiteral("?");
        text.replace(QStringLiteral("DrawingMethodInterface"), QString()).replace(QStringLiteral("MethodInterface"), QString());
        text = text.replace(QStringLiteral("Auxiliary"), QStringLiteral("Aux"));
        // A flag shows only when its key is present and true, so an absent key and a NO read the
        // same in the expected texts. The order is fixed, private before resizing, giving "Aux p
        // r" when both hold.
        if (interface && interface->child(DGKey("isPrivate")) && interface->child(DGKey("isPrivate"))->boolean())
            text += QStringLiteral(" p");
        if (interface && interface->child(DGKey("wantsResizing")) && interface->child(DGKey("wantsResizing"))->boolean())
            text += QStringLiteral(" r");
        // A declaration has no implementation child and ends without "=", which is what tells
        // header entries from implementation entries. A warning scope is shown by its identifier
        // instead of its type, so the tables can check that it carries the canvas's own
        // identifier; such a node must have that child, since it is read without a check.
        if (const DGTree* body = node->child(DGKey("implementation"))) {
            const DGNode* b = body->asNode();
            if (b && b->type() == u"WarningScope")
                text += QStringLiteral("=scope:") + b->child(DGKey("identifier"))->string().value_or(QString());
            else if (b)
                text += QStringLiteral("=") + b->type();
        }
        return QStringLiteral("M(") + text + u')';
    }
    // Other nodes show their bare type. The tables rely on this to see entries that composing left
    // alone, such as LooksmithCanvasSectionStub.
    return type;
}

// The marked sections among a composed file's class content.
QString lcSections(const DGTree* sourceFiles, QStringView fileType)
{
    // The bracketed fallback texts here and at the end turn a malformed result into a readable
    // mismatch in the comparing EXPECT_EQ.
    const DGNode* files = sourceFiles ? sourceFiles->asNode(u"SourceFiles") : nullptr;
    if (!files)
        return QStringLiteral("(no files)");
    for (const DGTree* file : *files->child(DGKey("files"))->asSequence()) {
        const DGNode* f = file->asNode(fileType);
        if (!f)
            continue;
        // Imports, comments and other file content are passed over until the first class interface
        // or implementation, and the function returns with that one. Only marked sections directly
        // inside the class are collected; its other children are ignored.
        for (const DGTree* part : *f->child(DGKey("content"))->asSequence()) {
            const DGNode* cls = part->asNode();
            if (!cls || (cls->type() != u"ClassInterface" && cls->type() != u"ClassImplementation"))
                continue;
            QStringList sections;
            for (const DGTree* element : *cls->child(DGKey("content"))->asSequence())
                if (const DGNode* n = element->asNode(u"MarkedSection"))
                    sections << lcDescribe(n);
            return sections.join(u' ');
        }
    }
    return QStringLiteral("(no class)");
}

// Builds the text of one canvas for ruleTree. The flags are written as given, so they must be YES
// or NO. A null isPrivate leaves the key out altogether, which differs from writing NO and lets
// the pruning test cover the absent key.
QString lcCanvas(const char* identifier, const char* drawing, const char* image, const char* isPrivate, const char* scalable)
{
    // The closing brace is held back until the return so that the optional key can still be
    // appended. The order of the arguments here is that of the placeholders, not of the
    // parameters: scalable fills %4 although it is the last parameter.
    QString text = QStringLiteral("Canvas{identifier: \"%1\", usedAsDrawing: %2, usedAsImage: %3, isScalable: %4")
                       .arg(QLatin1String(identifier), QLatin1String(drawing), QLatin1String(image), QLatin1String(scalable));
    if (isPrivate)
        text += QStringLiteral(", isPrivate: ") + QLatin1String(isPrivate);
    return text + u'}';
}

// The document tree with the desks given (none when empty).
QString lcDocument(const QString& desks)
{
    // Empty text removes the whole desks key, while "[]" keeps the key with an empty list. The
    // last two rows of the sections test need this difference. The metadata and the empty library
    // are the same for every row.
    return QStringLiteral("Looksmith{metadata: LooksmithMetadata{project: \"P\", author: \"A\", company: \"C\", date: "
                          "Date{UNIX: 1772627400}, app: \"Drawlume\", version: \"1.0\", website: \"https://example.org\"}, "
                          "library: LooksmithLibrary{colors: [], gradients: [], shadows: [], images: []}%1}")
        .arg(desks.isEmpty() ? QString() : QStringLiteral(", desks: ") + desks);
}

// The flag marks the configuration as one for the Looksmith class, without which the resizing
// module does not load. The C locale keeps results from depending on the settings of the machine
// running the tests.
DGConfigurationPtr lcConfiguration(quint64 target)
{
    const DGConfigurationPtr configuration = DGConfiguration::configurationForTarget(target);
    configuration->setIsLooksmithClass(true);
    configuration->setUserLocale(QLocale::c());
    if (configuration->isSwift())
        configuration->setLanguageVersion(40000);
    return configuration;
}

// Only the structure module is loaded and only the composing phase runs, so the rows describe
// trees before anything is printed. Resizing shows here merely as the "r" flag on the interfaces.
TEST(DGModuleLooksmithCanvases, SectionsGroupCanvasesByDeskAndUse)
{
    const ModuleRun run = ModuleRun::withModules({kLcStructure}, {}, lcConfiguration(2));
    // Each row composes one document and states both files. The header declares drawing methods
    // only for canvases used as drawings, whereas the implementation defines the Aux and Main pair
    // for each complete canvas, private ones marked "p". In the two-desk row canvas "two" is image
    // only: desk A's header group holds one pair, for "one", but its implementation holds two, the
    // second private. The implementation also puts a blank line before each canvas's entry.
    const struct {
        const char* what;
        QString desks;
        const char* header;
        const char* implementation;
    } cases[] = {
        {"a first desk without canvases of the class",
         QStringLiteral("[Desk{name: \"Empty\", canvases: []}, Desk{name: \"Shop\", canvases: [%1]}]")
             .arg(lcCanvas("star", "YES", "NO", "NO", "NO")),
         // The empty groups are left for the printer, which writes nothing for them.
         "#Canvas Drawings[/Empty[] /Shop[M(Aux) M(Main)]] #Canvas Images[/Empty[] /Shop[]]",
         "#Canvas Drawings[/Empty[] /Shop[_ M(Aux=AuxiliaryDrawingMethodImplementation) M(Main=scope:star)]] "
         "#Canvas Images[/Empty[] /Shop[]]"},
        {"drawing and image",
         QStringLiteral("[Desk{name: \"D\", canvases: [%1]}]").arg(lcCanvas("both", "YES", "YES", "NO", "YES")),
         "#Canvas Drawings[/D[M(Aux r) M(Main r)]] #Canvas Images[/D[M(Image)]]",
         "#Canvas Drawings[/D[_ M(Aux r=AuxiliaryDrawingMethodImplementation) M(Main r=scope:both)]] "
         "#Canvas Images[/D[_ M(Image=ImageMethodImplementation)]]"},
        {"image only: private drawing methods, no drawing declarations",
         QStringLiteral("[Desk{name: \"D\", canvases: [%1]}]").arg(lcCanvas("icon", "NO", "YES", "YES", "NO")),
         "#Canvas Drawings[/D[]] #Canvas Images[/D[M(Image)]]",
         "#Canvas Drawings[/D[_ M(Aux p=AuxiliaryDrawingMethodImplementation) M(Main p=scope:icon)]] "
         "#Canvas Images[/D[_ M(Image=ImageMethodImplementation)]]"},
        {"a symbol only: private drawing methods in the implementation and nowhere else",
         QStringLiteral("[Desk{name: \"D\", canvases: [%1]}]").arg(lcCanvas("badge", "NO", "NO", "YES", "YES")),
         "#Canvas Drawings[/D[]] #Canvas Images[/D[]]",
         "#Canvas Drawings[/D[_ M(Aux p r=AuxiliaryDrawingMethodImplementation) M(Main p r=scope:badge)]] "
         "#Canvas Images[/D[]]"},
        {"two canvases in the desk's order, two desks in the document's",
         QStringLiteral("[Desk{name: \"A\", canvases: [%1, %2]}, Desk{name: \"B\", canvases: [%3]}]")
             .arg(lcCanvas("one", "YES", "NO", "NO", "NO"), lcCanvas("two", "NO", "YES", "YES", "NO"),
                  lcCanvas("three", "YES", "YES", "NO", "NO")),
         "#Canvas Drawings[/A[M(Aux) M(Main)] /B[M(Aux) M(Main)]] #Canvas Images[/A[M(Image)] /B[M(Image)]]",
         "#Canvas Drawings[/A[_ M(Aux=AuxiliaryDrawingMethodImplementation) M(Main=scope:one) _ "
         "M(Aux p=AuxiliaryDrawingMethodImplementation) M(Main p=scope:two)] "
         "/B[_ M(Aux=AuxiliaryDrawingMethodImplementation) M(Main=scope:three)]] "
         "#Canvas Images[/A[_ M(Image=ImageMethodImplementation)] /B[_ M(Image=ImageMethodImplementation)]]"},
        // A canvas missing a key its entry needs stays a stub.
        {"no isScalable", QStringLiteral("[Desk{name: \"D\", canvases: [Canvas{identifier: \"x\", usedAsDrawing: YES}]}]"),
         "#Canvas Drawings[/D[LooksmithCanvasSectionStub]] #Canvas Images[/D[M(Image)]]",
         "#Canvas Drawings[/D[LooksmithCanvasSectionStub]] #Canvas Images[/D[_ M(Image=ImageMethodImplementation)]]"},
        {"no desks", QStringLiteral("[]"), "#Canvas Drawings[] #Canvas Images[]",
         "#Canvas Drawings[] #Canvas Images[]"},
        {"no desks key", QString(), "#Canvas Drawings[] #Canvas Images[]", "#Canvas Drawings[] #Canvas Images[]"},
    };
    for (const auto& c : cases) {
        // One composed tree serves both checks, since it holds the interface and the
        // implementation file side by side. The texts are compared as std::string so that a
        // failure prints them readably, with the row's description behind.
        const DGTreeRef composed = run.compose(ruleTree(lcDocument(c.desks)));
        EXPECT_EQ(lcSections(composed, u"InterfaceFile").toStdString(), std::string(c.header)) << c.what;
        EXPECT_EQ(lcSections(composed, u"ImplementationFile").toStdString(), std::string(c.implementation)) << c.what;
    }
}

// Pruning drops a canvas of no use to the class unless it is marked private.
TEST(DGModuleLooksmithCanvases, PruningDropsCanvasesOfNoUse)
{
    const ModuleRun run = ModuleRun::withModules({kLcStructure}, {}, lcConfiguration(2));
    // The rows differ in the three keys that decide: a YES in usedAsDrawing, usedAsImage or
    // isPrivate is enough to keep the canvas, and an absent isPrivate counts as NO.
    const struct {
        const char* what;
        QString canvas;
        bool kept;
    } cases[] = {
        {"neither, isPrivate absent", lcCanvas("a", "NO", "NO", nullptr, "NO"), false},
        {"neither, isPrivate NO", lcCanvas("a", "NO", "NO", "NO", "NO"), false},
        {"neither, private", lcCanvas("a", "NO", "NO", "YES", "NO"), true},
        {"drawn", lcCanvas("a", "YES", "NO", "NO", "NO"), true},
        {"imaged", lcCanvas("a", "NO", "YES", nullptr, "NO"), true},
    };
    for (const auto& c : cases) {
        // Pruning is run on a lone desk, without a document around it. The desk itself must
        // survive even when its only canvas is dropped, leaving an empty sequence and not a
        // missing key; the type check and the count rely on that.
        const DGTreeRef pruned = run.prune(ruleTree(QStringLiteral("Desk{name: \"D\", canvases: [%1]}").arg(c.canvas)));
        ASSERT_TRUE(pruned) << c.what;
        const DGNode* desk = pruned->asNode(u"Desk");
        ASSERT_TRUE(desk) << c.what;
        EXPECT_EQ(desk->child(DGKey("canvases"))->asSequence()->count(), c.kept ? 1u : 0u) << c.what;
    }
}

// Inside a resizable method each shadow takes its scaled form and the scale
// placeholder names the local; the as-designed wrapper takes the original.
TEST(DGModuleLooksmithCanvases, ShadowWrappersPickTheirForm)
{
    const ModuleRun run = ModuleRun::withModules({kLcStructure}, {}, lcConfiguration(2));
    // In the wrapped rows the wrapper disappears and its content takes its place, each alternate
    // being replaced by one of its two children. The choice is made by the enclosing wrapper
    // alone, so an alternate with no wrapper around it, or one lacking the scaled child the
    // wrapper asks for, comes back unchanged.
    const struct {
        const char* what;
        const char* tree;
        const char* composed;
    } cases[] = {
        {"two shadows scaled",
         "ResolveAlternateShadowAsScaled{content: [AlternateApplyShadowForResizableMethod{original: O{n: 1}, scaled: S{k: ResizedShadowScale{}}}, "
         "AlternateApplyShadowForResizableMethod{original: O{n: 2}, scaled: S{k: ResizedShadowScale{}}}]}",
         R"([S{k: "resizedShadowScale"}, S{k: "resizedShadowScale"}])"},
        {"as designed", "ResolveAlternateShadowAsOriginal{content: [AlternateApplyShadowForResizableMethod{original: O{n: 1}, scaled: S{}}]}",
         "[O{n: 1}]"},
        {"no scaled form is left for unparsing",
         "ResolveAlternateShadowAsScaled{content: [AlternateApplyShadowForResizableMethod{original: O{n: 1}}]}",
         "[AlternateApplyShadowForResizableMethod{original: O{n: 1}}]"},
        {"a shadow outside every wrapper stays", "AlternateApplyShadowForResizableMethod{original: O{}, scaled: S{}}",
         "AlternateApplyShadowForResizableMethod{original: O{}, scaled: S{}}"},
    };
    for (const auto& c : cases) {
        const DGTreeRef composed = run.compose(ruleTree(QString::fromUtf8(c.tree)));
        // The trees are compared by structure, so the spelling and spacing of the expected text do
        // not matter. The composed tree is described only on failure, with a guard for a run that
        // returned none.
        EXPECT_TRUE(DGTree::equal(composed, ruleTree(QString::fromUtf8(c.composed))))
            << c.what << ": " << (composed ? composed->description().toStdString() : "(none)");
    }
}

// The resizing module's trees: the four cases in order with their texts,
// one function, and the call of apply.
TEST(DGModuleLooksmithCanvases, ResizingBehaviorTrees)
{
    const ModuleRun run = ModuleRun::withModules({kLcResizing}, {}, lcConfiguration(2));
    const DGTreeRef cases = run.compose(ruleTree(QStringLiteral("ResizingBehaviorCases{}")));
    ASSERT_TRUE(cases);
    // Joining the cases into one text lets a single comparison cover their number, order, names
    // and documentation. The order matters beyond looks, because the printed Objective-C
    // enumeration takes its values from it.
    QStringList texts;
    for (const DGTree* c : *cases->asSequence())
        texts << c->asNode()->child(DGKey("case"))->string().value_or(QString()) + u'=' +
                     c->asNode()->child(DGKey("documentation"))->string().value_or(QString());
    EXPECT_EQ(texts.join(u'\n').toStdString(),
              "AspectFit=The content is proportionally resized to fit into the target rectangle.\n"
              "AspectFill=The content is proportionally resized to completely fill the target rectangle.\n"
              "Stretch=The content is stretched to match the entire target rectangle.\n"
              "Center=The content is centered in the target rectangle, but it is NOT resized.");

    // The behavior becomes the receiver of the call and the other two children become labelled
    // arguments. They change places on the way: target stands before rectangle in the source node,
    // but rect comes first in the call.
    const DGTreeRef call = run.compose(
        ruleTree(QStringLiteral(R"(ApplyResizingBehavior{behavior: "resizing", target: "targetFrame", rectangle: R{}})")));
    EXPECT_TRUE(DGTree::equal(
        call, ruleTree(QStringLiteral(R"(CallStructFunction{type: TypeResizingBehavior{}, receiver: "resizing", name: "apply", )"
                                      R"(arguments: [Argument{name: "rect", value: R{}}, Argument{name: "target", value: "targetFrame"}]})"))))
        << (call ? call->description().toStdString() : "(none)");
    // A call missing a child is left alone.
    const DGTreeRef partial = ruleTree(QStringLiteral(R"(ApplyResizingBehavior{behavior: "resizing", target: "t"})"));
    // The partial node has no rectangle. Composing must return it whole and not build a call with
    // an argument missing.
    EXPECT_TRUE(DGTree::equal(run.compose(partial), partial));
}

TEST(DGModuleLooksmithCanvases, ResizingLoadsForTheAppleStyleClassOnly)
{
    // Both conditions are needed. Targets 2 and 128 load the module with the class flag and not
    // without it, while 256 and 4 do not load it even with the flag set.
    const struct {
        quint64 target;
        bool looksmithClass;
        bool loads;
    } cases[] = {{1, true, true}, {2, true, true}, {64, true, true}, {128, true, true},
                 {2, false, false}, {128, false, false}, {256, true, false}, {4, true, false}};
    for (const auto& c : cases) {
        const DGConfigurationPtr configuration = DGConfiguration::configurationForTarget(c.target);
        configuration->setIsLooksmithClass(c.looksmithClass);
        bool loaded = false;
        // This asks for the modules chosen for a configuration, unlike the runs above, which name
        // their module and so would not notice a wrong loading condition.
        for (const DGModulePtr& module : DGModule::modulesForConfiguration(configuration))
            loaded = loaded || module->className() == kLcResizing;
        EXPECT_EQ(loaded, c.loads) << c.target << " " << c.looksmithClass;
    }
}

// Whole generations of documents: what the printed class holds.
class DGModuleLooksmithCanvasesPrinted : public ::testing::Test {
protected:
    // The converters have to be registered before a document can be turned into a tree. The time
    // zone is pinned so that dates in the generated text do not vary by machine, and since that
    // setting outlives the fixture object, TearDown clears it again.
    void SetUp() override
    {
        DGRegisterModelConverters();
        DGGeneralStringsSetTimeZone(QStringLiteral("UTC"));
    }
    void TearDown() override { DGGeneralStringsSetTimeZone(QString()); }

    // A new document already holds a desk with a canvas, which the tests take with front() and
    // reshape. Loading is finished and automatic undo grouping ended before the tests make their
    // edits.
    static std::shared_ptr<DLDocument> document(quint64 target)
    {
        auto made = DLDocument::document();
        made->finishLoading();
        made->undoManager().endAutomaticGrouping();
        made->setOperatingSystem(target);
        made->setLooksmithName(QStringLiteral("Looksmith"));
        if (target == 128)
            made->setSwiftVersion(40);
        return made;
    }

    // Runs the full conversion and returns the generated texts by file name. A failed run gives an
    // empty map and leaves the warnings argument untouched, so callers assert that a file exists
    // before calling at(), which would throw. The target and language version come from the
    // document here, not from lcConfiguration.
    static std::map<QString, QString> generate(const std::shared_ptr<DLDocument>& document, QList<DGWarning>* warnings = nullptr)
    {
        const DGConfigurationPtr configuration = DGConfiguration::configurationForDocument(*document);
        configuration->setIsLooksmithClass(true);
        configuration->setUserLocale(QLocale::c());
        testsupport::LogCapture log;
        const DGResultPtr result = DGProcessor::synchronouslyProcessObject(DGProcessorObject(document), configuration);
        std::map<QString, QString> files;
        if (result) {
            for (const DGFile& file : result->sources())
                files[file.name()] = file.string().value_or(QString());
            if (warnings)
                *warnings = result->warnings();
        }
        return files;
    }
};

// Two drawing canvases, one scalable: the header's declarations follow one
// another, the implementation puts a blank line before each canvas's
// methods, and the resizing type is declared in both files (its values 0 to
// 3 in Objective-C) and called by the scalable canvas.
TEST_F(DGModuleLooksmithCanvasesPrinted, ObjectiveCDeclarationsDefinitionsAndResizing)
{
    // The first desk's canvas is not used by the class: only the second
    // desk's group is written.
    const std::shared_ptr<DLDocument> d = document(2);
    // Usage 0 keeps this canvas out of the class. Its desk then has nothing to write, and the
    // check for "Unused" further down expects no trace of the desk's name in either file.
    d->allCanvases().front()->setUsage(0);
    d->desks().front()->setName(QStringLiteral("Unused"));
    d->addNewDesk();
    const std::shared_ptr<DLDesk> desk = d->desks().back();
    desk->setName(QStringLiteral("Shop"));
    // A desk made by addNewDesk comes with a canvas of its own, so the first canvas is only
    // renamed; the second has to be created and added explicitly.
    const std::shared_ptr<DLCanvas> first = desk->canvases().front();
    first->setName(QStringLiteral("Fit"));
    first->setUsage(1);
    first->setScaling(1);
    auto second = DLCanvas::canvasWithDesk(desk);
    second->setName(QStringLiteral("Plain"));
    desk->addCanvas(second);
    second->setUsage(1);
    second->setScaling(0);

    const auto files = generate(d);
    ASSERT_EQ(files.count(QStringLiteral("Looksmith.h")), 1u);
    const QString h = files.at(QStringLiteral("Looksmith.h"));
    const QString m = files.at(QStringLiteral("Looksmith.m"));
    // The scalable canvas gets two declarations, the plain one and the one taking a frame and a
    // resizing behaviour, while the fixed canvas gets the plain one. They follow each other
    // without blank lines, as the header's groups carry no BlankLine entries.
    EXPECT_TRUE(h.contains(QStringLiteral("#pragma mark - Canvas Drawings\n\n//! Shop\n+ (void)drawFit;\n"
                                          "+ (void)drawFitWithFrame: (CGRect)targetFrame resizing: (LooksmithResizingBehavior)resizing;\n"
                                          "+ (void)drawPlain;\n")))
        << h.toStdString();
    // No enumerator is given a value, so C numbers them from 0 in the order written: AspectFit is
    // 0 and Center is 3. Reordering the cases would change the values seen by code using the
    // class.
    EXPECT_TRUE(h.contains(QStringLiteral("typedef enum : NSInteger\n{\n"
                                          "    LooksmithResizingBehaviorAspectFit, //!< The content is proportionally resized to fit into the target rectangle.\n"
                                          "    LooksmithResizingBehaviorAspectFill, //!< The content is proportionally resized to completely fill the target rectangle.\n"
                                          "    LooksmithResizingBehaviorStretch, //!< The content is stretched to match the entire target rectangle.\n"
                                          "    LooksmithResizingBehaviorCenter, //!< The content is centered in the target rectangle, but it is NOT resized.\n")))
        << h.toStdString();
    EXPECT_TRUE(h.contains(QStringLiteral("extern CGRect LooksmithResizingBehaviorApply(LooksmithResizingBehavior behavior, CGRect rect, CGRect target);")))
        << h.toStdString();
    // The resizing section stands before the canvas sections in the header, after them in the implementation.
    EXPECT_LT(h.indexOf(QStringLiteral("Resizing Behavior")), h.indexOf(QStringLiteral("Canvas Drawings")));
    // The search text has a space in it, so it finds the section's heading and not the type name
    // LooksmithResizingBehavior, which also occurs in the method signatures.
    EXPECT_GT(m.indexOf(QStringLiteral("Resizing Behavior")), m.indexOf(QStringLiteral("Canvas Drawings")));
    EXPECT_FALSE(h.contains(QStringLiteral("Unused")) || m.contains(QStringLiteral("Unused")));
    EXPECT_TRUE(m.contains(QStringLiteral("//! Shop\n\n+ (void)drawFit\n"))) << m.toStdString();
    EXPECT_TRUE(m.contains(QStringLiteral("}\n\n+ (void)drawPlain\n"))) << m.toStdString();
    // Objective-C has no methods on enumerations, so the receiver of the composed call is passed
    // as the first argument of a C function. The Swift test below expects the same call in the
    // form resizing.apply(rect:target:).
    EXPECT_TRUE(m.contains(QStringLiteral("LooksmithResizingBehaviorApply(resizing, CGRectMake(0, 0, "))) << m.toStdString();
    EXPECT_TRUE(m.contains(QStringLiteral("CGRect LooksmithResizingBehaviorApply(LooksmithResizingBehavior behavior, CGRect rect, CGRect target)\n{\n")))
        << m.toStdString();
    // This is the name of the tree node, with the words in another order than in the printed
    // function. Finding it would mean that a call went to the printer without being composed.
    EXPECT_FALSE(m.contains(QStringLiteral("ApplyResizingBehavior"))) << m.toStdString();

    // Without a scalable canvas there is no enumeration.
    first->setScaling(0);
    const auto fixed = generate(d);
    EXPECT_FALSE(fixed.at(QStringLiteral("Looksmith.h")).contains(QStringLiteral("ResizingBehavior")));
    EXPECT_FALSE(fixed.at(QStringLiteral("Looksmith.m")).contains(QStringLiteral("ResizingBehavior")));
}

// A resizable method applying two shadows declares its scale once and
// draws both shadows scaled by it; a warning raised while its main method
// is composed carries the canvas as its scope.
TEST_F(DGModuleLooksmithCanvasesPrinted, TwoShadowsInAResizableMethod)
{
    const std::shared_ptr<DLDocument> d = document(2);
    const std::shared_ptr<DLCanvas> canvas = d->allCanvases().front();
    canvas->setName(QStringLiteral("Card"));
    canvas->setUsage(1);
    canvas->setScaling(1);
    auto ink = d->library()->addColorWithName(QStringLiteral("ink"), platform::Color::colorWithWhite(0.2));
    auto drop = d->library()->addShadowWithName(QStringLiteral("drop"), ink, 2, 3, 4, 1);
    // Both shapes use the same library shadow within one canvas, so its drawing method has to
    // apply a shadow twice. They must be added to the root group to be part of the drawing.
    for (const char* name : {"top", "bottom"}) {
        auto shape = DLGraphic::graphicWithCanvas<DLRectangle>(canvas);
        shape->setName(QString::fromUtf8(name));
        shape->setWidth(20);
        shape->setHeight(10);
        shape->setFillOuterShadow(drop);
        canvas->rootGroup()->addGraphic(shape);
    }
    const auto files = generate(d);
    ASSERT_EQ(files.count(QStringLiteral("Looksmith.m")), 1u);
    const QString m = files.at(QStringLiteral("Looksmith.m"));
    EXPECT_EQ(m.count(QStringLiteral("CGFloat resizedShadowScale = ")), 1) << m.toStdString();
    // Three is the least that can be right: one occurrence in the declaration and one use for each
    // of the two shadows.
    EXPECT_GE(m.count(QStringLiteral("resizedShadowScale")), 3) << m.toStdString();
    // The search is case-sensitive, so the capitalised placeholder node is told apart from the
    // local resizedShadowScale. Either name in the output would be a node that was never resolved.
    EXPECT_FALSE(m.contains(QStringLiteral("ResizedShadowScale")) || m.contains(QStringLiteral("AlternateApplyShadow")))
        << m.toStdString();

    // The warning scope's identifier reaches the warnings of the main body.
    const ModuleRun run = ModuleRun::everyModule(lcConfiguration(2));
    // One warning sits inside a scope and one beside it. The first must report "card" and the
    // second no scope, written as "-", which shows that the scope ends with its subtree and does
    // not leak to what follows.
    const DGTreeRef tree = ruleTree(QStringLiteral(
        R"(SourceFiles{files: [ImplementationFile{name: "x.m", content: [WarningScope{identifier: "card", tree: [Warning{message: "m", object: "top"}]}, Warning{message: "n", object: "free"}]}]})"));
    testsupport::LogCapture log;
    const DGResultPtr result = run.generate(tree);
    ASSERT_TRUE(result);
    QStringList scopes;
    for (const DGWarning& warning : result->warnings())
        scopes << warning.message() + u':' + warning.scopeIdentifier().value_or(QStringLiteral("-"));
    EXPECT_EQ(scopes.join(u',').toStdString(), "m:card,n:-");
}

TEST_F(DGModuleLooksmithCanvasesPrinted, SwiftEnumerationAndCall)
{
    const std::shared_ptr<DLDocument> d = document(128);
    const std::shared_ptr<DLCanvas> canvas = d->allCanvases().front();
    canvas->setName(QStringLiteral("Fit"));
    canvas->setUsage(1);
    canvas->setScaling(1);
    const auto files = generate(d);
    ASSERT_EQ(files.count(QStringLiteral("Looksmith.swift")), 1u);
    const QString s = files.at(QStringLiteral("Looksmith.swift"));
    // In Swift the call, the enumeration and its function all end up in one file. The type is
    // named without the class name that prefixes it in Objective-C, and the case names start in
    // lower case while their documentation stays the same.
    EXPECT_TRUE(s.contains(QStringLiteral("resizing.apply(rect: CGRect(x: 0, y: 0, "))) << s.toStdString();
    EXPECT_TRUE(s.contains(QStringLiteral("enum ResizingBehavior"))) << s.toStdString();
    EXPECT_TRUE(s.contains(QStringLiteral("case aspectFit /// The content is proportionally resized to fit into the target rectangle.")))
        << s.toStdString();
    EXPECT_TRUE(s.contains(QStringLiteral("func apply(rect: CGRect, target: CGRect) -> CGRect"))) << s.toStdString();
    EXPECT_TRUE(s.contains(QStringLiteral("result.size.width *= scales.width"))) << s.toStdString();
    // Centring uses result.width, so it depends on the size having been scaled first. With a
    // target from x 10 of width 100 and a scaled width of 60, the origin becomes 10 + (100 - 60) /
    // 2 = 30, leaving 20 on both sides.
    EXPECT_TRUE(s.contains(QStringLiteral("result.origin.x = target.minX + (target.width - result.width) / 2"))) << s.toStdString();
}

} // namespace
