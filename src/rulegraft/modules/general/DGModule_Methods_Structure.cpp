// Methods: Structure. The shape of a canvas's drawing method: interface,
// ordered body sections, substitutes for missing library items and the
// call that draws another canvas. The rules are in MethodsStructure.rules;
// they are constant trees and read no configuration.
#include "rulegraft/modules/DGRuleFile.h"

class DGModule_Methods_Structure : public DGRuleFileModule {
public:
    DGModule_Methods_Structure() : DGRuleFileModule(QStringLiteral("general/MethodsStructure.rules")) {}
    QString name() const override { return QStringLiteral("Methods: Structure"); }
    bool shouldLoad() const override { return true; }
};

DG_MODULE(DGModule_Methods_Structure)
