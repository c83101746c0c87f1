#pragma once
// The function editor: the expression editor for the body of a function
// variable, with the function's arguments as a strip of tokens below the
// field. The user's order and type choices become preferences (argument
// name -> "position", "type") handed to every compile, so the inferred
// argument list follows them.

#include "model/providers/DLValueProviderFunction.h"
#include "ui/expressions/DLArgumentList.h"
#include "ui/expressions/DLExpressionController.h"

class DLFunctionExpressionController : public DLExpressionController, public DLArgumentListDelegate {
public:
    DLFunctionExpressionController();
    ~DLFunctionExpressionController() override;

    DLArgumentList* argumentListView() const { return m_argumentList; }
    // Also makes the controller the list's delegate.
    void setArgumentListView(DLArgumentList* list);

    // Sets each argument's entry to its index and current type; other
    // entries stay (until another provider is attached).
    void enrichPreferredArgumentsInfoWithArguments(const DLFunctionArgumentList& arguments);
    void setValueProviderExpression(const std::shared_ptr<DLValueProviderExpression>& provider) override;
    void tryExpression() override;
    // Shows the arguments without animation.
    void updateInterfaceWithArguments(const DLFunctionArgumentList& arguments);
    // The host's notice that variables derived from this one changed.
    void derivedVariablesDidChange();
    void didChangeArgumentsInList(DLArgumentList& list) override;

    const platform::ValueDictionary& preferredArgumentsInfo() const { return m_preferredArgumentsInfo; }
    std::shared_ptr<DLValueProviderFunction> functionProvider() const;

protected:
    void expressionDidChange() override;

private:
    void showProviderArguments();

    QPointer<DLArgumentList> m_argumentList;
    platform::ValueDictionary m_preferredArgumentsInfo;
};
