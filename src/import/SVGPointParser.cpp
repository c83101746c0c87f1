/*
 * Builds a path by reading numbers two at a time through SVGScanner; addPoint tells a move from a
 * line by whether the path is still empty.
 */
#include "import/SVGPointParser.h"

#include "import/SVGScanner.h"

std::optional<platform::BezierPath> SVGPointParser::parseString(QStringView text)
{
    SVGScanner scanner(text, u", \t\n\r");
    platform::BezierPath path;
    double x = 0;
    double y = 0;
    // x is read before y: "1,2 3,4 5" gives a move and one line.
    while (scanner.scanDouble(&x) && scanner.scanDouble(&y))
        addPoint({x, y}, path);
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

void SVGPointParser::addPoint(platform::Point point, platform::BezierPath& path)
{
    if (path.isEmpty())
        path.moveToPoint(point);
    else
        path.lineToPoint(point);
}
