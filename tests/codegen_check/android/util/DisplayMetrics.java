package android.util;

public class DisplayMetrics {
    // A display of the baseline density: one pixel per point.
    public float density = 1;
}
