package android.graphics;

import java.awt.Font;
import java.awt.font.FontRenderContext;

// Not part of the public API: the java.awt font a paint draws text in (its
// typeface, the system's sans serif for none, at its text size) and the
// context text is measured in, for the text layouts of android.text.
public final class StandInText {
    private StandInText() {}

    // Antialiased, fractional advances: as the canvas fills glyphs.
    public static final FontRenderContext CONTEXT = new FontRenderContext(null, true, true);

    public static Font fontOf(Paint paint) {
        Typeface typeface = paint.getTypeface() == null ? Typeface.DEFAULT : paint.getTypeface();
        return typeface.font.deriveFont(Math.max(0f, paint.getTextSize()));
    }
}
