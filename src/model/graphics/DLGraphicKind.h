#pragma once
// Whether a graphic is a group, a frame or a shape, by its dynamic class,
// each class tested once per memo: a failing dynamic_cast climbs the whole
// class chain comparing type names, and a walk over thousands of graphics of
// a few classes would repeat that for every one. A memo lives for one walk.

#include "foundation/ClassMemo.h"
#include "model/graphics/DLFrame.h"
#include "model/graphics/DLGroup.h"

enum class DLGraphicKind { Shape, Group, Frame };

class DLGraphicKindMemo {
public:
    DLGraphicKind kindOf(const DLGraphic& graphic)
    {
        return m_kinds.factOf(graphic, [](const DLGraphic& g) {
            return dynamic_cast<const DLGroup*>(&g)   ? DLGraphicKind::Group
                   : dynamic_cast<const DLFrame*>(&g) ? DLGraphicKind::Frame
                                                      : DLGraphicKind::Shape;
        });
    }

private:
    ClassMemo<DLGraphicKind> m_kinds;
};
