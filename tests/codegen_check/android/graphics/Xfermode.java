package android.graphics;

public class Xfermode {
    public Xfermode() {}
}
