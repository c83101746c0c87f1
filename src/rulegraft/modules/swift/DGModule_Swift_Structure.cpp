// Swift: Structure. The tokens and layout in which every Swift module's
// output ends (statement ends, scopes, comments, control-flow heads, class,
// extension, structure and enumeration blocks, attributes, imports, file
// suffixes), and the composing rules that drop header files and adapt the
// neutral enumerations, access control, version-dependent names and
// wrappers. The rules are in SwiftStructure.rules; the string before a
// scope is the configuration's when the module is loaded.
#include "rulegraft/modules/DGRuleFile.h"

class DGModule_Swift_Structure : public DGRuleFileModule {
public:
    DGModule_Swift_Structure() : DGRuleFileModule(QStringLiteral("swift/SwiftStructure.rules")) {}
    QString name() const override { return QStringLiteral("Swift: Structure"); }
    bool shouldLoad() const override { return configurationOrDefault()->isSwift(); }

protected:
    DGRuleFile::Parameters parameters() const override
    {
        return {{QStringLiteral("stringBeforeScope"),
                 DGString::createWithString(configurationOrDefault()->stringBeforeScope())}};
    }
};

DG_MODULE(DGModule_Swift_Structure)
