// The font and image visitors of the four drawing-API targets: symbolic
// sizes, named, weighted and class-constructor fonts with the version
// warnings, and the image declarations by file name.

#include "TargetVisitorsTestSupport.h"
#include "codegen/targets/DLCodeSwiftVisitors.h"
#include "model/library/DLFont.h"
#include "model/library/DLImage.h"

#include <gtest/gtest.h>

namespace {

// Visitors are looked up through the target's own codeGenClassOfObject(), so a test also proves
// that the target hands out the right kind of visitor for a font or an image.
class TargetFontImageVisitor : public TargetVisitorTest {
protected:
    // Records a non-fatal failure when the target returns null or a visitor of another type. The
    // shared fallback visitor then gives the caller a valid reference, so the test can go on to
    // its text comparison. ASSERT_TRUE would not compile here, because it returns void from a
    // function that returns a reference.
    static DLCodeProcedural_Font& fontVisitorOf(DLCodeProcedural& code, const DLFont& font)
    {
        auto* visitor = dynamic_cast<DLCodeProcedural_Font*>(code.codeGenClassOfObject(font));
        EXPECT_TRUE(visitor);
        return visitor ? *visitor : proceduralVisitor<DLCodeProcedural_Font>();
    }
    // Works like fontVisitorOf(): a failed cast marks the test as failed and the fallback keeps
    // the reference valid.
    static DLCodeProcedural_Image& imageVisitorOf(DLCodeProcedural& code, const DLImage& image)
    {
        auto* visitor = dynamic_cast<DLCodeProcedural_Image*>(code.codeGenClassOfObject(image));
        EXPECT_TRUE(visitor);
        return visitor ? *visitor : proceduralVisitor<DLCodeProcedural_Image>();
    }
    // Any kind that is not one of the two iOS kinds is treated as macOS by the callers.
    static bool isIOS(TargetKind kind) { return kind == TargetKind::IOSObjectiveC || kind == TargetKind::IOSSwift; }
    // Picks the font platform that matches the target. SymbolicSizes does not use it, since some
    // of its rows need a font of the other platform.
    static std::shared_ptr<DLFont> systemFont(const char* name, TargetKind kind)
    {
        return DLFont::systemFontWithName(QLatin1String(name), isIOS(kind) ? DLFont::IOS : DLFont::MacOS);
    }
    // Counts exact matches of the whole message, so a warning with different wording counts as 0
    // and a repeated one as 2.
    static int warningsWith(const DLCodeProcedural& code, const QString& message)
    {
        int count = 0;
        for (const auto& warning : code.warnings())
            count += warning->message() == message ? 1 : 0;
        return count;
    }
};

} // namespace

TEST_F(TargetFontImageVisitor, SymbolicSizes)
{
    struct Case {
        TargetKind kind;
        qint64 swiftVersion;
        // The platform of the font, kept apart from the target kind so that a row can combine an
        // iOS font with a macOS target and the reverse.
        quint64 fontSystem;
        const char* size;
        const char* written;
    };
    using K = TargetKind;
    // A size becomes symbolic only on an exact match: 13 gives NSFont.systemFontSize, while 12,
    // 13.5 and the variable name size pass through unchanged. The numbers differ by platform, so
    // 13 stays a number for an iOS font, where 14 is the system size. For Swift 30 the NSFont
    // names are written as method calls with parentheses, but the UIFont names stay properties in
    // both Swift versions.
    const Case cases[] = {
        {K::MacOSObjectiveC, 40, DLFont::MacOS, "13", "NSFont.systemFontSize"},
        {K::MacOSSwift, 40, DLFont::MacOS, "13", "NSFont.systemFontSize"},
        {K::MacOSSwift, 30, DLFont::MacOS, "13", "NSFont.systemFontSize()"},
        {K::MacOSObjectiveC, 40, DLFont::MacOS, "10", "NSFont.labelFontSize"},
        {K::MacOSSwift, 30, DLFont::MacOS, "11", "NSFont.smallSystemFontSize()"},
        {K::MacOSObjectiveC, 40, DLFont::MacOS, "9", "[NSFont systemFontSizeForControlSize: NSMiniControlSize]"},
        {K::MacOSSwift, 30, DLFont::MacOS, "9", "NSFont.systemFontSize(for: .mini)"},
        {K::MacOSObjectiveC, 40, DLFont::MacOS, "12", "12"},
        {K::MacOSObjectiveC, 40, DLFont::MacOS, "13.5", "13.5"},
        {K::MacOSObjectiveC, 40, DLFont::MacOS, "size", "size"},
        // A font of the other platform keeps its number.
        {K::MacOSObjectiveC, 40, DLFont::IOS, "13", "13"},
        {K::IOSObjectiveC, 40, DLFont::MacOS, "14", "14"},
        {K::IOSObjectiveC, 40, DLFont::IOS, "14", "UIFont.systemFontSize"},
        {K::IOSSwift, 40, DLFont::IOS, "14", "UIFont.systemFontSize"},
        {K::IOSSwift, 30, DLFont::IOS, "17", "UIFont.labelFontSize"},
        {K::IOSObjectiveC, 40, DLFont::IOS, "18", "UIFont.buttonFontSize"},
        {K::IOSSwift, 40, DLFont::IOS, "12", "UIFont.smallSystemFontSize"},
        {K::IOSSwift, 40, DLFont::IOS, "13", "13"},
        {K::IOSObjectiveC, 40, DLFont::IOS, "13", "13"},
    };
    for (const Case& c : cases) {
        // The trace shows target and size but neither the Swift version nor the font platform.
        // Rows that share both, such as the two for MacOSObjectiveC and 13, are told apart by
        // their expected text.
        SCOPED_TRACE(std::string(targetKindName(c.kind)) + " " + c.size);
        TargetSettings settings;
        // The settings are handed over when the target is created, so they have to be complete
        // before that call.
        settings.swiftVersion = c.swiftVersion;
        auto code = target(c.kind, {}, settings);
        auto font = DLFont::systemFontWithName(QStringLiteral("systemFont"), c.fontSystem);
        EXPECT_TEXT(fontVisitorOf(*code, *font).stringForSizeExpression(QLatin1String(c.size), *font, *code), c.written);
    }
}

TEST_F(TargetFontImageVisitor, SystemFontsByWeightAndVersion)
{
    struct Case {
        TargetKind kind;
        qint64 version;  // macOS or iOS, as the target reads it
        qint64 swiftVersion;
        const char* systemName;
        const char* expression;
        // Null means that no warning of any kind may appear, not that warnings are ignored.
        const char* warning;  // or null
    };
    using K = TargetKind;
    // Where the version is too low for a weight, the light weights fall back to the plain system
    // font and the heavy ones to the bold constructor. For example, thin on macOS 100 gives
    // systemFontOfSize, and black gives boldSystemFontOfSize, both with a warning. Rows 81 and 82
    // sit on either side of the iOS limit: bold changes from the bold constructor with a warning
    // to an explicit UIFontWeightBold. Semibold on iOS uses the bold constructor at 81 and at 90,
    // without a warning.
    const Case cases[] = {
        {K::MacOSObjectiveC, 110, 40, "thinSystemFont", "[NSFont systemFontOfSize: 20 weight: NSFontWeightThin]", nullptr},
        {K::MacOSObjectiveC, 100, 40, "thinSystemFont", "[NSFont systemFontOfSize: 20]",
         "Thin system font is supported since macOS 10.11"},
        {K::MacOSObjectiveC, 100, 40, "semiboldSystemFont", "[NSFont boldSystemFontOfSize: 20]",
         "Semibold system font is supported since macOS 10.11"},
        {K::MacOSObjectiveC, 120, 40, "semiboldSystemFont", "[NSFont systemFontOfSize: 20 weight: NSFontWeightSemibold]",
         nullptr},
        {K::MacOSObjectiveC, 120, 40, "boldSystemFont", "[NSFont boldSystemFontOfSize: 20]", nullptr},
        {K::MacOSObjectiveC, 120, 40, "italicSystemFont", "[NSFont systemFontOfSize: 20]",
         "Italic system font is not available on macOS"},
        {K::MacOSObjectiveC, 120, 40, "menuFont", "[NSFont menuFontOfSize: 20]", nullptr},
        {K::MacOSObjectiveC, 120, 40, "systemFont", "[NSFont systemFontOfSize: 20]", nullptr},
        {K::IOSObjectiveC, 90, 40, "semiboldSystemFont", "[UIFont boldSystemFontOfSize: 20]", nullptr},
        {K::IOSObjectiveC, 81, 40, "semiboldSystemFont", "[UIFont boldSystemFontOfSize: 20]", nullptr},
        {K::IOSObjectiveC, 81, 40, "boldSystemFont", "[UIFont boldSystemFontOfSize: 20]",
         "Bold system font is supported since iOS 8.2, use Semibold for older versions"},
        {K::IOSObjectiveC, 82, 40, "boldSystemFont", "[UIFont systemFontOfSize: 20 weight: UIFontWeightBold]", nullptr},
        {K::IOSObjectiveC, 81, 40, "heavySystemFont", "[UIFont boldSystemFontOfSize: 20]",
         "Heavy system font is supported since iOS 8.2"},
        {K::IOSObjectiveC, 81, 40, "lightSystemFont", "[UIFont systemFontOfSize: 20]",
         "Light system font is supported since iOS 8.2"},
        {K::IOSObjectiveC, 90, 40, "italicSystemFont", "[UIFont italicSystemFontOfSize: 20]", nullptr},
        {K::IOSObjectiveC, 90, 40, "menuFont", "[UIFont systemFontOfSize: 20]", nullptr},
        {K::MacOSSwift, 120, 40, "ultraLightSystemFont", "NSFont.systemFont(ofSize: 20, weight: .ultraLight)", nullptr},
        {K::MacOSSwift, 120, 30, "thinSystemFont", "NSFont.systemFont(ofSize: 20, weight: NSFontWeightThin)", nullptr},
        {K::MacOSSwift, 100, 40, "blackSystemFont", "NSFont.boldSystemFont(ofSize: 20)",
         "Black system font is supported since macOS 10.11"},
        {K::IOSSwift, 90, 40, "blackSystemFont", "UIFont.systemFont(ofSize: 20, weight: .black)", nullptr},
        {K::IOSSwift, 90, 30, "thinSystemFont", "UIFont.systemFont(ofSize: 20, weight: UIFontWeightThin)", nullptr},
        {K::IOSSwift, 90, 40, "italicSystemFont", "UIFont.italicSystemFont(ofSize: 20)", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(targetKindName(c.kind)) + " " + std::to_string(c.version) + " " + c.systemName);
        TargetSettings settings;
        // Both versions get the same number, so a row needs no separate column for each platform.
        settings.osxVersion = c.version;
        settings.iosVersion = c.version;
        settings.swiftVersion = c.swiftVersion;
        auto code = target(c.kind, {}, settings);
        auto font = systemFont(c.systemName, c.kind);
        // Has to be fatal, because the font is dereferenced in the next statement.
        ASSERT_TRUE(font);
        // Asking for the expression is what adds the warning, so this call must stay ahead of the
        // checks on code->warnings().
        EXPECT_TEXT(fontVisitorOf(*code, *font).usageExpressionForSizeExpression(QStringLiteral("20"), *font, *code),
                    c.expression);
        if (c.warning) {
            // The size check and the count together prove that the expected warning is there and
            // that no second one came with it.
            ASSERT_EQ(code->warnings().size(), 1u);
            EXPECT_EQ(warningsWith(*code, QLatin1String(c.warning)), 1);
        } else {
            EXPECT_TRUE(code->warnings().empty());
        }
    }
}

// Each call asks for the same font from the same target object, so the warnings have one place to
// collect and a duplicate would show up.
TEST_F(TargetFontImageVisitor, OneWarningForManyTexts)
{
    TargetSettings settings;
    // At this version a thin font falls back and warns, as the table in
    // SystemFontsByWeightAndVersion shows.
    settings.osxVersion = 100;
    auto code = target(TargetKind::MacOSObjectiveC, {}, settings);
    auto font = DLFont::systemFontWithName(QStringLiteral("thinSystemFont"), DLFont::MacOS);
    // The sizes cover a plain number, one with a symbolic name and a variable, so a warning kept
    // per size text would be added three times.
    for (const char* size : {"12", "13", "size"})
        fontVisitorOf(*code, *font).usageExpressionForSizeExpression(QLatin1String(size), *font, *code);
    EXPECT_EQ(code->warnings().size(), 1u);
    EXPECT_EQ(warningsWith(*code, QStringLiteral("Thin system font is supported since macOS 10.11")), 1);
    // The symbolic size reaches the constructor.
    EXPECT_TEXT(fontVisitorOf(*code, *font).usageExpressionForSizeExpression(QStringLiteral("13"), *font, *code),
                "[NSFont systemFontOfSize: NSFont.systemFontSize]");
}

TEST_F(TargetFontImageVisitor, NamedFontsAsSafeLiterals)
{
    struct Case {
        TargetKind kind;
        const char* name;
        const char* expression;
    };
    using K = TargetKind;
    // The Swift expressions end in an exclamation mark because the name initialisers of NSFont and
    // UIFont return optionals. In the last two rows the quote in the name comes out with a
    // backslash before it, in Objective-C and in Swift alike.
    const Case cases[] = {
        {K::MacOSObjectiveC, "Avenir-Book", "[NSFont fontWithName: @\"Avenir-Book\" size: 20]"},
        {K::IOSObjectiveC, "Avenir-Book", "[UIFont fontWithName: @\"Avenir-Book\" size: 20]"},
        {K::MacOSSwift, "Avenir-Book", "NSFont(name: \"Avenir-Book\", size: 20)!"},
        {K::IOSSwift, "Avenir-Book", "UIFont(name: \"Avenir-Book\", size: 20)!"},
        // A quote in a name cannot end the literal.
        {K::MacOSObjectiveC, "Odd\"Name", "[NSFont fontWithName: @\"Odd\\\"Name\" size: 20]"},
        {K::IOSSwift, "Odd\"Name", "UIFont(name: \"Odd\\\"Name\", size: 20)!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(targetKindName(c.kind)) + " " + c.name);
        auto code = target(c.kind);
        // Family and face are fixed fillers: the expected expressions contain only the third
        // argument, the font name.
        auto font = DLFont::fontWithFamily(QStringLiteral("Family"), QStringLiteral("Face"), QLatin1String(c.name),
                                           isIOS(c.kind) ? DLFont::IOS : DLFont::MacOS);
        ASSERT_TRUE(font);
        EXPECT_TEXT(fontVisitorOf(*code, *font).usageExpressionForSizeExpression(QStringLiteral("20"), *font, *code),
                    c.expression);
    }
}

TEST_F(TargetFontImageVisitor, ImagesDeclaredByFileName)
{
    struct Case {
        TargetKind kind;
        qint64 swiftVersion;
        const char* name;
        const char* declaration;
    };
    using K = TargetKind;
    // The variable takes the image's identifier, and the file name is that identifier with .png
    // added. Only macOS depends on the Swift version: 40 wraps the name in NSImage.Name, while 30
    // passes a plain string.
    const Case cases[] = {
        {K::MacOSObjectiveC, 40, "logo", "NSImage* logo = [NSImage imageNamed: @\"logo.png\"];\n"},
        {K::IOSObjectiveC, 40, "logo", "UIImage* logo = [UIImage imageNamed: @\"logo.png\"];\n"},
        {K::MacOSSwift, 40, "logo", "let logo = NSImage(named: NSImage.Name(\"logo.png\"))!\n"},
        {K::MacOSSwift, 30, "logo", "let logo = NSImage(named: \"logo.png\")!\n"},
        {K::IOSSwift, 40, "logo", "let logo = UIImage(named: \"logo.png\")!\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(targetKindName(c.kind)) + " Swift " + std::to_string(c.swiftVersion));
        // Every row adds an image called logo, so the library is reset first to keep the rows
        // independent.
        startOver();
        auto image = library->addImageWithName(QLatin1String(c.name));
        // The expected declarations use logo as a variable name. Stopping here when the library
        // assigned another identifier keeps that cause apart from a wrong declaration.
        ASSERT_EQ(image->identifier(), QLatin1String(c.name));
        TargetSettings settings;
        settings.swiftVersion = c.swiftVersion;
        auto code = target(c.kind, {}, settings);
        auto& visitor = imageVisitorOf(*code, *image);
        // The declaration is requested before the identifier is checked below, so logo must be
        // registered on the target by then.
        EXPECT_TEXT(visitor.declarationOfImage(image, *code), c.declaration);
        EXPECT_TRUE(code->registeredIdentifiers().contains(QStringLiteral("logo")));
        EXPECT_TEXT(visitor.usageExpressionOfImage(image, nullptr, *code), "logo");
        // Requests are keyed by the raw pointer, so this checks for this very image object and not
        // for one with an equal name.
        EXPECT_TRUE(code->imageDeclarationRequests().contains(image.get()));
    }
}
