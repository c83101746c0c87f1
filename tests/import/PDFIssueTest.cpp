/*
 * Builds import issues and marks directly from values, without a PDF, and checks the text,
 * identity and merging of the issues and the parent links of the marks. Identity rests on type and
 * label alone, and pages stay out of it, so two issues about the same thing can be folded into one
 * that covers the pages of both.
 */
#include "import/DLPDFIssue.h"
#include "import/DLPDFMark.h"

#include <gtest/gtest.h>

using platform::IndexSet;

TEST(DLPDFIssue, MessagesByType)
{
    const struct {
        QString type;
        QString label;
        IndexSet pages;
        const char* message;
    } cases[] = {
        {DLPDFIssue::kMissingFont, "Helvetica", {2}, "Font Helvetica is missing on page 2."},
        {DLPDFIssue::kParseFailure, "page 1", {1, 2, 3}, "Failed to parse pages 1-3."},
        {DLPDFIssue::kLimitedSupport, "Tiling Patterns", {1, 4}, "Some Tiling Patterns on pages 1 and 4 are not supported."},
        {DLPDFIssue::kUnsupportedFeature, QString(), {1}, "??? on page 1 is not supported."},
        {"Odd Thing", "Widgets", {1, 3, 5, 7, 9, 11, 12},
         "There was an issue with Widgets on pages 1, 3, 5, 7, 9 and 2 more."},
    };
    for (const auto& c : cases) {
        const DLPDFIssue issue(c.type, c.label, c.pages);
        EXPECT_EQ(issue.message(), QString::fromUtf8(c.message));
        EXPECT_EQ(issue.description(), issue.message());
        EXPECT_TRUE(issue.debugDescription().contains(c.type));
    }
}

TEST(DLPDFIssue, EqualByTypeAndLabelAndMergedByPages)
{
    const DLPDFIssue helvetica(DLPDFIssue::kMissingFont, "Helvetica", {1});
    const DLPDFIssue times(DLPDFIssue::kMissingFont, "Times", {1});
    const DLPDFIssue tiling1(DLPDFIssue::kLimitedSupport, "Tiling Patterns", {1});
    const DLPDFIssue tiling4(DLPDFIssue::kLimitedSupport, "Tiling Patterns", {4});
    const DLPDFIssue unlabelled(DLPDFIssue::kUnsupportedFeature, QString(), {1});
    const DLPDFIssue emptyLabel(DLPDFIssue::kUnsupportedFeature, QStringLiteral(""), {2});

    EXPECT_FALSE(helvetica == times);
    EXPECT_TRUE(tiling1 == tiling4);
    // Equal issues must hash alike, or a hashed container would keep both.
    EXPECT_EQ(tiling1.hash(), tiling4.hash());
    EXPECT_TRUE(unlabelled == DLPDFIssue(DLPDFIssue::kUnsupportedFeature, QString(), {3}));
    // QString itself compares null and empty as equal, so the issue has to tell them apart
    // explicitly. The differing pages are not the reason, as the line above shows.
    EXPECT_FALSE(unlabelled == emptyLabel);

    const std::optional<DLPDFIssue> merged = tiling1.mergedIssueWith(tiling4);
    ASSERT_TRUE(merged);
    EXPECT_EQ(merged->pages(), (IndexSet{1, 4}));
    EXPECT_EQ(merged->message(), "Some Tiling Patterns on pages 1 and 4 are not supported.");
    EXPECT_FALSE(helvetica.mergedIssueWith(times));
    // Merging with nothing yields the issue with its own pages, whereas a different label yields
    // no value.
    const std::optional<DLPDFIssue> alone = helvetica.mergedIssueWith(std::nullopt);
    ASSERT_TRUE(alone);
    EXPECT_EQ(alone->pages(), (IndexSet{1}));
}

TEST(DLPDFMark, ChainsToItsParent)
{
    auto outer = DLPDFMark::markWithParent(nullptr, "Layer", platform::ValueDictionary{{u"Name", u"Shadow"}});
    auto inner = DLPDFMark::markWithParent(outer, "Span", std::nullopt);
    EXPECT_EQ(inner->parent(), outer);
    EXPECT_EQ(inner->tag(), "Span");
    EXPECT_FALSE(inner->properties());
    EXPECT_EQ(outer->properties()->value(u"Name").toString(), "Shadow");
}
