// The identifier arrays of library drags: what the writer makes reads back
// unchanged, and outside bytes that are not such an array are refused.
#include "model/library/DLLibraryDragTypes.h"

#include <gtest/gtest.h>

namespace {

using namespace DLLibraryDragTypes;

TEST(LibraryDragIdentifiers, WrittenArraysReadBackUnchanged)
{
    // The empty list, the repeated name and the empty string must all survive, so the writer may
    // neither drop nor merge entries. The last row adds quotes, a backslash, control characters
    // and non-ASCII text.
    const std::vector<QStringList> cases{
        {},
        {QStringLiteral("Red")},
        {QStringLiteral("Red"), QStringLiteral("Red"), QString()},
        {QStringLiteral("say \"hi\"\\n"), QStringLiteral("Grün ✓"), QStringLiteral("a\nb\tc")},
    };
    for (const auto& identifiers : cases) {
        const QByteArray data = dataWithIdentifiers(identifiers);
        EXPECT_TRUE(data.startsWith('[')) << data.constData();
        // The reader returns an optional, so for the empty list this demands a present but empty
        // value, not a refusal.
        EXPECT_EQ(identifiersWithData(data), identifiers) << data.constData();
    }
}

TEST(LibraryDragIdentifiers, RefusesWhatIsNotABoundedStringArray)
{
    // One character past the limit and exactly at it, so a bound that is off by one fails one of
    // the two rows below.
    const QString tooLong(maxIdentifierLength + 1, QLatin1Char('x'));
    const QString longest(maxIdentifierLength, QLatin1Char('x'));
    const struct {
        const char* name;
        QByteArray data;
        bool accepted;
    } cases[] = {
        {"empty bytes", QByteArray(), false},
        {"not JSON", "Red", false},
        {"cut short", "[\"Red\"", false},
        {"object", "{\"a\":\"b\"}", false},
        {"bare string", "\"Red\"", false},
        {"number element", "[\"Red\",1]", false},
        {"nested array", "[[\"Red\"]]", false},
        {"null element", "[null]", false},
        {"element too long", dataWithIdentifiers({tooLong}), false},
        {"longest element", dataWithIdentifiers({longest}), true},
        {"spaces around", " [ \"Red\" ] ", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(identifiersWithData(c.data).has_value(), c.accepted) << c.name;
}

TEST(LibraryDragIdentifiers, RefusesMoreIdentifiersThanTheBound)
{
    // The loop runs up to and including the bound, giving maxIdentifierCount + 1 empty strings.
    // Empty strings are accepted elsewhere, so the count alone causes the refusal; a bound of 2
    // would give ["","",""].
    QByteArray data("[");
    for (qsizetype i = 0; i <= maxIdentifierCount; ++i)
        data += i == 0 ? "\"\"" : ",\"\"";
    data += "]";
    EXPECT_FALSE(identifiersWithData(data).has_value());
}

} // namespace
