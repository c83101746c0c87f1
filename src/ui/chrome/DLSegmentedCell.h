#pragma once
// The inspectors' custom-drawn segmented controls (line cap, line join, text
// alignment, cap-inset mode) and their pictures.
//
// DLSegmentedCell draws the whole control: a rounded gradient body, a
// separator after every segment but the last, and per segment a picture from
// its image provider, else the segment's image, else its label; a pressed
// segment under the pointer darkens by black at 0.07, a selected one by 0.2.
// Segment frames widen the segments by their share of the body's border: 4
// for the first, 3 for the last, 1 between.
//
// The providers are stateless drawers of the segment pictures; one attached
// to a cell replaces the segments' own images and labels entirely, even for
// an index it draws nothing for.
//
// DLAlignmentSegmentedCell keeps the platform's bezel and draws a five-line
// text-alignment glyph into each segment.

#include "platform/ui/SegmentedCell.h"

#include <QString>

#include <memory>

namespace platform {
class BezierPath;
}

class DLSegmentedCellImageProvider {
public:
    virtual ~DLSegmentedCellImageProvider() = default;
    // Draws the picture of the segment into `frame` (the segment's inner
    // rectangle) in the current context.
    virtual void drawImageForSegment(unsigned segment, bool selected, const platform::Rect& frame) = 0;
};

class DLSegmentedCell : public platform::ui::SegmentedCell {
public:
    std::unique_ptr<platform::ui::Cell> copy() const override;

    // Shared with copies of the cell; none: the cell draws images and labels.
    const std::shared_ptr<DLSegmentedCellImageProvider>& imageProvider() const { return m_imageProvider; }
    void setImageProvider(std::shared_ptr<DLSegmentedCellImageProvider> provider)
    {
        m_imageProvider = std::move(provider);
    }

    // The segment's width plus its share of the border (see above).
    double widthOfBoundingBoxForSegment(int segment) const;
    platform::Rect frameForSegment(int segment, const platform::Rect& frame) const override;
    // The rectangle a segment's content is drawn in and darkened over.
    static platform::Rect innerRectForSegmentFrame(const platform::Rect& segmentFrame);

    void drawWithFrame(const platform::Rect& frame, platform::ui::View& controlView) override;
    void drawSegment(int segment, const platform::Rect& frame, platform::ui::View& controlView) override;
    // The provided picture, else the image, else the label, into `inner`.
    void drawInteriorForSegment(int segment, const platform::Rect& inner);
    // Each answers whether it drew.
    bool drawProvidedImageForSegment(int segment, const platform::Rect& inner);
    bool drawImageForSegment(int segment, const platform::Rect& inner);
    bool drawTitleForSegment(int segment, const platform::Rect& inner);
    // Where a label of that size is drawn: centred in `inner`, not left of x 3.
    static platform::Rect titleRectForSize(platform::Size size, const platform::Rect& inner);

private:
    std::shared_ptr<DLSegmentedCellImageProvider> m_imageProvider;
};

// ---- pictures of the line cap and join controls (the same for either state) --

class DLSegmentedCellLineCapProvider : public DLSegmentedCellImageProvider {
public:
    // 0 butt, 1 round, 2 square; any other index draws nothing.
    void drawImageForSegment(unsigned segment, bool selected, const platform::Rect& frame) override;
    void drawLineCapButtForSelected(bool selected, const platform::Rect& frame);
    void drawLineCapRoundForSelected(bool selected, const platform::Rect& frame);
    void drawLineCapSquareForSelected(bool selected, const platform::Rect& frame);
};

class DLSegmentedCellLineJoinProvider : public DLSegmentedCellImageProvider {
public:
    // 0 miter, 1 round, 2 bevel; any other index draws nothing.
    void drawImageForSegment(unsigned segment, bool selected, const platform::Rect& frame) override;
    void drawLineJoinMiterForSelected(bool selected, const platform::Rect& frame);
    void drawLineJoinRoundForSelected(bool selected, const platform::Rect& frame);
    void drawLineJoinBevelForSelected(bool selected, const platform::Rect& frame);
};

// The 24 × 12 rectangle the cap and join pictures are drawn in.
platform::Rect DLSegmentIconRect(const platform::Rect& frame);

// ---- pictures kept by the artwork, 19 × 19, at y 2 of the control ----------
// An index past a provider's list draws nothing.

class DLSegmentedCellTextVAlignProvider : public DLSegmentedCellImageProvider {
public:
    // Top, vertical centre, bottom.
    void drawImageForSegment(unsigned segment, bool selected, const platform::Rect& frame) override;
};

class DLSegmentedCellTextHAlignProvider : public DLSegmentedCellImageProvider {
public:
    // Left, centre, right.
    void drawImageForSegment(unsigned segment, bool selected, const platform::Rect& frame) override;
};

class DLSegmentedCellScissorsProvider : public DLSegmentedCellImageProvider {
public:
    // No cap insets, vertical, horizontal, both.
    void drawImageForSegment(unsigned segment, bool selected, const platform::Rect& frame) override;
};

// ---- the light alignment control ----------------------------------------------

class DLAlignmentSegmentedCell : public platform::ui::SegmentedCell {
public:
    std::unique_ptr<platform::ui::Cell> copy() const override;
    void drawSegment(int segment, const platform::Rect& frame, platform::ui::View& controlView) override;
    // The five glyph lines of a segment (0 left, 1 centred, 2 right aligned;
    // any other index: five full lines) in the segment's frame.
    static platform::BezierPath glyphPathForSegment(int segment, const platform::Rect& segmentFrame);
};
