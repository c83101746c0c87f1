#pragma once
// CSS font-family lists: the first generic family or installed family or
// face (by PostScript name) in the list; "Helvetica" when none is usable.

#include <QString>
#include <QStringView>

class SVGFontNameParser {
public:
    static QString parseFontFromFamily(QStringView text);
};
