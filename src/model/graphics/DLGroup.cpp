#include "model/graphics/DLGroup.h"

#include "app/DLCanvas.h"
#include "app/DLDocument.h"
#include "app/DLUndoManager.h"
#include "foundation/DLGeometry.h"
#include "model/graphics/DLFrame.h"
#include "platform/Assert.h"
#include "platform/KeyedArchiver.h"
#include "render/DLGraphicRenderer.h"

#include <algorithm>

DL_DEFINE_CLASS(DLGroup)

using platform::Point;

DLGroup::DLGroup()
{
    m_anchorY = 0;
}

std::shared_ptr<DLGroup> DLGroup::groupWithCanvas(const std::shared_ptr<DLCanvas>& canvas)
{
    auto group = std::make_shared<DLGroup>();
    group->setCanvas(canvas);
    return group;
}

QString DLGroup::defaultName() const
{
    return QStringLiteral("Group");
}

const platform::ClassInfo& DLGroup::rendererClass() const
{
    return DLGroupRenderer::staticClassInfo();
}

Point DLGroup::originAwarePointForPoint(Point point) const
{
    return isOnFlippedCanvas() ? Point{point.x, -point.y} : point;
}

Point DLGroup::pointForOriginAwarePoint(Point point) const
{
    return isOnFlippedCanvas() ? Point{point.x, -point.y} : point;
}

Point DLGroup::originAwareOriginOfRect(const platform::Rect& rect) const
{
    if (isOnFlippedCanvas())
        return originAwarePointForPoint(Point{rect.origin.x, rect.origin.y + rect.size.height});
    return rect.origin;
}

void DLGroup::setCanvas(const std::shared_ptr<DLCanvas>& canvas)
{
    DLGraphic::setCanvas(canvas);
    for (const auto& graphic : shapesAndGroupsAndFrames())
        graphic->setCanvas(canvas);
}

std::vector<DLGraphicPtr> DLGroup::shapesAndGroupsAndFrames() const
{
    std::vector<DLGraphicPtr> all = m_shapesAndGroups;
    all.insert(all.end(), m_frames.begin(), m_frames.end());
    return all;
}

std::vector<DLGraphicPtr> DLGroup::visibleShapesAndGroupsAndFrames() const
{
    std::vector<DLGraphicPtr> visible;
    for (const auto& graphic : shapesAndGroupsAndFrames())
        if (graphic->isTransitivelyVisible())
            visible.push_back(graphic);
    return visible;
}

void DLGroup::replaceList(std::vector<DLGraphicPtr>& list, const std::vector<DLGraphicPtr>& graphics,
                          const QString& actionName, bool frames)
{
    if (list == graphics)
        return;
    auto canvas = this->canvas();
    auto self = std::static_pointer_cast<DLGroup>(shared_from_this());
    registerUndo(actionName, [old = list, frames](DLGraphic& g) {
        auto& group = static_cast<DLGroup&>(g);
        frames ? group.setFrames(old) : group.setShapesAndGroups(old);
    });
    if (canvas) {
        canvas->groupWillChangeContent(self);
        canvas->willChangeVariableUsage();
    }
    willChange();
    platform::ScopeGuard close([&] {
        didChange();
        if (canvas) {
            canvas->didChangeVariableUsage();
            canvas->groupDidChangeContent(self);
        }
    });
    const DLObjectSet<DLGraphic> kept(graphics.begin(), graphics.end());
    const DLObjectSet<DLGraphic> current(list.begin(), list.end());
    for (const auto& graphic : graphics) {
        auto owner = graphic->group();
        if (!current.contains(graphic) && owner && owner.get() != this)
            platform::preconditionFailed(QStringLiteral("Graphic is already in other group!"));
    }
    for (const auto& graphic : list)
        if (!kept.contains(graphic) && graphic->group().get() == this)
            graphic->setGroup(nullptr);
    list = graphics;
    for (const auto& graphic : graphics) {
        graphic->setGroup(self);
        graphic->setCanvas(canvas);
    }
}

void DLGroup::setShapesAndGroups(const std::vector<DLGraphicPtr>& graphics)
{
    replaceList(m_shapesAndGroups, graphics, QStringLiteral("Change Group Shapes and Subgroups"), false);
}

void DLGroup::setFrames(const std::vector<DLGraphicPtr>& frames)
{
    replaceList(m_frames, frames, QStringLiteral("Change Frames"), true);
}

void DLGroup::addGraphic(const DLGraphicPtr& graphic)
{
    if (!graphic)
        return;
    if (graphic->isMemberOf(DLFrame::staticClassInfo().name())) {
        std::vector<DLGraphicPtr> list = m_frames;
        list.push_back(graphic);
        setFrames(list);
        return;
    }
    addShapeOrGroup(graphic, qsizetype(m_shapesAndGroups.size()));
}

void DLGroup::addShapeOrGroup(const DLGraphicPtr& graphic, qsizetype index)
{
    if (!graphic)
        return;
    if (graphic->isMemberOf(DLFrame::staticClassInfo().name()))
        platform::softAssertionFailed(QStringLiteral("The graphic shouldn't be a frame"));
    std::vector<DLGraphicPtr> list = m_shapesAndGroups;
    index = std::clamp<qsizetype>(index, 0, qsizetype(list.size()));
    list.insert(list.begin() + index, graphic);
    setShapesAndGroups(list);
}

namespace {

std::vector<DLGraphicPtr> without(const std::vector<DLGraphicPtr>& list, const DLObjectSet<DLGraphic>& graphics)
{
    std::vector<DLGraphicPtr> kept;
    for (const auto& graphic : list)
        if (!graphics.contains(graphic))
            kept.push_back(graphic);
    return kept;
}

} // namespace

void DLGroup::removeGraphics(const DLObjectSet<DLGraphic>& graphics)
{
    setShapesAndGroups(without(m_shapesAndGroups, graphics));
    setFrames(without(m_frames, graphics));
}

void DLGroup::replaceShape(const DLGraphicPtr& shape, const std::vector<DLGraphicPtr>& shapes)
{
    auto canvas = this->canvas();
    const bool wasSelected = canvas && canvas->selection().contains(shape);
    std::vector<DLGraphicPtr> list = without(m_shapesAndGroups, DLObjectSet<DLGraphic>(shapes.begin(), shapes.end()));
    DLObjectSet<DLGraphic> selection = canvas ? canvas->selection() : DLObjectSet<DLGraphic>();
    selection.remove(shape);
    auto it = std::find(list.begin(), list.end(), shape);
    if (it == list.end())
        return;  // not a child: nothing to replace
    const auto i = it - list.begin();
    list.erase(it);
    list.insert(list.begin() + i, shapes.begin(), shapes.end());
    if (wasSelected)
        for (const auto& s : shapes)
            selection.insert(s);
    setShapesAndGroups(list);
    if (canvas)
        canvas->setSelection(selection);
}

bool DLGroup::isTransitiveParentGroupOf(const DLGraphic& graphic) const
{
    for (auto group = graphic.group(); group; group = group->group())
        if (group.get() == this)
            return true;
    return false;
}

template <class Op>
void DLGroup::forEachSubgroup(Op op)
{
    const std::vector<DLGraphicPtr> children = m_shapesAndGroups;
    for (const auto& child : children)
        if (auto group = std::dynamic_pointer_cast<DLGroup>(child))
            op(*group);
}

namespace {

// The children of the set gathered right in front of the unselected child
// directly in front of the frontmost of them (at the front when there is none).
std::vector<DLGraphicPtr> movedForward(const std::vector<DLGraphicPtr>& list, const DLObjectSet<DLGraphic>& graphics)
{
    std::vector<DLGraphicPtr> moving, result;
    for (const auto& g : list)
        if (graphics.contains(g))
            moving.push_back(g);
    DLGraphicPtr neighbour;
    for (auto it = list.rbegin(); it != list.rend() && !graphics.contains(*it); ++it)
        neighbour = *it;
    for (const auto& g : list) {
        if (graphics.contains(g))
            continue;
        result.push_back(g);
        if (g == neighbour)
            result.insert(result.end(), moving.begin(), moving.end());
    }
    if (!neighbour)
        result.insert(result.end(), moving.begin(), moving.end());
    return result;
}

// The others in their order, then the children of the set in theirs.
std::vector<DLGraphicPtr> movedToFront(const std::vector<DLGraphicPtr>& list, const DLObjectSet<DLGraphic>& graphics)
{
    std::vector<DLGraphicPtr> others, moving;
    for (const auto& g : list)
        (graphics.contains(g) ? moving : others).push_back(g);
    others.insert(others.end(), moving.begin(), moving.end());
    return others;
}

// Moving backward is moving forward in the reversed list.
template <class Move>
std::vector<DLGraphicPtr> mirrored(Move move, std::vector<DLGraphicPtr> list, const DLObjectSet<DLGraphic>& graphics)
{
    std::reverse(list.begin(), list.end());
    list = move(list, graphics);
    std::reverse(list.begin(), list.end());
    return list;
}

} // namespace

void DLGroup::bringToFront(const DLObjectSet<DLGraphic>& graphics)
{
    setShapesAndGroups(movedToFront(m_shapesAndGroups, graphics));
    forEachSubgroup([&](DLGroup& g) { g.bringToFront(graphics); });
}

void DLGroup::sendToBack(const DLObjectSet<DLGraphic>& graphics)
{
    setShapesAndGroups(mirrored(movedToFront, m_shapesAndGroups, graphics));
    forEachSubgroup([&](DLGroup& g) { g.sendToBack(graphics); });
}

void DLGroup::bringForward(const DLObjectSet<DLGraphic>& graphics)
{
    setShapesAndGroups(movedForward(m_shapesAndGroups, graphics));
    forEachSubgroup([&](DLGroup& g) { g.bringForward(graphics); });
}

void DLGroup::sendBackward(const DLObjectSet<DLGraphic>& graphics)
{
    setShapesAndGroups(mirrored(movedForward, m_shapesAndGroups, graphics));
    forEachSubgroup([&](DLGroup& g) { g.sendBackward(graphics); });
}

double DLGroup::x() const
{
    return bounds().origin.x;
}
double DLGroup::y() const
{
    return bounds().origin.y;
}
double DLGroup::width() const
{
    return bounds().size.width;
}
double DLGroup::height() const
{
    return bounds().size.height;
}

platform::Rect DLGroup::bounds() const
{
    platform::Rect united;
    bool any = false;
    for (const auto& child : m_shapesAndGroups) {
        auto rect = std::dynamic_pointer_cast<DLRectangularGraphic>(child);
        if (!rect)
            continue;
        const platform::Rect r = rect->groupFromShapeTransform().transformRect(rect->rectInShapeSpace());
        united = any ? united.united(r) : r;
        any = true;
    }
    return any ? united : platform::Rect();
}

void DLGroup::willChangeValueInAllGraphicsRecursiveForKey(const QString& key)
{
    for (const auto& child : shapesAndGroupsAndFrames()) {
        child->willChangeValueForKey(key);
        if (auto group = std::dynamic_pointer_cast<DLGroup>(child))
            group->willChangeValueInAllGraphicsRecursiveForKey(key);
    }
}

void DLGroup::didChangeValueInAllGraphicsRecursiveForKey(const QString& key)
{
    for (const auto& child : shapesAndGroupsAndFrames()) {
        if (auto group = std::dynamic_pointer_cast<DLGroup>(child))
            group->didChangeValueInAllGraphicsRecursiveForKey(key);
        child->didChangeValueForKey(key);
    }
}

void DLGroup::beginFlipnessChange()
{
    DLGraphic::beginFlipnessChange();
    for (const auto& child : shapesAndGroupsAndFrames())
        child->beginFlipnessChange();
}

void DLGroup::endFlipnessChange()
{
    DLGraphic::endFlipnessChange();
    for (const auto& child : shapesAndGroupsAndFrames())
        child->endFlipnessChange();
}

void DLGroup::recursiveFlipDefaultAnchors()
{
    auto canvas = this->canvas();
    const bool flipped = canvas && canvas->isFlipped();
    for (const auto& child : shapesAndGroupsAndFrames()) {
        auto g = std::dynamic_pointer_cast<DLRectangularGraphic>(child);
        if (!g)
            continue;
        const auto t = g->groupFromShapeTransform();
        if (flipped && DLNearlyEqual(g->x(), 0) && DLNearlyEqual(g->y(), -g->height()))
            g->setAnchorWithoutMovingCanvasShapeTo(t.transformPoint(Point{g->x(), g->y()}));
        else if (!flipped && DLNearlyEqual(g->x(), 0) && DLNearlyEqual(g->y(), 0))
            g->setAnchorWithoutMovingCanvasShapeTo(t.transformPoint(Point{g->x(), g->y() + g->height()}));
        if (auto group = std::dynamic_pointer_cast<DLGroup>(child))
            group->recursiveFlipDefaultAnchors();
    }
}

void DLGroup::migrateFromVersion(qint64 version)
{
    DLGraphic::migrateFromVersion(version);
    for (const auto& child : shapesAndGroupsAndFrames())
        child->migrateFromVersion(version);
}

void DLGroup::updateDirtyAnchors()
{
    for (const auto& child : shapesAndGroupsAndFrames())
        child->updateDirtyAnchors();
}

void DLGroup::documentDidChangeCodeGenSetting()
{
    for (const auto& child : shapesAndGroupsAndFrames())
        child->documentDidChangeCodeGenSetting();
}

void DLGroup::lockAutoresizing()
{
    DLRectangularGraphic::lockAutoresizing();
    for (const auto& child : shapesAndGroupsAndFrames())
        child->lockAutoresizing();
}

void DLGroup::unlockAutoresizing()
{
    for (const auto& child : shapesAndGroupsAndFrames())
        child->unlockAutoresizing();
    DLRectangularGraphic::unlockAutoresizing();
}

void DLGroup::willChangeDimensions()
{
    if (++m_dimensionsChangeDepth != 1)
        return;
    if (auto parent = group())
        parent->willChangeDimensions();
}

void DLGroup::didChangeDimensions()
{
    if (m_dimensionsChangeDepth <= 0) {
        platform::softAssertionFailed(QStringLiteral("Unpaired close of a group's dimension change"));
        return;
    }
    if (--m_dimensionsChangeDepth != 0)
        return;
    if (auto parent = group())
        parent->didChangeDimensions();
}

void DLGroup::moveByOffset(const Point& offset)
{
    setAnchorX(anchorX() + offset.x);
    setAnchorY(anchorY() + offset.y);
}

void DLGroup::moveRelativeToAnchorByOffset(const Point& offset)
{
    DLChangeBracket changes(document());
    for (const auto& child : shapesAndGroupsAndFrames())
        if (std::dynamic_pointer_cast<DLRectangularGraphic>(child))
            child->moveByOffset(offset);
}

void DLGroup::encodeWithCoder(platform::KeyedArchiver& coder) const
{
    DLRectangularGraphic::encodeWithCoder(coder);
    coder.encodeBool(m_isExpanded, QStringLiteral("isExpanded"));
    coder.encodeArrayOfObjects(m_shapesAndGroups, QStringLiteral("shapesAndGroups"));
    coder.encodeArrayOfObjects(m_frames, QStringLiteral("frames"));
}

namespace {

// A damaged file can make a group contain one of its own ancestors.
bool isOrInside(const DLGraphic& graphic, const DLGraphic& candidateAncestor)
{
    if (&graphic == &candidateAncestor)
        return true;
    for (auto g = graphic.group(); g; g = g->group())
        if (g.get() == &candidateAncestor)
            return true;
    return false;
}

} // namespace

void DLGroup::initWithCoder(platform::KeyedUnarchiver& coder)
{
    DLRectangularGraphic::initWithCoder(coder);
    m_isDecoding = true;
    platform::ScopeGuard decoded([this] { m_isDecoding = false; });
    m_isExpanded = coder.decodeBool(QStringLiteral("isExpanded"));
    auto self = std::static_pointer_cast<DLGroup>(shared_from_this());
    auto adopt = [&](const QString& key, std::vector<DLGraphicPtr>& list) {
        DLObjectSet<DLGraphic> seen;
        for (auto& graphic : coder.decodeArrayOfObjectsOfClass<DLGraphic>(key)) {
            // A damaged file may list a graphic twice or under two groups; it
            // stays with the first place it was found.
            auto group = std::dynamic_pointer_cast<DLGroup>(graphic);
            // A group still being read is an ancestor of this one.
            if (!graphic || !seen.insert(graphic) || graphic->group() || isOrInside(*this, *graphic)
                || (group && group->m_isDecoding))
                continue;
            graphic->setGroup(self);
            list.push_back(graphic);
        }
    };
    adopt(QStringLiteral("shapesAndGroups"), m_shapesAndGroups);
    adopt(QStringLiteral("frames"), m_frames);
}
