/*
 * Compiles the text of an expression into a tree and keeps both with the result type and the last
 * value. A compile parses, checks structure, obtains a context from inferredContextForNode(),
 * checks types, asks the owner about type changes and cycles, and then stores text and tree, which
 * ends in update() evaluating the tree. Renaming, replacing and removing library items edit the
 * text at the positions the nodes remember, so text, tree and positions must stay in step.
 * DLValueProviderFunction supplies its own version of several of these steps.
 */
#include "model/providers/DLValueProvider.h"

#include "expressions/KXContextProtocol.h"
#include "expressions/KXParser.h"
#include "expressions/KXScanner.h"
#include "model/library/DLLibraryItem.h"
#include "platform/Assert.h"
#include "platform/KeyValue.h"
#include "platform/KeyedArchiver.h"
#include "platform/UndoManager.h"

#include <algorithm>

using platform::Range;
using platform::Value;

namespace {

// Copies the positions of `from` onto the nodes of `to`, which has the same
// shape; false (nothing copied further) where the shapes differ. Pre-order,
// in a loop.
bool copyPositions(const KXNode& from, KXNode& to)
{
    // An explicit stack instead of recursion, so a deeply nested expression cannot exhaust the
    // call stack.
    std::vector<std::pair<const KXNode*, KXNode*>> pending{{&from, &to}};
    while (!pending.empty()) {
        const auto [a, b] = pending.back();
        pending.pop_back();
        // Nodes visited before the mismatch keep their new positions; there is no rollback.
        if (a->nodeTag() != b->nodeTag() || a->subnodes().size() != b->subnodes().size())
            return false;
        b->setPosition(a->position());
        // Pushed last to first, so that the first subnode is popped first.
        for (size_t i = a->subnodes().size(); i-- > 0;)
            pending.emplace_back(a->subnodes()[i].get(), b->subnodes()[i].get());
    }
    return true;
}

// Null on failure, with the reason in error. The source is passed to the scanner so that positions
// and errors can be tied to the text they came from.
KXNodePtr parseText(const QString& text, KXSource source, KXError* error)
{
    const auto tokens = KXScanner::scanCode(text, source, false, false, error);
    return tokens ? KXParser::parseTokens(*tokens, error) : nullptr;
}

} // namespace

std::shared_ptr<DLValueProviderExpression> DLValueProviderExpression::providerWithExpression(
    const QString& expression, DLValueProviderDelegate* delegate, KXError* error)
{
    // Unlike setExpression(), which accepts a null error, this factory insists on one, since a
    // null result says nothing by itself.
    DL_PRECONDITION(error);
    auto provider = std::make_shared<DLValueProviderExpression>();
    // Must come before the compile, which takes its context from the delegate and asks it about
    // the items used.
    provider->setDelegate(delegate);
    if (!provider->setExpression(expression, {}, error))
        return nullptr;
    return provider;
}

void DLValueProviderExpression::encodeWithCoder(platform::KeyedArchiver& coder) const
{
    DLValueProvider::encodeWithCoder(coder);
    // Tree, type and value are saved next to the text, so a decoded provider has them without
    // compiling. The keys are part of the document format and must match those in initWithCoder().
    coder.encodeObject(m_expressionNode, QStringLiteral("expressionNode"));
    coder.encodeString(m_expression, QStringLiteral("expression"));
    coder.encodeInteger(m_type, QStringLiteral("type"));
    coder.encodeObject(m_value, QStringLiteral("value"));
}

void DLValueProviderExpression::initWithCoder(platform::KeyedUnarchiver& coder)
{
    DLValueProvider::initWithCoder(coder);
    // Fields are filled directly rather than through the setters, so decoding registers no undo
    // and sends no change notices.
    m_expressionNode = coder.decodeObjectOfClass<KXNode>(QStringLiteral("expressionNode"));
    m_expression = coder.decodeString(QStringLiteral("expression"));
    m_type = coder.decodeInt32(QStringLiteral("type"));
    // Stands unchanged until the owner's first update().
    m_value = coder.decodeObjectOfClasses({QStringLiteral("NSNumber"), QStringLiteral("NSString"),
                                           QStringLiteral("NSValue"), QStringLiteral("NSObject")},
                                          QStringLiteral("value"));
}

// ---------------------------------------------------------------- compiling

bool DLValueProviderExpression::setExpression(const QString& expression, const platform::ValueDictionary& data,
                                              KXError* error, DLFunctionArgumentList* inferredData)
{
    // Stands in when the caller passes no error, because the steps below report through err and
    // the message is tested later.
    KXError local;
    KXError* err = error ? error : &local;
    *err = KXError();
    // Works on a new tree throughout. The stored text, tree and type stay as they are until all
    // checks have passed, so a failed compile leaves the provider unchanged.
    const KXNodePtr node = parseText(expression, objectKey(), err);
    if (!node)
        return false;
    // Uses the delegate's context directly, not context(): a function's arguments are not inferred
    // yet at this point.
    if (auto e = node->checkStructureInContext(delegate() ? delegate()->context() : nullptr)) {
        *err = *e;
        return false;
    }
    DLFunctionArgumentList inferred;
    const std::shared_ptr<KXContextProtocol> inferredContext = inferredContextForNode(node, data, &inferred, err);
    // Handed out before the type check, so the caller sees it even when a
    // later step fails.
    if (inferredData)
        *inferredData = inferred;
    // inferredContextForNode() has no other way to report failure, since a null context is a legal
    // answer. This is why err was cleared at the start: an old message of the caller's would end
    // the compile here.
    if (!err->message().isEmpty())
        return false;
    if (auto e = node->checkTypesInContext(inferredContext.get())) {
        *err = *e;
        return false;
    }
    if (!checkAdditionalValidityInNode(node, inferredContext.get(), inferred, err))
        return false;
    // From here on nothing can be refused. The tree goes last because setExpressionNode() calls
    // update(), which for a function needs the new arguments in place to find the type.
    changeWithInferredData(inferred);
    setExpression(expression);
    setExpressionNode(node);
    return true;
}

std::shared_ptr<KXContextProtocol> DLValueProviderExpression::inferredContextForNode(const KXNodePtr&,
                                                                                    const platform::ValueDictionary&,
                                                                                    DLFunctionArgumentList* inferredData,
                                                                                    KXError*)
{
    // A plain expression has no arguments, so the list is emptied and the tree is checked in the
    // ordinary context. The function provider infers its arguments here.
    if (inferredData)
        inferredData->clear();
    // Not owned by the answer: the delegate's context outlives the compile.
    return std::shared_ptr<KXContextProtocol>(std::shared_ptr<void>(), context());
}

void DLValueProviderExpression::changeWithInferredData(const DLFunctionArgumentList&) {}

QString DLValueProviderExpression::descriptionOfChangedTypeErrorForOldType(int oldType, int newType) const
{
    return QStringLiteral("This variable is already used somewhere as %1, but it is now %2")
        .arg(KXTypePhrase(oldType), KXTypePhrase(newType));
}

QString DLValueProviderExpression::descriptionOfCyclicalErrorForVariableIdentifier(const QString& identifier) const
{
    return QStringLiteral("You cannot use variable '%1', because it would lead to a cyclical dependency between "
                          "variables")
        .arg(identifier);
}

KXNodePtr DLValueProviderExpression::firstNode(const KXNodePtr& tree, int tag, const QString& name)
{
    // The first match in depth-first order, or null if no node has both this tag and this name.
    // The tree itself must not be null.
    return tree->depthFirstNodeWithPredicate([&](const KXNode& n) { return n.nodeTag() == tag && n.name() == name; });
}

KXError DLValueProviderExpression::errorAtNode(const KXNode& node, const QString& message) const
{
    // The range covers the node with its subnodes, so an error on a call or an operator marks its
    // operands too.
    return KXError(node.positionWithSubnodes(), objectKey(), message);
}

bool DLValueProviderExpression::checkAdditionalValidityInNode(const KXNodePtr& node, KXContextProtocol* inferredContext,
                                                              const DLFunctionArgumentList&, KXError* error)
{
    DLValueProviderDelegate* d = delegate();
    // The type the new tree would give, compared with m_type, which still belongs to the old one.
    // An m_type of 0 means no type has been found yet, so a first compile passes.
    const int newType = node->typeInContext(inferredContext);
    if (m_type != 0 && d && d->shouldMaintainTypeOfProvider(*this) && newType != m_type) {
        *error = errorAtNode(*node, descriptionOfChangedTypeErrorForOldType(m_type, newType));
        return false;
    }
    std::shared_ptr<DLLibraryItem> bad;
    // The owner is asked about the items of the new tree before it is stored, so a cycle is
    // refused without ever having existed in the library.
    if (d && !d->canProvider(*this, allFreeVariablesOfNode(node), &bad)) {
        const QString name = bad ? bad->identifier() : QString();
        // Marks the first plain reference; an item that is only called marks
        // its first call, and failing that the whole text.
        KXNodePtr at = firstNode(node, KXTagVariable, name);
        if (!at)
            at = firstNode(node, KXTagFunctionName, name);
        *error = errorAtNode(at ? *at : *node, descriptionOfCyclicalErrorForVariableIdentifier(name));
        return false;
    }
    return true;
}

void DLValueProviderExpression::setExpression(const QString& expression)
{
    // Stores the text alone, without compiling. The undo action calls this same setter, which
    // registers the opposite change and so gives redo. The tree has its own registration in
    // setExpressionNode().
    registerUndo(QStringLiteral("Change Expression"), [old = m_expression](DLValueProvider& p) {
        static_cast<DLValueProviderExpression&>(p).setExpression(old);
    });
    // Editors observe the text, so an undo or a rename shows in their field.
    platform::KeyValueChangeScope notice(this, QStringLiteral("expression"));
    m_expression = expression;
}

void DLValueProviderExpression::setExpressionNode(const KXNodePtr& node)
{
    // The closure shares ownership of the old tree, so undo puts back that very tree instead of
    // parsing the old text again.
    registerUndo(QStringLiteral("Change Expression"), [old = m_expressionNode](DLValueProvider& p) {
        static_cast<DLValueProviderExpression&>(p).setExpressionNode(old);
    });
    // Sent while the old tree is still in place, so the owner can still read the old set of used
    // items; the matching call below comes when the new set can be read.
    if (DLValueProviderDelegate* d = delegate())
        d->willChangeUsedItemsOfProvider(*this);
    m_expressionNode = node;
    if (DLValueProviderDelegate* d = delegate())
        d->didChangeUsedItemsOfProvider(*this);
    // Comes after the owner has been told of the new items, and brings type and value in line with
    // the new tree. Undo passes through here as well.
    update();
}

// ---------------------------------------------------------------- values

KXContextProtocol* DLValueProviderExpression::context() const
{
    return delegate() ? delegate()->context() : nullptr;
}

void DLValueProviderExpression::update()
{
    // Without a context or a tree, the type and value held so far stay, for instance those just
    // decoded.
    KXContextProtocol* ctx = context();
    if (!ctx || !m_expressionNode)
        return;
    // The type goes first: readableValue() compares against it, so it must already be right when
    // the new value is announced.
    m_type = m_expressionNode->typeInContext(ctx);
    setValue(m_expressionNode->evaluateInContext(ctx));
}

void DLValueProviderExpression::setValue(const Value& value)
{
    storeValue(&m_value, value);
}

const Value* DLValueProviderExpression::readableValue(int type) const
{
    // Gives the value only when asked for exactly the current type; there is no conversion. The
    // pointer is to the member itself, so what it shows changes with the next setValue().
    return type == m_type && type >= KXTypeNumber && type <= KXTypeSize ? &m_value : nullptr;
}

DLLibraryItemSet DLValueProviderExpression::allFreeVariables() const
{
    return allFreeVariablesOfNode(m_expressionNode);
}

DLLibraryItemSet DLValueProviderExpression::allFreeVariablesOfNode(const KXNodePtr& node) const
{
    DLLibraryItemSet items;
    DLValueProviderDelegate* d = delegate();
    // Without a delegate no name can be resolved, so the set is empty even if the tree uses items.
    if (!node || !d)
        return items;
    for (const QString& name : node->allVariablesAndExternalFunctions()) {
        // An unresolved name is reported and left out, so the result can be smaller than the
        // number of names in the text.
        if (auto item = d->variableWithIdentifier(name))
            items.insert(item);
        else
            platform::softAssertionFailed(QStringLiteral("Unknown variable: %1").arg(name));
    }
    return items;
}

// ---------------------------------------------------------------- text edits

std::vector<KXNodePtr> DLValueProviderExpression::allExpressionNodesSortedByLocation() const
{
    std::vector<KXNodePtr> nodes;
    if (!m_expressionNode)
        return nodes;
    m_expressionNode->applyToEach(
        [&](KXNode& n) { nodes.push_back(std::static_pointer_cast<KXNode>(n.shared_from_this())); });
    // The editing loops below carry a running shift and depend on going through the text from left
    // to right. Nodes that start at the same place keep the order of the traversal.
    std::stable_sort(nodes.begin(), nodes.end(), [](const KXNodePtr& a, const KXNodePtr& b) {
        return a->position().location < b->position().location;
    });
    return nodes;
}

void DLValueProviderExpression::renameVariable(const QString& oldIdentifier, const QString& newIdentifier)
{
    if (!m_expressionNode || oldIdentifier == newIdentifier)
        return;
    // The tree is edited in place and the text alongside it, without a compile, because a new name
    // changes neither the type nor the value.
    QString text = m_expression;
    qint64 shift = 0;
    bool renamed = false;
    for (const KXNodePtr& node : allExpressionNodesSortedByLocation()) {
        const Range pos = node->position();
        // Positions refer to the old text; shift is the growth so far. Renaming a to width in "a +
        // a": the first at 0 gives "width + a" and shift 4, so the second, at 4, is found at 8.
        const qint64 start = pos.location + shift;
        const bool isName = node->nodeTag() == KXTagVariable || node->nodeTag() == KXTagFunctionName;
        // The name alone is not enough, since a function's argument can be spelled like a library
        // item; namesLibraryItem() tells them apart. The bounds test keeps a position that does
        // not fit the text from being written to.
        if (isName && node->name() == oldIdentifier && namesLibraryItem(*node) && start >= 0 && start + oldIdentifier.size() <= text.size()) {
            node->setValue(Value(newIdentifier));
            text.replace(start, oldIdentifier.size(), newIdentifier);
            node->setPosition(Range{start, newIdentifier.size()});
            shift += newIdentifier.size() - oldIdentifier.size();
            renamed = true;
        } else {
            node->setPosition(Range{start, pos.length});
        }
    }
    if (!renamed)
        return;
    // The rename of the item is the undoable act, not this edit.
    platform::UndoManager* um = undoManager();
    if (um)
        um->disableUndoRegistration();
    // The overload that only stores text: observers see the new spelling, while the tree and the
    // set of used items stay.
    setExpression(text);
    if (um)
        um->enableUndoRegistration();
    // Nodes that span several tokens (calls) only moved above; their lengths
    // are stale once a name inside them changed length. Take every position
    // from a fresh parse of the new text, so later edits land on the right
    // characters.
    KXError error;
    if (const KXNodePtr fresh = parseText(text, objectKey(), &error))
        copyPositions(*fresh, *m_expressionNode);
}

void DLValueProviderExpression::rewriteUses(const std::function<bool(const KXNode&)>& isUse,
                                            const std::function<QString(const KXNode&)>& replacement)
{
    if (!m_expressionNode)
        return;
    QString text = m_expression;
    qint64 shift = 0;
    // Kept in coordinates of the old text, like pos.location, so the two compare without shift.
    // After a use covering 0 to 7 is rewritten, one starting at 2 is skipped.
    qint64 rewrittenEnd = -1;
    bool rewritten = false;
    for (const KXNodePtr& node : allExpressionNodesSortedByLocation()) {
        if (!isUse(*node))
            continue;
        const Range pos = node->position();
        // A use inside one rewritten already (an argument of a removed
        // function's call) went with it.
        if (pos.location < rewrittenEnd)
            continue;
        // Replacing w by 100 in "w + w": the first gives "100 + w" and shift 2, so the second, at
        // 4, is replaced at 6 and the text becomes "100 + 100".
        const qint64 start = pos.location + shift;
        if (start < 0 || start + pos.length > text.size())
            continue;
        // Called while the old tree is still in use, so the callback may evaluate the node.
        const QString with = replacement(*node);
        text.replace(start, pos.length, with);
        shift += with.size() - pos.length;
        rewrittenEnd = pos.end();
        rewritten = true;
    }
    if (!rewritten)
        return;
    KXError error;
    // A full compile, unlike renameVariable(): the new text may have another type or use other
    // items, and the owner can refuse it.
    if (setExpression(text, {}, &error))
        return;
    // The rewrite does not compile: keep no reference to the item, which is
    // going away, but the value the expression has now.
    if (!replaceByLiteralOfValue())
        platform::logLine(QStringLiteral("Cannot rewrite expression '%1': %2").arg(m_expression, error.message()));
}

bool DLValueProviderExpression::replaceByLiteralOfValue()
{
    // An empty literal means that the value cannot be written as an expression. The literal is
    // compiled as well, so it can still be refused, for example where the type must stay.
    const QString literal = KXNode::expressionForType(m_type, m_value);
    KXError error;
    return !literal.isEmpty() && setExpression(literal, {}, &error);
}

void DLValueProviderExpression::removeVariable(const std::shared_ptr<DLLibraryItem>& variable)
{
    if (!variable)
        return;
    const QString identifier = variable->identifier();
    KXContextProtocol* ctx = context();
    // Each use becomes a literal of its present value, so the context must still know the item
    // when this is called.
    rewriteUses(
        [&](const KXNode& n) {
            if (n.nodeTag() == KXTagVariable)
                return n.name() == identifier && namesLibraryItem(n);
            // For a call the whole call is replaced, arguments included, because the function's
            // name has no value by itself. Subnode 0 of a call holds that name.
            const KXNodePtr name = n.subnodeAtIndex(0);
            return n.nodeTag() == KXTagFunctionCall && name && name->name() == identifier;
        },
        [&](const KXNode& n) { return KXNode::expressionForType(n.typeInContext(ctx), n.evaluateInContext(ctx)); });
}

void DLValueProviderExpression::replaceVariable(const std::shared_ptr<DLLibraryItem>& variable,
                                                const std::shared_ptr<DLLibraryItem>& replacement)
{
    if (!replacement) {
        removeVariable(variable);
        return;
    }
    if (!variable)
        return;
    const QString identifier = variable->identifier();
    const QString newIdentifier = replacement->identifier();
    rewriteUses(
        [&](const KXNode& n) {
            // Matches the name node and not the call, so the arguments survive: "old(1)" becomes
            // "new(1)".
            return (n.nodeTag() == KXTagVariable || n.nodeTag() == KXTagFunctionName) && n.name() == identifier
                && namesLibraryItem(n);
        },
        [&](const KXNode&) { return newIdentifier; });
}

bool DLValueProviderExpression::isEquivalentTo(const DLValueProvider& other) const
{
    if (!DLValueProvider::isEquivalentTo(other))
        return false;
    const auto& o = static_cast<const DLValueProviderExpression&>(other);
    // Without a value on both sides nothing is known to be equal, so two providers that were never
    // evaluated do not match.
    if (m_type != o.m_type || m_value.isNull() || o.m_value.isNull())
        return false;
    const auto item = m_value.objectAs<DLLibraryItem>();
    const auto otherItem = o.m_value.objectAs<DLLibraryItem>();
    // Library items held as values are compared by content, so separate but equivalent items count
    // as the same.
    const bool valuesEquivalent = item && otherItem ? item->isEquivalentTo(*otherItem) : m_value.isEqual(o.m_value);
    return valuesEquivalent && m_expressionNode && o.m_expressionNode
        && m_expressionNode->isEquivalentTo(*o.m_expressionNode);
}
