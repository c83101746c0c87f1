#pragma once
// Index helpers: reading an array by a signed index, and the subsets, mean
// and readable list of an index set (page lists in import messages).

#include "platform/Geometry.h"
#include "platform/IndexSet.h"
#include "platform/Value.h"

#include <QString>

namespace foundation {

// The element at the index; a negative index counts from the end (-1 is the
// last element). Outside the array, or a null element: a null Value.
platform::Value at(const platform::ValueArray& array, qint64 index);

// The set's indexes that lie in the range.
platform::IndexSet indexesInRange(const platform::IndexSet& set, const platform::Range& range);

// The sum of the indexes divided by their count, rounded down;
// platform::kNotFound for an empty set.
qint64 meanIndex(const platform::IndexSet& set);

// The set as a short list of its runs: "2", "2-4", "1, 3 and 5",
// "1, 3, 5, 7, 9 and 2 more" (at most five runs, then the count of the
// indexes left). A null string for an empty set.
QString indexDescription(const platform::IndexSet& set);

} // namespace foundation
