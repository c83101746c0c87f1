package android.graphics;

public class DashPathEffect {
    public DashPathEffect(float[] intervals, float phase) {}
}
