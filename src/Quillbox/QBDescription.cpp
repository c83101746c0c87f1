/*
 * Turns values into text for logs, building trees out of nested descriptions.
 * QBQuillboxDescription chooses the form by the value's type; arrays go on to
 * QBQuillboxArrayDescription, whose appendLabel calls lead back to it for each element. Each level
 * indents only the text its child has already finished, so deeper levels gather their prefixes one
 * step at a time as the calls return.
 */
#include "Quillbox/QBDescription.h"

#include "Quillbox/QBObject.h"

#include "platform/KeyedArchiver.h"
#include "platform/NumberFormat.h"
#include "platform/Object.h"

#include <QStringList>

#include <cmath>

using platform::Value;

namespace {

QString address(const void* p) { return QString::asprintf("%p", p); }

// The decimal byte-count text: "512 bytes", "20 KB", "1.5 MB", "2.25 GB".
QString byteCountText(qint64 bytes)
{
    if (bytes < 1000)
        return QStringLiteral("%1 bytes").arg(bytes);
    // Units are powers of 1000, not 1024: 20480 bytes give "20 KB".
    if (bytes < 1000 * 1000)
        return platform::formatNumber(std::round(double(bytes) / 1e3), 12) + QStringLiteral(" KB");
    // Rounds to tenths by dividing in two steps: 1540000 bytes become 15.4, then 15, then "1.5
    // MB".
    if (bytes < 1000LL * 1000 * 1000)
        return platform::formatNumber(std::round(double(bytes) / 1e5) / 10, 12) + QStringLiteral(" MB");
    return platform::formatNumber(std::round(double(bytes) / 1e7) / 100, 12) + QStringLiteral(" GB");
}

// The platform's plain form of data: hex in groups of four bytes.
QString plainData(const QByteArray& data)
{
    QString hex;
    for (qsizetype i = 0; i < data.size(); ++i) {
        if (i > 0 && i % 4 == 0)
            hex += u' ';
        // The cast to an unsigned byte stops sign extension, which would print 0xff as "ffffffff"
        // where char is signed.
        hex += QString::asprintf("%02x", unsigned(uint8_t(data[i])));
    }
    return u'<' + hex + u'>';
}

} // namespace

QString QBFormatG(double value) { return platform::formatG(value); }
// Rounds to whole percents and does not clamp: 0.256 gives "26%" and 1.5 gives "150%".
QString QBPercent(double fraction) { return platform::formatFixed(fraction * 100, 0) + u'%'; }

QBDescription QBDescription::descriptionOf(const platform::Object& object)
{
    return QBDescription(QStringLiteral("<%1: %2>").arg(object.className(), address(&object)));
}

void QBDescription::appendLabel(const QString& label, const QBDescription& child, bool last)
{
    // The first line follows the label directly, so the loop stops before index 0 and prefixes
    // only the lines after it.
    QStringList lines = child.string().split(u'\n');
    const QString prefix = last ? QStringLiteral("   ") : QStringLiteral(" │ ");
    for (qsizetype i = lines.size() - 1; i > 0; --i)
        lines[i].prepend(prefix);
    QString text = lines.join(u'\n');
    if (text.isEmpty())
        text = QStringLiteral("(empty)");
    // The line break comes first because the parent's own text is already in m_string. Callers
    // must pass last for the final child only, since it picks both the corner and the blank
    // prefix.
    m_string += QStringLiteral("\n %1╴%2: %3").arg(last ? QStringLiteral("└") : QStringLiteral("├"), label, text);
}

void QBDescription::appendLabel(const QString& label, const Value& value, bool last)
{
    appendLabel(label, QBQuillboxDescription(value), last);
}

QBDescription QBQuillboxArrayDescription(const platform::ValueArray& elements)
{
    QBDescription d(QStringLiteral("%1 object%2").arg(elements.size()).arg(elements.size() == 1 ? "" : "s"));
    // An empty array gives "0 objects" with no children, as the loop never runs.
    for (size_t i = 0; i < elements.size(); ++i)
        d.appendLabel(QString::number(i), elements[i], i + 1 == elements.size());
    return d;
}

QBDescription QBQuillboxDescription(const Value& value)
{
    switch (value.type()) {
    case Value::Type::Null: return QBDescription(QStringLiteral("(null)"));
    case Value::Type::String: return QBDescription(QStringLiteral("“%1”").arg(value.toString()));
    case Value::Type::Array: return QBQuillboxArrayDescription(value.toArray());
    case Value::Type::Data: {
        const QByteArray data = value.toData();
        // 19 bytes are still written out as hex, while 20 become "20 bytes". Five bytes 01 to 05
        // give "<01020304 05>".
        return QBDescription(data.size() > 19 ? byteCountText(data.size()) : plainData(data));
    }
    case Value::Type::Bool: return QBDescription(value.toBool() ? QStringLiteral("Yes") : QStringLiteral("No"));
    case Value::Type::Integer: return QBDescription(QString::number(value.toInteger()));
    case Value::Type::Real: return QBDescription(platform::formatRoundTrip(value.toDouble()));
    case Value::Type::Point: return QBDescription(platform::KeyedUnarchiver::stringFromPoint(value.toPoint()));
    case Value::Type::Size: return QBDescription(platform::KeyedUnarchiver::stringFromSize(value.toSize()));
    case Value::Type::Rect: return QBDescription(platform::KeyedUnarchiver::stringFromRect(value.toRect()));
    case Value::Type::Dictionary: {
        QStringList entries;
        // Entries are joined on one line without labels, so a value that is itself a tree brings
        // its line breaks along unindented.
        for (const auto& [k, v] : value.toDictionary().entries())
            entries << QBQuillboxDescription(k).string() + QStringLiteral(" = ") + QBQuillboxDescription(v).string();
        return QBDescription(u'{' + entries.join(QStringLiteral("; ")) + u'}');
    }
    case Value::Type::Object: {
        const platform::ObjectPtr o = value.toObject();
        // Portable objects describe themselves; other objects give only their class name and
        // address.
        if (auto qb = std::dynamic_pointer_cast<QBObject>(o))
            return qb->quillboxDescription();
        return QBDescription::descriptionOf(*o);
    }
    default: return QBDescription(value.toString());
    }
}
