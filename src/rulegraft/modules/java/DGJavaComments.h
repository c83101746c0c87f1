#pragma once
// The text of a Java comment made safe from javac's Unicode escapes, and
// the text of a block comment from its own end.
//
// javac turns every "\u" preceded by an odd run of backslashes into the
// character it names before it reads anything else, comments included: a
// comment "// C:\users" is refused as an illegal escape, and "\u000a" in a
// name ends a line comment early. Doubling each run of backslashes that
// stands directly before a "u" leaves every such run even.
//
// Inside a block comment ("/** ... */") a "*/" of the text would end the
// comment there and leave the rest as code: its "/" is written "&#47;", the
// entity JavaDoc shows as "/". A line comment keeps "*/" as it is. The rest
// of the text is unchanged.

#include "rulegraft/core/DGTree.h"

#include <QString>
#include <QStringView>

// The comment a text stands in.
enum class DGJavaComment { Line, Block };

// The text with each run of backslashes directly before "u" doubled, and in
// a block comment every "*/" written "*&#47;".
QString DGJavaCommentSafeText(QStringView text, DGJavaComment comment = DGJavaComment::Line);

// The same over a tree about to be printed: its string leaves in printing
// order, a run of backslashes or a "*" that ends one leaf counting on into
// the next leaf that follows it directly (only printer markers that write
// nothing between). Other trees are kept as they are.
DGTreeRef DGJavaCommentSafeTree(const DGTree* tree, DGJavaComment comment = DGJavaComment::Line);
