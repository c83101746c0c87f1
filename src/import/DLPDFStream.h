#pragma once
// A stream of a parsed PDF file (a form, an image, an embedded file): its
// dictionary bridged to plain values, its resources, and its bytes, decoded
// on first use within the document's decode limits. Loading happens once:
// the parser gives the same answer every time, so a failed or stopped load
// is remembered, not retried.

#include "platform/ClassRegistry.h"
#include "platform/Object.h"
#include "platform/PDFDocument.h"
#include "platform/Value.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

class DLPDFStream : public platform::Object {
    DL_OBJECT(DLPDFStream, platform::Object)
public:
    // Precondition: a stream. Bridges its dictionary.
    static std::shared_ptr<DLPDFStream> streamWithUnderlying(const platform::PDFObject& stream);
    // With the dictionary already bridged (the bridge makes streams this way).
    static std::shared_ptr<DLPDFStream> streamWithUnderlying(const platform::PDFObject& stream,
                                                             platform::ValueDictionary dictionary);
    DLPDFStream() = default;

    const platform::PDFObject& underlying() const { return m_underlying; }
    const platform::ValueDictionary& dictionary() const { return m_dictionary; }
    // The dictionary's "Resources" entry when it is a dictionary, else null.
    const platform::Value& resources() const { return m_resources; }
    // The resources bridged afresh from the parser's dictionary, once: the
    // dictionary bridged with the stream is cut off where the stream lies
    // deep inside other objects (as the forms of forms do), these are whole.
    const platform::Value& contentResources() const;
    // The parser's own "Resources" dictionary (none when absent).
    const platform::PDFObject& resourcesRef() const { return m_resourcesRef; }

    // The bytes (decoded, or the encoded bytes of a JPEG or JPEG 2000 image);
    // none when they could not be loaded.
    std::optional<QByteArray> data() const;
    bool isJPEG() const;
    // The bytes as ASCII text; none for JPEG data, for data that did not
    // load and for bytes above 0x7F.
    QString string() const;

    // After a load that failed at damaged data: the bytes decoded before
    // the damage (empty otherwise).
    QByteArray dataBeforeDamage() const;

    // Why loading gave no data.
    platform::PDFStreamData::Status loadStatus() const;
    // The bound that stopped loading, as an issue label ("streams over
    // 256 MB"); a null string when none did.
    QString limitLabel() const;

private:
    void load() const;

    platform::PDFObject m_underlying;
    platform::ValueDictionary m_dictionary;
    platform::Value m_resources;
    platform::PDFObject m_resourcesRef;
    mutable std::optional<platform::Value> m_contentResources;
    mutable bool m_loaded = false;
    mutable platform::PDFStreamData m_data;
};

// The issue label naming the bound a stream load stopped at; a null string
// for a load that no bound stopped.
QString DLPDFLimitLabel(platform::PDFStreamData::Status status, const platform::PDFDecodeLimits& limits);
