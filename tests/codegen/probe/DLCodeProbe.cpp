/*
 * Produces one C source text from a canvas. The small hooks each return a fragment, either a bare
 * expression or a finished statement, for the base class generator to put together. generate()
 * runs that base pass for the canvas itself, then gives each canvas reached through symbols a
 * nested DLCodeProbe, and finally joins global functions, provider functions and the drawing
 * function into one resource. The nested generators share the outermost one's list of global
 * functions, so they have to run while that list exists.
 */
#include "DLCodeProbe.h"

#include "model/document/DLCanvas.h"
#include "codegen/DLCodeProceduralVariable.h"
#include "codegen/DLCodeProceduralVisitors.h"
#include "foundation/StringAdditions.h"
#include "model/graphics/DLFrame.h"
#include "model/graphics/DLSymbol.h"
#include "model/library/DLColor.h"
#include "model/library/DLGradient.h"
#include "model/library/DLImage.h"
#include "model/library/DLShadow.h"
#include "model/library/DLSymbolParameter.h"
#include "model/library/DLVariable.h"

#include <QSet>

DL_DEFINE_CLASS(DLCodeProbe)

namespace {

// The result is an expression without a semicolon, so calls can be nested as arguments; hooks that
// stand for statements add the semicolon themselves. DLPointMake with x and 2 becomes
// DLPointMake(x, 2), and an empty list still gives a pair of parentheses.
QString call(const char* function, std::initializer_list<QString> arguments)
{
    return QLatin1String(function) + QLatin1Char('(') + QStringList(arguments).join(QStringLiteral(", "))
        + QLatin1Char(')');
}

} // namespace

void DLCodeProbe::initWithCanvas(const std::shared_ptr<DLCanvas>& canvas, const Selection& selection,
                                 const std::shared_ptr<DLLibrary>& library, const QString& looksmithIdentifier)
{
    // Runs ahead of the base initializer, so the probe's visitors are registered before the base
    // is given the canvas. A nested provider generator comes through here too, which repeats the
    // registration.
    registerProbeCodeVisitors();
    DLCodeProcedural::initWithCanvas(canvas, selection, library, looksmithIdentifier);
}

QString DLCodeProbe::pointFromExpressionX(const QString& x, const QString& y) const
{
    return call("DLPointMake", {x, y});
}

QString DLCodeProbe::sizeFromExpressionX(const QString& x, const QString& y) const
{
    return call("DLSizeMake", {x, y});
}

QString DLCodeProbe::rectFromExpressionsX(const QString& x, const QString& y, const QString& width,
                                          const QString& height) const
{
    return call("DLRectMake", {x, y, width, height});
}

QString DLCodeProbe::boundsFromExpression(const QString& e) const
{
    return call("DLPathGetBounds", {e});
}

QString DLCodeProbe::widthFromExpression(const QString& e) const
{
    return call("DLRectGetWidth", {e});
}

QString DLCodeProbe::heightFromExpression(const QString& e) const
{
    return call("DLRectGetHeight", {e});
}

QString DLCodeProbe::minXFromExpression(const QString& e) const
{
    return call("DLRectGetMinX", {e});
}

QString DLCodeProbe::minYFromExpression(const QString& e) const
{
    return call("DLRectGetMinY", {e});
}

QString DLCodeProbe::maxXFromExpression(const QString& e) const
{
    return call("DLRectGetMaxX", {e});
}

QString DLCodeProbe::maxYFromExpression(const QString& e) const
{
    return call("DLRectGetMaxY", {e});
}

QString DLCodeProbe::midXFromExpression(const QString& e) const
{
    return call("DLRectGetMidX", {e});
}

QString DLCodeProbe::midYFromExpression(const QString& e) const
{
    return call("DLRectGetMidY", {e});
}

// fmax and fmin take C doubles, the type that floatType() names, so integer operands are converted
// on the way in.
QString DLCodeProbe::maxFromExpression1(const QString& a, const QString& b) const
{
    return call("fmax", {a, b});
}

QString DLCodeProbe::minFromExpression1(const QString& a, const QString& b) const
{
    return call("fmin", {a, b});
}

QString DLCodeProbe::floorFromExpression(const QString& e) const
{
    return call("floor", {e});
}

QString DLCodeProbe::ceilFromExpression(const QString& e) const
{
    return call("ceil", {e});
}

// Rounds to the nearest whole number after taking the constant off, with halves going up: 2.5 and
// a constant of 0 give floor(3.0) = 3, while -2.5 gives floor(-2.0) = -2. Both operands need their
// parentheses: a constant of a - b would otherwise have its second sign reversed. The constant is
// not added back.
QString DLCodeProbe::rounded(const QString& e, const QString& constant) const
{
    return QStringLiteral("(floor((%1) - (%2) + 0.5))").arg(e, constant);
}

QString DLCodeProbe::sanitizedStringExpressionForString(const QString& string) const
{
    // A C literal of the UTF-8 bytes: quotes, backslashes and question marks
    // (trigraphs) escaped, everything outside printable ASCII as octal.
    QString literal = QStringLiteral("\"");
    for (const char c : string.toUtf8()) {
        // Plain char may be signed. Without the cast a byte such as 0xC3 would be negative and
        // widen to a huge number in the octal branch.
        const auto byte = static_cast<unsigned char>(c);
        if (byte == '"' || byte == '\\' || byte == '?') {
            literal += QLatin1Char('\\');
            literal += QLatin1Char(char(byte));
        } else if (byte >= 0x20 && byte < 0x7f) {
            literal += QLatin1Char(char(byte));
        } else {
            // Padded to three digits because a C octal escape ends after three: byte 7 followed by
            // the character 1 is written \0071 and still reads as two characters. The two UTF-8
            // bytes of é come out as \303\251.
            literal += QStringLiteral("\\%1").arg(uint(byte), 3, 8, QLatin1Char('0'));
        }
    }
    return literal + QLatin1Char('"');
}

QString DLCodeProbe::boolExpressionForBool(bool value) const
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// The accessors append to e without parentheses, and member access binds only to the last operand.
// So e has to be a name or a call: frame gives frame.size.width, but a sum would be read wrongly.
QString DLCodeProbe::widthRectAccessorFromExpression(const QString& e) const
{
    return e + QStringLiteral(".size.width");
}

QString DLCodeProbe::heightRectAccessorFromExpression(const QString& e) const
{
    return e + QStringLiteral(".size.height");
}

QString DLCodeProbe::xRectAccessorFromExpression(const QString& e) const
{
    return e + QStringLiteral(".origin.x");
}

QString DLCodeProbe::yRectAccessorFromExpression(const QString& e) const
{
    return e + QStringLiteral(".origin.y");
}

QString DLCodeProbe::originRectAccessorFromExpression(const QString& e) const
{
    return e + QStringLiteral(".origin");
}

QString DLCodeProbe::sizeRectAccessorFromExpression(const QString& e) const
{
    return e + QStringLiteral(".size");
}

// strlen returns an unsigned size, so the cast keeps a later subtraction from wrapping below zero.
// The count is of UTF-8 bytes, which makes it 2 for é.
QString DLCodeProbe::lengthStringAccessorFromExpression(const QString& e) const
{
    return QStringLiteral("(double)strlen(%1)").arg(e);
}

// Names the variable that declarationOfCGContext() declares, so whoever emits this must also have
// asked for the context. Neither indentation nor a newline is included.
QString DLCodeProbe::saveGraphicsState() const
{
    return QStringLiteral("DLSaveGState(context);");
}

QString DLCodeProbe::restoreGraphicsState() const
{
    return QStringLiteral("DLRestoreGState(context);");
}

QString DLCodeProbe::scaleContextByX(const QString& x, const QString& y) const
{
    return call("DLScaleCTM", {QStringLiteral("context"), x, y}) + QLatin1Char(';');
}

QString DLCodeProbe::translateContextByX(const QString& x, const QString& y) const
{
    return call("DLTranslateCTM", {QStringLiteral("context"), x, y}) + QLatin1Char(';');
}

QString DLCodeProbe::codeForDrawingImage(const QString& image, const QString& rect) const
{
    return call("DLImageDrawInRect", {image, rect}) + QLatin1Char(';');
}

QString DLCodeProbe::codeForWidthOfImage(const QString& image) const
{
    return call("DLImageGetWidth", {image});
}

QString DLCodeProbe::codeForHeightOfImage(const QString& image) const
{
    return call("DLImageGetHeight", {image});
}

QString DLCodeProbe::codeForPathAddClip(const QString& path) const
{
    return call("DLPathAddClip", {path}) + QLatin1Char(';');
}

QString DLCodeProbe::declarationOfMissingColor() const
{
    return QStringLiteral("DLColor* missingColor = DLMissingColor();");
}

// The variable name is shared with cleanUpOfMissingGradient(), which releases it; rename both
// together. The same holds for the missing shadow and the colour space.
QString DLCodeProbe::declarationOfMissingGradient() const
{
    return QStringLiteral("DLGradient* missingGradient = DLMissingGradient();");
}

QString DLCodeProbe::declarationOfMissingShadow() const
{
    return QStringLiteral("DLShadow* missingShadow = DLMissingShadow();");
}

QString DLCodeProbe::declarationOfMissingImage() const
{
    return QStringLiteral("DLImage* missingImage = DLMissingImage();");
}

QString DLCodeProbe::declarationOfIsRetinaConstant() const
{
    return QStringLiteral("const bool isRetina = DLIsRetina();");
}

QString DLCodeProbe::declarationOfCGColorSpace() const
{
    return QStringLiteral("DLColorSpace* colorSpace = DLColorSpaceCreateDeviceRGB();");
}

QString DLCodeProbe::declarationOfCGContext() const
{
    return QStringLiteral("DLContext* context = DLCurrentContext();");
}

QString DLCodeProbe::declarationOfCGAffineTransform() const
{
    return QStringLiteral("DLAffineTransform transform = DLAffineTransformIdentity();");
}

// Reads context, so it only compiles below the context's declaration.
QString DLCodeProbe::declarationOfUserSpaceOffset() const
{
    return QStringLiteral("DLSize userSpaceOffset = DLUserSpaceOffset(context);");
}

QString DLCodeProbe::cleanUpOfMissingGradient() const
{
    return indentString() + QStringLiteral("DLGradientRelease(missingGradient);\n");
}

QString DLCodeProbe::cleanUpOfMissingShadow() const
{
    return indentString() + QStringLiteral("DLShadowRelease(missingShadow);\n");
}

QString DLCodeProbe::CGColorSpaceCleanup() const
{
    return indentString() + QStringLiteral("DLColorSpaceRelease(colorSpace);\n");
}

// The content has to stay on one line: text after a newline would land in the output as C code.
// The same goes for warningWithMessage().
QString DLCodeProbe::commentWithContent(const QString& content) const
{
    return QStringLiteral("// ") + content;
}

QString DLCodeProbe::warningWithMessage(const QString& message) const
{
    return QStringLiteral("//WARNING: ") + message;
}

QString DLCodeProbe::usageExpressionForResizingBehaviorStretch() const
{
    return QStringLiteral("DLResizingBehaviorStretch");
}

namespace {

// The provider canvases the canvas's symbols draw, each after the ones its
// own symbols draw; a provider that (through others) draws itself is left
// out where it would recurse.
void collectProviders(const std::shared_ptr<DLCanvas>& canvas, QSet<const DLCanvas*>& entered,
                      QSet<const DLCanvas*>& done, std::vector<std::shared_ptr<DLCanvas>>& ordered)
{
    // entered holds the canvases on the current recursion path, done those already placed in
    // ordered. If A draws B and C, and both draw D, the order becomes D, B, C, A.
    entered.insert(canvas.get());
    for (const auto& graphic : canvas->allNonHiddenGraphics()) {
        const auto symbol = std::dynamic_pointer_cast<DLSymbol>(graphic);
        const auto provider = symbol ? symbol->symbolProvider() : nullptr;
        // The test on entered breaks cycles, the one on done keeps a shared provider from being
        // listed twice. Graphics that are no symbols, and symbols without a provider, drop out
        // here as well.
        if (!provider || entered.contains(provider.get()) || done.contains(provider.get()))
            continue;
        collectProviders(provider, entered, done, ordered);
    }
    entered.remove(canvas.get());
    if (!done.contains(canvas.get())) {
        done.insert(canvas.get());
        ordered.push_back(canvas);
    }
}

// Makes a type ready to be followed by a name: DLRect gains a space, while a type that already
// ends in a star or a space is left as it is.
QString typeWithSpace(QString type)
{
    if (!type.endsWith(QLatin1Char('*')) && !type.endsWith(QLatin1Char(' ')))
        type += QLatin1Char(' ');
    return type;
}

} // namespace

QString DLCodeProbe::areaPrefix() const
{
    // For a provider the text was composed by providerFunction() before generation began. Prefix
    // and suffix have to be chosen by the same flag, or the braces would not match.
    return m_isProviderFunction ? m_functionPrefix : QStringLiteral("static void drawProbe(void)\n{\n");
}

QString DLCodeProbe::areaSuffix() const
{
    return m_isProviderFunction ? m_functionSuffix : QStringLiteral("}\n");
}

bool DLCodeProbe::takesFrameAsArgument(const DLGraphic& frame) const
{
    // Frames are matched by address, so only the very object listed as a parameter counts, not
    // another frame with the same values.
    return std::find(m_argumentFrames.begin(), m_argumentFrames.end(), &frame) != m_argumentFrames.end();
}

QString DLCodeProbe::providerFunction(const std::shared_ptr<DLCanvas>& provider)
{
    DLCodeProbe function;
    // Must be set before generate() runs: it makes the nested run leave out the collecting of
    // providers and selects the prefix and suffix built below.
    function.m_isProviderFunction = true;
    // Sharing the list, not copying it, lets a function variable used in several canvases end up
    // in the output once.
    function.m_globalFunctions = m_globalFunctions;
    QStringList arguments;
    QString resize;
    if (!provider->hasSymbolFrame()) {
        // C passes arguments by position, so these two come first and the parameters follow in
        // their listed order; the call written by codeForCallingSymbol() has to use the same
        // order.
        arguments << QStringLiteral("DLRect frame") << QStringLiteral("DLResizingBehavior resizing");
        // The canvas resized into the frame, in a block of its own so that
        // its names stay out of the drawing's way.
        const QString w = prettyFloat2(provider->width());
        const QString h = prettyFloat2(provider->height());
        // For a canvas of 100 by 50 and a resized rectangle of 200 by 100 the scale factors are
        // 200 / 100 = 2 and 100 / 50 = 2. The translation comes first, so the origin is applied in
        // the caller's units and is not scaled.
        resize = QStringLiteral("    {\n"
                                "        const DLRect resizedFrame = DLProbeResizingRect(resizing, "
                                "(DLRect){{0, 0}, {%1, %2}}, frame);\n"
                                "        DLTranslateCTM(DLCurrentContext(), resizedFrame.origin.x, "
                                "resizedFrame.origin.y);\n"
                                "        DLScaleCTM(DLCurrentContext(), resizedFrame.size.width / %1, "
                                "resizedFrame.size.height / %2);\n"
                                "    }\n")
                     .arg(w, h);
    }
    for (const auto& parameter : provider->symbolParameters()) {
        const auto& object = parameter->object();
        QString type;
        if (std::dynamic_pointer_cast<DLFrame>(object)) {
            type = rectType();
            // Remembered so that DLCodeProbe_Frame::declarationOfFrame() writes no local variable
            // for it; C rejects a local that redeclares a parameter in the function's outermost
            // block.
            function.m_argumentFrames.push_back(object.get());
        } else if (auto variable = std::dynamic_pointer_cast<DLVariable>(object)) {
            auto* visitor = dynamic_cast<DLCodeProcedural_Variable*>(codeGenClassOfObject(*variable));
            type = visitor ? visitor->typeExpressionOfType(variable->type(), *this) : floatType();
        } else if (std::dynamic_pointer_cast<DLColor>(object)) {
            type = colorType();
        } else if (std::dynamic_pointer_cast<DLGradient>(object)) {
            type = gradientType();
        } else if (std::dynamic_pointer_cast<DLShadow>(object)) {
            type = shadowType();
        } else if (std::dynamic_pointer_cast<DLImage>(object)) {
            type = imageType();
        } else {
            // Other kinds of object get no argument at all, not even a placeholder.
            continue;
        }
        arguments << typeWithSpace(type) + parameter->identifier();
    }
    const QString name = QStringLiteral("draw") + foundation::stringWithCapitalizedFirstChar(provider->identifier());
    // The state is saved before the resizing, and the suffix restores it, so the changed transform
    // does not reach the caller. DLCurrentContext() is called directly because no context variable
    // has been declared this early. An identifier of starIcon gives the name drawStarIcon.
    function.m_functionPrefix = QStringLiteral("static void %1(%2)\n{\n    DLSaveGState(DLCurrentContext());\n%3")
                                    .arg(name, arguments.isEmpty() ? QStringLiteral("void") : arguments.join(QStringLiteral(", ")), resize);
    function.m_functionSuffix = QStringLiteral("    DLRestoreGState(DLCurrentContext());\n}\n\n");
    // A provider draws all of its canvas.
    Selection everything;
    for (const auto& graphic : provider->allGraphics())
        everything.insert(graphic);
    function.initWithCanvas(provider, everything, library(), looksmithIdentifier());
    function.generate();
    return function.resources().value(platform::Value(function.mainResource())).toString();
}

bool DLCodeProbe::collectGlobalFunction(const QString& name, const QString& declaration)
{
    if (!m_globalFunctions)
        return false;
    // A plain search through a vector keeps the order in which functions were first met. The first
    // text stored under a name stays; a later one is dropped even if it differs.
    for (const auto& [known, text] : *m_globalFunctions)
        if (known == name)
            return true;
    m_globalFunctions->emplace_back(name, declaration);
    return true;
}

void DLCodeProbe::generate()
{
    const bool outermost = !m_isProviderFunction;
    // A nested generator must keep the list it was handed; a fresh one would lose its functions
    // when it ends.
    if (outermost)
        m_globalFunctions = std::make_shared<GlobalFunctions>();
    // The indentation covers only the base pass, and dedent() has to balance it. The prefix and
    // suffix carry their own literal spacing.
    indent();
    DLCodeProcedural::generate();
    dedent();
    if (!outermost)
        return;
    QString functions;
    if (canvas()) {
        QSet<const DLCanvas*> entered;
        QSet<const DLCanvas*> done;
        std::vector<std::shared_ptr<DLCanvas>> providers;
        collectProviders(canvas(), entered, done, providers);
        // collectProviders() adds a canvas after everything it draws, so the starting canvas is
        // last and the vector is never empty here.
        providers.pop_back(); // the canvas itself, drawn by drawProbe
        for (const auto& provider : providers)
            functions += providerFunction(provider);
    }
    // Joined only after the provider functions have been generated, since those runs still add
    // entries to the list.
    QString globals;
    for (const auto& [name, text] : *m_globalFunctions)
        globals += text;
    // From here on collectGlobalFunction() answers false again.
    m_globalFunctions.reset();
    const platform::Value key(mainResource());
    // C needs a function declared before it is called, which fixes this order: globals, then
    // providers, then the drawing function. The entry written by the base pass is replaced.
    m_resources.insert(key, platform::Value(globals + functions + m_resources.value(key).toString()));
}

QString DLCodeProbe::resizingPrefix() const
{
    return needsResizingInfrastructure() ? QStringLiteral("// resizing begins") : QString();
}

QString DLCodeProbe::resizingSuffix() const
{
    return needsResizingInfrastructure() ? QStringLiteral("// resizing ends") : QString();
}
