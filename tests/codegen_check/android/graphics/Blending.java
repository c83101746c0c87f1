package android.graphics;

import java.awt.AlphaComposite;
import java.awt.Composite;
import java.awt.CompositeContext;
import java.awt.RenderingHints;
import java.awt.image.ColorModel;
import java.awt.image.Raster;
import java.awt.image.WritableRaster;

// How a transfer mode composites (not part of the public API): the
// Porter-Duff modes through java.awt's AlphaComposite, the others through a
// small composite with the formulas of PorterDuff.Mode's reference, on
// premultiplied colours, the source faded by the paint's alpha.
final class Blending {
    private Blending() {}

    static Composite composite(Xfermode xfermode, float alpha) {
        PorterDuff.Mode mode = xfermode instanceof PorterDuffXfermode ? ((PorterDuffXfermode) xfermode).mode : PorterDuff.Mode.SRC_OVER;
        switch (mode) {
        case CLEAR: return AlphaComposite.getInstance(AlphaComposite.CLEAR, alpha);
        case SRC: return AlphaComposite.getInstance(AlphaComposite.SRC, alpha);
        case DST: return AlphaComposite.getInstance(AlphaComposite.DST, alpha);
        case SRC_OVER: return AlphaComposite.getInstance(AlphaComposite.SRC_OVER, alpha);
        case DST_OVER: return AlphaComposite.getInstance(AlphaComposite.DST_OVER, alpha);
        case SRC_IN: return AlphaComposite.getInstance(AlphaComposite.SRC_IN, alpha);
        case DST_IN: return AlphaComposite.getInstance(AlphaComposite.DST_IN, alpha);
        case SRC_OUT: return AlphaComposite.getInstance(AlphaComposite.SRC_OUT, alpha);
        case DST_OUT: return AlphaComposite.getInstance(AlphaComposite.DST_OUT, alpha);
        case SRC_ATOP: return AlphaComposite.getInstance(AlphaComposite.SRC_ATOP, alpha);
        case DST_ATOP: return AlphaComposite.getInstance(AlphaComposite.DST_ATOP, alpha);
        case XOR: return AlphaComposite.getInstance(AlphaComposite.XOR, alpha);
        default: return new Formula(mode, alpha);
        }
    }

    private static final class Formula implements Composite, CompositeContext {
        private final PorterDuff.Mode mode;
        private final float alpha;
        private ColorModel sourceModel;
        private ColorModel destinationModel;

        Formula(PorterDuff.Mode mode, float alpha) {
            this.mode = mode;
            this.alpha = alpha;
        }

        @Override
        public CompositeContext createContext(ColorModel source, ColorModel destination, RenderingHints hints) {
            Formula context = new Formula(mode, alpha);
            context.sourceModel = source;
            context.destinationModel = destination;
            return context;
        }

        @Override
        public void dispose() {}

        @Override
        public void compose(Raster src, Raster dstIn, WritableRaster dstOut) {
            int width = Math.min(src.getWidth(), Math.min(dstIn.getWidth(), dstOut.getWidth()));
            int height = Math.min(src.getHeight(), Math.min(dstIn.getHeight(), dstOut.getHeight()));
            float[] s = new float[4], d = new float[4];
            Object element = null;
            for (int y = 0; y < height; y++)
                for (int x = 0; x < width; x++) {
                    element = src.getDataElements(src.getMinX() + x, src.getMinY() + y, element);
                    premultiplied(sourceModel.getRGB(element), alpha, s);
                    element = dstIn.getDataElements(dstIn.getMinX() + x, dstIn.getMinY() + y, element);
                    premultiplied(destinationModel.getRGB(element), 1, d);
                    float sa = s[0], da = d[0];
                    float a = mode == PorterDuff.Mode.MULTIPLY ? sa * da
                              : mode == PorterDuff.Mode.ADD ? Math.min(1, sa + da) : sa + da - sa * da;
                    int out = 0;
                    float[] c = new float[4];
                    c[0] = a;
                    for (int i = 1; i < 4; i++) {
                        float sc = s[i], dc = d[i];
                        switch (mode) {
                        case MULTIPLY: c[i] = sc * dc; break;
                        case SCREEN: c[i] = sc + dc - sc * dc; break;
                        case ADD: c[i] = Math.min(1, sc + dc); break;
                        case OVERLAY:
                            c[i] = (2 * dc < da ? 2 * sc * dc : sa * da - 2 * (da - dc) * (sa - sc)) + sc * (1 - da) + dc * (1 - sa);
                            break;
                        // The reference's min and max of the colours, each
                        // taken under the other's alpha, so that a clear
                        // source leaves the destination as it is.
                        case DARKEN: c[i] = (1 - da) * sc + (1 - sa) * dc + Math.min(sc * da, dc * sa); break;
                        case LIGHTEN: c[i] = (1 - da) * sc + (1 - sa) * dc + Math.max(sc * da, dc * sa); break;
                        default: c[i] = sc + dc * (1 - sa); break;
                        }
                    }
                    int alpha8 = Math.round(Math.max(0, Math.min(1, a)) * 255);
                    out = alpha8 << 24;
                    for (int i = 1; i < 4; i++) {
                        float channel = a > 0 ? Math.max(0, Math.min(1, c[i] / a)) : 0;
                        out |= Math.round(channel * 255) << (8 * (3 - i));
                    }
                    element = destinationModel.getDataElements(out, element);
                    dstOut.setDataElements(dstOut.getMinX() + x, dstOut.getMinY() + y, element);
                }
        }

        // Alpha first, the channels premultiplied, each of 1.
        private static void premultiplied(int argb, float fade, float[] into) {
            float a = (argb >>> 24) / 255f * fade;
            into[0] = a;
            into[1] = ((argb >> 16) & 0xFF) / 255f * a;
            into[2] = ((argb >> 8) & 0xFF) / 255f * a;
            into[3] = (argb & 0xFF) / 255f * a;
        }
    }
}
