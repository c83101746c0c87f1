#pragma once
// One problem in the text of an expression: the range to mark, the owner of
// the text and the message shown to the user.

#include "expressions/KXToken.h"

class KXError {
public:
    KXError() = default;
    KXError(platform::Range position, KXSource source, QString message)
        : m_position(position), m_source(source), m_message(std::move(message))
    {
    }
    static KXError errorAtPosition(platform::Range position, KXSource source, QString message)
    {
        return KXError(position, source, std::move(message));
    }

    platform::Range position() const { return m_position; }
    void setPosition(platform::Range position) { m_position = position; }
    KXSource source() const { return m_source; }
    void setSource(KXSource source) { m_source = source; }
    const QString& message() const { return m_message; }
    void setMessage(QString message) { m_message = std::move(message); }
    const QString& description() const { return m_message; }

private:
    platform::Range m_position;
    KXSource m_source = 0;
    QString m_message;
};
