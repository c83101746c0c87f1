// The style class's library sections and its Objective-C cache: the
// accessors each language gives an item, the cache variables with the
// class initialiser that fills them, and which configurations load the
// cache. The item's own type, value, expression and declaration are the
// library module's; here a test module stands in for them with forms that
// name the item, so what these rules place shows through.
#include "rulegraft/modules/ModuleRun.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

const QString kLlStructure = QStringLiteral("DGModule_Looksmith_Structure");
const QString kLlCache = QStringLiteral("DGModule_Looksmith_Cache");

// The item forms the library module gives, written so each names its item.
const char* const kLlItemsStandIn = R"x(
composing map:
- IdentifierOfLibraryItem{item: $item, suffix: $suffix(OPTIONAL)} →
  - when `$item` matches `DGNode{identifier: $identifier}`: `template "$identifier$suffix"`
  - otherwise: DISCARD
- TypeOfLibraryItem{item: $item} →
  - when `$item` matches `LibraryColor{}`: `TypeColor{}`
  - when `$item` matches `LibraryGradient{}`: `T"CGGradientRef"`
  - when `$item` matches `LibraryShadow{}`: `TypeShadow{}`
  - when `$item` matches `LibraryImage{}`: `TypeImage{}`
  - otherwise: `TypeObject{}`
- ValueOfLibraryItem{item: {identifier: $identifier}} → T"valueOf($identifier)"
- ExpressionOfLibraryItem{item: {identifier: $identifier}} → T"expressionOf($identifier)"
- LooksmithLibraryItemDeclaration{identifier: $variable, item: $item} →
  - when `$item` matches `DeclareRGBComponents{color: {identifier: $color}}`: `Statement{content: T"rgbComponentsOf($color)"}`
  - when `$item` matches `{identifier: $identifier}`: `Assignment{left: $variable, right: T"valueOf($identifier)"}`
  - otherwise: DISCARD
)x";

// The language and general modules that load for the configuration, the
// style class's structure and cache, and the stand-ins.
ModuleRun llRun(const DGConfigurationPtr& configuration)
{
    static const QStringList kPrinting = {
        QStringLiteral("DGModule_Code_Math"), QStringLiteral("DGModule_Code_Structure"),
        QStringLiteral("DGModule_General_Numbers"), QStringLiteral("DGModule_General_Strings"),
        QStringLiteral("DGModule_General_Sequences"), QStringLiteral("DGModule_General_Flow"),
        QStringLiteral("DGModule_Methods_Structure"), QStringLiteral("DGModule_Code_Methods"),
        QStringLiteral("DGModule_ObjectiveC_ARC"), QStringLiteral("DGModule_ObjectiveC_MMM"),
        QStringLiteral("DGModule_ObjectiveC_Literals"), QStringLiteral("DGModule_ObjectiveC_Math"),
        QStringLiteral("DGModule_ObjectiveC_Methods"), QStringLiteral("DGModule_ObjectiveC_Structure"),
        QStringLiteral("DGModule_ObjectiveC_Types"), QStringLiteral("DGModule_ObjectiveC_Variables"),
        QStringLiteral("DGModule_Swift_Literals"), QStringLiteral("DGModule_Swift_Math"),
        QStringLiteral("DGModule_Swift_Memory"), QStringLiteral("DGModule_Swift_Methods"),
        QStringLiteral("DGModule_Swift_Structure"), QStringLiteral("DGModule_Swift_Types"),
        QStringLiteral("DGModule_Swift_Variables"), kLlStructure, kLlCache};
    QStringList names;
    for (const DGModulePtr& module : DGModule::modulesForConfiguration(configuration))
        if (kPrinting.contains(module->className()))
            names << module->className();
    const DGModulePtr neighbours =
        configuration->isSwift() ? DGModuleTestSwiftNeighbours() : DGModuleTestObjectiveCNeighbours();
    return ModuleRun::withModules(names, {neighbours, DGModuleTestFromRules(QStringLiteral("LibraryItemsStandIn"), kLlItemsStandIn)},
                                  configuration);
}

DGConfigurationPtr llConfiguration(quint64 target, bool manual = false)
{
    const DGConfigurationPtr configuration = DGConfiguration::configurationForTarget(target);
    configuration->setIsLooksmithClass(true);
    configuration->setUsesManualMemoryManagement(manual);
    if (configuration->isSwift())
        configuration->setLanguageVersion(40000);
    return configuration;
}

// A library in the rule notation from its four lists (each left out when
// null).
QString llLibrary(const char* colors, const char* gradients, const char* shadows, const char* images)
{
    QStringList lists;
    const std::pair<const char*, const char*> kinds[] = {
        {"colors", colors}, {"gradients", gradients}, {"shadows", shadows}, {"images", images}};
    for (const auto& [key, list] : kinds)
        if (list)
            lists << QStringLiteral("%1: %2").arg(QLatin1String(key), QString::fromUtf8(list));
    return QStringLiteral("LooksmithLibrary{%1}").arg(lists.join(QStringLiteral(", ")));
}

// The Objective-C class body a library gives: the cache slot and the
// library sections, as the structure module lays them out.
QString llImplementationBody(const QString& library)
{
    return QStringLiteral("[LooksmithCache{wants: WantsLooksmithCache{}, library: %1}, LooksmithInitialization{wants: "
                          "WantsLooksmithCache{}, library: %1}, LooksmithLibraryImplementation{library: %1}]")
        .arg(library);
}

const char* const kLlTint = "LibraryColor{identifier: \"tint\"}";
const char* const kLlFade = "LibraryGradient{identifier: \"fade\"}";
const char* const kLlGlow = "LibraryShadow{identifier: \"glow\"}";
const char* const kLlLogo = "LibraryImage{identifier: \"logo\"}";

QString llList(std::initializer_list<const char*> items)
{
    QStringList list;
    for (const char* item : items)
        list << QString::fromUtf8(item);
    return u'[' + list.join(QStringLiteral(", ")) + u']';
}

std::string llPrint(const ModuleRun& run, const QString& tree)
{
    testsupport::LogCapture log;
    return run.print(ruleTree(tree)).toStdString();
}

TEST(DGModuleLooksmithLibrary, CacheLoadsForObjectiveCStyleClassesOnly)
{
    const struct {
        quint64 target;
        bool looksmithClass;
        bool cache;
    } cases[] = {
        {1, true, true},   {2, true, true},    // macOS and iOS Objective-C
        {64, true, false}, {128, true, false}, // Swift: class properties need no cache
        {2, false, false},                     // a single canvas's code
        {256, true, false},
    };
    for (const auto& c : cases) {
        const DGConfigurationPtr configuration = DGConfiguration::configurationForTarget(c.target);
        configuration->setIsLooksmithClass(c.looksmithClass);
        QStringList classes;
        QStringList names;
        for (const DGModulePtr& module : DGModule::modulesForConfiguration(configuration)) {
            classes << module->className();
            names << module->name();
        }
        EXPECT_EQ(classes.contains(kLlCache), c.cache) << c.target << " " << c.looksmithClass;
        EXPECT_EQ(names.contains(QStringLiteral("Looksmith: Cache")), c.cache) << c.target << " " << c.looksmithClass;
    }
}

// The header: one section per kind that has items, in the kinds' order, one
// class-method declaration per item in list order; a component declaration
// has no accessor and leaves no gap; two blank lines after each section.
TEST(DGModuleLooksmithLibrary, HeaderDeclaresOneClassMethodPerItem)
{
    const std::string colorAndImage = "#pragma mark - Colors\n\n+ (UIColor*)tint;\n\n\n#pragma mark - Images\n\n+ (UIImage*)logo;\n\n\n";
    const struct {
        const char* what;
        QString library;
        std::string printed;
    } cases[] = {
        {"a colour and an image", llLibrary(qPrintable(llList({kLlTint})), "[]", nullptr, qPrintable(llList({kLlLogo}))),
         colorAndImage},
        {"gradients absent, shadows empty", llLibrary(qPrintable(llList({kLlTint})), nullptr, "[]", qPrintable(llList({kLlLogo}))),
         colorAndImage},
        {"every kind",
         llLibrary(qPrintable(llList({kLlTint})), qPrintable(llList({kLlFade})), qPrintable(llList({kLlGlow})),
                   qPrintable(llList({kLlLogo}))),
         "#pragma mark - Colors\n\n+ (UIColor*)tint;\n\n\n#pragma mark - Gradients\n\n+ (CGGradientRef)fade;\n\n\n"
         "#pragma mark - Shadows\n\n+ (NSShadow*)glow;\n\n\n#pragma mark - Images\n\n+ (UIImage*)logo;\n\n\n"},
        {"a component declaration between two colours, in list order",
         llLibrary(qPrintable(llList({"LibraryColor{identifier: \"shade\"}", "DeclareRGBComponents{color: LibraryColor{identifier: \"shade\"}}",
                                      kLlTint})),
                   nullptr, nullptr, nullptr),
         "#pragma mark - Colors\n\n+ (UIColor*)shade;\n+ (UIColor*)tint;\n\n\n"},
        {"an empty library", llLibrary("[]", "[]", "[]", "[]"), ""},
        {"no lists", llLibrary(nullptr, nullptr, nullptr, nullptr), ""},
    };
    for (bool manual : {false, true}) {
        const ModuleRun run = llRun(llConfiguration(2, manual));
        for (const auto& c : cases)
            EXPECT_EQ(llPrint(run, QStringLiteral("LooksmithLibraryInterface{library: %1}").arg(c.library)), c.printed)
                << c.what << (manual ? " MMM" : " ARC");
    }
}

// The implementation's accessors: Objective-C returns the cache variable,
// an image filling it on first use (its value retained under manual memory
// management only); Swift offers every item, images too, as a static
// constant built from the item's expression.
TEST(DGModuleLooksmithLibrary, ImplementationAccessorsByLanguage)
{
    const QString colorAndImage = llLibrary(qPrintable(llList({"LibraryColor{identifier: \"shade\"}",
                                                               "DeclareHSBComponents{color: LibraryColor{identifier: \"shade\"}}", kLlTint})),
                                            "[]", nullptr, qPrintable(llList({kLlLogo})));
    const struct {
        const char* what;
        quint64 target;
        bool manual;
        std::string printed;
    } cases[] = {
        {"ARC", 2, false,
         "#pragma mark - Colors\n\n+ (UIColor*)shade { return _shade; }\n+ (UIColor*)tint { return _tint; }\n\n\n"
         "#pragma mark - Images\n\n+ (UIImage*)logo { return _logo ?: (_logo = valueOf(logo)); }\n\n\n"},
        {"MMM", 2, true,
         "#pragma mark - Colors\n\n+ (UIColor*)shade { return _shade; }\n+ (UIColor*)tint { return _tint; }\n\n\n"
         "#pragma mark - Images\n\n+ (UIImage*)logo { return _logo ?: (_logo = [valueOf(logo) retain]); }\n\n\n"},
        {"Swift", 128, false,
         "//MARK: - Colors\n\nstatic let shade = expressionOf(shade)\nstatic let tint = expressionOf(tint)\n\n\n"
         "//MARK: - Images\n\nstatic let logo = expressionOf(logo)\n\n\n"},
    };
    for (const auto& c : cases) {
        const ModuleRun run = llRun(llConfiguration(c.target, c.manual));
        EXPECT_EQ(llPrint(run, QStringLiteral("LooksmithLibraryImplementation{library: %1}").arg(colorAndImage)), c.printed) << c.what;
    }
}

// The cache of a library with the colour tint, the gradient fade, the
// shadow glow and the image logo, followed by the accessors, as the class
// implementation holds them; the lists' order in the library node plays no
// part in the groups' order.
TEST(DGModuleLooksmithLibrary, CacheInitialiserAndAccessorsOfEveryKind)
{
    const std::string cache = "#pragma mark - Cache\n\n"
                              "//! Colors\nstatic UIColor* _tint = nil;\n\n"
                              "//! Gradients\nstatic CGGradientRef _fade = nil;\n\n"
                              "//! Shadows\nstatic NSShadow* _glow = nil;\n\n"
                              "//! Images\nstatic UIImage* _logo = nil;\n\n\n";
    const std::string initialization = "#pragma mark - Initialization\n\n"
                                       "+ (void)initialize\n{\n"
                                       "    //! Colors\n    _tint = valueOf(tint);\n    \n"
                                       "    //! Gradients\n    _fade = valueOf(fade);\n    \n"
                                       "    //! Shadows\n    _glow = valueOf(glow);\n    \n"
                                       "}\n\n\n";
    const std::string accessors = "#pragma mark - Colors\n\n+ (UIColor*)tint { return _tint; }\n\n\n"
                                  "#pragma mark - Gradients\n\n+ (CGGradientRef)fade { return _fade; }\n\n\n"
                                  "#pragma mark - Shadows\n\n+ (NSShadow*)glow { return _glow; }\n\n\n"
                                  "#pragma mark - Images\n\n+ (UIImage*)logo { return _logo ?: (_logo = valueOf(logo)); }\n\n\n";
    const ModuleRun run = llRun(llConfiguration(2));
    const QString inOrder = llLibrary(qPrintable(llList({kLlTint})), qPrintable(llList({kLlFade})), qPrintable(llList({kLlGlow})),
                                      qPrintable(llList({kLlLogo})));
    EXPECT_EQ(llPrint(run, llImplementationBody(inOrder)), cache + initialization + accessors);
    const QString reversed = QStringLiteral("LooksmithLibrary{images: %1, shadows: %2, gradients: %3, colors: %4}")
                                 .arg(llList({kLlLogo}), llList({kLlGlow}), llList({kLlFade}), llList({kLlTint}));
    EXPECT_EQ(llPrint(run, llImplementationBody(reversed)), cache + initialization + accessors);
}

// The cache and initialiser sections alone, for the libraries that shape
// them.
TEST(DGModuleLooksmithLibrary, CacheAndInitialiserSections)
{
    const auto sections = [](const QString& library) {
        return QStringLiteral("[LooksmithCache{wants: WantsLooksmithCache{}, library: %1}, LooksmithInitialization{wants: "
                              "WantsLooksmithCache{}, library: %1}]")
            .arg(library);
    };
    const QString shade = QStringLiteral("LibraryColor{identifier: \"shade\"}");
    const struct {
        const char* what;
        QString library;
        std::string printed;
    } cases[] = {
        {"images only: the images' group alone and no initialiser",
         llLibrary("[]", nullptr, "[]", qPrintable(llList({kLlLogo, "LibraryImage{identifier: \"badge\"}"}))),
         "#pragma mark - Cache\n\n//! Images\nstatic UIImage* _logo = nil;\nstatic UIImage* _badge = nil;\n\n\n"},
        {"empty lists: neither section", llLibrary("[]", "[]", "[]", "[]"), ""},
        {"no lists: neither section", llLibrary(nullptr, nullptr, nullptr, nullptr), ""},
        {"a shadow alone: an initialiser with its group alone", llLibrary(nullptr, nullptr, qPrintable(llList({kLlGlow})), nullptr),
         "#pragma mark - Cache\n\n//! Shadows\nstatic NSShadow* _glow = nil;\n\n\n"
         "#pragma mark - Initialization\n\n+ (void)initialize\n{\n    //! Shadows\n    _glow = valueOf(glow);\n    \n}\n\n\n"},
        {"a component declaration: no variable of its own, its place kept in the initialiser",
         llLibrary(qPrintable(llList({qPrintable(shade), qPrintable(QStringLiteral("DeclareRGBComponents{color: %1}").arg(shade)),
                                      kLlTint})),
                   "[]", nullptr, nullptr),
         "#pragma mark - Cache\n\n//! Colors\nstatic UIColor* _shade = nil;\nstatic UIColor* _tint = nil;\n\n\n"
         "#pragma mark - Initialization\n\n+ (void)initialize\n{\n    //! Colors\n    _shade = valueOf(shade);\n"
         "    rgbComponentsOf(shade);\n    _tint = valueOf(tint);\n    \n}\n\n\n"},
    };
    for (bool manual : {false, true}) {
        const ModuleRun run = llRun(llConfiguration(2, manual));
        for (const auto& c : cases)
            EXPECT_EQ(llPrint(run, sections(c.library)), c.printed) << c.what << (manual ? " MMM" : " ARC");
    }
}

// Every cache variable is named by the item's identifier after an
// underscore, wherever the name is asked for; an item without identifier
// names nothing (never a lone underscore).
TEST(DGModuleLooksmithLibrary, CachedIdentifiers)
{
    const ModuleRun run = llRun(llConfiguration(2));
    EXPECT_EQ(llPrint(run, QStringLiteral("CachedIdentifier{item: %1}").arg(QString::fromUtf8(kLlTint))), "_tint");
    EXPECT_EQ(llPrint(run, QStringLiteral("CachedIdentifier{item: DeclareRGBComponents{color: %1}}").arg(QString::fromUtf8(kLlTint))),
              "");
}

// Swift's class has neither section: the structure module leaves the slot
// empty and the cache module does not load, so the markers are not even
// expanded where a hand-made tree puts them.
TEST(DGModuleLooksmithLibrary, SwiftHasNoCache)
{
    const ModuleRun run = llRun(llConfiguration(128));
    for (const DGModulePtr& module : run.modules())
        EXPECT_NE(module->className(), kLlCache);
    const QString worked = llLibrary(qPrintable(llList({kLlTint})), qPrintable(llList({kLlFade})), qPrintable(llList({kLlGlow})),
                                     qPrintable(llList({kLlLogo})));
    const std::string printed = llPrint(run, QStringLiteral("LooksmithLibraryImplementation{library: %1}").arg(worked));
    EXPECT_EQ(printed.find("_tint"), std::string::npos) << printed;
    EXPECT_EQ(printed, "//MARK: - Colors\n\nstatic let tint = expressionOf(tint)\n\n\n"
                       "//MARK: - Gradients\n\nstatic let fade = expressionOf(fade)\n\n\n"
                       "//MARK: - Shadows\n\nstatic let glow = expressionOf(glow)\n\n\n"
                       "//MARK: - Images\n\nstatic let logo = expressionOf(logo)\n\n\n");
}

} // namespace
