#pragma once
// Recursive descent over the tokens of one expression, one method per
// precedence level. Stops at the first syntax error; names and types are
// checked afterwards on the tree.

#include "expressions/KXError.h"
#include "expressions/KXNode.h"
#include "expressions/KXToken.h"

#include <optional>
#include <vector>

class KXParser {
public:
    // The root node, or null with `*error` set. `error` must be given.
    static KXNodePtr parseTokens(const std::vector<KXToken>& tokens, KXError* error);

    // A token list that does not end with an end token gets one appended.
    explicit KXParser(std::vector<KXToken> tokens);

    void readToken();

    KXNodePtr parseSingleExpression();
    KXNodePtr parseExpression();
    KXNodePtr parseConditionals();
    KXNodePtr parseLogicalOrs();
    KXNodePtr parseLogicalAnds();
    KXNodePtr parseComparisons();
    KXNodePtr parseSummation();
    KXNodePtr parseTerm();
    KXNodePtr parseFactor();
    KXNodePtr parsePrefixedExpression();
    KXNodePtr parseSuffixedExpression();
    KXNodePtr parseLiteral();
    KXNodePtr parseNumber();
    KXNodePtr parseString();
    KXNodePtr parseParentheses();
    KXNodePtr parseFunction();
    KXNodePtr parseIdentifier();

    const std::vector<KXToken>& tokens() const { return m_tokens; }
    // Null past the end of the tokens.
    const KXToken* token() const { return tokenAt(m_index); }
    const KXToken* nextToken() const { return tokenAt(m_index + 1); }
    const std::optional<KXError>& error() const { return m_error; }
    void setError(std::optional<KXError> error) { m_error = std::move(error); }

private:
    const KXToken* tokenAt(qsizetype i) const
    {
        return i >= 0 && i < qsizetype(m_tokens.size()) ? &m_tokens[size_t(i)] : nullptr;
    }
    bool currentIs(int kind) const { return token() && token()->kind() == kind; }
    KXNodePtr fail(const KXToken& at, QString message);
    KXNodePtr failAtCurrent(QString message);
    QString currentDescription() const;
    KXNodePtr makeNode(int tag, platform::Value value, std::vector<KXNodePtr> subnodes, const KXToken& at,
                       platform::Range position);
    template <class Next>
    KXNodePtr parseBinaryLevel(const int (&kinds)[2][2], int count, Next next);

    std::vector<KXToken> m_tokens;
    qsizetype m_index = -1;
    std::optional<KXError> m_error;
    int m_nesting = 0;
};
