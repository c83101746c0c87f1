// The program's assembly: header, parameters, declarations, frames, drawing.

#include "Quillbox/QBX/QBXCompiler.h"

#include "Quillbox/QBX/QBXCompilerVisitors.h"
#include "Quillbox/QBX/QBXInstruction.h"
#include "model/document/DLCanvas.h"
#include "model/graphics/DLGraphic.h"
#include "model/graphics/DLGroup.h"
#include "model/graphics/DLRectangularGraphic.h"
#include "model/graphics/DLFrameParameterRect.h"
#include "model/library/DLColor.h"
#include "model/library/DLGradient.h"
#include "model/library/DLImage.h"
#include "model/library/DLLibrary.h"
#include "model/library/DLShadow.h"
#include "model/library/DLVariable.h"
#include "Quillbox/QBX/QBXCompilerHelpers.h"

#include <algorithm>
#include <limits>

namespace {

// Assembles the whole bytecode program for a canvas and stores it as the main resource. Frames and
// drawing are compiled first; the library items they ask for are recorded in request sets on the
// compiler, and the declarations are then built from those sets. The pieces are joined in running
// order, which differs from the order of compiling: prefix with parameters, declarations, frames,
// drawing, suffix, halt. Building the declarations any earlier would lose requests that had not
// been made yet. Infinity stands for a parameter limit that is open.
constexpr double kUnbounded = std::numeric_limits<double>::infinity();

using qbxcompile::exact;
using qbxcompile::string;

// This helper and the next three build a literal from numbers known while compiling. A value that
// is only worked out when the program runs needs operand expressions instead.
QBXBytecodePtr exactColor(double r, double g, double b, double a)
{
    return QBXBytecodeWithOperands(QBXInstructionMakeColor, {exact(r), exact(g), exact(b), exact(a)});
}

QBXBytecodePtr exactRect(double x, double y, double w, double h)
{
    return QBXBytecodeWithOperands(QBXInstructionMakeRect, {exact(x), exact(y), exact(w), exact(h)});
}

QBXBytecodePtr exactPoint(double x, double y)
{
    return QBXBytecodeWithOperands(QBXInstructionMakePoint, {exact(x), exact(y)});
}

QBXBytecodePtr exactSize(double w, double h)
{
    return QBXBytecodeWithOperands(QBXInstructionMakeSize, {exact(w), exact(h)});
}

// Gives null both when no visitor is registered for the object's class and when the registered one
// is of another kind, so callers have a single test to make.
template <class Visitor>
Visitor* visitorOf(QBXCompiler& code, const platform::Object& object)
{
    return dynamic_cast<Visitor*>(code.codeGenClassOfObject(object));
}

// The library's visitor, or the plain one when the registry has none under
// the library's class name.
QBXCompiler_Library& libraryVisitor(QBXCompiler& code, const DLLibrary& library)
{
    // One fallback shared by all compilers, so the returned reference stays valid after the call.
    // It must not hold state that belongs to a single compilation.
    static QBXCompiler_Library plain;
    auto* visitor = visitorOf<QBXCompiler_Library>(code, library);
    return visitor ? *visitor : plain;
}

// The declarations of the requested items of a list, in its order, by
// usage: local items compute their value, style-class items are asked of
// the host by name, other usages (parameters) declare nothing here.
template <class Visitor, class Item, class Requests>
std::vector<QBXBytecodePtr> declarationsByUsage(QBXCompiler& code, const std::vector<std::shared_ptr<Item>>& items,
                                                const Requests& requests,
                                                QBXBytecodePtr (Visitor::*local)(const std::shared_ptr<Item>&,
                                                                                 QBXCompiler&),
                                                QBXBytecodePtr (Visitor::*global)(const std::shared_ptr<Item>&,
                                                                                  QBXCompiler&))
{
    // The two member pointers let one loop serve shadows, gradients, colours and images, whose
    // visitors name their declaration methods differently.
    std::vector<QBXBytecodePtr> declarations;
    for (const auto& item : items) {
        // The request set is held by reference and may grow while this loop runs, since compiling
        // one item can ask for another. An item asked for in this way is still declared only if it
        // comes later in the list, so the order of the items matters.
        if (!item || !requests.contains(item.get()))
            continue;
        auto* visitor = visitorOf<Visitor>(code, *item);
        if (!visitor)
            continue;
        QBXBytecodePtr declaration;
        if (item->usage() == DLLibraryItem::UsageLocal)
            declaration = (visitor->*local)(item, code);
        else if (item->usage() == DLLibraryItem::UsageStyleClass)
            declaration = (visitor->*global)(item, code);
        // The declaration is still null for usages without a branch above, and a null from a
        // visitor is dropped in the same way, so the returned list holds no null entries.
        if (declaration)
            declarations.push_back(declaration);
    }
    return declarations;
}

// The library item a parameter stands for: the item itself, or the item an
// expression variable of that type evaluates to.
template <class Item>
std::shared_ptr<Item> libraryItemOfParameter(const std::shared_ptr<DLLibraryItem>& parameter)
{
    if (auto item = std::dynamic_pointer_cast<Item>(parameter))
        return item;
    // A null parameter fails both casts and ends in the null below, which the colour and shadow
    // cases answer with default values.
    if (const auto* variable = dynamic_cast<const DLVariable*>(parameter.get()))
        return variable->value().objectAs<Item>();
    return nullptr;
}

} // namespace

void QBXCompiler::generateMainResource()
{
    auto program = QBXBytecode::bytecode();
    program->appendData(*formatPrefix());
    // Compiled before declarations() runs, so that whatever a frame asks for can be declared, but
    // appended after the declarations, so that those values are set before the frame code reads
    // them.
    const QBXBytecodePtr frames = declarationsOfFrames();
    QBXBytecodePtr drawing;
    if (m_rootGroup)
        if (auto* group = codeGenClassOfObject(*m_rootGroup))
            drawing = group->drawingOfGraphic(m_rootGroup, *this);
    // The declarations come after the drawing has made its requests.
    const QBXBytecodePtr declared = declarations();
    QBXAppendFragment(*program, declared);
    QBXAppendFragment(*program, frames);
    QBXAppendFragment(*program, std::move(drawing));
    QBXAppendFragment(*program, formatSuffix());
    program->appendInstruction(QBXInstructionHalt);
    // Read after the last piece has been compiled, because each piece may bring in identifiers
    // that an earlier read would miss.
    program->setIdentifiers(identifiersForBytecode());
    program->setIdentifierIndexes(m_identifierIndexes);
    m_program = program;
    m_resources.insert(platform::Value(mainResource()), platform::Value(platform::ObjectPtr(program)));
}

// ---- header and parameters

QBXBytecodePtr QBXCompiler::formatPrefix()
{
    // Without a canvas the header is still written, with an empty name. Parameters follow in the
    // order of m_parameters, and one that yields no declaration is skipped.
    auto prefix = QBXBytecodeHeader(m_canvas ? m_canvas->name() : QString());
    for (const auto& parameter : m_parameters)
        if (const auto declaration = parameterDeclaration(parameter))
            prefix->appendData(*declaration);
    return prefix;
}

// Writes the operands of one parameter and then its instruction: name, identifier as text,
// identifier reference, values. Numbers, angles, points, rectangles, sizes and frames carry a
// minimum, a maximum and the current value, so a percent variable at 40 gives 0, 100, 40. The
// other kinds have no limits. An item type without a case gives null, and formatPrefix leaves it
// out.
QBXBytecodePtr QBXCompiler::parameterDeclaration(const platform::ObjectPtr& parameter)
{
    QString name;
    QString identifier;
    unsigned op = 0;
    std::vector<QBXBytecodePtr> values;
    if (const auto frame = std::dynamic_pointer_cast<DLRectangularGraphic>(parameter)) {
        name = frame->name();
        identifier = frame->identifier();
        op = QBXInstructionParameterFrame;
        // The proposed rectangle is endless, so the answer is the smallest size the frame itself
        // accepts. It becomes the size of the minimum rectangle, whose origin stays free.
        const platform::Size minimum =
            frame->minimalValidSizeForProposedRect(platform::Rect(0, 0, kUnbounded, kUnbounded), false, false);
        values = {exactRect(-kUnbounded, -kUnbounded, minimum.width, minimum.height),
                  exactRect(kUnbounded, kUnbounded, kUnbounded, kUnbounded)};
        // Where the graphics it resizes are measured from, not its anchor.
        const platform::Rect r = DLFrameParameterRect(*frame);
        values.push_back(exactRect(r.origin.x, r.origin.y, r.size.width, r.size.height));
    } else if (const auto item = std::dynamic_pointer_cast<DLLibraryItem>(parameter)) {
        name = item->name();
        identifier = item->identifier();
        // Null when the parameter is a plain library item, such as a colour, and not a variable.
        // The cases below therefore test it before reading a value.
        const auto* variable = dynamic_cast<const DLVariable*>(item.get());
        switch (item->type()) {
        case 2:
            if (variable && variable->kind() == DLVariable::KindAngle) {
                op = QBXInstructionParameterAngle;
                // An angle is not held to one turn: 720 lies within these limits.
                values = {exact(-kUnbounded), exact(kUnbounded)};
            } else {
                op = QBXInstructionParameterNumber;
                // An item that is not a variable counts as a plain number, with open limits here
                // and the value 0 below.
                const int kind = variable ? variable->kind() : DLVariable::KindNumber;
                if (kind == DLVariable::KindPercent)
                    values = {exact(0), exact(100)};
                else if (kind == DLVariable::KindFraction)
                    values = {exact(0), exact(1)};
                else
                    values = {exact(-kUnbounded), exact(kUnbounded)};
            }
            // Added after whichever pair of limits was chosen, so the current value is the third
            // operand in both branches.
            values.push_back(exact(variable ? variable->doubleValue() : 0));
            break;
        case 3:
            op = QBXInstructionParameterString;
            values = {string(variable ? variable->stringValue() : QString())};
            break;
        case 4:
            op = QBXInstructionParameterBool;
            // A boolean literal is an instruction of its own without operands, and a missing
            // variable counts as no.
            values = {QBXBytecodeWithInstruction(variable && variable->boolValue() ? QBXInstructionYes
                                                                                  : QBXInstructionNo)};
            break;
        case 5: {
            op = QBXInstructionParameterColor;
            const auto color = libraryItemOfParameter<DLColor>(item);
            // A colour that cannot be resolved becomes black, so the parameter is still declared
            // and its identifier exists for the code that refers to it.
            const platform::Color c = color ? color->nsColor() : platform::Color::blackColor();
            values = {exactColor(c.redComponent(), c.greenComponent(), c.blueComponent(), c.alphaComponent())};
            break;
        }
        case 6: {
            op = QBXInstructionParameterGradient;
            const auto gradient = libraryItemOfParameter<DLGradient>(item);
            // Looked up by class name and not from the parameter object, because that object may
            // be a variable which merely evaluates to a gradient.
            auto* visitor = codeGenClassOfModelClassNamed(QStringLiteral("DLGradient"));
            auto* gradients = dynamic_cast<QBXCompiler_Gradient*>(visitor);
            if (gradient && gradients)
                values = {gradients->gradientExpression(*gradient, true, *this)};
            break;
        }
        case 7: {
            op = QBXInstructionParameterShadow;
            const auto shadow = libraryItemOfParameter<DLShadow>(item);
            const auto* color = shadow ? dynamic_cast<const DLColor*>(shadow->color().get()) : nullptr;
            // A shadow without a colour item casts black.
            const platform::Color c = color ? color->nsColor() : platform::Color::blackColor();
            // The shadow instruction is given no separate opacity, so the opacity is multiplied
            // into the colour's alpha: alpha 0.5 with opacity 0.4 gives 0.2.
            const double opacity = shadow ? shadow->opacity() : 1;
            values = {QBXBytecodeWithOperands(
                QBXInstructionMakeShadow,
                {exactColor(c.redComponent(), c.greenComponent(), c.blueComponent(), c.alphaComponent() * opacity),
                 exact(shadow ? shadow->xOffset() : 0), exact(shadow ? shadow->yOffset() : 0),
                 exact(shadow ? shadow->blurRadius() : 0)})};
            break;
        }
        case 8:
            op = QBXInstructionParameterImage;
            // The image is named by the item's identifier, not by its name.
            values = {QBXBytecodeWithOperand(QBXInstructionMakeImage, string(identifier))};
            break;
        case 9: {
            op = QBXInstructionParameterPoint;
            const platform::Point p = variable ? variable->pointValue() : platform::Point();
            values = {exactPoint(-kUnbounded, -kUnbounded), exactPoint(kUnbounded, kUnbounded), exactPoint(p.x, p.y)};
            break;
        }
        case 10: {
            op = QBXInstructionParameterRect;
            const platform::Rect r = variable ? variable->rectValue() : platform::Rect();
            // The lower limit leaves the origin free but sets a size of 1 by 1; the upper limit is
            // open in all four numbers.
            values = {exactRect(-kUnbounded, -kUnbounded, 1, 1), exactRect(kUnbounded, kUnbounded, kUnbounded, kUnbounded),
                      exactRect(r.origin.x, r.origin.y, r.size.width, r.size.height)};
            break;
        }
        case 11: {
            op = QBXInstructionParameterSize;
            const platform::Size s = variable ? variable->sizeValue() : platform::Size();
            values = {exactSize(1, 1), exactSize(kUnbounded, kUnbounded), exactSize(s.width, s.height)};
            break;
        }
        default: return nullptr;
        }
    }
    // Still 0 when the parameter is neither a rectangular graphic nor a library item, which
    // includes a null pointer.
    if (op == 0)
        return nullptr;
    auto b = string(name);
    b->appendData(*string(identifier));
    b->appendData(*identifierOf(identifier));
    for (const auto& value : values)
        if (value)
            b->appendData(*value);
    // Operands precede their instruction in this bytecode, so the parameter instruction has to
    // close the sequence.
    b->appendInstruction(op);
    return b;
}

// ---- declarations

QBXBytecodePtr QBXCompiler::declarations()
{
    // Each kind has its own list because compiling and writing follow different orders. Colours
    // are compiled after shadows and gradients, to catch the requests those make, but are written
    // before both, which read them.
    std::vector<QBXBytecodePtr> variables;
    std::vector<QBXBytecodePtr> shadows;
    std::vector<QBXBytecodePtr> gradients;
    std::vector<QBXBytecodePtr> colors;
    std::vector<QBXBytecodePtr> images;
    // Without a library the lists stay empty, and only the long texts and the requested
    // placeholders are written.
    if (m_library) {
        QBXCompiler_Library& library = libraryVisitor(*this, *m_library);
        const auto colorOrder = library.colorsOptimallyOrderedForDeclarationsFromLibrary(*m_library);
        const auto variableOrder = library.variablesOptimallyOrderedForDeclarationsFromLibrary(*m_library);
        const bool controlState = m_canvas && m_canvas->isControlStateCanvas();

        for (const auto& variable : variableOrder) {
            if (!variable || !m_variableDeclarationRequests.contains(variable.get())
                || variable->kind() == DLVariable::KindFunction)
                continue;
            // A parameter variable is declared here only on a control state canvas. A style-class
            // variable is not declared here, unlike the style-class items that go through
            // declarationsByUsage.
            const bool declared = variable->usage() == DLLibraryItem::UsageLocal
                || (variable->usage() == DLLibraryItem::UsageParameter && controlState);
            if (declared)
                if (auto* visitor = visitorOf<QBXCompiler_Variable>(*this, *variable))
                    variables.push_back(visitor->declarationOfVariable(*variable, *this));
        }
        shadows = declarationsByUsage<QBXCompiler_Shadow>(*this, m_library->shadows(), m_shadowDeclarationRequests,
                                                          &QBXCompiler_Shadow::declarationsOfShadow,
                                                          &QBXCompiler_Shadow::globalDeclarationsOfShadow);
        // Shadows and gradients request the colours they use.
        gradients = declarationsByUsage<QBXCompiler_Gradient>(
            *this, m_library->gradients(), m_gradientDeclarationRequests,
            &QBXCompiler_Gradient::declarationsOfGradient, &QBXCompiler_Gradient::globalDeclarationsOfGradient);
        // Walked from the last colour back: a derived colour requests its
        // parent in time for the parent, which comes earlier, to be declared.
        const std::vector<std::shared_ptr<DLColor>> reversed(colorOrder.rbegin(), colorOrder.rend());
        colors = declarationsByUsage<QBXCompiler_Color>(*this, reversed, m_colorDeclarationRequests,
                                                        &QBXCompiler_Color::declarationOfColor,
                                                        &QBXCompiler_Color::globalDeclarationOfColor);
        // Restores the declaring order. If B derives from A, the order is A, B; the walk compiles
        // B first, which requests A, then compiles A, and this turns B, A back into A, B.
        std::reverse(colors.begin(), colors.end());
        images = declarationsByUsage<QBXCompiler_Image>(*this, m_library->images(), m_imageDeclarationRequests,
                                                        &QBXCompiler_Image::declarationOfImage,
                                                        &QBXCompiler_Image::globalDeclarationOfImage);
    }

    // The long texts come first: the drawing and the declarations above
    // have asked for all of them by now, and the variables read them.
    auto result = declarationsOfStrings();
    // Writes one kind, its placeholder ahead of its items. The missing argument may be null only
    // while the flag is false, since the flag alone guards the dereference.
    const auto block = [&result](bool needsMissing, const QBXBytecodePtr& missing,
                                 const std::vector<QBXBytecodePtr>& items) {
        if (needsMissing)
            result->appendData(*missing);
        for (const auto& item : items)
            if (item)
                result->appendData(*item);
    };
    // The flags are tested after the items above were compiled, so a placeholder that one of them
    // asked for is still written.
    if (m_needsMissingColor || !colors.empty())
        block(m_needsMissingColor, m_needsMissingColor ? declarationOfMissingColor() : nullptr, colors);
    if (m_needsMissingGradient || !gradients.empty())
        block(m_needsMissingGradient, m_needsMissingGradient ? declarationOfMissingGradient() : nullptr, gradients);
    if (m_needsMissingShadow || !shadows.empty())
        block(m_needsMissingShadow, m_needsMissingShadow ? declarationOfMissingShadow() : nullptr, shadows);
    if (m_needsMissingImage || !images.empty())
        block(m_needsMissingImage, m_needsMissingImage ? declarationOfMissingImage() : nullptr, images);
    // Variables go last, so their values can refer to anything set before them.
    block(false, nullptr, variables);
    return result;
}

QBXBytecodePtr QBXCompiler::declarationOfMissingColor()
{
    return setOf(QStringLiteral("missingColor"), exactColor(1, 0, 0, 1));
}

QBXBytecodePtr QBXCompiler::declarationOfMissingGradient()
{
    // Both colours come first, then both positions. The count is the number of stops, 2, not the
    // number of operands, 4.
    auto gradient = QBXBytecodeByJoining({exactColor(0, 0, 0, 1), exactColor(1, 0, 0, 1), exact(0), exact(1)});
    gradient->appendData(*QBXBytecodeWithCount(QBXInstructionMakeGradient, 2));
    return setOf(QStringLiteral("missingGradient"), gradient);
}

QBXBytecodePtr QBXCompiler::declarationOfMissingShadow()
{
    // The operands keep the order used for a shadow parameter: colour, x offset, y offset, blur
    // radius.
    return setOf(QStringLiteral("missingShadow"),
                 QBXBytecodeWithOperands(QBXInstructionMakeShadow,
                                         {exactColor(1, 0, 0, 1), exact(5), exact(5), exact(10)}));
}

QBXBytecodePtr QBXCompiler::declarationOfMissingImage()
{
    // The text serves twice: as the identifier being set and as the name of the image to make.
    return setOf(QStringLiteral("missingImage"),
                 QBXBytecodeWithOperand(QBXInstructionMakeImage, string(QStringLiteral("missingImage"))));
}

// ---- frames

QBXBytecodePtr QBXCompiler::declarationOfFrame(const GraphicPtr& frame)
{
    // The frame must not be null; declarationsOfFrames filters null entries out before calling. A
    // frame whose class has no visitor yields null and is left out of the program.
    auto* visitor = codeGenClassOfObject(*frame);
    return visitor ? visitor->declarationOfFrame(frame, *this) : nullptr;
}

QBXBytecodePtr QBXCompiler::declarationsOfFrames()
{
    auto result = QBXBytecode::bytecode();
    const auto declare = [this, &result](const GraphicPtr& frame) {
        if (const auto declaration = declarationOfFrame(frame))
            result->appendData(*declaration);
    };
    // Compares object identity, so a different frame with the same name or identifier does not
    // count as a parameter.
    const auto isParameter = [this](const GraphicPtr& frame) {
        for (const auto& parameter : m_parameters)
            if (parameter.get() == frame.get())
                return true;
        return false;
    };
    GraphicList stack;
    // Children are found by the frame's key. The walk does not mark frames as visited, so it needs
    // the map to form a tree.
    const auto pushChildren = [this, &stack](const GraphicPtr& frame) {
        const auto it = m_childrenOfFrame.constFind(frame->key());
        if (it != m_childrenOfFrame.constEnd())
            for (const auto& child : it.value())
                if (child)
                    stack.push_back(child);
    };
    // Declares the roots from last to first while collecting their children. With roots A
    // (children a1, a2) and B (child b1), the result is B, A, a2, a1, b1.
    for (auto it = m_rootFrames.rbegin(); it != m_rootFrames.rend(); ++it) {
        const GraphicPtr& frame = *it;
        if (!frame)
            continue;
        // Done for parameter frames too: the frame itself is skipped below, but its children still
        // need declarations.
        pushChildren(frame);
        // A frame passed as a parameter is declared by its ParameterFrame.
        if (!isParameter(frame))
            declare(frame);
    }
    // A child reaches the stack only when its parent is handled, and the parent is declared before
    // the next pop, so a frame's declaration can refer to its parent's.
    while (!stack.empty()) {
        const GraphicPtr frame = stack.back();
        stack.pop_back();
        pushChildren(frame);
        declare(frame);
    }
    return result;
}
