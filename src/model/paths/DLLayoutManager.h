#pragma once
// A glyph-outline collector: where a layout manager would draw glyphs, this
// one appends their outlines to one path and draws nothing. Each glyph's
// outline is mirrored at its baseline and placed at its position, so the path
// holds the text upright in y-down coordinates; the caller flips and moves it
// into its own space.

#include "platform/BezierPath.h"
#include "platform/Font.h"
#include "platform/Geometry.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace platform {
class TextLayout;
}

class DLLayoutManager {
public:
    using Glyph = std::uint32_t; // a glyph index of the font

    // A new layout manager collecting into a new empty path.
    static std::shared_ptr<DLLayoutManager> layoutManager();

    // The collecting path; none collects nothing.
    const std::optional<platform::BezierPath>& glyphsPath() const { return m_glyphsPath; }
    void setGlyphsPath(std::optional<platform::BezierPath> path) { m_glyphsPath = std::move(path); }

    // The glyph-drawing entry: for each glyph in order, a move to (0, 0) and
    // the glyph's outline (y-up font space), scaled by (1, -1) and moved to its
    // position, are appended to the collecting path.
    void showCGGlyphs(const Glyph* glyphs, const platform::Point* positions, size_t count,
                      const platform::Font& font);
    // Draws a laid-out text with its top-left corner at origin in a y-down
    // space: its outlines are collected, nothing is drawn.
    void drawGlyphs(const platform::TextLayout& layout, platform::Point origin);

    // The outline of one glyph of the font in y-up font space, its origin on
    // the baseline; empty for a glyph without outline.
    static platform::BezierPath outlineOfGlyph(Glyph glyph, const platform::Font& font);

private:
    std::optional<platform::BezierPath> m_glyphsPath;
};
