package android.graphics;

import java.io.File;
import java.lang.reflect.Field;
import java.lang.reflect.Modifier;
import java.util.HashMap;
import java.util.Map;

// Not part of the public API: the drawable resources a run knows. A run
// adds the drawable ids of an R class it wrote together with the folder
// the generation's files were written to (holding "res/drawable-mdpi" and
// the others); decodeResource reads an id's file from there.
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

    // The file of the drawable for the density: the baseline density reads
    // "res/drawable-mdpi", any other the density-independent "res/drawable".
    // Null when the id or the file is unknown.
    static synchronized File file(int id, float density) {
        final Drawable drawable = drawables.get(id);
        if (drawable == null)
            return null;
        final File directory = new File(drawable.folder, density == 1 ? "res/drawable-mdpi" : "res/drawable");
        final File[] files = directory.listFiles((dir, name) -> name.startsWith(drawable.name + ".") && name.indexOf('.') == drawable.name.length());
        return files != null && files.length == 1 ? files[0] : null;
    }
}
