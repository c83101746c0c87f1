// Paths: Android. Path statements as calls on android.graphics Path
// objects and clips on the canvas. The rules are in PathsAndroid.rules; the
// handler that chooses how a rectangle is added to a path is here.
#include "rulegraft/modules/DGRuleFile.h"
#include "rulegraft/modules/android_graphics/DGAndroidGraphics.h"

#include "rulegraft/core/DGContainers.h"
#include "rulegraft/core/DGPattern.h"
#include "rulegraft/core/DGRule.h"

#include <cmath>

namespace {

DGTreeRef pathNode(QStringView type, std::initializer_list<DGNodeEntry> entries = {})
{
    return DGNode::createWithChildren(type, entries);
}

DGTreeRef bound(const char* name) { return DGPattern::bindingNamed(QString::fromLatin1(name)); }

// A number leaf on a whole value: NaN and infinities fail, as does 2.5.
bool isIntegralNumber(const DGTree* tree)
{
    const DGNumber* number = tree ? tree->asNumber() : nullptr;
    if (!number)
        return false;
    const double value = number->value();
    return std::floor(value) == value;
}

// A literal rectangle on whole numbers: addRect can take the rectangle
// variable as it is.
bool isIntegralRectangle(const DGTree* expression)
{
    const DGNode* node = expression ? expression->asNode(u"Rectangle") : nullptr;
    if (!node)
        return false;
    for (const char* key : {"x", "y", "width", "height"})
        if (!isIntegralNumber(node->child(DGKey(key))))
            return false;
    return true;
}

// PathAddRect: one addRect in the clockwise direction for a literal
// rectangle on whole numbers; any other rectangle is traced from its
// top-left corner to the right and closed. Both read the rectangle from
// its variable, never from the expression.
DGTreeRef pathAddRect(const DGTree*, DGRuleBindingsPtr& bindings)
{
    const DGTree* expression = bindings ? bindings->value(u"rectangleExpression") : nullptr;
    const DGTreeRef path = bound("path");
    const DGTreeRef rectangle = bound("rectangleIdentifier");
    if (isIntegralRectangle(expression)) {
        const DGTreeRef direction = pathNode(u"EnumValue", {{u"type", pathNode(u"TypePath")},
                                                            {u"enum", DGString::createWithString(QStringLiteral("Direction"))},
                                                            {u"case", DGString::createWithString(QStringLiteral("CW"))}});
        return pathNode(u"Statement", {{u"content", pathNode(u"CallMethod", {{u"receiver", path},
                                                                             {u"name", DGString::createWithString(QStringLiteral("addRect"))},
                                                                             {u"arguments", DGSequence::createWithChildren({rectangle, direction})}})}});
    }
    const auto left = [&] { return pathNode(u"AccessRectangleX", {{u"expression", rectangle}}); };
    const auto top = [&] { return pathNode(u"AccessRectangleY", {{u"expression", rectangle}}); };
    const auto right = [&] { return pathNode(u"RectangleMaxX", {{u"rectangle", rectangle}}); };
    const auto bottom = [&] { return pathNode(u"RectangleMaxY", {{u"rectangle", rectangle}}); };
    const auto point = [](DGTreeRef x, DGTreeRef y) { return pathNode(u"Point", {{u"x", std::move(x)}, {u"y", std::move(y)}}); };
    return DGSequence::createWithChildren({
        pathNode(u"PathMoveTo", {{u"path", path}, {u"point", point(left(), top())}}),
        pathNode(u"PathAddLineTo", {{u"path", path}, {u"point", point(right(), top())}}),
        pathNode(u"PathAddLineTo", {{u"path", path}, {u"point", point(right(), bottom())}}),
        pathNode(u"PathAddLineTo", {{u"path", path}, {u"point", point(left(), bottom())}}),
        pathNode(u"PathClosePath", {{u"path", path}}),
    });
}

} // namespace

class DGModule_Paths_Android : public DGRuleFileModule {
public:
    DGModule_Paths_Android() : DGRuleFileModule(QStringLiteral("android_graphics/PathsAndroid.rules")) {}
    QString name() const override { return QStringLiteral("Paths: Android"); }
    bool shouldLoad() const override { return DGAndroidGraphicsShouldLoad(configuration()); }

protected:
    DGRuleFile::Code code() const override { return {{{QStringLiteral("pathAddRect"), &pathAddRect}}, {}}; }
};

DG_MODULE(DGModule_Paths_Android)
