// The group, frame and symbol visitors of the four drawing-API targets: the
// statements opening and closing a group, the clips to a frame's and a
// symbol's rectangle, the Swift frame declaration, and the symbol call.

#include "TargetVisitorsTestSupport.h"

#include "model/document/DLDesk.h"
#include "model/graphics/DLFrame.h"
#include "model/graphics/DLGroup.h"
#include "model/graphics/DLSymbol.h"
#include "model/library/DLShadow.h"

#include <gtest/gtest.h>

namespace {

// Adds typed access to the group and symbol visitors. Visitors are fetched through the generator
// by the graphic they serve, so each lookup also checks that the target maps that graphic to the
// right visitor class.
class TargetContainers : public TargetVisitorTest {
protected:
    // The cast gives null when the generator answers with another class. That is recorded as a
    // failure and a general visitor is returned in its place, so the reference handed back is
    // valid and the test runs on to report its texts. A fatal ASSERT cannot be used here, because
    // it needs a function returning void.
    static DLCodeProcedural_Group& groupVisitorOf(DLCodeProcedural& code, const DLGraphic& group)
    {
        auto* visitor = dynamic_cast<DLCodeProcedural_Group*>(code.codeGenClassOfObject(group));
        EXPECT_TRUE(visitor);
        return visitor ? *visitor : proceduralVisitor<DLCodeProcedural_Group>();
    }
    static DLCodeProcedural_Symbol& symbolVisitorOf(DLCodeProcedural& code, const DLGraphic& symbol)
    {
        auto* visitor = dynamic_cast<DLCodeProcedural_Symbol*>(code.codeGenClassOfObject(symbol));
        EXPECT_TRUE(visitor);
        return visitor ? *visitor : proceduralVisitor<DLCodeProcedural_Symbol>();
    }
    // A group holding one small rectangle.
    std::shared_ptr<DLGroup> filledGroup(const QString& name)
    {
        // The box takes the group as parent and the group's name plus Box, so plain holds plainBox
        // and the two identifiers differ.
        auto group = addGroup(canvas, name);
        addShape<DLRectangle>(name + QStringLiteral("Box"), 0, 0, 10, 10, group);
        return group;
    }
};

} // namespace

// Nothing is set on the group, no alpha, blend mode, shadow, clip or rotation, so there is nothing
// to isolate and both texts are empty. Asking for them must not request the context either, hence
// the check after both calls.
TEST_F(TargetContainers, ASimpleGroupGetsNoPrefixOrSuffix)
{
    auto group = filledGroup(QStringLiteral("plain"));
    for (TargetKind kind : kEveryTarget) {
        SCOPED_TRACE(targetKindName(kind));
        auto code = target(kind, {group});
        auto& visitor = groupVisitorOf(*code, *group);
        EXPECT_TEXT(visitor.prefixOfGroup(group, *code), "");
        EXPECT_TEXT(visitor.suffixOfGroup(group, *code), "");
        EXPECT_FALSE(code->needsCGContext());
    }
}

TEST_F(TargetContainers, AnIsolatedGroupSavesSetsShadowAlphaBlendAndOpensALayer)
{
    auto group = filledGroup(QStringLiteral("faded"));
    group->setAlpha(0.5);
    group->setBlendMode(1);
    group->setShadow(library->addShadowWithName(QStringLiteral("drop"), rgbColor(QStringLiteral("ink"), 0, 0, 0), 1, 2, 3, 1));
    // State comes before the layer: Quartz composites a finished transparency layer with the
    // shadow, alpha and blend mode in force when it began, so the group is faded as a whole and
    // overlapping shapes do not show through each other. The suffix unwinds in reverse, layer
    // first, then the saved state. On iOS the shadow is spelled out by offset, blur and colour,
    // since NSShadow has no set method there.
    const struct {
        TargetKind kind;
        const char* prefix;
        const char* suffix;
    } cases[] = {
        {TargetKind::MacOSObjectiveC,
         "[NSGraphicsContext saveGraphicsState];\n[drop set];\nCGContextSetAlpha(context, 0.5);\n"
         "CGContextSetBlendMode(context, kCGBlendModeMultiply);\nCGContextBeginTransparencyLayer(context, NULL);\n",
         "CGContextEndTransparencyLayer(context);\n[NSGraphicsContext restoreGraphicsState];\n"},
        {TargetKind::IOSObjectiveC,
         "CGContextSaveGState(context);\nCGContextSetShadowWithColor(context, drop.shadowOffset, drop.shadowBlurRadius, "
         "[drop.shadowColor CGColor]);\nCGContextSetAlpha(context, 0.5);\n"
         "CGContextSetBlendMode(context, kCGBlendModeMultiply);\nCGContextBeginTransparencyLayer(context, NULL);\n",
         "CGContextEndTransparencyLayer(context);\nCGContextRestoreGState(context);\n"},
        {TargetKind::MacOSSwift,
         "NSGraphicsContext.saveGraphicsState()\ndrop.set()\ncontext.setAlpha(0.5)\ncontext.setBlendMode(.multiply)\n"
         "context.beginTransparencyLayer(auxiliaryInfo: nil)\n",
         "context.endTransparencyLayer()\nNSGraphicsContext.restoreGraphicsState()\n"},
        {TargetKind::IOSSwift,
         "context.saveGState()\ncontext.setShadow(offset: drop.shadowOffset, blur: drop.shadowBlurRadius, "
         "color: (drop.shadowColor as! UIColor).cgColor)\ncontext.setAlpha(0.5)\ncontext.setBlendMode(.multiply)\n"
         "context.beginTransparencyLayer(auxiliaryInfo: nil)\n",
         "context.endTransparencyLayer()\ncontext.restoreGState()\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(targetKindName(c.kind));
        auto code = target(c.kind, {group});
        auto& visitor = groupVisitorOf(*code, *group);
        EXPECT_TEXT(visitor.prefixOfGroup(group, *code), c.prefix);
        EXPECT_TEXT(visitor.suffixOfGroup(group, *code), c.suffix);
        // All four texts name context and drop, so the generator must have noted both; the macOS
        // targets save through NSGraphicsContext yet still need the context for alpha, blend mode
        // and layer.
        EXPECT_TRUE(code->needsCGContext());
        EXPECT_TRUE(code->shadowDeclarationRequests().contains(dynamic_cast<const DLShadow*>(group->shadow().get())));
    }
}

// The rotation brings its own save and restore, so the group must not add a second pair. The
// transform's texts are asked for separately and then looked for at the outer ends of the prefix
// and suffix, giving the order transform, alpha, layer, drawing, layer end, transform end.
TEST_F(TargetContainers, ATransformedGroupWritesItsTransformInPlaceOfSaveAndRestore)
{
    auto group = filledGroup(QStringLiteral("turned"));
    group->setRotation(30);
    group->setAlpha(0.5);
    for (TargetKind kind : kEveryTarget) {
        SCOPED_TRACE(targetKindName(kind));
        auto code = target(kind, {group});
        auto& visitor = groupVisitorOf(*code, *group);
        const QString begin = visitor.beginTransformOfGraphic(group, *code);
        const QString end = visitor.endTransformInCode(*code);
        const QString prefix = visitor.prefixOfGroup(group, *code);
        const QString suffix = visitor.suffixOfGroup(group, *code);
        // Every text starts with an empty string, so an empty begin would let the next check pass
        // without proving anything.
        ASSERT_FALSE(begin.isEmpty());
        EXPECT_TRUE(prefix.startsWith(begin)) << prefix.toStdString();
        EXPECT_TRUE(suffix.endsWith(end)) << suffix.toStdString();
        // The transform's own save and restore are the only ones.
        const QString save = code->saveGraphicsState();
        EXPECT_EQ(prefix.count(save), begin.count(save)) << prefix.toStdString();
        const QString layerEnd = kind == TargetKind::MacOSObjectiveC || kind == TargetKind::IOSObjectiveC
                                     ? QStringLiteral("CGContextEndTransparencyLayer(context);\n")
                                     : QStringLiteral("context.endTransparencyLayer()\n");
        EXPECT_TEXT(suffix, layerEnd + end);
    }
}

TEST_F(TargetContainers, AGroupOptimisedAwayIsFramedBySaveAndRestore)
{
    // A group whose code its parent takes over (an optimised-away group)
    // answers like an untransformed one; the table holds the keys.
    class OptimisingGenerator : public DLCodeOSXObjectiveC {
    public:
        // Lets the test mark a group directly, without building a parent that would take it over.
        void optimiseAway(const DLGraphic& group) { m_groupsOptimizedAway.insert(group.key()); }
    };
    auto group = filledGroup(QStringLiteral("turned"));
    group->setRotation(30);
    group->setAlpha(0.5);
    auto code = std::make_shared<OptimisingGenerator>();
    code->setMemoryManagement(1);
    DLCode::Selection selection;
    selection.insert(group);
    code->initWithCanvas(canvas, selection, library, QStringLiteral("Looksmith"));
    code->optimiseAway(*group);
    auto* visitor = dynamic_cast<DLCodeProcedural_Group*>(code->codeGenClassOfObject(*group));
    ASSERT_TRUE(visitor);
    // The group is still rotated by 30 degrees, but no rotation appears: the mark makes the prefix
    // the plain save, alpha and layer, and the suffix their counterpart.
    EXPECT_TEXT(visitor->prefixOfGroup(group, *code),
                "[NSGraphicsContext saveGraphicsState];\nCGContextSetAlpha(context, 0.5);\n"
                "CGContextBeginTransparencyLayer(context, NULL);\n");
    EXPECT_TEXT(visitor->suffixOfGroup(group, *code),
                "CGContextEndTransparencyLayer(context);\n[NSGraphicsContext restoreGraphicsState];\n");
}

// An alpha of 0.9995 is 0.0005 from one and is treated as opaque; 0.999 is a full thousandth away
// and gets its line. A bound alpha gets the line even at 0.9995, because the variable can hold
// another value when the drawing runs.
TEST_F(TargetContainers, AlphaLineAppearsFromAThousandthOffOneOrWhenBound)
{
    const struct {
        double alpha;
        bool bound;
        bool expectsAlphaLine;
    } cases[] = {
        {0.9995, false, false},
        {0.999, false, true},
        {0.9995, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "alpha " << c.alpha << (c.bound ? " bound" : ""));
        startOver();
        auto group = filledGroup(QStringLiteral("g"));
        group->setAlpha(c.alpha);
        // Without the blend mode, a nearly opaque group could count as simple and get no prefix at
        // all, and the missing alpha line would say nothing about the threshold.
        group->setBlendMode(2); // isolated either way
        if (c.bound) {
            library->addVariableWithName(QStringLiteral("opacity"), DLVariable::KindNumber);
            bind(group, QStringLiteral("alpha"), QStringLiteral("opacity"));
        }
        for (TargetKind kind : {TargetKind::IOSObjectiveC, TargetKind::MacOSSwift}) {
            auto code = target(kind, {group});
            const QString prefix = groupVisitorOf(*code, *group).prefixOfGroup(group, *code);
            const bool hasAlpha = prefix.contains(QStringLiteral("CGContextSetAlpha(context, "))
                || prefix.contains(QStringLiteral("context.setAlpha("));
            EXPECT_EQ(hasAlpha, c.expectsAlphaLine) << prefix.toStdString();
        }
    }
}

TEST_F(TargetContainers, AClippedPlainGroupGetsABareLayer)
{
    auto group = filledGroup(QStringLiteral("clipped"));
    auto mask = addShape<DLOval>(QStringLiteral("mask"), 0, 0, 10, 10, group);
    // The mask is a child of the group as well as its clip. Setting the clip is enough to end the
    // simple case, while alpha, blend mode and shadow stay at their defaults and write no lines.
    // The prefix holds just the save and the layer; the clip statement is not part of it.
    group->setClip(mask);
    ASSERT_FALSE(group->isSimpleGroup());
    const struct {
        TargetKind kind;
        const char* prefix;
    } cases[] = {
        {TargetKind::MacOSObjectiveC,
         "[NSGraphicsContext saveGraphicsState];\nCGContextBeginTransparencyLayer(context, NULL);\n"},
        {TargetKind::IOSSwift, "context.saveGState()\ncontext.beginTransparencyLayer(auxiliaryInfo: nil)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(targetKindName(c.kind));
        auto code = target(c.kind, {group});
        EXPECT_TEXT(groupVisitorOf(*code, *group).prefixOfGroup(group, *code), c.prefix);
    }
}

TEST_F(TargetContainers, FrameAndSymbolClips)
{
    // The frame resizes the box, so the drawing declares it.
    auto frame = addFrameAt(canvas, QStringLiteral("frame1"), 0, 0, 50, 50);
    auto inside = addShape<DLRectangle>(QStringLiteral("inside"), 10, 10, 20, 20);
    auto provider = addProvider(QStringLiteral("canvas2"));
    auto symbol = addSymbolOf(provider, QStringLiteral("symbol1"));
    // At 39 macOS Swift calls the NSRectClip function, at 40 the clip method on the rectangle, so
    // these two rows pin the switch. The macOS forms clip the current graphics context by
    // themselves; the iOS forms name context and so must request it.
    const struct {
        TargetKind kind;
        qint64 swiftVersion;
        const char* frameClip;
        const char* symbolClip;
        bool requestsContext;
    } cases[] = {
        {TargetKind::MacOSObjectiveC, 40, "NSRectClip(frame1);\n", "NSRectClip(symbol1Rect);\n", false},
        {TargetKind::IOSObjectiveC, 40, "CGContextClipToRect(context, frame1);\n",
         "CGContextClipToRect(context, symbol1Rect);\n", true},
        {TargetKind::MacOSSwift, 39, "NSRectClip(frame1)\n", "NSRectClip(symbol1Rect)\n", false},
        {TargetKind::MacOSSwift, 40, "frame1.clip()\n", "symbol1Rect.clip()\n", false},
        {TargetKind::IOSSwift, 30, "context.clip(to: frame1)\n", "context.clip(to: symbol1Rect)\n", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << targetKindName(c.kind) << " Swift " << c.swiftVersion);
        TargetSettings settings;
        settings.swiftVersion = c.swiftVersion;
        {
            auto code = target(c.kind, {frame, inside}, settings);
            // If the frame did not count as used, the clip would be written as a literal rectangle
            // instead of by name, so this is checked before the text.
            ASSERT_TRUE(code->optimizedUsedFrames().contains(frame.get()));
            auto* visitor = dynamic_cast<DLCodeProcedural_Graphic*>(code->codeGenClassOfObject(*frame));
            ASSERT_TRUE(visitor);
            EXPECT_TEXT(visitor->clipOfGraphic(frame, *code), c.frameClip);
            EXPECT_EQ(code->needsCGContext(), c.requestsContext);
        }
        {
            auto code = target(c.kind, {symbol}, settings);
            EXPECT_TEXT(symbolVisitorOf(*code, *symbol).codeForClippingSymbol(symbol, *code), c.symbolClip);
            EXPECT_EQ(code->needsCGContext(), c.requestsContext);
            EXPECT_TRUE(code->didGraphicRequestRect(*symbol));
        }
    }
}

TEST_F(TargetContainers, AFrameThatResizesNothingClipsToItsRectangleInPlace)
{
    // Such a frame is never declared: its name would not compile.
    auto frame = addFrameAt(canvas, QStringLiteral("loose"), 0, 0, 50, 40);
    const struct {
        TargetKind kind;
        const char* start;
    } cases[] = {
        {TargetKind::MacOSObjectiveC, "NSRectClip(NSMakeRect("},
        {TargetKind::IOSSwift, "context.clip(to: CGRect(x: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(targetKindName(c.kind));
        auto code = target(c.kind, {frame});
        // Not a parameter of the method either.
        code->setParameters({});
        // Precondition of the test: with no box inside that it resizes and no parameter, the frame
        // has no declared name to refer to.
        ASSERT_FALSE(code->optimizedUsedFrames().contains(frame.get()));
        auto* visitor = dynamic_cast<DLCodeProcedural_Graphic*>(code->codeGenClassOfObject(*frame));
        ASSERT_TRUE(visitor);
        const QString text = visitor->clipOfGraphic(frame, *code);
        EXPECT_TRUE(text.startsWith(QLatin1String(c.start))) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("loose"))) << text.toStdString();
    }
}

// The declaration is asked for directly, so it is answered even for a frame that resizes nothing,
// as here. Swift infers the type from the initialiser, whereas Objective-C needs it in front of
// the name. The coordinates are not compared.
TEST_F(TargetContainers, SwiftDeclaresAFrameWithoutTypeAndObjectiveCWithIt)
{
    auto frame = addFrameAt(canvas, QStringLiteral("frame1"), 0, 0, 50, 40);
    const struct {
        TargetKind kind;
        const char* prefix;
    } cases[] = {
        {TargetKind::MacOSObjectiveC, "NSRect frame1 = NSMakeRect("},
        {TargetKind::IOSObjectiveC, "CGRect frame1 = CGRectMake("},
        {TargetKind::MacOSSwift, "let frame1 = NSRect(x: "},
        {TargetKind::IOSSwift, "let frame1 = CGRect(x: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(targetKindName(c.kind));
        auto code = target(c.kind, {frame});
        auto* visitor = dynamic_cast<DLCodeProcedural_Graphic*>(code->codeGenClassOfObject(*frame));
        ASSERT_TRUE(visitor);
        const QString text = visitor->declarationOfFrame(frame, *code);
        EXPECT_TRUE(text.startsWith(QLatin1String(c.prefix))) << text.toStdString();
    }
}

// The canvas name becomes the method name, canvas2 giving drawCanvas2, and the class name prefixes
// the Objective-C enum constant. The frame passed starts at zero and takes just the size of
// symbol1Rect. Both Swift targets write CGRect, since NSRect is another name for it in Swift.
TEST_F(TargetContainers, ASymbolCallsItsCanvasDrawingMethod)
{
    auto provider = addProvider(QStringLiteral("canvas2"));
    auto symbol = addSymbolOf(provider, QStringLiteral("symbol1"));
    const struct {
        TargetKind kind;
        const char* call;
    } cases[] = {
        {TargetKind::MacOSObjectiveC,
         "[Looksmith drawCanvas2WithFrame: NSMakeRect(0, 0, symbol1Rect.size.width, symbol1Rect.size.height) "
         "resizing: LooksmithResizingBehaviorStretch];\n"},
        {TargetKind::MacOSSwift,
         "Looksmith.drawCanvas2(frame: CGRect(origin: .zero, size: symbol1Rect.size), resizing: .stretch)\n"},
        {TargetKind::IOSSwift,
         "Looksmith.drawCanvas2(frame: CGRect(origin: .zero, size: symbol1Rect.size), resizing: .stretch)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(targetKindName(c.kind));
        auto code = target(c.kind, {symbol});
        EXPECT_TEXT(symbolVisitorOf(*code, *symbol).codeForCallingSymbol(symbol, *code), c.call);
        // The whole drawing clips before it calls.
        const QString drawing = symbolVisitorOf(*code, *symbol).drawingOfGraphic(symbol, *code);
        // The warning for an unavailable symbol ends in an exclamation mark, so finding none shows
        // the real drawing was written.
        EXPECT_FALSE(drawing.contains(QLatin1Char('!'))) << drawing.toStdString();
        EXPECT_LT(drawing.indexOf(QStringLiteral("symbol1Rect")), drawing.indexOf(QStringLiteral("drawCanvas2")));
    }
}

TEST_F(TargetContainers, AMissingSymbolWritesItsWarning)
{
    auto provider = addProvider(QStringLiteral("gone"));
    auto symbol = addSymbolOf(provider, QStringLiteral("symbol1"));
    // Withdrawn after the symbol was made, so the symbol still refers to the canvas. The warning
    // takes the whole place of the clip and the call, names the canvas gone and not symbol1, and
    // is the same for every target because both languages share this comment form.
    provider->setIsAvailableAsSymbol(false);
    for (TargetKind kind : kEveryTarget) {
        SCOPED_TRACE(targetKindName(kind));
        auto code = target(kind, {symbol});
        EXPECT_TEXT(symbolVisitorOf(*code, *symbol).drawingOfGraphic(symbol, *code),
                    "//// Warning: Symbol 'gone' is unavailable!\n");
    }
}
