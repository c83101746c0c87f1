// Looksmith: Structure. The style class's files for the Apple targets: the
// document's Looksmith tree becomes an interface and an implementation file
// with their header comment, framework import and class skeleton, a marker
// for every section the neighbouring rules expand, the library sections
// with their accessors, and the sections the document's requirements switch
// on. The rules are in
// LooksmithStructure.rules; the language is read once, when the rules are
// built (it decides whether the implementation holds the cache slot).
#include "rulegraft/modules/DGRuleFile.h"

class DGModule_Looksmith_Structure : public DGRuleFileModule {
public:
    DGModule_Looksmith_Structure() : DGRuleFileModule(QStringLiteral("apple_looksmith/LooksmithStructure.rules")) {}
    QString name() const override { return QStringLiteral("Looksmith: Structure (UIKit or AppKit)"); }
    bool shouldLoad() const override
    {
        const DGConfigurationPtr configuration = configurationOrDefault();
        return configuration->isLooksmithClass() && configuration->isUIKitOrAppKit();
    }

protected:
    DGRuleFile::Parameters parameters() const override
    {
        return {{QStringLiteral("isObjectiveC"), configurationOrDefault()->isObjectiveC() ? DGTrueTree() : DGFalseTree()}};
    }
};

DG_MODULE(DGModule_Looksmith_Structure)
