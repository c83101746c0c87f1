/*
 * Picks an element by an index that may count from the end, and filters, averages and describes
 * index sets. The functions are independent of each other and leave their input unchanged. Empty
 * sets and indexes out of bounds have results of their own instead of failing.
 */
#include "foundation/IndexAdditions.h"

#include <QStringList>

namespace foundation {

platform::Value at(const platform::ValueArray& array, qint64 index)
{
    const qint64 count = qint64(array.size());
    // With 5 elements, −1 becomes 4, while −6 becomes −1 and gives an empty value.
    if (index < 0)
        index += count;
    if (index < 0 || index >= count)
        return {};
    return array[size_t(index)];
}

platform::IndexSet indexesInRange(const platform::IndexSet& set, const platform::Range& range)
{
    platform::IndexSet out;
    for (qsizetype index : set) {
        if (range.contains(index))
            out.add(index);
    }
    return out;
}

qint64 meanIndex(const platform::IndexSet& set)
{
    if (set.isEmpty())
        return platform::kNotFound;
    // Indexes are non-negative, so the running mean never overflows as a sum could.
    const qint64 n = set.count();
    qint64 quotient = 0, remainder = 0;
    for (qsizetype index : set) {
        // Quotient times n plus remainder equals the sum so far, with the remainder kept below n.
        // For 3, 4 and 8 the result is 5; fractions are dropped.
        quotient += index / n;
        remainder += index % n;
        if (remainder >= n) {
            quotient += remainder / n;
            remainder %= n;
        }
    }
    return quotient;
}

QString indexDescription(const platform::IndexSet& set)
{
    if (set.isEmpty())
        return {};
    constexpr int kListedRuns = 5;
    QStringList items;
    qint64 unlisted = set.count();
    const auto& indexes = set.indexes();
    size_t i = 0;
    while (i < indexes.size() && items.size() < kListedRuns) {
        size_t j = i;
        // Extends the run while indexes are consecutive: 1, 2, 3, 7 gives "1-3 and 7".
        while (j + 1 < indexes.size() && indexes[j + 1] == indexes[j] + 1)
            ++j;
        items << (i == j ? QString::number(indexes[i]) : QString::number(indexes[i]) + u'-' + QString::number(indexes[j]));
        unlisted -= qint64(j - i + 1);
        i = j + 1;
    }
    // Counts the indexes left, not the runs: 1, 3, 5, 7, 9, 11, 12 ends in "9 and 2 more".
    if (items.size() > 1 && unlisted > 0)
        items << QString::number(unlisted) + QStringLiteral(" more");
    if (items.size() == 1)
        return items.front();
    const QString last = items.takeLast();
    return items.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
}

} // namespace foundation
