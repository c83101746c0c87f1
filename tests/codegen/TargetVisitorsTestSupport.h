/*
 * Builds a ready generator for one of the four drawing-API targets, and fills the fixture's canvas
 * and library with the shapes, colours and symbols it is to work on. A test adds its graphics
 * first and then calls target(), which configures the concrete generator class and initialises it
 * with the canvas and library of that moment. pathVisitorOf() and colorVisitorOf() then ask that
 * generator for an object's visitor and check its type. The helpers share the document, canvas and
 * library members, so startOver() replaces all three together, and a generator made before it was
 * initialised with the earlier ones.
 */
#pragma once
// Helpers of the tests of the drawing-API targets' visitors: a generator of
// each of the four targets with its options, shapes placed on the canvas,
// and the target's visitor of a graphic or a colour.

#include "GraphicVisitorsTestSupport.h"
#include "codegen/targets/DLCodeIOSObjectiveC.h"
#include "codegen/targets/DLCodeIOSSwift.h"
#include "codegen/targets/DLCodeOSXObjectiveC.h"
#include "codegen/targets/DLCodeOSXSwift.h"
#include "model/document/DLDesk.h"
#include "model/graphics/DLOval.h"
#include "model/graphics/DLRoundedRectangle.h"
#include "model/graphics/DLSymbol.h"
#include "model/library/DLColor.h"
#include "model/library/DLNullItem.h"

#include <array>

enum class TargetKind { MacOSObjectiveC, IOSObjectiveC, MacOSSwift, IOSSwift };

// A new target needs more than an enumerator: this list and its fixed size of four, the switch in
// targetKindName() and the one in target() have to grow with it, or a test looping over this array
// passes it by.
inline constexpr std::array<TargetKind, 4> kEveryTarget = {TargetKind::MacOSObjectiveC, TargetKind::IOSObjectiveC,
                                                           TargetKind::MacOSSwift, TargetKind::IOSSwift};

inline const char* targetKindName(TargetKind kind)
{
    switch (kind) {
    case TargetKind::MacOSObjectiveC: return "macOS Objective-C";
    case TargetKind::IOSObjectiveC: return "iOS Objective-C";
    case TargetKind::MacOSSwift: return "macOS Swift";
    case TargetKind::IOSSwift: return "iOS Swift";
    }
    return "?";
}

// One bundle serves all four targets, and target() reads two fields for each: memoryManagement or
// swiftVersion by language, osxVersion or iosVersion by platform. Setting one that does not apply
// has no effect; for example swiftVersion changes nothing for MacOSObjectiveC.
struct TargetSettings {
    qint64 memoryManagement = 1;
    qint64 osxVersion = 120;
    qint64 swiftVersion = 40;
    qint64 iosVersion = 90;
};

class TargetVisitorTest : public VisitorTest {
protected:
    // A generator of the target for the canvas as it is now.
    std::shared_ptr<DLCodeProcedural> target(TargetKind kind,
                                             std::initializer_list<std::shared_ptr<DLGraphic>> graphics = {},
                                             TargetSettings settings = {})
    {
        DLCode::Selection selection;
        for (const auto& g : graphics)
            selection.insert(g);
        // Each case holds its generator by the concrete type while the options are set, then hands
        // it to this base pointer. The kind has to be one of the four enumerators, because the
        // pointer stays null for other values and is used right after the switch.
        std::shared_ptr<DLCodeProcedural> code;
        switch (kind) {
        case TargetKind::MacOSObjectiveC: {
            auto c = std::make_shared<DLCodeOSXObjectiveC>();
            c->setMemoryManagement(settings.memoryManagement);
            c->setOsxVersion(settings.osxVersion);
            code = c;
            break;
        }
        case TargetKind::IOSObjectiveC: {
            auto c = std::make_shared<DLCodeIOSObjectiveC>();
            c->setMemoryManagement(settings.memoryManagement);
            c->setIosVersion(settings.iosVersion);
            code = c;
            break;
        }
        case TargetKind::MacOSSwift: {
            auto c = std::make_shared<DLCodeOSXSwift>();
            c->setSwiftVersion(settings.swiftVersion);
            c->setOsxVersion(settings.osxVersion);
            code = c;
            break;
        }
        case TargetKind::IOSSwift: {
            auto c = std::make_shared<DLCodeIOSSwift>();
            c->setSwiftVersion(settings.swiftVersion);
            c->setIosVersion(settings.iosVersion);
            code = c;
            break;
        }
        }
        code->initWithCanvas(canvas, selection, library, QStringLiteral("Looksmith"));
        return code;
    }

    // A new document, for cases that must not see each other's graphics.
    void startOver()
    {
        // The canvas and library are read from the document, so it has to be replaced first.
        // Graphics, colours and canvases kept from before this call belong to the old document.
        document = newDocument();
        canvas = document->allCanvases().front();
        library = document->library();
        canvas->setIsFlipped(false);
    }

    // A shape of the kind with its anchor at (x, y), no fill and no stroke.
    template <class Shape>
    std::shared_ptr<Shape> addShape(const QString& name, double x, double y, double width, double height,
                                    const std::shared_ptr<DLGroup>& parent = nullptr)
    {
        // The shape joins its group last, when its name, geometry and paints are already set. A
        // null parent means the canvas's root group.
        auto shape = DLGraphic::graphicWithCanvas<Shape>(canvas);
        shape->setName(name);
        shape->setAnchorX(x);
        shape->setAnchorY(y);
        shape->setWidth(width);
        shape->setHeight(height);
        shape->setFill(library->nullItem());
        shape->setStrokeColor(library->nullItem());
        (parent ? parent : canvas->rootGroup())->addGraphic(shape);
        return shape;
    }

    std::shared_ptr<DLColor> rgbColor(const QString& name, double r, double g, double b, double a = 1)
    {
        return library->addColorWithName(name, platform::Color::colorWithRed(r, g, b, a));
    }

    // When the generator answers with no visitor or one of another type, the cast gives null. The
    // test is then marked as failed, but the shared procedural visitor is returned so that the
    // reference stays valid and the remaining checks can run.
    static DLCodeProcedural_PathGraphic& pathVisitorOf(DLCodeProcedural& code, const DLGraphic& graphic)
    {
        auto* visitor = dynamic_cast<DLCodeProcedural_PathGraphic*>(code.codeGenClassOfObject(graphic));
        EXPECT_TRUE(visitor) << graphic.className().toStdString();
        return visitor ? *visitor : proceduralVisitor<DLCodeProcedural_PathGraphic>();
    }

    // A colour derived from the parent by the operation and amount.
    std::shared_ptr<DLColor> derive(const QString& name, const std::shared_ptr<DLColor>& parent, int operation,
                                    double amount)
    {
        // The colour starts as opaque black; the parent, operation and amount set afterwards are
        // what make it a derived one.
        auto color = rgbColor(name, 0, 0, 0);
        color->setParentColor(parent);
        color->setOperation(operation);
        color->setOperationAmount(amount);
        return color;
    }
    // A canvas to draw as a symbol, and a symbol of it on the canvas.
    std::shared_ptr<DLCanvas> addProvider(const QString& identifier)
    {
        // The provider goes on the selected desk of the current document, so it has to be made
        // after startOver(), not before.
        auto desk = document->selectedDesk();
        auto provider = DLCanvas::canvasWithDesk(desk);
        desk->addCanvas(provider);
        provider->setIdentifier(identifier);
        provider->setName(identifier);
        return provider;
    }
    std::shared_ptr<DLSymbol> addSymbolOf(const std::shared_ptr<DLCanvas>& provider, const QString& name)
    {
        // The symbol refers to its canvas by provider ID and not by pointer, so the provider must
        // exist before the symbol is made.
        auto symbol = DLGraphic::graphicWithCanvas<DLSymbol>(canvas);
        canvas->rootGroup()->addGraphic(symbol);
        symbol->setName(name);
        symbol->setWidth(40);
        symbol->setHeight(30);
        symbol->setSymbolProviderID(provider->symbolProviderID());
        return symbol;
    }
    static DLCodeProcedural_Color& colorVisitorOf(DLCodeProcedural& code, const DLColor& color)
    {
        // Falls back like pathVisitorOf(): a wrong type fails the test without dereferencing null.
        auto* visitor = dynamic_cast<DLCodeProcedural_Color*>(code.codeGenClassOfObject(color));
        EXPECT_TRUE(visitor);
        return visitor ? *visitor : proceduralVisitor<DLCodeProcedural_Color>();
    }
};
