package android.content;

import android.content.res.AssetManager;
import android.content.res.Resources;

public abstract class Context {
    private final Resources resources = new Resources();

    public AssetManager getAssets() { return AssetManager.standIn(); }
    // The context's one Resources, of the baseline density.
    public Resources getResources() { return resources; }
}
