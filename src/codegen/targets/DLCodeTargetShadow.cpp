/*
 * Writes what a shadow needs in a generated drawing method: its usage and colour expressions, its
 * declaration and release, the lines that set it, and the block that draws an inner shadow.
 * Setting a shadow or drawing an inner one marks it with the generator as needing a declaration,
 * whose text shadowDeclarations supplies. Usage expressions go through the shadow's own visitor,
 * so a variable or another visitor can change what is written. A set shadow stays in the graphics
 * state, so the set lines belong between the text of shadowPrefix and that of shadowSuffix.
 */
#include "codegen/targets/DLCodeTargetShadow.h"

#include "codegen/DLCodeProcedural.h"
#include "codegen/targets/DLCodeObjectiveC.h"
#include "codegen/targets/DLCodeSwift.h"
#include "codegen/targets/DLCodeTargetPathGraphic.h"
#include "model/graphics/DLPathGraphic.h"
#include "model/library/DLColor.h"
#include "model/library/DLShadow.h"
#include "model/library/DLVariable.h"
#include "platform/TextLayout.h"
#include "codegen/targets/DLCodeTargetLines.h"

#include <QStringBuilder>

#include <cmath>

namespace codegen {

namespace {

using codegen::targetlines::lineOf;

// A bare newline, so that empty lines carry no indentation.
const QString kEmptyLine = QStringLiteral("\n");

DLCodeProcedural_Color& shadowColorVisitorOf(const std::shared_ptr<DLColor>& color, DLCodeProcedural& code)
{
    // A null colour has no visitor of its own to look up, so the general one answers for it.
    return color ? visitorOf<DLCodeProcedural_Color>(*color, code) : proceduralVisitor<DLCodeProcedural_Color>();
}

QString colorUsage(const std::shared_ptr<DLLibraryItem>& item, DLCodeProcedural& code)
{
    // An item that is not a colour becomes null here and is treated like a missing colour.
    const auto color = std::dynamic_pointer_cast<DLColor>(item);
    return shadowColorVisitorOf(color, code).usageExpressionOfColor(color, nullptr, code);
}

// The offsets as the target's size: y negated on iOS, whose y points down.
QString offsetSize(const DLShadow& shadow, DLCodeProcedural& code, const TargetFlavor& flavor)
{
    // An offset of (3, -5) is written as 3, -5 on macOS and as 3, 5 on iOS.
    return code.sizeFromExpressionX(code.prettyFloat2(shadow.xOffset()),
                                    code.prettyFloat2(flavor.iOS ? -shadow.yOffset() : shadow.yOffset()));
}

// The offset (O) and blur (B) a shadow is set with, scaled in a resizing
// drawing method.
struct OffsetAndBlur {
    // An expression for the whole size, not for one of its components.
    QString offset;
    // An expression for a single number.
    QString blur;
};

OffsetAndBlur offsetAndBlur(const QString& s, DLCodeProcedural& code)
{
    const QString offset = s + QStringLiteral(".shadowOffset");
    // Outside a resizing method the shadow's own properties are used as they stand.
    if (!code.shouldGenerateResizingMethod())
        return {offset, s + QStringLiteral(".shadowBlurRadius")};
    // A size cannot be multiplied by a number in these languages, so width and height are taken
    // apart, scaled one by one and put together again. With a scale of 2, an offset of (3, -5) and
    // a blur of 4 act as (6, -10) and 8. The shadow's expression is repeated in the result, so it
    // should be cheap to evaluate.
    const QString& k = code.resizedScaleIdentifier();
    const QLatin1String times(" * ");
    return {code.sizeFromExpressionX(QString(code.widthFromExpression(offset) % times % k),
                                     QString(code.heightFromExpression(offset) % times % k)),
            s % QLatin1String(".shadowBlurRadius") % times % k};
}

QString shadowUsageThroughItsVisitor(DLCodeProcedural_Shadow& fallback, const std::shared_ptr<DLShadow>& shadow,
                                     const DLVariable* variable, DLCodeProcedural& code)
{
    // The fallback also serves a null shadow, which still has to yield the variable's expression
    // or the missing-shadow name.
    auto& visitor = shadow ? visitorOf<DLCodeProcedural_Shadow>(*shadow, code, fallback) : fallback;
    return visitor.usageExpressionOfShadow(shadow, variable, code);
}

QString clipToRectLine(const QString& rect, DLCodeProcedural& code, const TargetFlavor& flavor)
{
    // A clip can only shrink until the state is restored, so the caller must have written a save
    // line first.
    if (flavor.swift && flavor.iOS)
        return QStringLiteral("context.clip(to: %1)").arg(rect);
    // The free function gave way to a method on the rectangle in Swift 4, hence the comparison
    // with 40.
    if (flavor.swift)
        return swiftVersionOfCode(code) < 40 ? QStringLiteral("NSRectClip(%1)").arg(rect)
                                             : QStringLiteral("%1.clip()").arg(rect);
    if (flavor.iOS)
        return QStringLiteral("CGContextClipToRect(context, %1);").arg(rect);
    return QStringLiteral("NSRectClip(%1);").arg(rect);
}

// The text's rectangle for the text inner shadow (T).
QString innerShadowTextRect(DLCodeProcedural_PathGraphic& visitor, const std::shared_ptr<DLGraphic>& graphic,
                            const DLPathGraphic& p, bool inset, DLCodeProcedural& code, const TargetFlavor& flavor)
{
    // With any vertical alignment other than 0 the rectangle goes by a name that must already be
    // declared in the generated method. It is used as it is, with neither typesetter offset nor
    // inset added.
    if (p.verticalAlignment() != 0)
        return p.identifier() + QStringLiteral("TextRect");
    QString t = visitor.usageExpressionForFrameRectOfGraphic(graphic, code);
    if (!flavor.swift && !flavor.iOS) {
        // Where the current typesetter places the text against the
        // compatible one the platform drew it with.
        const platform::Size offset = typesetterOffset(p, code.isFlipped());
        // The offset is applied first and the inset wrapped around it, giving
        // "NSInsetRect(NSOffsetRect(...), dx, dy)" when both apply.
        t = QStringLiteral("NSOffsetRect(%1, %2, %3)")
                .arg(t, code.prettyFloat2(offset.width), code.prettyFloat2(offset.height));
    }
    // The insets shrink the frame on both sides: with a horizontal inset of 4, a width of 100
    // leaves 92.
    if (inset) {
        const QString dx = code.prettyFloat2(p.textInsetHorizontal());
        const QString dy = code.prettyFloat2(p.textInsetVertical());
        if (flavor.swift)
            t = QStringLiteral("%1.insetBy(dx: %2, dy: %3)").arg(t, dx, dy);
        else
            t = QString::fromLatin1(flavor.iOS ? "CGRectInset(%1, %2, %3)" : "NSInsetRect(%1, %2, %3)").arg(t, dx, dy);
    }
    return t;
}

// The attributes the text is drawn with into the shadow's layer.
QString innerShadowTextAttributes(const QString& font, const QString& color, const QString& style, const QString& name,
                                  DLCodeProcedural& code, const TargetFlavor& flavor)
{
    // Objective-C uses the same three keys throughout, while Swift's spelling depends on its
    // version and is left to the shared helper. The font, colour and style are expressions, so a
    // style name must be declared before this line.
    if (!flavor.swift)
        return lineOf(code.declarationOfVariableWithIdentifier(
                          name, code.pointerTypeFromType(QStringLiteral("NSDictionary")),
                          QStringLiteral("@{NSFontAttributeName: %1, NSForegroundColorAttributeName: %2, "
                                         "NSParagraphStyleAttributeName: %3}")
                              .arg(font, color, style)),
                      code);
    return swiftTextAttributesDeclaration(name, font, color, style, code);
}

} // namespace

bool releasesManually(const DLCodeProcedural& code)
{
    // The cast fails for generators of other languages, so the answer is true only for Objective-C
    // without automatic reference counting.
    const auto* objectiveC = dynamic_cast<const DLCodeObjectiveC*>(&code);
    return objectiveC && !objectiveC->usesAutomaticReferenceCounting();
}

QString shadowUsageExpression(const std::shared_ptr<DLShadow>& shadow, const DLVariable* variable,
                              DLCodeProcedural& code)
{
    // A variable takes precedence over the shadow and returns before the shadow is marked for
    // declaration; callers that need the declaration as well mark it themselves.
    if (variable)
        return visitorOf<DLCodeProcedural_Variable>(*variable, code).usageExpressionOfVariable(*variable, code);
    // The request goes with the name, so that the generator knows the placeholder is in use.
    if (!shadow) {
        code.requestMissingShadow();
        return QStringLiteral("missingShadow");
    }
    // The test is for a null string, not an empty one: null means that the item is not made by an
    // expression. An item that is made by one returns here without being marked for declaration.
    if (const QString made = code.usageOfItemMadeByExpression(*shadow); !made.isNull())
        return made;
    code.setShadowNeedsDeclaration(shadow);
    // A style class shadow is reached as a member of that class, any other by its plain
    // identifier.
    if (shadow->usage() == DLLibraryItem::UsageStyleClass)
        return code.looksmithMember(shadow->identifier());
    return shadow->identifier();
}

QString shadowColorExpression(const DLShadow& shadow, DLCodeProcedural& code, const TargetFlavor& flavor)
{
    const QString e = colorUsage(shadow.color(), code);
    // An opacity within 0.001 of 1 adds nothing and leaves the colour expression bare: 0.9995 is
    // dropped, 0.998 is written.
    if (std::abs(shadow.opacity() - 1) < 0.001)
        return e;
    const QString opacity = code.prettyFloat2(shadow.opacity());
    const auto color = std::dynamic_pointer_cast<DLColor>(shadow.color());
    QString alpha = opacity;
    // A system colour counts as opaque: the opacity is its alpha.
    if (!(color && color->isSystem())) {
        // Both platforms' methods replace a colour's alpha instead of scaling it, so the colour's
        // own alpha is multiplied in. A colour with alpha 0.8 and a shadow opacity of 0.5 give
        // 0.4; passing the opacity alone would give 0.5.
        if (flavor.swift)
            alpha = QStringLiteral("%1 * %2").arg(opacity, flavor.iOS ? QStringLiteral("%1.cgColor.alpha").arg(e)
                                                                      : QStringLiteral("%1.alphaComponent").arg(e));
        else if (flavor.iOS)
            alpha = QStringLiteral("CGColorGetAlpha(%1.CGColor) * %2").arg(e, opacity);
        else
            alpha = QStringLiteral("%1 * %2.alphaComponent").arg(opacity, e);
    }
    return flavor.swift ? QStringLiteral("%1.withAlphaComponent(%2)").arg(e, alpha)
                        : QStringLiteral("[%1 colorWithAlphaComponent: %2]").arg(e, alpha);
}

QString swiftShadowConstructor(const DLShadow& shadow, DLCodeProcedural& code, const TargetFlavor& flavor)
{
    // NSShadow has no such initialiser of its own, so the generated code must include the
    // extension that adds it. The opacity has no argument here because it is already part of the
    // colour.
    return QStringLiteral("NSShadow(color: %1, offset: %2, blurRadius: %3)")
        .arg(shadowColorExpression(shadow, code, flavor), offsetSize(shadow, code, flavor),
             code.prettyFloat2(shadow.blurRadius()));
}

QString shadowDeclarations(const std::shared_ptr<DLShadow>& shadow, DLCodeProcedural& code, const TargetFlavor& flavor)
{
    if (!shadow)
        return QString();
    const QString identifier = shadow->identifier();
    const bool styleClass = shadow->usage() == DLLibraryItem::UsageStyleClass;
    const QString blur = code.prettyFloat2(shadow->blurRadius());
    // Swift and Objective-C assign the three properties with the same text apart from the closing
    // semicolon, so one helper serves the declarations that do not use a constructor.
    const auto properties = [&](const QString& name) {
        const QString end = flavor.swift ? QString() : QStringLiteral(";");
        return lineOf(QStringLiteral("%1.shadowColor = %2").arg(name, shadowColorExpression(*shadow, code, flavor)) + end,
                      code)
            + lineOf(QStringLiteral("%1.shadowOffset = %2").arg(name, offsetSize(*shadow, code, flavor)) + end, code)
            + lineOf(QStringLiteral("%1.shadowBlurRadius = %2").arg(name, blur) + end, code);
    };

    if (flavor.swift) {
        // The style class caches its shadows with the constructor.
        if (styleClass)
            return QString();
        // With the extension at hand the shadow takes one line; without it, the object is created
        // empty and its properties follow.
        if (code.needsShadowCategory()) {
            // Only macOS registers the extension from here, and only with a Swift generator.
            if (!flavor.iOS)
                if (auto* swift = dynamic_cast<DLCodeSwift*>(&code))
                    swift->requestNSShadowCategory();
            return lineOf(code.declarationOfVariableWithIdentifier(identifier, QStringLiteral("let"),
                                                                   swiftShadowConstructor(*shadow, code, flavor)),
                          code);
        }
        // "let" is enough although the properties change afterwards: NSShadow is a class, and only
        // the reference is constant.
        return lineOf(code.declarationOfVariableWithIdentifier(identifier, QStringLiteral("let"), QStringLiteral("NSShadow()")),
                      code)
            + properties(identifier);
    }

    const QString type = code.pointerTypeFromType(QStringLiteral("NSShadow"));
    const QString made = QStringLiteral("[[NSShadow alloc] init]");
    // The macOS object comes from alloc and init without autorelease. Under manual memory
    // management a local one is therefore owned by the generated method until the line from
    // shadowCleanUp releases it.
    if (!flavor.iOS) {
        // A style class shadow is assigned to an underscored name without a type, so that name
        // must be declared elsewhere. The same name has to prefix the property lines.
        if (styleClass)
            return lineOf(QStringLiteral("_%1 = %2;").arg(identifier, made), code) + properties(QLatin1Char('_') + identifier);
        return lineOf(code.declarationOfVariableWithIdentifier(identifier, type, made), code) + properties(identifier);
    }

    const QString constructor = QStringLiteral("[NSShadow shadowWithColor: %1 offset: %2 blurRadius: %3]")
                                    .arg(shadowColorExpression(*shadow, code, flavor), offsetSize(*shadow, code, flavor), blur);
    const bool manual = releasesManually(code);
    // The style class always uses the constructor on iOS, so the category is requested here
    // whatever needsShadowCategory would say.
    if (styleClass) {
        if (auto* objectiveC = dynamic_cast<DLCodeObjectiveC*>(&code))
            objectiveC->requestNSShadowCategory();
        // By Cocoa's naming convention the constructor returns an object the caller does not own.
        // Stored beyond the current method, it needs a retain when memory is managed by hand.
        return lineOf(manual ? QStringLiteral("_%1 = [%2 retain];").arg(identifier, constructor)
                             : QStringLiteral("_%1 = %2;").arg(identifier, constructor),
                      code);
    }
    // The constructor's result needs no release, so this line is the same with and without
    // automatic reference counting.
    if (code.needsShadowCategory())
        return lineOf(code.declarationOfVariableWithIdentifier(identifier, type, constructor), code);
    // Autoreleasing at the declaration is what lets shadowCleanUp skip iOS; removing it would
    // leave the object without a release.
    return lineOf(code.declarationOfVariableWithIdentifier(
                      identifier, type, manual ? QStringLiteral("[%1 autorelease]").arg(made) : made),
                  code)
        + properties(identifier);
}

QString shadowPrefix(DLCodeProcedural& code, const TargetFlavor& flavor)
{
    // On iOS saving the state is itself a call on the context, so the context has to be available.
    if (flavor.iOS)
        code.requestCGContext();
    return lineOf(code.saveGraphicsState(), code);
}

QString shadowSuffix(DLCodeProcedural& code, const TargetFlavor& flavor)
{
    if (flavor.iOS)
        code.requestCGContext();
    // Restoring the state is what removes the shadow again, so this text must follow a
    // shadowPrefix and come after the drawing that is to cast the shadow.
    return lineOf(code.restoreGraphicsState(), code);
}

QString setShadowStatements(DLCodeProcedural_Shadow& visitor, const std::shared_ptr<DLShadow>& shadow,
                            const DLVariable* variable, DLCodeProcedural& code, const TargetFlavor& flavor)
{
    // The item is declared even when a variable gives the value: the
    // variable's default names it.
    if (shadow)
        code.setShadowNeedsDeclaration(shadow);
    // On iOS the statement written below always names the context; on macOS only the resizing
    // forms do, and they ask for it themselves.
    if (flavor.iOS)
        code.requestCGContext();
    const QString s = shadowUsageThroughItsVisitor(visitor, shadow, variable, code);
    // The offset and blur expressions are built only by the statements that
    // write them: most set the shadow whole ("[shadow set];").
    const bool resizing = code.shouldGenerateResizingMethod();
    // On macOS the shadow object can set itself, but only with its stored offset and blur. A
    // resizing method needs scaled values, so it turns to the Core Graphics call.
    if (!flavor.swift && (resizing || !flavor.iOS)) {
        if (!resizing)
            return lineOf(QStringLiteral("[%1 set];").arg(s), code);
        code.requestCGContext();
        // The four lines joined in one allocation: every shadowed fill of a
        // resizing method writes them.
        const QString& indent = code.indentString();
        // For a shadow named glow the result is the opening of the call, the scaled offset, the
        // scaled blur and "[glow.shadowColor CGColor]);", one to a line, the last three indented a
        // further four spaces.
        const OffsetAndBlur ob = offsetAndBlur(s, code);
        return indent % QLatin1String("CGContextSetShadowWithColor(context,\n") % indent % QLatin1String("    ")
            % ob.offset % QLatin1String(",\n") % indent % QLatin1String("    ") % ob.blur % QLatin1String(",\n")
            % indent % QLatin1String("    [") % s % QLatin1String(".shadowColor CGColor]);\n");
    }
    // What remains for Objective-C is iOS without resizing, where the properties go in unscaled
    // and the call fits on one line.
    if (!flavor.swift)
        return lineOf(QStringLiteral("CGContextSetShadowWithColor(context, %1.shadowOffset, %1.shadowBlurRadius, "
                                     "[%1.shadowColor CGColor]);")
                          .arg(s),
                      code);
    if (!flavor.iOS) {
        if (!resizing)
            return lineOf(QStringLiteral("%1.set()").arg(s), code);
        code.requestCGContext();
        const OffsetAndBlur ob = offsetAndBlur(s, code);
        // The colour property is optional in Swift on macOS, hence the exclamation mark in the
        // generated line.
        return lineOf(QStringLiteral("context.setShadow(offset: %1, blur: %2, color: %3.shadowColor!.cgColor)")
                          .arg(ob.offset, ob.blur, s),
                      code);
    }
    // This serves iOS Swift with and without resizing, since the pair already holds plain or
    // scaled expressions. The colour is cast because iOS declares the property without a specific
    // type.
    const OffsetAndBlur ob = offsetAndBlur(s, code);
    return lineOf(QStringLiteral("context.setShadow(offset: %1, blur: %2, color: (%3.shadowColor as! UIColor).cgColor)")
                      .arg(ob.offset, ob.blur, s),
                  code);
}

QString shadowCleanUp(const std::shared_ptr<DLShadow>& shadow, DLCodeProcedural& code, const TargetFlavor& flavor)
{
    // Only the macOS declaration allocates without autoreleasing.
    if (!shadow || flavor.swift || flavor.iOS || !releasesManually(code)
        || shadow->usage() != DLLibraryItem::UsageLocal)
        return QString();
    // Pairs with the alloc in shadowDeclarations, so it must come after the last use of the
    // shadow. Shadows of a style class outlive the method and are not released here.
    return lineOf(QStringLiteral("[%1 release];").arg(shadow->identifier()), code);
}

QString innerShadowBlock(DLCodeProcedural_Shadow& visitor, const std::shared_ptr<DLShadow>& shadow,
                         const DLVariable* variable, const std::shared_ptr<DLGraphic>& graphic, bool forText,
                         DLCodeProcedural& code, const TargetFlavor& flavor)
{
    // The type is tested before anything is requested, so another kind of graphic, or none, leaves
    // the generator untouched.
    auto* p = dynamic_cast<DLPathGraphic*>(graphic.get());
    if (!p)
        return QString();
    // As when setting a shadow, the item is marked even if a variable supplies the value.
    if (shadow)
        code.setShadowNeedsDeclaration(shadow);
    const QString s = shadowUsageThroughItsVisitor(visitor, shadow, variable, code);
    // Unlike the plain set statements, this block names the context in the lines of all flavours.
    code.requestCGContext();

    const bool objectiveC = !flavor.swift;
    const bool macOS = !flavor.iOS;
    const QString identifier = p->identifier();
    // The block refers to the path by name, so in the shape case it has to follow the path's
    // declaration in the generated method.
    const QString path = identifier + QStringLiteral("Path");
    const QString q = s + QStringLiteral(".shadowColor");
    // On iOS Swift the colour needs a cast before its members can be used; the parentheses let
    // calls be appended.
    const QString c = QStringLiteral("(%1.shadowColor as! UIColor)").arg(s);
    // Swift gets no enclosing block below, so the helper's name carries the graphic's identifier.
    // The two endings keep the shape's and the text's inner shadow of one graphic apart.
    const QString h = identifier + (forText ? QStringLiteral("OpaqueTextShadow") : QStringLiteral("OpaqueShadow"));
    const OffsetAndBlur ob = offsetAndBlur(s, code);
    const bool resizing = code.shouldGenerateResizingMethod();
    const QString k = code.resizedScaleIdentifier();
    const QString layerBegin = beginTransparencyLayerStatement(flavor);
    const QString layerEnd = endTransparencyLayerStatement(flavor);
    // One inset of at least 0.001 in either direction, positive or negative, is enough.
    const bool inset = !(std::abs(p->textInsetHorizontal()) < 0.001 && std::abs(p->textInsetVertical()) < 0.001);

    QString text = kEmptyLine;
    // The name stays on the comment's line.
    text += lineOf(QStringLiteral("////// %1 %2")
                       .arg(DLCodeProcedural::singleLineCommentText(p->name()),
                            forText ? QStringLiteral("Text Inner Shadow") : QStringLiteral("Inner Shadow")),
                   code);
    // The clip, alpha, shadow and blend mode set from here on last until the restore near the end.
    text += lineOf(code.saveGraphicsState(), code);
    // The clip limits the work to the area concerned. The inset rectangle has a name of its own,
    // which is declared only by the code that draws the text.
    if (forText)
        text += lineOf(clipToRectLine(identifier + (inset ? QStringLiteral("Inset") : QStringLiteral("Rect")), code, flavor),
                       code);
    else
        text += lineOf(clipToRectLine(path + QStringLiteral(".bounds"), code, flavor), code);
    // Switches off a shadow that may still be set from outside; otherwise the outer layer would
    // cast it when it is composited.
    if (objectiveC)
        text += lineOf(macOS ? QStringLiteral("CGContextSetShadowWithColor(context, NSZeroSize, 0, NULL);")
                             : QStringLiteral("CGContextSetShadowWithColor(context, CGSizeZero, 0, NULL);"),
                       code);
    else
        text += lineOf(macOS ? QStringLiteral("context.setShadow(offset: NSSize.zero, blur: 0, color: nil)")
                             : QStringLiteral("context.setShadow(offset: CGSize.zero, blur: 0)"),
                       code);
    if (!(flavor.swift && flavor.iOS))
        text += kEmptyLine;
    // The shadow colour's alpha is applied once, to the finished outer layer. Everything inside
    // can then be drawn opaque, which the blending below depends on.
    if (objectiveC)
        text += lineOf(macOS ? QStringLiteral("CGContextSetAlpha(context, %1.shadowColor.alphaComponent);").arg(s)
                             : QStringLiteral("CGContextSetAlpha(context, CGColorGetAlpha([%1 CGColor]));").arg(q),
                       code);
    else
        text += lineOf(macOS ? QStringLiteral("context.setAlpha(%1.shadowColor!.alphaComponent)").arg(s)
                             : QStringLiteral("context.setAlpha(%1.cgColor.alpha)").arg(c),
                       code);
    // The outer layer starts out transparent, so the source-out blending meets only this block's
    // own shadow and not the drawing beneath it.
    text += lineOf(layerBegin, code);
    if (objectiveC) {
        // A block keeps the fixed helper name local to this shadow.
        text += lineOf(QStringLiteral("{"), code);
        // Undone by the dedent just before the closing brace; the two must stay paired or the rest
        // of the method is indented wrongly.
        code.indent();
    }

    // The opaque copy of the shadow.
    if (objectiveC && macOS) {
        // On macOS the helper is a whole shadow object, because the platform can set it directly.
        // On iOS the same name stands for a colour.
        text += lineOf(code.declarationOfHelperVariableWithIdentifier(
                           QStringLiteral("opaqueShadow"), code.pointerTypeFromType(QStringLiteral("NSShadow")),
                           QStringLiteral("[[NSShadow alloc] init]")),
                       code);
        text += lineOf(QStringLiteral("opaqueShadow.shadowColor = [%1.shadowColor colorWithAlphaComponent: 1];").arg(s),
                       code);
        // In a resizing method the copy takes the scaled offset, and below it the scaled blur, so
        // it can set itself without a Core Graphics call.
        text += lineOf(resizing ? QStringLiteral("opaqueShadow.shadowOffset = %1;").arg(ob.offset)
                                : QStringLiteral("opaqueShadow.shadowOffset = %1.shadowOffset;").arg(s),
                       code);
        text += lineOf(resizing ? QStringLiteral("opaqueShadow.shadowBlurRadius = %1.shadowBlurRadius * %2;").arg(s, k)
                                : QStringLiteral("opaqueShadow.shadowBlurRadius = %1.shadowBlurRadius;").arg(s),
                       code);
        text += lineOf(QStringLiteral("[opaqueShadow set];"), code);
    } else if (objectiveC) {
        text += lineOf(code.declarationOfHelperVariableWithIdentifier(
                           QStringLiteral("opaqueShadow"), code.pointerTypeFromType(QStringLiteral("UIColor")),
                           QStringLiteral("[%1 colorWithAlphaComponent: 1]").arg(q)),
                       code);
        // With only a colour to hand, offset and blur are passed to the call; the pair is already
        // scaled where that is needed.
        text += lineOf(QStringLiteral("CGContextSetShadowWithColor(context, %1, %2, [opaqueShadow CGColor]);")
                           .arg(ob.offset, ob.blur),
                       code);
    } else if (macOS) {
        text += lineOf(code.declarationOfHelperVariableWithIdentifier(h, QStringLiteral("let"), QStringLiteral("NSShadow()")),
                       code);
        // Alpha 1 makes the copy opaque; the original's alpha has already gone into the context
        // above.
        text += lineOf(QStringLiteral("%1.shadowColor = %2.shadowColor!.withAlphaComponent(1)").arg(h, s), code);
        text += lineOf(resizing ? QStringLiteral("%1.shadowOffset = %2").arg(h, ob.offset)
                                : QStringLiteral("%1.shadowOffset = %2.shadowOffset").arg(h, s),
                       code);
        text += lineOf(resizing ? QStringLiteral("%1.shadowBlurRadius = %2.shadowBlurRadius * %3").arg(h, s, k)
                                : QStringLiteral("%1.shadowBlurRadius = %2.shadowBlurRadius").arg(h, s),
                       code);
        text += lineOf(QStringLiteral("%1.set()").arg(h), code);
    } else {
        // Here the helper is a colour as well, so it can be used directly as the fill below.
        text += lineOf(code.declarationOfHelperVariableWithIdentifier(h, QStringLiteral("let"),
                                                                      QStringLiteral("%1.withAlphaComponent(1)").arg(c)),
                       code);
        text += lineOf(QStringLiteral("context.setShadow(offset: %1, blur: %2, color: %3.cgColor)").arg(ob.offset, ob.blur, h),
                       code);
    }
    if (macOS || (forText && objectiveC))
        text += kEmptyLine;
    // Source-out keeps the source only where the destination is clear. The shape's shadow lands in
    // the empty outer layer first, then the shape itself. Where the shadow is solid, 1 - 1 = 0 of
    // the shape stays; where it does not reach, 1 - 0 = 1 stays. What is left is the rim inside
    // the outline, which is the inner shadow.
    text += lineOf(objectiveC ? QStringLiteral("CGContextSetBlendMode(context, kCGBlendModeSourceOut);")
                              : QStringLiteral("context.setBlendMode(.sourceOut)"),
                   code);
    // The inner layer gathers the drawing into one image, so that shadow and blend mode act on it
    // once as a whole.
    text += lineOf(layerBegin, code);
    text += kEmptyLine;

    // The shape is filled with the opaque shadow colour, since the part of the fill that survives
    // the blending is what is seen.
    if (!forText) {
        if (objectiveC)
            text += lineOf(macOS ? QStringLiteral("[opaqueShadow.shadowColor setFill];") : QStringLiteral("[opaqueShadow setFill];"),
                           code);
        else
            text += lineOf(macOS ? QStringLiteral("%1.shadowColor!.setFill()").arg(h) : QStringLiteral("%1.setFill()").arg(h),
                           code);
        text += lineOf(objectiveC ? QStringLiteral("[%1 fill];").arg(path) : QStringLiteral("%1.fill()").arg(path), code);
    } else {
        if (flavor.swift && flavor.iOS) {
            text += lineOf(QStringLiteral("%1.setFill()").arg(h), code);
            text += kEmptyLine;
        }
        // Font, text and frame expressions come from the graphic's own visitor, so the shadow's
        // text matches the text drawn by the graphic.
        auto& own = visitorOf<DLCodeProcedural_PathGraphic>(*graphic, code);
        const QString font = own.usageExpressionForFontOfGraphic(graphic, code);
        // The paragraph style is only named here; the code that draws the text must have declared
        // it.
        const QString style = identifier + QStringLiteral("Style");
        QString attributes;
        QString color;
        // In Objective-C the braces keep the dictionary's name local. Swift has no block here, so
        // its names get an extra word to stay clear of other attributes of the same graphic.
        if (objectiveC) {
            attributes = identifier + QStringLiteral("FontAttributes");
            color = macOS ? colorUsage(shadow ? shadow->color() : nullptr, code) : QStringLiteral("opaqueShadow");
        } else {
            attributes = identifier + (macOS ? QStringLiteral("ShadowFontAttributes") : QStringLiteral("InnerShadowFontAttributes"));
            color = macOS ? colorUsage(shadow ? shadow->color() : nullptr, code) : c;
        }
        text += innerShadowTextAttributes(font, color, style, attributes, code, flavor);
        if (macOS)
            text += kEmptyLine;
        // The rectangle has to match the one the text was drawn in, or the shadow's edge would not
        // follow the glyphs.
        const QString rect = innerShadowTextRect(own, graphic, *p, inset, code, flavor);
        const QString string = own.usageExpressionForTextOfGraphic(graphic, code);
        text += lineOf(flavor.swift ? QStringLiteral("%1.draw(in: %2, withAttributes: %3)").arg(string, rect, attributes)
                                    : QStringLiteral("[%1 drawInRect: %2 withAttributes: %3];").arg(string, rect, attributes),
                       code);
    }
    text += kEmptyLine;
    // Closing the inner layer is the moment when the opaque shadow is cast and source-out takes
    // effect.
    text += lineOf(layerEnd, code);
    // Released while its name is still in scope, before the brace closes. The iOS helper is a
    // colour the block does not own and needs no release.
    if (objectiveC && macOS && releasesManually(code))
        text += lineOf(QStringLiteral("[opaqueShadow release];"), code);
    if (objectiveC) {
        code.dedent();
        text += lineOf(QStringLiteral("}"), code);
    }
    // Closing the outer layer puts the finished rim on the drawing, with the alpha set at the
    // start.
    text += lineOf(layerEnd, code);
    // Comes last, since both layers were opened after the save; it also lifts the clip.
    text += lineOf(code.restoreGraphicsState(), code);
    text += kEmptyLine;
    return text;
}

} // namespace codegen
