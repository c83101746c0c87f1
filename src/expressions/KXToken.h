#pragma once
// One token of expression text. Positions are ranges of UTF-16 code units;
// the end token lies one past the end of the text, so consumers clamp.

#include "platform/Geometry.h"
#include "platform/ObjectKey.h"
#include "platform/Value.h"

#include <QString>

// Opaque identity of the owner of a text (a value provider, an editor, the
// one-shot evaluator), copied into every token, node and error so consumers
// know which owner a problem belongs to. 0 is "no source".
using KXSource = platform::ObjectKey;

enum KXTokenKind : int {
    KXTokenEnd = 1,
    KXTokenNumber = 2,
    KXTokenString = 3,
    KXTokenIdentifier = 4,
    KXTokenPlus = 5,
    KXTokenMinus = 6,
    KXTokenAsterisk = 7,
    KXTokenSlash = 8,
    KXTokenPercent = 9,
    KXTokenOpenParenthesis = 10,
    KXTokenCloseParenthesis = 11,
    KXTokenPoint = 12,
    KXTokenSeparator = 13,
    KXTokenQuestionMark = 14,
    KXTokenExclamationMark = 15,
    KXTokenColon = 16,
    KXTokenEqual = 17,
    KXTokenNotEqual = 18,
    KXTokenLess = 19,
    KXTokenLessOrEqual = 20,
    KXTokenGreater = 21,
    KXTokenGreaterOrEqual = 22,
    KXTokenAnd = 23,
    KXTokenOr = 24,
    KXTokenComment = 25,
};

class KXToken {
public:
    KXToken() = default;
    KXToken(int kind, platform::Value value, platform::Range position, KXSource source)
        : m_kind(kind), m_value(std::move(value)), m_position(position), m_source(source)
    {
    }
    static KXToken tokenWithKind(int kind, platform::Value value, platform::Range position, KXSource source)
    {
        return KXToken(kind, std::move(value), position, source);
    }

    int kind() const { return m_kind; }
    void setKind(int kind) { m_kind = kind; }
    // Number tokens: the double; strings: the text between the quotes;
    // identifiers: the name; comments: the comment text; otherwise null.
    const platform::Value& value() const { return m_value; }
    void setValue(platform::Value value) { m_value = std::move(value); }
    platform::Range position() const { return m_position; }
    void setPosition(platform::Range position) { m_position = position; }
    KXSource source() const { return m_source; }
    void setSource(KXSource source) { m_source = source; }

    // The text a message uses to name the token; a null string for an unknown kind.
    QString prettyDescription() const;
    // For logs: "[NUM 2] ({0, 1})".
    QString description() const;

private:
    int m_kind = 0;
    platform::Value m_value;
    platform::Range m_position;
    KXSource m_source = 0;
};

// The range as the platform writes it: "{location, length}".
QString KXStringFromRange(platform::Range range);
// The text of a number as messages and logs show it ("2", "0.5", "1e+20").
QString KXNumberDescription(double value);
