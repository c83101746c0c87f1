#pragma once
// Reads a PDF content stream (the drawing operators of a page, a form or a
// tiling pattern) token by token over qpdf's content parser. Operands go onto
// the scanner's operand stack; every operator token found in the operator
// table calls its function, which pops the operands it needs. Operators the
// table lacks are skipped with their operands.
//
// An inline image (BI … ID data EI) reaches the table's functions as "BI"
// with no operands and then "EI" with one operand: a stream object whose
// dictionary holds the image's keys as written (except that "Filter" and
// "DecodeParms" are stored under their abbreviations "F" and "DP", so the
// stream's data are the image bytes exactly as stored) and whose data are
// those bytes.
//
// No qpdf type appears here: the header stays within C++17, as the file
// that implements it is compiled as such.

#include "platform/PDFObject.h"

#include <QByteArray>

#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

namespace platform {

class PDFContentScanner;

// Called for an operator token with the scanner (whose stack holds the
// operator's operands) and the pointer the scan was given.
using PDFOperatorFunction = void (*)(PDFContentScanner& scanner, void* info);

// Operator tokens and their functions.
class PDFOperatorTable {
public:
    // A later function for the same token replaces the earlier one.
    void add(const QByteArray& token, PDFOperatorFunction function);
    // Null when the token has none.
    PDFOperatorFunction find(const std::string& token) const;
    std::size_t count() const { return m_functions.size(); }

private:
    std::unordered_map<std::string, PDFOperatorFunction> m_functions;
};

// Bounds of one scan; a scan that passes one ends there.
struct PDFScanLimits {
    // Operands waiting on the stack for their operator.
    std::int64_t maximumOperands = 10000;
    // Operator tokens read in one scan (those outside the table count too).
    std::int64_t maximumOperators = 5000000;
};

class PDFContentScanner {
public:
    enum class Outcome {
        Completed,      // read to its end without damage
        Damaged,        // qpdf met damage (it goes on past what it can recover from)
        Terminated,     // `terminate()` was called
        OperandLimit,   // PDFScanLimits::maximumOperands
        OperatorLimit,  // PDFScanLimits::maximumOperators
    };

    // `owner` is any object of the document the content belongs to (the
    // page's dictionary, the form's stream): its document parses the bytes.
    // `content` is the decoded stream (several joined with line breaks).
    PDFContentScanner(const PDFObject& owner, QByteArray content, const PDFOperatorTable& table, void* info,
                      PDFScanLimits limits = {});
    ~PDFContentScanner();
    PDFContentScanner(const PDFContentScanner&) = delete;
    PDFContentScanner& operator=(const PDFContentScanner&) = delete;

    // Runs once. An exception thrown by an operator function ends the scan
    // and passes on to the caller; qpdf's own failures only end the scan
    // (Damaged). Without an owner document, nothing is read (Damaged).
    Outcome scan();

    // The top operand (the operator's last), removed; none when the stack is empty.
    std::optional<PDFObject> popObject();
    std::int64_t operandCount() const;
    // Operators read so far.
    std::int64_t operatorCount() const;
    // Ends the scan once the current operator function returns.
    void terminate();

    struct State;

private:
    std::unique_ptr<State> m_state;
};

} // namespace platform
