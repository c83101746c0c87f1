#include "codegen/targets/DLCodeCanvasJavaScriptVisitors.h"

#include <algorithm>
#include <cmath>

DL_DEFINE_CODE_TARGET_VISITORS(DLCodeCanvasJavaScript)

QString canvasJavaScriptColorLiteral(const platform::Color& color, DLCodeProcedural& code)
{
    const auto byte = [](double component) {
        return QString::number(qint64(std::lround(std::clamp(component, 0.0, 1.0) * 255)));
    };
    return QStringLiteral("'rgba(%1, %2, %3, %4)'")
        .arg(byte(color.redComponent()), byte(color.greenComponent()), byte(color.blueComponent()),
             code.prettyFloat2(std::clamp(color.alphaComponent(), 0.0, 1.0)));
}
