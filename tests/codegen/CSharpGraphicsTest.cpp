// The C# drawing of graphics: fill, stroke and text of path graphics with
// their shadows, gradients and image patterns, the clip, the outlines of
// ovals and rounded rectangles, the transformation and transparency of a
// graphic, and the statements around groups, frames and symbols. Whether
// the text compiles and keeps its states balanced is the Mono check's.

#include "TargetVisitorsTestSupport.h"

#include "codegen/targets/DLCodeIOSMonoTouch.h"
#include "model/graphics/DLFrame.h"
#include "model/document/DLDesk.h"
#include "model/graphics/DLGroup.h"
#include "model/graphics/DLStar.h"
#include "model/graphics/DLSymbol.h"
#include "model/library/DLGradient.h"
#include "model/library/DLImage.h"
#include "model/library/DLShadow.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Compares C# text written for graphics with literal expected text, one fragment at a time. A test
// shapes graphics on the fixture's canvas, has csharp() build a generator for a selection of them,
// then asks the visitor that the generator keeps for a graphic for its drawing, transform, clip,
// outline or group statements. The generator comes after the properties are set, so the text
// reflects them. Most tests run a table whose rows share canvas, library and cached colour, which
// is why rows that add library items begin with startOver(), followed by forgetInk() where ink()
// is used.
class CSharpGraphics : public TargetVisitorTest {
protected:
    // Reads canvas and library as they stand at the call, so graphics, bindings and the canvas's
    // flip have to be in place first. The class name given here is the one that shared library
    // items are qualified with in the expected text, as in Looksmith.Logo.
    std::shared_ptr<DLCodeProcedural> csharp(std::initializer_list<std::shared_ptr<DLGraphic>> graphics = {})
    {
        DLCode::Selection selection;
        for (const auto& g : graphics)
            selection.insert(g);
        return DLCodeIOSMonoTouch::codeForCanvas(canvas, selection, library, QStringLiteral("Looksmith"), 90);
    }
    // The numbers in the expected text follow from this rectangle: its centre is (10 + 100 / 2, 20
    // + 50 / 2) = (60, 45), and the gradient points (65, 50) and (55, 40) lie 5 to either side of
    // it.
    std::shared_ptr<DLRectangle> box() { return addShape<DLRectangle>(QStringLiteral("box"), 10, 20, 100, 50); }
    // The generator is kept in a local because the visitor is handed a reference to it and must
    // not outlive it.
    QString drawing(const std::shared_ptr<DLGraphic>& g)
    {
        auto code = csharp({g});
        return pathVisitorOf(*code, *g).drawingOfGraphic(g, *code);
    }
    // Adds a colour and a shadow to the library on each call, with no cache as ink() has, so call
    // it once per name in a document. The offsets and blur never show up as numbers in the
    // expected text, which reads them from the shadow's properties, as in drop.ShadowOffset.
    std::shared_ptr<DLShadow> shadow(const QString& name)
    {
        return library->addShadowWithName(name, rgbColor(name + QStringLiteral("Color"), 0, 0, 0), 1, 2, 3, 1);
    }
    // Made on first use and then reused, so that a row which fills and strokes with ink() puts one
    // colour of that name in the library and the text says ink in both places.
    std::shared_ptr<DLColor> ink()
    {
        if (!m_ink)
            m_ink = rgbColor(QStringLiteral("ink"), 0, 0, 0);
        return m_ink;
    }
    // Takes its first colour from ink(), so a row can use the gradient and ink() together without
    // adding the colour twice.
    std::shared_ptr<DLGradient> glow()
    {
        return library->addGradientWithName(QStringLiteral("glow"), ink(), rgbColor(QStringLiteral("paper"), 1, 1, 1));
    }
    // Fills with an angle gradient and binds the width to "w".
    void setAngleGradientWithBoundWidth(const std::shared_ptr<DLRectangle>& g, double angle)
    {
        g->setFill(glow());
        // Type 0 is the one that follows the angle. Types 1 and 2, used in rows below, come out as
        // a radial gradient and as a linear one between two given points.
        g->setFillGradientType(0);
        // At 90 the line runs down the middle of boxRect from its top to its bottom edge. At 45
        // the code turns a copy of the path by -45 degrees, takes the left and right middle of its
        // bounds and carries both points back through the inverse transform, so that the gradient
        // spans the shape exactly.
        g->setFillGradientAngle(angle);
        library->addVariableWithName(QStringLiteral("w"), DLVariable::KindNumber);
        // With the width bound, the end points can't be worked out as numbers when the code is
        // written. This is what makes the expected text compute them from boxRect or boxBounds
        // when it runs.
        bind(g, QStringLiteral("displayWidth"), QStringLiteral("w"));
    }
    static DLCodeProcedural_Group& groupVisitorOf(DLCodeProcedural& code, const DLGraphic& group)
    {
        // The cast checks that the generator picked a group visitor. A failed EXPECT_TRUE doesn't
        // end the test, and ASSERT_TRUE can't be used in a function that returns a value, so a
        // stand-alone visitor is returned to keep the reference valid.
        auto* visitor = dynamic_cast<DLCodeProcedural_Group*>(code.codeGenClassOfObject(group));
        EXPECT_TRUE(visitor);
        return visitor ? *visitor : proceduralVisitor<DLCodeProcedural_Group>();
    }

    // Call it after each startOver() in a test that uses ink(): the cached colour belongs to the
    // library of the previous document, and a graphic in the new one would otherwise be painted
    // with a colour its own library doesn't hold.
    void forgetInk() { m_ink = nullptr; }

private:
    // Null until ink() is first called for the current document.
    std::shared_ptr<DLColor> m_ink;
};

} // namespace

// One path graphic drawn in a fresh document: its fill, stroke and text.
TEST_F(CSharpGraphics, FillStrokeAndText)
{
    // Each row changes a fresh box() through set and gives the whole drawing that must result,
    // line breaks included. An empty string means that nothing may be written at all.
    const struct {
        const char* name;
        bool flipped;
        std::function<void(const std::shared_ptr<DLRectangle>&)> set;
        const char* expected;
    } cases[] = {
        {"nothing to draw", false, [](const std::shared_ptr<DLRectangle>&) {}, ""},
        {"even-odd colour fill and stroke", false,
         [this](const std::shared_ptr<DLRectangle>& g) {
             g->setFill(ink());
             g->setStrokeColor(ink());
             // Winding rule 1 is even-odd. Its line has to precede Fill(), because the path's rule
             // is read at the moment of filling.
             g->setWindingRule(1);
         },
         "boxPath.UsesEvenOddFillRule = true;\nink.SetFill();\nboxPath.Fill();\n"
         "ink.SetStroke();\nboxPath.LineWidth = 1.0f;\nboxPath.Stroke();\n"},
        {"an even-odd stroke alone has no winding line", false,
         [this](const std::shared_ptr<DLRectangle>& g) {
             g->setStrokeColor(ink());
             // The winding rule decides which areas count as inside for a fill. With no fill it
             // has nothing to act on, so it leaves no trace in the text.
             g->setWindingRule(1);
         },
         "ink.SetStroke();\nboxPath.LineWidth = 1.0f;\nboxPath.Stroke();\n"},
        {"miter of exactly 10 writes nothing", false,
         [this](const std::shared_ptr<DLRectangle>& g) {
             g->setStrokeColor(ink());
             // 10 is the miter limit a UIBezierPath starts with, so writing it would change
             // nothing.
             g->setMiterLimit(10);
         },
         "ink.SetStroke();\nboxPath.LineWidth = 1.0f;\nboxPath.Stroke();\n"},
        {"miter just above 10, caps and joins", false,
         [this](const std::shared_ptr<DLRectangle>& g) {
             g->setStrokeColor(ink());
             // Differs from 10, so the line is written, yet the number itself is rounded to 10.0f
             // on output. The comparison is thus made on the value, not on the printed text.
             g->setMiterLimit(10.0005);
             g->setLineCapStyle(2);
             g->setLineJoinStyle(1);
         },
         "ink.SetStroke();\nboxPath.LineWidth = 1.0f;\nboxPath.MiterLimit = 10.0f;\n"
         "boxPath.LineCapStyle = CGLineCap.Square;\nboxPath.LineJoinStyle = CGLineJoin.Round;\nboxPath.Stroke();\n"},
        {"the dash lives in the context's state", false,
         [this](const std::shared_ptr<DLRectangle>& g) {
             g->setStrokeColor(ink());
             g->setLineCapStyle(1);
             g->setLineJoinStyle(2);
             // SetLineDash changes the context and not the path, so the stroke gets a saved state
             // of its own and later strokes stay solid. That state nests inside the one holding
             // the shadow, hence the two RestoreState calls at the end. Dash 4 and gap 2 form the
             // array, and the phase of 1 is the first argument.
             g->setHasStrokePattern(true);
             g->setStrokePatternDash(4);
             g->setStrokePatternGap(2);
             g->setStrokePatternPhase(1);
             g->setStrokeShadow(shadow(QStringLiteral("drop")));
         },
         "context.SaveState();\n"
         "context.SetShadow(drop.ShadowOffset, drop.ShadowBlurRadius, drop.ShadowColor.CGColor);\n"
         "ink.SetStroke();\nboxPath.LineWidth = 1.0f;\n"
         "boxPath.LineCapStyle = CGLineCap.Round;\nboxPath.LineJoinStyle = CGLineJoin.Bevel;\n"
         "context.SaveState();\nvar boxPattern = new nfloat[] { 4.0f, 2.0f };\ncontext.SetLineDash(1.0f, boxPattern);\n"
         "boxPath.Stroke();\ncontext.RestoreState();\ncontext.RestoreState();\n"},
        {"a gradient with an outer shadow fills inside a layer", false,
         [this](const std::shared_ptr<DLRectangle>& g) {
             g->setFill(glow());
             g->setFillGradientType(2);
             // The shadow is set outside the layer and the clip inside it. The finished layer then
             // casts the shadow as a whole, and the shadow is not cut off at the path, as it would
             // be if the clip were already in force around the layer. Ending the layer also ends
             // the clip, so no further state is saved for it.
             g->setFillOuterShadow(shadow(QStringLiteral("drop")));
         },
         "context.SaveState();\n"
         "context.SetShadow(drop.ShadowOffset, drop.ShadowBlurRadius, drop.ShadowColor.CGColor);\n"
         "context.BeginTransparencyLayer(null);\nboxPath.AddClip();\n"
         "context.DrawLinearGradient(glow,\n    new CGPoint(65.0f, 50.0f),\n    new CGPoint(55.0f, 40.0f),\n"
         "    CGGradientDrawingOptions.DrawsBeforeStartLocation | CGGradientDrawingOptions.DrawsAfterEndLocation);\n"
         "context.EndTransparencyLayer();\ncontext.RestoreState();\n\n"},
        {"a gradient without shadow keeps its clip in a state", false,
         [this](const std::shared_ptr<DLRectangle>& g) {
             g->setFill(glow());
             // With no shadow there is no layer to end the clip, so SaveState and RestoreState do
             // it. Without them everything drawn after the box would be clipped to its path.
             g->setFillGradientType(1);
         },
         "context.SaveState();\nboxPath.AddClip();\n"
         "context.DrawRadialGradient(glow,\n    new CGPoint(65.0f, 50.0f), 10.0f,\n    new CGPoint(55.0f, 40.0f), 30.0f,\n"
         "    CGGradientDrawingOptions.DrawsBeforeStartLocation | CGGradientDrawingOptions.DrawsAfterEndLocation);\n"
         "context.RestoreState();\n"},
        {"an angle of 45 with a bound width turns the path", false,
         [this](const std::shared_ptr<DLRectangle>& g) { setAngleGradientWithBoundWidth(g, 45); },
         "context.SaveState();\nboxPath.AddClip();\n"
         "var boxRotatedPath = new UIBezierPath();\nboxRotatedPath.AppendPath(boxPath);\n"
         "var boxTransform = CGAffineTransform.MakeRotation((nfloat)(45.0f*(-NMath.PI/180)));\n"
         "boxRotatedPath.ApplyTransform(boxTransform);\nvar boxBounds = boxRotatedPath.CGPath.PathBoundingBox;\n"
         "boxTransform = CGAffineTransform.CGAffineTransformInvert(boxTransform);\n"
         "context.DrawLinearGradient(glow,\n"
         "    boxTransform.TransformPoint(new CGPoint(boxBounds.GetMinX(), boxBounds.GetMidY())),\n"
         "    boxTransform.TransformPoint(new CGPoint(boxBounds.GetMaxX(), boxBounds.GetMidY())),\n    0);\n"
         "context.RestoreState();\n"},
        {"an angle of 90 with a bound width runs along the middle x", false,
         [this](const std::shared_ptr<DLRectangle>& g) { setAngleGradientWithBoundWidth(g, 90); },
         "context.SaveState();\nboxPath.AddClip();\n"
         "context.DrawLinearGradient(glow,\n    new CGPoint(boxRect.GetMidX(), boxRect.GetMinY()),\n"
         "    new CGPoint(boxRect.GetMidX(), boxRect.GetMaxY()),\n    0);\n"
         "context.RestoreState();\n"},
        {"top-aligned text without insets draws into the rectangle", false,
         [this](const std::shared_ptr<DLRectangle>& g) {
             // The quotes in the text check escaping: each one must come out as a backslash and a
             // quote, or the C# string would end early.
             g->setText(QStringLiteral("Hi \"you\""));
             g->setFontColor(ink());
             // 1 is written as Right, 0 as Left and 3 as Justified. Rows that don't set the
             // alignment come out as Center.
             g->setHorizontalAlignment(1);
         },
         "ink.SetFill();\nvar boxStyle = new NSMutableParagraphStyle();\nboxStyle.Alignment = UITextAlignment.Right;\n"
         "var boxFontAttributes = new UIStringAttributes { Font = UIFont.FromName(\"HelveticaNeue\", 12.0f), "
         "ForegroundColor = ink, ParagraphStyle = boxStyle };\n"
         "new NSString(\"Hi \\\"you\\\"\").DrawString(boxRect, boxFontAttributes);\n"},
        {"justified text draws justified", false,
         [this](const std::shared_ptr<DLRectangle>& g) {
             g->setText(QStringLiteral("Hi"));
             g->setFontColor(ink());
             g->setHorizontalAlignment(3);
         },
         "ink.SetFill();\nvar boxStyle = new NSMutableParagraphStyle();\nboxStyle.Alignment = UITextAlignment.Justified;\n"
         "var boxFontAttributes = new UIStringAttributes { Font = UIFont.FromName(\"HelveticaNeue\", 12.0f), "
         "ForegroundColor = ink, ParagraphStyle = boxStyle };\n"
         "new NSString(\"Hi\").DrawString(boxRect, boxFontAttributes);\n"},
        {"inset text at the top draws into the inflated rectangle", false,
         [this](const std::shared_ptr<DLRectangle>& g) {
             g->setText(QStringLiteral("Hi"));
             g->setFontColor(ink());
             g->setHorizontalAlignment(0);
             // Inflate with a negative amount shrinks the rectangle on both sides, so an inset of
             // 3 leaves 100 - 2 * 3 = 94 of the width. At the top the shrunken rectangle is used
             // once and is written in place, without a variable.
             g->setTextInsetHorizontal(3);
         },
         "ink.SetFill();\nvar boxStyle = new NSMutableParagraphStyle();\nboxStyle.Alignment = UITextAlignment.Left;\n"
         "var boxFontAttributes = new UIStringAttributes { Font = UIFont.FromName(\"HelveticaNeue\", 12.0f), "
         "ForegroundColor = ink, ParagraphStyle = boxStyle };\n"
         "new NSString(\"Hi\").DrawString(CGRect.Inflate(boxRect, -3.0f, 0.0f), boxFontAttributes);\n"},
        {"centred text on a flipped canvas", true,
         [this](const std::shared_ptr<DLRectangle>& g) {
             g->setText(QStringLiteral("Hi"));
             g->setFontColor(ink());
             // Centring needs the height of the laid-out text, so the code measures it first. For
             // a text 14 high in the box of 50, the top lies (50 - 14) / 2 = 18 below the box's.
             // The clip cuts off text that is taller than the box, and the braces give textContent
             // a scope of its own, so another text in the same method can declare it again.
             g->setVerticalAlignment(1);
         },
         "{\n    var textContent = \"Hi\";\n    ink.SetFill();\n    var boxStyle = new NSMutableParagraphStyle();\n"
         "    boxStyle.Alignment = UITextAlignment.Center;\n"
         "    var boxFontAttributes = new UIStringAttributes { Font = UIFont.FromName(\"HelveticaNeue\", 12.0f), "
         "ForegroundColor = ink, ParagraphStyle = boxStyle };\n"
         "    var boxTextHeight = new NSString(textContent).GetBoundingRect(new CGSize(boxRect.Width, nfloat.MaxValue), "
         "NSStringDrawingOptions.UsesLineFragmentOrigin, boxFontAttributes, null).Height;\n"
         "    context.SaveState();\n    context.ClipToRect(boxRect);\n"
         "    new NSString(textContent).DrawString(new CGRect(boxRect.GetMinX(), "
         "boxRect.GetMinY() + (boxRect.Height - boxTextHeight) / 2.0f, boxRect.Width, boxTextHeight), boxFontAttributes);\n"
         "    context.RestoreState();\n}\n"},
        {"bottom text unflipped, inset, with an outer shadow", false,
         [this](const std::shared_ptr<DLRectangle>& g) {
             g->setText(QStringLiteral("Hi"));
             g->setFontColor(ink());
             g->setVerticalAlignment(2);
             // Here the inset rectangle is needed for measuring, clipping and placing, so it is
             // declared once as boxInset, unlike in the top-aligned row above.
             g->setTextInsetVertical(2);
             // The shadow's state encloses the state of the text clip, so the two are restored one
             // after the other, the clip first.
             g->setTextOuterShadow(shadow(QStringLiteral("drop")));
         },
         "{\n    var textContent = \"Hi\";\n    context.SaveState();\n"
         "    context.SetShadow(drop.ShadowOffset, drop.ShadowBlurRadius, drop.ShadowColor.CGColor);\n"
         "    ink.SetFill();\n    var boxInset = CGRect.Inflate(boxRect, 0.0f, -2.0f);\n"
         "    var boxStyle = new NSMutableParagraphStyle();\n    boxStyle.Alignment = UITextAlignment.Center;\n"
         "    var boxFontAttributes = new UIStringAttributes { Font = UIFont.FromName(\"HelveticaNeue\", 12.0f), "
         "ForegroundColor = ink, ParagraphStyle = boxStyle };\n"
         "    var boxTextHeight = new NSString(textContent).GetBoundingRect(new CGSize(boxInset.Width, nfloat.MaxValue), "
         "NSStringDrawingOptions.UsesLineFragmentOrigin, boxFontAttributes, null).Height;\n"
         "    context.SaveState();\n    context.ClipToRect(boxInset);\n"
         "    new NSString(textContent).DrawString(new CGRect(boxInset.GetMinX(), "
         "boxInset.GetMinY() + boxTextHeight - boxInset.Height, boxInset.Width, boxTextHeight), boxFontAttributes);\n"
         "    context.RestoreState();\n    context.RestoreState();\n\n}\n"},
        {"an image fixed to the background on a flipped canvas", true,
         [this](const std::shared_ptr<DLRectangle>& g) {
             g->setFill(library->addImageWithName(QStringLiteral("logo")));
             // The pattern phase belongs to the context, so it is set within a saved state. Left
             // in force, it would shift the patterns of later fills.
             g->setFillPatternType(2);
         },
         "context.SaveState();\ncontext.SetPatternPhase(new CGSize(0.0f, -70.0f));\n"
         "UIColor.FromPatternImage(logo).SetFill();\nboxPath.Fill();\ncontext.RestoreState();\n"},
        {"an image fixed to the background unflipped, shared, with a shadow", false,
         [this](const std::shared_ptr<DLRectangle>& g) {
             auto logo = library->addImageWithName(QStringLiteral("logo"));
             // This usage makes the image a member of the generated class, so the text says
             // Looksmith.Logo with a capital, where the rows with an unshared image use the local
             // name logo.
             logo->setUsage(DLLibraryItem::UsageStyleClass);
             g->setFill(logo);
             g->setFillPatternType(2);
             g->setFillOuterShadow(shadow(QStringLiteral("drop")));
         },
         "context.SaveState();\n"
         "context.SetShadow(drop.ShadowOffset, drop.ShadowBlurRadius, drop.ShadowColor.CGColor);\n"
         "context.BeginTransparencyLayer(null);\n"
         "context.SaveState();\ncontext.SetPatternPhase(new CGSize(0.0f + userSpaceOffset.X, 0.0f + userSpaceOffset.Y));\n"
         "UIColor.FromPatternImage(Looksmith.Logo).SetFill();\nboxPath.Fill();\ncontext.RestoreState();\n"
         "context.EndTransparencyLayer();\ncontext.RestoreState();\n\n"},
        {"an image fixed to the shape on a flipped canvas", true,
         [this](const std::shared_ptr<DLRectangle>& g) {
             g->setFill(library->addImageWithName(QStringLiteral("logo")));
             // This pattern is drawn as tiles within a clip instead of being set as a fill colour.
             // DrawTiledImage takes a CGImage, which would appear upside down in UIKit's
             // coordinates, so the y axis is mirrored first and the tile's y is given in mirrored
             // coordinates.
             g->setFillPatternType(1);
         },
         "context.SaveState();\nboxPath.AddClip();\ncontext.ScaleCTM(1.0f, -1.0f);\n"
         "context.DrawTiledImage(new CGRect(0.0f, -50.0f, logo.Size.Width, logo.Size.Height), logo.CGImage);\n"
         "context.RestoreState();\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Library items from the last row, such as drop or glow, would otherwise still be there
        // when this row adds its own under the same names.
        startOver();
        forgetInk();
        // Set after startOver(), which puts a new canvas in place, and before drawing() builds the
        // generator.
        canvas->setIsFlipped(c.flipped);
        const auto g = box();
        c.set(g);
        EXPECT_TEXT(drawing(g), c.expected);
    }
}

TEST_F(CSharpGraphics, TransformAndTransparencyOfAGraphic)
{
    // Four fragments are taken from the same graphic. The transform and the layer each open with
    // SaveState even when they have nothing else to set, as the first and last rows show, so the
    // closing RestoreState can be written without looking at what was set.
    const struct {
        const char* name;
        std::function<void(DLRectangle&)> set;
        const char* transform;      // beginTransformOfGraphic
        const char* affine;         // declareAffineTransformForGraphic
        const char* layerBegin;     // beginTransparencyLayerOfGraphic
        const char* layerEnd;       // endTransparencyLayerOfGraphic
    } cases[] = {
        {"rotated by 30 about the origin",
         [](DLRectangle& r) { r.setRotation(30); },
         "context.SaveState();\ncontext.RotateCTM(30.0f * NMath.PI / 180.0f);\n\n",
         "var boxTransformation = CGAffineTransform.MakeIdentity();\n"
         "boxTransformation.Rotate((nfloat)(30.0f * NMath.PI / 180));\n",
         "context.SaveState();\n\n", "\ncontext.RestoreState();\n"},
        {"moved, turned and scaled; half transparent and simple",
         [](DLRectangle& r) {
             r.setAnchorX(10);
             r.setAnchorY(20);
             // The context is moved, turned and then scaled, which acts on a point in reverse. The
             // point (1, 0) is scaled to (2, 0), turned by -45 degrees to about (1.41, -1.41) and
             // moved to about (11.41, 18.59). The affine transform must take it to the same place.
             r.setRotation(-45);
             r.setScaleX(2);
             // The graphic only has a fill, so the alpha can be set on the context directly and no
             // layer is needed.
             r.setAlpha(0.5);
         },
         "context.SaveState();\ncontext.TranslateCTM(10.0f, 20.0f);\ncontext.RotateCTM(-45.0f * NMath.PI / 180.0f);\n"
         "context.ScaleCTM(2.0f, 1.0f);\n\n",
         // Appended steps: the reverse of the context's order.
         "var boxTransformation = CGAffineTransform.MakeIdentity();\nboxTransformation.Scale(2.0f, 1.0f);\n"
         "boxTransformation.Rotate((nfloat)(-45.0f * NMath.PI / 180));\nboxTransformation.Translate(10.0f, 20.0f);\n",
         "context.SaveState();\ncontext.SetAlpha(0.5f);\n\n", "\ncontext.RestoreState();\n"},
        {"blended and painted twice: a layer",
         [](DLRectangle& r) {
             r.setBlendMode(27);
             r.setAlpha(0.5);
             // Fill and stroke overlap along the edge. Painted one by one at alpha 0.5 they would
             // add up there to 1 - 0.5 * 0.5 = 0.75 coverage. In a layer both are painted in full
             // and the alpha and blend mode are applied once, to the result.
             r.setStrokeColor(r.fill());
         },
         "context.SaveState();\n\n", "var boxTransformation = CGAffineTransform.MakeIdentity();\n",
         "context.SaveState();\ncontext.SetAlpha(0.5f);\ncontext.SetBlendMode(CGBlendMode.PlusLighter);\n"
         "context.BeginTransparencyLayer();\n\n",
         "\ncontext.EndTransparencyLayer();\ncontext.RestoreState();\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        startOver();
        forgetInk();
        auto r = addShape<DLRectangle>(QStringLiteral("box"), 0, 0, 100, 50);
        // Comes before c.set, since the last row copies this fill to the stroke.
        r->setFill(ink());
        c.set(*r);
        auto code = csharp({r});
        auto& visitor = rectangularVisitor(*code, *r);
        EXPECT_TEXT(visitor.beginTransformOfGraphic(r, *code), c.transform);
        // The closing text takes no graphic and is the same for every row, as each transform opens
        // exactly one state.
        EXPECT_TEXT(visitor.endTransformInCode(*code), "\ncontext.RestoreState();\n");
        EXPECT_TEXT(visitor.declareAffineTransformForGraphic(r, *code), c.affine);
        EXPECT_TEXT(visitor.beginTransparencyLayerOfGraphic(r, *code), c.layerBegin);
        EXPECT_TEXT(visitor.endTransparencyLayerOfGraphic(r, *code), c.layerEnd);
        // Checked after the calls above because writing text that mentions context is what has to
        // raise the request. Without it the generated method could use a context that it never
        // declares.
        EXPECT_TRUE(code->needsCGContext());
    }
}

TEST_F(CSharpGraphics, BlendModeNames)
{
    auto r = box();
    // A sample of the mode numbers with the names they map to. 27 is the highest with a name here,
    // and 28 lies just past it.
    const struct {
        qint64 mode;
        const char* name;
    } cases[] = {
        {0, "CGBlendMode.Normal"},        {6, "CGBlendMode.ColorDodge"},     {16, "CGBlendMode.Clear"},
        {21, "CGBlendMode.DestinationOver"}, {25, "CGBlendMode.XOR"},         {27, "CGBlendMode.PlusLighter"},
        // A damaged document's mode keeps the marker.
        {28, "!BlendModeCodeGenError!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        r->setBlendMode(c.mode);
        // A generator is made for each row, while the graphic is reused with nothing but its mode
        // changed.
        auto code = csharp({r});
        EXPECT_TEXT(rectangularVisitor(*code, *r).usageExpressionForBlendModeOfGraphic(r, *code), c.name);
    }
}

// The rotation is applied to the path and not to the context: a context transform would need a
// saved state, and restoring that state would also drop the clip. The winding rule and the
// transform come before AddClip, which takes the path as it is at that moment. The text saves no
// state itself, so whoever uses it has to limit how long the clip lasts.
TEST_F(CSharpGraphics, TheClipOfAMaskTransformsItsPath)
{
    auto mask = addShape<DLOval>(QStringLiteral("mask"), 0, 0, 40, 40);
    mask->setRotation(90);
    mask->setWindingRule(1);
    auto code = csharp({mask});
    EXPECT_TEXT(pathVisitorOf(*code, *mask).clipOfGraphic(mask, *code),
                "var maskPath = UIBezierPath.FromOval(new CGRect(0.0f, 0.0f, 40.0f, 40.0f));\n"
                "maskPath.UsesEvenOddFillRule = true;\n"
                "var maskTransformation = CGAffineTransform.MakeIdentity();\n"
                "maskTransformation.Rotate((nfloat)(90.0f * NMath.PI / 180));\n"
                "maskPath.ApplyTransform(maskTransformation);\nmaskPath.AddClip();\n");
}

TEST_F(CSharpGraphics, OutlinesOfOvalsAndRoundedRectangles)
{
    // Each row builds its graphic with make, which runs after startOver() and the flip, so shapes
    // and variables land in the current document. The result is the path's declaration alone, with
    // no painting.
    const struct {
        const char* name;
        bool flipped;
        std::function<std::shared_ptr<DLGraphic>()> make;
        const char* expected;
    } cases[] = {
        {"a full oval", false, [this] { return addShape<DLOval>(QStringLiteral("o"), 0, 0, 40, 20); },
         "var oPath = UIBezierPath.FromOval(new CGRect(0.0f, 0.0f, 40.0f, 20.0f));\n"},
        {"a circular pie arcs about the centre", false,
         [this] {
             auto o = addShape<DLOval>(QStringLiteral("o"), 0, 0, 40, 40);
             // From 0 to 90 degrees with a radius of 40 / 2 = 20 about the centre (20, 20). The
             // line to the centre and ClosePath turn the arc into a slice. Width and height are
             // equal, so no stretching is written.
             o->setStartAngle(0);
             o->setEndAngle(90);
             return o;
         },
         "var oRect = new CGRect(0.0f, 0.0f, 40.0f, 40.0f);\nvar oPath = new UIBezierPath();\n"
         "oPath.AddArc(new CGPoint(oRect.GetMidX(), oRect.GetMidY()), oRect.Width / 2.0f, (nfloat)(0.0f * NMath.PI/180), "
         "(nfloat)(90.0f * NMath.PI/180.0f), false);\n"
         "oPath.AddLineTo(new CGPoint(oRect.GetMidX(), oRect.GetMidY()));\noPath.ClosePath();\n\n"},
        {"an open arc of a 2:1 oval on a flipped canvas is stretched into place", true,
         [this] {
             auto o = addShape<DLOval>(QStringLiteral("o"), 0, 0, 80, 40);
             // AddArc only draws circles, so the arc is made about the origin with radius 80 / 2 =
             // 40, squeezed vertically by 40 / 80 = 0.5 and moved to the oval's centre. Moving it
             // first would squeeze the distance from the origin as well. On this flipped canvas
             // both angles change sign and the clockwise flag becomes true.
             o->setStartAngle(10);
             o->setEndAngle(200);
             // An open arc gets neither the line to the centre nor ClosePath, which the closed
             // slice above has.
             o->setIsClosed(false);
             return o;
         },
         // The y axis points down: the angles turn the other way.
         "var oRect = new CGRect(0.0f, 60.0f, 80.0f, 40.0f);\nvar oPath = new UIBezierPath();\n"
         "oPath.AddArc(new CGPoint(0.0f, 0.0f), oRect.Width / 2.0f, (nfloat)(-10.0f * NMath.PI/180), "
         "(nfloat)(-200.0f * NMath.PI/180.0f), true);\n\n"
         "var oTransform = CGAffineTransform.MakeScale(1.0f, oRect.Height / oRect.Width);\n"
         "oTransform.Translate(oRect.GetMidX(), oRect.GetMidY());\noPath.ApplyTransform(oTransform);\n\n"},
        {"a rectangle", false, [this] { return addShape<DLRectangle>(QStringLiteral("r"), 0, 0, 40, 20); },
         "var rPath = UIBezierPath.FromRect(new CGRect(0.0f, 0.0f, 40.0f, 20.0f));\n"},
        {"all corners rounded", false,
         [this] {
             auto r = addShape<DLRoundedRectangle>(QStringLiteral("r"), 0, 0, 40, 20);
             // With every corner rounded, the short form with a single radius is enough. The
             // corners are round unless a row turns them off.
             r->setCornerRadius(5);
             return r;
         },
         "var rPath = UIBezierPath.FromRoundedRect(new CGRect(0.0f, 0.0f, 40.0f, 20.0f), 5.0f);\n"},
        {"the top corners rounded", false,
         [this] {
             auto r = addShape<DLRoundedRectangle>(QStringLiteral("r"), 0, 0, 40, 20);
             r->setCornerRadius(10);
             // As soon as one corner is square, the remaining ones are listed by name and the
             // radius is given as a size, the same in both directions.
             r->setIsBottomLeftCornerRounded(false);
             r->setIsBottomRightCornerRounded(false);
             return r;
         },
         "var rPath = UIBezierPath.FromRoundedRect(new CGRect(0.0f, 0.0f, 40.0f, 20.0f), "
         "UIRectCorner.TopLeft | UIRectCorner.TopRight, new CGSize(10.0f, 10.0f));\nrPath.ClosePath();\n"},
        {"a bound radius with no corner to round stays a rectangle", false,
         [this] {
             auto r = addShape<DLRoundedRectangle>(QStringLiteral("r"), 0, 0, 40, 20);
             r->setIsTopLeftCornerRounded(false);
             r->setIsTopRightCornerRounded(false);
             r->setIsBottomLeftCornerRounded(false);
             r->setIsBottomRightCornerRounded(false);
             library->addVariableWithName(QStringLiteral("radius"), DLVariable::KindNumber);
             // The binding is ignored here: with no corner left to round, the radius has no
             // effect, and the text must not mention the variable.
             bind(r, QStringLiteral("cornerRadius"), QStringLiteral("radius"));
             return r;
         },
         "var rPath = UIBezierPath.FromRect(new CGRect(0.0f, 0.0f, 40.0f, 20.0f));\n"},
        {"a bound radius on the bottom right corner", false,
         [this] {
             auto r = addShape<DLRoundedRectangle>(QStringLiteral("r"), 0, 0, 40, 20);
             r->setIsTopLeftCornerRounded(false);
             r->setIsTopRightCornerRounded(false);
             r->setIsBottomLeftCornerRounded(false);
             library->addVariableWithName(QStringLiteral("radius"), DLVariable::KindNumber);
             // The limiting expression stands twice, once for each side of the size. A radius of 5
             // stays 5, while -3, NaN and infinity all become 0.
             bind(r, QStringLiteral("cornerRadius"), QStringLiteral("radius"));
             return r;
         },
         // The radius kept at 0 or more, as the canvas keeps it.
         "var rPath = UIBezierPath.FromRoundedRect(new CGRect(0.0f, 0.0f, 40.0f, 20.0f), "
         "UIRectCorner.BottomRight, new CGSize((!double.IsNaN(radius) && !double.IsInfinity(radius) ? "
         "NMath.Max(0.0f, radius) : 0.0f), (!double.IsNaN(radius) && !double.IsInfinity(radius) ? "
         "NMath.Max(0.0f, radius) : 0.0f)));\nrPath.ClosePath();\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        startOver();
        canvas->setIsFlipped(c.flipped);
        const auto g = c.make();
        auto code = csharp({g});
        EXPECT_TEXT(pathVisitorOf(*code, *g).bezierPathDeclarationOfGraphic(g, *code), c.expected);
    }
}

TEST_F(CSharpGraphics, AGraphicDrawnPointByPoint)
{
    // The coordinates are left unchecked. The test pins only the frame of the text: it starts with
    // MoveTo, has at least one AddLineTo and ends with ClosePath.
    auto star = addShape<DLStar>(QStringLiteral("star"), 0, 0, 40, 40);
    auto code = csharp({star});
    const QString text = pathVisitorOf(*code, *star).bezierPathDeclarationOfGraphic(star, *code);
    EXPECT_TRUE(text.startsWith(QStringLiteral("var starPath = new UIBezierPath();\nstarPath.MoveTo(new CGPoint(")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("\nstarPath.AddLineTo(new CGPoint("))) << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral("\nstarPath.ClosePath();\n"))) << text.toStdString();
}

TEST_F(CSharpGraphics, GroupPrologueAndEpilogue)
{
    // A generator that merges the named group's code into its parent's.
    class MergingGenerator : public DLCodeIOSMonoTouch {
    public:
        // Enters the group's key by hand into the set of the base class, so a row can ask for the
        // merged form whatever the generator would decide about that group.
        void optimiseAway(const DLGraphic& group) { m_groupsOptimizedAway.insert(group.key()); }
    };
    // Prefix and suffix are checked as a pair: each state or layer opened in the first has to be
    // closed in the second, in reverse order.
    const struct {
        const char* name;
        std::function<void(DLGroup&)> set;
        bool optimisedAway;
        const char* prefix;
        const char* suffix;
    } cases[] = {
        {"simple", [](DLGroup&) {}, false, "", ""},
        {"simple and turned", [](DLGroup& g) { g.setRotation(30); }, false,
         "context.SaveState();\ncontext.RotateCTM(30.0f * NMath.PI / 180.0f);\n\n", "\ncontext.RestoreState();\n"},
        {"turned but optimised away", [](DLGroup& g) { g.setRotation(30); }, true, "", ""},
        {"isolated with shadow, alpha and blend mode",
         [this](DLGroup& g) {
             // Shadow, alpha and blend mode are set before the layer begins, so they apply to the
             // group as a whole. Inside a new layer Core Graphics starts again with full alpha,
             // normal blending and no shadow, so the members are not faded a second time.
             g.setAlpha(0.5);
             g.setBlendMode(1);
             g.setShadow(shadow(QStringLiteral("drop")));
         },
         false,
         "context.SaveState();\n"
         "context.SetShadow(drop.ShadowOffset, drop.ShadowBlurRadius, drop.ShadowColor.CGColor);\n"
         "context.SetAlpha(0.5f);\ncontext.SetBlendMode(CGBlendMode.Multiply);\ncontext.BeginTransparencyLayer();\n",
         "context.EndTransparencyLayer();\ncontext.RestoreState();\n"},
        {"isolated, turned and optimised away", [](DLGroup& g) {
             // Merging drops the rotation from the text but keeps the layer, since the alpha still
             // has to act on the members together.
             g.setAlpha(0.5);
             g.setRotation(30);
         },
         true, "context.SaveState();\ncontext.SetAlpha(0.5f);\ncontext.BeginTransparencyLayer();\n",
         "context.EndTransparencyLayer();\ncontext.RestoreState();\n"},
        {"isolated and turned", [](DLGroup& g) {
             // The transform has already saved the state, so the layer's part doesn't save it
             // again, and the suffix has one RestoreState for both.
             g.setAlpha(0.5);
             g.setRotation(30);
         },
         false,
         "context.SaveState();\ncontext.RotateCTM(30.0f * NMath.PI / 180.0f);\n\ncontext.SetAlpha(0.5f);\n"
         "context.BeginTransparencyLayer();\n",
         "context.EndTransparencyLayer();\n\ncontext.RestoreState();\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        startOver();
        auto group = addGroup(canvas, QStringLiteral("g"));
        addShape<DLRectangle>(QStringLiteral("inner"), 0, 0, 10, 10, group);
        c.set(*group);
        // Built and initialised by hand because codeForCanvas(), as used in csharp(), has no way
        // to be asked for the class derived here.
        auto code = std::make_shared<MergingGenerator>();
        DLCode::Selection selection;
        selection.insert(group);
        code->initWithCanvas(canvas, selection, library, QStringLiteral("Looksmith"));
        if (c.optimisedAway)
            code->optimiseAway(*group);
        auto& visitor = groupVisitorOf(*code, *group);
        EXPECT_TEXT(visitor.prefixOfGroup(group, *code), c.prefix);
        EXPECT_TEXT(visitor.suffixOfGroup(group, *code), c.suffix);
    }
}

TEST_F(CSharpGraphics, FrameAndSymbolClips)
{
    auto frame = addFrameAt(canvas, QStringLiteral("frame1"), 0, 0, 50, 50);
    auto inside = addShape<DLRectangle>(QStringLiteral("inside"), 10, 10, 20, 20);
    auto desk = document->selectedDesk();
    // A symbol draws another canvas, so a second one is added to the same desk to act as its
    // provider.
    auto provider = DLCanvas::canvasWithDesk(desk);
    desk->addCanvas(provider);
    provider->setIdentifier(QStringLiteral("canvas2"));
    auto symbol = DLGraphic::graphicWithCanvas<DLSymbol>(canvas);
    canvas->rootGroup()->addGraphic(symbol);
    symbol->setName(QStringLiteral("symbol1"));
    // The symbol refers to the provider by ID and not by pointer, so the ID must be that of a
    // canvas in this document.
    symbol->setSymbolProviderID(provider->symbolProviderID());
    {
        // The frame and the symbol each get a generator of their own, so a context requested for
        // one can't satisfy the check for the other.
        auto code = csharp({frame, inside});
        auto* visitor = dynamic_cast<DLCodeProcedural_Graphic*>(code->codeGenClassOfObject(*frame));
        // ASSERT_TRUE ends the test here if the cast gave null, before the pointer is used.
        ASSERT_TRUE(visitor);
        // The clip uses the frame's name as a variable, the same one that declarationOfFrame
        // writes below, so the generated code needs that declaration ahead of the clip.
        EXPECT_TEXT(visitor->clipOfGraphic(frame, *code), "context.ClipToRect(frame1);\n");
        EXPECT_TRUE(code->needsCGContext());
        EXPECT_TEXT(visitor->declarationOfFrame(frame, *code), "var frame1 = new CGRect(0.0f, 0.0f, 50.0f, 50.0f);\n");
    }
    {
        auto code = csharp({symbol});
        auto* visitor = dynamic_cast<DLCodeProcedural_Symbol*>(code->codeGenClassOfObject(*symbol));
        ASSERT_TRUE(visitor);
        EXPECT_TEXT(visitor->codeForClippingSymbol(symbol, *code), "context.ClipToRect(symbol1Rect);\n");
        EXPECT_TRUE(code->needsCGContext());
        // The clip mentions symbol1Rect without declaring it. Writing the clip therefore has to
        // record a request for that rectangle, from which the generator can know that the variable
        // is needed.
        EXPECT_TRUE(code->didGraphicRequestRect(*symbol));
    }
}
