/*
 * Runs the edit loop of an expression field: each text change is compiled into the provider, and
 * the outcome either clears the error state or records it for the mark, the label and the bubble.
 * Changes flow back through an observation on the provider's expression, which rewrites the field
 * only when the texts differ. The error with its view and rectangle is kept here, so that a later
 * click can open the bubble without compiling again. Field, provider and error controller may each
 * be absent, and the steps that need them then do nothing.
 */
#include "ui/expressions/DLExpressionController.h"

#include "platform/Services.h"
#include "platform/UserDefaults.h"
#include "ui/expressions/DLErrorController.h"

#include <QUrl>

namespace {
// The bubble's edge argument (not used by the bubble, which hangs below).
constexpr int kPreferredEdge = 3;
} // namespace

QString DLExpressionController::documentationAddressKey()
{
    return QStringLiteral("DLExpressionsDocumentationURL");
}

DLExpressionController::DLExpressionController() = default;

// The provider is shared and the field and label are not owned, so they may outlive the
// controller. The observation and the label's action both capture this and must be dropped here.
// The field's delegate is cleared only if it is still this controller, so a successor stays
// installed.
DLExpressionController::~DLExpressionController()
{
    removeObserversForValueProviderExpression();
    if (m_textView && m_textView->expressionDelegate() == this)
        m_textView->setExpressionDelegate(nullptr);
    if (m_errorLabel)
        m_errorLabel->setAction({});
}

void DLExpressionController::setErrorLabel(DLExpressionErrorLabel* label)
{
    if (m_errorLabel && m_errorLabel != label)
        m_errorLabel->setAction({});
    m_errorLabel = label;
    if (m_errorLabel)
        m_errorLabel->setAction([this](DLExpressionErrorLabel&) { toggleErrorBubble(); });
}

void DLExpressionController::setExpressionTextView(DLExpressionTextView* textView)
{
    if (m_textView && m_textView->expressionDelegate() == this)
        m_textView->setExpressionDelegate(nullptr);
    m_textView = textView;
    if (textView)
        textView->setExpressionDelegate(this);
}

// ObserveInitial makes expressionDidChange run once for the present value, which fills the field
// without a separate load.
void DLExpressionController::addObserversForValueProviderExpression()
{
    if (!m_provider)
        return;
    m_observation = platform::observe(m_provider.get(), QStringLiteral("expression"),
                                      platform::ObserveNew | platform::ObserveInitial,
                                      [this](platform::Object*, const platform::KeyValueChange&) {
                                          expressionDidChange();
                                      });
}

void DLExpressionController::removeObserversForValueProviderExpression() { m_observation.reset(); }

void DLExpressionController::setValueProviderExpression(const std::shared_ptr<DLValueProviderExpression>& provider)
{
    // The old observation ends before m_provider changes, and the new one starts after it, because
    // observing reads m_provider. A null provider leaves nothing observed.
    resetErrors();
    removeObserversForValueProviderExpression();
    m_provider = provider;
    addObserversForValueProviderExpression();
}

void DLExpressionController::expressionDidChange()
{
    if (!m_provider || !m_textView)
        return;
    const QString& expression = m_provider->expression();
    // After a successful compile the provider already holds the field's text, so the field is left
    // alone while the user types. An undo gives a different text and does replace it.
    if (expression != m_textView->string())
        m_textView->setString(expression);
}

void DLExpressionController::interfaceWillShow()
{
    // The field has no automatic corrections, substitutions or data
    // detection to switch off: it is a plain-text editor.
    if (m_provider && m_textView)
        m_textView->setString(m_provider->expression());
}

void DLExpressionController::resetErrors()
{
    // m_errorView and m_errorRect keep their old values; they are not used for the bubble while
    // m_error is empty.
    m_error.reset();
    if (m_textView)
        m_textView->setError(std::nullopt);
    if (m_errorLabel) {
        m_errorLabel->hide();
        m_errorLabel->setToolTip(QString());
    }
    if (m_errorController)
        m_errorController->hideError();
}

void DLExpressionController::displayError(const KXError& error, const QString&)
{
    // Must come before errorRect() is read below, since setError works out that rectangle.
    if (m_textView)
        m_textView->setError(error);
    m_error = error;
    m_errorView = m_textView.data();
    m_errorRect = m_textView ? m_textView->errorRect() : platform::Rect();
    if (m_errorLabel) {
        m_errorLabel->setToolTip(error.message());
        m_errorLabel->show();
    }
    // An open bubble follows the error while the user types.
    if (m_errorController && m_errorController->isShown())
        displayErrorAfterTimeLimit();
}

// Acts at once, with no timer, on the stored error, and returns silently if any part is missing.
void DLExpressionController::displayErrorAfterTimeLimit()
{
    if (!m_error || !m_errorController || !m_errorView || !m_errorView->window()->isVisible())
        return;
    m_errorController->showError(*m_error, m_errorRect, m_errorView, kPreferredEdge);
}

void DLExpressionController::tryExpression()
{
    if (!m_provider || !m_textView)
        return;
    const QString code = m_textView->string();
    KXError error;
    // On failure the provider keeps its last compiled expression, and only the error state
    // changes.
    if (m_provider->setExpression(code, platform::ValueDictionary(), &error, nullptr))
        resetErrors();
    else
        displayError(error, code);
}

void DLExpressionController::textDidChange(DLExpressionTextView&) { tryExpression(); }

void DLExpressionController::didClickOnError(DLExpressionTextView&) { toggleErrorBubble(); }

void DLExpressionController::toggleErrorBubble()
{
    if (m_errorController && m_errorController->isShown())
        m_errorController->hideError();
    else
        displayErrorAfterTimeLimit();
}

bool DLExpressionController::textViewDoCommandBySelector(DLExpressionTextView& textView, const QString& selector)
{
    // Returning true stops the field from running the command itself, so Tab moves the focus
    // instead of editing the text.
    if (selector == QLatin1String("insertTab:")) {
        textView.moveFocus(true);
        return true;
    }
    if (selector == QLatin1String("insertBacktab:")) {
        textView.moveFocus(false);
        return true;
    }
    return false;
}

void DLExpressionController::showExpressionsDocumentation()
{
    const QString address = platform::UserDefaults::standardUserDefaults().stringForKey(documentationAddressKey());
    if (address.isEmpty())
        return;
    platform::currentUrlOpener().openUrl(QUrl(address));
}
