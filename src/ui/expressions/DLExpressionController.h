#pragma once
// The expression editor: a code field whose text is compiled on every edit.
// A text that compiles becomes the provider's expression at once (one
// undoable "Change Expression"); a text that does not stays on screen with
// the faulty range marked, a warning label whose tooltip is the message,
// and an error bubble shown on a click on the mark or on the label. The provider always
// holds the last text that compiled; the host refuses to close its popover
// while hasError() is true.
//
// The controller follows the provider's expression by key-value
// observation, so an undo or a rename of a variable replaces the field's
// text, while the field keeps the user's text as long as it equals the
// provider's.

#include "model/providers/DLValueProvider.h"
#include "platform/KeyValue.h"
#include "ui/expressions/DLExpressionTextView.h"

#include <QPointer>

#include <memory>
#include <optional>

class DLErrorController;

class DLExpressionController : public DLExpressionTextViewDelegate {
public:
    // The setting that holds the address of the expressions documentation
    // (nothing opens while it is empty).
    static QString documentationAddressKey();

    DLExpressionController();
    ~DLExpressionController() override;
    DLExpressionController(const DLExpressionController&) = delete;
    DLExpressionController& operator=(const DLExpressionController&) = delete;

    // ---- outlets (set by the host before a provider is attached) ----
    DLExpressionTextView* expressionTextView() const { return m_textView; }
    // Also makes the controller the field's delegate.
    void setExpressionTextView(DLExpressionTextView* textView);
    DLErrorController* errorController() const { return m_errorController; }
    void setErrorController(DLErrorController* controller) { m_errorController = controller; }
    DLExpressionErrorLabel* errorLabel() const { return m_errorLabel; }
    // A press on the label shows or hides the bubble, as a click on the mark does.
    void setErrorLabel(DLExpressionErrorLabel* label);

    // Resets the errors, stops following the old provider and follows the
    // new one (none: idle); the field shows its expression at once.
    virtual void setValueProviderExpression(const std::shared_ptr<DLValueProviderExpression>& provider);
    const std::shared_ptr<DLValueProviderExpression>& valueProviderExpression() const { return m_provider; }
    // Before the host shows the editor: loads the provider's text.
    void interfaceWillShow();

    bool hasError() const { return m_error.has_value(); }
    const std::optional<KXError>& error() const { return m_error; }
    QWidget* errorView() const { return m_errorView; }
    platform::Rect errorRect() const { return m_errorRect; }
    void resetErrors();
    void displayError(const KXError& error, const QString& code);
    // Shows the bubble now when the field's window is visible.
    void displayErrorAfterTimeLimit();
    // Compiles the field's text into the provider.
    virtual void tryExpression();

    void textDidChange(DLExpressionTextView& textView) override;
    void didClickOnError(DLExpressionTextView& textView) override;
    bool textViewDoCommandBySelector(DLExpressionTextView& textView, const QString& selector) override;
    // Opens the expressions documentation in the user's browser.
    void showExpressionsDocumentation();

protected:
    void addObserversForValueProviderExpression();
    void removeObserversForValueProviderExpression();
    // The provider's expression changed (and once when it was attached).
    virtual void expressionDidChange();

private:
    // Shows the bubble of the current error, or hides the one shown.
    void toggleErrorBubble();

    QPointer<DLExpressionTextView> m_textView;
    DLErrorController* m_errorController = nullptr;
    QPointer<DLExpressionErrorLabel> m_errorLabel;
    std::shared_ptr<DLValueProviderExpression> m_provider;
    platform::ObservationToken m_observation;
    std::optional<KXError> m_error;
    QPointer<QWidget> m_errorView;
    platform::Rect m_errorRect;
};
