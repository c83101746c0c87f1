// Methods: UIKit flipping. A UIKit context counts y downwards from the top
// left, and the drawing code of a canvas counts from its origin in the
// canvas's own direction: the method of a canvas counting upwards turns the
// context over about the canvas's height before drawing, so the drawing
// lands where the canvas shows it. A canvas counting downwards is drawn as
// it stands. AppKit's context of an unflipped view counts upwards already,
// so the module loads for UIKit only. It sorts before the resizing module,
// whose entry for the same request it precedes. The rules are in
// MethodsFlippingUIKit.rules.
#include "rulegraft/modules/DGRuleFile.h"

class DGModule_Methods_Flipping_UIKit : public DGRuleFileModule {
public:
    DGModule_Methods_Flipping_UIKit() : DGRuleFileModule(QStringLiteral("apple_drawing/MethodsFlippingUIKit.rules")) {}
    QString name() const override { return QStringLiteral("Methods: UIKit flipping"); }
    bool shouldLoad() const override { return configurationOrDefault()->isUIKit(); }
};

DG_MODULE(DGModule_Methods_Flipping_UIKit)
