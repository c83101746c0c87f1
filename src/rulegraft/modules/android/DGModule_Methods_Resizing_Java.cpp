// Methods: Resizing (Java). The drawing methods of the canvases of the
// style class: one ordinary method for a canvas that does not resize, two
// overloads for one that does (the main one fits the drawing into a target
// frame by a resizing behaviour, the auxiliary one calls it with the
// canvas's own rectangle), and the frame and behaviour arguments a symbol
// passes to a resizable canvas. The rules are all in MethodsResizingJava.rules.
#include "rulegraft/modules/DGRuleFile.h"

class DGModule_Methods_Resizing_Java : public DGRuleFileModule {
public:
    DGModule_Methods_Resizing_Java() : DGRuleFileModule(QStringLiteral("android/MethodsResizingJava.rules")) {}
    QString name() const override { return QStringLiteral("Methods: Resizing (Java)"); }
    bool shouldLoad() const override { return configuration() && configuration()->isJava(); }
};

DG_MODULE(DGModule_Methods_Resizing_Java)
