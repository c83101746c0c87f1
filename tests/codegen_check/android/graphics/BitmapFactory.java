package android.graphics;

import android.content.res.Resources;

public class BitmapFactory {
    public BitmapFactory() {}

    // A new bitmap per decode, so that callers can tell a decode from a reuse.
    public static Bitmap decodeResource(Resources res, int id) { return new Bitmap(); }
}
