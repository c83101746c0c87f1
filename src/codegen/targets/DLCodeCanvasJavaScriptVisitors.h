#pragma once
// The visitor family of the JavaScript canvas target
// (DLCodeCanvasJavaScript_Oval, DLCodeCanvasJavaScript_Color, ...). Until the
// target specialises a kind, its visitors answer as the procedural ones; a
// specialisation is a partial specialisation of the kind's layer
// (DLCodeTargetVisitorFamily.h), declared above the family.

#include "codegen/DLCodeProceduralLibraryVisitors.h"
#include "codegen/targets/DLCodeTargetVisitorFamily.h"

class DLCodeCanvasJavaScript;

// A colour as the CSS string the canvas API takes: 'rgba(r, g, b, a)', red,
// green and blue as rounded bytes, alpha from 0 to 1.
QString canvasJavaScriptColorLiteral(const platform::Color& color, DLCodeProcedural& code);

template <class Base>
class DLCodeColorLayer<DLCodeCanvasJavaScript, Base> : public Base {
public:
    QString colorExpressionOfNSColor(const platform::Color& color, DLCodeProcedural& code) override
    {
        return canvasJavaScriptColorLiteral(color, code);
    }
};

DL_DECLARE_CODE_TARGET_VISITORS(DLCodeCanvasJavaScript)
