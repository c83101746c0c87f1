#include "codegen/targets/DLCodeTargetColors.h"

#include "codegen/DLCodeProcedural.h"
#include "codegen/DLCodeProceduralLibraryVisitors.h"
#include "codegen/DLCodeProceduralVisitors.h"
#include "model/library/DLColor.h"
#include "model/library/DLVariable.h"

namespace codegen {

QString colorUsageExpression(DLCodeProcedural_Color& visitor, const std::shared_ptr<DLColor>& color,
                             const DLVariable* variable, DLCodeProcedural& code, const ColorSyntax& syntax)
{
    if (variable) {
        return visitorOf<DLCodeProcedural_Variable>(*variable, code).usageExpressionOfVariable(*variable, code);
    }
    if (!color) {
        code.requestMissingColor();
        return QStringLiteral("missingColor");
    }
    const QString className = QLatin1String(syntax.className);
    if (const auto system = visitor.systemColorMostCompatibleWithColor(color, syntax.operatingSystem, code)) {
        QString name = system->identifier();
        // Swift drops the "Color" every system colour's name ends with.
        if (syntax.swift && name.endsWith(QLatin1String("Color")))
            name.chop(5);
        return className + QLatin1Char('.') + name;
    }
    code.setColorNeedsDeclaration(*color);
    if (color->usage() == DLLibraryItem::UsageStyleClass)
        return code.looksmithIdentifier() + QLatin1Char('.') + color->identifier();
    return color->identifier();
}

QString colorLiteral(const platform::Color& color, DLCodeProcedural& code, const ColorSyntax& syntax)
{
    const auto number = [&](double value) {
        return syntax.swift && syntax.iOS ? code.alwaysFloat3(value) : code.prettyFloat3(value);
    };
    // RGB and grey colours are written as stored; others (CMYK, patterns)
    // in sRGB, the space the targets' component constructors assume.
    const bool stored = color.numberOfComponents() <= 4 && !color.isPattern();
    const platform::RGBA converted = stored ? platform::RGBA{} : color.srgbComponents();
    const QString r = number(stored ? color.redComponent() : converted.red),
                  g = number(stored ? color.greenComponent() : converted.green),
                  b = number(stored ? color.blueComponent() : converted.blue),
                  a = number(color.alphaComponent());
    if (syntax.swift)
        return QStringLiteral("%1(red: %2, green: %3, blue: %4, alpha: %5)")
            .arg(QLatin1String(syntax.className), r, g, b, a);
    return QStringLiteral("[%1 colorWithRed: %2 green: %3 blue: %4 alpha: %5]")
        .arg(QLatin1String(syntax.className), r, g, b, a);
}

} // namespace codegen
