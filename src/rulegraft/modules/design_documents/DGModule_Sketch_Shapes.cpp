// Sketch: Shapes. The layers of a design document become drawing
// statements. Pruning removes what is not drawn (hidden layers, disabled
// fills, strokes and blurs), keeping a hidden layer that ends a mask as a
// break marker and a hidden mask as it is, and classifies the mask scopes
// the structure module gathered; composing builds each shape layer's
// section. All of it is in SketchShapes.rules.
#include "rulegraft/modules/DGRuleFile.h"

class DGModule_Sketch_Shapes : public DGRuleFileModule {
public:
    DGModule_Sketch_Shapes() : DGRuleFileModule(QStringLiteral("design_documents/SketchShapes.rules")) {}
    QString name() const override { return QStringLiteral("Sketch: Shapes"); }
    bool shouldLoad() const override { return configurationOrDefault()->isSketch(); }
};

DG_MODULE(DGModule_Sketch_Shapes)
