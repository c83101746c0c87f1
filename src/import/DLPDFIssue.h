#pragma once
// One kind of problem met while reading a PDF file (an unsupported feature, a
// limited one, a missing font, a parse failure) with the pages it occurred
// on and the sentence shown to the user. Issues are values: two are equal
// when their type and label are, whatever their pages, so a page keeps one
// issue of a kind and the document merges them across pages.

#include "platform/IndexSet.h"

#include <QString>

#include <cstddef>
#include <optional>

class DLPDFIssue {
public:
    static inline const QString kUnsupportedFeature = QStringLiteral("Unsupported Feature");
    static inline const QString kLimitedSupport = QStringLiteral("Limited Support");
    static inline const QString kMissingFont = QStringLiteral("Missing Font");
    static inline const QString kParseFailure = QStringLiteral("Parse Failure");

    // A null label is "no label" (the message then says "???").
    DLPDFIssue(const QString& type, const QString& label, const platform::IndexSet& pages);

    const QString& type() const { return m_type; }
    const QString& label() const { return m_label; }
    const platform::IndexSet& pages() const { return m_pages; }
    const QString& message() const { return m_message; }
    QString description() const { return m_message; }
    QString debugDescription() const;

    // The sentence with "{label}" and "{pages}" placeholders for a type.
    static QString messageTemplateForType(const QString& type);

    // Type and label (a missing label equals only a missing one); the pages
    // take no part.
    bool isEqual(const DLPDFIssue& other) const;
    friend bool operator==(const DLPDFIssue& a, const DLPDFIssue& b) { return a.isEqual(b); }
    std::size_t hash() const;

    // This issue with no other; for an equal issue, a new one naming the
    // pages of both; for any other issue, none.
    std::optional<DLPDFIssue> mergedIssueWith(const std::optional<DLPDFIssue>& other) const;

private:
    QString m_type;
    QString m_label;
    platform::IndexSet m_pages;
    QString m_message;
};
