// Transforms: CGContext. Affine-transform values, the context's scale,
// translation and rotation (dropped when a literal says they change
// nothing), the base transform declared where a drawing method uses it,
// and a cleanup of the context transformations composing did not take.
// Loads for UIKit and AppKit.
// The rules are in TransformsCGContext.rules; the module reads no configuration beyond
// the framework that decides whether it loads.
#include "rulegraft/modules/DGRuleFile.h"

class DGModule_Transforms_CGContext : public DGRuleFileModule {
public:
    DGModule_Transforms_CGContext() : DGRuleFileModule(QStringLiteral("apple_framework/TransformsCGContext.rules")) {}
    QString name() const override { return QStringLiteral("Transforms: CGContext"); }
    bool shouldLoad() const override { return configurationOrDefault()->isUIKitOrAppKit(); }
};

DG_MODULE(DGModule_Transforms_CGContext)
