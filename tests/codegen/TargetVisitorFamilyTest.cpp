// The visitor families of the drawing-API targets: their classes mirror the
// model's hierarchy, a target's specialisation of a kind holds for the kinds
// below it, an explicit forward answers as the procedural visitor of the
// object's own kind, and everything else is the procedural visitor's answer.

#include "codegen/targets/DLCodeObjectiveCVisitors.h"
#include "codegen/targets/DLCodeSwiftVisitors.h"
#include "platform/ClassRegistry.h"

#include <gtest/gtest.h>

// A test family: its path graphics name one more suffix, except ovals,
// which forward to the procedural oval visitor.
class DLFamilyProbe;

template <class Base>
class DLCodePathGraphicLayer<DLFamilyProbe, Base> : public DLCodeRectangularGraphicLayer<DLFamilyProbe, Base> {
public:
    QSet<QString> allIdentifierSuffixes() const override { return {QStringLiteral("Probe")}; }
};

template <class Base>
class DLCodeOvalLayer<DLFamilyProbe, Base> : public DLCodePathGraphicLayer<DLFamilyProbe, Base> {
public:
    QSet<QString> allIdentifierSuffixes() const override { return DLCodeProcedural_Oval::allIdentifierSuffixes(); }
};

DL_DECLARE_CODE_TARGET_VISITORS(DLFamilyProbe)
DL_DEFINE_CODE_TARGET_VISITORS(DLFamilyProbe)

namespace {

QString sorted(const QSet<QString>& set)
{
    QStringList list(set.begin(), set.end());
    list.sort();
    return list.join(QLatin1Char(' '));
}

QString suffixesOf(const QString& visitorClass)
{
    const auto visitor = std::dynamic_pointer_cast<DLCodeVisitor>(
        platform::ClassRegistry::shared().createInstance(visitorClass));
    return visitor ? sorted(visitor->allIdentifierSuffixes()) : QStringLiteral("none");
}

TEST(TargetVisitorFamily, EveryFamilyMirrorsTheModel)
{
    registerCodeVisitorsOfDLCodeOSXObjectiveC();
    registerCodeVisitorsOfDLCodeIOSObjectiveC();
    registerCodeVisitorsOfDLCodeOSXSwift();
    registerCodeVisitorsOfDLCodeIOSSwift();
    const struct {
        const char* kind;
        const char* parent;
    } hierarchy[] = {
        {"RectangularGraphic", "Graphic"}, {"PathGraphic", "RectangularGraphic"}, {"Group", "RectangularGraphic"},
        {"Frame", "RectangularGraphic"},  {"Symbol", "RectangularGraphic"},      {"RoundedRectangle", "PathGraphic"},
        {"Oval", "PathGraphic"},          {"Polygon", "PathGraphic"},            {"Bezier", "PathGraphic"},
        {"Rectangle", "RoundedRectangle"}, {"Star", "Polygon"},
    };
    auto& registry = platform::ClassRegistry::shared();
    for (const char* target : {"DLCodeOSXObjectiveC", "DLCodeIOSObjectiveC", "DLCodeOSXSwift", "DLCodeIOSSwift"}) {
        const QString prefix = QLatin1String(target) + QLatin1Char('_');
        for (const auto& h : hierarchy) {
            const auto* info = registry.classNamed(prefix + QLatin1String(h.kind));
            ASSERT_TRUE(info) << target << " " << h.kind;
            ASSERT_TRUE(info->superclass()) << target << " " << h.kind;
            EXPECT_EQ(info->superclass()->name(), prefix + QLatin1String(h.parent)) << target << " " << h.kind;
        }
        // The roots and the library kinds stand on their own, and every
        // class answers one shared, stateless instance.
        for (const char* kind : {"Graphic", "Color", "Gradient", "Shadow", "Image", "Variable", "Font", "Library"}) {
            const auto* info = registry.classNamed(prefix + QLatin1String(kind));
            ASSERT_TRUE(info) << target << " " << kind;
            EXPECT_EQ(info->superclass()->name(), QStringLiteral("DLCodeVisitor")) << target << " " << kind;
            EXPECT_EQ(info->createInstance(), info->createInstance()) << target << " " << kind;
        }
        // What no layer specialises is the procedural visitor's answer.
        EXPECT_EQ(suffixesOf(prefix + "Rectangle"), QStringLiteral("InnerRect Rect")) << target;
        EXPECT_EQ(suffixesOf(prefix + "Oval"), QStringLiteral("Rect Transform")) << target;
        EXPECT_EQ(suffixesOf(prefix + "Frame"), QStringLiteral("Rect")) << target;
        EXPECT_EQ(suffixesOf(prefix + "Gradient"), QStringLiteral("Colors Locations")) << target;
        EXPECT_EQ(suffixesOf(prefix + "Shadow"), QStringLiteral("BlurRadius Offset WithOffset")) << target;
        EXPECT_EQ(suffixesOf(prefix + "Image"), QString()) << target;
        EXPECT_EQ(suffixesOf(prefix + "Graphic"), QString()) << target;
    }
}

TEST(TargetVisitorFamily, ASpecialisationReachesTheKindsBelowIt)
{
    registerCodeVisitorsOfDLFamilyProbe();
    const struct {
        const char* kind;
        const char* suffixes;
    } cases[] = {
        {"PathGraphic", "Probe"},
        {"Polygon", "Probe"},
        {"Star", "Probe"},
        {"Bezier", "Probe"},
        // No layer of their own: the path-graphic specialisation is nearer
        // than the procedural rounded-rectangle set.
        {"RoundedRectangle", "Probe"},
        {"Rectangle", "Probe"},
        // The oval forwards explicitly to its own procedural visitor.
        {"Oval", "Rect Transform"},
        // Above and beside the path graphics nothing changes.
        {"RectangularGraphic", "Rect"},
        {"Group", ""},  // the procedural group declares none
        {"Color", "HSBA RGBA"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(suffixesOf(QStringLiteral("DLFamilyProbe_") + QLatin1String(c.kind)), QLatin1String(c.suffixes))
            << c.kind;
}

} // namespace
