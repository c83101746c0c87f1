// Archiving and unarchiving a graph of 100,000 small objects: a root holding
// them in an array, each with a few scalar fields, a name, a frame and a
// reference to one of 100 shared style objects.
#include "platform/ClassRegistry.h"
#include "platform/KeyedArchiver.h"

#include <benchmark/benchmark.h>

using namespace platform;

namespace {

class BenchStyle : public Object {
    DL_OBJECT(BenchStyle, Object)
public:
    // Archived under the key "width", which initWithCoder must read back by the same string. The
    // two calls are matched by key, so renaming one side alone breaks the pairing.
    double width = 1;
    void encodeWithCoder(KeyedArchiver& c) const override { c.encodeDouble(width, QStringLiteral("width")); }
    void initWithCoder(KeyedUnarchiver& c) override { width = c.decodeDouble(QStringLiteral("width")); }
};

class BenchNode : public Object {
    DL_OBJECT(BenchNode, Object)
public:
    QString name;
    double x = 0, y = 0;
    qint64 tag = 0;
    bool hidden = false;
    Rect frame;
    // A strong reference to a style that many nodes share. With 99,900 nodes over 100 styles, each
    // style is referenced 999 times, which exercises repeated references in the archive.
    std::shared_ptr<BenchStyle> style;
    void encodeWithCoder(KeyedArchiver& c) const override
    {
        c.encodeString(name, QStringLiteral("name"));
        c.encodeDouble(x, QStringLiteral("x"));
        c.encodeDouble(y, QStringLiteral("y"));
        c.encodeInt64(tag, QStringLiteral("tag"));
        c.encodeBool(hidden, QStringLiteral("hidden"));
        c.encodeRect(frame, QStringLiteral("frame"));
        c.encodeObject(style, QStringLiteral("style"));
    }
    // Mirrors encodeWithCoder: each field is read with the decode call of the same type and the
    // same key. A field added to the class has to be added to both methods, or the benchmark
    // measures different work in each direction.
    void initWithCoder(KeyedUnarchiver& c) override
    {
        name = c.decodeString(QStringLiteral("name"));
        x = c.decodeDouble(QStringLiteral("x"));
        y = c.decodeDouble(QStringLiteral("y"));
        tag = c.decodeInt64(QStringLiteral("tag"));
        hidden = c.decodeBool(QStringLiteral("hidden"));
        frame = c.decodeRect(QStringLiteral("frame"));
        style = c.decodeObjectOfClass<BenchStyle>(QStringLiteral("style"));
    }
};

class BenchRoot : public Object {
    DL_OBJECT(BenchRoot, Object)
public:
    std::vector<std::shared_ptr<BenchNode>> nodes;
    void encodeWithCoder(KeyedArchiver& c) const override { c.encodeArrayOfObjects(nodes, QStringLiteral("nodes")); }
    void initWithCoder(KeyedUnarchiver& c) override
    {
        nodes = c.decodeArrayOfObjectsOfClass<BenchNode>(QStringLiteral("nodes"));
    }
};

} // namespace

// These stand between the two unnamed namespace blocks, so the macros expand at global scope.
DL_DEFINE_CLASS(BenchStyle)
DL_DEFINE_CLASS(BenchNode)
DL_DEFINE_CLASS(BenchRoot)

namespace {

// Counts styles and nodes together: 100 styles and 99,900 nodes. The root comes on top of these.
constexpr int kObjects = 100000;

std::shared_ptr<BenchRoot> makeGraph()
{
    auto root = std::make_shared<BenchRoot>();
    std::vector<std::shared_ptr<BenchStyle>> styles;
    for (int i = 0; i < 100; ++i) {
        styles.push_back(std::make_shared<BenchStyle>());
        styles.back()->width = i * 0.5;
    }
    for (int i = 0; i < kObjects - 100; ++i) {
        auto n = std::make_shared<BenchNode>();
        // Names, positions, tags and frames differ from node to node, so nearly all the field data
        // is distinct. Node 3 is "Shape 3" at (4.5, -0.75), tagged 3 and hidden, since 3 % 3 is 0.
        n->name = QStringLiteral("Shape %1").arg(i);
        n->x = i * 1.5;
        n->y = -i * 0.25;
        n->tag = i;
        n->hidden = i % 3 == 0;
        n->frame = Rect(i, i + 1, 10.5, 20);
        n->style = styles[size_t(i % 100)];
        root->nodes.push_back(std::move(n));
    }
    return root;
}

void BM_Archive100kObjects(benchmark::State& state)
{
    // Built before the loop, so only archiving is timed.
    const auto graph = makeGraph();
    qsizetype bytes = 0;
    for (auto _ : state) {
        const QByteArray data = KeyedArchiver::archivedDataWithRootObject(graph);
        bytes = data.size();
        benchmark::DoNotOptimize(data.constData());
    }
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_Archive100kObjects)->Unit(benchmark::kMillisecond);

void BM_Unarchive100kObjects(benchmark::State& state)
{
    const QByteArray data = KeyedArchiver::archivedDataWithRootObject(makeGraph());
    for (auto _ : state) {
        QString error;
        // The cast gives null both for a failed read and for a root of another class, so one test
        // below covers the two.
        auto root = std::dynamic_pointer_cast<BenchRoot>(
            KeyedUnarchiver::unarchivedObjectOfClass(QStringLiteral("BenchRoot"), data, &error));
        if (!root || root->nodes.size() != size_t(kObjects - 100))
            state.SkipWithError(error.toUtf8().constData());
        // The root is local to the pass, so releasing the decoded graph falls within the measured
        // time too.
        benchmark::DoNotOptimize(root.get());
    }
    state.counters["bytes"] = double(data.size());
}
BENCHMARK(BM_Unarchive100kObjects)->Unit(benchmark::kMillisecond);

} // namespace
