package android.graphics;

// Not part of the public API: how many paths and blur mask filters were
// made, so that a run can tell a drawing that makes them anew on every
// draw from one that keeps them.
public final class StandInCounts {
    static int paths;
    static int blurMaskFilters;

    private StandInCounts() {}

    public static int paths() { return paths; }
    public static int blurMaskFilters() { return blurMaskFilters; }
}
