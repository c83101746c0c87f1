// Paths: UIKit. The UIBezierPath code of a canvas: each shape's path
// declared and constructed (rectangles, rounded rectangles, ovals, arc
// segments, Bézier outlines), edited, clipped to, given its stroke
// properties, dash and fill rule, painted with a colour, its bounds read.
// Loads for UIKit only; the Core Graphics path module spells the path type
// and the join and cap values its output holds.
// The rules are in PathsUIKit.rules; the module reads no configuration beyond
// the framework that decides whether it loads.
#include "rulegraft/modules/DGRuleFile.h"

class DGModule_Paths_UIKit : public DGRuleFileModule {
public:
    DGModule_Paths_UIKit() : DGRuleFileModule(QStringLiteral("apple_framework/PathsUIKit.rules")) {}
    QString name() const override { return QStringLiteral("Paths: UIKit"); }
    bool shouldLoad() const override { return configurationOrDefault()->isUIKit(); }
};

DG_MODULE(DGModule_Paths_UIKit)
