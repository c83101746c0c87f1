/*
 * Prepares the state for compiling a canvas into a drawing program and supplies the pieces that
 * code generation draws on. Initialising clears the requests and frame tables, then gathers the
 * variables, frames and parameters of the selected graphics. Names become dense numeric indexes
 * shared by the instructions that read and set them, and long texts are stored once under such
 * names. Visitors, looked up by model class name, contribute identifier suffixes. Declaration
 * requests pile up in sets, so asking repeatedly for the same item has no further effect.
 */
#include "Quillbox/QBX/QBXCompiler.h"

#include "Quillbox/QBX/QBXCompilerVisitors.h"
#include "Quillbox/QBX/QBXInstruction.h"
#include "model/document/DLCanvas.h"
#include "foundation/DLGeometry.h"
#include "model/graphics/DLGraphic.h"
#include "model/graphics/DLGroup.h"
#include "model/library/DLColor.h"
#include "model/library/DLGradient.h"
#include "model/library/DLImage.h"
#include "model/library/DLLibrary.h"
#include "model/library/DLShadow.h"
#include "model/library/DLVariable.h"
#include "platform/Assert.h"

#include <cmath>

DL_DEFINE_CLASS(QBXCompiler)

namespace {

const QString kMainResource = QStringLiteral("main.m");

} // namespace

// ---- creation

QBXBytecodePtr QBXCompiler::bytecodeWithCanvas(const std::shared_ptr<DLCanvas>& canvas, const Selection& selection,
                                               const std::shared_ptr<DLLibrary>& library,
                                               const QString& looksmithIdentifier)
{
    // The program is not returned by generate; it is picked out of the resources under the main
    // resource's name, so generation has to run first.
    const auto compiler = codeForCanvas(canvas, selection, library, looksmithIdentifier);
    compiler->generate();
    return compiler->resources().value(platform::Value(compiler->mainResource())).objectAs<QBXBytecode>();
}

std::shared_ptr<QBXCompiler> QBXCompiler::codeForCanvas(const std::shared_ptr<DLCanvas>& canvas,
                                                        const Selection& selection,
                                                        const std::shared_ptr<DLLibrary>& library,
                                                        const QString& looksmithIdentifier)
{
    auto compiler = std::make_shared<QBXCompiler>();
    compiler->initWithCanvas(canvas, selection, library, looksmithIdentifier);
    return compiler;
}

void QBXCompiler::initWithCanvas(const std::shared_ptr<DLCanvas>& canvas, const Selection& selection,
                                 const std::shared_ptr<DLLibrary>& library)
{
    initWithCanvas(canvas, selection, library, QString());
}

// Calls for a fresh start: the tables cleared here would otherwise carry indexes and requests from
// one canvas into the next. The looksmith identifier is accepted but has no effect on this setup.
void QBXCompiler::initWithCanvas(const std::shared_ptr<DLCanvas>& canvas, const Selection& selection,
                                 const std::shared_ptr<DLLibrary>& library, const QString&)
{
    QBXRegisterCompilerVisitors();
    // The base class goes first because the steps below read m_graphics to find the variables and
    // parameters.
    DLCode::initWithCanvas(canvas, selection, library);

    // The counter and the index table are reset together, since identifiersForBytecode sizes its
    // list by the counter and fills it from the table.
    m_nextFreeIdentifierIndex = 0;
    m_identifierIndexes.clear();
    m_codeGenClassDict.clear();
    m_colorDeclarationRequests.clear();
    m_shadowDeclarationRequests.clear();
    m_gradientDeclarationRequests.clear();
    m_imageDeclarationRequests.clear();
    m_itemsMadeByExpressions.clear();
    // Passing null twice drops both the chosen item and its usage.
    setUsageOfChosenItem(nullptr, nullptr);
    m_needsMissingColor = m_needsMissingGradient = m_needsMissingShadow = m_needsMissingImage = false;

    m_variableDeclarationRequests.clear();
    for (const auto& item : DLCanvas::allVariablesTransitivelyUsedByGraphics(m_graphics))
        m_variableDeclarationRequests.insert(std::dynamic_pointer_cast<DLVariable>(item));

    m_registeredIdentifiers.clear();
    m_registeredHelperIdentifiers.clear();
    m_childrenOfFrame.clear();
    m_frameOfGraphic.clear();
    m_optimizedFrameForFrame.clear();
    m_rootGroup = canvas ? canvas->rootGroup() : nullptr;
    m_graphicsRequestingRect.clear();
    // Runs only after the frame tables are emptied and the root group is set, so that no entry of
    // an earlier canvas remains beside the new ones.
    updateUsedFrames();

    m_parameters = canvas ? canvas->parametersForGraphics(m_graphics, false) : Parameters();

    // Picked out of the variable requests, so this has to follow the loop that fills them.
    m_globalVariableFunctions.clear();
    for (const auto& variable : m_variableDeclarationRequests)
        if (variable->kind() == DLVariable::KindFunction)
            m_globalVariableFunctions.push_back(variable);
    m_program = nullptr;
}

// ---- the generator interface

QString QBXCompiler::mainResource() const
{
    return kMainResource;
}

QString QBXCompiler::resourceForCopy() const
{
    return kMainResource;
}

// Joins both sets without duplicates: a helper name that is also a registered identifier is listed
// once. The order is that of the sets and should not be relied on.
QStringList QBXCompiler::allIdentifiers() const
{
    QStringList all(m_registeredIdentifiers.begin(), m_registeredIdentifiers.end());
    for (const QString& helper : m_registeredHelperIdentifiers)
        if (!m_registeredIdentifiers.contains(helper))
            all << helper;
    return all;
}

QSet<QString> QBXCompiler::allIdentifierSuffixes()
{
    QSet<QString> suffixes{QStringLiteral("Targets")};
    // The graphic visitors add theirs when they are registered.
    for (const char* name : {"Color", "Gradient", "Shadow", "Image", "Variable", "PathGraphic", "RectangularGraphic",
                             "Graphic", "Rectangle", "Bezier", "Oval", "RoundedRectangle", "Frame", "Group"})
        if (auto* visitor = codeGenClassOfModelClassNamed(QStringLiteral("DL") + QLatin1String(name)))
            suffixes.unite(visitor->allIdentifierSuffixes());
    return suffixes;
}

DLCode::GraphicPtr QBXCompiler::frameOfGraphic(const DLGraphic& graphic) const
{
    // A graphic with no recorded frame yields an empty pointer, which callers need to check.
    return m_frameOfGraphic.value(graphic.key());
}

bool QBXCompiler::isFlipped() const
{
    return m_canvas && m_canvas->isFlipped();
}

// ---- identifiers

quint32 QBXCompiler::identifierIndexForIdentifier(const QString& identifier)
{
    // A known name keeps its index and a new one takes the next, so a, b, a gives 0, 1, 0.
    // Bytecode refers to names only by these numbers, so an index must not change once it has been
    // handed out.
    if (const auto it = m_identifierIndexes.constFind(identifier); it != m_identifierIndexes.constEnd())
        return it.value();
    registerIdentifier(identifier);
    const auto index = quint32(m_nextFreeIdentifierIndex++);
    m_identifierIndexes.insert(identifier, index);
    return index;
}

QStringList QBXCompiler::identifiersForBytecode() const
{
    // Inverts the name-to-index table so that a name's position in the list is its index. A slot
    // without a name trips the soft assertion but still adds an empty string, which keeps the
    // later names at their right positions.
    std::vector<QString> byIndex(static_cast<size_t>(m_nextFreeIdentifierIndex));
    std::vector<bool> named(byIndex.size(), false);
    for (auto it = m_identifierIndexes.constBegin(); it != m_identifierIndexes.constEnd(); ++it) {
        if (it.value() >= byIndex.size())
            continue;
        byIndex[it.value()] = it.key();
        named[it.value()] = true;
    }
    QStringList names;
    names.reserve(qsizetype(byIndex.size()));
    for (size_t i = 0; i < byIndex.size(); ++i) {
        DL_SOFT_ASSERT(named[i], QStringLiteral("Bad identifier generation!"));
        names << byIndex[i];
    }
    return names;
}

QBXBytecodePtr QBXCompiler::idOf(const QString& identifier)
{
    return QBXBytecodeWithIdentifierIndex(QBXInstructionId, identifierIndexForIdentifier(identifier));
}

// Postfix order: the bytes that compute the value come first, then Set with the name's index. The
// value is copied, so the caller's fragment can be used again.
QBXBytecodePtr QBXCompiler::setOf(const QString& identifier, const QBXBytecodePtr& value)
{
    auto b = QBXBytecodeByJoining({value});
    b->appendData(*QBXBytecodeWithIdentifierIndex(QBXInstructionSet, identifierIndexForIdentifier(identifier)));
    return b;
}

// Uses the same index as idOf and setOf for a given name; only the instruction differs.
QBXBytecodePtr QBXCompiler::identifierOf(const QString& identifier)
{
    return QBXBytecodeWithIdentifierIndex(QBXInstructionIdentifier, identifierIndexForIdentifier(identifier));
}

// ---- strings

QBXBytecodePtr QBXCompiler::stringOf(const QString& text)
{
    // Short texts are written in place. A longer one is stored once and each use becomes an Id
    // instruction of five bytes, where the text itself would take four bytes per character every
    // time.
    if (text.size() < kSharedStringLength)
        return QBXBytecodeWithString(QBXInstructionMakeString, text);
    // The list keeps every text it holds alive, so an address found stands
    // for the same characters still; its size tells a shortened copy apart.
    size_t index = m_sharedStrings.size();
    if (const auto found = m_sharedStringsByAddress.constFind(text.constData());
        found != m_sharedStringsByAddress.constEnd() && m_sharedStrings[found.value()].size() == text.size()) {
        index = found.value();
    } else if (const auto same = m_sharedStringsByContent.constFind(text); same != m_sharedStringsByContent.constEnd()) {
        // The same characters in another buffer reuse the existing entry, so equal texts share one
        // declaration.
        index = same.value();
        m_sharedStringsByAddress.insert(text.constData(), index);
    } else {
        // The new entry's position is the index taken before the push, so the first shared text
        // gets 0 and is named string.1.
        m_sharedStrings.push_back(text);
        m_sharedStringsByAddress.insert(text.constData(), index);
        m_sharedStringsByContent.insert(text, index);
    }
    // No identifier the model makes holds a full stop.
    return idOf(QStringLiteral("string.%1").arg(index + 1));
}

// Covers just the texts collected so far, so call it once all code that uses stringOf has been
// generated, and place the result ahead of that code. The names must be built exactly as in
// stringOf, with the position plus one, or the Set and Id instructions would refer to different
// indexes.
QBXBytecodePtr QBXCompiler::declarationsOfStrings()
{
    auto result = QBXBytecode::bytecode();
    for (size_t i = 0; i < m_sharedStrings.size(); ++i)
        QBXAppendFragment(*result, setOf(QStringLiteral("string.%1").arg(i + 1),
                                         QBXBytecodeWithString(QBXInstructionMakeString, m_sharedStrings[i])));
    return result;
}

// ---- declaration requests

void QBXCompiler::setColorNeedsDeclaration(const std::shared_ptr<DLColor>& color)
{
    m_colorDeclarationRequests.insert(color);
}

void QBXCompiler::setGradientNeedsDeclaration(const std::shared_ptr<DLGradient>& gradient)
{
    m_gradientDeclarationRequests.insert(gradient);
}

void QBXCompiler::setShadowNeedsDeclaration(const std::shared_ptr<DLShadow>& shadow)
{
    m_shadowDeclarationRequests.insert(shadow);
}

void QBXCompiler::setUsageOfItemMadeByExpression(const DLLibraryItem& item, const QBXBytecodePtr& usage)
{
    // A null usage is ignored and leaves an earlier entry in place; it does not remove it.
    if (usage)
        m_itemsMadeByExpressions.insert(item.key(), usage);
}

QBXBytecodePtr QBXCompiler::usageOfItemMadeByExpression(const DLLibraryItem& item) const
{
    // The chosen item is matched by address and wins over the table, so a temporary usage can
    // stand in for a recorded one. Without either, the result is null.
    if (m_chosenItem == &item && m_chosenItemUsage)
        return m_chosenItemUsage;
    return m_itemsMadeByExpressions.value(item.key());
}

// Keeps the two fields in step: if either argument is null, both end up null. The item is held as
// a plain pointer and not kept alive, so clear the choice before the item goes away.
void QBXCompiler::setUsageOfChosenItem(const DLLibraryItem* item, const QBXBytecodePtr& usage)
{
    m_chosenItem = usage ? item : nullptr;
    m_chosenItemUsage = m_chosenItem ? usage : QBXBytecodePtr();
}

void QBXCompiler::setImageNeedsDeclaration(const std::shared_ptr<DLImage>& image)
{
    if (!image)
        return;
    // An image has to be both added to the resources and requested for declaration; going through
    // this method keeps the two together.
    addToResourcesImage(image);
    m_imageDeclarationRequests.insert(image);
}

void QBXCompiler::requestRectForGraphic(const GraphicPtr& graphic)
{
    m_graphicsRequestingRect.insert(graphic);
}

bool QBXCompiler::didGraphicRequestRect(const DLGraphic& graphic) const
{
    return m_graphicsRequestingRect.contains(&graphic);
}

// ---- visitors

QBXCompilerVisitor* QBXCompiler::codeGenClassOfObject(const platform::Object& object)
{
    // Successful lookups are remembered under the object's key. A failed one is not, so it is
    // tried again at the next call.
    const platform::ObjectKey key = object.objectKey();
    if (const auto it = m_codeGenClassDict.constFind(key); it != m_codeGenClassDict.constEnd())
        return it.value();
    QBXCompilerVisitor* visitor = codeGenClassOfModelClassNamed(object.className());
    if (visitor)
        m_codeGenClassDict.insert(key, visitor);
    return visitor;
}

QBXCompilerVisitor* QBXCompiler::codeGenClassOfModelClassNamed(const QString& modelClass)
{
    // Dropping the first two letters turns DLColor into QBXCompiler_Color. A class of that name
    // that is not a visitor counts as not found.
    const QString name = QStringLiteral("QBXCompiler_") + modelClass.mid(2);
    const platform::ClassInfo* info = platform::ClassRegistry::shared().classNamed(name);
    if (!info || !info->isSubclassOf(QBXCompilerVisitor::staticClassInfo()))
        return nullptr;
    // The registry hands out each visitor's one shared instance, which lives
    // for the run.
    return std::dynamic_pointer_cast<QBXCompilerVisitor>(info->createInstance()).get();
}

// ---- numbers

QBXBytecodePtr QBXCompiler::rounded(const QBXBytecodePtr& expression, double minusConstant)
{
    // Yields floor(expression - minusConstant + 0.5), the difference rounded with halves going up,
    // folding both constants into one. With minusConstant 0 it adds 0.5, so 10.7 gives 11; with
    // 1.5 it subtracts 1, so 10.7 gives 9. At 0.5 the constants cancel and a bare floor is enough.
    // Splitting on the sign keeps the written constant positive.
    const double d = minusConstant - 0.5;
    if (DLNearlyEqual(d, 0))
        return QBXBytecodeWithOperand(QBXInstructionFloor, expression);
    if (d < 0)
        return QBXBytecodeWithOperand(
            QBXInstructionFloor, QBXBytecodeWithTwoOperands(QBXInstructionAdd, expression, prettyFloat2(-d)));
    return QBXBytecodeWithOperand(QBXInstructionFloor,
                                  QBXBytecodeWithTwoOperands(QBXInstructionSub, expression, prettyFloat2(d)));
}
