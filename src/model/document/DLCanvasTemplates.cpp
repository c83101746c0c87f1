// The graphics of control-template canvases: rounded rectangles, ovals and
// Bézier paths with the library items the templates share.

#include "model/document/DLCanvas.h"

#include "model/document/DLDocument.h"
#include "model/graphics/DLBezier.h"
#include "model/graphics/DLGroup.h"
#include "model/graphics/DLOval.h"
#include "model/graphics/DLRoundedRectangle.h"
#include "model/library/DLFont.h"
#include "model/library/DLLibraryItem.h"
#include "model/library/DLNullItem.h"
#include "platform/AffineTransform.h"
#include "platform/BezierPath.h"

namespace {

// The library's null item: no fill, stroke, text or shadow.
DLCanvas::TemplateItem nullItemOf(const DLCanvas& canvas)
{
    // Without a document the result is a null pointer instead of the null item. The text test in
    // addGraphic treats both as "no text".
    auto document = canvas.document();
    return document ? document->library()->nullItem() : nullptr;
}

} // namespace

template <class T>
std::shared_ptr<T> DLCanvas::addGraphic(const platform::Rect& bounds, const TemplateItem& fill,
                                        const TemplateItem& stroke, double strokeWidth, const TemplateItem& textColor,
                                        double fontSize, const TemplateItem& shadow)
{
    // The graphic joins the active group before it has a size or style, so the setters below run
    // on a graphic that already belongs to the canvas. An active group must exist by now, since it
    // is used without a test.
    auto graphic = DLGraphic::graphicWithCanvas<T>(self());
    m_activeGroup->addGraphic(graphic);
    graphic->setDisplayWidth(bounds.size.width);
    graphic->setDisplayHeight(bounds.size.height);
    graphic->setDisplayAnchorX(bounds.origin.x);
    graphic->setDisplayAnchorY(bounds.origin.y);
    graphic->setFill(fill);
    graphic->setStrokeColor(stroke);
    graphic->setStrokeWidth(strokeWidth);
    // A null pointer or null item as text colour means no label: font, alignment and text keep
    // their initial values and fontSize is ignored.
    if (textColor && !textColor->isNull()) {
        graphic->setFontColor(textColor);
        graphic->setVerticalAlignment(1);
        graphic->setFont(DLFont::iosSystemFont());
        graphic->setFontSize(fontSize);
        graphic->setText(QStringLiteral("Title"));
    }
    graphic->setFillOuterShadow(shadow);
    return graphic;
}

// The template's body is in this source file, so other files can link just the types instantiated
// here. A further graphic type needs its own instantiation.
template std::shared_ptr<DLRoundedRectangle> DLCanvas::addGraphic<DLRoundedRectangle>(
    const platform::Rect&, const TemplateItem&, const TemplateItem&, double, const TemplateItem&, double,
    const TemplateItem&);
template std::shared_ptr<DLOval> DLCanvas::addGraphic<DLOval>(const platform::Rect&, const TemplateItem&,
                                                              const TemplateItem&, double, const TemplateItem&,
                                                              double, const TemplateItem&);

std::shared_ptr<DLRoundedRectangle> DLCanvas::addRectangleWithBounds(const platform::Rect& bounds, double radius,
                                                                     const TemplateItem& fill,
                                                                     const TemplateItem& stroke, double strokeWidth,
                                                                     const TemplateItem& textColor, double fontSize)
{
    // Rectangles take no shadow parameter, so the null item is passed on as their shadow.
    const TemplateItem none = nullItemOf(*this);
    auto rectangle = addGraphic<DLRoundedRectangle>(bounds, fill, stroke, strokeWidth, textColor, fontSize, none);
    // The radius is set here because addGraphic is shared with ovals, which have none.
    rectangle->setCornerRadius(radius);
    return rectangle;
}

std::shared_ptr<DLOval> DLCanvas::addOvalWithBounds(const platform::Rect& bounds, const TemplateItem& fill,
                                                    const TemplateItem& stroke, double width,
                                                    const TemplateItem& shadow)
{
    const TemplateItem none = nullItemOf(*this);
    // With the null item as text colour the oval gets no title, so the font size 18 has no effect.
    return addGraphic<DLOval>(bounds, fill, stroke, width, none, 18, shadow);
}

std::shared_ptr<DLBezier> DLCanvas::addBezierPath(const platform::BezierPath& path, const TemplateItem& fill,
                                                  const TemplateItem& stroke, double strokeWidth,
                                                  const TemplateItem& shadow)
{
    // Negates every y and keeps x, so (10, 4) becomes (10, -4). The shape is built from the
    // mirrored copy and the caller's path stays as it was.
    const platform::BezierPath mirrored = path.transformedBy(platform::AffineTransform::scaling(1, -1));
    auto bezier = DLBezier::bezierWithBezierPath(mirrored, self());
    // Leaving before the group is touched means a failed conversion adds nothing to the canvas.
    // Callers must expect null.
    if (!bezier)
        return nullptr;
    // There are no bounds to apply as in addGraphic: size and place come from the path itself.
    m_activeGroup->addGraphic(bezier);
    bezier->setFill(fill);
    bezier->setStrokeColor(stroke);
    bezier->setStrokeWidth(strokeWidth);
    bezier->setFillOuterShadow(shadow);
    return bezier;
}
