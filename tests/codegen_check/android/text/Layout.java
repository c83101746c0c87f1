package android.text;

import android.graphics.Canvas;

public abstract class Layout {
    public enum Alignment { ALIGN_NORMAL, ALIGN_OPPOSITE, ALIGN_CENTER }

    public void draw(Canvas canvas) {}
    public int getHeight() { return 0; }
    public int getWidth() { return 0; }
    public int getLineCount() { return 0; }
}
