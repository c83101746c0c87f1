package android.graphics;

import android.content.res.AssetManager;
import java.awt.Font;
import java.io.File;

// A java.awt.Font of size 1 (a paint sizes it): a family by its name (the
// system's sans serif for none), an asset by the installed font file of
// that name, looked up in the system's font folders; a file that is not
// installed or does not load stands as the sans serif, so that text still
// draws.
public class Typeface {
    public static final int NORMAL = 0;
    public static final int BOLD = 1;
    public static final int ITALIC = 2;
    public static final int BOLD_ITALIC = 3;

    public static final Typeface DEFAULT = new Typeface(new Font(Font.SANS_SERIF, Font.PLAIN, 1));

    final Font font;

    Typeface(Font font) { this.font = font; }

    private static int awtStyle(int style) {
        return ((style & BOLD) != 0 ? Font.BOLD : 0) | ((style & ITALIC) != 0 ? Font.ITALIC : 0);
    }

    public static Typeface create(String familyName, int style) {
        return new Typeface(new Font(familyName == null ? Font.SANS_SERIF : familyName, awtStyle(style), 1));
    }
    public static Typeface create(Typeface family, int style) {
        Font font = family == null ? DEFAULT.font : family.font;
        return new Typeface(font.deriveFont(awtStyle(style)));
    }

    // Fonts loaded, by file name (drawing code asks on every draw).
    private static final java.util.Map<String, Font> assets = new java.util.HashMap<>();

    public static Typeface createFromAsset(AssetManager mgr, String path) {
        String name = path == null ? "" : new File(path).getName();
        Font font = assets.get(name);
        if (font == null) {
            font = DEFAULT.font;
            File file = installedFont(name);
            if (file != null) {
                try {
                    font = Font.createFont(Font.TRUETYPE_FONT, file).deriveFont(1f);
                } catch (java.awt.FontFormatException | java.io.IOException e) {
                    // Drawn in the sans serif.
                }
            }
            assets.put(name, font);
        }
        return new Typeface(font);
    }

    public int getStyle() {
        return (font.isBold() ? BOLD : 0) | (font.isItalic() ? ITALIC : 0);
    }

    private static File installedFont(String name) {
        if (name.isEmpty())
            return null;
        String[] folders = {"/usr/share/fonts", "/usr/local/share/fonts", System.getProperty("user.home") + "/.fonts",
                            System.getProperty("user.home") + "/.local/share/fonts"};
        for (String folder : folders) {
            File found = find(new File(folder), name, 0);
            if (found != null)
                return found;
        }
        return null;
    }

    private static File find(File folder, String name, int depth) {
        File[] entries = depth > 6 ? null : folder.listFiles();
        if (entries == null)
            return null;
        for (File entry : entries)
            if (entry.isFile() && entry.getName().equals(name))
                return entry;
        for (File entry : entries)
            if (entry.isDirectory()) {
                File found = find(entry, name, depth + 1);
                if (found != null)
                    return found;
            }
        return null;
    }
}
