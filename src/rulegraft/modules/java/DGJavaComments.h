#pragma once
// The text of a Java comment made safe from javac's Unicode escapes.
//
// javac turns every "\u" preceded by an odd run of backslashes into the
// character it names before it reads anything else, comments included: a
// comment "// C:\users" is refused as an illegal escape, and "\u000a" in a
// name ends a line comment early. Doubling each run of backslashes that
// stands directly before a "u" leaves every such run even; the rest of the
// text is unchanged.

#include "rulegraft/core/DGTree.h"

#include <QString>
#include <QStringView>

// The text with each run of backslashes directly before "u" doubled.
QString DGJavaCommentSafeText(QStringView text);

// The same over a tree about to be printed: its string leaves in printing
// order, a run that ends one leaf counting on into the next leaf that
// follows it directly (only printer markers that write nothing between).
// Other trees are kept as they are.
DGTreeRef DGJavaCommentSafeTree(const DGTree* tree);
