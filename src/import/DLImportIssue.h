#pragma once
// A problem an import met, as a value: a level (4 fatal: the import fails and
// is undone; 2 a problem that still leaves a usable result), a type naming
// the kind of problem, the subject it concerns, the place where it happened
// and the sentence shown to the user. A null QString stands for a missing
// field; a missing field never equals a present one, even an empty one.

#include <QString>

#include <cstddef>
#include <memory>

class DLImportIssue {
public:
    static constexpr unsigned fatalLevel = 4;
    static constexpr unsigned warningLevel = 2;

    // Level 0 without strings: the message reads "Unknown Issue".
    DLImportIssue();
    // An empty or missing message is built from the other fields: the type
    // (or "Unknown Issue"), then " <subject>" and " (<place>)" for fields
    // that are not empty.
    DLImportIssue(unsigned level, const QString& type, const QString& subject, const QString& place,
                  const QString& message);
    static DLImportIssue issueWithLevel(unsigned level, const QString& type, const QString& subject,
                                        const QString& place, const QString& message)
    {
        return DLImportIssue(level, type, subject, place, message);
    }

    unsigned level() const { return m_level; }
    const QString& type() const { return m_type; }
    const QString& subject() const { return m_subject; }
    const QString& place() const { return m_place; }
    const QString& message() const { return m_message; }
    const QString& description() const { return m_message; }
    bool isFatal() const { return m_level == fatalLevel; }

    // Equal level, type, subject and place; the message takes no part.
    bool isEqual(const DLImportIssue& other) const;
    friend bool operator==(const DLImportIssue& a, const DLImportIssue& b) { return a.isEqual(b); }
    // The level exclusive-or'd with the hashes of type, subject and place.
    std::size_t hash() const;

private:
    unsigned m_level = 0;
    QString m_type;
    QString m_subject;
    QString m_place;
    QString m_message;
};

// Two optional objects are equal when both are missing, or when both are
// present and compare equal. A missing one never equals a present one.
bool DLObjectsEqual(const QString& a, const QString& b);
template <class T>
bool DLObjectsEqual(const T* a, const T* b)
{
    return a == b || (a && b && *b == *a);
}
template <class T>
bool DLObjectsEqual(const std::shared_ptr<T>& a, const std::shared_ptr<T>& b)
{
    return DLObjectsEqual(a.get(), b.get());
}

struct DLImportIssueHash {
    std::size_t operator()(const DLImportIssue& issue) const { return issue.hash(); }
};
