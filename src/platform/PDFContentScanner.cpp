/*
 * Runs qpdf's content parser over one content stream and calls the functions a table holds for its
 * operators. Operands gather on a stack as the parser delivers them; an operator's function takes
 * them through popObject, and whatever it leaves is dropped before the next operand arrives. An
 * inline image is assembled between BI and EI into one stream object, handed over as an operand of
 * EI. Limits, damage, failures and terminate requests end the parse early, and scan reports the
 * first outcome recorded.
 */
#include "platform/PDFContentScanner.h"

#include "platform/PDFQpdf.h"

#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace platform {

void PDFOperatorTable::add(const QByteArray& token, PDFOperatorFunction function)
{
    // Adding a token again replaces its function.
    m_functions[token.toStdString()] = function;
}

PDFOperatorFunction PDFOperatorTable::find(const std::string& token) const
{
    auto found = m_functions.find(token);
    return found == m_functions.end() ? nullptr : found->second;
}

namespace {

// More warnings than this in one scan end it: the content is garbage, and
// reading on would only repeat the news.
constexpr std::int64_t kMaximumWarningsPerScan = 200;

} // namespace

struct PDFContentScanner::State : QPDFObjectHandle::ParserCallbacks {
    PDFContentScanner* owner = nullptr;
    std::shared_ptr<PDFDocumentState> document;
    QByteArray content;
    const PDFOperatorTable* table = nullptr;
    void* info = nullptr;
    PDFScanLimits limits;

    std::vector<QPDFObjectHandle> stack;
    std::int64_t operators = 0;
    std::int64_t warningsAtStart = 0;
    bool scanned = false;
    bool terminateRequested = false;
    std::optional<Outcome> stopped;
    std::exception_ptr failure;

    // The dictionary given between "BI" and "ID", waiting for its data, and
    // the finished image waiting for its "EI".
    std::optional<QPDFObjectHandle> inlineDictionary;
    std::optional<QPDFObjectHandle> inlineImage;

    void drainWarnings()
    {
        QPDF& pdf = *document->pdf;
        const size_t count = pdf.numWarnings();
        if (count == 0)
            return;
        // getWarnings also empties qpdf's list; without that the next call would count the same
        // warnings again. The total belongs to the document, so a scan compares it with its own
        // starting value.
        document->contentWarnings += std::int64_t(count);
        (void)pdf.getWarnings();
    }

    // The first reason is kept. terminateParsing throws, so nothing after a call to stop runs and
    // callers need no return.
    void stop(Outcome outcome)
    {
        if (!stopped)
            stopped = outcome;
        terminateParsing();
    }

    void dispatch(const std::string& token)
    {
        PDFOperatorFunction function = table->find(token);
        if (function) {
            try {
                function(*owner, info);
            } catch (...) {
                // Held back so that scan can clean up and then rethrow it, instead of taking it
                // for damage in the content.
                failure = std::current_exception();
            }
        }
        // What the function left, or the operands of an operator outside the table.
        stack.clear();
        if (failure)
            stop(Outcome::Terminated);
        if (terminateRequested)
            stop(Outcome::Terminated);
    }

    void beginInlineData()
    {
        // The operands since "BI", key and value in turn; keys other than names are dropped.
        QPDFObjectHandle dictionary = QPDFObjectHandle::newDictionary();
        // A last key without a value is ignored: of five operands, the pairs at 0 and 2 are read
        // and the fifth is dropped.
        for (size_t i = 0; i + 1 < stack.size(); i += 2) {
            if (!stack[i].isName())
                continue;
            std::string key = stack[i].getName();
            // Stored under the abbreviations, so qpdf never decodes the bytes itself.
            if (key == "/Filter")
                key = "/F";
            else if (key == "/DecodeParms")
                key = "/DP";
            dictionary.replaceKey(key, stack[i + 1]);
        }
        stack.clear();
        inlineDictionary = dictionary;
        inlineImage.reset();
    }

    // Data with no dictionary waiting is dropped. At most one white-space byte is cut, so data
    // ending in CR LF keeps its CR. The test for NUL is needed because strchr also finds the
    // terminator of its list.
    void finishInlineImage(std::string bytes)
    {
        if (!inlineDictionary)
            return;
        // qpdf hands over the white space that separates the data from "EI" too.
        if (!bytes.empty() && std::strchr(" \t\r\n\f", bytes.back()) && bytes.back() != '\0')
            bytes.pop_back();
        QPDFObjectHandle stream = QPDFObjectHandle::newStream(document->pdf.get(), bytes);
        stream.replaceDict(*inlineDictionary);
        inlineDictionary.reset();
        inlineImage = stream;
    }

    void handleObject(QPDFObjectHandle object, size_t, size_t) override
    {
        drainWarnings();
        if (document->contentWarnings - warningsAtStart > kMaximumWarningsPerScan)
            stop(Outcome::Damaged);
        if (object.isOperator()) {
            // Counted before the function runs: with a limit of 2 the third operator ends the scan
            // uncalled, though operatorCount then gives 3.
            if (++operators > limits.maximumOperators)
                stop(Outcome::OperatorLimit);
            const std::string token = object.getOperatorValue();
            if (token == "ID") {
                beginInlineData();
                return;
            }
            if (token == "EI") {
                // The function for EI finds the image as its sole operand, or an empty stack when
                // none was finished.
                stack.clear();
                if (inlineImage) {
                    stack.push_back(*inlineImage);
                    inlineImage.reset();
                }
            } else if (token == "BI") {
                inlineDictionary.reset();
                inlineImage.reset();
            }
            dispatch(token);
            return;
        }
        if (object.isInlineImage()) {
            finishInlineImage(object.getInlineImageValue());
            return;
        }
        stack.push_back(object);
        if (std::int64_t(stack.size()) > limits.maximumOperands)
            stop(Outcome::OperandLimit);
    }

    void handleEOF() override {}
};

// The table and info are kept as pointers and must stay valid through scan. An owner without a
// handle leaves no document, which scan reports as Damaged.
PDFContentScanner::PDFContentScanner(const PDFObject& owner, QByteArray content, const PDFOperatorTable& table,
                                     void* info, PDFScanLimits limits)
    : m_state(std::make_unique<State>())
{
    m_state->owner = this;
    if (owner.m_handle)
        m_state->document = owner.m_handle->state;
    m_state->content = std::move(content);
    m_state->table = &table;
    m_state->info = info;
    m_state->limits = limits;
}

PDFContentScanner::~PDFContentScanner() = default;

PDFContentScanner::Outcome PDFContentScanner::scan()
{
    State& s = *m_state;
    // The content is parsed once; a later call repeats the outcome without rethrowing a function's
    // exception.
    if (s.scanned)
        return s.stopped.value_or(Outcome::Completed);
    s.scanned = true;
    if (!s.document || !s.document->pdf) {
        s.stopped = Outcome::Damaged;
        return Outcome::Damaged;
    }
    // Warnings already pending are drained before the starting value is taken, so they don't count
    // against this content.
    s.drainWarnings();
    s.warningsAtStart = s.document->contentWarnings;
    QPDFObjectHandle stream;
    try {
        stream = QPDFObjectHandle::newStream(s.document->pdf.get(),
                                             std::string(s.content.constData(), size_t(s.content.size())));
        s.content = QByteArray();
        stream.parseAsContents(&s);
    } catch (...) {
        // Thrown by qpdf: the parse stopped at damage it could not get past.
        if (!s.stopped)
            s.stopped = Outcome::Damaged;
    }
    try {
        // The stream was made for this scan only: let go of its bytes.
        if (stream.isInitialized())
            stream.replaceStreamData(std::string(), QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull());
    } catch (...) {
    }
    s.drainWarnings();
    s.stack.clear();
    s.inlineDictionary.reset();
    s.inlineImage.reset();
    if (s.failure)
        std::rethrow_exception(std::exchange(s.failure, nullptr));
    // Even one warning turns a parse that reached its end into Damaged; an outcome recorded
    // earlier stays.
    if (!s.stopped && s.document->contentWarnings > s.warningsAtStart)
        s.stopped = Outcome::Damaged;
    return s.stopped.value_or(Outcome::Completed);
}

std::optional<PDFObject> PDFContentScanner::popObject()
{
    State& s = *m_state;
    if (s.stack.empty())
        return std::nullopt;
    // The last operand comes first: for "10 20 m" the first call gives 20, the next 10.
    QPDFObjectHandle object = std::move(s.stack.back());
    s.stack.pop_back();
    return PDFObject(std::make_shared<PDFObject::Handle>(PDFObject::Handle{s.document, std::move(object)}));
}

std::int64_t PDFContentScanner::operandCount() const
{
    return std::int64_t(m_state->stack.size());
}

std::int64_t PDFContentScanner::operatorCount() const
{
    return m_state->operators;
}

void PDFContentScanner::terminate()
{
    // Takes effect in dispatch once the running function has returned; until then it can go on
    // popping operands.
    m_state->terminateRequested = true;
}

} // namespace platform
