// The generated drawing of canvases with resizing frames, nested, rotated
// and clipped groups and visibility blocks, compiled and run at several
// frame sizes: the rectangles it draws must land where the model's own
// resizing of the same frame puts the graphics.

#include "GraphicVisitorsTestSupport.h"
#include "model/RectangularTestSupport.h"
#include "model/graphics/DLPathGraphic.h"
#include "probe/ProbeHarness.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using platform::Rect;

// The position goes in through addRect and the size through the two setters after it, so a scene
// can state a graphic as one rectangle. The name is also what the tests look the graphic up by.
std::shared_ptr<DLRectangularGraphic> place(const std::shared_ptr<DLCanvas>& canvas, const QString& name,
                                            const Rect& rect, const std::shared_ptr<DLGroup>& parent = nullptr)
{
    auto g = addRect(canvas, name, rect.origin.x, rect.origin.y, parent);
    g->setWidth(rect.size.width);
    g->setHeight(rect.size.height);
    return g;
}

// The flags run along one axis at a time: near margin, size, far margin, first for x and then for
// y. The header in springsAndStruts passes false, true, false, false, false, true, so its width
// and its max-y margin are the flexible parts.
void setSprings(DLRectangularGraphic& g, bool minX, bool width, bool maxX, bool minY, bool height, bool maxY)
{
    g.setFlexibleMinX(minX);
    g.setFlexibleWidth(width);
    g.setFlexibleMaxX(maxX);
    g.setFlexibleMinY(minY);
    g.setFlexibleHeight(height);
    g.setFlexibleMaxY(maxY);
}

// Builds a scene on an unflipped canvas and answers the frame the probe scales.
using Scene = std::function<std::shared_ptr<DLFrame>(const std::shared_ptr<DLCanvas>&)>;

// Each graphic has a different mix of flexible parts, from one with all six to one with two, so a
// mix-up of margins or axes shows in at least one rectangle. The fractional positions keep the
// scene from resting on whole numbers.
std::shared_ptr<DLFrame> springsAndStruts(const std::shared_ptr<DLCanvas>& canvas)
{
    auto frame = addFrameAt(canvas, QStringLiteral("panel"), 0, 0, 400, 300);
    setSprings(*place(canvas, QStringLiteral("header"), Rect(10, 10, 380, 40)), false, true, false, false, false, true);
    setSprings(*place(canvas, QStringLiteral("corner"), Rect(300.5, 250.25, 80, 40)), true, false, false, true, false,
               false);
    setSprings(*place(canvas, QStringLiteral("body"), Rect(20.25, 60.5, 150.5, 120)), true, true, true, true, true,
               true);
    setSprings(*place(canvas, QStringLiteral("centre"), Rect(150, 130, 100, 40)), true, false, true, true, false, true);
    setSprings(*place(canvas, QStringLiteral("side"), Rect(100, 60, 100, 100)), false, true, true, true, true, false);
    // The rotation goes in before the springs, and the graphic is compared by its unrotated
    // neighbours' rule: four numbers per fill.
    auto turned = place(canvas, QStringLiteral("turned"), Rect(320, 100, 40, 20));
    turned->setRotation(30);
    setSprings(*turned, true, false, false, false, false, true);
    return frame;
}

// Covers what springsAndStruts leaves out: a group that is itself flexible, a group with a clip,
// graphics that depend on the screen and a rotated group. The ungrouped graphics and the groups'
// children keep the springs they were made with.
std::shared_ptr<DLFrame> groupsInAFrame(const std::shared_ptr<DLCanvas>& canvas)
{
    auto frame = addFrameAt(canvas, QStringLiteral("stage"), 0, 0, 300, 200);
    auto row = addGroup(canvas, QStringLiteral("Row"));
    place(canvas, QStringLiteral("left"), Rect(10, 10, 50, 30), row);
    place(canvas, QStringLiteral("right"), Rect(70, 10, 50, 30), row);
    setSprings(*row, true, true, true, true, true, true);
    auto clipped = addGroup(canvas, QStringLiteral("Clipped"));
    // The mask is a path graphic, so it is set up by hand and not through place. It joins the
    // group first and becomes the clip afterwards; the test lists it among the graphics that must
    // not be filled.
    auto mask = std::make_shared<DLPathGraphic>();
    mask->setCanvas(canvas);
    mask->setName(QStringLiteral("mask"));
    mask->setAnchorX(150);
    mask->setAnchorY(100);
    mask->setWidth(100);
    mask->setHeight(60);
    clipped->addGraphic(mask);
    place(canvas, QStringLiteral("clippedFill"), Rect(140, 90, 60, 40), clipped);
    clipped->setClip(mask);
    auto retina = place(canvas, QStringLiteral("retinaOnly"), Rect(20, 150, 30, 20));
    // Modes 2 and 3 form a pair: on the probe's screen the first of these graphics may be drawn,
    // while the second must be missing from the fills.
    retina->setVisibilityMode(2);
    auto standard = place(canvas, QStringLiteral("standardOnly"), Rect(60, 150, 30, 20));
    standard->setVisibilityMode(3);
    auto spun = addGroup(canvas, QStringLiteral("Spun"));
    place(canvas, QStringLiteral("spunA"), Rect(220, 120, 30, 20), spun);
    place(canvas, QStringLiteral("spunB"), Rect(230, 150, 20, 20), spun);
    spun->setRotation(20);
    return frame;
}

class ResizingProbe : public VisitorTest {
protected:
    // The canvas's graphics as the model resizes them: each shape's bounds
    // in canvas space after the frame took the scaled size.
    QHash<QString, Rect> modelRects(const Scene& scene, double scale)
    {
        // A new document for each scale makes every resize start from the scene's own sizes.
        // Resizing the fixture's canvas instead would pile up the scales and change the canvas the
        // code was generated from.
        auto fresh = newDocument();
        auto canvas = fresh->allCanvases().front();
        canvas->setIsFlipped(false);
        auto frame = scene(canvas);
        canvas->lockAutoresizing();
        // The position stays and both sizes are multiplied: the 400 by 300 panel becomes 200 by
        // 150 at 0.5 and 920 by 690 at 2.3.
        frame->setX(frame->x(), frame->y(), frame->width() * scale, frame->height() * scale, DLAnchorModeKeep,
                    modificationContext(*frame));
        canvas->unlockAutoresizing();
        // The drawing method draws in the root group's space.
        const platform::Point origin = canvas->rootGroup()->anchor();
        // The key is the identifier, so a scene needs distinct names; a second graphic with the
        // same one would replace the first. Undrawn graphics are in here too, which is why check
        // takes them as a separate list.
        QHash<QString, Rect> rects;
        for (const auto& g : canvas->allGraphics())
            rects.insert(g->identifier(), g->rectInCanvasSpace().offsetBy(-origin.x, -origin.y));
        return rects;
    }

    // The program is generated and compiled once from the unscaled scene, then run at each scale.
    // Each run's fills are compared with modelRects for the same scale, which builds the scene
    // anew.
    void check(const Scene& scene, const QString& name, const QStringList& notDrawn)
    {
        scene(canvas);
        DLCode::Selection selection;
        for (const auto& g : canvas->allGraphics())
            selection.insert(g);
        auto code = std::make_shared<DLCodeProbe>();
        code->initWithCanvas(canvas, selection, library);
        // The probe's method takes no arguments: its top-level frames are
        // declared in the method, where the harness scales them.
        code->setParameters({});
        const QString program = mainResourceText(*code);
        EXPECT_EQ(program.count(QLatin1Char('{')), program.count(QLatin1Char('}'))) << program.toStdString();

        const QList<double> scales = {0.5, 1, 2.3};
        const QList<probe::Run> runs = probe::compileAndRunProgramAtFrameScales(program, name, scales);
        ASSERT_EQ(runs.size(), scales.size()) << runs.front().diagnostics.toStdString() << "\n"
                                              << runs.front().source.toStdString();
        for (qsizetype i = 0; i < scales.size(); ++i) {
            const probe::Run& run = runs[i];
            const std::string at = "at scale " + std::to_string(scales[i]);
            ASSERT_TRUE(run.ran) << at << ": " << run.diagnostics.toStdString();
            EXPECT_EQ(run.finalDepth, 0) << at;
            EXPECT_EQ(run.errors, 0) << at;
            const QHash<QString, Rect> expected = modelRects(scene, scales[i]);
            QStringList drawn;
            for (const probe::Call& fill : run.callsNamed(QStringLiteral("DLFillRect"))) {
                const QString id = fill.arguments.value(0);
                drawn << id;
                // QHash::value would answer a default rectangle for an unknown identifier, so its
                // absence is reported here before the numbers are compared.
                ASSERT_TRUE(expected.contains(id)) << at << ": " << id.toStdString();
                const Rect r = expected.value(id);
                // The order must match the fill's arguments 5 to 8: x, y, width, height. Each may
                // differ by up to half a point.
                const double want[] = {r.origin.x, r.origin.y, r.size.width, r.size.height};
                for (int k = 0; k < 4; ++k)
                    EXPECT_NEAR(fill.arguments.value(5 + k).toDouble(), want[k], 0.5)
                        << at << ": " << id.toStdString() << " value " << k << "\n"
                        << program.toStdString();
            }
            for (const QString& id : notDrawn)
                EXPECT_FALSE(drawn.contains(id)) << at << ": " << id.toStdString();
            // With no fills at all the loop above would compare nothing and the test would pass,
            // so at least one is demanded.
            EXPECT_FALSE(drawn.isEmpty()) << at;
        }
    }
};

TEST_F(ResizingProbe, SpringsAndStrutsLandWhereTheModelPutsThem)
{
    // Comes before check, which cannot compile the generated program without a compiler.
    DL_REQUIRE_TOOL(probe::haveCompiler(), "the C compiler of the build");
    check(springsAndStruts, QStringLiteral("springs"), {});
}

TEST_F(ResizingProbe, GroupsClipsAndVisibilityInAResizedFrame)
{
    DL_REQUIRE_TOOL(probe::haveCompiler(), "the C compiler of the build");
    // The probe's screen is a Retina screen.
    check(groupsInAFrame, QStringLiteral("groups"), {QStringLiteral("standardOnly"), QStringLiteral("mask")});
}

} // namespace
