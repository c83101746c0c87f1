package android.content;

import android.content.res.AssetManager;
import android.content.res.Resources;

public abstract class Context {
    public AssetManager getAssets() { return AssetManager.standIn(); }
    public Resources getResources() { return new Resources(); }
}
