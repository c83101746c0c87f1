package android.graphics;

// Not part of the public API: how many paths were made, so that a run can
// tell a drawing that makes its paths anew on every draw from one that
// keeps them; and how many bitmaps were decoded from resources, so that it
// can tell a decode from a reuse.
public final class StandInCounts {
    static int paths;
    static int decodes;

    private StandInCounts() {}

    public static int paths() { return paths; }
    public static int decodes() { return decodes; }
}
