package android.graphics;

// Not part of the public API: how many paths, gradient shaders, rectangles
// and matrices were made, so that a run can tell a drawing that makes them
// anew on every draw from one that keeps them; and how many bitmaps were
// decoded from resources, so that it can tell a decode from a reuse.
public final class StandInCounts {
    static int paths;
    static int shaders;
    static int rects;
    static int matrices;
    static int decodes;

    private StandInCounts() {}

    public static int paths() { return paths; }
    public static int shaders() { return shaders; }
    public static int rects() { return rects; }
    public static int matrices() { return matrices; }
    public static int decodes() { return decodes; }
}
