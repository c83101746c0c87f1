/*
 * Describes one kind of problem together with the pages it occurred on, and builds the readable
 * message once, in the constructor. Identity is the type and the label, never the pages, which is
 * what lets mergedIssueWith join equal issues by uniting their pages. The merge constructs a new
 * issue, so its message names the united pages.
 */
#include "import/DLPDFIssue.h"

#include "foundation/IndexAdditions.h"

#include <QHash>

DLPDFIssue::DLPDFIssue(const QString& type, const QString& label, const platform::IndexSet& pages)
    : m_type(type), m_label(label), m_pages(pages)
{
    // Only a count of exactly one drops the plural, so an empty set also reads as pages.
    const QString pageList = QStringLiteral("page%1 %2")
                                 .arg(m_pages.count() == 1 ? QString() : QStringLiteral("s"),
                                      foundation::indexDescription(m_pages));
    QString message = messageTemplateForType(m_type);
    // Only a null label becomes the question marks; an empty one is inserted as it is.
    message.replace(QStringLiteral("{label}"), m_label.isNull() ? QStringLiteral("???") : m_label);
    message.replace(QStringLiteral("{pages}"), pageList);
    m_message = message;
}

QString DLPDFIssue::messageTemplateForType(const QString& type)
{
    if (type == kUnsupportedFeature)
        return QStringLiteral("{label} on {pages} is not supported.");
    if (type == kLimitedSupport)
        return QStringLiteral("Some {label} on {pages} are not supported.");
    if (type == kMissingFont)
        return QStringLiteral("Font {label} is missing on {pages}.");
    if (type == kParseFailure)
        return QStringLiteral("Failed to parse {pages}.");
    return QStringLiteral("There was an issue with {label} on {pages}.");
}

QString DLPDFIssue::debugDescription() const
{
    return QStringLiteral("<DLPDFIssue %1: type = %2; label = %3; pages = %4")
        .arg(QString::number(quintptr(this), 16), m_type, m_label.isNull() ? QStringLiteral("(null)") : m_label,
             foundation::indexDescription(m_pages));
}

bool DLPDFIssue::isEqual(const DLPDFIssue& other) const
{
    // QString compares a null and an empty string as equal, so the null state is compared
    // separately.
    return m_type == other.m_type && m_label.isNull() == other.m_label.isNull() && m_label == other.m_label;
}

std::size_t DLPDFIssue::hash() const
{
    // The pages are left out because isEqual ignores them, and equal issues must have equal
    // hashes.
    return std::size_t(qHash(m_type)) ^ std::size_t(m_label.isNull() ? 0 : qHash(m_label));
}

std::optional<DLPDFIssue> DLPDFIssue::mergedIssueWith(const std::optional<DLPDFIssue>& other) const
{
    // Merging with nothing gives a copy of this issue, while an issue of another type or label
    // gives none.
    if (!other)
        return *this;
    if (!isEqual(*other))
        return std::nullopt;
    platform::IndexSet pages = m_pages;
    pages.add(other->m_pages);
    return DLPDFIssue(m_type, m_label, pages);
}
