#include "rulegraft/DGResult.h"

#include "rulegraft/core/DGLog.h"

#include <QHashFunctions>

#include <utility>

namespace {

// Fixed per type, so a file and a warning of equal texts hash apart.
constexpr std::uint64_t DGFileHashSeed = 0x44474669'6c650001ull;
constexpr std::uint64_t DGWarningHashSeed = 0x44475761'726e0001ull;

std::uint64_t optionalTextHash(const std::optional<QString>& text)
{
    return text ? std::uint64_t(qHash(*text, 0)) : 0;
}

} // namespace

// ---- DGFile ---------------------------------------------------------------------

DGFile::DGFile(QString name, std::optional<QByteArray> data, std::optional<QString> string)
    : m_name(std::move(name)), m_data(std::move(data)), m_string(std::move(string))
{
}

DGFile DGFile::withData(QString name, std::optional<QByteArray> data)
{
    return DGFile(std::move(name), std::move(data), std::nullopt);
}

DGFile DGFile::withString(QString name, std::optional<QString> string)
{
    std::optional<QByteArray> data;
    if (string)
        data = string->toUtf8();
    return DGFile(std::move(name), std::move(data), std::move(string));
}

// The name, whether there are bytes, their count and at most the first and
// last 64 of them: files that are equal hash alike, and an image of a
// hundred kilobytes added to a result is not read whole for its hash (only
// an equal-looking file is compared in full).
std::uint64_t DGFile::hash() const
{
    std::uint64_t h = DGHashCombine(DGFileHashSeed, std::uint64_t(qHash(m_name, 0)));
    if (!m_data)
        return DGHashCombine(h, 0);
    constexpr qsizetype sample = 64;
    const QByteArrayView bytes(*m_data);
    h = DGHashCombine(h, std::uint64_t(bytes.size()) + 1);
    if (bytes.size() <= 2 * sample)
        return DGHashCombine(h, std::uint64_t(qHash(bytes, 0)));
    h = DGHashCombine(h, std::uint64_t(qHash(bytes.first(sample), 0)));
    return DGHashCombine(h, std::uint64_t(qHash(bytes.last(sample), 0)));
}

platform::ValueDictionary DGFile::dictionaryFromNamesToContentsOfFiles(const QList<DGFile>& files)
{
    platform::ValueDictionary dictionary;
    for (const DGFile& file : files) {
        if (file.m_string)
            dictionary.insert(file.m_name, *file.m_string);
        else if (file.m_data)
            dictionary.insert(file.m_name, *file.m_data);
        else
            dictionary.remove(file.m_name);
    }
    return dictionary;
}

// ---- DGWarning ------------------------------------------------------------------

DGWarning::DGWarning(QString message, std::optional<QString> objectIdentifier, std::optional<QString> scopeIdentifier)
    : m_message(std::move(message)), m_objectIdentifier(std::move(objectIdentifier)),
      m_scopeIdentifier(std::move(scopeIdentifier))
{
}

std::uint64_t DGWarning::hash() const
{
    std::uint64_t h = DGHashCombine(DGWarningHashSeed, std::uint64_t(qHash(m_message, 0)));
    h = DGHashCombine(h, optionalTextHash(m_objectIdentifier));
    return DGHashCombine(h, optionalTextHash(m_scopeIdentifier));
}

// ---- DGResult -------------------------------------------------------------------

QList<DGFile> DGResult::files() const
{
    QList<DGFile> files;
    files.reserve(m_debuggingReports.size() + m_sources.size() + m_images.size() + m_fonts.size());
    files << m_debuggingReports << m_sources << m_images << m_fonts;
    return files;
}

void DGResult::addSourceFile(DGFile file) { m_sources.append(std::move(file)); }

void DGResult::addDebuggingReportFile(DGFile file) { m_debuggingReports.append(std::move(file)); }

void DGResult::addImageFile(DGFile file)
{
    if (m_imageSet.insert(file).second)
        m_images.append(std::move(file));
}

void DGResult::addFontFile(DGFile file)
{
    if (m_fontSet.insert(file).second)
        m_fonts.append(std::move(file));
}

void DGResult::addWarning(DGWarning warning)
{
    if (m_warningSet.insert(warning).second)
        m_warnings.append(std::move(warning));
}

void DGResult::addFontName(const QString& name)
{
    if (!name.isEmpty() && m_fontNameSet.insert(name).second)
        m_fontNames.append(name);
}
