/*
 * Turns a library gradient into source text that declares, creates and releases it. The visitor
 * supplies colours and locations as two parallel lists, which are thinned for macOS before any
 * text is made from them. Swift declarations wrap the constructor expression, while the
 * Objective-C ones are put together in gradientDeclarations itself. Usage decides ownership: a
 * local gradient gets a variable and, where needed, a release, while in Objective-C any other is
 * assigned to an underscored name and not released here. Declaration and clean-up must therefore
 * agree on what counts as local.
 */
#include "codegen/targets/DLCodeTargetGradient.h"

#include "codegen/DLCodeProcedural.h"
#include "codegen/DLCodeProceduralVisitors.h"
#include "codegen/targets/DLCodeObjectiveC.h"
#include "model/library/DLGradient.h"
#include "codegen/targets/DLCodeTargetLines.h"

#include <cmath>

namespace codegen {

namespace {

using codegen::targetlines::lineOf;

// The tolerance applies only to dropping covered entries; the two-colour test compares exactly.
bool nearZero(double value)
{
    return std::abs(value) < 0.001;
}

// Parallel lists: a colour and the location at the same index form one stop.
struct Entries {
    QStringList colors;
    std::vector<double> locations;
};

// The colours and locations the target writes: macOS keeps only the
// entries it draws.
Entries entriesOf(DLCodeProcedural_Gradient& visitor, const std::shared_ptr<DLGradient>& gradient,
                  DLCodeProcedural& code, const GradientSyntax& syntax)
{
    Entries entries;
    visitor.getGradientColors(&entries.colors, &entries.locations, gradient, code);
    if (!syntax.iOS)
        keptGradientEntries(&entries.colors, &entries.locations);
    return entries;
}

// Two colours from exactly 0 to exactly 1: macOS's two-colour initialiser.
bool twoColorShortcut(const Entries& entries)
{
    // The short initialiser carries no locations, so stops at 0.2 and 0.8 must take the long form.
    // The size checks come first and make the front, back and at(0), at(1) accesses valid.
    return entries.colors.size() == 2 && entries.locations.size() == 2 && entries.locations.front() == 0 &&
           entries.locations.back() == 1;
}

QStringList locationTexts(const std::vector<double>& locations, DLCodeProcedural& code, bool atLeastOneZero)
{
    // The flag matters for the Objective-C initialiser with a variable argument list: it reads
    // each location as a floating-point value, so a literal without a decimal point would be
    // passed as an int and misread.
    QStringList texts;
    for (const double location : locations)
        texts << (atLeastOneZero ? code.prettyFloatWithAtLeastOneZeroAfterDot(location) : code.prettyFloat2(location));
    return texts;
}

bool isStyleClassItem(const DLGradient& gradient)
{
    return gradient.usage() == DLLibraryItem::UsageStyleClass;
}

} // namespace

void keptGradientEntries(QStringList* colors, std::vector<double>* locations)
{
    QStringList keptColors;
    std::vector<double> keptLocations;
    // Surplus entries of the longer list are dropped, and empty input leaves both lists empty.
    const size_t count = std::min(size_t(colors->size()), locations->size());
    for (size_t i = 0; i < count; ++i) {
        // An entry is dropped when its successor lies near 0, and the last one always stays.
        // Locations 0, 0, 1 lose the first entry, since the second is at 0, and become 0, 1 with
        // the second and third colours, which then fits the two-colour form. Results go into new
        // lists because the test looks ahead in the original ones.
        if (i + 1 == count || !nearZero((*locations)[i + 1])) {
            keptColors << colors->at(qsizetype(i));
            keptLocations.push_back((*locations)[i]);
        }
    }
    *colors = keptColors;
    *locations = keptLocations;
}

QString gradientExpression(DLCodeProcedural_Gradient& visitor, const std::shared_ptr<DLGradient>& gradient,
                           DLCodeProcedural& code, const GradientSyntax& syntax)
{
    const Entries entries = entriesOf(visitor, gradient, code, syntax);
    if (syntax.iOS) {
        // Core Graphics takes CGColor values, so each colour expression is converted. The
        // exclamation mark closing the constructor is there because the initialiser returns an
        // optional.
        QStringList colors;
        for (const QString& color : entries.colors)
            colors << color + QStringLiteral(".cgColor");
        return QStringLiteral("CGGradient(colorsSpace: nil, colors: [%1] as CFArray, locations: [%2])!")
            .arg(colors.join(QStringLiteral(", ")), locationTexts(entries.locations, code, false).join(QStringLiteral(", ")));
    }
    if (twoColorShortcut(entries))
        return QStringLiteral("NSGradient(starting: %1, ending: %2)!").arg(entries.colors.at(0), entries.colors.at(1));
    return QStringLiteral("NSGradient(colors: [%1], atLocations: [%2], colorSpace: NSColorSpace.sRGB)!")
        .arg(entries.colors.join(QStringLiteral(", ")),
             locationTexts(entries.locations, code, true).join(QStringLiteral(", ")));
}

QString gradientDeclarations(DLCodeProcedural_Gradient& visitor, const std::shared_ptr<DLGradient>& gradient,
                             DLCodeProcedural& code, const GradientSyntax& syntax)
{
    if (!gradient)
        return QString();
    const QString identifier = gradient->identifier();
    const bool styleClass = isStyleClassItem(*gradient);
    if (syntax.swift) {
        // The style class's cache declares its gradients itself.
        if (styleClass)
            return QString();
        return lineOf(code.declarationOfVariableWithIdentifier(identifier, QStringLiteral("let"),
                                                               gradientExpression(visitor, gradient, code, syntax)),
                      code);
    }
    // Only Objective-C gets this far. Unlike in Swift, style class gradients are written too, as
    // assignments to the underscored name.
    const bool local = gradient->usage() == DLLibraryItem::UsageLocal;
    const Entries entries = entriesOf(visitor, gradient, code, syntax);
    QString text;
    QString value;
    QString type;
    if (!syntax.iOS) {
        if (twoColorShortcut(entries)) {
            value = QStringLiteral("[[NSGradient alloc] initWithStartingColor: %1 endingColor: %2]")
                        .arg(entries.colors.at(0), entries.colors.at(1));
        } else {
            // Each colour and location on its own line, four blanks deeper.
            QString list;
            const QStringList locations = locationTexts(entries.locations, code, true);
            // Each pair ends with a comma and a blank, so the nil that ends the argument list can
            // follow directly, even after the last pair.
            for (qsizetype i = 0; i < entries.colors.size() && i < locations.size(); ++i)
                list += QStringLiteral("\n%1    %2, %3, ").arg(code.indentString(), entries.colors.at(i), locations.at(i));
            value = QStringLiteral("[[NSGradient alloc] initWithColorsAndLocations: %1nil]").arg(list);
        }
        type = code.pointerTypeFromType(QStringLiteral("NSGradient"));
    } else {
        // The array must be declared before the gradient, because the creation call names it. It
        // is written for gradients that are not local as well.
        const QString locationsName = identifier + QStringLiteral("Locations");
        text += lineOf(code.declarationOfOpenArrayVariableWithIdentifier(
                           locationsName, QStringLiteral("CGFloat"),
                           QStringLiteral("{%1}").arg(locationTexts(entries.locations, code, false).join(QStringLiteral(", ")))),
                       code);
        QStringList colors;
        for (const QString& color : entries.colors)
            colors << QStringLiteral("(id)%1.CGColor").arg(color);
        const auto* objectiveC = dynamic_cast<const DLCodeObjectiveC*>(&code);
        // Under automatic reference counting the cast from an Objective-C array to a Core
        // Foundation reference needs __bridge; without it the plain cast is written.
        const bool arc = objectiveC && objectiveC->usesAutomaticReferenceCounting();
        value = QStringLiteral("CGGradientCreateWithColors(NULL, (%1CFArrayRef)@[%2], %3)")
                    .arg(arc ? QStringLiteral("__bridge ") : QString(), colors.join(QStringLiteral(", ")), locationsName);
        type = QStringLiteral("CGGradientRef");
    }
    if (!local)
        text += lineOf(QStringLiteral("_%1 = %2;").arg(identifier, value), code);
    else
        text += lineOf(code.declarationOfVariableWithIdentifier(identifier, type, value), code);
    return text;
}

QString gradientCleanUp(const std::shared_ptr<DLGradient>& gradient, DLCodeProcedural& code,
                        const GradientSyntax& syntax)
{
    // Matches the local case of the declarations: only a variable declared there is released.
    // Swift manages both gradient types itself.
    if (syntax.swift || !gradient || gradient->usage() != DLLibraryItem::UsageLocal)
        return QString();
    // Automatic reference counting does not cover a CGGradientRef obtained from a Create function,
    // so this release is written in either memory mode, before the mode is looked at.
    if (syntax.iOS)
        return lineOf(QStringLiteral("CGGradientRelease(%1);").arg(gradient->identifier()), code);
    const auto* objectiveC = dynamic_cast<const DLCodeObjectiveC*>(&code);
    if (objectiveC && objectiveC->usesAutomaticReferenceCounting())
        return QString();
    // The NSGradient came from alloc, so with manual counting the generated code owns it and must
    // release it once.
    return lineOf(QStringLiteral("[%1 release];").arg(gradient->identifier()), code);
}

} // namespace codegen
