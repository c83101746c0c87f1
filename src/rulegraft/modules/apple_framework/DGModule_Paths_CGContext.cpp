// Paths: CGContext. Path statements on the drawing context: clipping
// paths built step by step (non-zero or even-odd), a path object's Core
// Graphics path or a rectangle added to the current path, a clip to a
// stroke's outline, the context's line dash; the Core Graphics path types
// and the line join and cap values spelled. Loads for UIKit and AppKit.
// The rules are in PathsCGContext.rules; the module reads no configuration beyond
// the framework that decides whether it loads.
#include "rulegraft/modules/DGRuleFile.h"

class DGModule_Paths_CGContext : public DGRuleFileModule {
public:
    DGModule_Paths_CGContext() : DGRuleFileModule(QStringLiteral("apple_framework/PathsCGContext.rules")) {}
    QString name() const override { return QStringLiteral("Paths: CGContext"); }
    bool shouldLoad() const override { return configurationOrDefault()->isUIKitOrAppKit(); }
};

DG_MODULE(DGModule_Paths_CGContext)
