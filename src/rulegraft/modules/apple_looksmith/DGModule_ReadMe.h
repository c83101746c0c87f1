#pragma once
// Read Me: a module of example rules, one or two forms of a map entry each
// (ReadMe.rules). It is never registered (no DG_MODULE), so no generation
// holds it and the registry never asks whether it loads; tests make it
// directly and hand it to a run.
#include "rulegraft/modules/DGRuleFile.h"

class DGModule_ReadMe : public DGRuleFileModule {
public:
    DGModule_ReadMe() : DGRuleFileModule(QStringLiteral("apple_looksmith/ReadMe.rules")) {}
    QString name() const override { return QStringLiteral("Read Me"); }
    // Swift together with Android, a pairing no configuration of this
    // application makes; the second question only when the first holds.
    bool shouldLoad() const override
    {
        const DGConfigurationPtr configuration = configurationOrDefault();
        return configuration->isSwift() && configuration->isAndroid();
    }
};
