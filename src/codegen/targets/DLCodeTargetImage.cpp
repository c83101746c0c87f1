/*
 * Writes the source text that loads a library image by file name: one function gives the loading
 * expression, the other wraps it in an indented declaration line. Both give an empty string for a
 * null image, and the line is left out too when the generator returns no statement.
 */
#include "codegen/targets/DLCodeTargetImage.h"

#include "codegen/DLCodeProcedural.h"
#include "codegen/DLCodeProceduralVisitors.h"
#include "codegen/targets/DLCodeSwift.h"
#include "model/library/DLImage.h"

namespace codegen {

QString imageExpression(const std::shared_ptr<DLImage>& image, DLCodeProcedural& code, const ImageSyntax& syntax)
{
    if (!image)
        return QString();
    // The file name goes through the literal sanitiser: a quote or a
    // backslash in an identifier cannot end the literal.
    const QString name = code.sanitizedStringExpressionForString(image->identifier() + QLatin1Char('.') +
                                                                 image->extension());
    // Identifier "logo" with extension "png" on iOS gives [UIImage imageNamed: ...] around the
    // literal for "logo.png".
    if (!syntax.swift)
        return QStringLiteral("[%1 imageNamed: %2]").arg(syntax.iOS ? QStringLiteral("UIImage") : QStringLiteral("NSImage"), name);
    if (syntax.iOS)
        return QStringLiteral("UIImage(named: %1)!").arg(name);
    const auto* swift = dynamic_cast<const DLCodeSwift*>(&code);
    // In Swift 4 the macOS initialiser takes an NSImage.Name, not a plain string. A generator that
    // is not a DLCodeSwift fails the cast and gets the plain form.
    if (swift && swift->isSwift4OrLater())
        return QStringLiteral("NSImage(named: NSImage.Name(%1))!").arg(name);
    return QStringLiteral("NSImage(named: %1)!").arg(name);
}

QString imageDeclaration(const std::shared_ptr<DLImage>& image, DLCodeProcedural& code, const ImageSyntax& syntax)
{
    if (!image)
        return QString();
    const QString type = syntax.swift
        ? QStringLiteral("let")
        : code.pointerTypeFromType(syntax.iOS ? QStringLiteral("UIImage") : QStringLiteral("NSImage"));
    const QString statement =
        code.declarationOfVariableWithIdentifier(image->identifier(), type, imageExpression(image, code, syntax));
    return statement.isEmpty() ? QString() : code.indentString() + statement + QLatin1Char('\n');
}

} // namespace codegen
