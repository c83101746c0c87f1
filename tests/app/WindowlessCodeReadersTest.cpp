// The document's generated code after a change: a window that shows code is
// handed the new code at once; without one the document regenerates only
// when the code is read. Either way every reader gets exactly what a full
// regeneration from the document as it is now gives, with the real
// generators.

#include "AppTestSupport.h"

#include "codegen/DLCode.h"
#include "codegen/DLCodeWarning.h"
#include "model/document/DLDocumentServices.h"
#include "model/document/DLDocumentWindowSupport.h"
#include "model/graphics/DLGroup.h"
#include "model/graphics/DLRoundedRectangle.h"
#include "model/library/DLLibrary.h"
#include "model/library/DLVariable.h"
#include "model/providers/DLValueProvider.h"

namespace {

// What a full regeneration of the shown canvas gives: its files and the
// text of its warnings.
struct GeneratedText {
    // Maps each generated file's name to its contents; mainResource below is a key into it.
    platform::ValueDictionary resources;
    QString mainResource;
    QStringList warnings;

    // Warnings are compared as an ordered list, so the same messages in another order count as a
    // difference.
    bool operator==(const GeneratedText& other) const
    {
        return resources == other.resources && mainResource == other.mainResource && warnings == other.warnings;
    }
};

// Comparing message texts instead of the shared pointers keeps two separate generations
// comparable, since each may hold its own warning objects.
QStringList warningTexts(const std::vector<std::shared_ptr<DLCodeWarning>>& warnings)
{
    QStringList texts;
    for (const auto& warning : warnings)
        texts << warning->message();
    return texts;
}

// Calls the code service directly and bypasses the document's code() and warnings(), which makes
// the result an independent reference for both. With no single selected canvas, or no generated
// result, it returns an empty GeneratedText.
GeneratedText fullRegeneration(DLDocument& document)
{
    const auto shown = document.singleSelectedCanvas();
    if (!shown)
        return {};
    DLObjectSet<DLGraphic> graphics;
    for (const auto& graphic : shown->allNonHiddenGraphics())
        graphics.insert(graphic);
    const auto generated = DLDocumentServices::shared().codeForCanvas(shown, graphics, document);
    if (!generated)
        return {};
    return {generated->resources, generated->mainResource, warningTexts(generated->warnings)};
}

// Takes the path an ordinary reader takes: code() first, then warnings(). A null code gives the
// same empty value as a failed fullRegeneration, so two empty results would compare equal; the
// caller has to rule that out.
GeneratedText readThroughGetters(DLDocument& document)
{
    const auto& code = document.code();
    if (!code)
        return {};
    return {code->resources(), code->mainResource(), warningTexts(document.warnings())};
}

// Used only for failure messages, where the two texts are printed one after the other.
std::string describeGenerated(const GeneratedText& text)
{
    QString out = text.mainResource + QLatin1Char('\n');
    for (const auto& [name, contents] : text.resources.entries())
        out += name.toString() + QStringLiteral(":\n") + contents.toString() + QLatin1Char('\n');
    out += text.warnings.join(QLatin1Char('\n'));
    return out.toStdString();
}

// A window whose code panel shows the code it is handed.
class CodeShowingWindow : public DLDocumentWindowSupport {
public:
    // The unnamed list is ignored. Files and warnings arrive through two separate calls, so
    // `shown` is complete only after both have been made.
    void setCodeResources(const platform::ValueDictionary& resources, const QString& main,
                          const QStringList&) override
    {
        shown.resources = resources;
        shown.mainResource = main;
    }
    void setWarnings(const std::vector<std::shared_ptr<DLCodeWarning>>& warnings) override
    {
        shown.warnings = warningTexts(warnings);
    }

    // Each call overwrites the last, so this holds the latest state handed over and not how often
    // that happened.
    GeneratedText shown;
};

// One document and what the steps below change in it.
struct CodeReaderScene {
    std::shared_ptr<DLDocument> document;
    std::shared_ptr<DLCanvas> canvas;
    // Null until the binding step creates it, as the rectangle is until the first step. Later
    // steps dereference both without a check.
    std::shared_ptr<DLVariable> shownVariable;
    std::shared_ptr<DLRectangle> rectangle;
};

// The name labels failures and also lets a loop stop before a particular step.
struct CodeReaderStep {
    const char* name;
    std::function<void(CodeReaderScene&)> apply;
};

// The steps must run in this order on one scene, because each builds on what earlier ones left
// behind. They keep no state of their own, so the same list can be applied to several scenes.
const std::vector<CodeReaderStep>& codeReaderSteps()
{
    static const std::vector<CodeReaderStep> list = {
        {"add a rectangle",
         [](CodeReaderScene& s) {
             s.rectangle = DLGraphic::graphicWithCanvas<DLRectangle>(s.canvas);
             s.rectangle->setName(QStringLiteral("box"));
             s.rectangle->setWidth(40);
             s.rectangle->setHeight(30);
             s.canvas->rootGroup()->addGraphic(s.rectangle);
         }},
        {"bind its visibility to a variable",
         [](CodeReaderScene& s) {
             s.shownVariable =
                 s.document->library()->addVariableWithName(QStringLiteral("shown"), DLVariable::KindCondition);
             s.rectangle->useVariable(s.shownVariable, QStringLiteral("visibilityMode"));
         }},
        {"change the variable",
         [](CodeReaderScene& s) {
             // The bracket lasts until the end of the lambda, so the new value and the notice to
             // the rectangle both fall inside it.
             DLChangeBracket bracket(s.document);
             s.shownVariable->valueProvider()->setBoolValue(false);
             s.rectangle->libraryDidChangeValuesOfItems(DLLibraryItemSet{s.shownVariable});
         }},
        {"move and rename the rectangle",
         [](CodeReaderScene& s) {
             DLChangeBracket bracket(s.document);
             s.rectangle->setX(25);
             s.rectangle->setName(QStringLiteral("panel"));
         }},
        {"hide the rectangle", [](CodeReaderScene& s) { s.rectangle->setIsHidden(true); }},
        {"undo the hiding", [](CodeReaderScene& s) { s.document->undoManager().undo(); }},
        {"switch the target", [](CodeReaderScene& s) { s.document->setOperatingSystem(DLDocument::TargetIOSSwift); }},
        {"show another canvas",
         [](CodeReaderScene& s) {
             // The new canvas gets no graphics and becomes the one whose code is read. s.canvas
             // still points to the first canvas, which lets the last step select it again.
             const auto desk = s.canvas->desk();
             auto other = desk->addCanvasWithSize({200, 100}, {600, 0});
             other->setName(QStringLiteral("Other"));
             desk->setSingleSelectedCanvas(other);
         }},
        {"show the first canvas again",
         [](CodeReaderScene& s) { s.canvas->desk()->setSingleSelectedCanvas(s.canvas); }},
    };
    return list;
}

class GeneratedCodeReaders : public DocumentTest {
protected:
    void TearDown() override
    {
        // Both settings are global and may hold lambdas that refer to local variables of a
        // finished test body, so they are put back before the next test creates a document.
        DLDocumentWindowSupport::setFactory({});
        DLCode::targetFactories().osxObjectiveC = savedOSXObjectiveC;
        DocumentTest::TearDown();
    }

    static CodeReaderScene newCodeReaderScene()
    {
        CodeReaderScene s;
        s.document = newDocument();
        // Fixes the target to the one whose generator can be replaced through osxObjectiveC.
        s.document->setOperatingSystem(DLDocument::TargetOSXObjectiveC);
        // Closes the undo group of the setup, so that it does not merge with the first step.
        s.document->undoManager().endAutomaticGrouping();
        s.canvas = s.document->allCanvases().front();
        return s;
    }

    // Copied when the fixture is constructed, before a test body can replace the generator.
    decltype(DLCodeTargetFactories::osxObjectiveC) savedOSXObjectiveC = DLCode::targetFactories().osxObjectiveC;
};

} // namespace

TEST_F(GeneratedCodeReaders, EveryReaderSeesWhatAFullRegenerationGivesAfterEachChange)
{
    // Must be created before the factory is installed below; otherwise this document would get a
    // window too.
    CodeReaderScene windowless = newCodeReaderScene();
    CodeShowingWindow* window = nullptr;
    // Ownership passes to the caller of the factory, and the raw pointer is kept only to look at
    // the window. It is valid as long as that owner keeps the window.
    DLDocumentWindowSupport::setFactory([&window](DLDocument&) {
        auto made = std::make_unique<CodeShowingWindow>();
        window = made.get();
        return made;
    });
    CodeReaderScene shown = newCodeReaderScene();
    ASSERT_NE(window, nullptr);

    for (const CodeReaderStep& step : codeReaderSteps()) {
        SCOPED_TRACE(step.name);
        for (CodeReaderScene* scene : {&windowless, &shown}) {
            step.apply(*scene);
            // Ends the undo group after each step, so that "undo the hiding" takes back the hiding
            // alone and not the move before it.
            scene->document->undoManager().endAutomaticGrouping();
        }
        // The window was handed the code of this change, without asking.
        const GeneratedText expectedShown = fullRegeneration(*shown.document);
        // Guards against a vacuous pass: if generation failed everywhere, all the empty results
        // below would be equal.
        ASSERT_FALSE(expectedShown.resources.isEmpty());
        // Checked before any getter of this document is called in this pass, so a read cannot be
        // what brought the window up to date.
        EXPECT_EQ(window->shown, expectedShown) << describeGenerated(window->shown) << "\n---\n" << describeGenerated(expectedShown);
        EXPECT_EQ(readThroughGetters(*shown.document), expectedShown);

        // The document without a window gives the same when read.
        const GeneratedText expected = fullRegeneration(*windowless.document);
        const GeneratedText read = readThroughGetters(*windowless.document);
        EXPECT_EQ(read, expected) << describeGenerated(read) << "\n---\n" << describeGenerated(expected);
        EXPECT_EQ(read.resources, expectedShown.resources) << "both documents went through the same changes";
        // A second read gives the same again.
        EXPECT_EQ(readThroughGetters(*windowless.document), expected);
    }
}

TEST_F(GeneratedCodeReaders, WithoutAWindowChangesGenerateNothingUntilTheCodeIsRead)
{
    int runs = 0;
    // Counts each run, then forwards to the saved generator so that the code stays real. The
    // lambda refers to the local `runs`, and TearDown removes it.
    DLCode::targetFactories().osxObjectiveC = [this, &runs](const auto& canvas, const auto& selection,
                                                            const auto& library, qint64 memory, qint64 version,
                                                            const QString& name) {
        ++runs;
        return savedOSXObjectiveC(canvas, selection, library, memory, version, name);
    };
    CodeReaderScene s = newCodeReaderScene();
    for (const CodeReaderStep& step : codeReaderSteps()) {
        // After the switch another target's generator would do the work, and this counter would
        // miss it. Six steps run before the loop stops.
        if (QByteArray(step.name) == "switch the target")
            break;
        step.apply(s);
        s.document->undoManager().endAutomaticGrouping();
    }
    EXPECT_EQ(runs, 0) << "no change generated code no one read";

    // One run covers all six steps, because only the state at the time of reading matters.
    ASSERT_NE(s.document->code(), nullptr);
    EXPECT_EQ(runs, 1);
    // Warnings and code come from the same generation, so reading either one after the other adds
    // no run.
    s.document->warnings();
    s.document->code();
    EXPECT_EQ(runs, 1) << "reading again without a change regenerates nothing";

    // The move step left x at 25. The new value makes the code stale, but the count stays at 1
    // until the next read.
    s.rectangle->setX(60);
    EXPECT_EQ(runs, 1);
    // code() is called twice in this expression, yet the count below rises only by one: the first
    // call regenerates and the second finds the code current.
    EXPECT_TRUE(s.document->code()->resources().value(platform::Value(s.document->code()->mainResource()))
                    .toString()
                    .contains(QStringLiteral("60")));
    EXPECT_EQ(runs, 2);
}
