/*
 * Builds the source text that creates a font at a given size in Objective-C or Swift, for macOS or
 * iOS. The usage expression first asks the visitor for the size text, which may replace a number
 * with a platform constant, and then branches on named or system font. For a system font, a table
 * decides whether a weight can be written. If it cannot, or the target's lowest system version is
 * too old, the code uses a class method that needs no weight, with a warning where the requested
 * look is lost. The functions keep no changing state; warnings go to the code object passed in.
 */
#include "codegen/targets/DLCodeTargetFont.h"

#include "codegen/DLCodeProcedural.h"
#include "codegen/DLCodeProceduralVisitors.h"
#include "codegen/targets/DLCodeIOSObjectiveC.h"
#include "codegen/targets/DLCodeIOSSwift.h"
#include "codegen/targets/DLCodeOSXObjectiveC.h"
#include "codegen/targets/DLCodeOSXSwift.h"
#include "model/library/DLFont.h"

namespace codegen {

namespace {

// One macOS size with its three spellings. Swift 3 calls the class methods with parentheses where
// Swift 4 reads properties, so the two need separate columns.
struct SymbolicSize {
    double size;
    const char* objectiveC;
    const char* swift4;
    const char* swift3;
};

// Whether the target's lowest system version has the weighted system fonts
// (macOS 10.11, iOS 8.2).
bool hasWeightedSystemFonts(const DLCodeProcedural& code, const FontSyntax& syntax)
{
    // The version accessor is reached through the concrete target classes, so the target has to be
    // found by casting. A code object that is none of them counts as too old, which leads to the
    // constructors without a weight.
    if (syntax.iOS) {
        if (const auto* c = dynamic_cast<const DLCodeIOSObjectiveC*>(&code))
            return c->iosVersion() >= 82;
        if (const auto* c = dynamic_cast<const DLCodeIOSSwift*>(&code))
            return c->iosVersion() >= 82;
        return false;
    }
    if (const auto* c = dynamic_cast<const DLCodeOSXObjectiveC*>(&code))
        return c->osxVersion() >= 110;
    if (const auto* c = dynamic_cast<const DLCodeOSXSwift*>(&code))
        return c->osxVersion() >= 110;
    return false;
}

bool isSwift4OrLater(const DLCodeProcedural& code)
{
    // The cast gives null for an Objective-C target, and the answer is then false.
    const auto* swift = dynamic_cast<const DLCodeSwift*>(&code);
    return swift && swift->isSwift4OrLater();
}

// The weight of a weighted system font, or null.
const char* weightOf(const QString& systemName, bool iOS)
{
    struct Entry {
        const char* name;
        const char* macOS;
        const char* iOS;
    };
    // A null cell means that the platform gets no weight for this name. The caller then treats the
    // font like one missing from the table: semibold on iOS and bold on macOS become
    // boldSystemFont, without a version check or a warning.
    static const Entry table[] = {
        {"ultraLightSystemFont", "UltraLight", "UltraLight"},
        {"thinSystemFont", "Thin", "Thin"},
        {"lightSystemFont", "Light", "Light"},
        {"mediumSystemFont", "Medium", "Medium"},
        {"semiboldSystemFont", "Semibold", nullptr},
        {"boldSystemFont", nullptr, "Bold"},
        {"heavySystemFont", "Heavy", "Heavy"},
        {"blackSystemFont", "Black", "Black"},
    };
    for (const Entry& e : table)
        if (systemName == QLatin1String(e.name))
            return iOS ? e.iOS : e.macOS;
    return nullptr;
}

// The class method that makes the system font when no weight is written.
QString classConstructorOf(const QString& systemName, bool iOS)
{
    // The result is only the stem of the method name; the caller appends the size argument in the
    // syntax of the language. Weights lighter than semibold match no list here and end as
    // systemFont, so a thin font loses its weight while a heavy one at least stays bold.
    for (const char* bold : {"semiboldSystemFont", "boldSystemFont", "heavySystemFont", "blackSystemFont"})
        if (systemName == QLatin1String(bold))
            return QStringLiteral("boldSystemFont");
    if (systemName == QLatin1String("italicSystemFont"))
        return iOS ? systemName : QStringLiteral("systemFont");
    // These methods exist on NSFont but not on UIFont, so iOS gets the plain system font for them.
    for (const char* special : {"controlContentFont", "labelFont", "menuFont", "menuBarFont", "messageFont",
                                "paletteFont", "titleBarFont", "toolTipsFont"})
        if (systemName == QLatin1String(special))
            return iOS ? QStringLiteral("systemFont") : systemName;
    return QStringLiteral("systemFont");
}

} // namespace

const MacOSFontSizes& macOSFontSizes()
{
    // Built once on the first call and kept until the program ends, so callers may hold the
    // reference.
    static const MacOSFontSizes sizes;
    return sizes;
}

QString fontSizeString(const QString& sizeExpression, const DLFont& font, DLCodeProcedural& code,
                       const FontSyntax& syntax)
{
    // Constants are used only when the font belongs to the target's own system, 2 for iOS and 1
    // for macOS here. A font of the other system keeps its literal size.
    if (font.operatingSystem() != (syntax.iOS ? 2u : 1u))
        return sizeExpression;
    if (syntax.iOS) {
        static const std::pair<double, const char*> sizes[] = {
            {17, "labelFontSize"}, {18, "buttonFontSize"}, {12, "smallSystemFontSize"}, {14, "systemFontSize"}};
        for (const auto& [size, name] : sizes) {
            // Sizes are compared as text, so the number must be formatted just as the incoming
            // expression was: a plain integer such as 17 for Objective-C, the code object's own
            // float format for Swift. An expression that is not such a number, for example a
            // variable, matches nothing and passes through unchanged.
            const QString text = syntax.swift ? code.prettyFloat2(size) : QString::number(int(size));
            if (sizeExpression == text)
                return QStringLiteral("UIFont.") + QLatin1String(name);
        }
        return sizeExpression;
    }
    const MacOSFontSizes& m = macOSFontSizes();
    // The order matters because the first match wins. With the default metrics 13 is both the
    // system and the regular control size and gives systemFontSize, and 11 gives
    // smallSystemFontSize; of the control sizes only the mini one, 9, is reached.
    const SymbolicSize sizes[] = {
        {m.label, "NSFont.labelFontSize", "NSFont.labelFontSize", "NSFont.labelFontSize()"},
        {m.smallSystem, "NSFont.smallSystemFontSize", "NSFont.smallSystemFontSize", "NSFont.smallSystemFontSize()"},
        {m.system, "NSFont.systemFontSize", "NSFont.systemFontSize", "NSFont.systemFontSize()"},
        {m.regularControl, "[NSFont systemFontSizeForControlSize: NSRegularControlSize]",
         "NSFont.systemFontSize(for: .regular)", "NSFont.systemFontSize(for: .regular)"},
        {m.smallControl, "[NSFont systemFontSizeForControlSize: NSSmallControlSize]",
         "NSFont.systemFontSize(for: .small)", "NSFont.systemFontSize(for: .small)"},
        {m.miniControl, "[NSFont systemFontSizeForControlSize: NSMiniControlSize]",
         "NSFont.systemFontSize(for: .mini)", "NSFont.systemFontSize(for: .mini)"},
    };
    for (const SymbolicSize& s : sizes) {
        if (sizeExpression != code.prettyFloat2(s.size))
            continue;
        if (!syntax.swift)
            return QLatin1String(s.objectiveC);
        return QLatin1String(isSwift4OrLater(code) ? s.swift4 : s.swift3);
    }
    return sizeExpression;
}

QString fontUsageExpression(DLCodeProcedural_Font& visitor, const QString& sizeExpression, const DLFont& font,
                            DLCodeProcedural& code, const FontSyntax& syntax)
{
    // Goes through the visitor rather than straight to fontSizeString, so an override of the size
    // method takes effect here too.
    const QString size = visitor.stringForSizeExpression(sizeExpression, font, code);
    const QString fontClass = syntax.iOS ? QStringLiteral("UIFont") : QStringLiteral("NSFont");
    if (!font.isSystemFont()) {
        // The name goes through the literal sanitiser: a quote or a
        // backslash in it cannot end the literal.
        const QString name = code.sanitizedStringExpressionForString(font.fontName());
        // The Swift initialiser that takes a name returns an optional, hence the exclamation mark
        // in the generated code. All arguments are filled in by one arg call, so a percent sign in
        // the font name is not taken for a placeholder.
        if (syntax.swift)
            return QStringLiteral("%1(name: %2, size: %3)!").arg(fontClass, name, size);
        return QStringLiteral("[%1 fontWithName: %2 size: %3]").arg(fontClass, name, size);
    }
    const QString systemName = font.systemName();
    if (const char* weight = weightOf(systemName, syntax.iOS)) {
        const QString w = QLatin1String(weight);
        if (hasWeightedSystemFonts(code, syntax)) {
            if (!syntax.swift)
                return QStringLiteral("[%1 systemFontOfSize: %2 weight: %1Weight%3]").arg(fontClass, size, w);
            // Swift 4 takes a member of the weight type, earlier Swift a global constant:
            // UltraLight becomes .ultraLight or NSFontWeightUltraLight.
            const QString argument = isSwift4OrLater(code)
                ? QLatin1Char('.') + w.left(1).toLower() + w.mid(1)
                : fontClass + QStringLiteral("Weight") + w;
            return QStringLiteral("%1.systemFont(ofSize: %2, weight: %3)").arg(fontClass, size, argument);
        }
        // Reached when the font has a weight but the target's lowest version cannot express it.
        // The warning does not stop generation; the code below still writes a font without the
        // weight.
        QString message;
        if (!syntax.iOS)
            message = QStringLiteral("%1 system font is supported since macOS 10.11").arg(w);
        else if (w == QLatin1String("Bold"))
            message = QStringLiteral("Bold system font is supported since iOS 8.2, use Semibold for older versions");
        else
            message = QStringLiteral("%1 system font is supported since iOS 8.2").arg(w);
        code.addWarningWithMessage(message, {}, true);
    } else if (!syntax.iOS && systemName == QLatin1String("italicSystemFont")) {
        code.addWarningWithMessage(QStringLiteral("Italic system font is not available on macOS"), {}, true);
    }
    const QString method = classConstructorOf(systemName, syntax.iOS);
    if (syntax.swift)
        return QStringLiteral("%1.%2(ofSize: %3)").arg(fontClass, method, size);
    return QStringLiteral("[%1 %2OfSize: %3]").arg(fontClass, method, size);
}

} // namespace codegen
