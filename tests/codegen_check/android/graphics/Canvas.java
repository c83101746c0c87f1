package android.graphics;

public class Canvas {
    public static final int ALL_SAVE_FLAG = 0x1F;

    private final Bitmap bitmap;

    public Canvas() { bitmap = null; }
    // The canvas draws into the bitmap and takes its size.
    public Canvas(Bitmap bitmap) {
        if (bitmap == null)
            throw new NullPointerException("bitmap");
        this.bitmap = bitmap;
    }

    public int getWidth() { return bitmap == null ? 0 : bitmap.getWidth(); }
    public int getHeight() { return bitmap == null ? 0 : bitmap.getHeight(); }

    public int save() { return 0; }
    public int saveLayer(RectF bounds, Paint paint, int saveFlags) { return 0; }
    public int saveLayerAlpha(RectF bounds, int alpha, int saveFlags) { return 0; }
    public void restore() {}
    public void restoreToCount(int saveCount) {}

    public void translate(float dx, float dy) {}
    public void scale(float sx, float sy) {}
    public void rotate(float degrees) {}
    public void concat(Matrix matrix) {}

    public boolean clipRect(RectF rect) { return false; }
    public boolean clipPath(Path path) { return false; }

    public void drawColor(int color) {}
    public void drawPaint(Paint paint) {}
    public void drawRect(RectF rect, Paint paint) {}
    public void drawOval(RectF oval, Paint paint) {}
    public void drawPath(Path path, Paint paint) {}
    public void drawText(String text, float x, float y, Paint paint) {}
}
