package android.content.res;

public final class AssetManager {
    AssetManager() {}

    // For the Context stand-in: the real one is made by the system.
    public static AssetManager standIn() { return new AssetManager(); }
}
