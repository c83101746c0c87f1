// Shadows: Foundation, CGContext and Extension: shadow declarations and
// inline shadows in canvas code and in the style class, the context's
// set-shadow call from a shadow, a colour beside it, loose components and
// clearing, the scaled alternative of resizable methods, the inner shadow's
// layers, the makeShadow closure (declared once, only when called) and the
// shadow-class category; null shadows draw nothing.
#include "AppleFrameworkRun.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace appleframework;

// Gives an Objective-C configuration for one of the two kinds of class the shadow rules tell
// apart: false stands for canvas code, true for the style class. Tests that need Swift as well do
// not come through here but use the helper that prints in both languages.
DGConfigurationPtr shadowsConfiguration(bool looksmithClass, std::int64_t framework = DGConfiguration::FrameworkUIKit)
{
    const DGConfigurationPtr made = configuration(Language::ObjectiveC, framework);
    // The flag is set before the configuration is handed on, so a run built from it has the class
    // kind from the start.
    made->setIsLooksmithClass(looksmithClass);
    return made;
}

// The three shadow modules alone, so the expectations are their own nodes.
ModuleRun shadowsComposingRun(bool looksmithClass)
{
    // With no other module loaded, nodes these three leave to others, such as ColorGetCGColor,
    // NestedDrawingState or BlankLine, stay in the composed trees as they are. Adding a module to
    // this list can rewrite them and would then change the expected trees throughout the tests
    // below.
    return ModuleRun::withModules({QStringLiteral("DGModule_Shadows_Foundation"), QStringLiteral("DGModule_Shadows_CGContext"),
                                   QStringLiteral("DGModule_Shadows_Extension")},
                                  {}, shadowsConfiguration(looksmithClass));
}

// Whether any tree of the composed result is a node of the type, or (with
// a name) such a node whose "name" child is that string.
bool shadowsTreeHolds(const DGTree* tree, QStringView type, QStringView name = {})
{
    // A missing child or an empty composed result holds nothing, so neither the recursion nor the
    // callers have to test for null first.
    if (!tree)
        return false;
    if (const DGNode* node = tree->asNode()) {
        static const DGKey nameKey("name");
        // Without a name the type alone decides. With one, a node of the right type but another
        // name is no match, yet the search goes on below it. This is what lets a test look for the
        // constructor named "shadow" while the plain, nameless Construct of canvas code is passed
        // over.
        if (node->hasType(type) && (name.isEmpty() || DGNodeStringForKey(node, nameKey) == name.toString()))
            return true;
        // The key under which a child hangs is ignored, so a match counts at any depth: as a
        // statement's content, as an argument or inside one half of an alternative. The search
        // goes depth first and stops at the first match.
        for (const DGNode::Pair& pair : *node)
            if (shadowsTreeHolds(pair.child, type, name))
                return true;
        return false;
    }
    if (tree->kind() == DGTreeClass::Kind::Sequence) {
        const auto sequence = tree->asSequence();
        for (const DGTree* element : *sequence)
            if (shadowsTreeHolds(element, type, name))
                return true;
    }
    // What is left is neither a node nor a sequence, such as a text or a number, and has no type
    // to match and no children to search.
    return false;
}

// Foundation declares a shadow's colour without a colour type, so reading it needs a cast before
// .CGColor, and the cast needs parentheses of its own, because a property access binds tighter
// than a cast. A colour given beside the shadow replaces just this read: offset and blur still
// come from the shadow. Clearing passes nil as the colour, which switches the shadow off; zero
// offset and blur alone would not.
TEST(DGModuleAppleShadows, CanvasCodePrinted)
{
    // The declaration carries opacity 0.5, yet neither language prints it; the colour is expected
    // to have its own alpha already.
    expectPrintedInBoth({
        {"a declaration: constructed, then colour, offset and radius",
         R"(ShadowDeclaration(identifier: "shadow", color: "color", opacity: 0.5, offset: SizeMake(width: 1, height: 2), radius: 3))",
         "NSShadow *shadow = [[NSShadow alloc] init];\nshadow.shadowColor = color;\nshadow.shadowOffset = CGSizeMake(1, 2);\nshadow.shadowBlurRadius = 3;\n",
         "let shadow = NSShadow()\nshadow.shadowColor = color\nshadow.shadowOffset = CGSize(width: 1, height: 2)\nshadow.shadowBlurRadius = 3\n"},
        {"an inline shadow", R"(InlineShadow(color: "color", offset: "offset", radius: 2))", "makeShadow(color, offset, 2)",
         "makeShadow(color, offset, 2)"},
        {"a shadow through the context with its own colour", R"(ApplyShadowUsingFunction(shadow: "shadow"))",
         "CGContextSetShadowWithColor(context, shadow.shadowOffset, shadow.shadowBlurRadius, ((UIColor *)shadow.shadowColor).CGColor);\n",
         "context.setShadow(offset: shadow.shadowOffset, blur: shadow.shadowBlurRadius, color: (shadow.shadowColor as! UIColor).cgColor)\n"},
        {"a shadow with a colour beside it", R"(ApplyShadowUsingFunction(shadow: "shadow", color: "opaque"))",
         "CGContextSetShadowWithColor(context, shadow.shadowOffset, shadow.shadowBlurRadius, opaque.CGColor);\n",
         "context.setShadow(offset: shadow.shadowOffset, blur: shadow.shadowBlurRadius, color: opaque.cgColor)\n"},
        {"no shadow", "ApplyNoShadow()", "CGContextSetShadowWithColor(context, CGSizeZero, 0, nil);\n",
         "context.setShadow(offset: CGSize.zero, blur: 0, color: nil)\n"},
        {"the typed colour", R"(ShadowGetTypedColor(shadow: "shadow"))", "((UIColor *)shadow.shadowColor)", "(shadow.shadowColor as! UIColor)"},
        {"the class", "ShadowClass()", "NSShadow", "NSShadow"},
    });
}

// The same two statements take different forms by the kind of class. Canvas code builds a declared
// shadow in four statements and makes an inline one by calling the closure. The style class uses
// one constructor call for both, with colour, offset and radius as its arguments.
TEST(DGModuleAppleShadows, DeclarationsByClassKind)
{
    const ModuleRun canvas = shadowsComposingRun(false);
    const ModuleRun styleClass = shadowsComposingRun(true);
    // The opacity is carried and never read, in both forms.
    const char* declaration = R"(ShadowDeclaration(identifier: "s", color: "c", opacity: 0.2, offset: "o", radius: 4))";
    // The last four cases each leave out one child that the rule asks for, and the statement comes
    // back unchanged. A half-built shadow, say one with colour and offset but no radius, is thus
    // never written. A null colour is different: it is a value like any other and travels into the
    // closure's arguments.
    expectComposed(canvas, {
        {"a declaration", declaration,
         R"([Declaration(type: TypeShadow(), identifier: "s", value: Construct(type: ShadowClass())), SetProperty(receiver: "s", property: "shadowColor", value: "c"), SetProperty(receiver: "s", property: "shadowOffset", value: "o"), SetProperty(receiver: "s", property: "shadowBlurRadius", value: 4)])"},
        {"an inline shadow", R"(InlineShadow(color: "c", offset: "o", radius: 4))",
         R"(CallFunction(name: MakeShadowClosure(), arguments: ["c", "o", 4]))"},
        // The null leaf is present: only a missing child keeps the statement.
        {"a null colour is used as it comes", R"(InlineShadow(color: null, offset: "o", radius: 0))",
         R"(CallFunction(name: MakeShadowClosure(), arguments: [null, "o", 0]))"},
        {"a declaration without radius", R"(ShadowDeclaration(identifier: "s", color: "c", offset: "o"))",
         R"(ShadowDeclaration(identifier: "s", color: "c", offset: "o"))"},
        {"an inline shadow without offset", R"(InlineShadow(color: "c", radius: 4))", R"(InlineShadow(color: "c", radius: 4))"},
        {"a setter without value", R"(ShadowSetColor(shadow: "s"))", R"(ShadowSetColor(shadow: "s"))"},
        {"a constructor call without colour", R"(MakeShadowUsingConstructor(offset: "o", radius: 4))",
         R"(MakeShadowUsingConstructor(offset: "o", radius: 4))"},
    });
    expectComposed(styleClass, {
        {"a declaration", declaration,
         R"(Declaration(type: TypeShadow(), identifier: "s", value: Construct(type: ShadowClass(), name: "shadow", joiner: "With", arguments: [MethodArgument(name: "color", value: "c"), MethodArgument(name: "offset", value: "o"), MethodArgument(name: "blurRadius", value: 4)])))"},
        {"an inline shadow", R"(InlineShadow(color: "c", offset: "o", radius: 4))",
         R"(Construct(type: ShadowClass(), name: "shadow", joiner: "With", arguments: [MethodArgument(name: "color", value: "c"), MethodArgument(name: "offset", value: "o"), MethodArgument(name: "blurRadius", value: 4)]))"},
    });

    // Nothing in canvas code sends "set" or calls the category constructor;
    // nothing in the style class calls the closure.
    const DGTreeRef statements = ruleTree(QStringLiteral(
        R"([ShadowDeclaration(identifier: "s", color: "c", offset: "o", radius: 4), Statement(content: InlineShadow(color: "c", offset: "o", radius: 1)), ApplyShadow(shadow: "s")])"));
    // One list covers the three places where the kinds of class part ways: declaring a shadow,
    // making one inline and applying one. Both runs compose the same list, so whatever differs in
    // the results comes from the class kind.
    const DGTreeRef canvasCode = canvas.compose(statements);
    EXPECT_FALSE(shadowsTreeHolds(canvasCode, u"CallMethod", u"set")) << treeText(canvasCode);
    EXPECT_FALSE(shadowsTreeHolds(canvasCode, u"Construct", u"shadow")) << treeText(canvasCode);
    const DGTreeRef styleCode = styleClass.compose(statements);
    // This match lies deep, in a statement inside the original half of the resizable alternative.
    // It also shows that the search reaches such places, which the checks for absence around it
    // rely on.
    EXPECT_TRUE(shadowsTreeHolds(styleCode, u"CallMethod", u"set")) << treeText(styleCode);
    EXPECT_FALSE(shadowsTreeHolds(styleCode, u"MakeShadowClosure")) << treeText(styleCode);
    EXPECT_FALSE(shadowsTreeHolds(styleCode, u"ClosureDeclaration")) << treeText(styleCode);
}

// Applying a shadow gives a node that holds two versions side by side: the original, and one with
// the shadow scaled for a method that can resize. The class kind changes just the original, which
// is a context call in canvas code and the message "set" in the style class. The scaled version is
// the same in both, since it cannot send "set": that would apply the stored offset and radius
// without the scale.
TEST(DGModuleAppleShadows, DrawingWithAShadow)
{
    // The children stand here in another order than the call needs. The result still lists offset,
    // blur and colour, because the rule finds its children by key and not by position.
    const char* scaled =
        R"(ApplyShadowComponents(isMultiline: true, blurRadius: Multiply(left: AccessProperty(receiver: "s", property: "shadowBlurRadius"), right: ResizedShadowScale()), color: ColorGetCGColor(color: Parentheses(expression: Cast(type: TypeColor(), expression: AccessProperty(receiver: "s", property: "shadowColor")))), offset: Size(width: Multiply(left: AccessProperty(receiver: "s", property: "shadowOffset.width"), right: ResizedShadowScale()), height: Multiply(left: AccessProperty(receiver: "s", property: "shadowOffset.height"), right: ResizedShadowScale()))))";
    // Offset and blur are multiplied by the resizing scale and the colour is left alone. At a
    // scale of 2, an offset of (1, 2) with radius 3 would become (2, 4) with radius 6. Both
    // coordinates have to be scaled, or the shadow would change direction as the drawing grows.
    const QString scaledCall = QString::fromUtf8(
        R"([CallStructFunction(type: TypeDrawingContextStruct(), receiver: DrawingContext(), name: Aged(legacy: "setShadowWithColor", modern: "setShadow"), arguments: [Argument(isOnNewLine: true, name: "offset", value: Size(width: Multiply(left: AccessProperty(receiver: "s", property: "shadowOffset.width"), right: ResizedShadowScale()), height: Multiply(left: AccessProperty(receiver: "s", property: "shadowOffset.height"), right: ResizedShadowScale()))), Argument(isOnNewLine: true, name: "blur", value: Multiply(left: AccessProperty(receiver: "s", property: "shadowBlurRadius"), right: ResizedShadowScale())), Argument(isOnNewLine: true, name: "color", value: ColorGetCGColor(color: Parentheses(expression: Cast(type: TypeColor(), expression: AccessProperty(receiver: "s", property: "shadowColor")))))]), EndStatement()])");
    const std::string canvasApply =
        QStringLiteral(R"(AlternateApplyShadowForResizableMethod(original: [CallStructFunction(type: TypeDrawingContextStruct(), receiver: DrawingContext(), name: Aged(legacy: "setShadowWithColor", modern: "setShadow"), arguments: [Argument(name: "offset", value: AccessProperty(receiver: "s", property: "shadowOffset")), Argument(name: "blur", value: AccessProperty(receiver: "s", property: "shadowBlurRadius")), Argument(name: "color", value: ColorGetCGColor(color: Parentheses(expression: Cast(type: TypeColor(), expression: AccessProperty(receiver: "s", property: "shadowColor")))))]), EndStatement()], scaled: %1))")
            .arg(scaledCall)
            .toStdString();
    const std::string styleApply =
        QStringLiteral(R"(AlternateApplyShadowForResizableMethod(original: Statement(content: CallMethod(receiver: "s", name: "set")), scaled: %1))")
            .arg(scaledCall)
            .toStdString();
    // The table takes plain character pointers, so the texts are kept in named strings that live
    // until the comparison is done. A pointer into a temporary string would dangle by then.
    const std::string scaledExpected = scaledCall.toStdString();
    // With isMultiline missing, the arguments carry no isOnNewLine child at all; with false, each
    // carries one that says false. The trees differ, although neither asks for a new line. The
    // colour follows the rule seen for declarations: null is passed on as a value, while a missing
    // colour leaves the statement unwritten.
    expectComposed(shadowsComposingRun(false), {
        {"no shadow applied", "ApplyShadow(shadow: null)", ""},
        {"a shadow applied", R"(ApplyShadow(shadow: "s"))", canvasApply.c_str()},
        // Each of the offset's parts is one property text, not two accesses.
        {"the scaled form", R"(ApplyScaledShadow(shadow: "s"))", scaledExpected.c_str()},
        {"the scaled form spelled out", scaled, scaledExpected.c_str()},
        {"components without isMultiline",
         R"(ApplyShadowComponents(offset: "o", blurRadius: 2, color: null))",
         R"([CallStructFunction(type: TypeDrawingContextStruct(), receiver: DrawingContext(), name: Aged(legacy: "setShadowWithColor", modern: "setShadow"), arguments: [Argument(name: "offset", value: "o"), Argument(name: "blur", value: 2), Argument(name: "color", value: null)]), EndStatement()])"},
        {"an isMultiline given is copied to all three",
         R"(ApplyShadowComponents(offset: "o", blurRadius: 2, color: "c", isMultiline: false))",
         R"([CallStructFunction(type: TypeDrawingContextStruct(), receiver: DrawingContext(), name: Aged(legacy: "setShadowWithColor", modern: "setShadow"), arguments: [Argument(isOnNewLine: false, name: "offset", value: "o"), Argument(isOnNewLine: false, name: "blur", value: 2), Argument(isOnNewLine: false, name: "color", value: "c")]), EndStatement()])"},
        {"components without colour stay", R"(ApplyShadowComponents(offset: "o", blurRadius: 2))",
         R"(ApplyShadowComponents(offset: "o", blurRadius: 2))"},
        // Children of the clearing statement are not read.
        {"no shadow ignores its children", R"(ApplyNoShadow(shadow: "s"))",
         R"([CallStructFunction(type: TypeDrawingContextStruct(), receiver: DrawingContext(), name: Aged(legacy: "setShadowWithColor", modern: "setShadow"), arguments: [Argument(name: "offset", value: SizeZero()), Argument(name: "blur", value: 0), Argument(name: "color", value: null)]), EndStatement()])"},
        {"the opaque colour", R"(OpaqueShadowColor(shadow: "s"))", R"(IdentifierOfLibraryItem(item: "s", suffix: "Opaque"))"},
    });
    expectComposed(shadowsComposingRun(true), {
        {"no shadow applied", "ApplyShadow(shadow: null)", ""},
        {"a shadow applied", R"(ApplyShadow(shadow: "s"))", styleApply.c_str()},
    });
}

// The order carries the effect. A transparency layer is drawn back with the alpha and shadow in
// force when it began, and inside it both start afresh. So the old shadow is cleared first, or the
// outer layer would cast it, and the colour's alpha is set before that layer, where it acts once
// on the finished result. Inside, the shadow is drawn with the opaque colour: with alpha 0.5 there
// as well, the strength would be applied twice. Shadow and blend mode precede the inner layer, so
// that they treat its content as one figure and not stroke by stroke.
TEST(DGModuleAppleShadows, InnerShadow)
{
    // The content fills with the shadow's opaque colour, so the expected tree must use the very
    // identifier that the outer layer declares. If the two rules named it differently, the code
    // written would refer to an undeclared variable.
    const char* content = R"([ApplyColorFill(color: OpaqueShadowColor(shadow: "s"), path: "p")])";
    const std::string innerShadow = std::string(R"(ApplyInnerShadow(shadow: "s", rectangle: "r", content: )") + content + ")";
    const char* typedColor = R"(Parentheses(expression: Cast(type: TypeColor(), expression: AccessProperty(receiver: "s", property: "shadowColor"))))";
    // A template for two calls in the expected tree, the one that clears the shadow and the one
    // that sets it. Filling it returns a new string and leaves the markers here intact for the
    // second use.
    const QString setShadow = QStringLiteral(
        R"([CallStructFunction(type: TypeDrawingContextStruct(), receiver: DrawingContext(), name: Aged(legacy: "setShadowWithColor", modern: "setShadow"), arguments: [Argument(name: "offset", value: %1), Argument(name: "blur", value: %2), Argument(name: "color", value: %3)]), EndStatement()])");
    const std::string expected =
        QStringLiteral("NestedDrawingState(content: [ApplyRectangularClip(rectangle: \"r\"), %1, ApplyAlpha(alpha: ColorGetAlpha(color: %2)), "
                       "TransparencyLayer(rectangle: \"r\", content: [Declaration(type: TypeColor(), identifier: %3, value: ColorWithAlpha(color: %2, alpha: 1)), %4, "
                       "ApplyBlendMode(blendMode: BlendModeSourceOut()), TransparencyLayer(rectangle: \"r\", content: [ApplyColorFill(color: %3, path: \"p\")])])])")
            .arg(setShadow.arg(QStringLiteral("SizeZero()"), QStringLiteral("0"), QStringLiteral("null")), QString::fromUtf8(typedColor),
                 QStringLiteral(R"(IdentifierOfLibraryItem(item: "s", suffix: "Opaque"))"),
                 setShadow.arg(QStringLiteral(R"(AccessProperty(receiver: "s", property: "shadowOffset"))"),
                               QStringLiteral(R"(AccessProperty(receiver: "s", property: "shadowBlurRadius"))"),
                               QStringLiteral(R"(ColorGetCGColor(color: IdentifierOfLibraryItem(item: "s", suffix: "Opaque")))")))
            .toStdString();
    // Both kinds of class must give the same tree. Even the style class cannot send "set" to the
    // shadow here, because that would apply the shadow's own colour, whose alpha the layers keep
    // apart.
    for (bool looksmithClass : {false, true}) {
        // Both rounds use the same case names, so the trace is what tells in a failure which kind
        // of class was composed.
        SCOPED_TRACE(looksmithClass ? "style class" : "canvas code");
        expectComposed(shadowsComposingRun(looksmithClass), {
            {"an inner shadow", innerShadow.c_str(), expected.c_str()},
            {"a null inner shadow goes with its content", R"(ApplyInnerShadow(shadow: null, rectangle: "r", content: [Statement(content: "s")]))", ""},
            {"an inner shadow without rectangle", R"(ApplyInnerShadow(shadow: "s", content: "c"))", R"(ApplyInnerShadow(shadow: "s", content: "c"))"},
        });
    }

    // Printed: save, clip, shadow cleared, alpha, the layers, restore. The
    // library module names the opaque colour after the shadow item.
    const ModuleRun objectiveC = ModuleRun::everyModule(configuration(Language::ObjectiveC));
    // The shadow has to be a library item with a name, not a bare text as above: with all modules
    // loaded, the identifier sOpaque is made from its name "s" and the suffix.
    const QString printed = objectiveC.print(ruleTree(QStringLiteral(
        R"(ApplyInnerShadow(shadow: LibraryShadow(name: "s", identifier: "s", isLocal: true), rectangle: "r", content: [Statement(content: "drawn")]))")));
    // The opaque colour is declared inside the braces of the outer layer. A second inner shadow
    // from the same item in one method therefore gets a scope of its own and does not declare the
    // name twice. Restoring the state at the end undoes the clip, the alpha and the blend mode
    // together, so they do not reach later drawing.
    EXPECT_EQ(printed.toStdString(),
              "CGContextSaveGState(context);\n"
              "UIRectClip(r);\n"
              "CGContextSetShadowWithColor(context, CGSizeZero, 0, nil);\n"
              "CGContextSetAlpha(context, CGColorGetAlpha(((UIColor *)s.shadowColor).CGColor));\n"
              "CGContextBeginTransparencyLayerWithRect(context, r, nil);\n{\n"
              "    UIColor *sOpaque = [((UIColor *)s.shadowColor) colorWithAlphaComponent:1];\n"
              "    CGContextSetShadowWithColor(context, s.shadowOffset, s.shadowBlurRadius, sOpaque.CGColor);\n"
              "    CGContextSetBlendMode(context, kCGBlendModeSourceOut);\n"
              "    CGContextBeginTransparencyLayerWithRect(context, r, nil);\n    {\n        drawn;\n    }\n    CGContextEndTransparencyLayer(context);\n"
              "}\nCGContextEndTransparencyLayer(context);\n"
              "CGContextRestoreGState(context);\n");
}

// A shadow an expression makes has no name for its opaque colour: the
// colour is written out where it is used, and a shadow chosen by a
// condition is read in parentheses wherever a property or message follows.
TEST(DGModuleAppleShadows, ShadowsMadeByExpressions)
{
    const ModuleRun objectiveC = ModuleRun::everyModule(configuration(Language::ObjectiveC));
    const QString chosen = QStringLiteral(
        R"(Branch(condition: "on", true: LibraryShadow(name: "s", identifier: "s", isLocal: true), false: LibraryShadow(name: "t", identifier: "t", isLocal: true)))");
    // The marker stands three times in the text, and one call fills all three, since arg replaces
    // each occurrence of the lowest-numbered marker.
    const QString printed = objectiveC.print(ruleTree(
        QStringLiteral(R"([ApplyShadow(shadow: %1), ApplyInnerShadow(shadow: %1, rectangle: "r", content: [ApplyColorFill(color: OpaqueShadowColor(shadow: %1), path: "p")])])")
            .arg(chosen)));
    // The parentheses decide what is read. Without them, on ? s : t.shadowOffset would give the
    // whole shadow s or the offset of t, as the property binds tighter than the condition. No
    // colour is declared in the layer this time, so the expression with alpha 1 appears twice:
    // once for the shadow and once for the fill. Both must stay the same, or content and shadow
    // would differ in colour.
    EXPECT_EQ(printed.toStdString(),
              "CGContextSetShadowWithColor(context, (on ? s : t).shadowOffset, (on ? s : t).shadowBlurRadius, ((UIColor *)(on ? s : t).shadowColor).CGColor);\n"
              "CGContextSaveGState(context);\n"
              "UIRectClip(r);\n"
              "CGContextSetShadowWithColor(context, CGSizeZero, 0, nil);\n"
              "CGContextSetAlpha(context, CGColorGetAlpha(((UIColor *)(on ? s : t).shadowColor).CGColor));\n"
              "CGContextBeginTransparencyLayerWithRect(context, r, nil);\n{\n"
              "    CGContextSetShadowWithColor(context, (on ? s : t).shadowOffset, (on ? s : t).shadowBlurRadius, [((UIColor *)(on ? s : t).shadowColor) colorWithAlphaComponent:1].CGColor);\n"
              "    CGContextSetBlendMode(context, kCGBlendModeSourceOut);\n"
              "    CGContextBeginTransparencyLayerWithRect(context, r, nil);\n    {\n"
              "        [[((UIColor *)(on ? s : t).shadowColor) colorWithAlphaComponent:1] setFill];\n        [p fill];\n"
              "    }\n    CGContextEndTransparencyLayer(context);\n"
              "}\nCGContextEndTransparencyLayer(context);\n"
              "CGContextRestoreGState(context);\n");
    // Composed: no declaration is left for a shadow without a name, made
    // from numbers or missing alike.
    for (const char* shadow : {R"(CallFunction(name: MakeShadowClosure(), arguments: ["c", "o", 2]))", "MissingShadow()"}) {
        // Composing may leave a null tree or an empty one where a statement is dropped, and either
        // counts as no declaration.
        const DGTreeRef composed = shadowsComposingRun(false).compose(ruleTree(QStringLiteral("OpaqueShadowColorDeclaration(shadow: %1)").arg(QLatin1String(shadow))));
        EXPECT_TRUE(!composed || DGTreeIsEmpty(composed.get())) << shadow;
        // The other half of the rule: with no declaration to refer to, the use must hold the
        // colour itself, or the code would name a variable that does not exist.
        const DGTreeRef colour = shadowsComposingRun(false).compose(ruleTree(QStringLiteral("OpaqueShadowColor(shadow: %1)").arg(QLatin1String(shadow))));
        EXPECT_TRUE(colour && colour->asNode(u"ColorWithAlpha")) << shadow;
    }
}

// The declaration is given the code to look through and stays only if a call to the closure turns
// up in it. An inline shadow counts because composing turns it into that call; a shadow that is
// merely declared would not need the closure. Canvas code thus gets the closure ahead of its first
// use, and no unused variable otherwise.
TEST(DGModuleAppleShadows, MakeShadowClosure)
{
    const char* closureBody =
        R"([Declaration(type: TypeShadow(), identifier: "shadow", value: Construct(type: ShadowClass())), SetProperty(receiver: "shadow", property: "shadowColor", value: "color"), SetProperty(receiver: "shadow", property: "shadowOffset", value: "offset"), SetProperty(receiver: "shadow", property: "shadowBlurRadius", value: "blurRadius")])";
    // The closure's identifier is the same MakeShadowClosure() node that inline shadows call, so
    // declaration and calls print one name. The types are listed in the order colour, offset,
    // radius, first for the variable and again for the closure's parameters. The calls pass their
    // arguments by position, so all three lists must keep this order.
    const std::string closure =
        std::string(R"(ClosureDeclaration(type: TypeShadow(), identifier: MakeShadowClosure(), arguments: [TypeColor(), TypeSize(), TypeNumber()], value: Closure(type: TypeShadow(), arguments: [ClosureArgument(type: TypeColor(), identifier: "color"), ClosureArgument(type: TypeSize(), identifier: "offset"), ClosureArgument(type: TypeNumber(), identifier: "blurRadius")], implementation: [)") +
        closureBody + R"(, Return(value: "shadow")])))";
    // Two inline shadows, one of them nested in a statement, still give a single declaration, as a
    // second one would declare the same name again.
    expectComposed(shadowsComposingRun(false), {
        {"no search tree", "MakeShadowClosureConditionedDeclaration()", ""},
        {"a search tree without a call", R"(MakeShadowClosureConditionedDeclaration(searchTree: [Statement(content: "s")]))", ""},
        {"one inline shadow", R"(MakeShadowClosureConditionedDeclaration(searchTree: [InlineShadow(color: "c", offset: "o", radius: 1)]))",
         closure.c_str()},
        {"several calls, one declaration",
         R"(MakeShadowClosureConditionedDeclaration(searchTree: [InlineShadow(color: "c", offset: "o", radius: 1), Statement(content: InlineShadow(color: "d", offset: "o", radius: 2))]))",
         closure.c_str()},
    });
    // In the style class an inline shadow is the constructor: no closure.
    expectComposed(shadowsComposingRun(true), {
        {"an inline shadow in the style class",
         R"(MakeShadowClosureConditionedDeclaration(searchTree: [InlineShadow(color: "c", offset: "o", radius: 1)]))", ""},
    });
    // The search tree is the inline shadow itself here, not a list around it, so a call at the
    // very top is found too. The Swift text has a line of four spaces after "in"; it belongs to
    // the expected output.
    expectPrintedInBoth({
        {"the closure",
         R"(MakeShadowClosureConditionedDeclaration(searchTree: InlineShadow(color: "c", offset: "o", radius: 1)))",
         "NSShadow *(^makeShadow)(UIColor *, CGSize, CGFloat) = ^NSShadow *(UIColor *color, CGSize offset, CGFloat blurRadius) {\n"
         "    NSShadow *shadow = [[NSShadow alloc] init];\n    shadow.shadowColor = color;\n    shadow.shadowOffset = offset;\n"
         "    shadow.shadowBlurRadius = blurRadius;\n    return shadow;\n};\n",
         "let makeShadow: (UIColor, CGSize, CGFloat) -> NSShadow = {\n    color, offset, blurRadius in\n    \n"
         "    let shadow = NSShadow()\n    shadow.shadowColor = color\n    shadow.shadowOffset = offset\n"
         "    shadow.shadowBlurRadius = blurRadius\n    return shadow\n}\n"},
    });
}

// The category supplies what the style class's code calls: the constructor with colour, offset and
// blur radius, and the method "set". Its argument names must match those written by the shadow
// declarations and inline shadows in DeclarationsByClassKind, or the calls would not fit the
// methods.
TEST(DGModuleAppleShadows, ShadowCategory)
{
    const ModuleRun composing = shadowsComposingRun(true);
    const DGTreeRef interface = composing.compose(ruleTree(QStringLiteral("ShadowClassExtensionInterface()")));
    const DGTreeRef implementation = composing.compose(ruleTree(QStringLiteral("ShadowClassExtensionImplementation()")));
    // The two heads are written once and used in both expected trees, so interface and
    // implementation are held to the same signature.
    const char* constructor =
        R"(ConstructorInterface(name: "shadow", joiner: "With", arguments: [MethodArgument(name: "color", type: TypeColor()), MethodArgument(name: "offset", type: TypeSize()), MethodArgument(name: "blurRadius", type: TypeNumber())]))";
    const char* set = R"(MethodInterface(isInstance: true, type: TypeNone(), name: "set"))";
    // Blank line, constructor, blank line, set, blank line; heads only.
    EXPECT_TRUE(DGTree::equal(
        interface, ruleTree(QStringLiteral(R"(ClassInterface(class: ShadowClass(), extension: "DrawlumeAdditions", content: [BlankLine(), Method(interface: %1), BlankLine(), Method(interface: %2), BlankLine()]))")
                                .arg(QString::fromUtf8(constructor), QString::fromUtf8(set)))))
        << treeText(interface);
    // The body fills in the same three properties as the closure's, but through nodes meant for
    // constructors: the first declaration, the receiver and the return are left for other rules to
    // spell.
    const char* constructorBody =
        R"([InitialDeclarationInConstructor(type: TypeShadow(), identifier: "shadow", constructor: Construct(type: ShadowClass())), SetProperty(receiver: ReceiverInConstructor(identifier: "shadow"), property: "shadowColor", value: "color"), SetProperty(receiver: ReceiverInConstructor(identifier: "shadow"), property: "shadowOffset", value: "offset"), SetProperty(receiver: ReceiverInConstructor(identifier: "shadow"), property: "shadowBlurRadius", value: "blurRadius"), ReturnFromConstructor(value: "shadow")])";
    // The context has to be declared before the call that uses it, since the method receives none.
    // The shadow's values are read from Self(), which is why the message needs nothing but a
    // receiver. This is the unscaled call: the scale is known to the drawing method, not to the
    // shadow.
    const char* setBody =
        R"([DrawingContextDeclaration(), [CallStructFunction(type: TypeDrawingContextStruct(), receiver: DrawingContext(), name: Aged(legacy: "setShadowWithColor", modern: "setShadow"), arguments: [Argument(name: "offset", value: AccessProperty(receiver: Self(), property: "shadowOffset")), Argument(name: "blur", value: AccessProperty(receiver: Self(), property: "shadowBlurRadius")), Argument(name: "color", value: ColorGetCGColor(color: Parentheses(expression: Cast(type: TypeColor(), expression: AccessProperty(receiver: Self(), property: "shadowColor")))))]), EndStatement()]])";
    // The markers are filled by number and not by position, so the bodies, %3 and %4, can stand
    // between the two heads.
    EXPECT_TRUE(DGTree::equal(
        implementation,
        ruleTree(QStringLiteral(R"(ClassImplementation(class: ShadowClass(), extension: "DrawlumeAdditions", content: [BlankLine(), Method(interface: %1, implementation: %3), BlankLine(), Method(interface: %2, implementation: %4), BlankLine()]))")
                     .arg(QString::fromUtf8(constructor), QString::fromUtf8(set), QString::fromUtf8(constructorBody), QString::fromUtf8(setBody)))))
        << treeText(implementation);
}

TEST(DGModuleAppleShadows, LoadsForUIKitAndAppKit)
{
    // The three modules must load for both frameworks, although they do not give complete code for
    // both, as the colour read below shows.
    for (std::int64_t framework : {DGConfiguration::FrameworkUIKit, DGConfiguration::FrameworkAppKit}) {
        const DGConfigurationPtr configured = shadowsConfiguration(false, framework);
        for (const char* module : {"DGModule_Shadows_Foundation", "DGModule_Shadows_CGContext", "DGModule_Shadows_Extension"})
            EXPECT_TRUE(loads(QString::fromLatin1(module), configured)) << module << " under framework " << framework;
    }
    // Under AppKit the context calls are written; the colour read, which
    // only a UIKit module spells, reaches the printer, which reports it.
    const ModuleRun appKit = run(Language::ObjectiveC, DGConfiguration::FrameworkAppKit);
    EXPECT_EQ(appKit.print(ruleTree(QStringLiteral("ApplyNoShadow()"))).toStdString(),
              "CGContextSetShadowWithColor(context, CGSizeZero, 0, nil);\n");
    {
        // The capture lives in a block of its own, so that it collects the messages of this one
        // print. The printed text is not looked at; the report is what is tested.
        testsupport::LogCapture log;
        appKit.print(ruleTree(QStringLiteral(R"(ApplyShadowUsingFunction(shadow: "s"))")));
        // This check ends the test when nothing was logged, because the search below would have
        // nothing to look at.
        ASSERT_FALSE(log.lines.isEmpty());
        // The lines are joined so that it does not matter which of them holds the report. The line
        // end after the node's name makes sure that the name stops there and is not the start of a
        // longer one.
        EXPECT_TRUE(log.lines.join(QString()).contains(QStringLiteral("Unsupported node in printer: ColorGetCGColor\n")))
            << log.lines.join(QString()).toStdString();
    }
    // Each rule file is also loaded by itself, so a mistake in its text shows up with the file's
    // own error message instead of as a puzzling difference in some composed tree.
    for (const char* file : {"apple_framework/ShadowsFoundation.rules", "apple_framework/ShadowsCGContext.rules",
                             "apple_framework/ShadowsExtension.rules"}) {
        const DGRuleFile& rules = DGRuleFile::builtIn(QString::fromLatin1(file));
        EXPECT_TRUE(rules.isValid()) << rules.error().toStdString();
    }
}

} // namespace
