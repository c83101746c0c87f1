package android.text;

import android.graphics.Canvas;
import android.graphics.StandInText;
import java.awt.Font;
import java.awt.font.LineBreakMeasurer;
import java.awt.font.LineMetrics;
import java.awt.font.TextAttribute;
import java.awt.font.TextLayout;
import java.text.AttributedString;
import java.util.ArrayList;
import java.util.List;

// Lays its text out in the paint's font when it is made: each paragraph
// (ended by a line break) broken into lines no wider than the width
// (java.awt.font.LineBreakMeasurer, at spaces where it can), each line as
// high as the font's ascent and descent (times the spacing multiplier,
// plus the spacing added), placed by the alignment as the public API
// places them (the opposite edge less the line's width, or the middle of
// what is left, in whole pixels). It keeps what it was built from (the
// Layout getters answer it). draw draws each line with Canvas.drawText in
// the paint as it is then: colour, mask filter and transfer mode included.
public class StaticLayout extends Layout {
    private final boolean includePad;
    private final List<String> lines = new ArrayList<>();
    private final List<Float> lineWidths = new ArrayList<>();
    private float ascent;
    private float lineHeight;

    public StaticLayout(CharSequence source, TextPaint paint, int width, Layout.Alignment align, float spacingmult,
                        float spacingadd, boolean includepad) {
        super(source, paint, width, align, spacingmult, spacingadd);
        this.includePad = includepad;
        Font font = paint == null ? new Font(Font.SANS_SERIF, Font.PLAIN, 12) : StandInText.fontOf(paint);
        LineMetrics metrics = font.getLineMetrics("Xg", StandInText.CONTEXT);
        ascent = metrics.getAscent();
        lineHeight = (metrics.getAscent() + metrics.getDescent()) * spacingmult + spacingadd;
        String text = source == null ? "" : source.toString();
        for (String paragraph : text.split("\n", -1)) {
            if (paragraph.isEmpty()) {
                lines.add("");
                lineWidths.add(0f);
                continue;
            }
            AttributedString attributed = new AttributedString(paragraph);
            attributed.addAttribute(TextAttribute.FONT, font);
            LineBreakMeasurer measurer = new LineBreakMeasurer(attributed.getIterator(), StandInText.CONTEXT);
            while (measurer.getPosition() < paragraph.length()) {
                int start = measurer.getPosition();
                TextLayout line = measurer.nextLayout(Math.max(1, width));
                lines.add(paragraph.substring(start, measurer.getPosition()));
                lineWidths.add(line.getVisibleAdvance());
            }
        }
    }

    public boolean getIncludePad() { return includePad; }

    @Override
    public int getLineCount() { return lines.size(); }

    @Override
    public int getHeight() { return Math.round(lineHeight * lines.size()); }

    public int getLineTop(int line) { return Math.round(lineHeight * line); }
    public int getLineBaseline(int line) { return Math.round(lineHeight * line + ascent); }
    public float getLineWidth(int line) { return lineWidths.get(line); }

    public float getLineLeft(int line) {
        int max = (int) Math.ceil(lineWidths.get(line));
        switch (getAlignment() == null ? Alignment.ALIGN_NORMAL : getAlignment()) {
        case ALIGN_OPPOSITE: return getWidth() - max;
        case ALIGN_CENTER: return (getWidth() - (max & ~1)) >> 1;
        default: return 0;
        }
    }

    @Override
    public void draw(Canvas canvas) {
        if (canvas == null || getPaint() == null)
            return;
        for (int i = 0; i < lines.size(); i++)
            canvas.drawText(lines.get(i), getLineLeft(i), lineHeight * i + ascent, getPaint());
    }
}
