// Strings: Java. String comparisons, joining, number-to-text conversions and
// lengths in Java; the typeface of a text's font; and the text of a shape
// laid out with a cached static layout and drawn with a cached text paint,
// plus the DrawlumeStaticLayout support class a file gets when it draws
// text. The rules are in JavaStrings.rules.
#include "rulegraft/modules/DGRuleFile.h"

class DGModule_Strings_Java : public DGRuleFileModule {
public:
    DGModule_Strings_Java() : DGRuleFileModule(QStringLiteral("java/JavaStrings.rules")) {}
    QString name() const override { return QStringLiteral("Strings: Java"); }
    bool shouldLoad() const override { return configuration() && configuration()->isJava(); }
};

DG_MODULE(DGModule_Strings_Java)
