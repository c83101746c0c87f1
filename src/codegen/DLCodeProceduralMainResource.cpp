// The assembly of one drawing method: the function variables it calls, its
// opening, the declarations the drawing asked for, the frames, the drawing
// of the root group, the clean-up and its closing.

#include "codegen/DLCodeProcedural.h"

#include "model/document/DLCanvas.h"
#include "codegen/DLCodeProceduralVisitors.h"
#include "foundation/StringAdditions.h"
#include "model/graphics/DLGraphic.h"
#include "model/graphics/DLGroup.h"
#include "model/library/DLColor.h"
#include "model/library/DLGradient.h"
#include "model/library/DLImage.h"
#include "model/library/DLLibrary.h"
#include "model/library/DLShadow.h"
#include "model/library/DLVariable.h"
#include "platform/Assert.h"

#include <algorithm>

using codegen::marker;

namespace {

// Answers null both when the generator has no visitor for the object and when the visitor is of
// another class, since dynamic_cast passes null through. Callers test the result and leave the
// item out of the text. They only borrow the pointer and never delete it.
template <class Visitor>
Visitor* visitorOrNull(DLCodeProcedural& code, const platform::Object& object)
{
    return dynamic_cast<Visitor*>(code.codeGenClassOfObject(object));
}

} // namespace

void DLCodeProcedural::generate()
{
    generateMainResource();
}

// Parts are written in one order and joined in another. Frames and drawing come first because they
// request what declarations() then writes; the text runs functions, opening, declarations, frames,
// drawing, clean-up, resizing suffix, closing. Moving declarations() ahead of the drawing would
// lose the requests the drawing makes.
void DLCodeProcedural::generateMainResource()
{
    QString text;
    // Function variables go ahead of areaPrefix(), so they stand before the method's opening.
    // declarations() skips variables of that kind for the same reason.
    for (const auto& function : m_globalVariableFunctions)
        if (auto* visitor = visitorOrNull<DLCodeProcedural_Variable>(*this, *function))
            text += visitor->declarationOfVariable(*function, *this);
    text += areaPrefix();

    // Frames, then the drawing, then the declarations: the declarations hold
    // everything requested while the other two were written.
    const QString frames = declarationsOfFrames();
    // Stays empty when there is no root group or no graphic visitor; the method still gets its
    // opening, declarations and closing.
    QString drawing;
    if (m_rootGroup)
        if (auto* visitor = visitorOrNull<DLCodeProcedural_Graphic>(*this, *m_rootGroup))
            drawing = visitor->drawingOfGraphic(m_rootGroup, *this);
    const QString declared = declarations();
    // Asked in the order the text takes them: each hook may change the
    // indentation the next part is written at.
    const QString cleanup = cleanupCode();
    // The indent is saved as text because the later hooks have all run by the time the parts are
    // joined; calling indentString() down there would give the level left by areaSuffix().
    const QString cleanupIndent = indentString();
    const QString suffix = resizingSuffix();
    const QString suffixIndent = indentString();
    const QString end = areaSuffix();

    // The method is kept by a style class until its file is assembled: the
    // text is sized once for all its parts (at most a few dozen characters
    // spare, for parts a target leaves empty) and copies the long drawing
    // once.
    static const QLatin1String cleanupTitle("//// Cleanup\n");
    // text already holds the functions and the opening, hence its own size in the sum. The 2 is
    // for the blank line after the frames, each 1 for a single newline. A part added below should
    // be counted here too.
    text.reserve(text.size() + declared.size() + frames.size() + 2 + drawing.size() + cleanupIndent.size()
                 + cleanupTitle.size() + cleanup.size() + 1 + suffixIndent.size() + suffix.size() + 1 + end.size());
    if (!declared.isEmpty())
        text += declared;
    if (!frames.isEmpty()) {
        text += frames;
        text += QLatin1String("\n\n");
    }
    text += drawing;
    if (!cleanup.isEmpty()) {
        text += cleanupIndent;
        text += cleanupTitle;
        text += cleanup;
    }
    // Drawing, clean-up and declarations may end in different numbers of newlines. Trimming them
    // all and adding one back gives the body a single line end whichever part came last.
    foundation::removeTrailingNewlines(text);
    text += QLatin1Char('\n');
    if (!suffix.isEmpty()) {
        text += suffixIndent;
        text += suffix;
        text += QLatin1Char('\n');
    }
    text += end;
    // The target's mainResource() is the key the finished text is filed under.
    m_resources.insert(platform::Value(mainResource()), platform::Value(text));
}

// Works in two passes: first the item declarations go into separate buffers, then the blocks are
// put together in text order. The buffers must be complete before the m_needs flags are tested, so
// that a flag raised by an item's visitor still gets its declaration.
QString DLCodeProcedural::declarations()
{
    QString variables;
    QString shadows;
    QString gradients;
    QString colors;
    QString images;
    // Without a library the buffers stay empty, but the general block and the declarations for
    // missing items can still be written.
    if (m_library) {
        // The order is walked only for the variables asked for.
        const auto ordered = m_variableDeclarationRequests.isEmpty()
            ? std::vector<std::shared_ptr<DLVariable>>()
            : DLCodeProcedural_Library::variablesOptimallyOrderedForDeclarationsFromLibrary(*m_library);
        // Walked forwards, so that a variable stands after those its expression uses. The request
        // set is tested at each turn: a request made during the walk counts only for a variable
        // still to come.
        for (const auto& variable : ordered) {
            if (!m_variableDeclarationRequests.contains(variable.get()) || variable->kind() == DLVariable::KindFunction)
                continue;
            // A parameter variable normally arrives through the method's arguments and gets no
            // declaration; on a control-state canvas it is declared like a local one.
            const bool declared = variable->usage() == DLLibraryItem::UsageLocal
                || (variable->usage() == DLLibraryItem::UsageParameter && m_canvas && m_canvas->isControlStateCanvas());
            if (!declared)
                continue;
            if (auto* visitor = visitorOrNull<DLCodeProcedural_Variable>(*this, *variable))
                variables += visitor->declarationOfVariable(*variable, *this);
        }
        for (const auto& shadow : m_library->shadows())
            if (m_shadowDeclarationRequests.contains(shadow.get()) && shadow->usage() == DLLibraryItem::UsageLocal)
                if (auto* visitor = visitorOrNull<DLCodeProcedural_Shadow>(*this, *shadow))
                    shadows += visitor->declarationsOfShadow(shadow, *this);
        // Must run before the colours: writing a gradient's stops takes the usage expressions of
        // their colours, which request those colours' declarations.
        for (const auto& gradient : m_library->gradients())
            if (m_gradientDeclarationRequests.contains(gradient.get())
                && gradient->usage() == DLLibraryItem::UsageLocal)
                if (auto* visitor = visitorOrNull<DLCodeProcedural_Gradient>(*this, *gradient))
                    gradients += visitor->declarationsOfGradient(gradient, *this);
        // A generator without a library visitor of its own falls back on the base class's
        // ordering, through a temporary visitor.
        auto* libraryVisitor = visitorOrNull<DLCodeProcedural_Library>(*this, *m_library);
        const auto orderedColors = libraryVisitor
            ? libraryVisitor->colorsOptimallyOrderedForDeclarationsFromLibrary(*m_library)
            : DLCodeProcedural_Library().colorsOptimallyOrderedForDeclarationsFromLibrary(*m_library);
        // Backwards, each in front of the ones after it: a derived colour's
        // declaration requests its parent and the parent's components, so
        // the parent, earlier in the order, is declared after it with what
        // it asked for, and stands before it in the text.
        for (auto it = orderedColors.rbegin(); it != orderedColors.rend(); ++it) {
            const auto& color = *it;
            // Looked up at the colour's turn, not collected beforehand. With parent P and derived
            // colour C in that order, C is visited first; if its declaration requests P with bit
            // 8, P is found here with 8 although the drawing never used it.
            const auto request = m_colorDeclarationRequests.constFind(color->key());
            if (request == m_colorDeclarationRequests.constEnd())
                continue;
            // The request value holds component bits, 0 meaning the colour alone. A non-local
            // colour with 0 needs nothing here, but with 5 (red 1 and blue 4) it still goes to its
            // visitor so that those components get declared.
            if (color->usage() != DLLibraryItem::UsageLocal && request.value() == 0)
                continue;
            if (auto* visitor = visitorOrNull<DLCodeProcedural_Color>(*this, *color))
                colors.prepend(visitor->declarationOfColor(color, *this, request.value()));
        }
        for (const auto& image : m_library->images())
            if (m_imageDeclarationRequests.contains(image.get()) && image->usage() == DLLibraryItem::UsageLocal)
                if (auto* visitor = visitorOrNull<DLCodeProcedural_Image>(*this, *image))
                    images += visitor->declarationOfImage(image, *this);
    }

    QString text;
    // An empty statement adds neither indent nor newline, so a target hook with nothing to say
    // leaves no blank line.
    const auto line = [this, &text](const QString& statement) {
        if (!statement.isEmpty())
            text += indentString() + statement + QLatin1Char('\n');
    };
    // The resizing preamble is written first: what it asks for (the
    // context) decides whether the block appears at all.
    const QString resizing = resizingPrefix();
    // Fetched before the condition, as its text alone is enough to make the block appear.
    const QString custom = customDeclarations();
    if (m_needsCGContext || m_needsCGColorSpace || m_needsCGAffineTransform || m_needsUserSpaceOffset
        || m_needsIsRetinaConstant || !custom.isEmpty()) {
        line(QStringLiteral("//// General Declarations"));
        if (m_needsCGColorSpace)
            line(declarationOfCGColorSpace());
        if (m_needsCGContext)
            line(declarationOfCGContext());
        // The resizing prefix belongs to this block only.
        line(resizing);
        if (m_needsCGAffineTransform)
            line(declarationOfCGAffineTransform());
        if (m_needsUserSpaceOffset)
            line(declarationOfUserSpaceOffset());
        if (m_needsIsRetinaConstant)
            line(declarationOfIsRetinaConstant());
        // Custom text is taken as it comes, without indent. When it is empty, the newline leaves a
        // blank line after the block.
        text += custom + QLatin1Char('\n');
    }
    if (!colors.isEmpty() || m_needsMissingColor) {
        line(QStringLiteral("//// Color Declarations"));
        if (m_needsMissingColor)
            line(declarationOfMissingColor());
        text += colors;
    }
    // Writes a block with a blank line ahead of it, or nothing at all when there are neither items
    // nor a missing-item declaration. The colour block above does without that leading blank line.
    const auto block = [&](const QString& header, bool missing, const QString& missingDeclaration,
                           const QString& buffer) {
        if (buffer.isEmpty() && !missing)
            return;
        text += QLatin1Char('\n');
        line(header);
        if (missing)
            line(missingDeclaration);
        text += buffer;
    };
    // Arguments are evaluated before the lambda runs, so the conditional keeps the target's hook
    // from being called when no missing gradient is needed. The shadow and image calls do the
    // same.
    block(QStringLiteral("//// Gradient Declarations"), m_needsMissingGradient,
          m_needsMissingGradient ? declarationOfMissingGradient() : QString(), gradients);
    block(QStringLiteral("//// Shadow Declarations"), m_needsMissingShadow,
          m_needsMissingShadow ? declarationOfMissingShadow() : QString(), shadows);
    block(QStringLiteral("//// Image Declarations"), m_needsMissingImage,
          m_needsMissingImage ? declarationOfMissingImage() : QString(), images);
    block(QStringLiteral("//// Variable Declarations"), false, QString(), variables);
    // Separates the declarations from what follows. With nothing declared, text is empty and the
    // result is a single newline, not an empty string.
    if (!text.endsWith(QLatin1String("\n\n")))
        text += QLatin1Char('\n');
    return text;
}

// Root frames are declared first, then their descendants from an explicit stack. A frame's
// children are pushed only when the frame itself is handled, so a parent is declared before its
// children. No visited set is kept: the child lists must form a tree, without cycles.
QString DLCodeProcedural::declarationsOfFrames()
{
    QString text;
    GraphicList stack;
    const auto declare = [this, &text](const GraphicPtr& frame) {
        if (auto* visitor = visitorOrNull<DLCodeProcedural_Graphic>(*this, *frame))
            text += visitor->declarationOfFrame(frame, *this);
    };
    const auto pushChildren = [this, &stack](const GraphicPtr& frame) {
        const auto children = m_childrenOfFrame.constFind(frame->objectKey());
        if (children != m_childrenOfFrame.constEnd())
            stack.insert(stack.end(), children->begin(), children->end());
    };
    bool headerWritten = false;
    // The roots are kept in reverse canvas order.
    for (auto it = m_rootFrames.rbegin(); it != m_rootFrames.rend(); ++it) {
        const GraphicPtr& frame = *it;
        if (!frame)
            continue;
        // Done before the parameter test: a frame passed in as an argument needs no declaration,
        // but its children still do.
        pushChildren(frame);
        const bool isParameter = std::any_of(m_parameters.begin(), m_parameters.end(),
                                             [&frame](const platform::ObjectPtr& p) { return p == frame; });
        if (isParameter)
            continue;
        // The title waits for the first root that is really declared, so it is absent when all
        // roots are parameters.
        if (!headerWritten) {
            text += indentString() + QStringLiteral("//// Frames\n");
            headerWritten = true;
        }
        declare(frame);
    }
    if (!stack.empty()) {
        text += QLatin1Char('\n') + indentString() + QStringLiteral("//// Subframes\n");
        while (!stack.empty()) {
            // Taken from the back, so siblings come out last first. Roots with children [a, b] and
            // [c] give the stack a, b, c and the order c, b, a; children of b are declared before
            // a.
            const GraphicPtr frame = stack.back();
            stack.pop_back();
            if (!frame)
                continue;
            pushChildren(frame);
            declare(frame);
        }
    }
    return text;
}

// Must run after declarations(), since it reads the same request sets and flags. It returns bare
// text: the caller adds the title, and only when something came back, so the hooks' own text has
// to carry its indentation.
QString DLCodeProcedural::cleanupCode()
{
    QString text;
    if (m_needsMissingShadow)
        text += cleanUpOfMissingShadow();
    if (m_library) {
        for (const auto& shadow : m_library->shadows())
            if (m_shadowDeclarationRequests.contains(shadow.get()))
                if (auto* visitor = visitorOrNull<DLCodeProcedural_Shadow>(*this, *shadow))
                    text += visitor->cleanUpOfShadow(shadow, *this);
    }
    if (m_needsMissingGradient)
        text += cleanUpOfMissingGradient();
    if (m_library) {
        for (const auto& gradient : m_library->gradients())
            if (m_gradientDeclarationRequests.contains(gradient.get()))
                if (auto* visitor = visitorOrNull<DLCodeProcedural_Gradient>(*this, *gradient))
                    text += visitor->cleanUpOfGradient(gradient, *this);
    }
    if (m_needsCGColorSpace)
        text += CGColorSpaceCleanup();
    return text;
}

QStringList DLCodeProcedural::allIdentifiers() const
{
    // A copy, so that uniting leaves the registered sets untouched; a name found in both is listed
    // once.
    QSet<QString> all = m_registeredIdentifiers;
    all.unite(m_registeredHelperIdentifiers);
    QStringList list(all.begin(), all.end());
    // A set has no order of its own; callers get a stable one.
    list.sort();
    return list;
}

QString DLCodeProcedural::mainResource() const
{
    return marker("MainResourceCodeGenError");
}

QString DLCodeProcedural::resourceForCopy() const
{
    return marker("resourceForCopyCodeGenError");
}

QString DLCodeProcedural::drawingMethodHeaderWithPrefix(const QString&, const QString&, bool, const QString&,
                                                        bool)
{
    return marker("drawingMethodHeaderWithPrefixCodeGenError");
}

QString DLCodeProcedural::curlyLeft() const
{
    // Puts the brace on a line of its own but does not end that line; the caller supplies the
    // newline.
    return QLatin1Char('\n') + indentString() + QLatin1Char('{');
}

// Builds an Objective-C message. Target "Kit", prefix "draw", names "frame" and "tint" with
// expressions "r" and "t" give "[Kit drawWithFrame: r tint: t];". Each selector part is registered
// as an identifier, here "drawWithFrame" and "tint".
QString DLCodeProcedural::codeForCallingMethodOnTarget(const QString& target, const QString& prefix,
                                                       const QStringList& parameterNames,
                                                       const QStringList& parameterExpressions)
{
    DL_SOFT_ASSERT(parameterNames.size() == parameterExpressions.size(),
                   QStringLiteral("Parameter names should have matching number of parameter expressions"));
    if (parameterNames.isEmpty()) {
        registerIdentifier(prefix);
        // Both texts go in through one arg() call, so a "%2" inside the target is not replaced in
        // turn.
        return indentString() + QStringLiteral("[%1 %2];\n").arg(target, prefix);
    }
    QString call = QLatin1Char('[') + target;
    // The shorter list sets the count, so neither is read past its end if the lengths differ.
    const qsizetype count = std::min(parameterNames.size(), parameterExpressions.size());
    for (qsizetype i = 0; i < count; ++i) {
        const QString part = i == 0
            ? prefix + QStringLiteral("With") + foundation::stringWithCapitalizedFirstChar(parameterNames[0])
            : parameterNames[i];
        call += QLatin1Char(' ') + part + QStringLiteral(": ") + parameterExpressions[i];
        registerIdentifier(part);
    }
    return indentString() + call + QStringLiteral("];\n");
}
