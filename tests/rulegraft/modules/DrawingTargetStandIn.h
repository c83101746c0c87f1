#pragma once
// A test-only stand-in for what a drawing target's modules do with the
// nodes of a canvas's drawing method, until those modules exist: the leading
// argument "Canvas canvas", a Paint as the general declarations, an images
// section like the colour section, declarations of local colours (black)
// and variables (their value), and the body wrappers of the Java structure
// module unwrapped. Where the Android Java modules load, their own rules
// for these nodes come first; the stand-in then only gives what no module
// writes yet: the name of the context.

#include "rulegraft/DGModule.h"
#include "rulegraft/modules/DGRuleFile.h"

#include <gtest/gtest.h>

#include <memory>

inline const char* const kDrawingTargetStandIn = R"x(
composing map:
- DefaultDrawingMethodArguments{canvas: $canvas} -> [CanvasParameter{type: TypeDrawingContext{}, identifier: "canvas", value: NULL}]
- LocalGeneralSectionDeclarations{searchTree: $searchTree?} -> Declaration{type: TypePaint{}, identifier: "paint", value: Construct{type: TypePaint{}}}
- LocalImagesSection{images: $images?, allImages: $allImages?, searchTree: $searchTree?}
  - when `$searchTree` matches `contains(MissingImage{}, 1)`: `CommentedSection{title: "Local Images", content: [LibraryItemDeclarations{items: $images}, MissingImageDeclaration{}]}`
  - otherwise: `CommentedSection{title: "Local Images", content: LibraryItemDeclarations{items: $images}}`
- LibraryItemDeclaration{item: LibraryColor{identifier: $identifier}} -> Declaration{type: TypeColor{}, identifier: $identifier, value: JavaConstant{receiver: "Color", name: "BLACK"}}
- LibraryItemDeclaration{item: LibraryVariable{identifier: $identifier, value: $value}} -> Declaration{type: TypeNumber{}, identifier: $identifier, value: $value}
- UseCurrentTransformationsIfNeeded{content: $content} -> $content
- ReplaceCanvasCacheAccess{content: $content} -> $content

unparsing map:
- ContextIdentifier{} -> "context"
)x";

inline DGModulePtr DGModuleTestDrawingTarget()
{
    class DrawingTargetStandIn : public DGModule {
    public:
        QString name() const override { return QStringLiteral("Test: Drawing Target"); }
        bool shouldLoad() const override { return true; }
        DGModuleMap composingMap() const override { return file().map(DGRulePhase::Composing); }
        DGModuleMap unparsingMap() const override { return file().map(DGRulePhase::Unparsing); }

    private:
        static const DGRuleFile& file()
        {
            static const std::shared_ptr<const DGRuleFile> parsed =
                DGRuleFile::parse(QStringLiteral("DrawingTargetStandIn.rules"), QString::fromUtf8(kDrawingTargetStandIn));
            EXPECT_TRUE(parsed->isValid()) << parsed->error().toStdString();
            return *parsed;
        }
    };
    return std::make_shared<DrawingTargetStandIn>();
}
