package android.graphics;

// Not part of the public API: how many paths were made, so that a run can
// tell a drawing that makes its paths anew on every draw from one that
// keeps them.
public final class StandInCounts {
    static int paths;

    private StandInCounts() {}

    public static int paths() { return paths; }
}
