package android.graphics;

import java.io.File;
import java.lang.reflect.Field;
import java.lang.reflect.Modifier;
import java.util.HashMap;
import java.util.Map;

// Not part of the public API: the drawable resources a run knows. A run
// adds the drawable ids of an R class it wrote together with the folder
// the generation's files were written to (holding "res/drawable-mdpi" and
// the others); decodeResource reads an id's file from there, from the
// density folder the device would choose.
public final class StandInDrawables {
    private static final class Drawable {
        final File folder;
        final String name;

        Drawable(File folder, String name) {
            this.folder = folder;
            this.name = name;
        }
    }

    private static final Map<Integer, Drawable> drawables = new HashMap<>();

    private StandInDrawables() {}

    // Every int constant of the class (an R.drawable) becomes a drawable of
    // its name in the folder. An id added twice for different files is the
    // run's fault: one decode would read the wrong picture.
    public static synchronized void add(Class<?> drawableClass, String folder) {
        for (Field field : drawableClass.getDeclaredFields()) {
            final int modifiers = field.getModifiers();
            if (field.getType() != int.class || !Modifier.isStatic(modifiers) || !Modifier.isFinal(modifiers))
                continue;
            final int id;
            try {
                id = field.getInt(null);
            } catch (IllegalAccessException e) {
                throw new IllegalArgumentException("drawable id " + field.getName() + " cannot be read", e);
            }
            final Drawable drawable = new Drawable(new File(folder), field.getName());
            final Drawable known = drawables.get(id);
            if (known != null && !(known.folder.equals(drawable.folder) && known.name.equals(drawable.name)))
                throw new IllegalArgumentException("drawable id " + id + " names both " + known.name + " and " + drawable.name);
            drawables.put(id, drawable);
        }
    }

    // The density folders Android knows, with the density each stands for;
    // the folder without a qualifier counts as the baseline density.
    private static final String[] folders = {"drawable-ldpi", "drawable-mdpi", "drawable-hdpi", "drawable-xhdpi",
                                             "drawable-xxhdpi", "drawable-xxxhdpi", "drawable"};
    private static final float[] densities = {0.75f, 1, 1.5f, 2, 3, 4, 1};

    // A drawable's file and the density its folder stands for.
    static final class Found {
        final File file;
        final float density;

        Found(File file, float density) {
            this.file = file;
            this.density = density;
        }
    }

    // Whether a file of density `a` serves the wanted density better than
    // one of density `b`, as the device's resource lookup decides: the
    // exact density; else, both above, the lower; both below, the higher;
    // one on either side, the higher unless the lower is close enough
    // (twice the lower less the wanted, times the higher, beyond the
    // wanted squared): scaling down keeps more detail than scaling up.
    private static boolean better(float a, float b, float wanted) {
        if (a == b)
            return false;
        if (a == wanted || b == wanted)
            return a == wanted;
        final float high = Math.max(a, b), low = Math.min(a, b);
        final boolean aIsHigher = a > b;
        if (wanted >= high)
            return aIsHigher;
        if (low >= wanted)
            return !aIsHigher;
        return ((2 * low) - wanted) * high > wanted * wanted ? !aIsHigher : aIsHigher;
    }

    // The file of the drawable the device would load at the density: the
    // folder of that density when the generation wrote one, else the
    // nearest other as the device picks it (decodeResource then scales the
    // picture to the density). Null when the id or every file is unknown.
    static synchronized Found file(int id, float density) {
        final Drawable drawable = drawables.get(id);
        if (drawable == null)
            return null;
        Found best = null;
        for (int i = 0; i < folders.length; i++) {
            final File directory = new File(drawable.folder, "res/" + folders[i]);
            final File[] files = directory.listFiles((dir, name) -> name.startsWith(drawable.name + ".") && name.indexOf('.') == drawable.name.length());
            if (files == null || files.length != 1)
                continue;
            if (best == null || better(densities[i], best.density, density))
                best = new Found(files[0], densities[i]);
        }
        return best;
    }
}
