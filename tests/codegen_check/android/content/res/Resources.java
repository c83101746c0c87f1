package android.content.res;

import android.util.DisplayMetrics;

public class Resources {
    // One set of metrics, as on the device: what is read and changed there
    // is what decoding reads.
    private final DisplayMetrics metrics = new DisplayMetrics();

    public DisplayMetrics getDisplayMetrics() { return metrics; }
}
