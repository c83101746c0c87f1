package android.graphics;

// Keeps what it was made from, so that a run can tell which dash setting an
// effect stands for.
public class DashPathEffect extends PathEffect {
    public final float[] intervals;
    public final float phase;

    public DashPathEffect(float[] intervals, float phase) {
        this.intervals = intervals.clone();
        this.phase = phase;
    }
}
