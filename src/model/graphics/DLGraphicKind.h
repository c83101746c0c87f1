#pragma once
// Whether a graphic is a group, a frame or a shape, by its dynamic class,
// each class tested once per memo: a failing dynamic_cast climbs the whole
// class chain comparing type names, and a walk over thousands of graphics of
// a few classes would repeat that for every one. A memo lives for one walk.

#include "model/graphics/DLFrame.h"
#include "model/graphics/DLGroup.h"

#include <typeinfo>
#include <utility>
#include <vector>

enum class DLGraphicKind { Shape, Group, Frame };

class DLGraphicKindMemo {
public:
    DLGraphicKind kindOf(const DLGraphic& graphic)
    {
        const std::type_info* type = &typeid(graphic);
        for (const auto& [known, kind] : m_known)
            if (known == type)
                return kind;
        const DLGraphicKind kind = dynamic_cast<const DLGroup*>(&graphic)   ? DLGraphicKind::Group
                                   : dynamic_cast<const DLFrame*>(&graphic) ? DLGraphicKind::Frame
                                                                             : DLGraphicKind::Shape;
        m_known.emplace_back(type, kind);
        return kind;
    }

private:
    std::vector<std::pair<const std::type_info*, DLGraphicKind>> m_known;
};
