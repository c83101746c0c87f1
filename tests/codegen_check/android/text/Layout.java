package android.text;

import android.graphics.Canvas;

public abstract class Layout {
    public enum Alignment { ALIGN_NORMAL, ALIGN_OPPOSITE, ALIGN_CENTER }

    private final CharSequence text;
    private final TextPaint paint;
    private final int width;
    private final Alignment alignment;
    private final float spacingMult;
    private final float spacingAdd;

    protected Layout(CharSequence text, TextPaint paint, int width, Alignment align, float spacingMult, float spacingAdd) {
        this.text = text;
        this.paint = paint;
        this.width = width;
        this.alignment = align;
        this.spacingMult = spacingMult;
        this.spacingAdd = spacingAdd;
    }

    public void draw(Canvas canvas) {}
    public int getHeight() { return 0; }
    public final int getWidth() { return width; }
    public int getLineCount() { return 0; }
    public final CharSequence getText() { return text; }
    public final TextPaint getPaint() { return paint; }
    public final Alignment getAlignment() { return alignment; }
    public final float getSpacingMultiplier() { return spacingMult; }
    public final float getSpacingAdd() { return spacingAdd; }
}
