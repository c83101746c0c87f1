// Java: Literals. String literals, keywords, zero-valued geometric objects,
// enum constants and new arrays. The rules are in JavaLiterals.rules; the
// handler that quotes and escapes a string literal is here.
#include "rulegraft/core/DGLog.h"
#include "rulegraft/core/DGStringHelpers.h"
#include "rulegraft/modules/DGRuleFile.h"

#include <optional>

namespace {

// The content's text escaped for a Java string literal, between double
// quotes. A content without a text (a number, a node, a sequence holding
// one) is reported and written as the empty literal, so the code still
// compiles and the generation goes on.
DGTreeRef javaStringHandler(const DGTree*, DGRuleBindingsPtr& bindings)
{
    const DGTree* content = bindings ? bindings->value(u"string") : nullptr;
    const std::optional<QString> text = content ? content->string() : std::nullopt;
    if (!text)
        DGLogAssertionFailure(u"ruleForJavaString",
                              QStringLiteral("Matched tree with no string representation: %1")
                                  .arg(content ? content->description() : QStringLiteral("(null)")));
    return DGString::createWithString(u'"' + DGStringHelpers::escapedStringForObjectiveC(text.value_or(QString())) + u'"');
}

} // namespace

class DGModule_Java_Literals : public DGRuleFileModule {
public:
    DGModule_Java_Literals() : DGRuleFileModule(QStringLiteral("java/JavaLiterals.rules")) {}
    QString name() const override { return QStringLiteral("Java: Literals"); }
    bool shouldLoad() const override { return configuration() && configuration()->isJava(); }

protected:
    DGRuleFile::Code code() const override { return {{{QStringLiteral("javaString"), javaStringHandler}}, {}}; }
};

DG_MODULE(DGModule_Java_Literals)
