package android.graphics;

// Keeps its radius and style; a canvas blurs what it draws through a paint
// carrying a NORMAL one (ShadowBlur). Each one made is counted, so that a
// run can tell a drawing that makes its filters anew from one that keeps
// them.
public class BlurMaskFilter extends MaskFilter {
    public enum Blur { NORMAL, SOLID, OUTER, INNER }

    final float radius;
    final Blur style;

    public BlurMaskFilter(float radius, Blur style) {
        if (!(radius > 0))
            throw new IllegalArgumentException("blur radius must be > 0: " + radius);
        this.radius = radius;
        this.style = style;
        ++StandInCounts.blurMaskFilters;
    }
}
