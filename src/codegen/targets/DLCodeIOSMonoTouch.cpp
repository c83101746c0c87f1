/*
 * Turns a canvas's drawing into C# source text for iOS, written against UIKit and Core Graphics.
 * The expression methods are small text builders: they take C# expressions as strings and return a
 * larger one, while the shared assembly of the drawing stays in DLCodeProcedural. Many of the
 * const methods still change the generator through mutableSelf or requestContext, because writing
 * a line can register an identifier or ask for a shared variable's declaration. areaPrefix and
 * areaSuffix bracket the generated method and have to run as a pair, since one indents and the
 * other dedents. Callers reach the class through the factory installed at the end, which goes
 * through codeForCanvas.
 */
#include "codegen/targets/DLCodeIOSMonoTouch.h"

#include "codegen/targets/DLCodeIOSMonoTouchVisitors.h"
#include "codegen/DLCodeWholeNumberTexts.h"
#include "foundation/StringAdditions.h"
#include "model/document/DLCanvas.h"
#include "model/graphics/DLFrame.h"
#include "model/library/DLSymbolParameter.h"
#include "model/library/DLLibraryItem.h"
#include "platform/Assert.h"
#include "platform/NumberFormat.h"

#include <algorithm>
#include <cmath>

DL_DEFINE_CLASS(DLCodeIOSMonoTouch)

std::shared_ptr<DLCodeIOSMonoTouch> DLCodeIOSMonoTouch::codeForCanvas(const std::shared_ptr<DLCanvas>& canvas,
                                                                      const Selection& selection,
                                                                      const std::shared_ptr<DLLibrary>& library,
                                                                      const QString& looksmithIdentifier,
                                                                      qint64 iosVersion)
{
    // Two-step construction: the object is made empty, then initWithCanvas fills it. The iOS
    // version is set last, so nothing that runs inside initWithCanvas can depend on it.
    auto code = std::make_shared<DLCodeIOSMonoTouch>();
    code->initWithCanvas(canvas, selection, library, looksmithIdentifier);
    code->setIosVersion(iosVersion);
    return code;
}

void DLCodeIOSMonoTouch::initWithCanvas(const std::shared_ptr<DLCanvas>& canvas, const Selection& selection,
                                        const std::shared_ptr<DLLibrary>& library,
                                        const QString& looksmithIdentifier)
{
    // The visitors are registered before the base initialisation, so they are in place for
    // whatever it does. This runs for each generator made and again from allIdentifierSuffixes, so
    // the registration has to tolerate being repeated.
    registerCodeVisitorsOfDLCodeIOSMonoTouch();
    DLCodeProcedural::initWithCanvas(canvas, selection, library, looksmithIdentifier);
}

QSet<QString> DLCodeIOSMonoTouch::allIdentifierSuffixes()
{
    // This is static and may be called before a generator exists, so it can't rely on
    // initWithCanvas having registered the visitors. The suffixes are then looked up under this
    // class's name, and "Targets" is added to whatever that gives.
    registerCodeVisitorsOfDLCodeIOSMonoTouch();
    QSet<QString> suffixes = {QStringLiteral("Targets")};
    return suffixes.unite(identifierSuffixesOfFamily(staticClassInfo().name()));
}

// Maps a library item's type number to the C# type used for method parameters. The numbers must
// stay in step with what DLLibraryItem::type() returns. An unlisted number yields a marker text
// instead of a type, so the problem shows up in the generated source rather than stopping
// generation.
QString DLCodeIOSMonoTouch::typeExpressionForVariableType(int type)
{
    switch (type) {
    case 2: return QStringLiteral("nfloat");
    case 3: return QStringLiteral("string");
    case 4: return QStringLiteral("bool");
    case 5: return QStringLiteral("UIColor");
    case 6: return QStringLiteral("CGGradient");
    case 7: return QStringLiteral("NSShadow");
    case 8: return QStringLiteral("UIImage");
    case 9: return QStringLiteral("CGPoint");
    case 10: return QStringLiteral("CGRect");
    case 11: return QStringLiteral("CGSize");
    default: return codegen::marker("typeExpressionMonoTouchCodeGenError");
    }
}

// Const for the callers' sake, yet it registers the identifier on this generator through
// mutableSelf. Calling it twice therefore isn't free of effects, even if the returned text is
// dropped.
QString DLCodeIOSMonoTouch::declare(const QString& identifier, const QString& value) const
{
    return mutableSelf().declarationOfVariableWithIdentifier(identifier, QStringLiteral("var"), value);
}

// ---------------------------------------------------------------- numbers

QString DLCodeIOSMonoTouch::numberStringWithAppendedFloatSuffixIfNeeded(const QString& number)
{
    // C# reads "0.5" as a double, which nfloat doesn't accept without a cast, so literals are
    // written as floats. Text with a dot only gains the suffix: "0.5" becomes "0.5f". Text without
    // one gains a fraction too: "12" becomes "12.0f". The input must not carry a suffix yet, or it
    // would get a second one; that is why the overrides below pass the base class's own text.
    return number + (number.contains(QLatin1Char('.')) ? QStringLiteral("f") : QStringLiteral(".0f"));
}

QString DLCodeIOSMonoTouch::prettyFloat1(double value) const
{
    return numberStringWithAppendedFloatSuffixIfNeeded(DLCodeProcedural::prettyFloat1(value));
}

QString DLCodeIOSMonoTouch::prettyFloat2(double value) const
{
    // Whole coordinates, the common case, are written "<n>.0f" from a table.
    static const DLCodeWholeNumberTexts<3> wholeNumbers(".0f");
    // find fills text only on a match: 12 gives "12.0f" straight away, the same text the slower
    // path would build. A value the table doesn't hold, such as 12.25, falls through to the base
    // formatting. The table is static, so it is built once and shared by all generators.
    if (QString text; wholeNumbers.find(value, &text))
        return text;
    return numberStringWithAppendedFloatSuffixIfNeeded(DLCodeProcedural::prettyFloat2(value));
}

QString DLCodeIOSMonoTouch::prettyFloat3(double value) const
{
    return numberStringWithAppendedFloatSuffixIfNeeded(DLCodeProcedural::prettyFloat3(value));
}

QString DLCodeIOSMonoTouch::prettyFloatWithAtLeastOneZeroAfterDot(double value) const
{
    return numberStringWithAppendedFloatSuffixIfNeeded(DLCodeProcedural::prettyFloatWithAtLeastOneZeroAfterDot(value));
}

QString DLCodeIOSMonoTouch::float5(double value) const
{
    return numberStringWithAppendedFloatSuffixIfNeeded(DLCodeProcedural::float5(value));
}

QString DLCodeIOSMonoTouch::fullPrettyFloat(double value) const
{
    return numberStringWithAppendedFloatSuffixIfNeeded(DLCodeProcedural::fullPrettyFloat(value));
}

QString DLCodeIOSMonoTouch::fullFloat(double value) const
{
    // The base's fullFloat reads fullPrettyFloat through the virtual call,
    // which here has its suffix already; the suffix is added once, to the
    // base's own text.
    return numberStringWithAppendedFloatSuffixIfNeeded(DLCodeProcedural::fullPrettyFloat(value));
}

// ---------------------------------------------------------------- expressions

QString DLCodeIOSMonoTouch::pointFromExpressionX(const QString& x, const QString& y) const
{
    return filledPattern("new CGPoint(%1, %2)", {&x, &y});
}

QString DLCodeIOSMonoTouch::sizeFromExpressionX(const QString& x, const QString& y) const
{
    return filledPattern("new CGSize(%1, %2)", {&x, &y});
}

QString DLCodeIOSMonoTouch::rectFromExpressionsX(const QString& x, const QString& y, const QString& width,
                                                 const QString& height) const
{
    return filledPattern("new CGRect(%1, %2, %3, %4)", {&x, &y, &width, &height});
}

QString DLCodeIOSMonoTouch::rectWithZeroOriginFromRectExpression(const QString& expression) const
{
    // Keeps only the size: "frame" becomes "new CGRect(new CGPoint(), frame.Size)", where the
    // parameterless CGPoint is the zero point.
    return QStringLiteral("new CGRect(new CGPoint(), %1)").arg(sizeRectAccessorFromExpression(expression));
}

QString DLCodeIOSMonoTouch::boundsFromExpression(const QString& expression) const
{
    // The expression must be a UIBezierPath, as CGPath is read from it. PathBoundingBox encloses
    // the curve itself and leaves out control points lying off it, so the box can be smaller than
    // CGPath's BoundingBox.
    return expression + QStringLiteral(".CGPath.PathBoundingBox");
}

QString DLCodeIOSMonoTouch::widthFromExpression(const QString& expression) const
{
    return expression + QStringLiteral(".Width");
}

QString DLCodeIOSMonoTouch::heightFromExpression(const QString& expression) const
{
    return expression + QStringLiteral(".Height");
}

QString DLCodeIOSMonoTouch::minXFromExpression(const QString& expression) const
{
    // The Get methods here and below are Core Graphics calls that allow for a rectangle with
    // negative width or height. The accessors further down, such as ".X", read the stored field as
    // it is, so the two kinds aren't interchangeable for such rectangles.
    return expression + QStringLiteral(".GetMinX()");
}

QString DLCodeIOSMonoTouch::minYFromExpression(const QString& expression) const
{
    return expression + QStringLiteral(".GetMinY()");
}

QString DLCodeIOSMonoTouch::maxXFromExpression(const QString& expression) const
{
    return expression + QStringLiteral(".GetMaxX()");
}

QString DLCodeIOSMonoTouch::maxYFromExpression(const QString& expression) const
{
    return expression + QStringLiteral(".GetMaxY()");
}

QString DLCodeIOSMonoTouch::midXFromExpression(const QString& expression) const
{
    return expression + QStringLiteral(".GetMidX()");
}

QString DLCodeIOSMonoTouch::midYFromExpression(const QString& expression) const
{
    return expression + QStringLiteral(".GetMidY()");
}

QString DLCodeIOSMonoTouch::maxFromExpression1(const QString& expression1, const QString& expression2) const
{
    // Both expressions go in through one arg call, which replaces the places in a single pass.
    // Chained calls would go wrong if the first expression itself contained text like "%2".
    return QStringLiteral("NMath.Max(%1, %2)").arg(expression1, expression2);
}

QString DLCodeIOSMonoTouch::minFromExpression1(const QString& expression1, const QString& expression2) const
{
    return QStringLiteral("NMath.Min(%1, %2)").arg(expression1, expression2);
}

QString DLCodeIOSMonoTouch::isFiniteFromExpression(const QString& expression) const
{
    // %1 stands twice, so the expression is written out twice and the generated code evaluates it
    // twice. It should be cheap and free of side effects.
    return QStringLiteral("!double.IsNaN(%1) && !double.IsInfinity(%1)").arg(expression);
}

QString DLCodeIOSMonoTouch::floorFromExpression(const QString& expression) const
{
    return QStringLiteral("NMath.Floor(%1)").arg(expression);
}

QString DLCodeIOSMonoTouch::ceilFromExpression(const QString& expression) const
{
    return QStringLiteral("NMath.Ceiling(%1)").arg(expression);
}

QString DLCodeIOSMonoTouch::rounded(const QString& expression, const QString& constant) const
{
    // The constant comes as this target writes numbers, a float literal:
    // read without its suffix it folds with the half like any number.
    QString number = constant.trimmed();
    if (number.endsWith(QLatin1Char('f')))
        number.chop(1);
    bool isNumber = false;
    const double value = platform::parseDouble(number, &isNumber);
    // A finite number goes to the shared helper, which can fold it with the half at generation
    // time. Anything else, including text that parses to infinity or NaN, has to be left for the
    // generated code to compute.
    if (isNumber && std::isfinite(value))
        return roundedWithFloorFunction(expression, number, QStringLiteral("NMath.Floor"));
    // nfloat takes no double without a cast: the half is a float too.
    return QStringLiteral("NMath.Floor(%1 - (%2) + 0.5f)").arg(expression, constant);
}

QString DLCodeIOSMonoTouch::widthRectAccessorFromExpression(const QString& expression) const
{
    return expression + QStringLiteral(".Width");
}

QString DLCodeIOSMonoTouch::heightRectAccessorFromExpression(const QString& expression) const
{
    return expression + QStringLiteral(".Height");
}

QString DLCodeIOSMonoTouch::xRectAccessorFromExpression(const QString& expression) const
{
    return expression + QStringLiteral(".X");
}

QString DLCodeIOSMonoTouch::yRectAccessorFromExpression(const QString& expression) const
{
    return expression + QStringLiteral(".Y");
}

QString DLCodeIOSMonoTouch::originRectAccessorFromExpression(const QString& expression) const
{
    return expression + QStringLiteral(".Location");
}

QString DLCodeIOSMonoTouch::sizeRectAccessorFromExpression(const QString& expression) const
{
    return expression + QStringLiteral(".Size");
}

QString DLCodeIOSMonoTouch::lengthStringAccessorFromExpression(const QString& expression) const
{
    return expression + QStringLiteral(".Length");
}

QString DLCodeIOSMonoTouch::sanitizedStringExpressionForString(const QString& string) const
{
    return foundation::sanitizedLiteralStringForCSharp(string);
}

QString DLCodeIOSMonoTouch::boolExpressionForBool(bool value) const
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

QString DLCodeIOSMonoTouch::commentWithContent(const QString& content) const
{
    // A // comment ends at the line break, so the content has to be brought to one line first;
    // otherwise its remaining lines would land in the generated source as code.
    return QStringLiteral("// ") + singleLineCommentText(content);
}

QString DLCodeIOSMonoTouch::warningWithMessage(const QString& message) const
{
    return QStringLiteral("//WARNING: ") + singleLineCommentText(message);
}

QString DLCodeIOSMonoTouch::styleClassHelper(const QString& name) const
{
    // The resizing and blending helpers are the style class's: a canvas's
    // own code, outside the class, names them through the class.
    if (isPartOfLooksmith() || looksmithIdentifier().isEmpty())
        return name;
    return looksmithMember(name);
}

QString DLCodeIOSMonoTouch::usageExpressionForResizingBehaviorStretch() const
{
    // The enumeration is nested in the style class: code outside the class
    // (a canvas's own code calling a symbol's drawing) names it through it.
    return styleClassHelper(QStringLiteral("ResizingBehavior")) + QStringLiteral(".Stretch");
}

// ---------------------------------------------------------------- graphics state and images

QString DLCodeIOSMonoTouch::saveGraphicsState() const
{
    // The returned text uses the variable context, so its declaration is requested along with it.
    // Without the request the generated method could refer to a name it never declares. The other
    // context calls below do the same.
    requestContext();
    return QStringLiteral("context.SaveState();");
}

QString DLCodeIOSMonoTouch::restoreGraphicsState() const
{
    requestContext();
    return QStringLiteral("context.RestoreState();");
}

QString DLCodeIOSMonoTouch::scaleContextByX(const QString& x, const QString& y) const
{
    requestContext();
    return QStringLiteral("context.ScaleCTM(%1, %2);").arg(x, y);
}

QString DLCodeIOSMonoTouch::translateContextByX(const QString& x, const QString& y) const
{
    requestContext();
    return QStringLiteral("context.TranslateCTM(%1, %2);").arg(x, y);
}

QString DLCodeIOSMonoTouch::codeForDrawingImage(const QString& image, const QString& rect) const
{
    // DrawImage takes the rectangle first, the reverse of this method's own parameter order, and
    // needs the CGImage behind the UIImage.
    return QStringLiteral("context.DrawImage(%1, %2.CGImage);").arg(rect, image);
}

QString DLCodeIOSMonoTouch::codeForWidthOfImage(const QString& image) const
{
    return image + QStringLiteral(".Size.Width");
}

QString DLCodeIOSMonoTouch::codeForHeightOfImage(const QString& image) const
{
    return image + QStringLiteral(".Size.Height");
}

QString DLCodeIOSMonoTouch::codeForPathAddClip(const QString& path) const
{
    return path + QStringLiteral(".AddClip();");
}

// ---------------------------------------------------------------- declarations

QString DLCodeIOSMonoTouch::declarationOfVariableWithIdentifier(const QString& identifier, const QString& type,
                                                                const QString& arraySuffix,
                                                                const QString& valueExpression, bool helper)
{
    // The name is recorded on both paths before any text is returned; the flag only chooses
    // between helper names and ordinary ones.
    if (helper)
        registerHelperIdentifier(identifier);
    else
        registerIdentifier(identifier);
    // C# needs an initial value to infer a var's type. Without a value the explicit type is
    // written, as in "CGRect box;". With one the type argument goes unused, as in "var box =
    // value;".
    if (valueExpression.isEmpty())
        return filledPattern("%1 %2%3;", {&type, &identifier, &arraySuffix});
    return filledPattern("var %1%2 = %3;", {&identifier, &arraySuffix, &valueExpression});
}

QString DLCodeIOSMonoTouch::declarationOfCGColorSpace() const
{
    return declare(QStringLiteral("colorSpace"), QStringLiteral("CGColorSpace.CreateDeviceRGB()"));
}

QString DLCodeIOSMonoTouch::declarationOfCGContext() const
{
    return declare(QStringLiteral("context"), QStringLiteral("UIGraphics.GetCurrentContext()"));
}

QString DLCodeIOSMonoTouch::declarationOfCGAffineTransform() const
{
    requestContext();
    return declare(QStringLiteral("affineTransform"), QStringLiteral("context.GetCTM()"));
}

QString DLCodeIOSMonoTouch::declarationOfUserSpaceOffset() const
{
    requestContext();
    // Maps the point (0, 0) to user space, so the generated variable holds the offset between the
    // two coordinate systems as a CGPoint.
    return declare(QStringLiteral("userSpaceOffset"),
                   QStringLiteral("context.ConvertPointToUserSpace(%1)")
                       .arg(pointFromExpressionX(QStringLiteral("0"), QStringLiteral("0"))));
}

QString DLCodeIOSMonoTouch::declarationOfIsRetinaConstant() const
{
    // Tests for any scale above 1, so screens at 2x and at 3x both count.
    return declare(QStringLiteral("isRetina"), QStringLiteral("UIScreen.MainScreen.Scale > 1"));
}

QString DLCodeIOSMonoTouch::declarationOfMissingColor() const
{
    return declare(QStringLiteral("missingColor"), QStringLiteral("UIColor.Red"));
}

QString DLCodeIOSMonoTouch::declarationOfMissingGradient() const
{
    // The initialiser below names colorSpace, so that variable has to be declared as well.
    mutableSelf().requestCGColorSpace();
    return declare(QStringLiteral("missingGradient"),
                   QStringLiteral("new CGGradient(colorSpace, new CGColor[] { UIColor.Black.CGColor, "
                                  "UIColor.Red.CGColor })"));
}

QString DLCodeIOSMonoTouch::declarationOfMissingShadow() const
{
    return declare(QStringLiteral("missingShadow"),
                   QStringLiteral("new NSShadow { ShadowColor = UIColor.Red, ShadowOffset = %1, ShadowBlurRadius = 10 }")
                       .arg(sizeFromExpressionX(QStringLiteral("5.0f"), QStringLiteral("5.0f"))));
}

QString DLCodeIOSMonoTouch::declarationOfMissingImage() const
{
    return declare(QStringLiteral("missingImage"), QStringLiteral("UIImage.FromBundle(\"missingImage\")"));
}

// ---------------------------------------------------------------- the drawing method

QString DLCodeIOSMonoTouch::declarations()
{
    // Asked for before the base starts writing the declarations. declarationOfMissingGradient
    // makes the same request, but only while its own line is being built, when the color space's
    // declaration ought to come ahead of it.
    if (needsMissingGradient())
        requestCGColorSpace();
    return DLCodeProcedural::declarations();
}

bool DLCodeIOSMonoTouch::shouldGenerateMethod() const
{
    // One reason is enough: parameters, functions for global variables, or the setting that forces
    // a method. With none of them areaPrefix and areaSuffix return empty text, and the drawing
    // code stands without a method around it.
    return !parameters().empty() || !globalVariableFunctions().empty() || alwaysShouldGenerateMethod();
}

// Builds the header without its braces, registering the method and parameter names on the way.
// first tracks whether the method name and opening parenthesis are still to be written: whichever
// part comes first writes them, and later parameters add ", type name". With a frame called box
// and a color called tint, the result is "public static void DrawIcon(CGRect box, UIColor tint)".
// The unnamed parameter is ignored.
QString DLCodeIOSMonoTouch::drawingMethodHeaderWithPrefix(const QString& prefix, const QString& type,
                                                          bool classMethod, const QString&, bool forImage)
{
    const QString modifier = classMethod ? QStringLiteral("public static") : QStringLiteral("private");
    if (parameters().empty() && !shouldGenerateResizingMethod()) {
        registerIdentifier(prefix);
        return QStringLiteral("%1 %2 %3()").arg(modifier, type, prefix);
    }
    QString text = QStringLiteral("%1 %2 ").arg(modifier, type);
    bool first = true;
    // The target frame and the resizing behavior lead the list, ahead of the canvas's own
    // parameters. An image method leaves them out even when the canvas resizes. The infrastructure
    // is requested here because the header now names the ResizingBehavior type.
    if (!forImage && shouldGenerateResizingMethod()) {
        registerIdentifier(resizingFrameIdentifier());
        registerIdentifier(resizingIdentifier());
        registerIdentifier(prefix);
        registerHelperIdentifier(QStringLiteral("resizing"));
        requestResizingInfrastructure();
        text += QStringLiteral("%1(CGRect %2, %3 %4")
                    .arg(prefix, resizingFrameIdentifier(), styleClassHelper(QStringLiteral("ResizingBehavior")),
                         resizingIdentifier());
        first = false;
    }
    const QString symbolFrame = symbolFrameParameterIdentifier();
    for (const platform::ObjectPtr& parameter : parameters()) {
        QString name;
        QString parameterType;
        if (const auto frame = std::dynamic_pointer_cast<DLFrame>(parameter)) {
            name = frame->identifier();
            parameterType = rectType();
            // An image's caller gives a size rather than a position, so the symbol's frame turns
            // from a CGRect into a size called imageSize. The test for an empty name stops a frame
            // without an identifier from matching when the canvas has no symbol frame.
            if (forImage && !symbolFrame.isEmpty() && name == symbolFrame) {
                name = QStringLiteral("imageSize");
                parameterType = sizeType();
            }
        } else if (const auto item = std::dynamic_pointer_cast<DLLibraryItem>(parameter)) {
            name = item->identifier();
            parameterType = typeExpressionForVariableType(item->type());
        } else {
            // A parameter that is neither a frame nor a library item has no C# type here. It is
            // skipped before it registers a name or clears first, so no stray comma is left
            // behind.
            continue;
        }
        registerIdentifier(name);
        if (first) {
            registerIdentifier(prefix);
            text += QStringLiteral("%1(%2 %3").arg(prefix, parameterType, name);
            first = false;
        } else {
            text += QStringLiteral(", %1 %2").arg(parameterType, name);
        }
    }
    // An image method without parameters has no list of its own; the
    // style class does not ask for one, but the header stays well formed.
    if (first)
        text += prefix + QLatin1Char('(');
    return text + QLatin1Char(')');
}

// Empty text means there is no symbol frame, either because the generator has no canvas or because
// the canvas names none.
QString DLCodeIOSMonoTouch::symbolFrameParameterIdentifier() const
{
    if (!canvas())
        return QString();
    const auto frame = canvas()->symbolFrameParameter();
    return frame ? frame->identifier() : QString();
}

QString DLCodeIOSMonoTouch::areaPrefix() const
{
    if (!shouldGenerateMethod())
        return QString();
    // Building the header registers identifiers and the indent changes state, so this const method
    // works on the mutable generator.
    DLCodeIOSMonoTouch& self = mutableSelf();
    // A canvas named "icon" gives "DrawIcon"; without a canvas the method is just "Draw".
    const QString name = QStringLiteral("Draw")
        + foundation::stringWithCapitalizedFirstChar(canvas() ? canvas()->identifier() : QString());
    const QString header =
        self.drawingMethodHeaderWithPrefix(name, QStringLiteral("void"), shouldGenerateClassMethod(), QString(), false);
    const QString text = indentString() + header + QLatin1Char('\n') + indentString() + QStringLiteral("{\n");
    // Indented only after the header and brace are composed, so both stay at the outer level and
    // what follows goes one step deeper.
    self.indent();
    return text;
}

QString DLCodeIOSMonoTouch::areaSuffix() const
{
    // Must give the same answer as it did in areaPrefix, or the indent and the braces no longer
    // balance.
    if (!shouldGenerateMethod())
        return QString();
    // Dedented before indentString is read, which lines the closing brace up with the opening one.
    mutableSelf().dedent();
    return indentString() + QStringLiteral("}\n");
}

QString DLCodeIOSMonoTouch::resizingPrefix() const
{
    // The base supplies the canvas rectangle's text, and the lambda wraps it in the helper call
    // that fits it to the target, in the order behavior, source, target:
    // "ResizingBehaviorApply(resizing, canvasRect, frame)".
    return mutableSelf().resizingPreambleWithResizedFrame([this](const QString& canvasRect) {
        return QStringLiteral("%1(%2, %3, %4)")
            .arg(styleClassHelper(QStringLiteral("ResizingBehaviorApply")), resizingIdentifier(), canvasRect,
                 resizingFrameIdentifier());
    });
}

QString DLCodeIOSMonoTouch::resizingSuffix() const
{
    // Depends on the same condition that adds the resizing parameters to the header. Without a
    // resizing method nothing is restored.
    return shouldGenerateResizingMethod() ? restoreGraphicsState() : QString();
}

QString DLCodeIOSMonoTouch::codeForCallingMethodOnTarget(const QString& target, const QString& prefix,
                                                         const QStringList& parameterNames,
                                                         const QStringList& parameterExpressions)
{
    // The names are used only for this count check; C# arguments are passed by position, so their
    // order must match the called method's header.
    DL_SOFT_ASSERT(parameterNames.size() == parameterExpressions.size(),
                   QStringLiteral("Parameter names should have matching number of parameter expressions"));
    const QString method = foundation::stringWithCapitalizedFirstChar(prefix);
    registerIdentifier(method);
    // If the lists differ in length, the shorter one decides: with two names and three
    // expressions, the third expression is dropped.
    const qsizetype count = std::min(parameterNames.size(), parameterExpressions.size());
    const QStringList arguments = parameterExpressions.mid(0, count);
    QString text = indentString();
    // An empty target gives an unqualified call. With target "Kit", prefix "drawIcon" and
    // expressions a and b, the line reads "Kit.DrawIcon(a, b);".
    if (!target.isEmpty())
        text += target + QLatin1Char('.');
    return text + method + QLatin1Char('(') + arguments.join(QStringLiteral(", ")) + QStringLiteral(");\n");
}

// ---------------------------------------------------------------- factory

void installIOSMonoTouchTargetFactory(DLCodeTargetFactories& factories)
{
    factories.iosMonoTouch = [](const auto& canvas, const auto& selection, const auto& library,
                                const QString& looksmithIdentifier, qint64 iosVersion) {
        // The explicit conversion makes the lambda return the base pointer type rather than one to
        // this class, so users of the factories see only DLCode.
        return std::shared_ptr<DLCode>(
            DLCodeIOSMonoTouch::codeForCanvas(canvas, selection, library, looksmithIdentifier, iosVersion));
    };
}
