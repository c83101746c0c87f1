#pragma once
// The product's web address, written into the comment at the top of the
// files the style classes generate.

#include <QString>

inline QString DLProductWebAddress() { return QStringLiteral("https://www.norvane.com/drawlume"); }
