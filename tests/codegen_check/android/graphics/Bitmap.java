package android.graphics;

public final class Bitmap {
    public enum Config { ALPHA_8, RGB_565, ARGB_4444, ARGB_8888 }

    private final int width;
    private final int height;
    private final Config config;

    Bitmap() { this(0, 0, null); }

    private Bitmap(int width, int height, Config config) {
        this.width = width;
        this.height = height;
        this.config = config;
    }

    // As on the device, a bitmap without pixels cannot be made.
    public static Bitmap createBitmap(int width, int height, Config config) {
        if (width <= 0 || height <= 0)
            throw new IllegalArgumentException("width and height must be > 0");
        if (config == null)
            throw new NullPointerException("config");
        return new Bitmap(width, height, config);
    }

    public int getWidth() { return width; }
    public int getHeight() { return height; }
    public Config getConfig() { return config; }
}
