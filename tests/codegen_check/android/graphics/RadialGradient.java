package android.graphics;

import java.awt.RadialGradientPaint;
import java.awt.geom.Point2D;

// A Java2D radial gradient paint; keeps what it was made from (the arrays
// themselves), so that a run can tell which gradient a shader stands for.
public class RadialGradient extends Shader {
    public final float centerX, centerY, radius;
    public final int[] colors;
    public final float[] stops;
    public final Shader.TileMode tileMode;
    public final RadialGradientPaint paint;

    public RadialGradient(float centerX, float centerY, float radius, int[] colors, float[] stops, Shader.TileMode tileMode) {
        if (!(radius > 0))
            throw new IllegalArgumentException("radius must be > 0");
        if (colors.length < 2)
            throw new IllegalArgumentException("needs >= 2 number of colors");
        if (stops != null && stops.length != colors.length)
            throw new IllegalArgumentException("color and position arrays must be of equal length");
        this.centerX = centerX;
        this.centerY = centerY;
        this.radius = radius;
        this.colors = colors;
        this.stops = stops;
        this.tileMode = tileMode;
        ++StandInCounts.shaders;
        this.paint = new RadialGradientPaint(new Point2D.Float(centerX, centerY), radius, GradientStops.fractions(stops, colors.length),
                                             GradientStops.colors(colors), GradientStops.cycle(tileMode));
    }
}
