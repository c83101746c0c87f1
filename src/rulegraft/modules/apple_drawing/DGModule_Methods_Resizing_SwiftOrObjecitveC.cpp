// Methods: Resizing (Swift or Objective-C). The drawing methods of the
// style class's scalable canvases: target frame and resizing behaviour as
// leading arguments, the resizing block around the drawing, the auxiliary
// Objective-C method, the arguments of calls of scalable canvases and the
// ordinary form of shadows no resizable method resolved. The rules are in
// MethodsResizing.rules; the two auxiliary entries are picked by the
// language when the map is built.
#include "rulegraft/modules/DGRuleFile.h"

class DGModule_Methods_Resizing_SwiftOrObjecitveC : public DGRuleFileModule {
public:
    DGModule_Methods_Resizing_SwiftOrObjecitveC() : DGRuleFileModule(QStringLiteral("apple_drawing/MethodsResizing.rules")) {}
    QString name() const override { return QStringLiteral("Methods: Resizing (Swift or Objective-C)"); }
    // Asked in this order, stopping at the first that is true.
    bool shouldLoad() const override
    {
        const DGConfigurationPtr configuration = configurationOrDefault();
        return configuration->isSwift() || configuration->isObjectiveC();
    }

protected:
    DGRuleFile::Parameters parameters() const override
    {
        return {{QStringLiteral("isObjectiveC"), DGBooleanWithBool(configurationOrDefault()->isObjectiveC())}};
    }
};

DG_MODULE(DGModule_Methods_Resizing_SwiftOrObjecitveC)
