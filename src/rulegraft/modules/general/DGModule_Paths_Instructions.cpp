// Paths: Instructions. Bézier outlines as move, line, curve and close
// instructions on a named path variable, with every point placed by the
// autoresizer, and the named line join and cap styles. The rules are in
// PathsInstructions.rules; the contour handler and the point handlers are
// here.
#include "rulegraft/core/DGContainers.h"
#include "rulegraft/math/DGAutoresizer.h"
#include "rulegraft/modules/DGRuleFile.h"

#include <QList>

namespace {

// Keys and node classes are interned once: interning takes a lock.
struct PathsVocabulary {
    DGKey identifier{"identifier"};
    DGKey points{"points"};
    DGKey isClosed{"isClosed"};
    DGKey point{"point"};
    DGKey control1{"control1"};
    DGKey control2{"control2"};
    DGKey path{"path"};
    const DGTreeClass* pathPoint = DGNode_classForType(u"PathPoint");
    const DGTreeClass* enteringHandle = DGNode_classForType(u"EnteringHandle");
    const DGTreeClass* exitingHandle = DGNode_classForType(u"ExitingHandle");
    const DGTreeClass* moveTo = DGNode_classForType(u"PathMoveTo");
    const DGTreeClass* lineTo = DGNode_classForType(u"PathAddLineTo");
    const DGTreeClass* curveTo = DGNode_classForType(u"PathAddCurveTo");
    const DGTreeClass* closePath = DGNode_classForType(u"PathClosePath");
    DGTreeRef pathSuffix = DGString::createWithString(QStringLiteral("Path"));
};

const PathsVocabulary& pathsVocabulary()
{
    static const PathsVocabulary vocabulary;
    return vocabulary;
}

const DGNode* pathsNodeOfClass(const DGTree* tree, const DGTreeClass* nodeClass)
{
    return tree && tree->treeClass() == nodeClass ? static_cast<const DGNode*>(tree) : nullptr;
}

// Walks one contour's elements, turning each point into the segment that
// reaches it from the previous point.
class ContourInstructions {
public:
    ContourInstructions(DGTreeRef path, const DGNode* firstPoint, std::size_t capacity)
        : m_vocabulary(pathsVocabulary()), m_path(std::move(path)), m_previous(firstPoint)
    {
        m_instructions.reserve(qsizetype(capacity));
        m_instructions.append(DGNode::createWithChildren(
            m_vocabulary.moveTo, {{m_vocabulary.point, DGTreeRef::retain(firstPoint)}, {m_vocabulary.path, m_path}}));
    }

    void step(const DGTree* element)
    {
        const DGNode* node = element ? element->asNode() : nullptr;
        if (!node)
            return;
        const DGTreeClass* nodeClass = node->treeClass();
        if (nodeClass == m_vocabulary.exitingHandle) {
            m_control1 = node;
        } else if (nodeClass == m_vocabulary.enteringHandle) {
            // A missing exiting handle on the segment's start: the curve
            // leaves the previous point itself.
            if (!m_control1)
                m_control1 = m_previous;
            m_control2 = node;
        } else if (nodeClass == m_vocabulary.pathPoint) {
            if (m_control1) {
                // A missing entering handle: the curve arrives along its own
                // end point.
                if (!m_control2)
                    m_control2 = node;
                m_instructions.append(DGNode::createWithChildren(
                    m_vocabulary.curveTo, {{m_vocabulary.point, DGTreeRef::retain(node)},
                                           {m_vocabulary.control1, asPathPoint(m_control1)},
                                           {m_vocabulary.control2, asPathPoint(m_control2)},
                                           {m_vocabulary.path, m_path}}));
            } else {
                m_instructions.append(DGNode::createWithChildren(
                    m_vocabulary.lineTo, {{m_vocabulary.point, DGTreeRef::retain(node)}, {m_vocabulary.path, m_path}}));
            }
            m_control1 = nullptr;
            m_control2 = nullptr;
            m_previous = node;
        }
    }

    void close()
    {
        m_instructions.append(DGNode::createWithChildren(m_vocabulary.closePath, {{m_vocabulary.path, m_path}}));
    }

    DGTreeRef result() const { return DGSequence::createWithChildren(m_instructions); }

private:
    // Control points are written as points: the same children under the
    // type PathPoint.
    DGTreeRef asPathPoint(const DGNode* node) const { return node->nodeWithClass(m_vocabulary.pathPoint); }

    const PathsVocabulary& m_vocabulary;
    DGTreeRef m_path;
    const DGNode* m_previous;
    const DGNode* m_control1 = nullptr;
    const DGNode* m_control2 = nullptr;
    QList<DGTreeRef> m_instructions;
};

// A BezierSubpath as the sequence of its instructions on the path
// "<identifier>Path". A contour without a first point to move to (no
// PathPoint where one is due) yields no instructions.
DGTreeRef pathsContourInstructions(const DGTree* tree, DGRuleBindingsPtr&)
{
    const PathsVocabulary& v = pathsVocabulary();
    const DGNode* subpath = tree ? tree->asNode() : nullptr;
    if (!subpath)
        return DGTreeRef::retain(tree);
    const DGTree* pointsTree = subpath->child(v.points);
    const DGRef<DGSequence> points = pointsTree ? pointsTree->asSequence() : DGSequence::create();
    const bool closed = DGNodeBooleanForKey(subpath, v.isClosed);

    const DGNode* leadingHandle = pathsNodeOfClass(points->at(0), v.enteringHandle);
    const std::size_t start = leadingHandle ? 1 : 0;
    const DGNode* firstPoint = pathsNodeOfClass(points->at(std::int64_t(start)), v.pathPoint);
    if (!firstPoint)
        return DGSequence::create();

    QList<DGTreeRef> pathParts;
    if (const DGTree* identifier = subpath->child(v.identifier))
        pathParts.append(DGTreeRef::retain(identifier));
    pathParts.append(v.pathSuffix);

    ContourInstructions instructions(DGSequence::createWithChildren(pathParts), firstPoint, points->count() + 2);
    for (std::size_t i = start + 1; i < points->count(); ++i)
        instructions.step(points->at(std::int64_t(i)));
    if (closed) {
        // Back to the first point, through its entering handle when it has
        // one, even when the last point lies on it.
        if (leadingHandle)
            instructions.step(leadingHandle);
        instructions.step(firstPoint);
        instructions.close();
    }
    return instructions.result();
}

DGTreeRef pathsAutoresizedPathPoint(const DGTree* tree, DGRuleBindingsPtr&)
{
    return DGAutoresizer::autoresizedPoint(tree, nullptr, u"PathPoint");
}

DGTreeRef pathsAutoresizedExitingHandle(const DGTree* tree, DGRuleBindingsPtr&)
{
    return DGAutoresizer::autoresizedPoint(tree, nullptr, u"ExitingHandle");
}

DGTreeRef pathsAutoresizedEnteringHandle(const DGTree* tree, DGRuleBindingsPtr&)
{
    return DGAutoresizer::autoresizedPoint(tree, nullptr, u"EnteringHandle");
}

} // namespace

class DGModule_Paths_Instructions : public DGRuleFileModule {
public:
    DGModule_Paths_Instructions() : DGRuleFileModule(QStringLiteral("general/PathsInstructions.rules")) {}
    QString name() const override { return QStringLiteral("Paths: Instructions"); }
    bool shouldLoad() const override { return true; }

protected:
    DGRuleFile::Code code() const override
    {
        return {{{QStringLiteral("ruleForBezierSubpath"), pathsContourInstructions},
                 {QStringLiteral("autoresizedPathPoint"), pathsAutoresizedPathPoint},
                 {QStringLiteral("autoresizedExitingHandle"), pathsAutoresizedExitingHandle},
                 {QStringLiteral("autoresizedEnteringHandle"), pathsAutoresizedEnteringHandle}},
                {}};
    }
};

DG_MODULE(DGModule_Paths_Instructions)
