#pragma once
// What one generation yields: the source files the printer wrote, the image
// and font files the generated code needs beside them, the names of the
// fonts it uses, the warnings the rules raised and debugging reports.
//
// DGFile and DGWarning are immutable values with equality and hashing, so a
// result can drop the duplicates that several occurrences of one image, font
// or problem would otherwise give.

#include "platform/Value.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_set>

class DGFile {
public:
    // A file with the given contents; either may be absent.
    DGFile(QString name, std::optional<QByteArray> data, std::optional<QString> string);
    // A bytes file (no text).
    static DGFile withData(QString name, std::optional<QByteArray> data);
    // A text file: the text, and its UTF-8 encoding as the bytes (none
    // without a text).
    static DGFile withString(QString name, std::optional<QString> string);

    // A path relative to the output folder.
    const QString& name() const { return m_name; }
    const std::optional<QString>& string() const { return m_string; }
    const std::optional<QByteArray>& data() const { return m_data; }

    // Name and bytes, each absent on both sides or equal; the text is not
    // compared (a text file equals the bytes file of its UTF-8 encoding).
    friend bool operator==(const DGFile& a, const DGFile& b) { return a.m_name == b.m_name && a.m_data == b.m_data; }
    std::uint64_t hash() const;

    // File name to contents: the text when a file has one, else its bytes;
    // in list order, so a later file replaces an earlier one of its name, and
    // a file with neither removes its name's entry.
    static platform::ValueDictionary dictionaryFromNamesToContentsOfFiles(const QList<DGFile>& files);

private:
    QString m_name;
    std::optional<QByteArray> m_data;
    std::optional<QString> m_string;
};

class DGWarning {
public:
    explicit DGWarning(QString message, std::optional<QString> objectIdentifier = std::nullopt,
                       std::optional<QString> scopeIdentifier = std::nullopt);

    // What the user is shown.
    const QString& message() const { return m_message; }
    // The model object the warning is about (graphic, library item, canvas).
    const std::optional<QString>& objectIdentifier() const { return m_objectIdentifier; }
    // The canvas in which to look for the object.
    const std::optional<QString>& scopeIdentifier() const { return m_scopeIdentifier; }

    friend bool operator==(const DGWarning& a, const DGWarning& b)
    {
        return a.m_message == b.m_message && a.m_objectIdentifier == b.m_objectIdentifier &&
               a.m_scopeIdentifier == b.m_scopeIdentifier;
    }
    std::uint64_t hash() const;

private:
    QString m_message;
    std::optional<QString> m_objectIdentifier;
    std::optional<QString> m_scopeIdentifier;
};

template <>
struct std::hash<DGFile> {
    std::size_t operator()(const DGFile& file) const noexcept { return std::size_t(file.hash()); }
};
template <>
struct std::hash<DGWarning> {
    std::size_t operator()(const DGWarning& warning) const noexcept { return std::size_t(warning.hash()); }
};

// Filled by one generation on the processor's thread, read by the caller
// once the generation has ended. Lists only grow, in the order of adding.
class DGResult {
public:
    const QList<DGFile>& sources() const { return m_sources; }
    const QList<DGFile>& images() const { return m_images; }
    const QList<DGFile>& fonts() const { return m_fonts; }
    const QList<DGFile>& debuggingReports() const { return m_debuggingReports; }
    const QList<QString>& fontNames() const { return m_fontNames; }
    const QList<DGWarning>& warnings() const { return m_warnings; }

    // Debugging reports, then sources, then images, then fonts.
    QList<DGFile> files() const;

    // Duplicates kept.
    void addSourceFile(DGFile file);
    void addDebuggingReportFile(DGFile file);
    // Added unless an equal file is in that list already.
    void addImageFile(DGFile file);
    void addFontFile(DGFile file);
    // Added unless an equal warning is in the list already.
    void addWarning(DGWarning warning);
    // Added unless empty or present already.
    void addFontName(const QString& name);

private:
    QList<DGFile> m_sources;
    QList<DGFile> m_images;
    QList<DGFile> m_fonts;
    QList<DGFile> m_debuggingReports;
    QList<QString> m_fontNames;
    QList<DGWarning> m_warnings;
    // Membership of the deduplicated lists.
    std::unordered_set<DGFile> m_imageSet;
    std::unordered_set<DGFile> m_fontSet;
    std::unordered_set<DGWarning> m_warningSet;
    std::unordered_set<QString> m_fontNameSet;
};

using DGResultPtr = std::shared_ptr<DGResult>;
