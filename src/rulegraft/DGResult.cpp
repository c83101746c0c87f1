/*
 * Builds the values a generation yields and keeps the image, font, font name and warning lists
 * free of duplicates. A file or warning draws its hash only from fields its equality compares, and
 * the result asks a hash set beside the list whether a value is new before appending it. The list
 * keeps the order while the set only answers membership, so the two have to change together.
 * Sources and debugging reports go straight into their lists.
 */
#include "rulegraft/DGResult.h"

#include "rulegraft/core/DGLog.h"

#include <QHashFunctions>

#include <algorithm>
#include <utility>

namespace {

// Fixed per type, so a file and a warning of equal texts hash apart.
constexpr std::uint64_t DGFileHashSeed = 0x44474669'6c650001ull;
constexpr std::uint64_t DGWarningHashSeed = 0x44475761'726e0001ull;

// A present text may hash to 0 too; equality still tells it from an absent one.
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
    // Encoded before the return moves the text away.
    if (string)
        data = string->toUtf8();
    return DGFile(std::move(name), std::move(data), std::move(string));
}

std::uint64_t DGFile::hash() const
{
    std::uint64_t h = DGHashCombine(DGFileHashSeed, std::uint64_t(qHash(m_name, 0)));
    if (!m_data)
        return DGHashCombine(h, 0);
    // The bytes' count and their beginning: a generation adds every image
    // file of the class, and hashing whole bitmaps cost more than the
    // printing; equality still compares all the bytes.
    constexpr qsizetype sampled = 256;
    // The + 1 keeps empty bytes (1) apart from absent ones, which mix in 0 above.
    h = DGHashCombine(h, std::uint64_t(m_data->size()) + 1);
    // A 10-byte file samples 10 bytes, since first() must not ask for more than the view holds.
    // Files of one name and size that differ only after byte 256 share a hash and are left to
    // equality.
    return DGHashCombine(h, std::uint64_t(qHash(QByteArrayView(*m_data).first(std::min(sampled, m_data->size())), 0)));
}

platform::ValueDictionary DGFile::dictionaryFromNamesToContentsOfFiles(const QList<DGFile>& files)
{
    platform::ValueDictionary dictionary;
    for (const DGFile& file : files) {
        // Files from withString hold both text and bytes, so the text has to be tested first or
        // they would come out as bytes.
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
    // An absent identifier is mixed in rather than skipped, so a text counts differently as object
    // and as scope.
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
    // The set takes a copy, which leaves the file intact for the move into the list.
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
