package android.graphics;

import android.content.res.Resources;
import java.awt.image.BufferedImage;
import java.io.File;
import java.io.IOException;

public class BitmapFactory {
    public BitmapFactory() {}

    // Reads the drawable's file as the run's R class and folder name it
    // (StandInDrawables), from the folder the device would choose for the
    // resources' density, scaled (filtered) from the folder's density to
    // that one as the device scales it; every call counts as a decode
    // (StandInCounts.decodes). As on the device, an unknown resource or a
    // file that is no image gives null.
    public static Bitmap decodeResource(Resources res, int id) {
        StandInCounts.decodes++;
        final float density = res.getDisplayMetrics().density;
        final StandInDrawables.Found found = StandInDrawables.file(id, density);
        if (found == null) {
            System.err.println("BitmapFactory: no drawable file for resource " + id);
            return null;
        }
        try {
            final BufferedImage image = javax.imageio.ImageIO.read(found.file);
            if (image == null)
                return null;
            if (found.density == density)
                return new Bitmap(image);
            final float scale = density / found.density;
            final int width = Math.max(1, (int) (image.getWidth() * scale + 0.5f));
            final int height = Math.max(1, (int) (image.getHeight() * scale + 0.5f));
            final BufferedImage scaled = new BufferedImage(width, height, BufferedImage.TYPE_INT_ARGB_PRE);
            final java.awt.Graphics2D g = scaled.createGraphics();
            g.setRenderingHint(java.awt.RenderingHints.KEY_INTERPOLATION, java.awt.RenderingHints.VALUE_INTERPOLATION_BILINEAR);
            g.setComposite(java.awt.AlphaComposite.Src);
            g.drawImage(image, 0, 0, width, height, null);
            g.dispose();
            return new Bitmap(scaled);
        } catch (IOException e) {
            return null;
        }
    }
}
