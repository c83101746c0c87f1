/*
 * Fills in an issue's message when none is given, and compares and hashes issues over the same
 * four fields, so equal issues hash alike.
 */
#include "import/DLImportIssue.h"

#include <QHash>

DLImportIssue::DLImportIssue() : DLImportIssue(0, QString(), QString(), QString(), QString()) {}

DLImportIssue::DLImportIssue(unsigned level, const QString& type, const QString& subject, const QString& place,
                             const QString& message)
    : m_level(level), m_type(type), m_subject(subject), m_place(place), m_message(message)
{
    if (!m_message.isEmpty())
        return;
    // Type "Duplicate", subject "icon" and place "a.png" give "Duplicate icon (a.png)".
    QString built = m_type.isEmpty() ? QStringLiteral("Unknown Issue") : m_type;
    if (!m_subject.isEmpty())
        built += QLatin1Char(' ') + m_subject;
    if (!m_place.isEmpty())
        built += QStringLiteral(" (%1)").arg(m_place);
    m_message = built;
}

bool DLObjectsEqual(const QString& a, const QString& b)
{
    // QString's == takes null and empty as equal, so null must be settled first.
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    return a == b;
}

bool DLImportIssue::isEqual(const DLImportIssue& other) const
{
    return m_level == other.m_level && DLObjectsEqual(m_type, other.m_type) && DLObjectsEqual(m_subject, other.m_subject)
           && DLObjectsEqual(m_place, other.m_place);
}

std::size_t DLImportIssue::hash() const
{
    // The + 1 tells an empty field from a missing one, which gives 0. Equal fields cancel out in
    // the exclusive or.
    auto field = [](const QString& s) { return s.isNull() ? std::size_t(0) : std::size_t(qHash(s)) + 1; };
    return std::size_t(m_level) ^ field(m_type) ^ field(m_subject) ^ field(m_place);
}
