#pragma once
// Turns the parser's objects into plain values, so every operand and
// resource the PDF importer reads is a platform::Value: null stays null,
// booleans and numbers become numbers, names become strings, PDF strings
// become data (or a DLPDFDate when they hold a PDF date), arrays and
// dictionaries become arrays and dictionaries, streams become DLPDFStream
// objects. A name and a PDF string are therefore told apart by their kind.
//
// Files may make objects refer to themselves (directly, or a form whose
// resources name the form): a reference back to an object being bridged, or
// nesting deeper than 32 levels, reads as none and the walk ends there. An
// object met twice in one call is bridged once and shared, so files whose
// objects share each other many times over cost their size, not the number
// of paths through them. Dictionaries leave out "Parent" and "Annots", which
// lead back up the page tree and into interactive content.

#include "platform/ClassRegistry.h"
#include "platform/Object.h"
#include "platform/PDFDocument.h"
#include "platform/Value.h"

#include <QByteArray>
#include <QDateTime>

// A PDF date read from a string.
class DLPDFDate : public platform::Object {
    DL_OBJECT(DLPDFDate, platform::Object)
public:
    DLPDFDate() = default;
    explicit DLPDFDate(const QDateTime& date) : m_date(date) {}
    const QDateTime& date() const { return m_date; }
    bool isEqual(const platform::Object& other) const override;
    std::size_t hash() const override;

private:
    QDateTime m_date;
};

// Nesting below this depth reads as none.
constexpr int kDLPDFBridgeMaximumDepth = 32;

// The plain value of an object; a null Value for none (and for PDF null).
platform::Value DLPDFBridgeObject(const platform::PDFObject& object);
// The elements of an array; an element that cannot be read or bridged is
// logged ("Failed to get object from array.") and left out; PDF nulls stay as
// null Values, so the other elements keep their positions.
platform::ValueArray DLPDFBridgeArray(const platform::PDFObject& array);
// The entries of a dictionary, or of a stream's dictionary when given a stream.
platform::ValueDictionary DLPDFBridgeDictionary(const platform::PDFObject& dictionary);
// One entry: bridged and stored under the key unless the key is skipped or
// the value bridges to none. Precondition: a target.
void DLPDFBridgeDictionaryFunction(const QByteArray& key, const platform::PDFObject& object,
                                   platform::ValueDictionary* target);

// ASCII text of bytes; a null string when a byte is above 0x7F.
QString DLPDFASCIIString(const QByteArray& bytes);
