#pragma once
// Debug descriptions of the portable model: an indented tree of labelled
// values, one per line,
//
//     <QBItem: 0x…>
//      ├╴Name: “Brand”
//      ├╴Value: R:100%, G:0%, B:0%, A:100% (0x…)
//      └╴Type: 228
//
// Continuation lines of a child carry " │ " while siblings follow, three
// blanks after the last child. For logs only: the addresses in it identify
// nothing.

#include "platform/Value.h"

#include <QString>

namespace platform {
class Object;
}

class QBDescription {
public:
    QBDescription() = default;
    explicit QBDescription(QString text) : m_string(std::move(text)) {}
    // "<ClassName: 0x…>".
    static QBDescription descriptionOf(const platform::Object& object);

    const QString& string() const { return m_string; }

    void appendLabel(const QString& label, const QBDescription& child, bool last = false);
    // The value's own description (quillboxDescription of the value).
    void appendLabel(const QString& label, const platform::Value& value, bool last = false);

private:
    QString m_string;
};

// Strings in curly quotation marks, arrays as "n objects" with one child per
// element, data of 20 bytes or more as a byte count, the booleans as "Yes"
// and "No", portable objects as their trees, none as "(null)".
QBDescription QBQuillboxDescription(const platform::Value& value);
// "n object" or "n objects" with one child per element labelled by its index.
QBDescription QBQuillboxArrayDescription(const platform::ValueArray& elements);
// "P{1.5, 2}"-style numbers (%g) and "50%"-style percentages (%.f of v·100).
QString QBFormatG(double value);
QString QBPercent(double fraction);
