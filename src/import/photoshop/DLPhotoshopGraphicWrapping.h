#pragma once
// The blend modes of Photoshop layers and effects in the graphic model's
// numbering, and the three operations that wrap a converted graphic into a
// group so the group can carry a second graphic, a blend mode or an opacity.
// A converted graphic never carries a layer's blend mode or opacity itself:
// both go to the group around it (a group keeps them on itself).

#include <QString>

#include <memory>

class DLGraphic;

// The blend-mode code of a four-character layer key ("mul ") or an effect
// descriptor's enumerator ("Mltp"). Modes the model cannot draw give 0
// silently; any other key, and an empty one, logs "unknown blend mode: …"
// and gives 0.
qint32 DLBlendModeByPhotoshopBlendMode(const QString& key);

// None answers the receiver. A group receiver takes the graphic as its new
// topmost child; any other receiver is named uniquely in its canvas and put
// with the graphic into a new group on its canvas, which is answered.
std::shared_ptr<DLGraphic> DLAddGraphicToGroupOrCreateGroup(const std::shared_ptr<DLGraphic>& receiver,
                                                            const std::shared_ptr<DLGraphic>& graphic);

// Code 0 answers the receiver unchanged; otherwise a group receiver takes the
// code, any other receiver is wrapped into a new group carrying it.
std::shared_ptr<DLGraphic> DLGraphicBySettingPhotoshopBlendMode(const std::shared_ptr<DLGraphic>& receiver,
                                                                const QString& key);

// An alpha within 0.001 of 1 answers the receiver unchanged; otherwise a
// group receiver takes the alpha, any other receiver is wrapped into a new
// group carrying it.
std::shared_ptr<DLGraphic> DLGraphicBySettingAlpha(const std::shared_ptr<DLGraphic>& receiver, double alpha);
