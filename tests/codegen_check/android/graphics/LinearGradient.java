package android.graphics;

import java.awt.LinearGradientPaint;
import java.awt.geom.Point2D;

// A Java2D linear gradient paint; keeps what it was made from (the arrays
// themselves), so that a run can tell which gradient a shader stands for.
public class LinearGradient extends Shader {
    public final float x0, y0, x1, y1;
    public final int[] colors;
    public final float[] positions;
    public final Shader.TileMode tile;
    public final LinearGradientPaint paint;

    public LinearGradient(float x0, float y0, float x1, float y1, int[] colors, float[] positions, Shader.TileMode tile) {
        if (colors.length < 2)
            throw new IllegalArgumentException("needs >= 2 number of colors");
        if (positions != null && positions.length != colors.length)
            throw new IllegalArgumentException("color and position arrays must be of equal length");
        this.x0 = x0;
        this.y0 = y0;
        this.x1 = x1;
        this.y1 = y1;
        this.colors = colors;
        this.positions = positions;
        this.tile = tile;
        // Java2D refuses a gradient of no length; Android draws the last colour.
        float endX = x0 == x1 && y0 == y1 ? Math.nextUp(x1) : x1;
        ++StandInCounts.shaders;
        this.paint = new LinearGradientPaint(new Point2D.Float(x0, y0), new Point2D.Float(endX, y1),
                                             GradientStops.fractions(positions, colors.length), GradientStops.colors(colors),
                                             GradientStops.cycle(tile));
    }
}
