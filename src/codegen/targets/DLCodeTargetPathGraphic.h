#pragma once
// How the drawing-API targets draw a path graphic: the fill (a colour,
// or the gradient and image code of the fill visitors), the stroke with its
// line settings and dash, the text with its paragraph style, attributes,
// insets and vertical alignment, the clip to the outline, and the calls
// that build the outline element by element. One layer serves all five,
// shaped by the target's flavour; the gradient and image statements come
// from the fill layer beneath it (DLCodeTargetFills.h).

#include "codegen/targets/DLCodeTargetFills.h"
#include "codegen/targets/DLCodeTargetRectangularGraphic.h"
#include "platform/Geometry.h"

namespace platform {
class AttributedString;
}

namespace codegen {

QString pathGraphicDrawing(DLCodeProcedural_PathGraphic& visitor, const std::shared_ptr<DLGraphic>& graphic,
                           DLCodeProcedural& code, const TargetFlavor& flavor);
QString pathGraphicClip(DLCodeProcedural_PathGraphic& visitor, const std::shared_ptr<DLGraphic>& graphic,
                        DLCodeProcedural& code, const TargetFlavor& flavor);
// The text expression of the Swift targets: the bound variable's, else the
// common one with "textContent" named "<identifier>TextContent".
QString swiftTextExpression(DLCodeProcedural_PathGraphic& visitor, const std::shared_ptr<DLGraphic>& graphic,
                            DLCodeProcedural& code);
// The text as a string literal of the generator's language.
QString sanitizedTextLiteral(const QString& text, DLCodeProcedural& code);
// The Swift version of a Swift generator, else 0.
qint64 swiftVersionOfCode(const DLCodeProcedural& code);
// Swift's "let <name> = [...]" of a text's font, colour and paragraph style
// attributes (keys by Swift version).
QString swiftTextAttributesDeclaration(const QString& name, const QString& font, const QString& color,
                                       const QString& style, DLCodeProcedural& code);
// The path-construction statements.
QString bezierPathVariableDeclaration(const QString& identifier, DLCodeProcedural& code, const TargetFlavor& flavor);
QString moveToStatement(const QString& point, const QString& identifier, const TargetFlavor& flavor);
QString lineToStatement(const QString& point, const QString& identifier, const TargetFlavor& flavor);
QString curveToStatement(const QString& point, const QString& control1, const QString& control2,
                         const QString& identifier, const TargetFlavor& flavor);
QString closePathStatement(const QString& identifier, const TargetFlavor& flavor);

// The rectangle the text's glyphs occupy when laid out in the rectangle
// with the typesetter behaviour (macOS targets; the shadow visitor uses it
// too): a zero-sized rectangle at the given origin when the layout has no
// outline, the zero rectangle for an empty text.
platform::Rect usedRectForAttributedString(const platform::AttributedString& text, const platform::Rect& rect,
                                           int typesetterBehavior);

// How far the current typesetter places the text of the graphic (in its
// inset rectangle) from where the compatible one does: the used rectangles'
// left edges and bottom edges apart, the latter negated on a flipped canvas
// (macOS targets; the text block and the text inner shadow use it).
platform::Size typesetterOffset(const DLPathGraphic& graphic, bool flipped);

} // namespace codegen

template <class Base, const codegen::TargetFlavor& Flavor>
class DLCodeTargetPathGraphicLayer : public Base {
public:
    QString drawingOfGraphic(const std::shared_ptr<DLGraphic>& graphic, DLCodeProcedural& code) override
    {
        return codegen::pathGraphicDrawing(*this, graphic, code, Flavor);
    }
    QString clipOfGraphic(const std::shared_ptr<DLGraphic>& graphic, DLCodeProcedural& code) override
    {
        return codegen::pathGraphicClip(*this, graphic, code, Flavor);
    }
    QString sanitizedStringOfText(const QString& text, DLCodeProcedural& code) override
    {
        return codegen::sanitizedTextLiteral(text, code);
    }
    QString usageExpressionForTextOfGraphic(const std::shared_ptr<DLGraphic>& graphic, DLCodeProcedural& code) override
    {
        if constexpr (Flavor.swift)
            return codegen::swiftTextExpression(*this, graphic, code);
        else
            return Base::usageExpressionForTextOfGraphic(graphic, code);
    }
    QString declarationOfBezierPathVariableWithIdentifier(const QString& identifier, DLCodeProcedural& code) override
    {
        return codegen::bezierPathVariableDeclaration(identifier, code, Flavor);
    }
    QString expressionMoveToPoint(const QString& point, const QString& identifier, DLCodeProcedural&) override
    {
        return codegen::moveToStatement(point, identifier, Flavor);
    }
    QString expressionLineToPoint(const QString& point, const QString& identifier, DLCodeProcedural&) override
    {
        return codegen::lineToStatement(point, identifier, Flavor);
    }
    QString expressionCurveToPoint(const QString& point, const QString& controlPoint1, const QString& controlPoint2,
                                   const QString& identifier, DLCodeProcedural&) override
    {
        return codegen::curveToStatement(point, controlPoint1, controlPoint2, identifier, Flavor);
    }
    QString expressionClosePathIdentifier(const QString& identifier, DLCodeProcedural&) override
    {
        return codegen::closePathStatement(identifier, Flavor);
    }
};

template <class Base>
class DLCodePathGraphicLayer<DLCodeOSXObjectiveC, Base>
    : public DLCodeTargetPathGraphicLayer<
          DLCodeTargetFillLayer<DLCodeRectangularGraphicLayer<DLCodeOSXObjectiveC, Base>, codegen::kOSXObjectiveCFlavor>, codegen::kOSXObjectiveCFlavor> {};
template <class Base>
class DLCodePathGraphicLayer<DLCodeIOSObjectiveC, Base>
    : public DLCodeTargetPathGraphicLayer<
          DLCodeTargetFillLayer<DLCodeRectangularGraphicLayer<DLCodeIOSObjectiveC, Base>, codegen::kIOSObjectiveCFlavor>, codegen::kIOSObjectiveCFlavor> {};
template <class Base>
class DLCodePathGraphicLayer<DLCodeOSXSwift, Base>
    : public DLCodeTargetPathGraphicLayer<
          DLCodeTargetFillLayer<DLCodeRectangularGraphicLayer<DLCodeOSXSwift, Base>, codegen::kOSXSwiftFlavor>, codegen::kOSXSwiftFlavor> {};
template <class Base>
class DLCodePathGraphicLayer<DLCodeIOSSwift, Base>
    : public DLCodeTargetPathGraphicLayer<
          DLCodeTargetFillLayer<DLCodeRectangularGraphicLayer<DLCodeIOSSwift, Base>, codegen::kIOSSwiftFlavor>, codegen::kIOSSwiftFlavor> {};
template <class Base>
class DLCodePathGraphicLayer<DLCodeIOSMonoTouch, Base>
    : public DLCodeTargetPathGraphicLayer<
          DLCodeTargetFillLayer<DLCodeRectangularGraphicLayer<DLCodeIOSMonoTouch, Base>, codegen::kIOSCSharpFlavor>, codegen::kIOSCSharpFlavor> {};
