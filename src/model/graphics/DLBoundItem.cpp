/*
 * Sorts the binding of one attribute into at most one of three outcomes, by the tag of the
 * expression's root node and then by whether the resulting item belongs to a library.
 */
#include "model/graphics/DLBoundItem.h"

#include "expressions/KXNode.h"
#include "model/graphics/DLGraphic.h"
#include "model/library/DLLibraryItem.h"
#include "model/library/DLVariable.h"
#include "model/providers/DLValueProvider.h"

DLBoundItem DLBoundItemOfProperty(const DLGraphic& graphic, const QString& property)
{
    DLBoundItem bound;
    const auto provider = graphic.valueProviderForProperty(property);
    if (!provider)
        return bound;
    const auto* expression = dynamic_cast<const DLValueProviderExpression*>(provider.get());
    // Both arms give a temporary whose life this reference extends, so the node can be read until
    // the function returns.
    const KXNodePtr& node = expression ? expression->expressionNode() : KXNodePtr();
    if (node && node->nodeTag() == KXTagVariable) {
        // A borrowed pointer: the result does not keep the variable alive.
        bound.variable = dynamic_cast<const DLVariable*>(graphic.variableForProperty(property).get());
        return bound;
    }
    const auto item = graphic.valueForKey(property).objectAs<DLLibraryItem>();
    if (!item || !node)
        return bound;
    // A condition may choose nothing now and an item later: it is written
    // whichever it holds at the moment.
    if (item->library() || item->isNull())
        bound.chosenItem = item;
    else
        bound.madeItem = item;
    bound.provider = provider;
    bound.isCall = node && node->nodeTag() == KXTagFunctionCall;
    return bound;
}
