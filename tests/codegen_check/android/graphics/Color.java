package android.graphics;

// Packed colours as the public API has them: alpha in the top byte, then
// red, green, blue; HSV with hue in degrees and saturation and value from
// 0 to 1. Working bodies, so that generated colour code can be run.
public class Color {
    public static final int BLACK = 0xFF000000;
    public static final int DKGRAY = 0xFF444444;
    public static final int GRAY = 0xFF888888;
    public static final int LTGRAY = 0xFFCCCCCC;
    public static final int WHITE = 0xFFFFFFFF;
    public static final int RED = 0xFFFF0000;
    public static final int GREEN = 0xFF00FF00;
    public static final int BLUE = 0xFF0000FF;
    public static final int YELLOW = 0xFFFFFF00;
    public static final int CYAN = 0xFF00FFFF;
    public static final int MAGENTA = 0xFFFF00FF;
    public static final int TRANSPARENT = 0;

    public Color() {}

    public static int argb(int alpha, int red, int green, int blue) {
        return (alpha & 0xFF) << 24 | (red & 0xFF) << 16 | (green & 0xFF) << 8 | (blue & 0xFF);
    }
    public static int rgb(int red, int green, int blue) { return argb(255, red, green, blue); }
    public static int alpha(int color) { return color >>> 24; }
    public static int red(int color) { return (color >> 16) & 0xFF; }
    public static int green(int color) { return (color >> 8) & 0xFF; }
    public static int blue(int color) { return color & 0xFF; }

    public static void RGBToHSV(int red, int green, int blue, float[] hsv) {
        float r = red / 255f, g = green / 255f, b = blue / 255f;
        float max = Math.max(r, Math.max(g, b)), min = Math.min(r, Math.min(g, b));
        float delta = max - min;
        float h = 0;
        if (delta > 0) {
            if (max == r)
                h = (g - b) / delta;
            else if (max == g)
                h = 2 + (b - r) / delta;
            else
                h = 4 + (r - g) / delta;
            h *= 60;
            if (h < 0)
                h += 360;
        }
        hsv[0] = h;
        hsv[1] = max == 0 ? 0 : delta / max;
        hsv[2] = max;
    }
    public static void colorToHSV(int color, float[] hsv) { RGBToHSV(red(color), green(color), blue(color), hsv); }

    // Values out of range are pinned: a hue outside 0 to 360 counts as 0.
    public static int HSVToColor(int alpha, float[] hsv) {
        float h = hsv[0] < 0 || hsv[0] >= 360 ? 0 : hsv[0] / 60;
        float s = Math.max(0, Math.min(1, hsv[1]));
        float v = Math.max(0, Math.min(1, hsv[2]));
        int value = Math.round(v * 255);
        if (s <= 0)
            return argb(alpha, value, value, value);
        int sector = (int) Math.floor(h);
        float f = h - sector;
        int p = Math.round((1 - s) * v * 255);
        int q = Math.round((1 - s * f) * v * 255);
        int t = Math.round((1 - s * (1 - f)) * v * 255);
        switch (sector) {
        case 0: return argb(alpha, value, t, p);
        case 1: return argb(alpha, q, value, p);
        case 2: return argb(alpha, p, value, t);
        case 3: return argb(alpha, p, q, value);
        case 4: return argb(alpha, t, p, value);
        default: return argb(alpha, value, p, q);
        }
    }
    public static int HSVToColor(float[] hsv) { return HSVToColor(255, hsv); }
}
