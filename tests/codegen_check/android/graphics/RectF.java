package android.graphics;

// A data class, so generated geometry can be run and its values checked.
public class RectF {
    public float left;
    public float top;
    public float right;
    public float bottom;

    public RectF() { ++StandInCounts.rects; }
    public RectF(float left, float top, float right, float bottom) { this(); set(left, top, right, bottom); }
    public RectF(RectF r) { this(); set(r); }

    public final float width() { return right - left; }
    public final float height() { return bottom - top; }
    public final float centerX() { return (left + right) * 0.5f; }
    public final float centerY() { return (top + bottom) * 0.5f; }
    public void set(float left, float top, float right, float bottom) {
        this.left = left;
        this.top = top;
        this.right = right;
        this.bottom = bottom;
    }
    public void set(RectF src) { set(src.left, src.top, src.right, src.bottom); }
    public void offset(float dx, float dy) { set(left + dx, top + dy, right + dx, bottom + dy); }
    public void inset(float dx, float dy) { set(left + dx, top + dy, right - dx, bottom - dy); }

    @Override
    public boolean equals(Object o) {
        if (!(o instanceof RectF)) return false;
        RectF r = (RectF) o;
        return left == r.left && top == r.top && right == r.right && bottom == r.bottom;
    }
    @Override
    public int hashCode() { return Float.hashCode(left) ^ Float.hashCode(top) ^ Float.hashCode(right) ^ Float.hashCode(bottom); }
}
