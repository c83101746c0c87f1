// The JavaScript canvas target's visitors: colours as CSS strings and their
// declarations, derived colours through the support library, gradient and
// shadow functions, font strings (a family name that would break the
// literal), images; transforms, blend modes, one-pass transparency against
// canvas layers (the layer holds the graphic's transform), isolated groups,
// the outlines of rectangles and ovals, frame and symbol clips and the call
// of a symbol's drawing function.

#include "TargetVisitorsTestSupport.h"
#include "codegen/targets/DLCodeCanvasJavaScript.h"
#include "codegen/targets/DLCodeCanvasJavaScriptVisitors.h"
#include "model/document/DLDesk.h"
#include "model/graphics/DLFrame.h"
#include "model/graphics/DLSymbol.h"
#include "model/library/DLFont.h"
#include "model/library/DLGradient.h"
#include "model/library/DLGradientLinearityStep.h"
#include "model/library/DLImage.h"
#include "model/library/DLImageResource.h"
#include "model/library/DLShadow.h"

#include <gtest/gtest.h>

namespace {

// Checks the JavaScript canvas target by comparing the text its visitors emit with expected
// script. A test builds library items and graphics in the fixture's library and canvas, gets a
// generator over a selection, looks up the visitor for one object and calls single methods on it.
// Those calls also leave marks on the generator, such as declaration requests, support function
// flags and warnings, so these are read after the call that causes them, and a fresh generator
// keeps one case from seeing the marks of another. script() is the other route: it runs the whole
// generation and returns the finished canvas.js.
class CanvasJavaScriptVisitors : public TargetVisitorTest {
protected:
    // A generator as a run leaves it set up: rectangles as objects.
    std::shared_ptr<DLCodeCanvasJavaScript> js(std::initializer_list<std::shared_ptr<DLGraphic>> graphics = {},
                                               qint64 resolutionBehavior = 0)
    {
        DLCode::Selection selection;
        for (const auto& g : graphics)
            selection.insert(g);
        auto code = DLCodeCanvasJavaScript::codeForCanvas(canvas, selection, library, resolutionBehavior,
                                                          QStringLiteral("Looksmith"));
        // Set by hand because tests that use js() call single visitor methods and never
        // generate(). Some of them also check that a visitor leaves this flag as it found it.
        code->setGenerateRectAsObject(true);
        return code;
    }
    // The script of a whole run over the selection.
    QString script(std::initializer_list<std::shared_ptr<DLGraphic>> graphics, qint64 resolutionBehavior = 0)
    {
        DLCode::Selection selection;
        for (const auto& g : graphics)
            selection.insert(g);
        // Unlike js(), the rectangle flag is not touched here, since generate() does the whole
        // run.
        auto code = DLCodeCanvasJavaScript::codeForCanvas(canvas, selection, library, resolutionBehavior,
                                                          QStringLiteral("Looksmith"));
        // Has to run before the warnings and resources are read, because both are taken from its
        // results.
        code->generate();
        lastWarnings = code->warnings().size();
        // The script is one resource among others, found by its file name in the same way as
        // images/logo.png in the image test.
        return code->resources().value(platform::Value(QStringLiteral("canvas.js"))).toString();
    }
    // Looks up the visitor the generator would use for the object and returns it as the wanted
    // type. A wrong type fails the test with the object's class name, and the stand-alone visitor
    // from proceduralVisitor() is returned so that the caller still holds a valid reference.
    template <class Visitor>
    static Visitor& visitorFor(DLCodeProcedural& code, const platform::Object& object)
    {
        auto* visitor = dynamic_cast<Visitor*>(code.codeGenClassOfObject(object));
        // EXPECT and not ASSERT, because a fatal assertion returns without a value, which cannot
        // compile in a function that returns a reference.
        EXPECT_TRUE(visitor) << object.className().toStdString();
        return visitor ? *visitor : proceduralVisitor<Visitor>();
    }
    qsizetype lastWarnings = 0;
};

// ---------------------------------------------------------------- colours

TEST_F(CanvasJavaScriptVisitors, ColourUsagesAndDeclarations)
{
    // Four ways to refer to a colour: a system colour is written as a literal where it is used, a
    // local one by its variable, a style class colour through the Looksmith object, and a
    // parameter by its bare name.
    const auto red = library->systemColorWithName(QStringLiteral("redColor"));
    // The channels go from 0..1 to 0..255 with rounding, so 0.5 gives 127.5 and is written as 128,
    // while the alpha of 0.25 is written unchanged.
    const auto tint = rgbColor(QStringLiteral("tint"), 1, 0.5, 0, 0.25);
    const auto brand = rgbColor(QStringLiteral("brand"), 0, 0, 1);
    brand->setUsage(DLLibraryItem::UsageStyleClass);
    const auto given = rgbColor(QStringLiteral("given"), 0, 1, 0);
    given->setUsage(DLLibraryItem::UsageParameter);
    // The table below is used through dereferenced pointers, so a missing system colour has to
    // stop the test here.
    ASSERT_TRUE(red);
    struct Case {
        const char* name;
        std::shared_ptr<DLColor> color;
        const char* fill;
        // Whether using the colour as a fill asks the generator to declare it. Only the system
        // colour does not, as its use names no variable.
        bool declarationRequested;
        const char* declaration;
        const char* declarationInCache;
    };
    const Case cases[] = {
        {"system red", red, "context.fillStyle = 'rgb(255, 0, 0)';\n", false, "var redColor = 'rgba(255, 0, 0, 1)';\n",
         "var redColor = 'rgba(255, 0, 0, 1)';\n"},
        // Alpha stays a fraction.
        {"local", tint, "context.fillStyle = tint;\n", true, "var tint = 'rgba(255, 128, 0, 0.25)';\n",
         "var tint = 'rgba(255, 128, 0, 0.25)';\n"},
        {"style class", brand, "context.fillStyle = Looksmith.brand;\n", true, "",
         "Looksmith._brand = 'rgba(0, 0, 255, 1)';\n"},
        {"parameter", given, "context.fillStyle = given;\n", true, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new generator for each row, so that a declaration request can only come from this
        // row's colour.
        auto code = js();
        auto& visitor = colorVisitorOf(*code, *c.color);
        EXPECT_TEXT(visitor.setFillOfColor(c.color, nullptr, *code), c.fill);
        // Read after setFillOfColor(), the call that records the request.
        EXPECT_EQ(code->colorDeclarationRequests().contains(c.color->key()), c.declarationRequested);
        // The stroke text differs from the fill text only in the property name, so the expected
        // value is made from the fill column.
        EXPECT_TEXT(visitor.setStrokeOfColor(c.color, nullptr, *code),
                    QString::fromLatin1(c.fill).replace(QStringLiteral("fillStyle"), QStringLiteral("strokeStyle")));
        EXPECT_TEXT(visitor.declarationOfColor(c.color, *code, 0), c.declaration);
        // The same generator is switched to cache output. Only the style class colour changes: it
        // had no declaration before and now gets one as Looksmith._brand, with an underscore,
        // although uses read Looksmith.brand. The parameter stays without a declaration in both
        // modes, since its value comes from the caller.
        code->setIsGeneratingLooksmithCache(true);
        EXPECT_TEXT(visitor.declarationOfColor(c.color, *code, 0), c.declarationInCache);
    }
}

// A colour derived from a parameter has no known value until the script runs, so its declaration
// calls a support function. The same colour derived from a local base is worked out beforehand and
// written as a literal.
TEST_F(CanvasJavaScriptVisitors, DerivedColoursCallTheLibraryOnlyWhenTheirValueComesAtRunTime)
{
    struct Case {
        int operation;
        const char* call;
        // Pointer to the generator's query for the support function this operation needs, or null
        // where the declaration calls none. The null has to be tested before the pointer is used.
        bool (DLCodeCanvasJavaScript::*requested)() const;
    };
    const Case cases[] = {
        {0, "colorWithHighlight(tone, 0.3)", &DLCodeCanvasJavaScript::needsColorWithHighlightFunction},
        {1, "colorWithShadow(tone, 0.3)", &DLCodeCanvasJavaScript::needsColorWithShadowFunction},
        {2, "colorWithOpacity(tone, 0.3)", &DLCodeCanvasJavaScript::needsColorWithOpacityFunction},
        {3, "colorWithSaturation(tone, 0.3)", &DLCodeCanvasJavaScript::needsColorWithSaturationFunction},
        {4, "colorWithHue(tone, 0.3)", &DLCodeCanvasJavaScript::needsColorWithHueFunction},
        {5, "colorWithBrightness(tone, 0.3)", &DLCodeCanvasJavaScript::needsColorWithBrightnessFunction},
        {6, "tone", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operation);
        // Each round builds tone, derived and grandchild again under the same names.
        startOver();
        const auto base = rgbColor(QStringLiteral("tone"), 1, 0, 0);
        base->setUsage(DLLibraryItem::UsageParameter);
        // The operation number selects the support function and 0.3 is its second argument.
        // Operation 6 takes no part of the 0.3 and yields the base itself, so that row expects the
        // plain name tone.
        const auto derived = derive(QStringLiteral("derived"), base, c.operation, 0.3);
        // A grandchild of the parameter is computed at run time as well.
        const auto grandchild = derive(QStringLiteral("grandchild"), derived, 6, 0);
        auto code = js();
        auto& visitor = colorVisitorOf(*code, *derived);
        EXPECT_TEXT(visitor.declarationOfColor(derived, *code, 0), QStringLiteral("var derived = %1;\n").arg(QLatin1String(c.call)));
        // The grandchild's base is not a parameter itself, only derived from one. Writing a
        // literal here would freeze a colour that has to follow the argument given at run time.
        EXPECT_TEXT(visitor.declarationOfColor(grandchild, *code, 0), "var grandchild = derived;\n");
        if (c.requested)
            EXPECT_TRUE(((*code).*c.requested)());

        // From a constant the resolved value is a literal, and nothing is asked.
        base->setUsage(DLLibraryItem::UsageLocal);
        // A second generator is needed, because the first already carries the function request
        // from the run-time case and would fail the check that nothing was requested.
        auto constant = js();
        // The expected literal is built from the model's own resolved colour, so the table needs
        // no result values for each operation.
        const platform::Color resolved = derived->nsColor();
        EXPECT_TEXT(colorVisitorOf(*constant, *derived).declarationOfColor(derived, *constant, 0),
                    QStringLiteral("var derived = %1;\n").arg(canvasJavaScriptColorLiteral(resolved, *constant)));
        EXPECT_FALSE(constant->needsColorWithHighlightFunction() || constant->needsColorWithShadowFunction()
                     || constant->needsColorWithOpacityFunction() || constant->needsColorWithSaturationFunction()
                     || constant->needsColorWithHueFunction() || constant->needsColorWithBrightnessFunction());
    }
}

TEST_F(CanvasJavaScriptVisitors, BlendsAndComponentsOfColours)
{
    const auto a = rgbColor(QStringLiteral("a"), 1, 0, 0);
    const auto black = library->systemColorWithName(QStringLiteral("blackColor"));
    auto code = js();
    auto& visitor = colorVisitorOf(*code, *a);
    // Each colour is written as it would be on its own: the local one by name, the system black as
    // a literal. The fraction goes last in the call, although it is the second argument of the
    // method.
    EXPECT_TEXT(visitor.usageExpressionOfColorBlendedWithFraction(a, 0.25, black, *code),
                "blendedColor(a, 'rgb(0, 0, 0)', 0.25)");
    // The emitted call only works if the support function is written too, so the visitor has to
    // request it along with the text.
    EXPECT_TRUE(code->needsBlendedColorFunction());
    // This target has no expression for a single colour component and returns a marker text
    // instead. The exclamation marks make such a marker easy to find in generated script.
    EXPECT_TEXT(visitor.expressionForComponent(1, a, *code), "!ExpressionForComponentJSCodeGenError!");
}

// ---------------------------------------------------------------- gradients and shadows

TEST_F(CanvasJavaScriptVisitors, GradientFunctionsAddTheirStops)
{
    // Both colours are local, so the stops name their variables and do not repeat their values.
    const auto first = rgbColor(QStringLiteral("first"), 1, 0, 0);
    const auto second = rgbColor(QStringLiteral("second"), 0, 0, 1);
    // The locations 0 and 1 pair up with the colours by position and become the first argument of
    // each addColorStop call.
    const auto fade = library->addGradientWithName(QStringLiteral("fade"), {first, second}, {0, 1});
    auto code = js();
    auto* visitor = dynamic_cast<DLCodeCanvasJavaScript_Gradient*>(code->codeGenClassOfObject(*fade));
    ASSERT_TRUE(visitor);
    EXPECT_TEXT(visitor->declarationsOfGradient(fade, *code),
                "function fade(g) {\n"
                "    g.addColorStop(0, first);\n"
                "    g.addColorStop(1, second);\n"
                "    return g;\n"
                "}\n");
    // The expression form is a function without a name, for use in place, so only its opening is
    // compared.
    EXPECT_TRUE(visitor->expressionOfGradient(fade, *code).startsWith(QStringLiteral("function (g) {\n")));
    // The function's name takes up an identifier in the script, so the generator has to know it.
    EXPECT_TRUE(code->registeredIdentifiers().contains(QStringLiteral("fade")));

    // Midpoints that do not match the stops give no stop at all.
    DLGradient::LinearitySteps steps;
    // Two colours leave a single interval between them, yet two midpoints are set, at 0.3 and 0.6,
    // so the counts cannot be matched up.
    steps.push_back(DLGradientLinearityStep::linearityStepWithLocation(0.3, fade));
    steps.push_back(DLGradientLinearityStep::linearityStepWithLocation(0.6, fade));
    fade->setLinearitySteps(steps);
    // The function is still declared and still returns g, so a caller that passes a gradient in
    // gets it back, only without stops.
    EXPECT_TEXT(visitor->declarationsOfGradient(fade, *code), "function fade(g) {\n    return g;\n}\n");
}

// A shadow becomes a function that sets the four shadow properties of a context. Offsets are
// rounded with halves going away from zero and y changes sign: 2.5 and 1.5 become 3 and -2. With a
// resolution-independent script the function also takes pixelRatio and multiplies it in, because
// canvas shadow offsets and blur are not affected by the context's scale.
TEST_F(CanvasJavaScriptVisitors, ShadowFunctions)
{
    const auto ink = rgbColor(QStringLiteral("ink"), 0, 0, 0);
    struct Case {
        const char* name;
        // The opacity is separate from the colour. At 1 the colour can be named as ink; at 0.5 it
        // has to go into the alpha of a literal, since a named colour string cannot carry it.
        double x, y, opacity;
        qint64 resolution;
        const char* declaration;
    };
    const Case cases[] = {
        // Whole pixels, y down; the opacity rides on a literal.
        {"half opaque", 2.5, 1.5, 0.5, 0,
         "function glow(context) {\n"
         "    context.shadowOffsetX = 3;\n"
         "    context.shadowOffsetY = -2;\n"
         "    context.shadowBlur = 4;\n"
         "    context.shadowColor = 'rgba(0, 0, 0, 0.5)';\n"
         "}\n"},
        {"opaque names its colour", 0, 0, 1, 0,
         "function glow(context) {\n"
         "    context.shadowOffsetX = 0;\n"
         "    context.shadowOffsetY = 0;\n"
         "    context.shadowBlur = 4;\n"
         "    context.shadowColor = ink;\n"
         "}\n"},
        {"resolution independent", -1, -1, 1, 1,
         "function glow(context, pixelRatio) {\n"
         "    context.shadowOffsetX = -1*pixelRatio;\n"
         "    context.shadowOffsetY = 1*pixelRatio;\n"
         "    context.shadowBlur = 4*pixelRatio;\n"
         "    context.shadowColor = ink;\n"
         "}\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto shadow = library->addShadowWithName(QStringLiteral("glow"), ink, c.x, c.y, 4, c.opacity);
        auto code = js({}, c.resolution);
        auto* visitor = dynamic_cast<DLCodeCanvasJavaScript_Shadow*>(code->codeGenClassOfObject(*shadow));
        ASSERT_TRUE(visitor);
        EXPECT_TEXT(visitor->declarationsOfShadow(shadow, *code), c.declaration);
        // The parenthesis is left open on purpose: the parameter list is either (context) or
        // (context, pixelRatio), depending on the row.
        EXPECT_TRUE(visitor->expressionOfShadow(shadow, *code).startsWith(QStringLiteral("function (context")));
        // Each row adds its own shadow named glow, so the last one leaves the library first.
        library->removeLibraryItem(shadow);
    }
}

// Three uses of one shadow, each in its own scope with its own generator: around a plain drawing,
// in a method that resizes, and as an inner shadow.
TEST_F(CanvasJavaScriptVisitors, ShadowsAppliedPlainResizedAndInside)
{
    const auto shadow = library->addShadowWithName(QStringLiteral("glow"), rgbColor(QStringLiteral("ink"), 0, 0, 0), 1,
                                                   1, 2, 1);
    auto shape = addShape<DLRectangle>(QStringLiteral("box"), 0, 0, 10, 10);
    {
        auto code = js();
        auto& visitor = visitorFor<DLCodeProcedural_Shadow>(*code, *shadow);
        // The save and restore come from the prefix and the suffix, not from setShadow(), so the
        // three parts are joined to show that the shadow ends with the drawing it belongs to.
        EXPECT_TEXT(visitor.usagePrefixOfShadow(shadow, *code) + visitor.setShadow(shadow, nullptr, *code)
                        + visitor.usageSuffixOfShadow(shadow, *code),
                    "context.save();\nglow(context);\ncontext.restore();\n");
        // The script calls glow(), so its declaration has to be requested or the call would name
        // an undefined function.
        EXPECT_TRUE(code->shadowDeclarationRequests().contains(shadow.get()));
    }
    {
        auto code = js({}, 1);
        code->setShouldGenerateResizingMethod(true);
        // Names the script variable that holds the scale. The multiplications have to follow the
        // call to glow(), because that function assigns the properties outright and would
        // overwrite any earlier scaling.
        code->setResizedScaleIdentifier(QStringLiteral("resizedShadowScale"));
        auto& visitor = visitorFor<DLCodeProcedural_Shadow>(*code, *shadow);
        EXPECT_TEXT(visitor.setShadow(shadow, nullptr, *code),
                    "glow(context, pixelRatio);\n"
                    "context.shadowOffsetX *= resizedShadowScale;\n"
                    "context.shadowOffsetY *= resizedShadowScale;\n"
                    "context.shadowBlur *= resizedShadowScale;\n");
    }
    {
        auto code = js();
        auto& visitor = visitorFor<DLCodeProcedural_Shadow>(*code, *shadow);
        // The shape's path is still current after clip(), and a far larger outline is added to it.
        // Filled by the even-odd rule, this paints the area outside the shape, which the clip
        // hides, so that only the shadow cast inwards remains visible.
        EXPECT_TEXT(visitor.usageOfShadowAsInnerShadowForGraphic(shadow, nullptr, shape, *code),
                    "\n"
                    "////// box Inner Shadow\n"
                    "context.save();\n"
                    "context.clip();\n"
                    "context.moveTo(-10000, -10000);\n"
                    "context.lineTo(-10000, 10000);\n"
                    "context.lineTo(10001, 10000);\n"
                    "context.lineTo(10000, -10000);\n"
                    "context.closePath();\n"
                    "glow(context);\n"
                    "context.fillStyle = 'grey';\n"
                    "context.fill('evenodd');\n"
                    "context.restore();\n");
    }
}

// ---------------------------------------------------------------- fonts and images

TEST_F(CanvasJavaScriptVisitors, FontStrings)
{
    const auto plain = DLFont::fontWithFamily(QStringLiteral("Zapfino"), QStringLiteral("Regular"),
                                              QStringLiteral("Zapfino"), 1);
    // Document files may carry any family name.
    const auto odd = DLFont::fontWithFamily(QStringLiteral("Bob's\nFont"), QStringLiteral("Regular"),
                                            QStringLiteral("Bobs"), 1);
    QString stack;
    QString style;
    QString weight;
    plain->getWebFontStack(&stack, &style, &weight);
    // The expected strings below hold only a size and the stack. A style or weight would add words
    // to them, so the font has to have neither.
    ASSERT_TRUE(style.isEmpty() && weight.isEmpty()) << style.toStdString() << weight.toStdString();
    struct Case {
        std::shared_ptr<DLFont> font;
        const char* size;
        // A null string marks the odd font, whose text is checked piece by piece and not as a
        // whole.
        QString expected;
    };
    // A size that reads as a number is folded into the literal. For an expression the string is
    // split and joined at run time; it starts with an empty string so that each plus sign joins
    // text, and size * 2 is still multiplied first.
    const Case cases[] = {
        {plain, "12.5", QStringLiteral("'12.5px %1'").arg(stack)},
        {plain, "12", QStringLiteral("'12px %1'").arg(stack)},
        {plain, "size * 2", QStringLiteral("'' + size * 2 + 'px %1'").arg(stack)},
        // Not a number in any locale: spliced in at run time.
        {plain, "12,5", QStringLiteral("'' + 12,5 + 'px %1'").arg(stack)},
        {odd, "10", QString()},
    };
    auto code = js();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        auto& visitor = visitorFor<DLCodeProcedural_Font>(*code, *c.font);
        const QString text = visitor.usageExpressionForSizeExpression(QLatin1String(c.size), *c.font, *code);
        if (!c.expected.isNull()) {
            EXPECT_TEXT(text, c.expected);
        } else {
            EXPECT_TRUE(text.startsWith(QStringLiteral("'10px "))) << text.toStdString();
            // The web font stack quotes the odd family and drops its line
            // break; the literal escapes the quote.
            EXPECT_TRUE(text.contains(QStringLiteral("\"Bob\\'sFont\""))) << text.toStdString();
            // A raw line break inside a quoted JavaScript literal is a syntax error and would stop
            // the whole script from loading.
            EXPECT_FALSE(text.contains(QLatin1Char('\n')));
        }
        // This target builds its font strings through the usage expression alone, so the other
        // method answers with a marker.
        EXPECT_TEXT(visitor.stringForSizeExpression(QLatin1String(c.size), *c.font, *code), "!JSStringForSizeNotUsed!");
    }
}

// The choice between files is written only if a 2x image exists and the script is resolution
// independent. If either is missing, the source is the plain 1x file and no width or height is
// set.
TEST_F(CanvasJavaScriptVisitors, ImagesPickTheirSourceByScaleOnlyWhenResolutionIndependent)
{
    struct Case {
        const char* name;
        bool twoX;
        qint64 resolution;
        const char* declaration;
    };
    const Case cases[] = {
        {"1x only", false, 1, "var logo = new Image();\nlogo.src = 'images/logo.png';\n"},
        {"2x, fixed resolution", true, 0, "var logo = new Image();\nlogo.src = 'images/logo.png';\n"},
        {"2x, resolution independent", true, 1,
         "var logo = new Image();\n"
         "logo.src = window.devicePixelRatio >= 2 ? 'images/logo_2x.png' : 'images/logo.png';\n"
         "logo.width = 4;\n"
         "logo.height = 4;\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row adds an image named logo, so the earlier one must not remain.
        startOver();
        auto image = library->addImageWithName(QStringLiteral("logo"));
        DLImage::Resources resources = {pngImageResource(1)};
        if (c.twoX)
            resources.push_back(pngImageResource(2));
        image->setImageResources(resources);
        auto code = js({}, c.resolution);
        auto& visitor = visitorFor<DLCodeProcedural_Image>(*code, *image);
        EXPECT_TEXT(visitor.declarationOfImage(image, *code), c.declaration);
        EXPECT_TRUE(code->resources().contains(platform::Value(QStringLiteral("images/logo.png"))));
        // Compared with twoX and not with the resolution: in the second row the 2x file is among
        // the resources even though the script loads only the 1x one.
        EXPECT_EQ(code->resources().contains(platform::Value(QStringLiteral("images/logo_2x.png"))), c.twoX);
    }
}

// ---------------------------------------------------------------- transforms and compositing

TEST_F(CanvasJavaScriptVisitors, TransformsWriteOnlyTheStepsThatApply)
{
    struct Case {
        const char* name;
        // Sets up a fresh rectangle for the row. Whatever it leaves alone keeps its default, and a
        // default step is not written.
        std::function<void(const std::shared_ptr<DLRectangle>&)> set;
        const char* expected;
    };
    const Case cases[] = {
        {"rotation alone", [](const std::shared_ptr<DLRectangle>& r) { r->setRotation(45); },
         "context.save();\ncontext.rotate(-45 * Math.PI / 180);\n\n"},
        {"anchor and scale", [](const std::shared_ptr<DLRectangle>& r) {
             r->setAnchorX(10);
             r->setAnchorY(20);
             // Only the horizontal scale is set, so the vertical factor is written as 1. No rotate
             // line appears, as the angle is 0 and not bound to anything.
             r->setScaleX(2);
         },
         "context.save();\ncontext.translate(10, 20);\ncontext.scale(2, 1);\n\n"},
        {"bound rotation at 0", [](const std::shared_ptr<DLRectangle>& r) {
             // The variable holds 0 now, but the script may give it another value, so the step is
             // written despite the present angle.
             bind(r, QStringLiteral("displayRotation"), QStringLiteral("turn"));
         },
         "context.save();\ncontext.rotate(-turn * Math.PI / 180);\n\n"},
        // A sum stays whole under the sign and the product.
        {"bound rotation with an offset", [](const std::shared_ptr<DLRectangle>& r) {
             // With turn at 30 the angle has to be -(30 + 5) = -35. Without the brackets the minus
             // sign would reach only the variable, and the conversion to radians only the 5.
             bind(r, QStringLiteral("displayRotation"), QStringLiteral("turn + 5"));
         },
         "context.save();\ncontext.rotate(-(turn + 5) * Math.PI / 180);\n\n"},
        // A vanishing offset is dropped.
        {"bound rotation with a vanishing offset", [](const std::shared_ptr<DLRectangle>& r) {
             // What remains is the bare variable, so the output matches the plain binding and
             // needs no brackets.
             bind(r, QStringLiteral("displayRotation"), QStringLiteral("turn - 0.00000001"));
         },
         "context.save();\ncontext.rotate(-turn * Math.PI / 180);\n\n"},
    };
    // Created before the loop because the bindings refer to it by name.
    const auto turn = library->addVariableWithName(QStringLiteral("turn"), DLVariable::KindAngle);
    turn->setDoubleValue(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto shape = addShape<DLRectangle>(QStringLiteral("box"), 0, 0, 10, 10);
        c.set(shape);
        auto code = js({shape});
        auto& visitor = rectangularVisitor(*code, *shape);
        EXPECT_TEXT(visitor.beginTransformOfGraphic(shape, *code), c.expected);
        // Closes the save() that opened the transform, so the rotation and scale do not carry over
        // to the next graphic.
        EXPECT_TEXT(visitor.endTransformInCode(*code), "\ncontext.restore();\n");
        // The next row adds another shape named box to the same canvas.
        canvas->rootGroup()->removeGraphics({shape});
    }
}

// Modes that the canvas can express become the name of its compositing operation. The others fall
// back to normal drawing with a warning, so a mode of 0 and an unsupported one give the same text
// and differ only in the warning.
TEST_F(CanvasJavaScriptVisitors, BlendModesAsCompositingOperations)
{
    struct Case {
        qint32 mode;
        const char* name;
        bool warns;
    };
    const Case cases[] = {
        {0, "'source-over'", false}, {2, "'screen'", false},      {3, "'overlay'", false},
        {4, "'darken'", false},      {25, "'xor'", false},        {27, "'lighter'", false},
        {16, "'source-over'", true}, {26, "'source-over'", true}, {40, "'source-over'", true},
    };
    auto shape = addShape<DLRectangle>(QStringLiteral("box"), 0, 0, 10, 10);
    // A second shape with the same mode shows that warnings are gathered: the count stays at 1
    // while the list of affected objects grows to 2.
    auto other = addShape<DLRectangle>(QStringLiteral("other"), 0, 0, 10, 10);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        shape->setBlendMode(c.mode);
        other->setBlendMode(c.mode);
        auto code = js({shape, other});
        EXPECT_TEXT(rectangularVisitor(*code, *shape).usageExpressionForBlendModeOfGraphic(shape, *code), c.name);
        EXPECT_TEXT(rectangularVisitor(*code, *other).usageExpressionForBlendModeOfGraphic(other, *code), c.name);
        // One warning for all such graphics.
        ASSERT_EQ(code->warnings().size(), c.warns ? 1 : 0);
        // Taking the first warning relies on the size check above, which ends the test if there is
        // none.
        if (c.warns) {
            EXPECT_TEXT(code->warnings().front()->message(), "Unsupported blend mode.");
            EXPECT_EQ(code->warnings().front()->affectedObjects().size(), 2);
        }
    }
}

// With a single fill, setting globalAlpha gives the same picture as a layer. With a fill and a
// stroke, each would be blended on its own and the fill would show through the stroke, so the
// shape is drawn opaque into a separate canvas and that canvas is blended once.
TEST_F(CanvasJavaScriptVisitors, OnePassTransparencyOrACanvasLayerAroundTheTransform)
{
    canvas->setIsFlipped(true);
    auto shape = addShape<DLRectangle>(QStringLiteral("box"), 50, 40, 30, 20);
    shape->setFill(rgbColor(QStringLiteral("paint"), 1, 0, 0));
    shape->setAlpha(0.5);
    ASSERT_TRUE(shape->hasSimpleTransparencyOrBlending());
    {
        auto code = js({shape});
        auto& visitor = rectangularVisitor(*code, *shape);
        EXPECT_TEXT(visitor.beginTransparencyLayerOfGraphic(shape, *code),
                    "context.save();\ncontext.globalAlpha = 0.5;\n");
        EXPECT_TEXT(visitor.endTransparencyLayerOfGraphic(shape, *code), "context.restore();\n");
    }

    // A stroke too: drawn into a canvas of its own. Turned, the layer opens
    // before the rotation, so the layer lies in the space around the shape.
    shape->setStrokeColor(rgbColor(QStringLiteral("line"), 0, 0, 1));
    shape->setBlendMode(2);
    shape->setRotation(30);
    // Makes sure that the changes above really leave the simple case, as otherwise no layer would
    // be written.
    ASSERT_FALSE(shape->hasSimpleTransparencyOrBlending());
    // A whole run is needed here, because the order of layer and rotation comes from several
    // visitor calls together.
    const QString text = script({shape});
    const QString head = QStringLiteral("function boxCanvasLayer(width, height)\n");
    const qsizetype layer = text.indexOf(head);
    const qsizetype rotate = text.indexOf(QStringLiteral("context.rotate(-30 * Math.PI / 180);"));
    const qsizetype back = text.indexOf(QStringLiteral("context.drawImage(boxCanvasLayer(canvas.width, canvas.height), 0, 0);"));
    ASSERT_GE(layer, 0) << text.toStdString();
    EXPECT_LT(layer, rotate) << text.toStdString();
    // The rotation lies inside the layer function. The finished canvas is then drawn at 0, 0
    // without turning, so the rotation is applied once only.
    EXPECT_LT(rotate, back) << text.toStdString();
    // Inside the function: its own canvas and context; after it the
    // opacity and compositing apply to the drawn-back canvas.
    const QString inside = text.mid(layer, back - layer);
    for (const char* line : {"        var canvas = document.createElement('canvas');\n",
                             "        canvas.width = width;\n", "        var context = canvas.getContext('2d');\n",
                             "        return canvas;\n", "    context.globalAlpha = 0.5;\n",
                             "    context.globalCompositeOperation = 'screen';\n"})
        EXPECT_TRUE(inside.contains(QLatin1String(line))) << line << "\n" << inside.toStdString();
    // The opacity is set after the function has returned its canvas, so it acts on the finished
    // picture and not on each fill or stroke within it.
    EXPECT_LT(inside.indexOf(QStringLiteral("return canvas;")), inside.indexOf(QStringLiteral("globalAlpha")));
    // Equal counts mean that no saved state is left open, which would carry alpha or a transform
    // over into later drawing.
    EXPECT_EQ(text.count(QStringLiteral("context.save();")), text.count(QStringLiteral("context.restore();")));
}

// In a resolution-independent script the layer's canvas has the size in device pixels and its
// context is scaled. Drawing it back divides by the ratio, because the outer context is scaled
// too: at a ratio of 2, a canvas 200 wide is drawn 100 wide and covers 200 pixels again.
TEST_F(CanvasJavaScriptVisitors, IsolatedGroupsDrawThroughALayerScaledForThePixelRatio)
{
    auto group = addGroup(canvas, QStringLiteral("cluster"));
    addShape<DLRectangle>(QStringLiteral("inner"), 0, 0, 10, 10, group);
    group->setAlpha(0.5);
    struct Case {
        qint64 resolution;
        std::vector<const char*> present;
        std::vector<const char*> absent;
    };
    const Case cases[] = {
        {1,
         {"function clusterCanvasLayer(width, height) {\n",
          "canvas.style.width = canvas.width/pixelRatio + 'px';\n",
          "canvas.style.height = canvas.height/pixelRatio + 'px';\n", "canvas.drawlumePixelRatio = pixelRatio;\n",
          "context.scale(pixelRatio, pixelRatio);\n", "context.globalAlpha = 0.5;\n",
          "context.drawImage(clusterCanvasLayer(canvas.width, canvas.height), 0, 0, canvas.width/pixelRatio, "
          "canvas.height/pixelRatio);\n"},
         {}},
        {0,
         {"function clusterCanvasLayer(width, height) {\n",
          "context.drawImage(clusterCanvasLayer(canvas.width, canvas.height), 0, 0);\n"},
         {"pixelRatio"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.resolution);
        auto code = js({group}, c.resolution);
        auto& visitor = visitorFor<DLCodeProcedural_Group>(*code, *group);
        const QString text = visitor.drawingOfGraphic(group, *code);
        for (const char* line : c.present)
            EXPECT_TRUE(text.contains(QLatin1String(line))) << line << "\n" << text.toStdString();
        // With a fixed resolution no pixelRatio variable may be mentioned, since the script would
        // then use a name it never defines.
        for (const char* word : c.absent)
            EXPECT_FALSE(text.contains(QLatin1String(word))) << text.toStdString();
        EXPECT_EQ(text.count(QStringLiteral("context.save();")), text.count(QStringLiteral("context.restore();")));
        // The function is named after the group plus a suffix, here cluster and CanvasLayer. Both
        // the full name and the suffix have to be known to the generator side.
        EXPECT_TRUE(code->registeredIdentifiers().contains(QStringLiteral("clusterCanvasLayer")));
        EXPECT_TRUE(visitor.allIdentifierSuffixes().contains(QStringLiteral("CanvasLayer")));
    }
}

// ---------------------------------------------------------------- outlines

TEST_F(CanvasJavaScriptVisitors, RectangleOutlines)
{
    struct Case {
        const char* name;
        double radius;
        bool topLeftOnly;
        const char* expected;
        // Query for the support function the outline calls, or null for square corners, which need
        // only the canvas's own rect().
        bool (DLCodeCanvasJavaScript::*requested)() const;
    };
    const Case cases[] = {
        {"square corners", 0, false, "context.beginPath();\ncontext.rect(0, 0, 30, 20);\n", nullptr},
        {"all corners", 4, false, "roundedRect(context, 0, 0, 30, 20, 4);\n",
         &DLCodeCanvasJavaScript::needsRoundedRectFunction},
        {"top left only", 4, true,
         "var boxCornerRadius = 4;\n"
         "var boxRect = makeRect(0, 0, 30, 20);\n"
         "var boxInnerRect = insetRect(boxRect, boxCornerRadius, boxCornerRadius);\n"
         "context.beginPath();\n"
         "context.arc(boxInnerRect.x, boxInnerRect.y, boxCornerRadius, Math.PI, 1.5*Math.PI);\n"
         "context.lineTo(boxRect.x + boxRect.w, boxRect.y);\n"
         "context.lineTo(boxRect.x+boxRect.w, boxRect.y+boxRect.h);\n"
         "context.lineTo(boxRect.x, boxRect.y + boxRect.h);\n"
         "context.closePath();\n",
         &DLCodeCanvasJavaScript::needsInsetFunction},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startOver();
        auto shape = addShape<DLRoundedRectangle>(QStringLiteral("box"), 0, 0, 30, 20);
        shape->setCornerRadius(c.radius);
        if (c.topLeftOnly) {
            // With one corner left round, the path is written out step by step. The arc is centred
            // at 4, 4 with radius 4 and runs from the left edge at 0, 4 to the top edge at 4, 0;
            // the other corners are plain lines.
            shape->setIsTopRightCornerRounded(false);
            shape->setIsBottomRightCornerRounded(false);
            shape->setIsBottomLeftCornerRounded(false);
        }
        auto code = js({shape});
        auto& visitor = pathVisitorOf(*code, *shape);
        EXPECT_TEXT(visitor.bezierPathDeclarationOfGraphic(shape, *code), c.expected);
        if (c.requested)
            EXPECT_TRUE(((*code).*c.requested)());
        // The rounded rectangle call takes plain numbers although the generator is set to write
        // rectangles as objects, so whatever the visitor changes for that has to be undone.
        EXPECT_TRUE(code->generateRectAsObject());
    }
}

// A full oval and a part of one go to different support functions. The angles change sign, so an
// end of 180 is written as -180, and the last argument tells whether the outline is closed.
TEST_F(CanvasJavaScriptVisitors, OvalOutlines)
{
    struct Case {
        const char* name;
        double start, end;
        bool closed;
        const char* expected;
    };
    const Case cases[] = {
        {"full", 0, 360, true, "oval(context, 0, 0, 30, 20);\n"},
        {"half, closed", 0, 180, true, "arc(context, 0, 0, 30, 20, 0, -180, true);\n"},
        {"half, open", 0, 180, false, "arc(context, 0, 0, 30, 20, 0, -180, false);\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startOver();
        auto oval = addShape<DLOval>(QStringLiteral("ring"), 0, 0, 30, 20);
        oval->setStartAngle(c.start);
        oval->setEndAngle(c.end);
        oval->setIsClosed(c.closed);
        auto code = js({oval});
        EXPECT_TEXT(pathVisitorOf(*code, *oval).bezierPathDeclarationOfGraphic(oval, *code), c.expected);
        // Together with the next check this shows that just the one function the outline calls is
        // requested.
        EXPECT_EQ(code->needsOvalFunction(), oval->isFullOval());
        EXPECT_EQ(code->needsArcFunction(), !oval->isFullOval());
        EXPECT_TRUE(code->generateRectAsObject());
    }
}

// ---------------------------------------------------------------- clips and symbols

TEST_F(CanvasJavaScriptVisitors, FrameAndSymbolClipsNameTheRectangleFields)
{
    auto frame = addFrameAt(canvas, QStringLiteral("frame1"), 0, 0, 50, 50);
    // Gives the frame something to resize, without which it would not be declared and its clip
    // could not refer to frame1.
    auto inside = addShape<DLRectangle>(QStringLiteral("inside"), 10, 10, 20, 20);
    auto symbol = addSymbolOf(addProvider(QStringLiteral("canvas2")), QStringLiteral("symbol1"));
    auto code = js({frame, inside, symbol});
    ASSERT_TRUE(code->optimizedUsedFrames().contains(frame.get()));
    auto* frameVisitor = dynamic_cast<DLCodeProcedural_Graphic*>(code->codeGenClassOfObject(*frame));
    ASSERT_TRUE(frameVisitor);
    EXPECT_TEXT(frameVisitor->clipOfGraphic(frame, *code),
                "context.beginPath();\ncontext.rect(frame1.x, frame1.y, frame1.w, frame1.h);\ncontext.clip();\n");
    EXPECT_TRUE(code->generateRectAsObject());
    // The frame clip above started with the flag on and this one starts with it off. The
    // rectangle's fields are named either way, so the clip does not depend on the setting it
    // finds.
    code->setGenerateRectAsObject(false);
    EXPECT_TEXT(visitorFor<DLCodeProcedural_Symbol>(*code, *symbol).codeForClippingSymbol(symbol, *code),
                "context.beginPath();\n"
                "context.rect(symbol1Rect.x, symbol1Rect.y, symbol1Rect.w, symbol1Rect.h);\n"
                "context.clip();\n");
    // The value found is put back.
    EXPECT_FALSE(code->generateRectAsObject());
    // The clip refers to symbol1Rect, so that variable has to be requested for declaration.
    EXPECT_TRUE(code->didGraphicRequestRect(*symbol));

    // A frame that resizes nothing is not declared: its rectangle in place.
    startOver();
    auto loose = addFrameAt(canvas, QStringLiteral("loose"), 0, 0, 50, 40);
    auto alone = js({loose});
    alone->setParameters({});
    ASSERT_FALSE(alone->optimizedUsedFrames().contains(loose.get()));
    // The cast is to a reference, so a visitor of the wrong type throws here and no null pointer
    // can reach the call.
    const QString text =
        dynamic_cast<DLCodeProcedural_Graphic&>(*alone->codeGenClassOfObject(*loose)).clipOfGraphic(loose, *alone);
    // The dot makes this look for a field of the frame's variable, which is not declared in this
    // case.
    EXPECT_FALSE(text.contains(QStringLiteral("loose."))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("context.rect(0, 0, 50, 40);"))) << text.toStdString();
}

// The arguments follow a fixed order: the canvas, the values of the parameters, the frame, and the
// resizing behaviour. The frame starts at 0, 0 and takes only its width and height from the
// symbol's rectangle.
TEST_F(CanvasJavaScriptVisitors, ASymbolPassesItsParametersThenFrameAndResizing)
{
    auto provider = addProvider(QStringLiteral("canvas2"));
    auto level = library->addVariableWithName(QStringLiteral("level"), DLVariable::KindNumber);
    level->setUsage(DLLibraryItem::UsageParameter);
    auto shape = addRect(provider, QStringLiteral("r"), 0, 0);
    // A parameter becomes an argument of the drawing function only through its use in that canvas,
    // which this binding provides.
    shape->useVariable(level, QStringLiteral("displayRotation"));
    auto symbol = addSymbolOf(provider, QStringLiteral("symbol1"));
    // The symbol's own value for the parameter is stored under a key made from a prefix and the
    // variable's name, and it appears as the 12.5 in the call.
    symbol->setValueForKey(platform::Value(12.5), QStringLiteral("VIRTUAL__level"));
    auto code = js({symbol});
    auto& visitor = visitorFor<DLCodeProcedural_Symbol>(*code, *symbol);
    EXPECT_TEXT(visitor.codeForCallingSymbol(symbol, *code),
                "Looksmith.drawCanvas2(canvas, 12.5, makeRect(0, 0, symbol1Rect.w, symbol1Rect.h), 'stretch');\n");
    const QString drawing = visitor.drawingOfGraphic(symbol, *code);
    // Texts for things the target cannot write contain exclamation marks, so finding none shows
    // that no such marker got into the drawing.
    EXPECT_FALSE(drawing.contains(QLatin1Char('!'))) << drawing.toStdString();
    // The clip has to be in force before the symbol is drawn, or its content could spill over the
    // symbol's rectangle.
    EXPECT_LT(drawing.indexOf(QStringLiteral("context.clip();")), drawing.indexOf(QStringLiteral("drawCanvas2")));
}

} // namespace
