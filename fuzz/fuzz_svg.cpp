// SVG values and files. The first byte picks the reader, the rest is its
// text: 0 colour, 1 length, 2 viewBox, 3 points, 4 transform list, 5 font
// family, 6 path data, 7 style sheet, 8 inline style; any other value reads
// the rest as a whole SVG file.
#include "FuzzSupport.h"

#include "import/DLImportLimits.h"
#include "import/SVGAttributes.h"
#include "import/SVGCSSStyleParser.h"
#include "import/SVGColorParser.h"
#include "import/SVGCoordinateParser.h"
#include "import/SVGFontNameParser.h"
#include "import/SVGImporter.h"
#include "import/SVGPathParser.h"
#include "import/SVGPointParser.h"
#include "import/SVGTransformParser.h"
#include "platform/ArchivedObjects.h"

#include <QDir>
#include <QFile>

#include <cmath>
#include <cstdlib>

namespace {

void requireFinite(double value)
{
    if (!std::isfinite(value))
        std::abort();
}

void requireFinite(const platform::BezierPath& path)
{
    for (const auto& element : path.elements())
        for (const auto& p : element.points) {
            requireFinite(p.x);
            requireFinite(p.y);
        }
}

void requireFinite(const platform::AffineTransform& t)
{
    if (!t.isFinite())
        std::abort();
}

// Every entry of an object list is finite and the group markers pair up.
void requireSoundList(const platform::ValueArray& list)
{
    if (!SVGImporter::checkObjects(list))
        std::abort();
    for (const platform::Value& entry : list) {
        const platform::ValueDictionary& object = entry.toDictionary();
        for (const char* key : {"x", "y", "width", "height", "cornerRadius", "fontSize", "strokeWidth",
                                "stroke-miterlimit", "opacity", "startX", "startY", "endX", "endY", "centerX",
                                "centerY", "focusX", "focusY", "radius"})
            requireFinite(object.value(QString::fromLatin1(key)).toDouble());
        if (const auto path = object.value(QStringLiteral("bezierPath")).objectAs<platform::BezierPathObject>())
            requireFinite(path->bezierPath());
        if (const auto transform = object.value(QStringLiteral("transform")).objectAs<SVGTransformObject>())
            requireFinite(transform->transform());
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // Bounds on the graphics and path segments an import makes and on the
    // nesting it follows, small enough that a file multiplying its elements
    // by references or nesting past the bound (among the seeds) ends within
    // a second or two under the sanitizers: the bounds themselves are what
    // is tried, not their size.
    DLImportLimits limits = DLImportLimits::current();
    limits.maximumGraphicCount = 1000;
    limits.maximumPathSegments = 20000;
    limits.maximumXMLDepth = 64;
    DLImportLimits::setCurrent(limits);
    fuzzsupport::initialize(argc, argv, [](const fuzzsupport::SeedWriter& write) {
        const std::pair<char, const char*> values[] = {
            {0, "#ABC"},
            {0, "rgba(255, 0, 0, 0.5)"},
            {0, "rgb(10%,20%,30%)"},
            {0, " cornflowerblue "},
            {1, "12.5px"},
            {1, "150%"},
            {2, "0 0 100 50"},
            {2, "0,0,100,50"},
            {3, "10,20 30,40 50"},
            {4, "translate(10,20) scale(2)"},
            {4, "rotate(45 10 10) skewX(30) matrix(1 0 0 1 5 6)"},
            {5, "'Missing Font', serif"},
            {6, "M 0 0 H 10 V 10 h -5 v -5 Z"},
            {6, "M 0 0 Q 10 0 10 10 T 20 20 S 30 30 40 40"},
            {6, "M 0 0 A 5 5 0 0 1 20 0 a 10 20 30 1 0 5 5"},
            {6, "M1.5.5l10-5e1z"},
            {7, ".st0{fill:#FF0000;stroke:none} rect, circle { fill: red } g > rect { fill: red }"},
            {8, "fill:url(#Grad1); stroke : Blue ; font: 12px Arial"},
        };
        bool ok = true;
        int n = 0;
        for (const auto& [reader, text] : values)
            ok = write(QStringLiteral("value%1").arg(++n), QByteArray(1, reader) + QByteArray(text)) && ok;
        // Whole files: the hand-written fixtures, the import ones too, and
        // the crafted hostile ones (references that multiply elements,
        // nesting past the reader's depth).
        for (const QString& folder :
             {QStringLiteral("/svg"), QStringLiteral("/svg/import"), QStringLiteral("/svg/hostile")}) {
            const QDir fixtures(fuzzsupport::fixturesPath() + folder);
            const QString prefix = folder == QStringLiteral("/svg") ? QString() : folder.mid(5) + QStringLiteral("-");
            for (const QString& name : fixtures.entryList({QStringLiteral("*.svg")}, QDir::Files)) {
                QFile file(fixtures.filePath(name));
                if (file.open(QIODevice::ReadOnly))
                    ok = write(QStringLiteral("file-") + prefix + name, QByteArray(1, char(0x40)) + file.readAll())
                         && ok;
            }
        }
        return ok;
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray rest = fuzzsupport::bytes(data + 1, size - 1);
    const QString text = QString::fromUtf8(rest);
    switch (data[0]) {
    case 0:
        SVGColorParser::parseString(text);
        break;
    case 1:
        requireFinite(SVGCoordinateParser::parseString(text));
        requireFinite(SVGCoordinateParser::parseStringResultInPercentFor(text, 200));
        break;
    case 2: {
        SVGAttributes attributes;
        attributes.insert(QStringLiteral("viewbox"), text);
        attributes.insert(QStringLiteral("preserveaspectratio"), QStringLiteral("xMidYMid slice"));
        if (const auto t = SVGCoordinateParser::parseViewBoxForAttributes(attributes, 400, 200))
            requireFinite(*t);
        break;
    }
    case 3:
        if (const auto path = SVGPointParser::parseString(text))
            requireFinite(*path);
        break;
    case 4:
        requireFinite(SVGTransformParser::parseString(text));
        break;
    case 5:
        SVGFontNameParser::parseFontFromFamily(text);
        break;
    case 6: {
        static SVGPathParser parser;
        if (const auto* path = parser.parseString(text))
            requireFinite(*path);
        break;
    }
    case 7:
        SVGCSSStyleParser::parseCSS(text);
        break;
    case 8:
        SVGCSSStyleParser::parseInlineCSS(text);
        break;
    default: {
        SVGImporter reader;
        if (const auto list = reader.parseXMLData(rest)) {
            requireSoundList(*list);
            // The plain preview of the same list, at a small pixel bound so
            // a huge declared size costs nothing here.
            DLImportLimits limits = DLImportLimits::current();
            const DLImportLimits kept = limits;
            limits.maximumPixelCount = 1 << 20;
            DLImportLimits::setCurrent(limits);
            reader.createImageFrom(*list);
            DLImportLimits::setCurrent(kept);
        }
        requireFinite(reader.svgSize().width);
        requireFinite(reader.svgSize().height);
        // The same bytes imported into a document: graphics, groups, clips
        // and library items built from whatever the reader made of them.
        fuzzsupport::runImporterOverBytes(rest, QStringLiteral("public.svg-image"));
        break;
    }
    }
    return 0;
}
