/*
 * Wraps a parser stream together with its bridged dictionary and decodes its bytes at the first
 * question about them. The accessors for data, format, damage and status each call load() first,
 * so they can be asked in any order and agree on one result. Resources are held in two forms, the
 * bridged value and the parser's own dictionary, and contentResources() bridges the latter on
 * demand.
 */
#include "import/DLPDFStream.h"

#include "import/DLImportLimits.h"
#include "import/DLPDFBridge.h"

#include "platform/Assert.h"
#include "platform/ClassRegistry.h"

DL_DEFINE_CLASS(DLPDFStream)

std::shared_ptr<DLPDFStream> DLPDFStream::streamWithUnderlying(const platform::PDFObject& stream)
{
    DL_PRECONDITION(stream.isStream());
    return streamWithUnderlying(stream, DLPDFBridgeDictionary(stream));
}

std::shared_ptr<DLPDFStream> DLPDFStream::streamWithUnderlying(const platform::PDFObject& stream,
                                                               platform::ValueDictionary dictionary)
{
    DL_PRECONDITION(stream.isStream());
    auto out = std::make_shared<DLPDFStream>();
    out->m_underlying = stream;
    out->m_dictionary = std::move(dictionary);
    // The two lookups are independent: the bridged entry counts only as a dictionary, and the
    // parser's is kept so contentResources() can bridge it again later.
    const platform::Value resources = out->m_dictionary.value(QStringLiteral("Resources"));
    if (resources.type() == platform::Value::Type::Dictionary)
        out->m_resources = resources;
    const platform::PDFObject resourcesRef = stream.value("Resources");
    if (resourcesRef.isDictionary())
        out->m_resourcesRef = resourcesRef;
    return out;
}

const platform::Value& DLPDFStream::contentResources() const
{
    // Filled once and not replaced, so the returned reference lasts as long as the stream.
    if (!m_contentResources)
        m_contentResources = m_resourcesRef.isDictionary() ? platform::Value(DLPDFBridgeDictionary(m_resourcesRef))
                                                           : m_resources;
    return *m_contentResources;
}

void DLPDFStream::load() const
{
    if (m_loaded)
        return;
    // Set before the parser is asked, so a failed load counts as done too.
    m_loaded = true;
    m_data = m_underlying.streamData();
}

std::optional<QByteArray> DLPDFStream::data() const
{
    load();
    if (!m_data.isLoaded())
        return std::nullopt;
    return m_data.data;
}

bool DLPDFStream::isJPEG() const
{
    load();
    // Any loaded format other than Raw counts as JPEG here.
    return m_data.isLoaded() && m_data.format != platform::PDFStreamData::Format::Raw;
}

QString DLPDFStream::string() const
{
    load();
    if (!m_data.isLoaded() || isJPEG())
        return {};
    return DLPDFASCIIString(m_data.data);
}

QByteArray DLPDFStream::dataBeforeDamage() const
{
    load();
    return m_data.status == platform::PDFStreamData::Status::Failed ? m_data.dataBeforeDamage : QByteArray();
}

platform::PDFStreamData::Status DLPDFStream::loadStatus() const
{
    load();
    return m_data.status;
}

QString DLPDFStream::limitLabel() const
{
    load();
    return DLPDFLimitLabel(m_data.status, m_data.limits);
}

QString DLPDFLimitLabel(platform::PDFStreamData::Status status, const platform::PDFDecodeLimits& limits)
{
    using Status = platform::PDFStreamData::Status;
    switch (status) {
    case Status::OverStreamLimit:
        return QStringLiteral("streams over %1").arg(DLImportLimits::byteCountDescription(limits.maximumStreamBytes));
    case Status::OverDocumentLimit:
        return QStringLiteral("streams past %1 decoded in all")
            .arg(DLImportLimits::byteCountDescription(limits.maximumDocumentBytes));
    case Status::OverInflationLimit:
        // A maximum ratio of 200 reads as streams inflating over 200-fold.
        return QStringLiteral("streams inflating over %1-fold").arg(limits.maximumInflationRatio);
    case Status::Loaded:
    case Status::Failed:
        break;
    }
    // Loaded and Failed arrive here: no bound was involved.
    return {};
}
