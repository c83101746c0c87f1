// Java: Types: every type node's Java name, typed identifiers (a pointer
// type with the configuration's separator), casts, generic, enum, static
// and array types, array element accesses and what composing hands on to
// other modules.
#include "rulegraft/modules/ModuleRun.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// A null tree gives "(none)", so a failure message can still be built when composing returned
// nothing.
std::string javaTypesText(const DGTree* tree) { return tree ? tree->description().toStdString() : std::string("(none)"); }

// Reads both strings as rule notation, composes the first through the given run and compares the
// two as trees. Nothing is printed on the way, so a wrong nesting fails even where the final text
// would read the same.
void expectComposed(const ModuleRun& run, const char* input, const char* composed)
{
    const DGTreeRef tree = run.compose(ruleTree(QString::fromUtf8(input)));
    EXPECT_TRUE(DGTree::equal(tree, ruleTree(QString::fromUtf8(composed)))) << input << "\ngave: " << javaTypesText(tree);
}

// Crosses three modules with three targets, nine checks in all. The same filter must hold for each
// module: present for 256, absent for 512 and 1.
TEST(DGModuleJavaTypes, JavaModulesLoadForJavaOnly)
{
    const struct {
        const char* className;
        const char* name;
    } modules[] = {{"DGModule_Java", "Java"}, {"DGModule_Java_Types", "Java: Types"}, {"DGModule_Java_Literals", "Java: Literals"}};
    for (const auto& m : modules) {
        // The first pair spells out its type because the element type of the braced list is
        // deduced from it; the shorter braces after it are then converted to that type.
        for (const auto& [target, loads] : {std::pair<std::uint64_t, bool>{256, true}, {512, false}, {1, false}}) {
            // Declared inside the loop, so a module found for one target cannot carry over to the
            // next and hide that it is missing there.
            DGModulePtr found;
            for (const DGModulePtr& module : DGModule::modulesForConfiguration(DGConfiguration::configurationForTarget(target))) {
                if (module->className() == QString::fromUtf8(m.className))
                    found = module;
            }
            EXPECT_EQ(bool(found), loads) << m.className << " " << target;
            // The name is read only when a module was found, since for 512 and 1 the pointer is
            // expected to be null.
            if (found)
                EXPECT_EQ(found->name().toStdString(), std::string(m.name));
        }
    }
}

// Each row is printed twice, as a bare type and as the type of an identifier. TypeNumber must give
// "float" alone and "float x" with the identifier, so both the name and the single space after it
// are checked.
TEST(DGModuleJavaTypes, EveryTypeHasItsJavaName)
{
    // Each as a declared name, the form the declarations print.
    const struct {
        // The node's class name without braces; the loop adds them, turning TypePaint into
        // TypePaint{}.
        const char* type;
        // Names may repeat: TypePoint and TypeSize both print PointF, TypeInteger and TypeColor
        // both print int. The table therefore maps only from node to name and cannot be read
        // backwards.
        const char* name;
    } types[] = {
        {"TypeNone", "void"}, {"TypeBoolean", "boolean"}, {"TypeNumber", "float"}, {"TypeInteger", "int"},
        {"TypePoint", "PointF"}, {"TypeSize", "PointF"}, {"TypeRectangle", "RectF"}, {"TypeObject", "Object"},
        {"TypeString", "String"}, {"TypeFont", "Typeface"}, {"TypePath", "Path"}, {"TypeColor", "int"},
        {"TypeAndroidColor", "Color"}, {"TypeDrawlumeColor", "DrawlumeColor"}, {"TypeDrawlumeBitmap", "DrawlumeBitmap"},
        {"TypeGradient", "DrawlumeGradient"}, {"TypeLinearGradient", "LinearGradient"}, {"TypeRadialGradient", "RadialGradient"},
        {"TypeDrawlumeLinearGradient", "DrawlumeLinearGradient"}, {"TypeDrawlumeRadialGradient", "DrawlumeRadialGradient"},
        {"TypeShader", "Shader"}, {"TypeShadow", "DrawlumeShadow"}, {"TypeImage", "Bitmap"}, {"TypeBitmapFactory", "BitmapFactory"},
        {"TypeBitmapShader", "BitmapShader"}, {"TypeBlendMode", "PorterDuffXfermode"}, {"TypePorterDuff", "PorterDuff"},
        {"TypeBlur", "BlurMaskFilter"}, {"TypeDrawingContext", "Canvas"}, {"TypePaint", "Paint"}, {"TypeTransform2D", "Matrix"},
        {"TypeDashPathEffect", "DashPathEffect"}, {"TypeDrawlumeDashPathEffect", "DrawlumeDashPathEffect"},
        {"TypeContext", "Context"}, {"TypeTextPaint", "TextPaint"}, {"TypeLayout", "Layout"}, {"TypeStaticLayout", "StaticLayout"},
        {"TypeDrawlumeStaticLayout", "DrawlumeStaticLayout"}, {"TypeCharSequence", "CharSequence"}, {"TypeStack", "Stack"},
        {"TypeResources", "Resources"}, {"TypeArrays", "Arrays"}, {"TypeWeakReference", "WeakReference"},
    };
    // One run serves all rows, so the modules are set up once.
    const ModuleRun run = javaModulesRun();
    for (const auto& t : types) {
        const QString type = QString::fromUtf8(t.type);
        EXPECT_EQ(run.print(ruleTree(type + QStringLiteral("{}"))).toStdString(), std::string(t.name)) << t.type;
        // The %1 marker takes the class name in front of the literal braces, which gives
        // TypedIdentifier{type: TypeNumber{}, identifier: "x"} for TypeNumber.
        EXPECT_EQ(run.print(ruleTree(QStringLiteral("TypedIdentifier{type: %1{}, identifier: \"x\"}").arg(type))).toStdString(),
                  std::string(t.name) + " x")
            << t.type;
    }
}

// Separates the leaves that take a suffix from the trees that take a cast. The number leaf 2
// becomes "2f" without a cast, while a string, a boolean or a call gets "(float) " in front. Text
// in a string leaf is printed as it stands, so "a + b" cast to int gives "(int) a + b", where Java
// applies the cast to a alone.
TEST(DGModuleJavaTypes, CastsAndComposedTypes)
{
    // Each row holds a label for the failure message, the input in rule notation and the complete
    // expected text.
    expectPrinted(javaModulesRun(), {
        {"a typed identifier", R"x(TypedIdentifier{type: TypeNumber{}, identifier: "x"})x", "float x"},
        {"a number needs no cast, only its suffix", "CastToNumber{expression: 2}", "2f"},
        {"a name is cast", R"x(CastToNumber{expression: "a"})x", "(float) a"},
        {"so is a boolean leaf", "CastToNumber{expression: true}", "(float) true"},
        {"and any other tree", R"x(CastToNumber{expression: CallMethod{receiver: "r", name: "width"}})x", "(float) r.width()"},
        {"an integer is a number leaf once printed", "CastToNumber{expression: Integer{value: 3}}", "3"},
        {"a cast of the null leaf keeps the cast", "Cast{expression: NULL, type: TypeString{}}", "(String) null"},
        {"a cast does not add parentheses", R"x(Cast{expression: "a + b", type: TypeInteger{}})x", "(int) a + b"},
        {"an array type", "ArrayType{type: TypeNumber{}}", "float[]"},
        {"with a count", "ArrayType{type: TypeNumber{}, count: Integer{value: 4}}", "float[4]"},
        {"an element at an integer index", R"x(AccessIndexedTuple{identifier: "a", integerIndex: 2})x", "a[2]"},
        {"the integer index loses its fraction", R"x(AccessIndexedTuple{identifier: "a", integerIndex: 2.0})x", "a[2]"},
        {"an element at any index", R"x(AccessIndexedTuple{identifier: "a", index: "i + 1"})x", "a[i + 1]"},
        {"the matrix stack", "TypeMatrixStack{}", "Stack<Matrix>"},
        {"declared", R"x(TypedIdentifier{type: TypeMatrixStack{}, identifier: "s"})x", "Stack<Matrix> s"},
        {"a generic type", "GenericType{type: TypeWeakReference{}, subtype: TypeContext{}}", "WeakReference<Context>"},
        {"an enum type", R"x(EnumType{namespace: TypeLayout{}, name: "Alignment"})x", "Layout.Alignment"},
        {"a static type", "StaticType{type: TypePaint{}}", "static Paint"},
        {"an array of arrays", "ArrayType{type: ArrayType{type: TypeColor{}}}", "int[][]"},
    });
}

// Looks at the tree after composing instead of the text, because these nodes become other nodes
// that further rules have to print.
TEST(DGModuleJavaTypes, ComposingHandsOn)
{
    const ModuleRun run = javaModulesRun();
    expectComposed(run, R"x(AccessClass{object: "p"})x", R"x(AccessProperty{receiver: "p", property: "class"})x");
    expectComposed(run, R"x(TypeClosure{type: TypeNone{}, identifier: "f", arguments: [TypeNumber{}]})x",
                   R"x([[[TypeNone{}, " "], ClosureIdentifier{identifier: "f"}], TypeList{types: [TypeNumber{}]}])x");
    // Identifier and arguments are both optional: without them the empty ClosureIdentifier and
    // TypeList nodes are still there, so the composed shape stays the same.
    expectComposed(run, "TypeClosure{type: TypeNone{}}", R"x([[[TypeNone{}, " "], ClosureIdentifier{}], TypeList{}])x");
    // A type without a row stays for another module.
    const DGTreeRef unknown = ruleTree(QStringLiteral("TypeUnknown{}"));
    // Both phases run here, and neither may change or drop a node that has no entry.
    EXPECT_TRUE(DGTree::equal(run.composeAndUnparse(unknown), unknown));
}

// Runs the same two trees under both settings and expects only the pointer's separator to differ.
TEST(DGModuleJavaTypes, PointerTypesTakeTheConfigurationsSeparator)
{
    // A pointer type matches both prefix rules; it takes its own separator,
    // read when the map is built.
    for (const bool compact : {false, true}) {
        const DGConfigurationPtr configuration = javaTestConfiguration();
        // Must be set before the run is created, since the separator is read while the run's
        // modules build their maps.
        configuration->setPrefersCompactTypes(compact);
        const ModuleRun run = javaModulesRun(configuration);
        // Turned to the opposite value on purpose before composing. With compact true the
        // configuration now says false, yet the separator must still be " "; a separator read
        // during composing would be "" and fail the next check.
        configuration->setPrefersCompactTypes(!compact);
        expectComposed(run, R"x(TypedIdentifier{type: Pointer{type: TypeObject{}}, identifier: "p"})x",
                       compact ? R"x([[Pointer{type: TypeObject{}}, " "], "p"])x" : R"x([[Pointer{type: TypeObject{}}, ""], "p"])x");
        // A type that is no pointer keeps its single space under either setting.
        expectComposed(run, R"x(TypedIdentifier{type: TypeObject{}, identifier: "p"})x", R"x([[TypeObject{}, " "], "p"])x");
    }
}

} // namespace
