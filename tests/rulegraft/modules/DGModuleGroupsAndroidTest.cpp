// Group Android: every group as a section in a block of its own, its
// children straight in the block (plain form) or in a saved drawing state
// with the transform, the shadow warning and the clip section, inside a
// transparency layer when the group is isolated; the rectangle variable
// named by the group's identifier when it resizes or has a clip. The
// composed statements are read as an outline: Java text where the Java
// modules print it, the Android graphics module's nodes (drawing states,
// layers, transform steps, cache requests) by what they carry.
#include "rulegraft/modules/ModuleRun.h"

#include "rulegraft/core/DGContainers.h"

#include <QSet>

#include <gtest/gtest.h>

namespace {

// Stand-ins until the blending, graphics and cache modules exist: the blend
// modes 0 and 1 in their Android form, the cache field access and the
// drawing canvas printed, and a drawing state and a layer printed as a
// save and a restore around their content (for a whole file's text).
const char* const kGroupsAndroidNeighbours = R"x(
composing map:
- `BlendMode{blendMode: 0}` → `AndroidBlendMode{humanName: "Normal", androidName: "SRC_OVER"}`
- `BlendMode{blendMode: 1}` → `AndroidBlendMode{humanName: "Multiply", androidName: "MULTIPLY"}`

unparsing map:
- `CanvasCacheAccess{identifier: $identifier}` → `["CacheForCanvas1.", $identifier]`
- `DrawingContext{}` → "canvas"
- `NestedDrawingState{content: $content}` → `[Statement{content: "canvas.save()"}, $content, Statement{content: "canvas.restore()"}]`
- `TransparencyLayer{content: $content}` → `[Statement{content: "canvas.saveLayer()"}, DetachedScope{content: $content}, Statement{content: "canvas.restore()"}]`
)x";

DGModulePtr groupsAndroidNeighbours() { return DGModuleTestFromRules(QStringLiteral("GroupsAndroidNeighbours"), kGroupsAndroidNeighbours); }

ModuleRun groupsAndroidRun() { return ModuleRun::everyModuleButAndroidGraphics(javaTestConfiguration(), {groupsAndroidNeighbours()}); }

const DGTree* groupsAndroidChild(const DGTree* tree, const char* key) { return DGNodeChildForKey(tree ? tree->asNode() : nullptr, DGKey(key)); }

QString groupsAndroidType(const DGTree* tree)
{
    const DGNode* node = tree ? tree->asNode() : nullptr;
    return node ? node->type() : QString();
}

void groupsAndroidFlatten(const DGTree* tree, std::vector<const DGTree*>& out)
{
    if (!tree)
        return;
    if (tree->kind() == DGTreeClass::Kind::Sequence) {
        for (const DGTree* element : *static_cast<const DGSequence*>(tree))
            groupsAndroidFlatten(element, out);
        return;
    }
    out.push_back(tree);
}

// The composed statements one per line, blocks indented by four spaces: a
// block "{", a conditional block "if (<condition>) {", a saved drawing
// state "save {", a layer "layer <alpha> <blend mode> <bounds> {", a
// transform step "transform <kind>", a cache request "cache <type> <name>",
// a warning "warning: <message>", an empty line "", the rest as Java.
QStringList groupsAndroidOutline(const ModuleRun& run, const DGTree* tree, const QString& indent = QString())
{
    std::vector<const DGTree*> items;
    groupsAndroidFlatten(tree, items);
    QStringList lines;
    const auto block = [&](const QString& head, const DGTree* content) {
        lines << indent + (head.isEmpty() ? QString() : head + u' ') + u'{';
        lines << groupsAndroidOutline(run, content, indent + QStringLiteral("    "));
        lines << indent + u'}';
    };
    // Text already laid out (a comment the Java module has written) runs
    // up to its line break.
    QString pending;
    const auto flush = [&] {
        if (!pending.isEmpty())
            lines << indent + pending;
        pending.clear();
    };
    for (std::size_t i = 0; i < items.size(); ++i) {
        const DGTree* item = items[i];
        const QString type = groupsAndroidType(item);
        static const QSet<QString> outlined{QStringLiteral("BlankLine"), QStringLiteral("NewLine"), QStringLiteral("DocumentationComment"),
                                            QStringLiteral("DetachedScope"), QStringLiteral("If"), QStringLiteral("NestedDrawingState"),
                                            QStringLiteral("TransparencyLayer"), QStringLiteral("ApplyTransform"), QStringLiteral("CanvasCacheRequest"),
                                            QStringLiteral("Warning"), QStringLiteral("PathAddRect")};
        if (item->kind() == DGTreeClass::Kind::String || (!pending.isEmpty() && !outlined.contains(type))) {
            pending += run.print(item);
            continue;
        }
        if (type == u"InlineBegin" || type == u"InlineEnd")
            continue;
        flush();
        if (type == u"BlankLine") {
            lines << QString();
        } else if (type == u"NewLine") {
            continue;
        } else if (type == u"DocumentationComment") {
            lines << indent + QStringLiteral("// ") + run.print(groupsAndroidChild(item, "content"));
        } else if (type == u"DetachedScope") {
            block(QString(), groupsAndroidChild(item, "content"));
        } else if (type == u"If" && i + 1 < items.size() && groupsAndroidType(items[i + 1]) == u"Scope") {
            block(QStringLiteral("if (") + run.print(groupsAndroidChild(item, "condition")) + u')', groupsAndroidChild(items[i + 1], "content"));
            ++i;
        } else if (type == u"NestedDrawingState") {
            block(QStringLiteral("save"), groupsAndroidChild(item, "content"));
        } else if (type == u"TransparencyLayer") {
            const DGTree* rectangle = groupsAndroidChild(item, "rectangle");
            block(QStringLiteral("layer %1 %2 %3")
                      .arg(run.print(groupsAndroidChild(item, "alpha")), run.print(groupsAndroidChild(groupsAndroidChild(item, "blendMode"), "humanName")),
                           rectangle ? run.print(rectangle) : QStringLiteral("unbounded")),
                  groupsAndroidChild(item, "content"));
        } else if (type == u"ApplyTransform") {
            QStringList keys;
            for (const auto& pair : *item->asNode())
                keys << pair.key.string();
            lines << indent + QStringLiteral("transform ") + keys.join(u' ');
        } else if (type == u"CanvasCacheRequest") {
            lines << indent + QStringLiteral("cache %1 %2").arg(run.print(groupsAndroidChild(item, "type")), run.print(groupsAndroidChild(item, "identifier")));
        } else if (type == u"Warning") {
            lines << indent + QStringLiteral("warning: ") + run.print(groupsAndroidChild(item, "message"));
        } else if (type == u"PathAddRect") {
            lines << indent + QStringLiteral("addRect to ") + run.print(groupsAndroidChild(item, "rectangleIdentifier"));
        } else {
            for (const QString& line : run.print(item).split(u'\n', Qt::SkipEmptyParts))
                lines << indent + line;
        }
    }
    flush();
    return lines;
}

// A group as model conversion gives it, with one key or another changed;
// its two children are finished sections.
struct GroupsAndroidGroup {
    QString identifier = QStringLiteral("\"group1\"");
    QString name = QStringLiteral("\"Group 1\"");
    QString isVisible = QStringLiteral("true");
    QString isIsolated = QStringLiteral("false");
    QString graphics = QStringLiteral("[CommentedSection{title: \"Shape A\", extraLine: false, content: Statement{content: \"drawA()\"}}, "
                                      "CommentedSection{title: \"Shape B\", extraLine: false, content: Statement{content: \"drawB()\"}}]");
    QString shadow = QStringLiteral("Null");
    QString opacity = QStringLiteral("StaticMath{expression: 1}");
    QString blendMode = QStringLiteral("0");
    QString transform = QStringLiteral("IdentityTransform{}");
    QString rectangle = QStringLiteral("Rectangle{x: 10, y: 20, width: 100, height: 50}");
    QString clip = QStringLiteral("Null");
    QString resizes = QStringLiteral("false");
    bool withoutClipKey = false;

    QString text() const
    {
        return QStringLiteral("Group{name: %1, identifier: %2, isVisible: %3, isIsolated: %4, graphics: %5, shadow: %6, opacity: %7, "
                              "blendMode: %8, transform: %9, autoresizing: Null, rectangle: %10, resizes: %11%12}")
            .arg(name, identifier, isVisible, isIsolated, graphics, shadow, opacity, blendMode, transform, rectangle, resizes,
                 withoutClipKey ? QString() : QStringLiteral(", clip: ") + clip);
    }
};

// Composed as the drawing method composes its body (every model rectangle
// in its Java form).
QStringList groupsAndroidComposed(const ModuleRun& run, const QString& group)
{
    const DGTreeRef composed = run.compose(ruleTree(QStringLiteral("ConvertRectangleToJavaRectangle{content: %1}").arg(group)));
    return groupsAndroidOutline(run, composed);
}

std::string groupsAndroidJoined(const QStringList& lines) { return lines.join(u'\n').toStdString(); }

#define GROUPS_ANDROID_INNER_CHILDREN "    // Shape A", "    drawA();", "    // Shape B", "    drawB();"

TEST(DGModuleGroupsAndroid, NameAndLoading)
{
    const ModuleRun run = ModuleRun::withModules({QStringLiteral("DGModule_Groups_Android")}, {}, javaTestConfiguration());
    ASSERT_EQ(run.modules().size(), 1u);
    EXPECT_EQ(run.modules()[0]->name(), QStringLiteral("Group Android"));
    for (const auto& [target, loads] : {std::pair<std::uint64_t, bool>{256, true}, {512, false}, {1, false}, {64, false}}) {
        bool found = false;
        for (const DGModulePtr& module : DGModule::modulesForConfiguration(DGConfiguration::configurationForTarget(target)))
            found = found || module->className() == u"DGModule_Groups_Android";
        EXPECT_EQ(found, loads) << target;
    }
}

// ---- the plain form ----------------------------------------------------------------------

TEST(DGModuleGroupsAndroid, APlainGroupDrawsItsChildrenInItsBlock)
{
    const ModuleRun run = groupsAndroidRun();
    GroupsAndroidGroup plain;
    EXPECT_EQ(groupsAndroidJoined(groupsAndroidComposed(run, plain.text())),
              groupsAndroidJoined({"// Group 1", "{", GROUPS_ANDROID_INNER_CHILDREN, "}"}));

    // Resizing: the rectangle named by the group's identifier, a blank line.
    GroupsAndroidGroup resizing;
    resizing.resizes = QStringLiteral("true");
    EXPECT_EQ(groupsAndroidJoined(groupsAndroidComposed(run, resizing.text())),
              groupsAndroidJoined({"// Group 1", "{", "    cache RectF group1", "    RectF group1 = CacheForCanvas1.group1;", "    group1.set(10f, 20f, 110f, 70f);",
                                   "", GROUPS_ANDROID_INNER_CHILDREN, "}"}));

    // A bound visibility: the block under an if.
    GroupsAndroidGroup bound;
    bound.isVisible = QStringLiteral("\"isOn\"");
    EXPECT_EQ(groupsAndroidJoined(groupsAndroidComposed(run, bound.text())),
              groupsAndroidJoined({"// Group 1", "if (isOn) {", GROUPS_ANDROID_INNER_CHILDREN, "}"}));

    // No children, or only hidden ones.
    for (const char* graphics : {"[]", R"x([HiddenShape{name: "Hidden"}])x"}) {
        GroupsAndroidGroup empty;
        empty.graphics = QString::fromUtf8(graphics);
        EXPECT_EQ(groupsAndroidJoined(groupsAndroidComposed(run, empty.text())), groupsAndroidJoined({"// Group 1", "{", "    // Empty.", "}"})) << graphics;
    }
}

// ---- the full form -----------------------------------------------------------------------

TEST(DGModuleGroupsAndroid, TransformedTranslucentBlendedAndClippedGroups)
{
    const ModuleRun run = groupsAndroidRun();

    GroupsAndroidGroup rotated;
    rotated.transform = QStringLiteral("Transform{rotation: 45, scale: Scale{horizontal: 1, vertical: 1}, offset: Point{x: 60, y: 45}}");
    EXPECT_EQ(groupsAndroidJoined(groupsAndroidComposed(run, rotated.text())),
              groupsAndroidJoined({"// Group 1", "{", "    save {", "        transform offset", "        transform rotation", "        transform scale", "",
                                   "        // Shape A", "        drawA();", "        // Shape B", "        drawB();", "", "    }", "}"}));

    // Isolated at 0.5: an unbounded layer, no reset, no rectangle, and no
    // empty lines inside.
    GroupsAndroidGroup translucent;
    translucent.isIsolated = QStringLiteral("true");
    translucent.opacity = QStringLiteral("StaticMath{expression: 0.5}");
    EXPECT_EQ(groupsAndroidJoined(groupsAndroidComposed(run, translucent.text())),
              groupsAndroidJoined({"// Group 1", "{", "    layer 0.5f Normal unbounded {", "        save {", "            // Shape A", "            drawA();",
                                   "            // Shape B", "            drawB();", "        }", "    }", "}"}));

    // Multiply: the shared paint reset before the layer.
    GroupsAndroidGroup multiplied = translucent;
    multiplied.blendMode = QStringLiteral("1");
    EXPECT_EQ(groupsAndroidJoined(groupsAndroidComposed(run, multiplied.text())),
              groupsAndroidJoined({"// Group 1", "{", "", "    paint.reset();", "    paint.setFlags(Paint.ANTI_ALIAS_FLAG);", "    layer 0.5f Multiply unbounded {",
                                   "        save {", "            // Shape A", "            drawA();", "            // Shape B", "            drawB();", "        }", "    }",
                                   "}"}));

    // A rectangular clip: the rectangle set to the clip's, bounding the
    // layer; inside, the clip section then the children.
    GroupsAndroidGroup clipped = translucent;
    clipped.rectangle = QStringLiteral("Rectangle{x: 0, y: 0, width: 40, height: 30}");
    clipped.clip = QStringLiteral(
        "Clip{identifier: \"mask\", name: \"Mask\", transform: IdentityTransform{}, autoresizing: Null, rectangle: Rectangle{x: 0, y: 0, width: 40, height: 30}, "
        "path: RoundedRectangle{rectangle: Rectangle{x: 0, y: 0, width: 40, height: 30}, cornerRadius: 0, "
        "rounded: Corners{topLeft: false, topRight: false, bottomLeft: false, bottomRight: false}}}");
    EXPECT_EQ(groupsAndroidJoined(groupsAndroidComposed(run, clipped.text())),
              groupsAndroidJoined({"// Group 1", "{", "    cache RectF group1", "    RectF group1 = CacheForCanvas1.group1;", "    group1.set(0f, 0f, 40f, 30f);",
                                   "    layer 0.5f Normal group1 {", "        save {", "            // Mask", "            cache Path maskPath",
                                   "            Path maskPath = CacheForCanvas1.maskPath;", "            maskPath.reset();", "            addRect to group1",
                                   "            canvas.clipPath(maskPath);", "", "            // Shape A", "            drawA();", "            // Shape B",
                                   "            drawB();", "        }", "    }", "}"}));
}

TEST(DGModuleGroupsAndroid, ShadowsAndOpacitiesOfTheirOwn)
{
    const ModuleRun run = groupsAndroidRun();

    // A shadow: the warning first in the saved state, in the code and in
    // the result.
    GroupsAndroidGroup shadowed;
    shadowed.isIsolated = QStringLiteral("true");
    shadowed.shadow = QStringLiteral("StaticMath{expression: LibraryShadow{identifier: \"glow\", name: \"Glow\", isLocal: true}}");
    EXPECT_EQ(groupsAndroidJoined(groupsAndroidComposed(run, shadowed.text())),
              groupsAndroidJoined({"// Group 1", "{", "    layer 1f Normal unbounded {", "        save {", "            warning: Shadow of group is not supported",
                                   "            // Shape A", "            drawA();", "            // Shape B", "            drawB();", "        }", "    }", "}"}));
    const DGResultPtr result = run.generate(ruleTree(QStringLiteral("CodeFragment{content: %1}").arg(shadowed.text())));
    ASSERT_TRUE(result);
    ASSERT_EQ(result->warnings().size(), 1);
    EXPECT_EQ(result->warnings().front().message(), QStringLiteral("Shadow of group is not supported"));
    ASSERT_EQ(result->sources().size(), 1);
    EXPECT_TRUE(result->sources().front().string().value_or(QString()).contains(QStringLiteral("// Warning: Shadow of group is not supported\n")))
        << result->sources().front().string().value_or(QString()).toStdString();

    // An opacity bound to a variable: the full form with that alpha.
    GroupsAndroidGroup bound;
    bound.isIsolated = QStringLiteral("true");
    bound.opacity = QStringLiteral("StaticMath{expression: \"fade\"}");
    EXPECT_EQ(groupsAndroidJoined(groupsAndroidComposed(run, bound.text())),
              groupsAndroidJoined({"// Group 1", "{", "    layer fade Normal unbounded {", "        save {", "            // Shape A", "            drawA();",
                                   "            // Shape B", "            drawB();", "        }", "    }", "}"}));

    // 0.9995 and nothing else: not isolated, so no layer; not exactly 1,
    // so the full form.
    GroupsAndroidGroup almost;
    almost.opacity = QStringLiteral("StaticMath{expression: 0.9995}");
    EXPECT_EQ(groupsAndroidJoined(groupsAndroidComposed(run, almost.text())),
              groupsAndroidJoined({"// Group 1", "{", "    save {", "", "        // Shape A", "        drawA();", "        // Shape B", "        drawB();", "",
                                   "    }", "}"}));
}

// ---- frames as clips, nesting --------------------------------------------------------------

TEST(DGModuleGroupsAndroid, FramesAsClipsAndNestedGroups)
{
    const ModuleRun run = groupsAndroidRun();
    const QStringList framed{"// Group 1",
                             "{",
                             "    cache RectF group1",
                             "    RectF group1 = CacheForCanvas1.group1;",
                             "    group1.set(10f, 20f, 110f, 70f);",
                             "    layer 0.5f Normal group1 {",
                             "        save {",
                             "            // Shape A",
                             "            drawA();",
                             "            // Shape B",
                             "            drawB();",
                             "        }",
                             "    }",
                             "}"};
    // A frame of the canvas as clip: no clip section, the rectangle (the
    // frame's) declared and bounding the layer. A frame that is a
    // parameter of the canvas, whose clip key the library module's cleanup
    // has deleted, is drawn alike.
    for (const char* frame : {"true", "false"}) {
        GroupsAndroidGroup group;
        group.isIsolated = QStringLiteral("true");
        group.opacity = QStringLiteral("StaticMath{expression: 0.5}");
        group.clip = QStringLiteral("FrameVariable{identifier: \"frame\", name: \"Frame\", isLocal: %1, type: Type{identifier: 10}, "
                                    "value: Rectangle{x: 10, y: 20, width: 100, height: 50}, autoresizing: Null}")
                         .arg(QString::fromUtf8(frame));
        EXPECT_EQ(groupsAndroidJoined(groupsAndroidComposed(run, group.text())), groupsAndroidJoined(framed)) << "isLocal " << frame;
    }
    GroupsAndroidGroup noClipKey;
    noClipKey.isIsolated = QStringLiteral("true");
    noClipKey.opacity = QStringLiteral("StaticMath{expression: 0.5}");
    noClipKey.withoutClipKey = true;
    EXPECT_EQ(groupsAndroidJoined(groupsAndroidComposed(run, noClipKey.text())), groupsAndroidJoined(framed));

    // Nested: each rectangle variable carries its own group's identifier.
    GroupsAndroidGroup inner;
    inner.identifier = QStringLiteral("\"group2\"");
    inner.name = QStringLiteral("\"Group 2\"");
    inner.resizes = QStringLiteral("true");
    GroupsAndroidGroup outer;
    outer.resizes = QStringLiteral("true");
    outer.graphics = u'[' + inner.text() + u']';
    EXPECT_EQ(groupsAndroidJoined(groupsAndroidComposed(run, outer.text())),
              groupsAndroidJoined({"// Group 1", "{", "    cache RectF group1", "    RectF group1 = CacheForCanvas1.group1;", "    group1.set(10f, 20f, 110f, 70f);",
                                   "", "    // Group 2", "    {", "        cache RectF group2", "        RectF group2 = CacheForCanvas1.group2;",
                                   "        group2.set(10f, 20f, 110f, 70f);", "", "        // Shape A", "        drawA();", "        // Shape B",
                                   "        drawB();", "    }", "}"}));
}

#undef GROUPS_ANDROID_INNER_CHILDREN

} // namespace
