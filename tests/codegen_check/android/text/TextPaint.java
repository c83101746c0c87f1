package android.text;

import android.graphics.Paint;

// A paint that lays out text; its typeface and size are the Paint's, so
// set copies them.
public class TextPaint extends Paint {
    public TextPaint() { super(); }
    public TextPaint(int flags) { super(flags); }
    public TextPaint(Paint p) { super(p); }

    public void set(TextPaint tp) { super.set(tp); }
}
