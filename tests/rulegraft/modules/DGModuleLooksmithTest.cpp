// Looksmith: Structure and Looksmith: Referencing: which configurations load
// them, the style class's files and their header comment, the sections in
// their order and the ones the document's requirements switch on, and the
// names the class and its resizing behaviour print with. Documents go
// through whole generations of the configuration the document gives, with
// the style class asked for; hand-made trees through the modules' phases.
#include "rulegraft/modules/ModuleRun.h"
#include "rulegraft/modules/general/DGGeneralStrings.h"

#include "model/document/DLCanvas.h"
#include "model/document/DLDocument.h"
#include "model/document/DLUndoManager.h"
#include "platform/Services.h"
#include "rulegraft/conversion/DGModelConversion.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// Modules are picked here by class name, the key that ModuleRun::withModules takes, and not by
// display name, which another platform's module may share.
const QString kLooksmithStructure = QStringLiteral("DGModule_Looksmith_Structure");
const QString kLooksmithReferencing = QStringLiteral("DGModule_Looksmith_Referencing");

// The types of a composed file's content, sequences opened, each class
// followed by its own content's types in braces.
QString lsShape(const DGTree* tree)
{
    // A missing tree reads as an empty string, so a file that lsFileContent can't find shows up as
    // a text mismatch in the caller's expectation instead of a null access.
    if (!tree)
        return QString();
    // Nested sequences are flattened into one level: [A, [B, C]] gives "A B C". How the module
    // groups its output in sequences therefore plays no part in a comparison; only the order of
    // the nodes does.
    if (tree->kind() == DGTreeClass::Kind::Sequence) {
        QStringList parts;
        const DGRef<DGSequence> sequence = tree->asSequence();
        for (const DGTree* element : *sequence) {
            // An empty sequence or null element gives an empty part. Joining it would put two
            // spaces in a row and break the comparison with the expected text, so it is dropped.
            const QString part = lsShape(element);
            if (!part.isEmpty())
                parts << part;
        }
        return parts.join(u' ');
    }
    const DGNode* node = tree->asNode();
    // A non-null tree that is neither sequence nor node, such as a string, is shown by this fixed
    // word, since it has no type to print.
    if (!node)
        return QStringLiteral("leaf");
    // Only the two class nodes are opened. A class holding a BlankLine and a MarkedSection reads
    // "ClassInterface{BlankLine MarkedSection}", and the section's own content stays out of sight.
    // A class without content gives empty braces, through the null case above.
    if (node->type() == u"ClassInterface" || node->type() == u"ClassImplementation")
        return node->type() + QStringLiteral("{") + lsShape(node->child(DGKey("content"))) + QStringLiteral("}");
    return node->type();
}

// The content of the file of that type among the composed SourceFiles.
const DGTree* lsFileContent(const DGTree* sourceFiles, QStringView type)
{
    // Each step down passes null on: a tree that was not composed into SourceFiles, or one whose
    // files are missing or not a sequence, gives null and not a crash.
    const DGNode* node = sourceFiles ? sourceFiles->asNode(u"SourceFiles") : nullptr;
    const DGTree* files = node ? node->child(DGKey("files")) : nullptr;
    if (!files || files->kind() != DGTreeClass::Kind::Sequence)
        return nullptr;
    const DGRef<DGSequence> sequence = files->asSequence();
    // The first file of the type wins. A file found without content also returns null, so a caller
    // can't tell it from a file that isn't there.
    for (const DGTree* file : *sequence)
        if (const DGNode* f = file->asNode(type))
            return f->child(DGKey("content"));
    return nullptr;
}

// A hand-made document tree in the rule notation, with the requirements
// given (none when empty) and a metadata record with or without its version.
QString lsDocumentTree(const QString& requirements, bool withVersion = true)
{
    // The version is the one metadata key that can be left out here, which is how a test gets a
    // header that the structure module will not build.
    const QString metadataExtra = withVersion ? QStringLiteral(", version: \"1.0\"") : QString();
    // 1772627400 is 4 March 2026, 12:30 UTC, the same instant as the fixture's manual clock, so
    // hand-made trees and whole documents print the same date. Both texts go into one arg call,
    // which replaces the two markers in a single pass and doesn't search the inserted text for
    // markers again.
    return QStringLiteral("Looksmith{metadata: LooksmithMetadata{project: \"P\", author: \"A\", company: \"C\", date: "
                          "Date{UNIX: 1772627400}, app: \"Drawlume\", website: \"https://example.org\"%1}, library: "
                          "LooksmithLibrary{colors: [], gradients: [], shadows: [], images: []}, desks: []%2}")
        .arg(metadataExtra, requirements.isEmpty() ? QString() : QStringLiteral(", requirements: ") + requirements);
}

// The configuration for hand-made trees, which have no document to take settings from. With
// looksmithClass false it stands for the code of a single canvas: the referencing module still
// loads, the structure module does not.
DGConfigurationPtr lsConfiguration(quint64 target, bool looksmithClass = true)
{
    const DGConfigurationPtr configuration = DGConfiguration::configurationForTarget(target);
    configuration->setIsLooksmithClass(looksmithClass);
    // The C locale keeps printed dates such as "Mar 4, 2026" independent of the machine that runs
    // the tests.
    configuration->setUserLocale(QLocale::c());
    if (configuration->isSwift())
        configuration->setLanguageVersion(40000);
    // The flags are set before the configuration is handed out because the choice of modules
    // depends on them; callers build their ModuleRun from the finished object.
    return configuration;
}

// A document on the manual clock (4 March 2026, 12:30 UTC), dates printed in UTC.
class DGModuleLooksmith : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The converters turn model objects into rule trees, so they have to be registered before
        // a test generates from a document.
        DGRegisterModelConverters();
        // The time zone is set outside the fixture object and would outlast the test, which is why
        // TearDown sets it again. With UTC pinned, 12:30 on 4 March can't print as another day.
        DGGeneralStringsSetTimeZone(QStringLiteral("UTC"));
        clock = std::make_shared<platform::ManualClock>(QDateTime(QDate(2026, 3, 4), QTime(12, 30), Qt::UTC));
        platform::Services replacement;
        replacement.clock = clock;
        // Installing hands back the services that were in place. They must be kept until TearDown,
        // or later tests in the same process would go on running on this stopped clock.
        previous = platform::installServices(replacement);
    }
    void TearDown() override
    {
        platform::installServices(previous);
        DGGeneralStringsSetTimeZone(QString());
    }

    // A loaded document with its names filled in, so that by default the header comment has all
    // ten of its lines. Tests that need a shorter header clear single names afterwards. The target
    // takes the same numbers as DGConfiguration::configurationForTarget.
    static std::shared_ptr<DLDocument> document(quint64 target)
    {
        auto made = DLDocument::document();
        made->finishLoading();
        made->undoManager().endAutomaticGrouping();
        made->setOperatingSystem(target);
        made->setProjectName(QStringLiteral("P"));
        made->setAuthorName(QStringLiteral("A"));
        made->setCompanyName(QStringLiteral("C"));
        // The class name is set explicitly because the file names and the header's second line are
        // derived from it.
        made->setLooksmithName(QStringLiteral("Looksmith"));
        return made;
    }

    // The configuration the document gives, asking for the style class.
    static DGConfigurationPtr configurationFor(const DLDocument& document)
    {
        // Unlike lsConfiguration this sets no language version. It comes from the document, so a
        // test that depends on the Swift version must set it there before calling this.
        const DGConfigurationPtr configuration = DGConfiguration::configurationForDocument(document);
        configuration->setIsLooksmithClass(true);
        configuration->setUserLocale(QLocale::c());
        return configuration;
    }

    // File name → text of a whole generation of the document.
    static std::map<QString, QString> generate(const std::shared_ptr<DLDocument>& document,
                                               const DGConfigurationPtr& configuration)
    {
        testsupport::LogCapture log;
        // A failed generation returns a null result and leaves the map empty. Tests then report
        // the missing file names, or stop at their ASSERT, and nothing is dereferenced. A file
        // without text is still listed, with an empty string.
        const DGResultPtr result = DGProcessor::synchronouslyProcessObject(DGProcessorObject(document), configuration);
        std::map<QString, QString> files;
        if (result)
            for (const DGFile& file : result->sources())
                files[file.name()] = file.string().value_or(QString());
        return files;
    }

    // Empty parts are kept, so a text ending in a newline has an empty last element and joining
    // the lines with newlines gives back the exact text. The skeleton test relies on this to check
    // the trailing newline.
    static QStringList lines(const QString& text) { return text.split(u'\n'); }

    std::shared_ptr<platform::ManualClock> clock;
    // What SetUp replaced; valid from the end of SetUp until TearDown puts it back.
    platform::Services previous;
};

std::string lsNames(const std::map<QString, QString>& files)
{
    // The map is ordered by name, so the list doesn't depend on the order of generation:
    // Looksmith.h comes before Looksmith.m whichever was written first.
    QStringList names;
    for (const auto& [name, text] : files)
        names << name;
    return names.join(u',').toStdString();
}

TEST_F(DGModuleLooksmith, LoadsForTheStyleClassOfEveryAppleTarget)
{
    const struct {
        quint64 target;
        bool looksmithClass;
        bool structure;
        bool referencing;
    } cases[] = {
        // macOS and iOS Objective-C, macOS and iOS Swift: AppKit loads the
        // structure as UIKit does.
        {1, true, true, true},     {2, true, true, true},   {64, true, true, true}, {128, true, true, true},
        // Single canvases: the names only, so their code calls the class by its name.
        {2, false, false, true},   {128, false, false, true},
        // Other languages: neither.
        {256, true, false, false}, {4, true, false, false}, {8, true, false, false},
    };
    for (const auto& c : cases) {
        const std::shared_ptr<DLDocument> d = document(c.target);
        const DGConfigurationPtr configuration = DGConfiguration::configurationForDocument(*d);
        // Set on both kinds of case, so the flag the document's configuration starts with has no
        // influence. No code is generated here; only the list of modules chosen for the
        // configuration is checked.
        configuration->setIsLooksmithClass(c.looksmithClass);
        QStringList loaded;
        QStringList classes;
        for (const DGModulePtr& module : DGModule::modulesForConfiguration(configuration)) {
            loaded << module->name();
            classes << module->className();
        }
        EXPECT_EQ(loaded.contains(QStringLiteral("Looksmith: Structure (UIKit or AppKit)")), c.structure)
            << c.target << " " << c.looksmithClass;
        // By class: Android's referencing module has the same display name.
        EXPECT_EQ(classes.contains(kLooksmithReferencing), c.referencing) << c.target << " " << c.looksmithClass;
    }
}

TEST_F(DGModuleLooksmith, FilesAreNamedAfterTheClass)
{
    const struct {
        quint64 target;
        const char* identifier;
        const char* names;
    } cases[] = {
        {2, "Looksmith", "Looksmith.h,Looksmith.m"},
        {2, "ShopStyle", "ShopStyle.h,ShopStyle.m"},
        {128, "Looksmith", "Looksmith.swift"},
        {128, "ShopStyle", "ShopStyle.swift"},
        // A cleared name keeps the class's default one.
        {2, "", "Looksmith.h,Looksmith.m"},
    };
    for (const auto& c : cases) {
        const std::shared_ptr<DLDocument> d = document(c.target);
        const DGConfigurationPtr configuration = configurationFor(*d);
        // Set after the configuration has been made, so it replaces the name taken from the
        // document, which stays "Looksmith" in all cases. A file called ShopStyle.h therefore
        // shows that the configuration's identifier decides.
        configuration->setLooksmithIdentifier(QString::fromUtf8(c.identifier));
        const auto files = generate(d, configuration);
        EXPECT_EQ(lsNames(files), std::string(c.names)) << c.target << " " << c.identifier;
    }
}

TEST_F(DGModuleLooksmith, HeaderCommentOfTheInterfaceFile)
{
    // The address is read from a configuration and not written out, so the expected header follows
    // whatever the application's address is.
    const QString web = DGConfiguration::configurationForTarget(2)->applicationURL().toString();
    const struct {
        const char* what;
        const char* project;
        const char* author;
        const char* company;
        QStringList header;
    } cases[] = {
        {"every name", "P", "A", "C",
         {"//", "//  Looksmith.h", "//  P", "//", "//  Created by A on Mar 4, 2026.",
          QStringLiteral("//  Copyright \u00A9 2026 C. All rights reserved."), "//", "//  Generated by Drawlume", "//  " + web, "//"}},
        {"no project", "", "A", "C",
         {"//", "//  Looksmith.h", "//", "//  Created by A on Mar 4, 2026.",
          QStringLiteral("//  Copyright \u00A9 2026 C. All rights reserved."), "//", "//  Generated by Drawlume", "//  " + web, "//"}},
        {"no author", "P", "", "C",
         {"//", "//  Looksmith.h", "//  P", "//", "//  Created on Mar 4, 2026.",
          QStringLiteral("//  Copyright \u00A9 2026 C. All rights reserved."), "//", "//  Generated by Drawlume", "//  " + web, "//"}},
        {"no company", "P", "A", "",
         {"//", "//  Looksmith.h", "//  P", "//", "//  Created by A on Mar 4, 2026.", "//", "//  Generated by Drawlume",
          "//  " + web, "//"}},
    };
    for (const auto& c : cases) {
        const std::shared_ptr<DLDocument> d = document(2);
        // These replace the names that document() filled in. A missing project or company removes
        // its whole line, while a missing author only shortens the creation line to "Created on".
        d->setProjectName(QString::fromUtf8(c.project));
        d->setAuthorName(QString::fromUtf8(c.author));
        d->setCompanyName(QString::fromUtf8(c.company));
        const auto files = generate(d, configurationFor(*d));
        ASSERT_EQ(files.count(QStringLiteral("Looksmith.h")), 1u) << c.what << ": " << lsNames(files);
        // Two lines more than the header are compared, the blank line and the import, so a surplus
        // comment line at the end is noticed as well. With all names the header has 10 lines and
        // 12 are compared; without a company it has 9 and 11 are compared.
        const QStringList header = lines(files.at(QStringLiteral("Looksmith.h"))).mid(0, c.header.size() + 2);
        EXPECT_EQ(header.join(u'\n').toStdString(), (c.header + QStringList{"", "@import UIKit;"}).join(u'\n').toStdString())
            << c.what;
        // The implementation's comment names its own file.
        EXPECT_EQ(lines(files.at(QStringLiteral("Looksmith.m"))).value(1).toStdString(), "//  Looksmith.m") << c.what;
    }
}

// The whole files of a document whose class holds nothing (its one canvas
// not used by the class): the skeleton around sections that are all empty,
// in each language.
TEST_F(DGModuleLooksmith, EmptyDocumentSkeleton)
{
    const std::shared_ptr<DLDocument> objectiveC = document(2);
    objectiveC->allCanvases().front()->setUsage(0);
    const auto files = generate(objectiveC, configurationFor(*objectiveC));
    // A file that was not generated reads as empty text, so the comparison below fails with a
    // readable difference where at() would throw.
    const QString m = files.count(QStringLiteral("Looksmith.m")) ? files.at(QStringLiteral("Looksmith.m")) : QString();
    const QString h = files.count(QStringLiteral("Looksmith.h")) ? files.at(QStringLiteral("Looksmith.h")) : QString();
    // The document has all its names, so the header takes exactly ten lines and the text from the
    // eleventh on is compared. That is the blank line before the import, hence the newline at the
    // start of the expected text.
    const QString hBody = lines(h).mid(10).join(u'\n');
    EXPECT_EQ(hBody.toStdString(), "\n@import UIKit;\n\n\n\n@interface Looksmith : NSObject\n\n\n@end\n");
    const QString mBody = lines(m).mid(10).join(u'\n');
    EXPECT_EQ(mBody.toStdString(),
              "\n@import UIKit;\n#import \"Looksmith.h\"\n\n\n\n@implementation Looksmith\n\n\n@end\n");

    const std::shared_ptr<DLDocument> swift = document(128);
    // Set on the document because configurationFor takes the language version from it.
    swift->setSwiftVersion(40);
    swift->allCanvases().front()->setUsage(0);
    const auto swiftFiles = generate(swift, configurationFor(*swift));
    ASSERT_EQ(swiftFiles.count(QStringLiteral("Looksmith.swift")), 1u) << lsNames(swiftFiles);
    const QStringList swiftLines = lines(swiftFiles.at(QStringLiteral("Looksmith.swift")));
    EXPECT_EQ(swiftLines.value(1).toStdString(), "//  Looksmith.swift");
    // In Swift the empty class body keeps two lines holding only the indentation, so the trailing
    // spaces in the expected text matter.
    EXPECT_EQ(swiftLines.mid(10).join(u'\n').toStdString(), "\nimport UIKit\n\n\n\nclass Looksmith: NSObject\n{\n    \n    \n}\n");
}

// The composed files: the sections in their order, the cache slot by
// language, and the sections each requirement switches on (the canvas
// sections of a document without desks are empty marked sections).
TEST_F(DGModuleLooksmith, SectionsInTheirOrderAndByRequirement)
{
    // Ten comments, one for each line of the complete header comment that the hand-made metadata
    // gives.
    const QString header = QStringLiteral("Comment Comment Comment Comment Comment Comment Comment Comment Comment Comment");
    // The first marker takes the library's sections and the second the resizing enum. Optional
    // pieces bring their own leading space, so an absent one leaves no double space, matching how
    // lsShape joins its parts.
    const QString interfaceClass =
        QStringLiteral("ClassInterface{BlankLine BlankLine LooksmithIBOutletInterface %1%2 "
                       "MarkedSection MarkedSection}");
    // Here the first marker is the cache slot, which sits directly behind the second blank line
    // and stays empty for Swift. The library's sections and the resizing enum follow.
    const QString implementationClass =
        QStringLiteral("ClassImplementation{BlankLine BlankLine%1 %2 MarkedSection "
                       "MarkedSection%3 LooksmithIBOutletImplementation}");
    const QString cache = QStringLiteral(" LooksmithCache LooksmithInitialization");
    // The library's four sections, each left for the general modules to
    // drop when empty (none of them loaded here).
    const QString library = QStringLiteral("MarkedSection MarkedSection MarkedSection MarkedSection");
    const QString resizing = QStringLiteral(" MarkedSection BlankLine");
    // The extension stands after the class, behind three blank lines. Its marker becomes Interface
    // or Implementation depending on the file.
    const QString color = QStringLiteral(" BlankLine BlankLine BlankLine ColorClassExtension%1");
    const QString shadow = QStringLiteral(" BlankLine BlankLine BlankLine ShadowClassExtension%1");
    // Builds the requirements node from YES and NO, the boolean words of the rule notation. The
    // order of the arguments is the order of the keys: mixing, one-line, setting, resizing.
    const auto requirements = [](const char* mixing, const char* oneLine, const char* setting, const char* resizingEnum) {
        return QStringLiteral("LooksmithRequirements{mixingColors: %1, oneLineShadows: %2, settingShadows: %3, "
                              "resizingBehaviorEnum: %4}")
            .arg(QLatin1String(mixing), QLatin1String(oneLine), QLatin1String(setting), QLatin1String(resizingEnum));
    };
    const struct {
        const char* what;
        QString requirements;
        // The optional parts expected in both files. Either kind of shadow requirement is enough
        // for the shadow extension, and both together still give just one, as the case with mixed
        // colours shows.
        bool color, shadow, resizing;
    } cases[] = {
        {"nothing required", requirements("NO", "NO", "NO", "NO"), false, false, false},
        {"no requirements at all", QString(), false, false, false},
        {"setting shadows alone", requirements("NO", "NO", "YES", "NO"), false, true, false},
        {"one-line shadows alone", requirements("NO", "YES", "NO", "NO"), false, true, false},
        {"mixing colours and a shadow", requirements("YES", "YES", "YES", "NO"), true, true, false},
        {"resizing", requirements("NO", "NO", "NO", "YES"), false, false, true},
        {"everything", requirements("YES", "NO", "YES", "YES"), true, true, true},
    };
    for (quint64 target : {quint64(2), quint64(128)}) {
        // With the structure module alone, the nodes it places are not expanded further. Markers
        // such as LooksmithCache and MarkedSection stay in the tree, where lsShape can read their
        // order.
        const ModuleRun run = ModuleRun::withModules({kLooksmithStructure}, {}, lsConfiguration(target));
        const bool objectiveC = target == 2;
        for (const auto& c : cases) {
            const DGTreeRef composed = run.compose(ruleTree(lsDocumentTree(c.requirements)));
            // With nothing required, the class holds two blank lines, the outlet interface and six
            // marked sections: four for the library and two for the canvases. When both extensions
            // are present, colour comes before shadow.
            const QString interface = header + QStringLiteral(" BlankLine FrameworkImport BlankLine BlankLine BlankLine ") +
                                      interfaceClass.arg(library, c.resizing ? resizing : QString()) +
                                      (c.color ? color.arg(QStringLiteral("Interface")) : QString()) +
                                      (c.shadow ? shadow.arg(QStringLiteral("Interface")) : QString());
            // The composed tree is the same for both languages apart from the cache slot. Swift
            // too gets an interface file and a FileImport at this stage, though a whole Swift
            // generation ends in a single file without that import.
            const QString implementation =
                header + QStringLiteral(" BlankLine FrameworkImport FileImport BlankLine BlankLine BlankLine ") +
                implementationClass.arg(objectiveC ? cache : QString(), library, c.resizing ? resizing : QString()) +
                (c.color ? color.arg(QStringLiteral("Implementation")) : QString()) +
                (c.shadow ? shadow.arg(QStringLiteral("Implementation")) : QString());
            EXPECT_EQ(lsShape(lsFileContent(composed, u"InterfaceFile")).toStdString(), interface.toStdString())
                << target << " " << c.what;
            EXPECT_EQ(lsShape(lsFileContent(composed, u"ImplementationFile")).toStdString(), implementation.toStdString())
                << target << " " << c.what;
        }
    }
}

// What the structure module needs of the tree: without it the tree stays,
// and a header whose metadata misses a key (the version included) stays too,
// so it prints nothing.
TEST_F(DGModuleLooksmith, IncompleteTrees)
{
    // Only the structure module runs, so a tree that comes back equal to its input shows that this
    // module's rules did not match it.
    const ModuleRun run = ModuleRun::withModules({kLooksmithStructure}, {}, lsConfiguration(2));
    const struct {
        const char* what;
        const char* tree;
    } untouched[] = {
        {"no metadata", "Looksmith{library: LooksmithLibrary{}, desks: []}"},
        {"no library", "Looksmith{metadata: LooksmithMetadata{}, desks: []}"},
        {"the class's reference", "Looksmith{}"},
    };
    // Metadata and library are both needed, and each of the first two trees lacks one of them. The
    // last is the bare node that other code uses to name the class; composing it into files would
    // break such references.
    for (const auto& u : untouched) {
        const DGTreeRef tree = ruleTree(QString::fromUtf8(u.tree));
        EXPECT_TRUE(DGTree::equal(run.compose(tree), tree)) << u.what;
    }
    // Without a version the header is left as it is.
    const DGTreeRef noVersion = run.compose(ruleTree(lsDocumentTree(QString(), false)));
    // Only the header depends on the version. The files are still composed around it, and the
    // unbuilt FileHeader node stays in the place where the comments would be.
    const QString shape = lsShape(lsFileContent(noVersion, u"InterfaceFile"));
    EXPECT_TRUE(shape.startsWith(QStringLiteral("FileHeader BlankLine FrameworkImport"))) << shape.toStdString();
    // With it the header is built.
    const DGTreeRef withVersion = run.compose(ruleTree(lsDocumentTree(QString())));
    EXPECT_TRUE(lsShape(lsFileContent(withVersion, u"InterfaceFile")).startsWith(QStringLiteral("Comment Comment")));

    // Printed by every module: the file then starts with the blank line
    // before the import.
    const ModuleRun every = ModuleRun::everyModule(lsConfiguration(2));
    testsupport::LogCapture log;
    const DGResultPtr result = every.generate(ruleTree(lsDocumentTree(QString(), false)));
    ASSERT_TRUE(result);
    // Checked before front() is called, which must not be used on an empty list.
    ASSERT_FALSE(result->sources().isEmpty());
    // Sixteen characters are the newline, the fourteen of "@import UIKit;" and the newline after
    // it. Any remaining header text before the import would push it out of this range.
    EXPECT_EQ(result->sources().front().string().value_or(QString()).left(16).toStdString(), "\n@import UIKit;\n");
}

// The header's lines from hand-made metadata: an empty text leaves its
// line out, and so does the null leaf of a damaged document's missing name.
TEST_F(DGModuleLooksmith, HeaderLinesOfEmptyAndMissingNames)
{
    const ModuleRun run = ModuleRun::everyModule(lsConfiguration(2));
    const struct {
        const char* what;
        const char* tree;
        const char* printed;
    } cases[] = {
        {"project", R"(FileHeaderProjectName{project: "P"})", "//  P\n"},
        {"empty project", R"(FileHeaderProjectName{project: ""})", ""},
        {"missing project", R"(FileHeaderProjectName{project: null})", ""},
        {"author", R"(FileHeaderCreation{author: "A", date: Date{UNIX: 1772627400}})", "//  Created by A on Mar 4, 2026.\n"},
        {"empty author", R"(FileHeaderCreation{author: "", date: Date{UNIX: 1772627400}})", "//  Created on Mar 4, 2026.\n"},
        {"missing author", R"(FileHeaderCreation{author: null, date: Date{UNIX: 1772627400}})", "//  Created on Mar 4, 2026.\n"},
        {"company", R"(FileHeaderCopyright{company: "C", date: Date{UNIX: 1772627400}})",
         "//  Copyright \xC2\xA9 2026 C. All rights reserved.\n"},
        {"empty company", R"(FileHeaderCopyright{company: "", date: Date{UNIX: 1772627400}})", ""},
        {"missing company", R"(FileHeaderCopyright{company: null, date: Date{UNIX: 1772627400}})", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(run.print(ruleTree(QString::fromUtf8(c.tree))).toStdString(), std::string(c.printed)) << c.what;
}

TEST_F(DGModuleLooksmith, ReferencesToTheClass)
{
    // Loaded as for a single canvas's code, without the style class, since that is where
    // references to the class are needed. The rules are checked in the unparse phase, before a
    // language module prints the name.
    const ModuleRun run = ModuleRun::withModules({kLooksmithReferencing}, {}, lsConfiguration(2, false));
    const struct {
        const char* what;
        const char* tree;
        const char* unparsed;
    } cases[] = {
        {"the bare reference", "Looksmith{}", R"("Looksmith")"},
        {"empty desks and no metadata", "Looksmith{desks: []}", R"("Looksmith")"},
        {"other children are not looked at", "Looksmith{library: L{}}", R"("Looksmith")"},
        {"with metadata", "Looksmith{metadata: M{}}", "Looksmith{metadata: M{}}"},
        {"with desks", "Looksmith{desks: [Desk{}]}", "Looksmith{desks: [Desk{}]}"},
        {"a value", "ResizingBehaviorCenter{}", R"(EnumValue{enum: TypeEnum{namespace: "Looksmith", name: "ResizingBehavior"}, case: "Center"})"},
    };
    for (const auto& c : cases) {
        const DGTreeRef unparsed = run.unparse(ruleTree(QString::fromUtf8(c.tree)));
        // The trees are compared by content and not as text; the description serves only the
        // failure message, which allows for a null result.
        EXPECT_TRUE(DGTree::equal(unparsed, ruleTree(QString::fromUtf8(c.unparsed))))
            << c.what << ": " << (unparsed ? unparsed->description().toStdString() : "(none)");
    }
}

// The class's and the resizing behaviour's names as each language prints
// them, for two class names; canvas code calling the class (no style class
// asked for) gets the same name.
TEST_F(DGModuleLooksmith, NamesPrintedInBothLanguages)
{
    const struct {
        const char* identifier;
        const char* tree;
        const char* objectiveC;
        const char* swift;
    } cases[] = {
        {"Looksmith", "ResizingBehaviorStretch{}", "LooksmithResizingBehaviorStretch", ".stretch"},
        {"Looksmith", "ResizingBehaviorAspectFit{}", "LooksmithResizingBehaviorAspectFit", ".aspectFit"},
        {"Looksmith", "ResizingBehaviorAspectFill{}", "LooksmithResizingBehaviorAspectFill", ".aspectFill"},
        {"Looksmith", "ResizingBehaviorCenter{}", "LooksmithResizingBehaviorCenter", ".center"},
        {"Looksmith", "TypeResizingBehavior{}", "LooksmithResizingBehavior", "ResizingBehavior"},
        {"ShopStyle", "ResizingBehaviorStretch{}", "ShopStyleResizingBehaviorStretch", ".stretch"},
        {"ShopStyle", "TypeResizingBehavior{}", "ShopStyleResizingBehavior", "ResizingBehavior"},
        {"ShopStyle", "Looksmith{}", "ShopStyle", "ShopStyle"},
        {"ShopStyle", R"(CallCanvas{identifier: "star"})", "[ShopStyle drawStar];\n", "ShopStyle.drawStar()\n"},
    };
    for (const auto& c : cases) {
        for (quint64 target : {quint64(2), quint64(128)}) {
            const DGConfigurationPtr configuration = lsConfiguration(target, false);
            // The identifier must be in place before the modules are loaded and run with this
            // configuration, since the printed names are taken from it.
            configuration->setLooksmithIdentifier(QString::fromUtf8(c.identifier));
            const DGModulePtr neighbours =
                target == 2 ? DGModuleTestObjectiveCNeighbours() : DGModuleTestSwiftNeighbours();
            const ModuleRun run = ModuleRun::everyModule(configuration, {neighbours});
            // Expressions and types print without a line end. The canvas call is a whole
            // statement, so its expected text ends in a newline, with a semicolon before it in
            // Objective-C only.
            EXPECT_EQ(run.print(ruleTree(QString::fromUtf8(c.tree))).toStdString(),
                      std::string(target == 2 ? c.objectiveC : c.swift))
                << c.identifier << " " << c.tree << " " << target;
        }
    }
}

} // namespace
