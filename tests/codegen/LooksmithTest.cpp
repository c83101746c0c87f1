// The style-class entry and the Objective-C style classes: the dispatch by
// target, which canvases and library items take part, the merged image
// files, the file comment, the whole files of an empty document, the short
// drawing methods, the image getters of both platforms, the support code
// that joins only when needed, and the getters of shared variables.
// Compiling the generated classes is left to tests/codegen_check.

#include "LooksmithTestSupport.h"
#include "codegen/looksmith/DLCodeIOSObjectiveCLooksmith.h"
#include "codegen/looksmith/DLCodeIOSSwiftLooksmith.h"
#include "codegen/looksmith/DLCodeOSXObjectiveCLooksmith.h"
#include "codegen/looksmith/DLCodeOSXSwiftLooksmith.h"
#include "codegen/targets/DLCodeOSXObjectiveC.h"
#include "model/document/DLDesk.h"
#include "model/graphics/DLPathGraphic.h"
#include "model/graphics/DLRoundedRectangle.h"
#include "model/graphics/DLSymbol.h"
#include "model/library/DLColor.h"
#include "model/library/DLGradient.h"
#include "model/library/DLGradientStep.h"
#include "model/library/DLImage.h"
#include "model/library/DLImageResource.h"
#include "model/library/DLLibrary.h"
#include "model/library/DLShadow.h"
#include "model/library/DLVariable.h"
#include "platform/Bitmap.h"
#include "platform/Services.h"
#include "platform/Assert.h"
#include "rulegraft/DGModule.h"
#include "rulegraft/DLCodeRulegraft.h"
#include "rulegraft/core/DGContainers.h"
#include "rulegraft/core/DGConversion.h"
#include "rulegraft/core/DGPattern.h"
#include "rulegraft/core/DGRule.h"

#include <atomic>
#include <mutex>

#include <QTimeZone>

#include <functional>

#include <gtest/gtest.h>

namespace {


// The tests rely on the canvas this fixture provides: it is named Button, measures 240 by 120 and
// is drawn unless a test changes its usage. The file comments expect the project Demo and the date
// 3/4/26.
class Looksmith : public LooksmithFixture {};

// ---------------------------------------------------------------- entry

TEST_F(Looksmith, EntryHandsEachTargetItsOwnSettings)
{
    // The built-in Swift classes, before the cases below replace them.
    const auto swift = [&](quint64 target) {
        // The iOS version (81) comes before the OS X version (99) in this call, followed by the
        // Swift version (40).
        return DLCodeLooksmith::looksmithCodeWithIdentifier(QStringLiteral("Id"), {}, {}, {}, document->desks(),
                                                            library, target, 1, 81, 99, 40, 1);
    };
    const auto osxSwift = std::dynamic_pointer_cast<DLCodeOSXSwiftLooksmith>(swift(DLDocument::TargetOSXSwift));
    ASSERT_TRUE(osxSwift);
    // The 99 passed in comes back as 120, and for iOS below 81 comes back as 100: the Swift
    // targets do not take these older versions as given.
    EXPECT_EQ(osxSwift->osxVersion(), 120);
    EXPECT_EQ(osxSwift->swiftVersion(), 40);
    const auto iosSwift = std::dynamic_pointer_cast<DLCodeIOSSwiftLooksmith>(swift(DLDocument::TargetIOSSwift));
    ASSERT_TRUE(iosSwift);
    EXPECT_EQ(iosSwift->iosVersion(), 100);
    EXPECT_TRUE(iosSwift->resources().contains(QStringLiteral("Id.swift")));
    struct Case {
        quint64 target;
        qint64 osx;
        // Only the version of the target's own platform is changed, and only for Swift: 64 turns
        // OS X 99 into 120 and leaves iOS at 81, while 128 does the reverse. Targets 4 and 8 pass
        // both numbers through.
        qint64 ios;
    } cases[] = {{4, 99, 81}, {8, 99, 81}, {64, 120, 81}, {128, 99, 100}};
    for (const Case& c : cases) {
        // Stays empty if the entry never calls the generator, which the assertion below tells
        // apart from a request with wrong settings.
        std::optional<DLCodeLooksmith::Request> seen;
        // The generator keeps a reference to seen, a local of this loop pass, so it must not stay
        // registered beyond it.
        DLCodeLooksmith::registerGeneratorForTarget(c.target, [&](const DLCodeLooksmith::Request& request) {
            seen = request;
            return std::make_shared<DLCodeLooksmith>();
        });
        const auto code = DLCodeLooksmith::looksmithCodeWithIdentifier(
            QStringLiteral("Id"), QStringLiteral("P"), QStringLiteral("A"), QStringLiteral("C"), document->desks(),
            library, c.target, 0, 81, 99, 40, 1);
        // Withdrawn before the assertion, since a failing ASSERT returns at once and would leave a
        // generator that refers to a dead local.
        DLCodeLooksmith::registerGeneratorForTarget(c.target, {});
        ASSERT_TRUE(code && seen) << c.target;
        EXPECT_EQ(seen->settings.osxVersion, c.osx) << c.target;
        EXPECT_EQ(seen->settings.iosVersion, c.ios) << c.target;
        EXPECT_EQ(seen->settings.operatingSystem, c.target);
        EXPECT_EQ(seen->identifier, QStringLiteral("Id"));
    }
    // No generator answers these numbers, and the result is null. 3 combines the codes 1 and 2,
    // which shows that a target is taken as one code and not as a set of bits.
    for (quint64 target : {512ull, 1000ull, 3ull})
        EXPECT_FALSE(DLCodeLooksmith::looksmithCodeWithIdentifier(QStringLiteral("Id"), {}, {}, {}, document->desks(),
                                                                   library, target, 0, 0, 0, 0, 0))
            << target;
    // The built-in Objective-C classes.
    EXPECT_TRUE(std::dynamic_pointer_cast<DLCodeOSXObjectiveCLooksmith>(DLCodeLooksmith::looksmithCodeWithIdentifier(
        QStringLiteral("Id"), {}, {}, {}, document->desks(), library, 1, 1, 0, 100, 0, 0)));
    // Code 1 above gives the OS X class, code 2 the iOS one.
    EXPECT_TRUE(std::dynamic_pointer_cast<DLCodeIOSObjectiveCLooksmith>(DLCodeLooksmith::looksmithCodeWithIdentifier(
        QStringLiteral("Id"), {}, {}, {}, document->desks(), library, 2, 1, 100, 0, 0, 0)));
}

// Stands in for the Android modules while a test of this file holds the
// switch: the document's style-class tree (a Looksmith node) becomes a result
// of one file, and the configuration it was asked with is noted.
std::atomic<bool> g_looksmithModuleActive{false};
// Written by the module's rule and read by the test after generation. It stays false both when the
// rule did not run and when the configuration was not for a style class.
std::atomic<bool> g_looksmithModuleSawStyleClass{false};

// Once registered the module stays known to the engine for the rest of the process, so
// shouldLoad() is what keeps it out of the other tests.
class LooksmithTestEngineModule : public DGModule {
public:
    QString name() const override { return QStringLiteral("Looksmith Test"); }
    // Read when the engine decides about loading, so the switch has to be on before the code is
    // asked for.
    bool shouldLoad() const override { return g_looksmithModuleActive.load(); }
    // In pruning, so the style-class modules' composing rules never see it.
    DGRuleList pruningRules() const override
    {
        // Worked out while the rules are built and copied into the block, which then needs no
        // access to the module. A missing configuration counts as no style class.
        const bool styleClass = configuration() && configuration()->isLooksmithClass();
        return {DGRule::matchWithBlock(DGNode::createWithChildren(u"Looksmith", {}),
                                       [styleClass](const DGTree*, DGRuleBindingsPtr&) -> DGTreeRef {
                                           // Static, so the keys are made once, on the first
                                           // match.
                                           static const DGKey sources("sources"), name("name"), content("content");
                                           g_looksmithModuleSawStyleClass = styleClass;
                                           // The file's name and content are plain converted
                                           // strings; they come back below as the resource's name
                                           // and its text.
                                           const DGTreeRef file = DGNode::createWithChildren(
                                               u"File", {{name, DGConvertToTree(QStringLiteral("Style.java"))},
                                                         {content, DGConvertToTree(QStringLiteral("class Style {}"))}});
                                           // The result carries its files as a sequence even when
                                           // there is just one.
                                           return DGNode::createWithChildren(
                                               u"RulegraftResult", {{sources, DGSequence::createWithChildren({file})}});
                                       })};
    }
};

TEST_F(Looksmith, AndroidJavaGoesToTheRuleEngineWithTheDocument)
{
    // Registration lasts for the whole process, while a test body can run more than once in it,
    // for instance with repeated runs.
    static std::once_flag registered;
    std::call_once(registered,
                   [] { DGModule::registerClass<LooksmithTestEngineModule>(QStringLiteral("LooksmithTestEngineModule")); });
    g_looksmithModuleActive = true;
    // Cleared here because an earlier run may have left it true, which would hide a rule that did
    // not run.
    g_looksmithModuleSawStyleClass = false;
    // Turns the module off on each way out, also when an assertion returns early. Left on, it
    // would replace the style-class tree of later tests with Style.java.
    platform::ScopeGuard off([] { g_looksmithModuleActive = false; });
    // The rule engine works on the document and not only on the target passed to the call, so both
    // have to name Android.
    document->setOperatingSystem(DLDocument::TargetAndroidJava);

    const auto code = DLCodeLooksmith::looksmithCodeWithIdentifier(
        QStringLiteral("Id"), {}, {}, {}, document->desks(), library, DLDocument::TargetAndroidJava, 0, 0, 0, 0, 0);
    ASSERT_TRUE(std::dynamic_pointer_cast<DLCodeRulegraftLooksmith>(code));
    EXPECT_TRUE(g_looksmithModuleSawStyleClass.load()) << "the engine was asked for the style class of the document";
    // The engine's only file becomes the main one, under the name the rule gave it.
    EXPECT_EQ(code->mainResource(), QStringLiteral("Style.java"));
    EXPECT_EQ(file(*code, QStringLiteral("Style.java")), QStringLiteral("class Style {}"));
    // The class lists no identifiers for code that came from the engine.
    EXPECT_TRUE(code->allIdentifiers().isEmpty());

    // The document is reached through the desks, so an empty list leaves nothing to hand to the
    // engine and the answer is null.
    EXPECT_FALSE(DLCodeLooksmith::looksmithCodeWithIdentifier(QStringLiteral("Id"), {}, {}, {}, {}, library,
                                                               DLDocument::TargetAndroidJava, 0, 0, 0, 0, 0))
        << "no desk, no document";
}

// ---------------------------------------------------------------- selection

TEST_F(Looksmith, DrawingAndImageCanvasesInDocumentOrderWithTheirSymbolProviders)
{
    // Usage 1 asks for a drawing method, 2 for an image getter, 3 for both, and 0 leaves the
    // canvas out unless a drawn canvas shows it as a symbol.
    canvas->setUsage(1);
    auto imageOnly = addCanvas(QStringLiteral("Badge"), 2);
    auto unused = addCanvas(QStringLiteral("Sketch"), 0);
    auto inner = addCanvas(QStringLiteral("Inner"), 0);
    auto outer = addCanvas(QStringLiteral("Outer"), 0);
    // Builds the chain Button, Outer, Inner. Neither Outer nor Inner has a usage of its own, so
    // they can join only by following symbols through more than one level.
    addSymbolOf(outer, inner);
    addSymbolOf(canvas, outer);  // through Outer, Inner too
    // The canvases of a control desk take part without any usage being set here.
    document->addNewDeskForControl(1);
    const auto controlDesk = document->desks().back();

    const auto code = run<DLCodeOSXObjectiveCLooksmith>();
    // The order is that of the document, not that in which symbols are found: Inner was added
    // before Outer and comes first. Badge is listed although it is image only, because its getter
    // draws through a drawing method.
    EXPECT_EQ(identifiersOf(code->canvasesUsedAsDrawingMethods()),
              QStringList({QStringLiteral("button"), QStringLiteral("badge"), QStringLiteral("inner"),
                           QStringLiteral("outer")}) +
                  identifiersOf(controlDesk->canvases()));
    // Button draws but has no getter, and being a symbol gives Inner and Outer none either.
    EXPECT_EQ(identifiersOf(code->canvasesUsedAsImageGeneratingMethods()),
              QStringList(QStringLiteral("badge")) + identifiersOf(controlDesk->canvases()));
    EXPECT_EQ(code->controlDesks(), std::vector<std::shared_ptr<DLDesk>>{controlDesk});
    EXPECT_TRUE(code->isCanvasReferencedAsSymbol(*inner));
    EXPECT_FALSE(code->isCanvasReferencedAsSymbol(*unused));
    EXPECT_TRUE(code->shouldGenerateResizingMethodForCanvas(*outer)) << "drawn as a symbol";
    // Badge is not scaled and nobody shows it as a symbol, so neither reason for a resizing method
    // applies.
    EXPECT_FALSE(code->shouldGenerateResizingMethodForCanvas(*imageOnly));

    // Declared: only usage 1 draws and image canvases of ordinary desks.
    const QString h = header(*code);
    EXPECT_TRUE(h.contains(QStringLiteral("+ (void)drawButton;")));
    EXPECT_FALSE(h.contains(QStringLiteral("drawBadge")));
    EXPECT_FALSE(h.contains(QStringLiteral("drawInner")));
    EXPECT_TRUE(h.contains(QStringLiteral("+ (NSImage*)imageOfBadge;")));
    const QString m = implementation(*code);
    // The implementation holds a method for each listed canvas, including those the header leaves
    // out, since getters and symbols call them from inside the class.
    for (const auto& c : code->canvasesUsedAsDrawingMethods())
        EXPECT_TRUE(m.contains(DLCodeProceduralLooksmith::drawingMethodNameOfCanvas(*c))) << c->identifier().toStdString();
    for (const auto& c : controlDesk->canvases()) {
        const QString getter = DLCodeProceduralLooksmith::imageMethodNameOfCanvas(*c);
        EXPECT_TRUE(m.contains(QStringLiteral("+ (NSImage*)") + getter)) << getter.toStdString();
        // Control images serve the class itself: their getters are written but not declared.
        EXPECT_FALSE(h.contains(getter)) << getter.toStdString();
    }
    // Sketch has usage 0 and no symbol refers to it, so it leaves no method.
    EXPECT_FALSE(m.contains(QStringLiteral("drawSketch")));
}

TEST_F(Looksmith, OnlySharedItemsAreDeclaredCachedAndInitialised)
{
    auto shared = library->addColorWithName(QStringLiteral("fill"), platform::Color::colorWithRed(1, 0, 0));
    // Set before the gradient is made from it; the local colour below is the counterpart that must
    // stay out of the class.
    shared->setUsage(DLLibraryItem::UsageStyleClass);
    auto local = library->addColorWithName(QStringLiteral("ink"), platform::Color::colorWithWhite(0.2));
    local->setUsage(DLLibraryItem::UsageLocal);
    // (The colours of a shared gradient become shared too.)
    auto gradient = library->addGradientWithName(QStringLiteral("glow"), shared, shared);
    gradient->setUsage(DLLibraryItem::UsageStyleClass);
    // Puts the local colour to real use. Its absence from the class then comes from its usage and
    // not from nothing referring to it.
    addFilled(canvas, QStringLiteral("r"), local);

    const auto osx = run<DLCodeOSXObjectiveCLooksmith>();
    const QString h = header(*osx);
    const QString m = implementation(*osx);
    EXPECT_TRUE(h.contains(QStringLiteral("// Colors\n+ (NSColor*)fill;\n\n")));
    EXPECT_TRUE(h.contains(QStringLiteral("// Gradients\n+ (NSGradient*)glow;\n\n")));
    // The cache variables of object and gradient start as nil and NULL and are filled in the
    // initializer, where the indented assignments looked for below stand.
    EXPECT_TRUE(m.contains(QStringLiteral("static NSColor* _fill = nil;\n\nstatic NSGradient* _glow = NULL;\n\n")));
    EXPECT_TRUE(m.contains(QStringLiteral("+ (NSColor*)fill { return _fill; }")));
    EXPECT_TRUE(m.contains(QStringLiteral("    _fill = ")));
    EXPECT_TRUE(m.contains(QStringLiteral("    _glow = ")));
    // A class member would show up either as the cache variable "_ink" or as a getter, whose
    // return type ends in a bracket right before the name. Looking for plain "ink" would also hit
    // the local declaration in the drawing method.
    for (const QString& text : {h, m})
        EXPECT_FALSE(text.contains(QStringLiteral("_ink")) || text.contains(QStringLiteral(")ink"))) << text.toStdString();

    const auto ios = run<DLCodeIOSObjectiveCLooksmith>();
    EXPECT_TRUE(header(*ios).contains(QStringLiteral("+ (UIColor*)fill;")));
    // On iOS the gradient is a Core Graphics reference and not an object, so the getter's type has
    // no asterisk.
    EXPECT_TRUE(header(*ios).contains(QStringLiteral("+ (CGGradientRef)glow;")));
}

// ---------------------------------------------------------------- files

class ImageFileCode : public DLCodeOSXObjectiveC {
public:
    // The real generation runs first and the files are added to its result. One of them has the
    // name of the shared image's file on purpose, so that the merge has a clash to settle.
    void generate() override
    {
        DLCodeOSXObjectiveC::generate();
        m_resources.insert(QStringLiteral("images/logo.png"), platform::Value(QByteArray("from the canvas")));
        m_resources.insert(QStringLiteral("images/other.png"), platform::Value(QByteArray("other")));
    }
};

// Replaces only the step that makes a canvas's generator. Collecting, merging and writing run as
// in the real class, now with generators that bring image files along.
class ImageFileLooksmith : public DLCodeOSXObjectiveCLooksmith {
public:
    DLCodeProceduralPtr codeForCanvas(const std::shared_ptr<DLCanvas>& c) override
    {
        auto code = std::make_shared<ImageFileCode>();
        // The generator gets the library and identifier of the class, so it names shared items as
        // the class does. Memory management is set to 1 in step with the class below.
        code->initWithCanvas(c, {}, library(), identifier());
        code->setMemoryManagement(1);
        return code;
    }
};

TEST_F(Looksmith, ImageFilesOfGeneratorsAndSharedImagesSharedWin)
{
    auto logo = library->addImageWithName(QStringLiteral("logo"));
    logo->addImageResource(pngImageResource(1, 0xFF0000FFu));
    logo->addImageResource(pngImageResource(2, 0xFF00FF00u));
    logo->setUsage(DLLibraryItem::UsageStyleClass);
    // With a second drawn canvas two generators deliver the same file names, which must end up as
    // one entry each.
    addCanvas(QStringLiteral("Second"), 1);

    auto code = std::make_shared<ImageFileLooksmith>();
    // Set up by hand because of the special class. The memory management has to be chosen before
    // generate(), which writes it into the getters.
    code->initWithIdentifier(QStringLiteral("Id"), {}, {}, {}, document->desks(), library, 1);
    code->setMemoryManagement(1);
    code->generate();
    const auto& resources = code->resources();
    // The canvases offered "from the canvas" under this name; the bytes of the shared image have
    // to replace it.
    EXPECT_EQ(resources.value(QStringLiteral("images/logo.png")).toData(), logo->imageResources()[0]->data());
    EXPECT_TRUE(resources.contains(QStringLiteral("images/logo@2x.png")));
    // Without a shared image of that name the generator's file is kept.
    EXPECT_EQ(resources.value(QStringLiteral("images/other.png")).toData(), QByteArray("other"));
    EXPECT_EQ(resources.keys().size(), 5) << "two source files, three images";
    EXPECT_EQ(code->mainResource(), QStringLiteral("Id.m"));
    // The getter loads the image on first use and keeps it. With memory management 1 there is no
    // retain around the loaded image.
    EXPECT_TRUE(implementation(*code).contains(
        QStringLiteral("+ (NSImage*)logo { return _logo ?: (_logo = [NSImage imageNamed: @\"logo.png\"]); }")));
}

TEST_F(Looksmith, FileCommentWithAndWithoutAuthor)
{
    // The line break in the name must turn into a space. Kept as it is, the rest of the name would
    // begin a line outside the comment and break the source.
    const auto withAuthor = run<DLCodeOSXObjectiveCLooksmith>(1, QStringLiteral("Id"), QStringLiteral("Ann\nB"));
    EXPECT_TRUE(header(*withAuthor).startsWith(QStringLiteral("//\n"
                                                             "//  Id.h\n"
                                                             "//  Demo\n"
                                                             "//\n"
                                                             "//  Created by Ann B on 3/4/26.\n"
                                                             "//  Copyright © 2026 Acme. All rights reserved.\n"
                                                             "//\n"
                                                             "//  Generated by Drawlume\n"
                                                             "//  https://")))
        << header(*withAuthor).toStdString();
    // A null string and an empty one count alike as no author, and the line then drops "by"
    // together with the name.
    for (const QString& author : {QString(), QStringLiteral("")}) {
        const auto without = run<DLCodeOSXObjectiveCLooksmith>(1, QStringLiteral("Id"), author);
        EXPECT_TRUE(implementation(*without).contains(QStringLiteral("//  Id.m\n")));
        EXPECT_TRUE(implementation(*without).contains(QStringLiteral("//  Created on 3/4/26.\n")));
    }
}

TEST_F(Looksmith, EmptyDocumentFiles)
{
    // Leaves the document without a canvas to draw, so what remains is the frame each pair of
    // files has.
    canvas->setUsage(0);
    const auto code = run<DLCodeOSXObjectiveCLooksmith>(1, QStringLiteral("Id"), QString());
    // The comment is the same in both files except for the file name, which fills the %1.
    const QString comment = QStringLiteral("//\n//  %1\n//  Demo\n//\n//  Created on 3/4/26.\n"
                                           "//  Copyright © 2026 Acme. All rights reserved.\n//\n"
                                           "//  Generated by Drawlume\n//  https://www.norvane.com/drawlume\n//\n");
    // Compared as a whole, so a changed blank line counts too: without items or methods no section
    // heading may be left behind.
    EXPECT_EQ(header(*code), comment.arg(QStringLiteral("Id.h")) +
                                 QStringLiteral("\n#import <Cocoa/Cocoa.h>\n\n\n@interface Id : NSObject\n\n@end\n"));
    // The initializer is written even with nothing to initialise.
    EXPECT_EQ(implementation(*code),
              comment.arg(QStringLiteral("Id.m")) +
                  QStringLiteral("\n#import \"Id.h\"\n\n\n@implementation Id\n\n#pragma mark Initialization\n\n"
                                 "+ (void)initialize\n{\n}\n\n@end\n"));
    EXPECT_TRUE(code->warnings().empty());
    // The initializer's name is taken even though its body is empty, so that no item can be given
    // the same one.
    EXPECT_TRUE(code->allIdentifiers().contains(QStringLiteral("initialize")));
}

// ---------------------------------------------------------------- drawing methods

TEST_F(Looksmith, ResizingCanvasGetsAShortMethodDeclaredFirst)
{
    // Turns on the resizing method for this canvas. The short method exists beside it and leaves
    // out the frame and the resizing behaviour.
    canvas->setScaling(1);
    addParameter(canvas, QStringLiteral("pressed"));
    const struct {
        bool iOS;
        // The one statement in the short method. It passes the canvas's own size as the frame and
        // the platform's default behaviour, aspect fit on OS X and stretch on iOS, and hands the
        // parameter on unchanged.
        const char* call;
        // Ends after the parameter's label, so this text fits the declaration in the header as
        // well as the definition.
        const char* full;
    } cases[] = {
        {false, "    [Id drawButtonWithFrame: NSMakeRect(0, 0, 240, 120) resizing: IdResizingBehaviorAspectFit "
                "pressed: pressed];\n",
         "+ (void)drawButtonWithFrame: (NSRect)targetFrame resizing: (IdResizingBehavior)resizing pressed: "},
        {true, "    [Id drawButtonWithFrame: CGRectMake(0, 0, 240, 120) resizing: IdResizingBehaviorStretch "
               "pressed: pressed];\n",
         "+ (void)drawButtonWithFrame: (CGRect)targetFrame resizing: (IdResizingBehavior)resizing pressed: "},
    };
    for (const auto& c : cases) {
        // The two runs return different types; both are converted to their common base so that the
        // checks can be written once.
        const std::shared_ptr<DLCodeObjectiveCLooksmith> code =
            c.iOS ? std::shared_ptr<DLCodeObjectiveCLooksmith>(run<DLCodeIOSObjectiveCLooksmith>())
                  : std::shared_ptr<DLCodeObjectiveCLooksmith>(run<DLCodeOSXObjectiveCLooksmith>());
        const QString h = header(*code);
        const qsizetype shortAt = h.indexOf(QStringLiteral("+ (void)drawButtonWithPressed: (CGFloat)pressed;\n"));
        const qsizetype fullAt = h.indexOf(QString::fromLatin1(c.full));
        // A text that is not found has position -1. This check therefore comes first: with it,
        // fullAt greater than shortAt also proves that the full method was found.
        EXPECT_GE(shortAt, 0) << h.toStdString();
        EXPECT_GT(fullAt, shortAt);
        const QString m = implementation(*code);
        const QString shortMethod = QStringLiteral("+ (void)drawButtonWithPressed: (CGFloat)pressed\n{\n") +
            QString::fromLatin1(c.call) + QStringLiteral("}\n\n");
        EXPECT_TRUE(m.contains(shortMethod)) << m.toStdString();
        // The implementation keeps the same order as the header, short method first.
        EXPECT_GT(m.indexOf(QString::fromLatin1(c.full)), m.indexOf(shortMethod));
        // The resizing support joins, in both files.
        EXPECT_TRUE(h.contains(QStringLiteral("} IdResizingBehavior;")));
        EXPECT_TRUE(m.contains(QStringLiteral("ResizingBehaviorApply(IdResizingBehavior behavior, ")));
        EXPECT_TRUE(code->shouldGenerateResizingMethodForCanvas(*canvas));
        // Writing the short method must not leave the generator changed. It still has to report
        // its resizing method afterwards, because other sections ask it.
        EXPECT_TRUE(code->codeOfCanvas(*canvas)->shouldGenerateResizingMethod()) << "restored";
    }
}

// ---------------------------------------------------------------- image getters

TEST_F(Looksmith, ImageGettersRetainUnlessAutomaticCounting)
{
    auto logo = library->addImageWithName(QStringLiteral("logo"));
    logo->addImageResource(pngImageResource(1, 0xFF0000FFu));
    logo->setUsage(DLLibraryItem::UsageStyleClass);
    // Two image canvases: this one has no parameters and gets a kept image, while Knob below
    // depends on an angle.
    canvas->setUsage(2);
    auto withParameter = addCanvas(QStringLiteral("Knob"), 2);
    addParameter(withParameter, QStringLiteral("angle"));
    for (qint64 mm : {0, 1, 2}) {
        // Mode 1 is automatic counting, where a retain would not compile. In modes 0 and 2 a kept
        // image without a retain would be released while its static variable still points to it.
        const bool manual = mm != 1;
        const QString osx = implementation(*run<DLCodeOSXObjectiveCLooksmith>(mm));
        const QString ios = implementation(*run<DLCodeIOSObjectiveCLooksmith>(mm));
        EXPECT_EQ(osx.contains(QStringLiteral("[[NSImage imageNamed: @\"logo.png\"] retain]")), manual) << mm;
        EXPECT_EQ(ios.contains(QStringLiteral("[[UIImage imageNamed: @\"logo.png\"] retain]")), manual) << mm;
        // The opening and the closing of the retained expression are written apart, with the
        // drawing block in between, so both ends are checked: one without the other would leave
        // unbalanced brackets.
        EXPECT_EQ(osx.contains(QStringLiteral("    _imageOfButton = [[NSImage imageWithSize: NSMakeSize(240, 120) ")),
                  manual)
            << mm;
        EXPECT_EQ(osx.contains(QStringLiteral("    }] retain];\n")), manual) << mm;
        EXPECT_EQ(ios.contains(QStringLiteral("_imageOfButton = [UIGraphicsGetImageFromCurrentImageContext() "
                                              "retain];")),
                  manual)
            << mm;
        // No shadow is used here, so the shadow category must stay out in each mode.
        EXPECT_EQ(osx.contains(QStringLiteral("shadowWithColor")), false);
        // With a parameter: a new image on every call, never retained.
        EXPECT_TRUE(osx.contains(QStringLiteral("    return [NSImage imageWithSize: NSMakeSize(40, 30) flipped: ")))
            << mm;
        EXPECT_TRUE(ios.contains(QStringLiteral("    UIImage* imageOfKnob = UIGraphicsGetImageFromCurrentImageContext();")))
            << mm;
        // The picture changes with the angle, so a kept one would be wrong for the next value. No
        // static variable may exist for it.
        EXPECT_FALSE(osx.contains(QStringLiteral("_imageOfKnob"))) << mm;
    }
}

TEST_F(Looksmith, GeneratedImageGetterFollowsTheCanvas)
{
    canvas->setUsage(2);
    {
        // With the canvas as provided there is no translation. The text checked covers the early
        // return of the kept image and, further down, the drawing block with its final return.
        const QString m = implementation(*run<DLCodeOSXObjectiveCLooksmith>());
        EXPECT_TRUE(m.contains(QStringLiteral("+ (NSImage*)imageOfButton\n{\n    if (_imageOfButton)\n"
                                              "        return _imageOfButton;\n\n")))
            << m.toStdString();
        EXPECT_TRUE(m.contains(QStringLiteral("        [Id drawButton];\n\n        return YES;\n    }];\n\n"
                                              "    return _imageOfButton;\n}\n")));
        EXPECT_TRUE(m.contains(QStringLiteral("static NSImage* _imageOfButton = nil;")));
        EXPECT_FALSE(m.contains(QStringLiteral("CGContextTranslateCTM")));
    }
    canvas->setIsFlipped(true);
    // The canvas is 120 high, so an origin of 120.0005 counted from the other edge leaves 0.0005,
    // written as 0. The x of 10 is still large enough for the line to be written.
    canvas->setOrigin({10, 120.0005});  // y measured from the bottom: 0.0005 -> no translation
    EXPECT_TRUE(implementation(*run<DLCodeOSXObjectiveCLooksmith>()).contains(QStringLiteral("flipped: YES")));
    EXPECT_TRUE(implementation(*run<DLCodeOSXObjectiveCLooksmith>())
                    .contains(QStringLiteral("        CGContextTranslateCTM(context, 10, 0);\n")));
    // Without flipping the origin is taken as it stands. Both values are below a thousandth in
    // size, one of them negative, so the whole translation is left out.
    canvas->setIsFlipped(false);
    canvas->setOrigin({0.0004, -0.0009});
    EXPECT_FALSE(implementation(*run<DLCodeIOSObjectiveCLooksmith>()).contains(QStringLiteral("CGContextTranslateCTM")));
    // A real offset brings two lines on iOS: the context has to be fetched before it can be moved.
    canvas->setOrigin({10, 5});
    EXPECT_TRUE(implementation(*run<DLCodeIOSObjectiveCLooksmith>())
                    .contains(QStringLiteral("    CGContextRef context = UIGraphicsGetCurrentContext();\n"
                                             "    CGContextTranslateCTM(context, 10, 5);\n")));
}

TEST_F(Looksmith, IOSImageOptionsOfTheCanvas)
{
    canvas->setUsage(2);
    const struct {
        // Decides whether the image becomes resizable: with 0 it stays plain, and the modes 2 and
        // 3 below add cap insets.
        quint64 scissors;
        // 1 stretches and 0 tiles. It shows in the text only when the image is resizable.
        qint64 resizingMode;
        // 0 adds nothing, 1 asks for the original colours and 2 for a template image.
        qint64 renderingMode;
        double topCap;
        const char* expression;
    } cases[] = {
        {0, 1, 0, 0, "_imageOfButton = UIGraphicsGetImageFromCurrentImageContext();"},
        {3, 1, 0, 0,
         "[UIGraphicsGetImageFromCurrentImageContext() resizableImageWithCapInsets: UIEdgeInsetsZero resizingMode: "
         "UIImageResizingModeStretch]"},
        {3, 0, 0, 0, "resizingMode: UIImageResizingModeTile]"},
        {2, 1, 0, 12, "resizableImageWithCapInsets: UIEdgeInsetsMake(12, 0, 0, 0)"},
        {0, 1, 1, 0,
         "[UIGraphicsGetImageFromCurrentImageContext() imageWithRenderingMode: UIImageRenderingModeAlwaysOriginal]"},
        {0, 1, 2, 0, "imageWithRenderingMode: UIImageRenderingModeAlwaysTemplate]"},
    };
    for (const auto& c : cases) {
        // The canvas is shared by all rows, so the caps go back to their defaults first. Otherwise
        // the 12 of the fourth row would still be set in the rows after it.
        canvas->setDefaultCapPositions();
        canvas->setScissorsMode(c.scissors);
        canvas->setResizingMode(c.resizingMode);
        canvas->setImageRenderingMode(c.renderingMode);
        canvas->setCapTopEffectivePosition(c.topCap);
        const QString m = implementation(*run<DLCodeIOSObjectiveCLooksmith>());
        EXPECT_TRUE(m.contains(QString::fromLatin1(c.expression))) << c.expression << "\n" << m.toStdString();
        // The options change how the finished image is wrapped, not the context it is drawn in, so
        // this line is the same for each row.
        EXPECT_TRUE(m.contains(QStringLiteral("    UIGraphicsBeginImageContextWithOptions(CGSizeMake(240, 120), NO, 0);")));
    }
}

// ---------------------------------------------------------------- support code

TEST_F(Looksmith, SupportCodeJoinsOnlyWhenNeeded)
{
    // Nothing needed: the files end with the class.
    for (const auto& code : {std::shared_ptr<DLCodeObjectiveCLooksmith>(run<DLCodeOSXObjectiveCLooksmith>()),
                             std::shared_ptr<DLCodeObjectiveCLooksmith>(run<DLCodeIOSObjectiveCLooksmith>())}) {
        // The class's own end has to be the last thing in the file, since the shadow category is
        // written after it when it joins.
        EXPECT_TRUE(implementation(*code).endsWith(QStringLiteral("}\n\n@end\n")));
        EXPECT_FALSE(header(*code).contains(QStringLiteral("Additions")));
        EXPECT_FALSE(header(*code).contains(QStringLiteral("typedef")));
    }
    // A shared shadow no canvas uses still brings the category.
    auto color = library->addColorWithName(QStringLiteral("dark"), platform::Color::colorWithWhite(0));
    // The shadow is put into the library only; no shape receives it. Its usage in the style class
    // has to be reason enough.
    auto shadow = library->addShadowWithName(QStringLiteral("drop"), color, 2, 3, 4, 1);
    shadow->setUsage(DLLibraryItem::UsageStyleClass);
    // Memory management 0 is manual, which brings the autorelease checked below.
    const auto osx = run<DLCodeOSXObjectiveCLooksmith>(0);
    // The category is declared ahead of the class in the header, while its implementation follows
    // that of the class.
    EXPECT_TRUE(header(*osx).contains(QStringLiteral(
        "\n@interface NSShadow (IdAdditions)\n\n+ (instancetype)shadowWithColor: (NSColor*)color offset: "
        "(NSSize)offset blurRadius: (CGFloat)blurRadius;\n\n@end\n@interface Id : NSObject")))
        << header(*osx).toStdString();
    EXPECT_TRUE(implementation(*osx).contains(QStringLiteral("@end\n\n\n\n@implementation NSShadow (IdAdditions)\n")));
    EXPECT_TRUE(implementation(*osx).contains(QStringLiteral("autorelease];")));
    // On OS X a shadow already has a set method of its own, so the category adds only the
    // convenience constructor.
    EXPECT_FALSE(implementation(*osx).contains(QStringLiteral("- (void)set")));
    // UIKit offers no such method, so here the category also declares and implements set. With
    // mode 1 the constructor's result is returned without autorelease.
    const auto ios = run<DLCodeIOSObjectiveCLooksmith>(1);
    EXPECT_TRUE(header(*ios).contains(QStringLiteral("- (void)set;\n\n@end\n\n\n@interface Id : NSObject")));
    EXPECT_TRUE(implementation(*ios).contains(QStringLiteral("    if (self != nil)\n")));
    EXPECT_TRUE(implementation(*ios).contains(
        QStringLiteral("    return [[self alloc] initWithColor: color offset: offset blurRadius: blurRadius];\n")));
    // The added method applies the shadow's own offset, blur and colour to the current drawing
    // context.
    EXPECT_TRUE(implementation(*ios).contains(QStringLiteral(
        "    CGContextSetShadowWithColor(UIGraphicsGetCurrentContext(), self.shadowOffset, self.shadowBlurRadius, "
        "[self.shadowColor CGColor]);")));
    EXPECT_TRUE(implementation(*ios).endsWith(QStringLiteral("}\n\n@end\n")));
}

TEST_F(Looksmith, SharedVariablesAnswerThroughClassGetters)
{
    auto size = library->addVariableWithName(QStringLiteral("corner"), DLVariable::KindNumber);
    size->setUsage(DLLibraryItem::UsageStyleClass);
    auto local = library->addVariableWithName(QStringLiteral("width"), DLVariable::KindNumber);
    local->setUsage(DLLibraryItem::UsageLocal);
    auto shape = addRect(canvas, QStringLiteral("r"), 0, 0);
    // Binds the shape's rotation to the shared variable, so the drawing code has to read it
    // through the class.
    shape->useVariable(size, QStringLiteral("displayRotation"));
    const auto code = run<DLCodeIOSObjectiveCLooksmith>();
    EXPECT_TRUE(header(*code).contains(QStringLiteral("// Variables\n+ (CGFloat)corner;\n")));
    EXPECT_TRUE(implementation(*code).contains(QStringLiteral("+ (CGFloat)corner { return ")));
    // Inside the drawing method the variable is read through the class by its getter, not declared
    // there again.
    EXPECT_TRUE(implementation(*code).contains(QStringLiteral("Id.corner")));
    // Looks for the end of a getter declaration, return type and name together; the local variable
    // must not have one.
    EXPECT_FALSE(header(*code).contains(QStringLiteral(")width;")));
}

TEST_F(Looksmith, FirstDeskWithoutCanvasesStillInitialisesSharedItems)
{
    canvas->setUsage(0);
    // Made directly and not through the document's own list, which is why it is put in front by
    // hand below.
    auto stepper = DLDesk::deskWithDocument(document, 2);
    // The empty desk comes first, so code that took the first canvas of the first desk would find
    // none.
    std::vector<std::shared_ptr<DLDesk>> desks{stepper};
    for (const auto& desk : document->desks())
        desks.push_back(desk);
    // The case means something only as long as this kind of desk starts out empty.
    ASSERT_TRUE(stepper->canvases().empty());
    auto color = library->addColorWithName(QStringLiteral("fill"), platform::Color::colorWithRed(1, 0, 0));
    color->setUsage(DLLibraryItem::UsageStyleClass);
    // This call only sets the class up; the files come into being with generate() below.
    const auto code = DLCodeOSXObjectiveCLooksmith::looksmithCodeWithIdentifier(QStringLiteral("Id"), {}, {}, {},
                                                                                 desks, library, 1, 100);
    code->generate();
    // The shared items are initialised through a canvas's generator. Here it comes from a canvas
    // with usage 0 on a later desk, so neither the empty desk nor the lack of drawn canvases may
    // prevent it.
    EXPECT_EQ(code->initializingCode(), code->codeOfCanvas(*canvas));
    EXPECT_TRUE(implementation(*code).contains(QStringLiteral("    // Colors Initialization\n    _fill = ")))
        << implementation(*code).toStdString();
}

TEST_F(Looksmith, WarningsOfEveryGeneratorInCanvasOrder)
{
    canvas->setUsage(1);
    auto second = addCanvas(QStringLiteral("Second"), 1);
    // Each canvas gets an image of its own, so its warnings can be told from those of the other.
    for (const auto& c : {canvas, second}) {
        auto image = library->addImageWithName(c->name() + QStringLiteral("Picture"));
        addFilled(c, QStringLiteral("pic"), image);  // no bitmaps: a warning per canvas
    }
    const auto code = run<DLCodeOSXObjectiveCLooksmith>();
    ASSERT_EQ(code->generators().size(), 2u);
    DLCodeWarnings expected;
    // Joins the lists in the order of the generators, which is the order the class has to keep.
    for (const auto& [c, g] : code->generators())
        expected.insert(expected.end(), g->warnings().begin(), g->warnings().end());
    // Two empty lists would be equal too, so this makes sure there was something to compare.
    EXPECT_FALSE(expected.empty());
    EXPECT_EQ(code->warnings(), expected);
    // With several drawn canvases the last generator is the one used for initialising shared
    // items.
    EXPECT_EQ(code->initializingCode(), code->codeOfCanvas(*second)) << "the last generator";
}


TEST_F(Looksmith, GeneratorsDoneDrawingAnswerLaterSectionsLikeFreshOnes)
{
    // Every generator but the last gives back its graphics and frame tables
    // once the next one has drawn. The sections written afterwards (short
    // methods, image getters, header declarations, calls) must read from
    // it what a generator that still holds everything answers.
    canvas->setScaling(1);
    // With usage 3 the canvas passes through both later sections, the drawing declarations and the
    // image getter. The scaling adds the short method and the parameter gives its calls an
    // argument.
    canvas->setUsage(3);
    addParameter(canvas, QStringLiteral("pressed"));
    addFilled(canvas, QStringLiteral("face"), library->addColorWithName(QStringLiteral("ink"),
                                                                          platform::Color::colorWithRed(1, 0, 0)));
    auto badge = addCanvas(QStringLiteral("Badge"), 2);
    addFilled(badge, QStringLiteral("dot"), library->colors().back());
    auto knob = addCanvas(QStringLiteral("Knob"), 3);
    knob->setScaling(1);
    // The symbol makes Knob's drawing depend on another canvas whose generator has already
    // finished.
    addSymbolOf(knob, badge);
    // A control desk's generators give back their drawing state too: the
    // controls code writes the titles' colours, fonts and shadows through
    // them, taking the title itself from the canvas.
    document->addNewDeskForControl(6);
    const auto control = document->desks().back();
    // Null when the canvas has no graphic with text or when that graphic is not a path, so the
    // callers below can skip such canvases.
    const auto title = [&](const DLCanvas& c) {
        return std::dynamic_pointer_cast<DLPathGraphic>(c.topmostGraphicWithTextContent());
    };
    auto shared = library->addColorWithName(QStringLiteral("shade"), platform::Color::colorWithRed(0, 0, 1));
    shared->setUsage(DLLibraryItem::UsageStyleClass);
    auto drop = library->addShadowWithName(QStringLiteral("drop"), shared, 1, 2, 3, 1);
    drop->setUsage(DLLibraryItem::UsageStyleClass);
    // Counts the titles that were changed. At least one is needed, or the comparison of text
    // styles would pass without comparing anything.
    int titled = 0;
    for (const auto& c : control->canvases())
        if (const auto text = title(*c)) {
            text->setFontColor(shared);
            text->setTextOuterShadow(drop);
            ++titled;
        }
    ASSERT_GT(titled, 0);
    document->addNewDesk();
    // Takes the new desk's ready-made canvas out, so that the one added next is the only one of
    // this desk to be generated.
    document->desks().back()->canvases().front()->setUsage(0);
    // This canvas stands last in the document, so its generator is the one that keeps its state.
    addFilled(addCanvas(QStringLiteral("Last"), 1, document->desks().back()), QStringLiteral("bar"),
              library->colors().front());
    for (const quint64 target : {DLDocument::TargetOSXObjectiveC, DLDocument::TargetIOSObjectiveC,
                                 DLDocument::TargetIOSMonoTouch, DLDocument::TargetOSXSwift,
                                 DLDocument::TargetIOSSwift}) {
        const auto generated = DLCodeLooksmith::looksmithCodeWithIdentifier(QStringLiteral("Id"), {}, {}, {},
                                                                            document->desks(), library, target, 1,
                                                                            100, 120, 40, 1);
        // A plain pointer into the object that generated owns; it is valid for this pass of the
        // loop only.
        auto* code = dynamic_cast<DLCodeProceduralLooksmith*>(generated.get());
        ASSERT_TRUE(code) << target;
        // The four are Button, Badge, Knob and Last. The canvases of the control desk come on top,
        // one generator each.
        ASSERT_EQ(code->generators().size(), 4u + control->canvases().size()) << target;
        // Null for a class of another type, in which case the comparison of text styles is skipped
        // for that target.
        auto* controls = dynamic_cast<DLCodeIOSObjectiveCLooksmith*>(code);
        // Taken before the fresh generators run, so it holds what the class gathered by itself.
        const QStringList all = code->allIdentifiers();
        for (const auto& [c, kept] : code->generators()) {
            // The generator used for initialising is the last one, the only one allowed to keep
            // its graphics.
            const bool last = kept.get() == code->initializingCode();
            const std::string where = std::to_string(target) + " " + c->name().toStdString();
            // Else the comparisons below would not read a generator that
            // gave its state back.
            if (!last)
                EXPECT_TRUE(kept->graphics().empty()) << where << ": gave back its drawing state";
            const DLCodeProceduralPtr fresh = code->codeForCanvas(c);
            ASSERT_TRUE(fresh) << where;
            // From here to generate() the fresh generator receives the settings the class gave to
            // the kept one. Leaving one out would make the texts differ for a reason that has
            // nothing to do with released state.
            fresh->setIsPartOfLooksmith(true);
            fresh->setShouldGenerateResizingMethod(kept->shouldGenerateResizingMethod());
            fresh->setShouldSupportFlickstage(code->shouldSupportFlickstage());
            // Indentation is part of the text compared below, so the fresh generator starts as
            // deep as the class's methods do.
            for (int i = 0; i < code->defaultMethodIndent(); ++i)
                fresh->indent();
            fresh->generate();
            // A generator hands its identifiers to the class once it has
            // drawn and keeps none: the class's list must still hold every
            // one it registered while drawing (read before the calls below
            // register more).
            for (const QSet<QString>* registered :
                 {&fresh->registeredIdentifiers(), &fresh->registeredHelperIdentifiers()})
                for (const QString& identifier : *registered)
                    EXPECT_TRUE(all.contains(identifier)) << where << " " << identifier.toStdString();
            // Compares the whole text written for the canvas first; the calls after it ask for
            // parts that are put together only on demand.
            EXPECT_EQ(kept->resources().value(kept->mainResource()).toString(),
                      fresh->resources().value(fresh->mainResource()).toString())
                << where;
            EXPECT_EQ(kept->parameters(), fresh->parameters()) << where;
            const QString name = DLCodeProceduralLooksmith::drawingMethodNameOfCanvas(*c);
            // Both forms are asked for, since the header for an image getter need not match that
            // for plain drawing.
            for (const bool forImage : {false, true})
                EXPECT_EQ(kept->drawingMethodHeaderWithPrefix(name, QStringLiteral("void"), true, QString(), forImage),
                          fresh->drawingMethodHeaderWithPrefix(name, QStringLiteral("void"), true, QString(), forImage))
                    << where << " image " << forImage;
            QStringList keptNames, keptValues, freshNames, freshValues;
            // Fills two parallel lists, names and values, which the call built below takes
            // together.
            DLCodeProceduralLooksmith::imageDrawingArgumentsOfCanvas(*c, *kept, &keptNames, &keptValues);
            DLCodeProceduralLooksmith::imageDrawingArgumentsOfCanvas(*c, *fresh, &freshNames, &freshValues);
            EXPECT_EQ(keptNames, freshNames) << where;
            EXPECT_EQ(keptValues, freshValues) << where;
            // Each side uses its own lists, so this covers the complete way from a canvas to the
            // statement that calls its method.
            EXPECT_EQ(kept->codeForCallingMethodOnTarget(QStringLiteral("Id"), name, keptNames, keptValues),
                      fresh->codeForCallingMethodOnTarget(QStringLiteral("Id"), name, freshNames, freshValues))
                << where;
            // The title comes from the canvas and only its styling from the generator, so a
            // released generator still has to resolve the shared colour and shadow.
            if (const auto text = title(*c); text && controls)
                EXPECT_EQ(controls->textStyleDictionaryForTextGraphic(*text, *kept),
                          controls->textStyleDictionaryForTextGraphic(*text, *fresh))
                    << where;
        }
    }
}

TEST_F(Looksmith, EditsBetweenGenerationsShowLikeInAFreshLibrary)
{
    // The drawing methods' parameters come from what each item uses in
    // turn, which the library keeps between generations. After each edit,
    // a generation over the kept sets must write what one writes after the
    // library has forgotten them.
    canvas->setUsage(3);
    // A colour with this usage becomes a parameter of each method that needs it, so a change in
    // what the canvas uses shows in the method's signature.
    const auto colour = [this](const QString& name, double red) {
        auto added = library->addColorWithName(name, platform::Color::colorWithRed(red, 0, 0));
        added->setUsage(DLLibraryItem::UsageParameter);
        return added;
    };
    auto first = colour(QStringLiteral("first"), 1);
    auto second = colour(QStringLiteral("second"), 0.5);
    // Both ends start with the first colour, so at first the second one is no parameter at all.
    auto gradient = library->addGradientWithName(QStringLiteral("glow"), first, first);
    auto shape = addFilled(canvas, QStringLiteral("face"), gradient);
    auto angle = library->addVariableWithName(QStringLiteral("angle"), DLVariable::KindAngle);
    angle->setUsage(DLLibraryItem::UsageParameter);
    auto knob = addCanvas(QStringLiteral("Knob"), 3);
    // The parameter belongs to Knob alone until the symbol joins; from then on Button has to pass
    // it along.
    addParameter(knob, QStringLiteral("pressed"));

    // Runs a complete generation each time and joins both files, so a difference in a declaration
    // counts as much as one in a body.
    const auto text = [this] {
        const auto code = run<DLCodeIOSObjectiveCLooksmith>();
        return header(*code) + implementation(*code);
    };
    // The edits build on one another and must stay in this order: the third undoes the second, and
    // the last one needs the gradient that the fourth took off the shape.
    const struct {
        const char* edit;
        std::function<void()> apply;
    } edits[] = {
        {"a gradient stop takes another colour", [&] { gradient->mainColors().front()->setColor(second); }},
        {"a shape starts using a variable", [&] { shape->useVariable(angle, QStringLiteral("displayRotation")); }},
        {"the shape stops using it", [&] { shape->stopUsingVariableForAttribute(QStringLiteral("displayRotation")); }},
        {"the shape is filled with a colour instead", [&] { shape->setFill(second); }},
        {"a symbol of another canvas joins", [&] { addSymbolOf(canvas, knob); }},
        {"the gradient takes the first colour back", [&] {
             // The gradient has to be the fill again before its stop matters, since a stop of an
             // unused gradient would not show in the drawing.
             shape->setFill(gradient);
             gradient->mainColors().front()->setColor(first);
         }},
    };
    QString before = text();
    for (const auto& step : edits) {
        step.apply();
        // Generated before the sets are forgotten, so this text rests on what the library kept
        // from the generation before the edit.
        const QString kept = text();
        // Makes the library work out again what each item uses, which gives the text to measure
        // against.
        library->invalidateDerivedItemsCache();
        const QString fresh = text();
        EXPECT_EQ(kept.toStdString(), fresh.toStdString()) << step.edit;
        // An edit without effect would make the comparison above pass for the wrong reason.
        EXPECT_NE(kept, before) << step.edit << ": the edit shows in the text";
        before = fresh;
    }
}

TEST_F(Looksmith, IdentifiersTakenWhileTheFilesAreWrittenAreListed)
{
    // The short methods and the image getters take identifiers from their
    // generators after the drawing methods were merged: those count too.
    canvas->setScaling(1);
    // Usage 3 together with scaling and a parameter sends this canvas through the short method as
    // well as the image getter, the two places that take identifiers late.
    canvas->setUsage(3);
    addParameter(canvas, QStringLiteral("pressed"));
    addCanvas(QStringLiteral("Badge"), 2);
    const auto check = [](const DLCodeProceduralLooksmith& code) {
        // Read after the files are written, when both the class and its generators have finished
        // taking names.
        const QStringList all = code.allIdentifiers();
        ASSERT_EQ(code.generators().size(), 2u);
        for (const auto& [c, g] : code.generators()) {
            // What is still registered with a generator at this point was taken after the merge,
            // and the class's list has to include it. The helper identifiers are kept in a set of
            // their own and are checked the same way.
            for (const QString& identifier : g->registeredIdentifiers())
                EXPECT_TRUE(all.contains(identifier)) << c->name().toStdString() << " " << identifier.toStdString();
            for (const QString& identifier : g->registeredHelperIdentifiers())
                EXPECT_TRUE(all.contains(identifier)) << c->name().toStdString() << " " << identifier.toStdString();
        }
    };
    // The class lives until the end of the statement, long enough for the check, which takes it by
    // reference.
    check(*run<DLCodeOSXObjectiveCLooksmith>());
    check(*run<DLCodeIOSObjectiveCLooksmith>());
}

} // namespace
