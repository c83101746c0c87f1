/*
 * Generates one C# source file for UIKit: a namespace around a registered class whose static
 * members are cached images, shared colours, gradients, shadows, images and value variables,
 * drawing methods and image getters. implementationCode() writes the outer frame and the optional
 * helpers, while the methods above it supply the pieces of the class body. They return text, and
 * share this object's indentation level and its record of used identifiers. Names tie the pieces
 * together: a getter, its backing field, its outlet and the calls to it are written in different
 * methods, so each has to derive a name in the same way.
 */
#include "codegen/looksmith/DLCodeIOSMonoTouchLooksmith.h"

#include "codegen/DLCodeProceduralVariable.h"
#include "codegen/DLCodeProceduralVisitors.h"
#include "codegen/targets/DLCodeIOSMonoTouch.h"
#include "foundation/DLGeometry.h"
#include "foundation/StringAdditions.h"
#include "model/document/DLCanvas.h"
#include "model/document/DLDocument.h"
#include "model/graphics/DLGraphic.h"
#include "model/library/DLColor.h"
#include "model/library/DLGradient.h"
#include "model/library/DLImage.h"
#include "model/library/DLShadow.h"
#include "model/library/DLVariable.h"

DL_DEFINE_CLASS(DLCodeIOSMonoTouchLooksmith)

namespace {

// Public members take the capitalised form and backing fields the plain one. C# is case-sensitive,
// so "photo" can give both a field photo and a property Photo.
QString capitalized(const QString& text) { return foundation::stringWithCapitalizedFirstChar(text); }

// The identifier a drawing-method parameter of the C# generator goes by.
QString csharpParameterIdentifier(const platform::ObjectPtr& parameter)
{
    // Parameters arrive as plain objects, so the cast decides where the identifier is read from: a
    // graphic of the canvas or a library item.
    if (const auto graphic = std::dynamic_pointer_cast<DLGraphic>(parameter))
        return graphic->identifier();
    if (const auto item = std::dynamic_pointer_cast<DLLibraryItem>(parameter))
        return item->identifier();
    // An object of neither kind yields an empty name, which a caller would write into the argument
    // list as a blank.
    return QString();
}

// "icon" becomes "DrawIcon". The short drawing method and the call inside the image getter both
// take the name from here, so they cannot drift apart.
QString drawingNameOf(const DLCanvas& canvas) { return QStringLiteral("Draw") + capitalized(canvas.identifier()); }

} // namespace

std::shared_ptr<DLCodeIOSMonoTouchLooksmith> DLCodeIOSMonoTouchLooksmith::looksmithCodeWithIdentifier(
    const QString& identifier, const QString& projectName, const QString& authorName, const QString& companyName,
    const std::vector<std::shared_ptr<DLDesk>>& desks, const std::shared_ptr<DLLibrary>& library, qint64 iosVersion)
{
    auto code = std::make_shared<DLCodeIOSMonoTouchLooksmith>();
    code->initWithIdentifier(identifier, projectName, authorName, companyName, desks, library,
                             DLDocument::TargetIOSMonoTouch);
    // The version is not part of the initialiser's arguments, so it is set separately, before the
    // generator is handed out.
    code->setIosVersion(iosVersion);
    return code;
}

QString DLCodeIOSMonoTouchLooksmith::namespaceName() const
{
    // A project name is free text ("My App"); a namespace must be an
    // identifier.
    const QString name = capitalized(foundation::identifierString(projectName()));
    // A project name that leaves no usable characters would produce a namespace line without a
    // name, which C# rejects, hence the fixed fallback.
    return name.isEmpty() ? QStringLiteral("DrawingProject") : name;
}

QString DLCodeIOSMonoTouchLooksmith::fieldNameFor(const QString& name)
{
    // "_1Knob" capitalises to itself: field and member would clash.
    return capitalized(name) == name ? QStringLiteral("cached") + name : name;
}

DLCodeProceduralPtr DLCodeIOSMonoTouchLooksmith::codeForCanvas(const std::shared_ptr<DLCanvas>& canvas)
{
    // m_iosVersion is handed to the canvas's generator here, so setIosVersion() has to come before
    // this runs.
    return styleClassCodeForCanvas(canvas, DLDocument::TargetIOSMonoTouch, 1, m_iosVersion, 120, 40);
}

QString DLCodeIOSMonoTouchLooksmith::implementationFileName() const { return identifier() + QStringLiteral(".cs"); }

platform::ValueDictionary DLCodeIOSMonoTouchLooksmith::sourceCodeResources()
{
    // This target has a single output, so the dictionary holds one entry, keyed by file name. Each
    // call generates the whole text again.
    platform::ValueDictionary resources;
    resources.insert(implementationFileName(), implementationCode());
    return resources;
}

// ---------------------------------------------------------------- fields and shared items

QString DLCodeIOSMonoTouchLooksmith::cacheDeclarations()
{
    QString out;
    const auto images = globalImages();
    for (const auto& image : images) {
        // The getter in declarationOfImageGetter() derives the field by the same call. "photo"
        // stays photo, but "_1Knob" becomes cached_1Knob in both places.
        const QString field = fieldNameFor(image->identifier());
        appendLine(out, QStringLiteral("private static UIImage %1;").arg(field));
        addIdentifier(field);
    }
    // The separating line is written only after a group with content, so an empty group leaves no
    // gap.
    if (!images.empty())
        out += QLatin1Char('\n');
    // These canvases have to be the ones whose generators take no parameters:
    // declarationOfGeneratedImageGetter() uses an empty parameter list as its test for caching,
    // and would otherwise assign a field that is not declared here.
    const auto cached = cachableCanvasesUsedAsImageGeneratingMethods();
    for (const auto& canvas : cached) {
        // The image field keeps this name unchanged, as the getter does, whereas the targets field
        // goes through fieldNameFor(), as in customizationInfrastructureDeclarations(). Changing
        // one side alone breaks the generated class.
        const QString image = imageMethodNameOfCanvas(*canvas);
        const QString targets = fieldNameFor(imageTargetsNameOfCanvas(*canvas));
        appendLine(out, QStringLiteral("private static UIImage %1;").arg(image));
        appendLine(out, QStringLiteral("private static NSObject[] %1;").arg(targets));
        addIdentifier(image);
        addIdentifier(targets);
    }
    if (!cached.empty())
        out += QLatin1Char('\n');
    return out;
}

QString DLCodeIOSMonoTouchLooksmith::declarationOfColorGetter(const DLColor& color)
{
    addIdentifier(capitalized(color.identifier()));
    // The private setter lets code inside the class, such as its static constructor, assign the
    // colour, while users of the class can only read it.
    return QStringLiteral("public static UIColor %1 { get; private set; }").arg(capitalized(color.identifier()));
}

QString DLCodeIOSMonoTouchLooksmith::declarationOfGradientGetter(const DLGradient& gradient)
{
    addIdentifier(capitalized(gradient.identifier()));
    return QStringLiteral("public static CGGradient %1 { get; private set; }").arg(capitalized(gradient.identifier()));
}

QString DLCodeIOSMonoTouchLooksmith::declarationOfShadowGetter(const DLShadow& shadow)
{
    addIdentifier(capitalized(shadow.identifier()));
    return QStringLiteral("public static NSShadow %1 { get; private set; }").arg(capitalized(shadow.identifier()));
}

QString DLCodeIOSMonoTouchLooksmith::declarationOfImageGetter(const DLImage& image)
{
    const QString id = image.identifier();
    const QString field = fieldNameFor(id);
    addIdentifier(capitalized(id));
    // The first line takes the indentation the caller writes before it; the
    // caller's line feed after the last one leaves an empty line.
    QString out = QStringLiteral("public static UIImage %1\n").arg(capitalized(id));
    appendLine(out, QStringLiteral("{"));
    appendLine(out, 1, QStringLiteral("get"));
    appendLine(out, 1, QStringLiteral("{"));
    // The first read finds null, loads the image and stores it; later reads return the field. A
    // load that gives null is tried again on the next read. The bundle name is the raw identifier
    // and not the field: "_1Knob" is kept in cached_1Knob but loaded as "_1Knob".
    appendLine(out, 2, QStringLiteral("return %1 ?? (%1 = UIImage.FromBundle(\"%2\"));").arg(field, id));
    appendLine(out, 1, QStringLiteral("}"));
    out += indentString() + QStringLiteral("}");
    out += QLatin1Char('\n');
    return out;
}

QString DLCodeIOSMonoTouchLooksmith::declarationOfVariableGetter(const DLVariable& variable)
{
    // The value expression needs a generator to be written with; without one the variable is left
    // out entirely.
    DLCodeProcedural* code = initializingCode();
    if (!code)
        return QString();
    const QString value = visitorOf<DLCodeProcedural_Variable>(variable, *code).valueExpressionOfVariable(variable, *code);
    // Runs after the expression is written, so that any names the generator notes while writing it
    // are taken over too.
    addIdentifiersOf(*code);
    const QString member = capitalized(variable.identifier());
    addIdentifier(member);
    // The property has no backing field: the expression is evaluated at each read, so it follows
    // later changes of whatever it refers to.
    return QStringLiteral("public static %1 %2 { get { return %3; } }")
        .arg(DLCodeIOSMonoTouch::typeExpressionForVariableType(variable.type()), member, value);
}

// ---------------------------------------------------------------- static constructor

QString DLCodeIOSMonoTouchLooksmith::initializationMethodPrefix()
{
    QString out;
    // A C# static constructor takes no access modifier and no parameters, and the runtime runs it
    // once, before the class is first used. Its name has to equal the class name written by
    // implementationCode().
    appendLine(out, QStringLiteral("static %1()").arg(identifier()));
    appendLine(out, QStringLiteral("{"));
    // The level is still raised on return, because the body follows at that depth. Whoever writes
    // the closing brace has to lower it again.
    indent();
    return out;
}

QString DLCodeIOSMonoTouchLooksmith::localInitializationDeclarationsHasGradients(bool hasGradients)
{
    // Only gradients use the colour space, so without them the constructor gets no unused local.
    if (!hasGradients)
        return QString();
    addIdentifier(QStringLiteral("colorSpace"));
    QString out;
    appendLine(out, QStringLiteral("var colorSpace = CGColorSpace.CreateDeviceRGB();"));
    out += QLatin1Char('\n');
    return out;
}

// ---------------------------------------------------------------- drawing methods

QString DLCodeIOSMonoTouchLooksmith::declarationOfSimplifiedResizingDrawingMethodOfCanvas(DLCanvas& canvas)
{
    DLCodeProcedural* code = codeOfCanvas(canvas);
    if (!code)
        return QString();
    const QString name = drawingNameOf(canvas);
    addIdentifier(name);
    // Only the canvas's own parameters: the short form passes the frame
    // and the behaviour itself.
    const bool resizing = code->shouldGenerateResizingMethod();
    // The flag changes what the header contains, so it is turned off just for the next call.
    code->setShouldGenerateResizingMethod(false);
    const QString header = code->drawingMethodHeaderWithPrefix(name, QStringLiteral("void"), true, QString(), false);
    // Restored at once, since the generator is used again below and by other methods, which expect
    // its own setting.
    code->setShouldGenerateResizingMethod(resizing);

    // The indentation is the canvas generator's, not this object's, so the level is raised and
    // lowered on that generator throughout this method.
    QString out = code->indentString() + header + QLatin1Char('\n');
    out += code->indentString() + QStringLiteral("{\n");
    code->indent();
    // Two parallel lists: the name at an index labels the expression at the same index. A 120 by
    // 40 canvas passes a frame at 0, 0 of 120 by 40, followed by AspectFit, and then its own
    // parameters.
    QStringList names{QStringLiteral("frame"), QStringLiteral("resizing")};
    QStringList expressions{code->rectFromExpressionsX(code->prettyFloat2(0), code->prettyFloat2(0),
                                                       code->prettyFloat2(canvas.width()),
                                                       code->prettyFloat2(canvas.height())),
                            QStringLiteral("ResizingBehavior.AspectFit")};
    for (const auto& parameter : code->parameters()) {
        // The short form forwards each parameter under its own name, so the label and the
        // expression are the same text, and it has to match the name in the header above.
        names << csharpParameterIdentifier(parameter);
        expressions << csharpParameterIdentifier(parameter);
    }
    out += code->codeForCallingMethodOnTarget(QString(), name, names, expressions);
    code->dedent();
    out += code->indentString() + QStringLiteral("}\n");
    return out;
}

QString DLCodeIOSMonoTouchLooksmith::codeForCallingDrawingMethodOfCanvas(DLCanvas& canvas)
{
    DLCodeProcedural* code = codeOfCanvas(canvas);
    if (!code)
        return QString();
    // The C# call is positional, so only the expressions are joined and their order carries the
    // meaning.
    QStringList names;
    QStringList arguments;
    imageDrawingArgumentsOfCanvas(canvas, *code, &names, &arguments);
    // Inside the class: no class name before the method's.
    return drawingNameOf(canvas) + QLatin1Char('(') + arguments.join(QStringLiteral(", ")) + QStringLiteral(");");
}

// ---------------------------------------------------------------- generated images

QString DLCodeIOSMonoTouchLooksmith::declarationOfGeneratedImageGetter(DLCanvas& canvas)
{
    DLCodeProcedural* code = codeOfCanvas(canvas);
    if (!code)
        return QString();
    // Without parameters the image comes out the same each time, so it is drawn once and kept in a
    // static field behind a property. With parameters it becomes a method that draws at every
    // call.
    const bool cached = code->parameters().empty();
    const QString method = QStringLiteral("ImageOf") + capitalized(canvas.identifier());
    // In the cached form this is the static field from cacheDeclarations(); otherwise it names a
    // local variable of the method.
    const QString field = imageMethodNameOfCanvas(canvas);
    QString out;
    // The property opens two levels, its own and that of "get", while the method below opens one.
    // The closing code tests the same flag to match.
    if (cached) {
        appendLine(out, QStringLiteral("public static UIImage %1").arg(method));
        appendLine(out, QStringLiteral("{"));
        indent();
        appendLine(out, QStringLiteral("get"));
        appendLine(out, QStringLiteral("{"));
        indent();
        appendLine(out, QStringLiteral("if (%1 != null)").arg(field));
        appendLine(out, 1, QStringLiteral("return %1;").arg(field));
        out += QLatin1Char('\n');
    } else {
        appendLine(out, code->drawingMethodHeaderWithPrefix(method, QStringLiteral("UIImage"), true, QString(), true));
        appendLine(out, QStringLiteral("{"));
        indent();
    }
    addIdentifiersOf(*code);
    addIdentifier(method);
    addIdentifier(field);

    // The whole canvas, not only its control rectangle.
    const QString size = canvas.hasSymbolFrame()
        ? QStringLiteral("imageSize")
        : code->sizeFromExpressionX(code->prettyFloat2(canvas.width()), code->prettyFloat2(canvas.height()));
    // The false argument makes the bitmap non-opaque, so undrawn areas stay transparent, and scale
    // 0 means the scale of the device's main screen. With a symbol frame the size is the imageSize
    // expression and not the canvas's numbers.
    appendLine(out, QStringLiteral("UIGraphics.BeginImageContextWithOptions(%1, false, 0);").arg(size));
    const platform::Point origin = canvas.originConsideringFlipness();
    // The context variable is declared only when a shift is needed. An origin of 0, 40 writes a
    // translation by 0, 40, which has to precede the drawing call to affect it.
    if (!DLPointNearlyEqual(origin, platform::Point{0, 0})) {
        appendLine(out, code->declarationOfCGContext());
        appendLine(out, code->translateContextByX(code->prettyFloat2(origin.x), code->prettyFloat2(origin.y)));
    }
    appendLine(out, codeForCallingDrawingMethodOfCanvas(canvas));
    out += QLatin1Char('\n');

    QString image = QStringLiteral("UIGraphics.GetImageFromCurrentImageContext()");
    // Each option wraps the expression built so far, so the calls chain: capture, then resizable
    // image, then rendering mode. UIEdgeInsets takes top, left, bottom, right, in that order.
    if (canvas.scissorsMode() != 0)
        image = QStringLiteral("%1.CreateResizableImage(new UIEdgeInsets(%2, %3, %4, %5), %6)")
                    .arg(image, code->prettyFloat2(canvas.capTopEffectivePosition()),
                         code->prettyFloat2(canvas.capLeftEffectivePosition()),
                         code->prettyFloat2(canvas.capBottomEffectivePosition()),
                         code->prettyFloat2(canvas.capRightEffectivePosition()),
                         canvas.resizingMode() == 0 ? QStringLiteral("UIImageResizingMode.Tile")
                                                    : QStringLiteral("UIImageResizingMode.Stretch"));
    // 0 writes no call and leaves the image's mode alone, 2 gives a template, and other values
    // give the original colours.
    if (canvas.imageRenderingMode() != 0)
        image = QStringLiteral("%1.ImageWithRenderingMode(%2)")
                    .arg(image, canvas.imageRenderingMode() == 2 ? QStringLiteral("UIImageRenderingMode.AlwaysTemplate")
                                                                 : QStringLiteral("UIImageRenderingMode.AlwaysOriginal"));
    // The image has to be taken before the context ends, because ending it removes the bitmap that
    // the capture reads from.
    appendLine(out, QStringLiteral("%1 = %2;").arg(cached ? field : QStringLiteral("var ") + field, image));
    appendLine(out, QStringLiteral("UIGraphics.EndImageContext();"));
    out += QLatin1Char('\n');
    appendLine(out, QStringLiteral("return %1;").arg(field));
    // Closes the extra "get" level of the property form; the lines after it close the member
    // itself in both forms.
    if (cached) {
        dedent();
        appendLine(out, QStringLiteral("}"));
    }
    dedent();
    appendLine(out, QStringLiteral("}"));
    out += QLatin1Char('\n');
    return out;
}

QString DLCodeIOSMonoTouchLooksmith::customizationInfrastructureDeclarations()
{
    QString out;
    // Walks the same canvases as cacheDeclarations(), so each outlet finds its targets field
    // declared.
    for (const auto& canvas : cachableCanvasesUsedAsImageGeneratingMethods()) {
        const QString targets = imageTargetsNameOfCanvas(*canvas);
        const QString field = fieldNameFor(targets);
        // The attribute makes the property visible to Objective-C, so that objects in an interface
        // file can be connected to it.
        appendLine(out, QStringLiteral("[Outlet]"));
        appendLine(out, QStringLiteral("public NSObject[] %1").arg(capitalized(targets)));
        appendLine(out, QStringLiteral("{"));
        appendLine(out, 1, QStringLiteral("get { return %1; }").arg(field));
        appendLine(out, 1, QStringLiteral("set"));
        appendLine(out, 1, QStringLiteral("{"));
        appendLine(out, 2, QStringLiteral("%1 = value;").arg(field));
        appendLine(out, 2, QStringLiteral("foreach (NSObject target in value)"));
        appendLine(out, 2, QStringLiteral("{"));
        // For each target the setter reads the image getter: the first read draws the image, the
        // rest get the cached one. The delay of 0 queues the selector on the run loop instead of
        // calling it inside the setter.
        appendLine(out, 3,
                   QStringLiteral("target.PerformSelector(new ObjCRuntime.Selector(\"%1\"), ImageOf%2, 0);")
                       .arg(imageCustomizationSelectorOfCanvas(*canvas), capitalized(canvas->identifier())));
        appendLine(out, 2, QStringLiteral("}"));
        appendLine(out, 1, QStringLiteral("}"));
        appendLine(out, QStringLiteral("}"));
        out += QLatin1Char('\n');
        for (const QString& reserved : {QStringLiteral("target"), field, capitalized(targets)})
            addIdentifier(reserved);
    }
    return out;
}

// ---------------------------------------------------------------- support code

QString DLCodeIOSMonoTouchLooksmith::resizingInfrastructureCode()
{
    // The helper's text is fixed, so the names it uses are recorded by hand here; keep the list in
    // step with the text below.
    for (const char* reserved : {"ResizingBehavior", "ResizingBehaviorApply", "scales", "result"})
        addIdentifier(QString::fromLatin1(reserved));
    QString out;
    // Levels are relative to the current indentation. This writes only the opening brace, so each
    // use needs a matching closing line at the same level.
    const auto open = [&](int level, const QString& text) {
        appendLine(out, level, text);
        appendLine(out, level, QStringLiteral("{"));
    };
    const auto lines = [&](int level, std::initializer_list<const char*> texts) {
        for (const char* text : texts)
            appendLine(out, level, QString::fromLatin1(text));
    };
    open(0, QStringLiteral("public enum ResizingBehavior"));
    lines(1, {"AspectFit, // The content is proportionally resized to fit into the target rectangle.",
              "AspectFill, // The content is proportionally resized to completely fill the target rectangle.",
              "Stretch, // The content is stretched to match the entire target rectangle.",
              "Center, // The content is centered in the target rectangle, but it is NOT resized."});
    lines(0, {"};"});
    out += QLatin1Char('\n');
    open(0, QStringLiteral("public static CGRect ResizingBehaviorApply(ResizingBehavior behavior, CGRect rect, CGRect "
                           "target)"));
    // Equal rectangles need no work, and an all-zero target counts as no target: both return the
    // rectangle as it came.
    lines(1, {"if (rect == target || target == new CGRect(0, 0, 0, 0))"});
    lines(2, {"return rect;"});
    out += QLatin1Char('\n');
    // A side of no extent has no ratio to the target: it takes the other
    // side's, and stays at the target's origin with no size.
    lines(1, {"var scales = new CGSize(0, 0);", "if (rect.Width != 0)"});
    // The absolute value keeps the scale positive for a rectangle with negative extent. Fitting
    // 100 by 50 into 200 by 200 gives scales of 2 and 4.
    lines(2, {"scales.Width = NMath.Abs(target.Width / rect.Width);"});
    lines(1, {"if (rect.Height != 0)"});
    lines(2, {"scales.Height = NMath.Abs(target.Height / rect.Height);"});
    lines(1, {"if (rect.Width == 0)"});
    lines(2, {"scales.Width = scales.Height;"});
    lines(1, {"if (rect.Height == 0)"});
    // For a flat line of 100 by 0 going into 200 by 200, the height scale becomes 2 as well. Left
    // at 0, it would be AspectFit's minimum and shrink the line to nothing.
    lines(2, {"scales.Height = scales.Width;"});
    out += QLatin1Char('\n');
    open(1, QStringLiteral("switch (behavior)"));
    open(2, QStringLiteral("case ResizingBehavior.AspectFit:"));
    // The smaller scale fits both sides: 2 out of 2 and 4 turns 100 by 50 into 200 by 100.
    lines(3, {"scales.Width = NMath.Min(scales.Width, scales.Height);", "scales.Height = scales.Width;", "break;"});
    lines(2, {"}"});
    open(2, QStringLiteral("case ResizingBehavior.AspectFill:"));
    // The larger scale covers both sides: 4 turns 100 by 50 into 400 by 200, which overhangs the
    // target in width.
    lines(3, {"scales.Width = NMath.Max(scales.Width, scales.Height);", "scales.Height = scales.Width;", "break;"});
    lines(2, {"}", "case ResizingBehavior.Stretch:"});
    // Both scales stay as computed, so the proportions may change.
    lines(3, {"break;"});
    open(2, QStringLiteral("case ResizingBehavior.Center:"));
    lines(3, {"scales.Width = 1;", "scales.Height = 1;", "break;"});
    lines(2, {"}"});
    lines(1, {"}"});
    out += QLatin1Char('\n');
    // Standardising first makes negative extents positive, so that the positive scales give a
    // usable size. The position is then rebuilt from the target, and the rectangle's own origin is
    // dropped.
    lines(1, {"var result = rect.Standardize();", "result.Width *= scales.Width;", "result.Height *= scales.Height;",
              "result.X = target.X;", "if (rect.Width != 0)"});
    // Half the difference centres the result. It is negative when the result is wider: 400 in 200
    // starts 100 before the target's edge, so the overhang is equal on both sides.
    lines(2, {"result.X += (target.Width - result.Width) / 2;"});
    lines(1, {"result.Y = target.Y;", "if (rect.Height != 0)"});
    lines(2, {"result.Y += (target.Height - result.Height) / 2;"});
    lines(1, {"return result;"});
    lines(0, {"}"});
    return out;
}

QString DLCodeIOSMonoTouchLooksmith::colorBlendCategoryCode()
{
    for (const char* reserved : {"BlendedColor", "rgba1", "rgba2"})
        addIdentifier(QString::fromLatin1(reserved));
    QString out;
    const auto lines = [&](int level, std::initializer_list<const char*> texts) {
        for (const char* text : texts)
            appendLine(out, level, QString::fromLatin1(text));
    };
    // Public: a canvas's own code outside the class blends through it.
    lines(0, {"public static UIColor BlendedColor(UIColor color1, nfloat fraction, UIColor color2)", "{"});
    lines(1, {"var rgba1 = new nfloat[4];", "var rgba2 = new nfloat[4];"});
    out += QLatin1Char('\n');
    // Both colours are split into red, green, blue and alpha, filling the arrays in that order;
    // the sums below rely on the indices matching.
    lines(1, {"color1.GetRGBA(out rgba1[0], out rgba1[1], out rgba1[2], out rgba1[3]);",
              "color2.GetRGBA(out rgba2[0], out rgba2[1], out rgba2[2], out rgba2[3]);"});
    out += QLatin1Char('\n');
    lines(1, {"return new UIColor("});
    // A linear mix per component, alpha included: fraction 0 gives color1 and 1 gives color2. Red
    // 1 and red 0 at 0.25 give 1 * 0.75 + 0 * 0.25 = 0.75.
    lines(2, {"rgba1[0] * (1 - fraction) + rgba2[0] * fraction,", "rgba1[1] * (1 - fraction) + rgba2[1] * fraction,",
              "rgba1[2] * (1 - fraction) + rgba2[2] * fraction,", "rgba1[3] * (1 - fraction) + rgba2[3] * fraction);"});
    lines(0, {"}"});
    return out;
}

// ---------------------------------------------------------------- the file

QString DLCodeIOSMonoTouchLooksmith::implementationCode()
{
    QString out = licenseHeaderForFile(implementationFileName());
    out += QStringLiteral("\n\n\n");
    for (const char* line : {"using System;", "using Foundation;", "using UIKit;", "using CoreGraphics;"})
        appendLine(out, QString::fromLatin1(line));
    out += QLatin1Char('\n');
    appendLine(out, QStringLiteral("namespace %1").arg(namespaceName()));
    appendLine(out, QStringLiteral("{"));
    indent();
    // Registers the class with the Objective-C runtime under its plain name, without the
    // namespace, so interface files can refer to it. That also requires the NSObject base in the
    // next line.
    appendLine(out, QStringLiteral("[Register(\"%1\")]").arg(identifier()));
    appendLine(out, QStringLiteral("public class %1 : NSObject").arg(identifier()));
    appendLine(out, QStringLiteral("{"));
    indent();
    out += QLatin1Char('\n');
    // Written before the two tests below, so that a need noted while the body is generated still
    // brings in its helper. The sections have to leave the indentation as they found it, or the
    // closing braces shift.
    appendSlashedClassBodySections(out);
    if (needsResizingInfrastructure())
        out += QStringLiteral("\n\n\n") + resizingInfrastructureCode();
    if (needsColorBlendCategory())
        out += QStringLiteral("\n\n\n") + colorBlendCategoryCode();
    dedent();
    appendLine(out, QStringLiteral("}"));
    dedent();
    appendLine(out, QStringLiteral("}"));
    return out;
}

void installIOSMonoTouchLooksmithGenerator(DLGeneratorRegistry<DLCodeLooksmith::Factory>& registry)
{
    // Nothing is captured, so the factory does not depend on this function's scope, and each
    // request produces a new generator. The explicit return type turns the specific pointer into
    // the base one.
    registry.set(DLDocument::TargetIOSMonoTouch, [](const DLCodeLooksmith::Request& r) -> std::shared_ptr<DLCode> {
        return DLCodeIOSMonoTouchLooksmith::looksmithCodeWithIdentifier(
            r.identifier, r.projectName, r.authorName, r.companyName, r.desks, r.library, r.settings.iosVersion);
    });
}
