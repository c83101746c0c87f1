package android.graphics;

// Keeps what it is set to, so that a canvas can draw with it: colour (its
// alpha among it), style, stroke, flags, path effect, shader and transfer
// mode, with the public API's defaults (black, fill, hairline, miter 4).
public class Paint {
    public static final int ANTI_ALIAS_FLAG = 1;

    public enum Style { FILL, STROKE, FILL_AND_STROKE }
    public enum Join { MITER, ROUND, BEVEL }
    public enum Cap { BUTT, ROUND, SQUARE }

    int flags;
    int color;
    Style style;
    float strokeWidth;
    Join join;
    Cap cap;
    float miter;
    PathEffect pathEffect;
    Shader shader;
    Xfermode xfermode;
    float textSize;
    Typeface typeface;
    MaskFilter maskFilter;

    public Paint() { this(0); }
    public Paint(int flags) {
        reset();
        this.flags = flags;
    }
    public Paint(Paint paint) {
        reset();
        set(paint);
    }

    public void reset() {
        flags = 0;
        color = Color.BLACK;
        style = Style.FILL;
        strokeWidth = 0;
        join = Join.MITER;
        cap = Cap.BUTT;
        miter = 4;
        pathEffect = null;
        shader = null;
        xfermode = null;
        textSize = 12;
        typeface = null;
        maskFilter = null;
    }
    public void set(Paint source) {
        if (source == null || source == this)
            return;
        flags = source.flags;
        color = source.color;
        style = source.style;
        strokeWidth = source.strokeWidth;
        join = source.join;
        cap = source.cap;
        miter = source.miter;
        pathEffect = source.pathEffect;
        shader = source.shader;
        xfermode = source.xfermode;
        textSize = source.textSize;
        typeface = source.typeface;
        maskFilter = source.maskFilter;
    }
    public int getFlags() { return flags; }
    public void setFlags(int flags) { this.flags = flags; }
    public boolean isAntiAlias() { return (flags & ANTI_ALIAS_FLAG) != 0; }
    public void setAntiAlias(boolean antiAlias) { flags = antiAlias ? flags | ANTI_ALIAS_FLAG : flags & ~ANTI_ALIAS_FLAG; }
    public void setColor(int color) { this.color = color; }
    public int getColor() { return color; }
    public void setAlpha(int alpha) { color = (color & 0x00FFFFFF) | (Math.max(0, Math.min(255, alpha)) << 24); }
    public int getAlpha() { return color >>> 24; }
    public void setARGB(int a, int r, int g, int b) { color = Color.argb(a, r, g, b); }
    public Xfermode getXfermode() { return xfermode; }
    public Xfermode setXfermode(Xfermode xfermode) { this.xfermode = xfermode; return xfermode; }
    public Style getStyle() { return style; }
    public void setStyle(Style style) { this.style = style; }
    public float getStrokeWidth() { return strokeWidth; }
    public void setStrokeWidth(float width) { if (width >= 0) strokeWidth = width; }
    public Join getStrokeJoin() { return join; }
    public void setStrokeJoin(Join join) { this.join = join; }
    public Cap getStrokeCap() { return cap; }
    public void setStrokeCap(Cap cap) { this.cap = cap; }
    public float getStrokeMiter() { return miter; }
    public void setStrokeMiter(float miter) { if (miter >= 0) this.miter = miter; }
    public PathEffect getPathEffect() { return pathEffect; }
    public PathEffect setPathEffect(PathEffect effect) { pathEffect = effect; return effect; }
    public Shader getShader() { return shader; }
    public Shader setShader(Shader shader) { this.shader = shader; return shader; }
    public float getTextSize() { return textSize; }
    public void setTextSize(float textSize) { this.textSize = textSize; }
    public Typeface getTypeface() { return typeface; }
    public Typeface setTypeface(Typeface typeface) { this.typeface = typeface; return typeface; }
    // Kept as given, so that a run can see the filter the shadow class set.
    public MaskFilter setMaskFilter(MaskFilter filter) { maskFilter = filter; return filter; }
    public MaskFilter getMaskFilter() { return maskFilter; }
}
