// Images: UIKit. Images by resource name, their size and Core Graphics
// image, drawing at a point, the files of image resources, and the image
// class with its rendering and resizing modes. Loads for UIKit only.
// The rules are in ImagesUIKit.rules.
#include "rulegraft/modules/DGRuleFile.h"

class DGModule_Images_UIKit : public DGRuleFileModule {
public:
    DGModule_Images_UIKit() : DGRuleFileModule(QStringLiteral("apple_framework/ImagesUIKit.rules")) {}
    QString name() const override { return QStringLiteral("Images: UIKit"); }
    bool shouldLoad() const override { return configurationOrDefault()->isUIKit(); }
};

DG_MODULE(DGModule_Images_UIKit)
