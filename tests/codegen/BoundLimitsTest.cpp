// Bound values in generated code kept inside their property's limit, as the
// canvas keeps them: a height bound to a parameter is written clamped to the
// height's minimum, with a number that is not finite taking the minimum,
// and an opacity between 0 and 1, in each target that writes expressions.
// Whether the clamped code draws what the canvas draws is the generated-code
// check's (tests/codegen_check).

#include "CodegenTestSupport.h"
#include "codegen/DLCode.h"
#include "codegen/DLCodeProcedural.h"
#include "model/document/DLDocument.h"
#include "model/graphics/DLGroup.h"
#include "model/graphics/DLRoundedRectangle.h"
#include "model/library/DLColor.h"
#include "model/library/DLLibrary.h"
#include "model/library/DLVariable.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

class BoundLimitsInCode : public DocumentTest {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        document = newDocument();
        canvas = document->allCanvases().front();
        canvas->setIdentifier(QStringLiteral("canvas1"));
        library = document->library();
    }

    // The drawing code of the canvas in the target, its parameters given.
    QString drawing(quint64 target, const DLCodeProcedural::Parameters& parameters)
    {
        DLCode::Selection selection;
        for (const auto& graphic : canvas->allGraphics())
            selection.insert(graphic);
        const auto code = std::dynamic_pointer_cast<DLCodeProcedural>(
            DLCode::codeForCanvas(canvas, selection, library, target, 0, 0, 120, 0, 0, QStringLiteral("Looksmith")));
        EXPECT_TRUE(code);
        if (!code)
            return {};
        code->setParameters(parameters);
        code->generate();
        if (target == DLDocument::TargetJavaScript)
            return code->resources().value(platform::Value(QStringLiteral("canvas.js"))).toString();
        return code->resources().value(platform::Value(code->mainResource())).toString();
    }

    std::shared_ptr<DLDocument> document;
    std::shared_ptr<DLCanvas> canvas;
    std::shared_ptr<DLLibrary> library;
};

TEST_F(BoundLimitsInCode, BoundHeightAndOpacityKeepTheirLimits)
{
    const auto size = library->addVariableWithName(QStringLiteral("size"), DLVariable::KindNumber);
    size->setUsage(DLLibraryItem::UsageParameter);
    const auto fade = library->addVariableWithName(QStringLiteral("fade"), DLVariable::KindNumber);
    fade->setUsage(DLLibraryItem::UsageParameter);
    auto box = DLGraphic::graphicWithCanvas<DLRectangle>(canvas);
    box->setName(QStringLiteral("box"));
    box->setWidth(40);
    box->setHeight(30);
    canvas->rootGroup()->addGraphic(box);
    box->useVariable(size, QStringLiteral("displayHeight"));
    box->useVariable(fade, QStringLiteral("alpha"));
    const struct {
        const char* target;
        quint64 id;
        const char* height;
        const char* opacity;
    } cases[] = {
        {"macOS Objective-C", DLDocument::TargetOSXObjectiveC, "(isfinite((CGFloat)(size)) ? MAX(1, size) : 1)",
         "((fade) > 0 ? MIN(fade, 1) : 0)"},
        {"iOS Swift", DLDocument::TargetIOSSwift, "(CGFloat(size).isFinite ? max(1, size) : 1)",
         "((fade) > 0 ? min(fade, 1) : 0)"},
        {"C#", DLDocument::TargetIOSMonoTouch, "(!double.IsNaN(size) && !double.IsInfinity(size) ? NMath.Max(1.0f, size) : 1.0f)",
         "((fade) > 0.0f ? NMath.Min(fade, 1.0f) : 0.0f)"},
        {"JavaScript", DLDocument::TargetJavaScript, "(isFinite(size) ? Math.max(1, size) : 1)",
         "((fade) > 0 ? Math.min(fade, 1) : 0)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        const QString text = drawing(c.id, {size, fade});
        EXPECT_TRUE(text.contains(QString::fromLatin1(c.height))) << qPrintable(text);
        EXPECT_TRUE(text.contains(QString::fromLatin1(c.opacity))) << qPrintable(text);
    }
}

} // namespace
