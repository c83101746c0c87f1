package android.graphics;

import java.awt.TexturePaint;
import java.awt.geom.Rectangle2D;

// Keeps its bitmap and tile modes. The canvas paints a repeating shader as
// a java.awt texture of the bitmap laid from the origin of the canvas's
// coordinates; the other tile modes are not drawn by the stand-ins.
public class BitmapShader extends Shader {
    public final Bitmap bitmap;
    public final Shader.TileMode tileX;
    public final Shader.TileMode tileY;

    public BitmapShader(Bitmap bitmap, Shader.TileMode tileX, Shader.TileMode tileY) {
        if (bitmap == null)
            throw new NullPointerException("bitmap");
        this.bitmap = bitmap;
        this.tileX = tileX;
        this.tileY = tileY;
    }

    // Null for a bitmap without pixels (nothing to paint).
    TexturePaint texture() {
        if (tileX != Shader.TileMode.REPEAT || tileY != Shader.TileMode.REPEAT)
            throw new UnsupportedOperationException("the stand-in canvas paints only repeating bitmap shaders");
        if (bitmap.image == null)
            return null;
        return new TexturePaint(bitmap.image, new Rectangle2D.Float(0, 0, bitmap.getWidth(), bitmap.getHeight()));
    }
}
