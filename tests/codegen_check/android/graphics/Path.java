package android.graphics;

public class Path {
    public enum Direction { CW, CCW }
    public enum FillType { WINDING, EVEN_ODD, INVERSE_WINDING, INVERSE_EVEN_ODD }

    public Path() {}
    public Path(Path source) {}

    public void reset() {}
    public void moveTo(float x, float y) {}
    public void lineTo(float x, float y) {}
    public void cubicTo(float x1, float y1, float x2, float y2, float x3, float y3) {}
    public void close() {}
    public void setFillType(FillType fillType) {}
    public void transform(Matrix matrix) {}
    public void addRect(RectF rect, Direction direction) {}
    public void addOval(RectF oval, Direction direction) {}
    public void addArc(RectF oval, float startAngle, float sweepAngle) {}
    public void addRoundRect(RectF rect, float rx, float ry, Direction direction) {}
    public void addRoundRect(RectF rect, float[] radii, Direction direction) {}
}
