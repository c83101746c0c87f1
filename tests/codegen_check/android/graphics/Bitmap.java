package android.graphics;

import java.awt.image.BufferedImage;
import java.io.IOException;
import java.io.OutputStream;

// Pixels in a premultiplied java.awt image, so that a canvas can draw into
// the bitmap and the picture can be read back or written as PNG.
public final class Bitmap {
    public enum Config { ALPHA_8, RGB_565, ARGB_4444, ARGB_8888 }
    public enum CompressFormat { JPEG, PNG, WEBP }

    private final int width;
    private final int height;
    private final Config config;
    final BufferedImage image;

    // A decoded picture, copied into premultiplied pixels of its size.
    Bitmap(BufferedImage decoded) {
        this(decoded.getWidth(), decoded.getHeight(), Config.ARGB_8888);
        if (image != null) {
            java.awt.Graphics2D g = image.createGraphics();
            g.setComposite(java.awt.AlphaComposite.Src);
            g.drawImage(decoded, 0, 0, null);
            g.dispose();
        }
    }

    private Bitmap(int width, int height, Config config) {
        this.width = width;
        this.height = height;
        this.config = config;
        image = width > 0 && height > 0 ? new BufferedImage(width, height, BufferedImage.TYPE_INT_ARGB_PRE) : null;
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

    // Colours as packed ints, not premultiplied.
    public int getPixel(int x, int y) { return image.getRGB(x, y); }
    public void setPixel(int x, int y, int color) { image.setRGB(x, y, color); }
    public void eraseColor(int color) {
        if (image == null)
            return;
        for (int y = 0; y < height; y++)
            for (int x = 0; x < width; x++)
                image.setRGB(x, y, color);
    }

    public boolean compress(CompressFormat format, int quality, OutputStream stream) {
        if (image == null || format != CompressFormat.PNG)
            return false;
        try {
            BufferedImage plain = new BufferedImage(width, height, BufferedImage.TYPE_INT_ARGB);
            for (int y = 0; y < height; y++)
                for (int x = 0; x < width; x++)
                    plain.setRGB(x, y, image.getRGB(x, y));
            return javax.imageio.ImageIO.write(plain, "png", stream);
        } catch (IOException e) {
            return false;
        }
    }
}
