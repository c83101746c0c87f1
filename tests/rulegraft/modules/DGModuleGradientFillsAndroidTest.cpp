#include "rulegraft/modules/AndroidGradientsCases.h"
#include "rulegraft/modules/ModuleRun.h"

#include <gtest/gtest.h>
#include <iostream>

namespace {

TEST(DGModuleGradientFillsAndroid, Probe)
{
    for (const AndroidGraphicsCase& c : androidGradientsCases()) {
        QString error;
        const QString text = androidGraphicsCode(c.body, &error);
        std::cout << "==== " << c.name << " " << error.toStdString() << "\n" << text.toStdString() << "\n";
    }
}

} // namespace
