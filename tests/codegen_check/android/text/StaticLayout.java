package android.text;

// Keeps what it was built from (the Layout getters answer it), so a run
// can tell which layout it was handed and how it was made.
public class StaticLayout extends Layout {
    private final boolean includePad;

    public StaticLayout(CharSequence source, TextPaint paint, int width, Layout.Alignment align, float spacingmult,
                        float spacingadd, boolean includepad) {
        super(source, paint, width, align, spacingmult, spacingadd);
        this.includePad = includepad;
    }

    public boolean getIncludePad() { return includePad; }

    // Ten units a line, a line per line break and one more.
    @Override
    public int getLineCount() {
        CharSequence text = getText();
        int lines = 1;
        for (int i = 0; text != null && i < text.length(); i++) {
            if (text.charAt(i) == '\n') lines++;
        }
        return lines;
    }

    @Override
    public int getHeight() { return 10 * getLineCount(); }
}
