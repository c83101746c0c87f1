// Groups: how a group wraps its content (scope, transform, isolation,
// shadow, clip) and how each child is wrapped in a scope of its own and
// skipped at run time when it should not be visible. Children that share a
// visibility share one conditional block; a run visible only above scale 1
// followed by a run visible only at scale 1 or below becomes an if/else.

#include "Quillbox/QBX/QBXCompilerGraphicVisitors.h"

#include "Quillbox/QBX/QBXInstruction.h"
#include "foundation/DLGeometry.h"
#include "model/graphics/DLDisplayKeys.h"
#include "model/graphics/DLDrawingPlan.h"
#include "model/graphics/DLGroup.h"
#include "model/library/DLShadow.h"
#include "model/library/DLVariable.h"
#include "Quillbox/QBX/QBXCompilerHelpers.h"

using namespace DLDisplayKeys;

namespace {

// Compiles a group from the outside in: drawingOfGraphic puts scope, prefix and clip around what
// drawingOfContentOfGroup makes of the children, and child groups come back through
// drawingOfGraphic. The QBXCompiler passed along is the shared state. Compiling a drawing records
// there what has to be declared, so a child's declarations are compiled after its drawing although
// they precede it in the program. prefixOfGroup and suffixOfGroup work as a pair, the second
// closing the contexts and layers that the first opens. Conditional jumps are written with a
// target of 0 and patched once the end of their block is known.
const QString kVisibilityMode = QStringLiteral("visibilityMode");
const QString kShadow = QStringLiteral("shadow");

using qbxcompile::append;

bool needsTransformation(const DLGraphic& graphic)
{
    // A graphic that is not rectangular fails the cast and counts as needing no transform.
    const auto* r = dynamic_cast<const DLRectangularGraphic*>(&graphic);
    return r && r->needsTransformation();
}

// Transformed in the program: it needs a transform and the compiler did not
// fold it into its children.
bool isTransformed(const DLGraphic& graphic, QBXCompiler& code)
{
    // prefixOfGroup and suffixOfGroup both ask this, so the answer for a group has to stay the
    // same while it is compiled; otherwise a saved context would lack its restore, or the reverse.
    return needsTransformation(graphic) && !code.groupsOptimizedAway().contains(graphic.key());
}

// The run-time test of a child's visibility.
QBXBytecodePtr visibilityCondition(const DLGraphic& child, QBXCompiler& code)
{
    // The two scale tests are exact opposites: a ratio of 1 fails the first and passes the second,
    // 1.5 does the reverse. One test and one jump can therefore serve both halves of an if/else. A
    // binding leaves the switch and becomes the usage of whatever drives the visibility property.
    switch (DLVisibilityTestOf(child)) {
    case DLVisibilityTest::AboveScaleOne:
        return QBXBytecodeWithTwoOperands(QBXInstructionMore,
                                          QBXBytecodeWithInstruction(QBXInstructionContextAccessScaleRatio),
                                          QBXCompiler::prettyFloat2(1));
    case DLVisibilityTest::AtMostScaleOne:
        return QBXBytecodeWithTwoOperands(QBXInstructionLessOrEq,
                                          QBXBytecodeWithInstruction(QBXInstructionContextAccessScaleRatio),
                                          QBXCompiler::prettyFloat2(1));
    case DLVisibilityTest::Binding: break;
    }
    return QBXGraphicVisitorOf<QBXCompiler_Graphic>(child, code)
        .usageExpressionForVariableProperty(kVisibilityMode, child, code);
}

} // namespace

QBXBytecodePtr QBXCompiler_Group::drawingOfGraphic(const std::shared_ptr<DLGraphic>& graphic, QBXCompiler& code)
{
    const auto* group = dynamic_cast<const DLGroup*>(graphic.get());
    if (!group)
        return QBXCompiler_RectangularGraphic::drawingOfGraphic(graphic, code);
    auto& visitor = QBXGraphicVisitorOf<QBXCompiler_Group>(*group, code);
    const DLGraphicPtr& clip = group->clip();
    const bool selected = code.selection().contains(graphic.get());
    // A selected root group gets a Begin and End here if it has a clip, and otherwise shares the
    // scope it is compiled into.
    const bool scoped = selected && (clip || !group->isRootGroup());
    // This stays true for a transform that was folded into the children, because
    // needsTransformation is asked directly. For a simple group, prefixOfGroup and suffixOfGroup
    // then find isTransformed false and return empty bytecode.
    const bool wrapped = selected && (clip || !group->isSimpleGroup() || group->needsTransformation());

    auto result = QBXBytecode::bytecode();
    if (scoped)
        result->appendInstruction(QBXInstructionBegin);
    if (wrapped) {
        // The clip comes after the prefix, so it falls under the group's transform and inside its
        // transparency layer when the group has them.
        append(result, visitor.prefixOfGroup(graphic, code));
        if (clip)
            append(result, QBXGraphicVisitorOf<QBXCompiler_Graphic>(*clip, code).clipOfGraphic(clip, code));
    }
    // Selected graphics inside an unselected group are still drawn.
    append(result, visitor.drawingOfContentOfGroup(graphic, code));
    if (wrapped)
        append(result, visitor.suffixOfGroup(graphic, code));
    if (scoped)
        result->appendInstruction(QBXInstructionEnd);
    return result;
}

QBXBytecodePtr QBXCompiler_Group::drawingOfContentOfGroup(const std::shared_ptr<DLGraphic>& graphic,
                                                          QBXCompiler& code)
{
    auto result = QBXBytecode::bytecode();
    const auto* group = dynamic_cast<const DLGroup*>(graphic.get());
    if (!group)
        return result;
    auto& visitor = QBXGraphicVisitorOf<QBXCompiler_Group>(*group, code);
    // The plan settles which children are drawn and where conditional blocks open and close; the
    // loop below turns its steps into bytes. Selection is tested by pointer, so a child counts
    // when that very object is selected.
    const DLGroupContentPlan plan = DLGroupContentPlanOf(
        *group, [&code](const DLGraphic& child) { return code.selection().contains(&child); }, true,
        [&visitor, &code](const DLGraphic* child, const DLGraphic* previous) {
            return visitor.hasGraphicSameVisibilityAsGraphic(child, previous, code);
        });

    // Both labels are -1 until a block opens, so the plan has to give a Condition step before it
    // closes a block or opens an else.
    bool blockIsElse = false;
    qint32 conditionLabel = -1; // just after the open block's JumpIfNo
    qint32 elseLabel = -1;      // just after the Jump that ends the if part
    const auto here = [&result] { return qint32(result->length()); };
    const auto closeBlock = [&] {
        // After an else the JumpIfNo already has its final target, so the jump left to patch is
        // the one that ends the if part.
        QBXUpdateJumpAtLabelToJumpToTheEndOfByteCode(*result, blockIsElse ? elseLabel : conditionLabel);
    };

    for (const DLGroupChildStep& step : plan.children) {
        const DLGraphicPtr& child = step.child;
        if (step.closesBlock)
            closeBlock();
        // Suppose the JumpIfNo ends at byte 10, the if part at byte 50, and a Jump takes 5 bytes.
        // Closing the block aims the JumpIfNo at 50; the Jump is then added, elseLabel becomes 55
        // and the JumpIfNo is aimed at 55. Closing the else part later patches the Jump through
        // label 55, so the if part skips the else part.
        if (step.opens == DLGroupChildStep::Opens::Else) {
            // The closed block's JumpIfNo moves to the else part's start.
            result->appendData(*QBXBytecodeWithJump(QBXInstructionJump, 0));
            elseLabel = here();
            QBXUpdateJumpAtLabelToJumpToTheEndOfByteCode(*result, conditionLabel);
            blockIsElse = true;
        } else if (step.opens == DLGroupChildStep::Opens::Condition) {
            result->appendData(*visibilityCondition(*child, code));
            result->appendData(*QBXBytecodeWithJump(QBXInstructionJumpIfNo, 0));
            conditionLabel = here();
            blockIsElse = false;
        }

        // A plain group adds its transform in its own prefix, so none is written around it here.
        if (step.plainGroup) {
            auto& groups = QBXGraphicVisitorOf<QBXCompiler_Group>(*child, code);
            // The drawing first: it requests what its declarations declare.
            auto drawing = groups.drawingOfGraphic(child, code);
            result->appendInstruction(QBXInstructionBegin);
            append(result, groups.declarationsOfGraphic(child, code));
            append(result, std::move(drawing));
            result->appendInstruction(QBXInstructionEnd);
        } else {
            auto& graphics = QBXGraphicVisitorOf<QBXCompiler_RectangularGraphic>(*child, code);
            const bool transformed = isTransformed(*child, code);
            // The transform is opened and closed inside the child's scope. The drawing is again
            // compiled before the declarations but appended after them, so what it requests is
            // declared ahead of its use.
            result->appendInstruction(QBXInstructionBegin);
            if (transformed)
                append(result, graphics.beginTransformOfGraphic(child, code));
            auto drawing = graphics.drawingOfGraphic(child, code);
            append(result, graphics.declarationsOfGraphic(child, code));
            append(result, std::move(drawing));
            if (transformed)
                append(result, graphics.endTransformInCode(code));
            result->appendInstruction(QBXInstructionEnd);
        }
        // What the child's attributes chose is no longer in use.
        code.setUsageOfChosenItem(nullptr, nullptr);
    }
    // A block still open after the last child has no later step to close it; without this its jump
    // would keep the target 0.
    if (plan.closesBlockAtEnd)
        closeBlock();
    return result;
}

// Bound visibilities are compared by compiling both conditions and matching their bytes, so two
// children bound to the same expression can share one block. The compiled conditions are then
// dropped.
bool QBXCompiler_Group::hasGraphicSameVisibilityAsGraphic(const DLGraphic* graphic, const DLGraphic* other,
                                                          QBXCompiler& code)
{
    return DLHasSameVisibility(graphic, other, true, [&code](const DLGraphic& a, const DLGraphic& b) {
        return visibilityCondition(a, code)->data() == visibilityCondition(b, code)->data();
    });
}

QBXBytecodePtr QBXCompiler_Group::prefixOfGroup(const std::shared_ptr<DLGraphic>& graphic, QBXCompiler& code)
{
    auto result = QBXBytecode::bytecode();
    const auto* group = dynamic_cast<const DLGroup*>(graphic.get());
    if (!group)
        return result;
    auto& visitor = QBXGraphicVisitorOf<QBXCompiler_Group>(*group, code);
    const bool simple = group->isSimpleGroup();
    // Both branches have to leave one saved context, because suffixOfGroup ends either of them
    // with a single ContextRestore. A simple group without a transform saves nothing.
    if (isTransformed(*group, code))
        append(result, visitor.beginTransformOfGraphic(graphic, code));
    else if (!simple)
        result->appendInstruction(QBXInstructionContextSave);
    if (simple)
        return result;

    const auto& item = group->shadow();
    if (item && !item->isNull()) {
        const auto shadow = std::dynamic_pointer_cast<DLShadow>(item);
        const auto* variable = QBXCompiler_Graphic::itemVariableForProperty(*group, kShadow, code);
        auto* shadows = dynamic_cast<QBXCompiler_Shadow*>(
            shadow ? code.codeGenClassOfObject(*shadow)
                   : QBXCompiler::codeGenClassOfModelClassNamed(DLShadow::staticClassInfo().name()));
        QBXBytecodePtr set;
        // A null set has three sources: no shadow visitor, neither a shadow nor a bound variable,
        // or a setShadow that found no usage. The group then uses missingShadow, which is
        // requested before its identifier is used.
        if (shadows && (shadow || variable))
            set = shadows->setShadow(shadow, variable, code);
        if (!set) {
            code.requestMissingShadow();
            set = QBXBytecodeWithOperand(QBXInstructionContextSetShadow, code.idOf(QStringLiteral("missingShadow")));
        }
        append(result, set);
    }
    // An alpha of 1 is skipped unless it is bound, since a bound alpha may differ from 1 when the
    // program runs.
    if (!DLNearlyEqual(group->alpha(), 1) || isPropertyBound(*group, kAlpha))
        append(result, QBXBytecodeWithOperand(QBXInstructionContextSetAlpha,
                                              visitor.usageExpressionForAlphaOfGraphic(graphic, code)));
    if (group->blendMode() != 0)
        append(result, QBXBytecodeWithOperand(QBXInstructionContextSetBlendMode,
                                              visitor.expressionForBlendModeOfGraphic(graphic, code)));
    // The layer begins last, so that shadow, alpha and blend mode apply to the group's content as
    // one image and not to each child separately.
    result->appendInstruction(QBXInstructionContextBeginTransparencyLayer);
    return result;
}

// Undoes prefixOfGroup in reverse order: a simple group without a transform gets nothing, a simple
// one with a transform gets a restore, and any other group ends its layer before the restore.
QBXBytecodePtr QBXCompiler_Group::suffixOfGroup(const std::shared_ptr<DLGraphic>& graphic, QBXCompiler& code)
{
    auto result = QBXBytecode::bytecode();
    const auto* group = dynamic_cast<const DLGroup*>(graphic.get());
    if (!group)
        return result;
    const bool simple = group->isSimpleGroup();
    if (!simple)
        result->appendInstruction(QBXInstructionContextEndTransparencyLayer);
    if (!simple || isTransformed(*group, code))
        result->appendInstruction(QBXInstructionContextRestore);
    return result;
}

// Sets the frame's identifier to its rectangle. A null frame gives null, not an empty fragment.
QBXBytecodePtr QBXCompiler_Group::declarationOfFrame(const std::shared_ptr<DLGraphic>& frame, QBXCompiler& code)
{
    if (!frame)
        return nullptr;
    return code.setOf(frame->identifier(),
                      QBXGraphicVisitorOf<QBXCompiler_RectangularGraphic>(*frame, code).frameRectOfGraphic(frame, code));
}
