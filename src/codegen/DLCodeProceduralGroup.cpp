// The group walk of the procedural family: a group's header, braces, prefix,
// clip and suffix, and its children in drawing order, each in its own
// transform and layer, grouped into conditional blocks by visibility.

#include "codegen/DLCodeProceduralVisitors.h"
#include "codegen/DLCodeCasts.h"

#include "codegen/DLCodeProcedural.h"
#include "model/graphics/DLDrawingPlan.h"
#include "model/graphics/DLGraphic.h"
#include "model/graphics/DLGroup.h"
#include "model/graphics/DLRectangularGraphic.h"

#include <QStringBuilder>

#include <algorithm>
#include <cmath>

using codegen::marker;

namespace {

const QString kVisibilityMode = QStringLiteral("visibilityMode");

// The text's character two before its end (the first of its two final line
// feeds) becomes the replacement.
void replaceTwoBeforeEnd(QString& text, const QString& replacement)
{
    if (text.size() < 2) {
        text += replacement;
        return;
    }
    text.replace(text.size() - 2, 1, replacement);
}

DLCodeProcedural_Graphic& graphicVisitor(const DLGraphic& graphic, DLCodeProcedural& code)
{
    return visitorOf<DLCodeProcedural_Graphic>(graphic, code);
}

DLCodeProcedural_Group& groupVisitor(const DLGraphic& group, DLCodeProcedural& code)
{
    return visitorOf<DLCodeProcedural_Group>(group, code);
}

// A child's declarations and drawing, appended with room made for both at
// once: the outline of a path of a million points is some 100 MB of text,
// which a joined temporary would copy twice.
void appendDeclarationsAndDrawing(QString& text, const QString& declarations, const QString& drawing)
{
    // The room grows by at least half again: made to the exact size for
    // each child, it would move the group's whole text once per child.
    const qsizetype needed = text.size() + declarations.size() + drawing.size() + 2;
    if (needed > text.capacity())
        text.reserve(std::max(needed, text.capacity() + text.capacity() / 2));
    text += declarations;
    text += drawing;
}

} // namespace

QString DLCodeProcedural_Group::drawingOfGraphic(const std::shared_ptr<DLGraphic>& graphic, DLCodeProcedural& code)
{
    const auto* group = DLMemoizedDowncast<const DLGroup>(graphic.get());
    if (!group)
        return QString();
    auto& target = groupVisitor(*group, code);
    const DLGraphicPtr& clip = group->clip();
    const bool selected = code.selection().contains(graphic.get());
    const bool enclosed = clip || !group->isRootGroup();
    const bool wrapped = clip || !group->isSimpleGroup() || group->needsTransformation();
    const bool braces = enclosed && code.wantsCurlyBracesIndentationForGroups();

    QString text;
    if (selected) {
        if (enclosed) {
            text += line(QStringLiteral("//// ") + DLCodeProcedural::singleLineCommentText(group->name()), code);
            if (braces) {
                text += line(QStringLiteral("{"), code);
                code.indent();
            }
        }
        if (wrapped) {
            text += target.prefixOfGroup(graphic, code);
            if (clip) {
                text += QLatin1Char('\n');
                text += line(QStringLiteral("//// Clip ") + DLCodeProcedural::singleLineCommentText(clip->name()), code);
                text += graphicVisitor(*clip, code).clipOfGraphic(clip, code);
            }
            text += QStringLiteral("\n\n");
        }
    }
    // Selected graphics inside an unselected group are still drawn.
    text += target.drawingOfContentOfGroup(graphic, code);
    if (!selected)
        return text;
    if (wrapped)
        text += target.suffixOfGroup(graphic, code);
    if (braces) {
        code.dedent();
        if (text.size() >= 2 && text.at(text.size() - 2) == QLatin1Char('\n'))
            replaceTwoBeforeEnd(text, code.indentString() + QLatin1Char('}'));
        else
            text += line(QStringLiteral("}"), code);
    }
    return text;
}

QString DLCodeProcedural_Group::drawingOfContentOfGroup(const std::shared_ptr<DLGraphic>& graphic,
                                                        DLCodeProcedural& code)
{
    const auto* group = DLMemoizedDowncast<const DLGroup>(graphic.get());
    if (!group)
        return QString();
    const DLGroupContentPlan plan = DLGroupContentPlanOf(
        *group, [&code](const DLGraphic& child) { return code.selection().contains(&child); },
        code.wantsConditionalRetinaBlocks(), [this, &code](const DLGraphic* child, const DLGraphic* previous) {
            return hasGraphicSameVisibilityAsGraphic(child, previous, code);
        });
    QString text;
    // The children's drawings are appended one after the other into this
    // text, a few hundred characters each: room for them from the start
    // spares the copies of a text grown step by step (a canvas of a hundred
    // graphics grew it ten times).
    text.reserve(qsizetype(plan.children.size()) * 320);
    const auto closeBlock = [&] {
        code.dedent();
        replaceTwoBeforeEnd(text, code.indentString() + QStringLiteral("}\n\n"));
    };

    for (const DLGroupChildStep& step : plan.children) {
        const DLGraphicPtr& child = step.child;
        if (step.closesBlock)
            closeBlock();
        if (step.opens == DLGroupChildStep::Opens::Else) {
            replaceTwoBeforeEnd(text, code.indentString() + QStringLiteral("else") + code.curlyLeft());
            code.indent();
        } else if (step.opens == DLGroupChildStep::Opens::Condition) {
            const QString indentation = code.indentString();
            QString condition;
            switch (DLVisibilityTestOf(*child)) {
            case DLVisibilityTest::AboveScaleOne:
                code.requestIsRetinaConstant();
                condition = QStringLiteral("if (isRetina)");
                break;
            case DLVisibilityTest::AtMostScaleOne:
                code.requestIsRetinaConstant();
                condition = QStringLiteral("if (!isRetina)");
                break;
            case DLVisibilityTest::Binding:
                condition = QStringLiteral("if (%1)").arg(
                    usageExpressionForVariableProperty(kVisibilityMode, *child, code));
                break;
            }
            text += indentation + condition + code.curlyLeft() + QLatin1Char('\n');
            code.indent();
        }

        if (step.plainGroup) {
            // The drawing first: it records the declarations it needs.
            auto& visitor = groupVisitor(*child, code);
            const QString drawing = visitor.drawingOfGraphic(child, code);
            appendDeclarationsAndDrawing(text, visitor.declarationsOfGraphic(child, code), drawing);
        } else {
            auto& visitor = graphicVisitor(*child, code);
            // Appended in place: a line for every graphic drawn.
            text += code.indentString() % QLatin1String("//// ")
                % DLCodeProcedural::singleLineCommentText(child->name()) % QLatin1String(" Drawing\n");
            const auto* r = DLMemoizedDowncast<const DLRectangularGraphic>(child.get());
            const bool transform = r && r->needsTransformation() && !code.groupsOptimizedAway().contains(child->key());
            const bool layer = r && DLIsolationOf(*r).isolated();
            const bool layerFirst = layer && visitor.opensLayerBeforeTransformOfGraphic(child, code);
            if (transform && !layerFirst)
                text += visitor.beginTransformOfGraphic(child, code);
            if (layer)
                text += visitor.beginTransparencyLayerOfGraphic(child, code);
            if (transform && layerFirst)
                text += visitor.beginTransformOfGraphic(child, code);
            const QString drawing = visitor.drawingOfGraphic(child, code);
            appendDeclarationsAndDrawing(text, visitor.declarationsOfGraphic(child, code), drawing);
            if (transform && layerFirst)
                text += visitor.endTransformInCode(code);
            if (layer)
                text += visitor.endTransparencyLayerOfGraphic(child, code);
            if (transform && !layerFirst)
                text += visitor.endTransformInCode(code);
        }
        // What the child's attributes chose is no longer in use.
        code.setUsageOfChosenItem(nullptr, QString());
        if (step.selected)
            text += QStringLiteral("\n\n");
    }
    if (plan.closesBlockAtEnd)
        closeBlock();
    return text;
}

bool DLCodeProcedural_Group::hasGraphicSameVisibilityAsGraphic(const DLGraphic* graphic, const DLGraphic* other,
                                                               DLCodeProcedural& code)
{
    return DLHasSameVisibility(graphic, other, code.wantsConditionalRetinaBlocks(),
                               [this, &code](const DLGraphic& a, const DLGraphic& b) {
                                   return usageExpressionForVariableProperty(kVisibilityMode, a, code)
                                       == usageExpressionForVariableProperty(kVisibilityMode, b, code);
                               });
}

QString DLCodeProcedural_Group::declarationOfFrame(const std::shared_ptr<DLGraphic>& frame, DLCodeProcedural& code)
{
    return declarationOfFrameRect(frame, code);
}

QString DLCodeProcedural_Group::prefixOfGroup(const std::shared_ptr<DLGraphic>&, DLCodeProcedural&)
{
    return marker("GroupPrefixCodeGenError");
}

QString DLCodeProcedural_Group::suffixOfGroup(const std::shared_ptr<DLGraphic>&, DLCodeProcedural&)
{
    return marker("GroupSuffixCodeGenError");
}
