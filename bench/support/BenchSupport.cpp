#include "support/BenchSupport.h"

#include "app/DLAppDelegate.h"
#include "model/document/DLDocument.h"
#include "model/providers/DLValueProvider.h"
#include "expressions/KXError.h"
#include "model/library/DLLibrary.h"
#include "model/library/DLVariable.h"
#include "platform/UserDefaults.h"

#include <QTemporaryDir>

namespace benchsupport {

void useTemporaryUserDefaults()
{
    static QTemporaryDir dir;
    static const auto defaults = [] {
        auto d = std::make_shared<platform::UserDefaults>(dir.filePath(QStringLiteral("defaults.cbor")));
        platform::UserDefaults::setStandardUserDefaults(d);
        DLAppDelegate::registerDefaults(*d);
        return d;
    }();
    (void)defaults;
}

std::shared_ptr<DLDocument> newDocument()
{
    useTemporaryUserDefaults();
    auto document = DLDocument::document();
    document->finishLoading();
    return document;
}

} // namespace benchsupport

std::shared_ptr<DLVariable> benchsupport::addExpressionTreeVariable(DLLibrary& library)
{
    for (const char* name : {"a", "b", "n", "w"})
        library.addVariableWithName(QLatin1String(name), DLVariable::KindNumber);
    library.addVariableWithName(QStringLiteral("r"), DLVariable::KindRectangle);
    library.addVariableWithName(QStringLiteral("c"), DLVariable::KindCondition);
    auto subject = library.addVariableWithName(QStringLiteral("subject"), DLVariable::KindExpression);
    QString text;
    for (int i = 0; i < 7; ++i)
        text += QStringLiteral("(a + b * 2) / max(n, round(w)) - -sin(r.size.width * 30) + (c ? r.origin.x : 1) + ");
    text += QStringLiteral("(n > 2 && !c ? PI : a % 3)");
    KXError error;
    auto* provider = dynamic_cast<DLValueProviderExpression*>(subject->valueProvider().get());
    if (!provider || !provider->setExpression(text, {}, &error) || !provider->expressionNode())
        return nullptr;
    return subject;
}
