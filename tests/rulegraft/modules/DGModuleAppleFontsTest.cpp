// Fonts: UIKit: the San Francisco UI faces detected by their exact name as
// system fonts of a weight, upright or italic; the dedicated class methods
// of the regular, semibold and regular italic weights; italics of other
// weights through the font descriptor; other fonts by name, their names
// (display names where known) in the result; weights spelled per language.
#include "AppleFrameworkRun.h"

#include <gtest/gtest.h>

namespace {

using namespace appleframework;

// A Swift run of every module for one language version. The version is put on the configuration
// before the run is built from it, so the modules see the final value whenever they read it.
ModuleRun swiftRun(std::int64_t languageVersion)
{
    const DGConfigurationPtr made = configuration(Language::Swift);
    made->setLanguageVersion(languageVersion);
    return ModuleRun::everyModule(made);
}

// Each row gives one tree and its text in both languages, so detection, the choice of the class
// method and the spelling of the weight are tested together. Note the pair that is easily
// confused: the semibold face becomes boldSystemFont, while the bold face becomes systemFont with
// the bold weight.
TEST(DGModuleAppleFonts, FontsPrinted)
{
    // In the descriptor rows the final size of 0 makes UIKit keep the size the descriptor already
    // carries, 12 here. The by-name rows end in an exclamation mark in Swift because that
    // initialiser is failable; Objective-C has nothing to unwrap.
    expectPrintedInBoth({
        {"semibold display face: the bold system font, no name", R"(Font(name: 'SFUIDisplay-Semibold', displayName: "SF UI Display Semibold", size: 17))",
         "[UIFont boldSystemFontOfSize:17]", "UIFont.boldSystemFont(ofSize: 17)"},
        {"regular text face: the one-argument system font", R"(Font(name: 'SFUIText-Regular', size: 12))", "[UIFont systemFontOfSize:12]",
         "UIFont.systemFont(ofSize: 12)"},
        {"bold: the system font with the bold weight", R"(Font(name: 'SFUIText-Bold', size: 12))",
         "[UIFont systemFontOfSize:12 weight:UIFontWeightBold]", "UIFont.systemFont(ofSize: 12, weight: .bold)"},
        {"thin display face", R"(Font(name: 'SFUIDisplay-Thin', size: 30))", "[UIFont systemFontOfSize:30 weight:UIFontWeightThin]",
         "UIFont.systemFont(ofSize: 30, weight: .thin)"},
        {"ultralight", R"(Font(name: 'SFUIText-Ultralight', size: 9))", "[UIFont systemFontOfSize:9 weight:UIFontWeightUltraLight]",
         "UIFont.systemFont(ofSize: 9, weight: .ultraLight)"},
        {"regular italic: its own class method", R"(Font(name: 'SFUIText-Italic', size: 12))", "[UIFont italicSystemFontOfSize:12]",
         "UIFont.italicSystemFont(ofSize: 12)"},
        {"bold italic: derived through the descriptor, size 0", R"(Font(name: 'SFUIText-BoldItalic', size: 12))",
         "[UIFont fontWithDescriptor:[[[UIFont systemFontOfSize:12 weight:UIFontWeightBold] fontDescriptor] fontDescriptorWithSymbolicTraits:UIFontDescriptorTraitItalic] size:0]",
         "UIFont(descriptor: UIFont.systemFont(ofSize: 12, weight: .bold).fontDescriptor.withSymbolicTraits(.traitItalic)!, size: 0)"},
        // Exact, case-sensitive names only.
        {"a lower-case San Francisco name is a font by name", R"(Font(name: 'sfuitext-bold', size: 12))",
         R"([UIFont fontWithName:@"sfuitext-bold" size:12])", R"(UIFont(name: "sfuitext-bold", size: 12)!)"},
        {"another font by name", R"(Font(name: 'Avenir-Medium', displayName: 'Avenir Medium', size: 14))",
         R"([UIFont fontWithName:@"Avenir-Medium" size:14])", R"(UIFont(name: "Avenir-Medium", size: 14)!)"},
        {"a system font of the semibold weight: the bold system font", "SystemFont(weight: FontWeightSemiBold(), size: 12)",
         "[UIFont boldSystemFontOfSize:12]", "UIFont.boldSystemFont(ofSize: 12)"},
        // The model's conversion spells the semibold weight with a small b.
        {"the model's semibold system font: the bold system font", R"(SystemFont(filename: null, weight: FontWeightSemibold(), size: 12))",
         "[UIFont boldSystemFontOfSize:12]", "UIFont.boldSystemFont(ofSize: 12)"},
        {"the italic of semibold: the descriptor around the bold system font", "ItalicSystemFont(weight: FontWeightSemiBold(), size: 12)",
         "[UIFont fontWithDescriptor:[[[UIFont boldSystemFontOfSize:12] fontDescriptor] fontDescriptorWithSymbolicTraits:UIFontDescriptorTraitItalic] size:0]",
         "UIFont(descriptor: UIFont.boldSystemFont(ofSize: 12).fontDescriptor.withSymbolicTraits(.traitItalic)!, size: 0)"},
        {"the model's italic system font", R"(ItalicSystemFont(filename: null, weight: FontWeightRegular(), size: 11))",
         "[UIFont italicSystemFontOfSize:11]", "UIFont.italicSystemFont(ofSize: 11)"},
        {"the semibold weight constant", "FontWeightSemiBold()", "UIFontWeightSemibold", ".semibold"},
        {"the black weight constant", "FontWeightBlack()", "UIFontWeightBlack", ".black"},
        {"the font class", "FontClass()", "UIFont", "UIFont"},
    });
}

// One tree is printed for two language versions, so a difference in the text can only come from
// the version.
TEST(DGModuleAppleFonts, WeightsBySwiftVersion)
{
    const DGTreeRef bold = ruleTree(QStringLiteral(R"(Font(name: 'SFUIText-Bold', size: 12))"));
    // At 30000 the weight is the global constant, as in Objective-C; at 40000 it is a member of
    // the weight type and the type name is left out.
    EXPECT_EQ(swiftRun(30000).print(bold).toStdString(), "UIFont.systemFont(ofSize: 12, weight: UIFontWeightBold)");
    EXPECT_EQ(swiftRun(40000).print(bold).toStdString(), "UIFont.systemFont(ofSize: 12, weight: .bold)");
    // The italic trait is a member in every Swift version.
    EXPECT_EQ(swiftRun(30000).print(ruleTree(QStringLiteral("FontTraitItalic()"))).toStdString(), ".traitItalic");
}

// Covers eighteen face suffixes in two families, 36 names in all. The expected side is composed
// from a system font node and not written out, so this test holds however the entries for a weight
// are spelled; the printed forms are fixed in FontsPrinted.
TEST(DGModuleAppleFonts, DetectionComposed)
{
    // Every San Francisco UI face of both families to the system font of
    // its weight; the cases never depend on their order.
    const ModuleRun composing = ModuleRun::withModules({QStringLiteral("DGModule_Fonts_UIKit")}, {}, configuration(Language::ObjectiveC));
    // The face is what follows the family prefix in the font name. The regular italic is plain
    // "Italic", with no "Regular" in it, so its row can't be derived from the upright one. Both
    // semibold rows use the node name with a capital B.
    const struct {
        const char* face;
        const char* weight;
        bool italic;
    } faces[] = {
        {"Ultralight", "FontWeightUltraLight", false}, {"Thin", "FontWeightThin", false},     {"Light", "FontWeightLight", false},
        {"Regular", "FontWeightRegular", false},       {"Medium", "FontWeightMedium", false}, {"Semibold", "FontWeightSemiBold", false},
        {"Bold", "FontWeightBold", false},             {"Heavy", "FontWeightHeavy", false},   {"Black", "FontWeightBlack", false},
        {"UltralightItalic", "FontWeightUltraLight", true}, {"ThinItalic", "FontWeightThin", true}, {"LightItalic", "FontWeightLight", true},
        {"Italic", "FontWeightRegular", true},         {"MediumItalic", "FontWeightMedium", true}, {"SemiboldItalic", "FontWeightSemiBold", true},
        {"BoldItalic", "FontWeightBold", true},        {"HeavyItalic", "FontWeightHeavy", true},   {"BlackItalic", "FontWeightBlack", true},
    };
    // The whole table runs through one composing run, so no face gets a setup of its own.
    for (const auto& face : faces) {
        for (const char* family : {"SFUIText-", "SFUIDisplay-"}) {
            // For example, "SFUIText-" and "BoldItalic" give SFUIText-BoldItalic, which must match
            // ItalicSystemFont(weight: FontWeightBold(), size: 10).
            const QString name = QString::fromLatin1(family) + QString::fromLatin1(face.face);
            // Through the module's own system-font entries: the same as the
            // system font node of that weight.
            const QString systemFont = QStringLiteral("%1(weight: %2(), size: 10)")
                                           .arg(face.italic ? QStringLiteral("ItalicSystemFont") : QStringLiteral("SystemFont"),
                                                QString::fromLatin1(face.weight));
            // A face that was not detected would come out as a construction by name, like
            // SFUIText-Condensed below, and so differ from the expected tree.
            const DGTreeRef detected = composing.compose(ruleTree(QStringLiteral("Font(name: '%1', size: 10)").arg(name)));
            // The expected node goes through the same run because the module rewrites system font
            // nodes as well; left uncomposed, it would not be comparable.
            const DGTreeRef expected = composing.compose(ruleTree(systemFont));
            EXPECT_TRUE(DGTree::equal(detected, expected)) << name.toStdString() << "\ngave: " << treeText(detected);
        }
    }
    // These rows mark the edge of the detection. The name and size are both required, and without
    // either the node stays as it is. In the by-name result the file name and path are gone, and
    // UnwrapOptional is what prints as the exclamation mark in Swift.
    expectComposed(composing, {
        // The display name is kept beside the name until unparsing.
        {"a font by name", R"(Font(filename: "A.ttf", path: "/A.ttf", name: 'Avenir-Medium', displayName: 'Avenir Medium', size: 14))",
         R"(UnwrapOptional(value: Construct(type: FontClass(), name: "font", joiner: "With", arguments: [MethodArgument(name: "name", value: FontName(name: 'Avenir-Medium', displayName: 'Avenir Medium')), MethodArgument(name: "size", value: 14)])))"},
        {"without display name", R"(Font(name: 'Avenir-Medium', size: 14))",
         R"(UnwrapOptional(value: Construct(type: FontClass(), name: "font", joiner: "With", arguments: [MethodArgument(name: "name", value: FontName(name: 'Avenir-Medium')), MethodArgument(name: "size", value: 14)])))"},
        {"another San Francisco face is a font by name", R"(Font(name: 'SFUIText-Condensed', size: 14))",
         R"(UnwrapOptional(value: Construct(type: FontClass(), name: "font", joiner: "With", arguments: [MethodArgument(name: "name", value: FontName(name: 'SFUIText-Condensed')), MethodArgument(name: "size", value: 14)])))"},
        {"a font without size stays", R"(Font(name: 'Avenir-Medium'))", R"(Font(name: 'Avenir-Medium'))"},
        {"a font without name stays", "Font(size: 3)", "Font(size: 3)"},
    });
}

// The source holds three fonts: one with a display name, one without, and a system face that has a
// display name too. The third shows that detection, and not a lack of names, keeps a font off the
// list.
TEST(DGModuleAppleFonts, FontNamesInTheResult)
{
    // A font made by name lists its display name, or its name when it has
    // none; a detected system font lists nothing.
    const DGTreeRef source = ruleTree(QStringLiteral(
        R"(SourceFiles(files: [File(name: "Canvas.m", content: [Statement(content: Font(name: 'Avenir-Medium', displayName: 'Avenir Medium', size: 14)), Statement(content: Font(name: 'Custom-Face', size: 9)), Statement(content: Font(name: 'SFUIDisplay-Semibold', displayName: 'SF UI Display Semibold', size: 17))])]))"));
    // The list of names must be the same in both languages; only the text differs.
    for (const Language language : {Language::ObjectiveC, Language::Swift}) {
        const DGResultPtr result = run(language).generate(source);
        // Stops here on a null result, since the lines below dereference it.
        ASSERT_TRUE(result);
        // The list is compared in order, so the names must come in the order in which the fonts
        // stand in the source.
        EXPECT_EQ(result->fontNames(), (QList<QString>{QStringLiteral("Avenir Medium"), QStringLiteral("Custom-Face")}));
        // An assertion and not an expectation, because the next check indexes the first source.
        ASSERT_EQ(result->sources().size(), 1);
        // A source without text becomes an empty string and fails the comparison with a readable
        // message.
        EXPECT_EQ(result->sources()[0].string().value_or(QString()),
                  language == Language::Swift ? QStringLiteral("UIFont(name: \"Avenir-Medium\", size: 14)!\nUIFont(name: \"Custom-Face\", size: 9)!\n"
                                                               "UIFont.boldSystemFont(ofSize: 17)\n")
                                              : QStringLiteral("[UIFont fontWithName:@\"Avenir-Medium\" size:14];\n[UIFont fontWithName:@\"Custom-Face\" size:9];\n"
                                                               "[UIFont boldSystemFontOfSize:17];\n"));
    }
}

// The first check leaves the framework to the helper's default, which must be one that loads the
// UIKit modules.
TEST(DGModuleAppleFonts, LoadsForUIKitOnly)
{
    EXPECT_TRUE(loads(u"DGModule_Fonts_UIKit", configuration(Language::ObjectiveC)));
    EXPECT_FALSE(loads(u"DGModule_Fonts_UIKit", configuration(Language::ObjectiveC, DGConfiguration::FrameworkAppKit)));
    // Reading the rule file directly gives its own error text on failure, where a module built
    // from it would only show missing rules.
    const DGRuleFile& rules = DGRuleFile::builtIn(QStringLiteral("apple_framework/FontsUIKit.rules"));
    EXPECT_TRUE(rules.isValid()) << rules.error().toStdString();
}

} // namespace
