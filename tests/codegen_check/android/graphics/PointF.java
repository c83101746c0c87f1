package android.graphics;

// A data class, so generated geometry can be run and its values checked.
public class PointF {
    public float x;
    public float y;

    public PointF() {}
    public PointF(float x, float y) { set(x, y); }

    public void set(float x, float y) {
        this.x = x;
        this.y = y;
    }
}
