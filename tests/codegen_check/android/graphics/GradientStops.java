package android.graphics;

import java.awt.Color;
import java.awt.MultipleGradientPaint;

// What the gradient shaders hand Java2D. Android spreads null positions
// evenly and accepts equal successive positions (a hard edge); Java2D wants
// fractions rising strictly within 0 to 1, so equal ones are moved apart by
// the smallest float step, downwards where they reach 1.
final class GradientStops {
    private GradientStops() {}

    static float[] fractions(float[] positions, int count) {
        float[] fractions = new float[count];
        for (int i = 0; i < count; i++) {
            float p = positions == null ? (count > 1 ? (float) i / (count - 1) : 0f) : positions[i];
            fractions[i] = Math.max(0f, Math.min(1f, p));
        }
        for (int i = 1; i < count; i++)
            fractions[i] = Math.max(fractions[i], Math.nextUp(fractions[i - 1]));
        if (count > 0)
            fractions[count - 1] = Math.min(fractions[count - 1], 1f);
        for (int i = count - 2; i >= 0; i--)
            fractions[i] = Math.min(fractions[i], Math.nextDown(fractions[i + 1]));
        return fractions;
    }

    static Color[] colors(int[] colors) {
        Color[] out = new Color[colors.length];
        for (int i = 0; i < colors.length; i++)
            out[i] = new Color(colors[i], true);
        return out;
    }

    static MultipleGradientPaint.CycleMethod cycle(Shader.TileMode tile) {
        switch (tile) {
        case REPEAT:
            return MultipleGradientPaint.CycleMethod.REPEAT;
        case MIRROR:
            return MultipleGradientPaint.CycleMethod.REFLECT;
        default:
            return MultipleGradientPaint.CycleMethod.NO_CYCLE;
        }
    }
}
