#pragma once
// The visitor family of a drawing-API target: one stateless visitor class per
// model kind, named "<generator class>_<kind>" (DLCodeOSXObjectiveC_Oval) so
// that DLCodeProcedural::codeGenClassOfObject finds it.
//
// Two rules meet here. A family mirrors the model's hierarchy (_Rectangle
// under _RoundedRectangle, _Star under _Polygon, the graphic kinds under
// _RectangularGraphic and _Graphic), so a target's specialisation for a kind
// also holds for the kinds below it. And every operation a target does not
// specialise answers what the procedural visitor of the object's own kind
// answers (DLCodeProcedural_Oval for an oval).
//
// Both hold through layers: DLCode<Kind>Layer<Target, Base> carries the
// target's specialisations for that kind and derives from its family
// parent's layer over the same Base. A concrete visitor is its kind's layer
// over the procedural visitor of its own kind, so an operation no layer
// overrides is the procedural one, and the nearest family layer that
// overrides it wins. An operation that a kind must answer as the procedural
// visitor of its kind although a parent layer specialises it is written in
// the kind's layer as an explicit call of DLCodeProcedural_<Kind>::op.
//
// A target specialises a kind by a partial specialisation of the kind's
// layer for its generator class, declared before its family:
//
//     template <class Base>
//     class DLCodeOvalLayer<DLCodeOSXObjectiveC, Base> : public DLCodePathGraphicLayer<DLCodeOSXObjectiveC, Base> {
//     public:
//         QString bezierPathDeclarationOfGraphic(...) override;
//     };
//
// _Rectangle and _Star add nothing: they are their parent's visitor under
// their own name.

#include "codegen/DLCodeProceduralVisitors.h"

// ---- graphic kinds: each layer derives from its family parent's layer
template <class Target, class Base>
class DLCodeGraphicLayer : public Base {};
template <class Target, class Base>
class DLCodeRectangularGraphicLayer : public DLCodeGraphicLayer<Target, Base> {};
template <class Target, class Base>
class DLCodePathGraphicLayer : public DLCodeRectangularGraphicLayer<Target, Base> {};
template <class Target, class Base>
class DLCodeGroupLayer : public DLCodeRectangularGraphicLayer<Target, Base> {};
template <class Target, class Base>
class DLCodeFrameLayer : public DLCodeRectangularGraphicLayer<Target, Base> {};
template <class Target, class Base>
class DLCodeSymbolLayer : public DLCodeRectangularGraphicLayer<Target, Base> {};
template <class Target, class Base>
class DLCodeRoundedRectangleLayer : public DLCodePathGraphicLayer<Target, Base> {};
template <class Target, class Base>
class DLCodeOvalLayer : public DLCodePathGraphicLayer<Target, Base> {};
template <class Target, class Base>
class DLCodePolygonLayer : public DLCodePathGraphicLayer<Target, Base> {};
template <class Target, class Base>
class DLCodeBezierLayer : public DLCodePathGraphicLayer<Target, Base> {};

// ---- library items, fonts and the library: each kind on its own
template <class Target, class Base>
class DLCodeColorLayer : public Base {};
template <class Target, class Base>
class DLCodeGradientLayer : public Base {};
template <class Target, class Base>
class DLCodeShadowLayer : public Base {};
template <class Target, class Base>
class DLCodeImageLayer : public Base {};
template <class Target, class Base>
class DLCodeVariableLayer : public Base {};
template <class Target, class Base>
class DLCodeFontLayer : public Base {};
template <class Target, class Base>
class DLCodeLibraryLayer : public Base {};

// One family class: its kind's layer of the target over the procedural
// visitor of its own kind, registered under its family parent.
#define DL_CODE_FAMILY_VISITOR(Target, Kind, FamilyParent)                                \
    class Target##_##Kind : public DLCode##Kind##Layer<Target, DLCodeProcedural_##Kind> { \
        DL_OBJECT(Target##_##Kind, FamilyParent)                                           \
    };

// A family class that adds nothing to its family parent.
#define DL_CODE_FAMILY_ALIAS(Target, Kind, FamilyParent) \
    class Target##_##Kind : public FamilyParent {        \
        DL_OBJECT(Target##_##Kind, FamilyParent)         \
    };

// The nineteen classes of a target's family.
#define DL_DECLARE_CODE_TARGET_VISITORS(Target)                                  \
    class Target;                                                                 \
    DL_CODE_FAMILY_VISITOR(Target, Graphic, DLCodeVisitor)                        \
    DL_CODE_FAMILY_VISITOR(Target, RectangularGraphic, Target##_Graphic)          \
    DL_CODE_FAMILY_VISITOR(Target, PathGraphic, Target##_RectangularGraphic)      \
    DL_CODE_FAMILY_VISITOR(Target, Group, Target##_RectangularGraphic)            \
    DL_CODE_FAMILY_VISITOR(Target, Frame, Target##_RectangularGraphic)            \
    DL_CODE_FAMILY_VISITOR(Target, Symbol, Target##_RectangularGraphic)           \
    DL_CODE_FAMILY_VISITOR(Target, RoundedRectangle, Target##_PathGraphic)        \
    DL_CODE_FAMILY_VISITOR(Target, Oval, Target##_PathGraphic)                    \
    DL_CODE_FAMILY_VISITOR(Target, Polygon, Target##_PathGraphic)                 \
    DL_CODE_FAMILY_VISITOR(Target, Bezier, Target##_PathGraphic)                  \
    DL_CODE_FAMILY_ALIAS(Target, Rectangle, Target##_RoundedRectangle)            \
    DL_CODE_FAMILY_ALIAS(Target, Star, Target##_Polygon)                          \
    DL_CODE_FAMILY_VISITOR(Target, Color, DLCodeVisitor)                          \
    DL_CODE_FAMILY_VISITOR(Target, Gradient, DLCodeVisitor)                       \
    DL_CODE_FAMILY_VISITOR(Target, Shadow, DLCodeVisitor)                         \
    DL_CODE_FAMILY_VISITOR(Target, Image, DLCodeVisitor)                          \
    DL_CODE_FAMILY_VISITOR(Target, Variable, DLCodeVisitor)                       \
    DL_CODE_FAMILY_VISITOR(Target, Font, DLCodeVisitor)                           \
    DL_CODE_FAMILY_VISITOR(Target, Library, DLCodeVisitor)                        \
    /* Registers the family's classes by name (the generator calls it). */      \
    void registerCodeVisitorsOf##Target();

// In one .cpp: registers one class of a family under its name, with its
// shared instance as what creating it by name answers. (DL_DEFINE_CLASS names
// a static after the line, so it cannot be repeated inside one macro.)
#define DL_DEFINE_CODE_FAMILY_CLASS(Class)                                                             \
    const ::platform::ClassInfo& Class::staticClassInfo()                                              \
    {                                                                                                  \
        static const ::platform::ClassInfo& info = ::platform::ClassRegistry::shared().defineClass(    \
            QStringLiteral(#Class), &Class::Superclass::staticClassInfo(),                             \
            [](::platform::ClassInfo& ci) { ci.setFactory(&dlSharedCodeVisitor<Class>); });            \
        return info;                                                                                   \
    }

#define DL_DEFINE_CODE_TARGET_VISITORS(Target)                \
    DL_DEFINE_CODE_FAMILY_CLASS(Target##_Graphic)             \
    DL_DEFINE_CODE_FAMILY_CLASS(Target##_RectangularGraphic)  \
    DL_DEFINE_CODE_FAMILY_CLASS(Target##_PathGraphic)         \
    DL_DEFINE_CODE_FAMILY_CLASS(Target##_Group)               \
    DL_DEFINE_CODE_FAMILY_CLASS(Target##_Frame)               \
    DL_DEFINE_CODE_FAMILY_CLASS(Target##_Symbol)              \
    DL_DEFINE_CODE_FAMILY_CLASS(Target##_RoundedRectangle)    \
    DL_DEFINE_CODE_FAMILY_CLASS(Target##_Oval)                \
    DL_DEFINE_CODE_FAMILY_CLASS(Target##_Polygon)             \
    DL_DEFINE_CODE_FAMILY_CLASS(Target##_Bezier)              \
    DL_DEFINE_CODE_FAMILY_CLASS(Target##_Rectangle)           \
    DL_DEFINE_CODE_FAMILY_CLASS(Target##_Star)                \
    DL_DEFINE_CODE_FAMILY_CLASS(Target##_Color)               \
    DL_DEFINE_CODE_FAMILY_CLASS(Target##_Gradient)            \
    DL_DEFINE_CODE_FAMILY_CLASS(Target##_Shadow)              \
    DL_DEFINE_CODE_FAMILY_CLASS(Target##_Image)               \
    DL_DEFINE_CODE_FAMILY_CLASS(Target##_Variable)            \
    DL_DEFINE_CODE_FAMILY_CLASS(Target##_Font)                \
    DL_DEFINE_CODE_FAMILY_CLASS(Target##_Library)             \
    void registerCodeVisitorsOf##Target()                     \
    {                                                         \
        registerProceduralCodeVisitors();                     \
        Target##_Graphic::staticClassInfo();                  \
        Target##_RectangularGraphic::staticClassInfo();       \
        Target##_PathGraphic::staticClassInfo();              \
        Target##_Group::staticClassInfo();                    \
        Target##_Frame::staticClassInfo();                    \
        Target##_Symbol::staticClassInfo();                   \
        Target##_RoundedRectangle::staticClassInfo();         \
        Target##_Oval::staticClassInfo();                     \
        Target##_Polygon::staticClassInfo();                  \
        Target##_Bezier::staticClassInfo();                   \
        Target##_Rectangle::staticClassInfo();                \
        Target##_Star::staticClassInfo();                     \
        Target##_Color::staticClassInfo();                    \
        Target##_Gradient::staticClassInfo();                 \
        Target##_Shadow::staticClassInfo();                   \
        Target##_Image::staticClassInfo();                    \
        Target##_Variable::staticClassInfo();                 \
        Target##_Font::staticClassInfo();                     \
        Target##_Library::staticClassInfo();                  \
    }
