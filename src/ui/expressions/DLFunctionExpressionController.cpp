/*
 * Runs a loop between a function's code and its argument strip: a compile yields arguments, they
 * fill the strip, and a change in the strip is stored as preferences and compiled again. Attaching
 * another provider restarts the preferences from that function's own arguments. The strip is held
 * by a weak pointer and points back here as its delegate, a link undone on replacement and
 * destruction.
 */
#include "ui/expressions/DLFunctionExpressionController.h"

using platform::Value;
using platform::ValueDictionary;

DLFunctionExpressionController::DLFunctionExpressionController() = default;

DLFunctionExpressionController::~DLFunctionExpressionController()
{
    if (m_argumentList && m_argumentList->delegate() == this)
        m_argumentList->setDelegate(nullptr);
}

void DLFunctionExpressionController::setArgumentListView(DLArgumentList* list)
{
    // The delegate is compared first so that a list already taken over by another delegate keeps
    // it.
    if (m_argumentList && m_argumentList->delegate() == this)
        m_argumentList->setDelegate(nullptr);
    m_argumentList = list;
    if (list)
        list->setDelegate(this);
}

std::shared_ptr<DLValueProviderFunction> DLFunctionExpressionController::functionProvider() const
{
    return std::dynamic_pointer_cast<DLValueProviderFunction>(valueProviderExpression());
}

void DLFunctionExpressionController::enrichPreferredArgumentsInfoWithArguments(const DLFunctionArgumentList& arguments)
{
    // Moving b before a in the strip gives b position 0 and a position 1.
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        m_preferredArgumentsInfo.insert(
            Value(arguments[i]->identifier()),
            Value(ValueDictionary{{Value(QStringLiteral("position")), Value(qint64(i))},
                                  {Value(QStringLiteral("type")), Value(arguments[i]->type())}}));
    }
}

void DLFunctionExpressionController::setValueProviderExpression(
    const std::shared_ptr<DLValueProviderExpression>& provider)
{
    // The comparison must come before the base call, which takes over the new provider; attaching
    // the same one again keeps the preferences.
    if (provider != valueProviderExpression())
        m_preferredArgumentsInfo = ValueDictionary();
    DLExpressionController::setValueProviderExpression(provider);
    if (auto function = functionProvider())
        enrichPreferredArgumentsInfoWithArguments(function->arguments());
}

void DLFunctionExpressionController::tryExpression()
{
    const auto provider = valueProviderExpression();
    DLExpressionTextView* textView = expressionTextView();
    if (!provider || !textView)
        return;
    const QString code = textView->string();
    KXError error;
    DLFunctionArgumentList inferred;
    const bool compiled = provider->setExpression(code, m_preferredArgumentsInfo, &error, &inferred);
    // The inferred arguments come back also when a later step failed.
    if (!inferred.empty() || compiled)
        updateInterfaceWithArguments(inferred);
    if (compiled)
        resetErrors();
    else
        displayError(error, code);
}

void DLFunctionExpressionController::updateInterfaceWithArguments(const DLFunctionArgumentList& arguments)
{
    if (!m_argumentList)
        return;
    // Changes that come from the provider jump; the user's moves animate.
    m_argumentList->setIsAnimated(false);
    m_argumentList->setArguments(arguments);
    m_argumentList->setIsAnimated(true);
}

void DLFunctionExpressionController::showProviderArguments()
{
    if (auto function = functionProvider())
        updateInterfaceWithArguments(function->arguments());
}

void DLFunctionExpressionController::expressionDidChange()
{
    DLExpressionController::expressionDidChange();
    showProviderArguments();
}

void DLFunctionExpressionController::derivedVariablesDidChange() { showProviderArguments(); }

void DLFunctionExpressionController::didChangeArgumentsInList(DLArgumentList& list)
{
    // The preferences are updated before compiling because tryExpression() passes them to the
    // provider.
    enrichPreferredArgumentsInfoWithArguments(list.arguments());
    tryExpression();
}
