package android.graphics;

public class Paint {
    public static final int ANTI_ALIAS_FLAG = 1;

    public enum Style { FILL, STROKE, FILL_AND_STROKE }
    public enum Join { MITER, ROUND, BEVEL }
    public enum Cap { BUTT, ROUND, SQUARE }

    public Paint() {}
    public Paint(int flags) {}
    public Paint(Paint paint) {}

    public void reset() {}
    public void set(Paint source) {}
    public void setFlags(int flags) {}
    public void setAntiAlias(boolean antiAlias) {}
    public void setColor(int color) {}
    public int getColor() { return 0; }
    public void setAlpha(int alpha) {}
    public int getAlpha() { return 0; }
    public Xfermode setXfermode(Xfermode xfermode) { return xfermode; }
    public void setStyle(Style style) {}
    public void setStrokeWidth(float width) {}
    public void setStrokeJoin(Join join) {}
    public void setStrokeCap(Cap cap) {}
    public void setStrokeMiter(float miter) {}
    public PathEffect setPathEffect(PathEffect effect) { return effect; }
    public Shader setShader(Shader shader) { return shader; }
    public MaskFilter setMaskFilter(MaskFilter filter) { maskFilter = filter; return filter; }
    public MaskFilter getMaskFilter() { return maskFilter; }
    public void setTextSize(float textSize) {}
    public Typeface setTypeface(Typeface typeface) { return typeface; }

    private MaskFilter maskFilter;
}
