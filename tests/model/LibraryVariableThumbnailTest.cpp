// The picture a variable shows where it has no value of its own to show:
// "a+b" set in a small font, whatever font the system gives for the one it asks for.

#include "model/library/DLVariable.h"
#include "platform/Bitmap.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// The runs of columns holding any ink, as [first, last] pixel columns.
std::vector<std::pair<int, int>> inkedColumnRuns(const platform::Bitmap& bitmap)
{
    std::vector<std::pair<int, int>> runs;
    for (int x = 0; x < bitmap.pixelsWide(); ++x) {
        bool inked = false;
        for (int y = 0; y < bitmap.pixelsHigh() && !inked; ++y)
            inked = bitmap.pixelRGBA8(x, y).a > 40;
        if (!inked)
            continue;
        if (!runs.empty() && runs.back().second == x - 1)
            runs.back().second = x;
        else
            runs.emplace_back(x, x);
    }
    return runs;
}

TEST(LibraryVariableThumbnail, TheSumsTermsStayApartAndInside)
{
    const auto image = DLVariable::defaultThumbnail();
    ASSERT_TRUE(image);
    ASSERT_FALSE(image->representations().empty());
    const platform::Bitmap& bitmap = image->representations().front().bitmap;
    const double scale = bitmap.pixelsWide() / 16.0;
    const auto runs = inkedColumnRuns(bitmap);
    std::string profile;
    for (const auto& [first, last] : runs)
        profile += " [" + std::to_string(first) + "," + std::to_string(last) + "]";
    SCOPED_TRACE("inked columns:" + profile);
    // "a", "+" and "b": the "b" stands on its own from its place on.
    ASSERT_GE(runs.size(), 3u);
    EXPECT_GE(runs.back().first, int(11 * scale)) << "the b is where it belongs";
    EXPECT_LT(runs[runs.size() - 2].second, int(11.5 * scale)) << "the a+ keeps out of the b's place";
    EXPECT_LT(runs.back().second, bitmap.pixelsWide() - 1) << "the b is not cut by the edge";
}

} // namespace
