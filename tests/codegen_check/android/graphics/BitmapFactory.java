package android.graphics;

import android.content.res.Resources;
import java.awt.image.BufferedImage;
import java.io.File;
import java.io.IOException;

public class BitmapFactory {
    public BitmapFactory() {}

    // Reads the drawable's file as the run's R class and folder name it
    // (StandInDrawables), in the directory of the resources' density; every
    // call counts as a decode (StandInCounts.decodes). As on the device, an
    // unknown resource or a file that is no image gives null.
    public static Bitmap decodeResource(Resources res, int id) {
        StandInCounts.decodes++;
        final File file = StandInDrawables.file(id, res.getDisplayMetrics().density);
        if (file == null) {
            System.err.println("BitmapFactory: no drawable file for resource " + id);
            return null;
        }
        try {
            final BufferedImage image = javax.imageio.ImageIO.read(file);
            return image == null ? null : new Bitmap(image);
        } catch (IOException e) {
            return null;
        }
    }
}
