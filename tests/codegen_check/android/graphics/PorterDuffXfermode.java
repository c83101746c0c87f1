package android.graphics;

public class PorterDuffXfermode {
    public PorterDuffXfermode(PorterDuff.Mode mode) {}
}
