/*
 * Builds the texts that messages and logs show for tokens, ranges and numbers. prettyDescription()
 * gives the bare spelling; description() adds a bracketed tag for some kinds, falls back to the
 * bare spelling for the rest, and appends the position.
 */
#include "expressions/KXToken.h"

#include "platform/NumberFormat.h"

QString KXStringFromRange(platform::Range range)
{
    return QStringLiteral("{%1, %2}").arg(range.location).arg(range.length);
}

QString KXNumberDescription(double value)
{
    return platform::formatRoundTrip(value);
}

QString KXToken::prettyDescription() const
{
    switch (m_kind) {
    case KXTokenEnd: return QStringLiteral("end");
    case KXTokenNumber: return KXNumberDescription(m_value.toDouble());
    case KXTokenString:
    case KXTokenIdentifier:
    case KXTokenComment: return m_value.toString();
    case KXTokenPlus: return QStringLiteral("+");
    case KXTokenMinus: return QStringLiteral("-");
    case KXTokenAsterisk: return QStringLiteral("*");
    case KXTokenSlash: return QStringLiteral("/");
    case KXTokenPercent: return QStringLiteral("%");
    case KXTokenOpenParenthesis: return QStringLiteral("(");
    case KXTokenCloseParenthesis: return QStringLiteral(")");
    case KXTokenPoint: return QStringLiteral(".");
    // Shown as a comma even where ";" separates the arguments, because the token does not record
    // which character was scanned.
    case KXTokenSeparator: return QStringLiteral(",");
    case KXTokenQuestionMark: return QStringLiteral("?");
    case KXTokenExclamationMark: return QStringLiteral("!");
    case KXTokenColon: return QStringLiteral(":");
    case KXTokenEqual: return QStringLiteral("==");
    case KXTokenNotEqual: return QStringLiteral("!=");
    case KXTokenLess: return QStringLiteral("<");
    case KXTokenLessOrEqual: return QStringLiteral("<=");
    case KXTokenGreater: return QStringLiteral(">");
    case KXTokenGreaterOrEqual: return QStringLiteral(">=");
    case KXTokenAnd: return QStringLiteral("&&");
    case KXTokenOr: return QStringLiteral("||");
    // A default-constructed token has kind 0 and ends up here.
    default: return QString();
    }
}

// An identifier abc at position 4 reads "[ID abc] ({4, 3})", and a plus sign at 1 reads "+ ({1,
// 1})".
QString KXToken::description() const
{
    QString kindText;
    switch (m_kind) {
    case KXTokenEnd: kindText = QStringLiteral("[END]"); break;
    case KXTokenNumber: kindText = QStringLiteral("[NUM %1]").arg(KXNumberDescription(m_value.toDouble())); break;
    case KXTokenString: kindText = QStringLiteral("[STR %1]").arg(m_value.toString()); break;
    case KXTokenIdentifier: kindText = QStringLiteral("[ID %1]").arg(m_value.toString()); break;
    default: kindText = prettyDescription(); break;
    }
    // Passing both texts to one arg() call fills the two places in a single pass, so a "%2" inside
    // a token's own text stays as it is. Chained calls would replace it.
    return QStringLiteral("%1 (%2)").arg(kindText, KXStringFromRange(m_position));
}
