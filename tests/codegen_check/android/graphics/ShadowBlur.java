package android.graphics;

import java.awt.image.BufferedImage;
import java.awt.image.DataBufferInt;

// Not part of the public API: the blur of a mask filter, the one our
// renderer gives a shadow of the same radius (a Gaussian of deviation half
// the radius: below a deviation of 2 its own weights out to three
// deviations, from 2 on three box passes of the widths that approximate
// it; below 0.2 none), so that a comparison of the pictures checks where
// and how a blurred drawing is composited rather than two kernels. Beyond
// the picture is clear. Every premultiplied channel is blurred alike, as
// the alpha of a one-colour drawing is.
final class ShadowBlur {
    private ShadowBlur() {}

    // Box widths whose three passes approximate a Gaussian of deviation sigma.
    static int[] boxesForGauss(double sigma) {
        final int n = 3;
        double wIdeal = Math.sqrt(12 * sigma * sigma / n + 1);
        int wl = (int) Math.floor(wIdeal);
        if (wl % 2 == 0)
            --wl;
        int wu = wl + 2;
        double mIdeal = (12 * sigma * sigma - n * wl * wl - 4 * n * wl - 3 * n) / (-4.0 * wl - 4);
        long m = Math.round(mIdeal);
        int[] boxes = new int[n];
        for (int i = 0; i < n; ++i)
            boxes[i] = i < m ? wl : wu;
        return boxes;
    }

    // The image (premultiplied ARGB) blurred in place by the mask filter of
    // this radius.
    static void blur(BufferedImage image, float radius) {
        double sigma = radius / 2.0;
        if (!(sigma >= 0.2))
            return;
        int w = image.getWidth(), h = image.getHeight();
        int[] pixels = ((DataBufferInt) image.getRaster().getDataBuffer()).getData();
        float[][] planes = new float[4][w * h];
        for (int i = 0; i < w * h; ++i)
            for (int c = 0; c < 4; ++c)
                planes[c][i] = ((pixels[i] >>> (8 * c)) & 0xFF) / 255f;
        for (float[] plane : planes) {
            if (sigma < 2) {
                float[] weights = gaussianWeights(sigma);
                convolve(plane, w, h, weights, true);
                convolve(plane, w, h, weights, false);
            } else {
                for (int box : boxesForGauss(sigma)) {
                    int r = (box - 1) / 2;
                    if (r <= 0)
                        continue;
                    float[] weights = new float[2 * r + 1];
                    java.util.Arrays.fill(weights, 1f / (2 * r + 1));
                    convolve(plane, w, h, weights, true);
                    convolve(plane, w, h, weights, false);
                }
            }
        }
        for (int i = 0; i < w * h; ++i) {
            int argb = 0;
            for (int c = 0; c < 4; ++c)
                argb |= ((int) (Math.min(Math.max(planes[c][i], 0f), 1f) * 255 + 0.5f)) << (8 * c);
            pixels[i] = argb;
        }
        // A premultiplied channel never exceeds its alpha.
        for (int i = 0; i < w * h; ++i) {
            int a = pixels[i] >>> 24, argb = pixels[i] & 0xFF000000;
            for (int c = 0; c < 3; ++c)
                argb |= Math.min(a, (pixels[i] >>> (8 * c)) & 0xFF) << (8 * c);
            pixels[i] = argb;
        }
    }

    static float[] gaussianWeights(double sigma) {
        int reach = (int) Math.ceil(3 * sigma);
        float[] weights = new float[2 * reach + 1];
        double sum = 0;
        for (int j = -reach; j <= reach; ++j)
            sum += Math.exp(-j * j / (2 * sigma * sigma));
        for (int j = -reach; j <= reach; ++j)
            weights[j + reach] = (float) (Math.exp(-j * j / (2 * sigma * sigma)) / sum);
        return weights;
    }

    // One symmetric pass along the rows (or down the columns).
    private static void convolve(float[] plane, int w, int h, float[] weights, boolean alongRows) {
        int reach = weights.length / 2;
        int length = alongRows ? w : h, lines = alongRows ? h : w;
        int step = alongRows ? 1 : w;
        float[] line = new float[length];
        for (int l = 0; l < lines; ++l) {
            int start = alongRows ? l * w : l;
            for (int i = 0; i < length; ++i)
                line[i] = plane[start + i * step];
            for (int i = 0; i < length; ++i) {
                float v = 0;
                for (int j = -reach; j <= reach; ++j) {
                    int k = i + j;
                    if (k >= 0 && k < length)
                        v += weights[j + reach] * line[k];
                }
                plane[start + i * step] = v;
            }
        }
    }
}
