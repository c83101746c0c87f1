package android.graphics;

import android.content.res.AssetManager;

public class Typeface {
    public static final int NORMAL = 0;
    public static final int BOLD = 1;
    public static final int ITALIC = 2;
    public static final int BOLD_ITALIC = 3;

    Typeface() {}

    public static Typeface create(String familyName, int style) { return new Typeface(); }
    public static Typeface createFromAsset(AssetManager mgr, String path) { return new Typeface(); }
}
