/*
 * Implements a group in the graphic tree: it owns two child lists, one for shapes and subgroups
 * (the first is backmost, the last frontmost) and one for frames, and may name one child as its
 * clip. Edits to either list funnel into replaceList, which registers the undo step, opens the
 * change brackets and moves children in and out; the public setters then close what it left open.
 * While a DLGroupAdditions is attached, insertions of shapes and groups go straight into the list
 * instead and share one undo step and one set of notices per run, and other list or clip changes
 * close that run first. Reordering builds a new list and hands it to the same setter, then repeats
 * in the subgroups. Decoding bypasses all of this and fills the lists directly, refusing cycles
 * and dropping repeated children.
 */
#include "model/graphics/DLGroup.h"

#include "model/document/DLCanvas.h"
#include "model/document/DLDocument.h"
#include "model/document/DLUndoManager.h"
#include "foundation/ClassMemo.h"
#include "foundation/DLGeometry.h"
#include "model/graphics/DLFrame.h"
#include "model/graphics/DLPathGraphic.h"
#include "model/library/DLNullItem.h"
#include "model/library/DLShadow.h"
#include "platform/KeyValue.h"
#include "platform/Assert.h"
#include "platform/KeyedArchiver.h"

#include <algorithm>

DL_DEFINE_CLASS(DLGroup, [](auto& c) {
    using G = DLGroup;
    c.property("shadow", &G::shadow, &G::setShadow);
    c.property("clip", &G::clip, &G::setClip);
    c.property("isIsolated", &G::isIsolated);
    c.property("isSimpleGroup", &G::isSimpleGroup);
    // The list is built anew on each read, so nothing announces its changes by itself:
    // replaceList, setFrames and DLGroupAdditions send the "validClips" notices by hand.
    c.property("validClips", [](const G& group) {
        platform::ValueArray clips;
        for (const auto& clip : group.validClips())
            clips.push_back(platform::Value(platform::ObjectPtr(clip)));
        return platform::Value(std::move(clips));
    });
})

using platform::Point;

// A group without a shadow holds the null item rather than a null pointer; setShadow and
// initWithCoder keep to the same rule.
DLGroup::DLGroup() : m_shadow(DLNullItem::nullItem())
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

QString DLGroup::nextAvailableName() const
{
    // The base class picks the name only when there is a document; a group outside one gets a
    // fixed name.
    return document() ? DLRectangularGraphic::nextAvailableName() : QStringLiteral("Canvas Group");
}

QStringList DLGroup::inspectorProtocols() const
{
    return adoptingProtocols(DLRectangularGraphic::inspectorProtocols(),
                             {"DLTransformationProtocol", "DLGroupProtocol", "DLBlendingProtocol", "DLClipProtocol",
                              "DLPositionProtocol", "DLVisibilityProtocol", "DLShadowProtocol"});
}

const platform::ClassInfo& DLGroup::rendererClass() const
{
    return rendererClassNamed(QStringLiteral("DLGroupRenderer"));
}

// The same mapping as pointForOriginAwarePoint, because negating y is its own inverse: on a
// flipped canvas (3, 5) becomes (3, -5) and comes back as (3, 5).
Point DLGroup::originAwarePointForPoint(Point point) const
{
    return isOnFlippedCanvas() ? Point{point.x, -point.y} : point;
}

Point DLGroup::pointForOriginAwarePoint(Point point) const
{
    return isOnFlippedCanvas() ? Point{point.x, -point.y} : point;
}

// On a flipped canvas the origin is the corner at y plus height, negated. A rect at (5, 10) with
// height 20 gives (5, 30) and then (5, -30).
Point DLGroup::originAwareOriginOfRect(const platform::Rect& rect) const
{
    if (isOnFlippedCanvas())
        return originAwarePointForPoint(Point{rect.origin.x, rect.origin.y + rect.size.height});
    return rect.origin;
}

void DLGroup::setCanvas(const std::shared_ptr<DLCanvas>& canvas)
{
    DLGraphic::setCanvas(canvas);
    // Loops over a fresh list, so a child's reaction to its new canvas cannot disturb the
    // iteration.
    for (const auto& graphic : shapesAndGroupsAndFrames())
        graphic->setCanvas(canvas);
}

// Returns a copy with the frames behind the shapes and groups; callers may change the group while
// walking it.
std::vector<DLGraphicPtr> DLGroup::shapesAndGroupsAndFrames() const
{
    std::vector<DLGraphicPtr> all = m_shapesAndGroups;
    all.insert(all.end(), m_frames.begin(), m_frames.end());
    return all;
}

namespace {

// Keeps the order of the list, so filtered results are still back to front.
template <class Keep>
std::vector<DLGraphicPtr> subgraphicsKeptBy(const std::vector<DLGraphicPtr>& list, Keep keep)
{
    std::vector<DLGraphicPtr> kept;
    for (const auto& graphic : list)
        if (keep(*graphic))
            kept.push_back(graphic);
    return kept;
}

bool isGroup(const DLGraphic& graphic)
{
    // A cast rather than a class name comparison, so subclasses of DLGroup count as groups too.
    return dynamic_cast<const DLGroup*>(&graphic) != nullptr;
}

} // namespace

std::vector<DLGraphicPtr> DLGroup::visibleShapesAndGroups() const
{
    return subgraphicsKeptBy(m_shapesAndGroups, [](const DLGraphic& g) { return g.isTransitivelyVisible(); });
}

std::vector<DLGraphicPtr> DLGroup::visibleShapesAndGroupsAndFrames() const
{
    return subgraphicsKeptBy(shapesAndGroupsAndFrames(), [](const DLGraphic& g) { return g.isTransitivelyVisible(); });
}

std::vector<std::shared_ptr<DLGroup>> DLGroup::groups() const
{
    std::vector<std::shared_ptr<DLGroup>> groups;
    for (const auto& graphic : m_shapesAndGroups)
        if (auto group = std::dynamic_pointer_cast<DLGroup>(graphic))
            groups.push_back(group);
    return groups;
}

std::vector<DLGraphicPtr> DLGroup::shapes() const
{
    return subgraphicsKeptBy(m_shapesAndGroups, [](const DLGraphic& g) { return !isGroup(g); });
}

namespace {

// Appends the group's non-hidden members depth first, straight into the one
// list: a nested group's members are not gathered in a list of their own and
// copied up level by level. Whether a member is a group is asked once per
// class: code generation walks every group of thousands of shapes, and a
// failing cast climbs the whole class chain for each shape.
void appendNonHiddenGraphicsRecursive(const DLGroup& group, std::vector<DLGraphicPtr>& all,
                                      ClassMemo<bool>& groupClasses)
{
    for (const auto& graphic : group.shapesAndGroups()) {
        // Skipping a hidden member also skips the recursion below, so nothing inside a hidden
        // group is listed, whatever its own visibility.
        if (!graphic->isVisible())
            continue;
        all.push_back(graphic);
        const bool isGroup = groupClasses.factOf(
            *graphic, [](const DLGraphic& g) { return dynamic_cast<const DLGroup*>(&g) != nullptr; });
        // The static cast relies on the memo's answer for this class and repeats no check.
        if (isGroup)
            appendNonHiddenGraphicsRecursive(static_cast<const DLGroup&>(*graphic), all, groupClasses);
    }
    // A group's frames come after its members and everything nested in them.
    all.insert(all.end(), group.frames().begin(), group.frames().end());
}

} // namespace

std::vector<DLGraphicPtr> DLGroup::allNonHiddenGraphicsRecursive() const
{
    std::vector<DLGraphicPtr> all;
    ClassMemo<bool> groupClasses;
    appendNonHiddenGraphicsRecursive(*this, all, groupClasses);
    return all;
}

// Sorts a copy by area, smallest first: 320 by 480 (153600) comes before 1024 by 768 (786432). The
// sort is stable, so frames of equal area keep their list order.
std::vector<DLGraphicPtr> DLGroup::orderedFrames() const
{
    auto area = [](const DLGraphic& g) {
        const platform::Rect r = g.rectInShapeSpace();
        return r.size.width * r.size.height;
    };
    std::vector<DLGraphicPtr> frames = m_frames;
    std::stable_sort(frames.begin(), frames.end(),
                     [&](const DLGraphicPtr& a, const DLGraphicPtr& b) { return area(*a) < area(*b); });
    return frames;
}

// Frames come first and in reverse, then shapes and groups in list order, with the clip left out
// of both. Frames [A, B], shapes [s, t] and clip t give [B, A, s].
std::vector<DLGraphicPtr> DLGroup::subgraphicsOrderedForCode() const
{
    std::vector<DLGraphicPtr> ordered;
    ordered.reserve(m_frames.size() + m_shapesAndGroups.size());
    for (auto frame = m_frames.rbegin(); frame != m_frames.rend(); ++frame)
        if (*frame != m_clip)
            ordered.push_back(*frame);
    for (const auto& graphic : m_shapesAndGroups)
        if (graphic != m_clip)
            ordered.push_back(graphic);
    return ordered;
}

// The candidates are the frames, followed by the direct children that are path graphics; paths
// inside subgroups are not offered.
std::vector<DLGraphicPtr> DLGroup::validClips() const
{
    std::vector<DLGraphicPtr> clips = m_frames;
    for (const auto& graphic : shapes())
        if (std::dynamic_pointer_cast<DLPathGraphic>(graphic))
            clips.push_back(graphic);
    return clips;
}

void DLGroup::setShadow(const std::shared_ptr<DLLibraryItem>& shadow)
{
    // The old shadow is captured before the field changes; undoing runs this setter again, which
    // registers the way back in turn.
    registerUndo(QStringLiteral("Change Group Shadow"),
                 [old = m_shadow](DLGraphic& g) { static_cast<DLGroup&>(g).setShadow(old); });
    // The scope lives to the end of the method, so its closing notice follows didChange.
    platform::KeyValueChangeScope notice(this, QStringLiteral("shadow"));
    willChange();
    m_shadow = shadow ? shadow : DLNullItem::nullItem();
    makeAllShapesAndGroupsAndFramesDirty();
    didChange();
}

// Also reached from replaceList when the child that serves as clip leaves the group. A null clip
// means that the group has none.
void DLGroup::setClip(const DLGraphicPtr& clip)
{
    // An open run of additions is closed first, so its undo step and notices come before those of
    // this change.
    if (m_additions)
        m_additions->endRun();
    auto canvas = this->canvas();
    auto self = std::static_pointer_cast<DLGroup>(shared_from_this());
    registerUndo(QStringLiteral("Change Group Clip Shape"),
                 [old = m_clip](DLGraphic& g) { static_cast<DLGroup&>(g).setClip(old); });
    platform::KeyValueChangeScope notice(this, QStringLiteral("clip"));
    if (canvas)
        canvas->groupWillChangeContent(self);
    willChange();
    {
        // The inner block ends the dimensions bracket right after the assignment and before
        // didChange, as the brackets must nest.
        DimensionsChange dimensions(self);
        m_clip = clip;
    }
    didChange();
    makeAllShapesAndGroupsAndFramesDirty();
    if (canvas)
        canvas->groupDidChangeContent(self);
}

bool DLGroup::isRootGroup() const
{
    auto canvas = this->canvas();
    return canvas && canvas->rootGroup().get() == this;
}

bool DLGroup::isIsolated() const
{
    // The root group is excluded before its own alpha, shadow or children are looked at.
    if (isRootGroup())
        return false;
    // Alpha is compared with a tolerance. An alpha driven by a variable counts even when its
    // present value is 1, because the variable may hold another value later.
    if (!DLNearlyEqual(alpha(), 1) || hasVariableValueForProperty(QStringLiteral("alpha")) || blendMode() != 0
        || (m_shadow && !m_shadow->isNull()))
        return true;
    // Only direct children are asked; a subgroup counts through its own blend mode, not through
    // that of its members.
    for (const auto& graphic : m_shapesAndGroups)
        if (auto rect = std::dynamic_pointer_cast<DLRectangularGraphic>(graphic); rect && rect->blendMode() != 0)
            return true;
    return false;
}

namespace {

// Every member of the set is among the first (or last) n members of the list.
bool areAmongEndMembers(const std::vector<DLGraphicPtr>& list, const DLObjectSet<DLGraphic>& graphics, bool front)
{
    // Since the set has n members, it fills an end of the list exactly when each is among the n
    // there, in whatever order. For [a, b, c, d] at the front, {d, c} passes and {d, b} fails; an
    // empty set passes at both ends.
    const std::size_t n = std::size_t(graphics.size());
    // Without this check the iterator arithmetic below would run outside the list.
    if (n > list.size())
        return false;
    const DLObjectSet<DLGraphic> end(front ? list.end() - n : list.begin(), front ? list.end() : list.begin() + n);
    for (const auto& graphic : graphics)
        if (!end.contains(graphic))
            return false;
    return true;
}

} // namespace

bool DLGroup::areBackmostShapesAndGroups(const DLObjectSet<DLGraphic>& graphics) const
{
    return areAmongEndMembers(m_shapesAndGroups, graphics, false);
}

bool DLGroup::areFrontmostShapesAndGroups(const DLObjectSet<DLGraphic>& graphics) const
{
    return areAmongEndMembers(m_shapesAndGroups, graphics, true);
}

// Runs a base setter inside one willChange and didChange pair and marks the children dirty before
// the pair closes, because the change also concerns them.
template <class Change>
void DLGroup::changeAppearance(Change change)
{
    willChange();
    change();
    makeAllShapesAndGroupsAndFramesDirty();
    didChange();
}

void DLGroup::setIsHidden(bool hidden)
{
    // The call must name the base class; unqualified, it would call this method again without end.
    // The same holds for the three setters below.
    changeAppearance([&] { DLRectangularGraphic::setIsHidden(hidden); });
}

void DLGroup::setVisibilityMode(qint64 mode)
{
    changeAppearance([&] { DLRectangularGraphic::setVisibilityMode(mode); });
}

void DLGroup::setAlpha(double value)
{
    changeAppearance([&] { DLRectangularGraphic::setAlpha(value); });
}

void DLGroup::setBlendMode(qint32 mode)
{
    changeAppearance([&] { DLRectangularGraphic::setBlendMode(mode); });
}

// Leaves brackets open on return: the caller must send didChange and groupDidChangeContent, and
// for frames the closing "validClips" notice before them. Locals are destroyed in reverse order,
// so the guard `close` runs first, then the dimensions bracket ends, and only then does the caller
// close the rest.
void DLGroup::replaceList(std::vector<DLGraphicPtr>& list, const std::vector<DLGraphicPtr>& graphics,
                          const QString& actionName, bool frames)
{
    // Pending additions are finished first: their undo step and notices
    // come before this change's, as they would one by one.
    if (m_additions)
        m_additions->endRun();
    // Refused before anything is registered or announced, so a refusal
    // leaves no undo step and no open bracket behind.
    for (const auto& graphic : graphics) {
        // A child that this group already owns is accepted, which is what lets the same path serve
        // for reordering.
        auto owner = graphic ? graphic->group() : nullptr;
        if (!graphic || (owner && owner.get() != this))
            platform::preconditionFailed(QStringLiteral("Graphic is already in other group!"));
    }
    auto canvas = this->canvas();
    auto self = std::static_pointer_cast<DLGroup>(shared_from_this());
    // Holds a copy of the list as it was, taken before any change. It calls the public setter
    // rather than replaceList, so the brackets get closed on undo as well.
    registerUndo(actionName, [old = list, frames](DLGraphic& g) {
        auto& group = static_cast<DLGroup&>(g);
        frames ? group.setFrames(old) : group.setShapesAndGroups(old);
    });
    const QString validClipsKey = QStringLiteral("validClips");
    if (canvas)
        canvas->groupWillChangeContent(self);
    willChange();
    // For frames this bracket opens outside the dimensions bracket and is closed by setFrames; for
    // shapes it opens inside and is closed by the guard. Either way the pairs nest.
    if (frames)
        willChangeValueForKey(validClipsKey);
    DimensionsChange dimensions(self);
    if (canvas)
        canvas->willChangeVariableUsage();
    if (!frames)
        willChangeValueForKey(validClipsKey);
    platform::ScopeGuard close([&] {
        if (!frames) {
            makeAllShapesAndGroupsAndFramesDirty();
            didChangeValueForKey(validClipsKey);
        }
        if (canvas)
            canvas->didChangeVariableUsage();
    });
    // Both sets must be built before the list is overwritten: `kept` finds the children that
    // leave, `current` the ones that are new.
    const DLObjectSet<DLGraphic> kept(graphics.begin(), graphics.end());
    const DLObjectSet<DLGraphic> current(list.begin(), list.end());
    for (const auto& graphic : list) {
        if (kept.contains(graphic))
            continue;
        // The clip has to be a child, so it is cleared before that child is detached. This
        // registers an undo step of its own.
        if (graphic == m_clip)
            setClip(nullptr);
        // Detaches only a child that still names this group as its owner.
        if (graphic->group().get() == this)
            graphic->setGroup(nullptr);
    }
    list = graphics;
    for (const auto& graphic : graphics) {
        if (current.contains(graphic))
            continue;
        graphic->setGroup(self);
        // Skipped when the canvas is already right, which spares a group from passing it on to its
        // whole subtree.
        if (graphic->canvas() != canvas)
            graphic->setCanvas(canvas);
    }
}

// Canvas and group are fetched before the change, so the closing notice goes to the canvas that
// got the opening one. There is no comparison with the present list, so an equal list still runs
// through the whole change.
void DLGroup::setShapesAndGroups(const std::vector<DLGraphicPtr>& graphics)
{
    auto canvas = this->canvas();
    auto self = std::static_pointer_cast<DLGroup>(shared_from_this());
    replaceList(m_shapesAndGroups, graphics, QStringLiteral("Change Group Shapes and Subgroups"), false);
    didChange();
    if (canvas)
        canvas->groupDidChangeContent(self);
}

void DLGroup::setFrames(const std::vector<DLGraphicPtr>& frames)
{
    // Same frames in the same order: no undo step and no notices.
    if (m_frames == frames)
        return;
    auto canvas = this->canvas();
    auto self = std::static_pointer_cast<DLGroup>(shared_from_this());
    replaceList(m_frames, frames, QStringLiteral("Change Frames"), true);
    didChangeValueForKey(QStringLiteral("validClips"));
    didChange();
    if (canvas)
        canvas->groupDidChangeContent(self);
}

// Appends, so a new shape or group becomes the frontmost. Frames go to their own list and never
// into a batch of additions.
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
    // A batch inserts at once, so the index refers to the list including the additions made so
    // far.
    if (m_additions) {
        m_additions->add(graphic, index);
        return;
    }
    std::vector<DLGraphicPtr> list = m_shapesAndGroups;
    // Out-of-range indices land at the nearest end: with three children, -2 becomes 0 and 9
    // becomes 3.
    index = std::clamp<qsizetype>(index, 0, qsizetype(list.size()));
    list.insert(list.begin() + index, graphic);
    setShapesAndGroups(list);
}

// ---- many additions as one change ------------------------------------------------------

DLGroupAdditions::DLGroupAdditions(const std::shared_ptr<DLGroup>& group) : m_group(group)
{
    DL_PRECONDITION(m_group);
    // The group has room for a single batch pointer, so a second batch is refused instead of
    // silently replacing the first.
    if (m_group->m_additions)
        platform::preconditionFailed(QStringLiteral("The group already takes a batch of additions."));
    m_group->m_additions = this;
}

DLGroupAdditions::~DLGroupAdditions()
{
    // An exception that left a destructor would end the program, so a failure is reported here
    // instead. Call finish directly to let it reach the caller.
    try {
        finish();
    } catch (const std::exception& error) {
        platform::softAssertionFailed(QStringLiteral("Finishing a batch of additions failed: %1")
                                          .arg(QString::fromUtf8(error.what())));
    }
    if (m_group && m_group->m_additions == this)
        m_group->m_additions = nullptr;
}

void DLGroupAdditions::finish()
{
    // Makes a second call do nothing, such as the destructor's after an explicit finish.
    if (!m_group || m_group->m_additions != this)
        return;
    // Detached first, so that a failure in the notices leaves no half batch.
    m_group->m_additions = nullptr;
    endRun();
}

void DLGroupAdditions::add(const DLGraphicPtr& graphic, qsizetype index)
{
    // Expects a graphic that is not null; addShapeOrGroup has filtered that out.
    DLGroup& group = *m_group;
    // Refused before anything is registered or announced, as one by one.
    auto owner = graphic->group();
    if (owner && owner.get() != &group)
        platform::preconditionFailed(QStringLiteral("Graphic is already in other group!"));
    DLUndoManager* undoManager = group.undoManager();
    const bool registers = undoManager && undoManager->isUndoRegistrationEnabled();
    // A run has one undo step or none, so it cannot span a switch of undo registration. Two
    // additions with registration on and a third with it off make two runs, and undoing the first
    // run's step is not mixed up with the third addition.
    if (m_isRunOpen && registers != m_registers)
        endRun();
    if (!m_isRunOpen)
        beginRun(registers);
    // Writes to the list directly; the brackets opened by beginRun stand in for those of
    // setShapesAndGroups.
    auto& list = group.m_shapesAndGroups;
    index = std::clamp<qsizetype>(index, 0, qsizetype(list.size()));
    list.insert(list.begin() + index, graphic);
    if (owner.get() != &group) {
        graphic->setGroup(std::static_pointer_cast<DLGroup>(group.shared_from_this()));
        if (graphic->canvas() != m_canvas)
            graphic->setCanvas(m_canvas);
    }
}

// The opening half of setShapesAndGroups, made once for the run.
void DLGroupAdditions::beginRun(bool registers)
{
    DLGroup& group = *m_group;
    m_registers = registers;
    m_canvas = group.canvas();
    // Copies the list once, before the first insertion, so one undo takes back the whole run
    // however many graphics it added.
    group.registerUndo(QStringLiteral("Change Group Shapes and Subgroups"),
                       [old = group.m_shapesAndGroups](DLGraphic& g) {
                           static_cast<DLGroup&>(g).setShapesAndGroups(old);
                       });
    if (m_canvas)
        m_canvas->groupWillChangeContent(m_group);
    group.willChange();
    // Held in a member rather than a local, because the bracket must stay open across many calls
    // to add.
    m_dimensions.emplace(m_group);
    if (m_canvas)
        m_canvas->willChangeVariableUsage();
    group.willChangeValueForKey(QStringLiteral("validClips"));
    m_isRunOpen = true;
}

// The closing half, in the same order.
void DLGroupAdditions::endRun()
{
    if (!m_isRunOpen)
        return;
    // Cleared before the notices go out, so an endRun reached from one of them returns at once and
    // nothing is closed twice.
    m_isRunOpen = false;
    DLGroup& group = *m_group;
    // Moved into a local, so the closing notices keep the canvas that got the opening ones and the
    // batch no longer holds it.
    const auto canvas = std::move(m_canvas);
    group.makeAllShapesAndGroupsAndFramesDirty();
    group.didChangeValueForKey(QStringLiteral("validClips"));
    if (canvas)
        canvas->didChangeVariableUsage();
    // Ends the dimensions bracket here, before didChange, as leaving replaceList does for a single
    // change.
    m_dimensions.reset();
    group.didChange();
    if (canvas)
        canvas->groupDidChangeContent(m_group);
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

// Makes two separate changes. The second drops out in setFrames when no frame is in the set; a
// removed clip is cleared by replaceList.
void DLGroup::removeGraphics(const DLObjectSet<DLGraphic>& graphics)
{
    setShapesAndGroups(without(m_shapesAndGroups, graphics));
    setFrames(without(m_frames, graphics));
}

void DLGroup::replaceShape(const DLGraphicPtr& shape, const std::vector<DLGraphicPtr>& shapes)
{
    auto canvas = this->canvas();
    const bool wasSelected = canvas && canvas->selection().contains(shape);
    // Replacements that are already children are taken out first, so they appear once. In [a, s,
    // b], replacing s with [b, c] gives [a, s] and then [a, b, c].
    std::vector<DLGraphicPtr> list = without(m_shapesAndGroups, DLObjectSet<DLGraphic>(shapes.begin(), shapes.end()));
    DLObjectSet<DLGraphic> selection = canvas ? canvas->selection() : DLObjectSet<DLGraphic>();
    selection.remove(shape);
    auto it = std::find(list.begin(), list.end(), shape);
    if (it == list.end())
        return;  // not a child: nothing to replace
    // Kept as an index because erasing invalidates the iterator.
    const auto i = it - list.begin();
    list.erase(it);
    list.insert(list.begin() + i, shapes.begin(), shapes.end());
    if (wasSelected)
        for (const auto& s : shapes)
            selection.insert(s);
    // Noted before the list changes, since replaceList clears m_clip when that child leaves.
    const bool wasClip = shape == m_clip;
    setShapesAndGroups(list);
    // Set only after the replacements have become children, so the selection does not name
    // graphics outside the tree.
    if (canvas)
        canvas->setSelection(selection);
    if (wasClip)
        setClip(nullptr);
}

// Starts at the graphic's own group, so a group is not its own parent.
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
    // Walks a copy, so the operation may change this group's list.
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
    // In [a, b, c, d, e] with {b, d}, the moving children are [b, d] and the neighbour is e, which
    // gives [a, c, e, b, d]. When no child is in the set nothing moves and the list comes back as
    // it was.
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
    // [a, b, c, d] with {a, c} gives [b, d, a, c].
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
    // For [a, b, c, d] with {d} and movedForward: reversed [d, c, b, a], moved [c, d, b, a],
    // reversed back [a, b, d, c]. Turning the list twice also keeps the moved children in their
    // own order.
    std::reverse(list.begin(), list.end());
    list = move(list, graphics);
    std::reverse(list.begin(), list.end());
    return list;
}

} // namespace

// The set may hold graphics from several levels: each group moves its own children and passes the
// whole set down. The other three reorderings work alike.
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

// The keys must match those that initWithCoder reads.
void DLGroup::encodeWithCoder(platform::KeyedArchiver& coder) const
{
    DLRectangularGraphic::encodeWithCoder(coder);
    coder.encodeObject(m_shadow, QStringLiteral("shadow"));
    coder.encodeBool(m_isExpanded, QStringLiteral("isExpanded"));
    coder.encodeArrayOfObjects(m_shapesAndGroups, QStringLiteral("shapesAndGroups"));
    coder.encodeArrayOfObjects(m_frames, QStringLiteral("frames"));
    // The same object as the child in one of the lists: it reads back as it.
    coder.encodeObject(m_clip, QStringLiteral("clip"));
}

namespace {

// Whether `candidateAncestor` is the graphic or one of its enclosing groups.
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
    // Marks the group as being read. If A lists B and B lists A, B has no parent yet while it is
    // read, so walking up from B would not find A; only A's flag reveals the cycle.
    m_isDecoding = true;
    // Resets the flag on every way out, exceptions included.
    platform::ScopeGuard decoded([this] { m_isDecoding = false; });
    // A group without a readable shadow has none.
    auto shadow = std::dynamic_pointer_cast<DLLibraryItem>(
        coder.decodeObjectOfClass(QStringLiteral("NSObject"), QStringLiteral("shadow")));
    m_shadow = shadow && (shadow->isNull() || std::dynamic_pointer_cast<DLShadow>(shadow)) ? shadow
                                                                                           : DLNullItem::nullItem();
    m_isExpanded = coder.decodeBool(QStringLiteral("isExpanded"));
    auto self = std::static_pointer_cast<DLGroup>(shared_from_this());
    auto adopt = [&](const QString& key, std::vector<DLGraphicPtr>& list) {
        DLObjectSet<DLGraphic> seen;
        for (auto& graphic : coder.decodeArrayOfObjectsOfClass<DLGraphic>(key)) {
            if (!graphic)
                continue;
            // A group that contains itself, or one of its ancestors (a group
            // still being read is one), is refused like a collection that
            // contains itself: no tree can hold it.
            auto group = std::dynamic_pointer_cast<DLGroup>(graphic);
            if (isOrInside(*this, *graphic) || (group && group->m_isDecoding)) {
                coder.failWithError(QStringLiteral("a group contains itself"));
                // Leaves only this lambda: children adopted so far stay, and the rest of the
                // method still runs with the error set on the coder.
                return;
            }
            // A damaged file may list a graphic twice or under two groups; it
            // stays with the first place it was found.
            if (!seen.insert(graphic) || graphic->group())
                continue;
            graphic->setGroup(self);
            list.push_back(graphic);
        }
    };
    // Read first, so a graphic found under both keys stays among the shapes and groups.
    adopt(QStringLiteral("shapesAndGroups"), m_shapesAndGroups);
    adopt(QStringLiteral("frames"), m_frames);
    // A clip that is none of the children (a damaged file) is no clip.
    auto clip = std::dynamic_pointer_cast<DLGraphic>(
        coder.decodeObjectOfClass(QStringLiteral("NSObject"), QStringLiteral("clip")));
    // Needs both lists to be filled, as the clip may be a child from either.
    const auto children = shapesAndGroupsAndFrames();
    if (clip && std::find(children.begin(), children.end(), clip) != children.end())
        m_clip = clip;
    // Taken last, once the children and the clip are in place.
    m_bounds = bounds();
}
