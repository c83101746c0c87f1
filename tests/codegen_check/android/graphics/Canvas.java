package android.graphics;

public class Canvas {
    public Canvas() {}

    public int getWidth() { return 0; }
    public int getHeight() { return 0; }

    public int save() { return 0; }
    public void restore() {}
    public void restoreToCount(int saveCount) {}

    public void translate(float dx, float dy) {}
    public void scale(float sx, float sy) {}
    public void rotate(float degrees) {}
    public void concat(Matrix matrix) {}

    public boolean clipRect(RectF rect) { return false; }
    public boolean clipPath(Path path) { return false; }

    public void drawColor(int color) {}
    public void drawRect(RectF rect, Paint paint) {}
    public void drawOval(RectF oval, Paint paint) {}
    public void drawPath(Path path, Paint paint) {}
    public void drawText(String text, float x, float y, Paint paint) {}
}
