package android.graphics;

import java.awt.geom.AffineTransform;
import java.awt.geom.NoninvertibleTransformException;

// Over java.awt's affine transform, so that generated transformation code
// can be run: "post" operations apply after the matrix (the other matrix on
// the left), "pre" ones before it, as the public API has them. Angles are in
// degrees, positive turning x towards y.
public class Matrix {
    final AffineTransform transform;

    public Matrix() {
        transform = new AffineTransform();
        ++StandInCounts.matrices;
    }
    public Matrix(Matrix source) {
        transform = source == null ? new AffineTransform() : new AffineTransform(source.transform);
        ++StandInCounts.matrices;
    }

    public void reset() { transform.setToIdentity(); }
    public void set(Matrix source) {
        if (source == null)
            reset();
        else
            transform.setTransform(source.transform);
    }
    public boolean isIdentity() { return transform.isIdentity(); }
    public boolean invert(Matrix inverse) {
        try {
            AffineTransform inverted = transform.createInverse();
            if (inverse != null)
                inverse.transform.setTransform(inverted);
            return true;
        } catch (NoninvertibleTransformException e) {
            return false;
        }
    }

    public void setTranslate(float dx, float dy) { transform.setToTranslation(dx, dy); }
    public void setScale(float sx, float sy) { transform.setToScale(sx, sy); }
    public void setRotate(float degrees) { transform.setToRotation(Math.toRadians(degrees)); }
    public boolean setConcat(Matrix a, Matrix b) {
        AffineTransform t = new AffineTransform(a.transform);
        t.concatenate(b.transform);
        transform.setTransform(t);
        return true;
    }

    public boolean postTranslate(float dx, float dy) { transform.preConcatenate(AffineTransform.getTranslateInstance(dx, dy)); return true; }
    public boolean postRotate(float degrees) { transform.preConcatenate(AffineTransform.getRotateInstance(Math.toRadians(degrees))); return true; }
    public boolean postRotate(float degrees, float px, float py) {
        transform.preConcatenate(AffineTransform.getRotateInstance(Math.toRadians(degrees), px, py));
        return true;
    }
    public boolean postScale(float sx, float sy) { transform.preConcatenate(AffineTransform.getScaleInstance(sx, sy)); return true; }
    public boolean postSkew(float kx, float ky) { transform.preConcatenate(AffineTransform.getShearInstance(kx, ky)); return true; }
    public boolean postConcat(Matrix other) { transform.preConcatenate(other.transform); return true; }

    public boolean preTranslate(float dx, float dy) { transform.translate(dx, dy); return true; }
    public boolean preRotate(float degrees) { transform.rotate(Math.toRadians(degrees)); return true; }
    public boolean preScale(float sx, float sy) { transform.scale(sx, sy); return true; }
    public boolean preConcat(Matrix other) { transform.concatenate(other.transform); return true; }

    public void mapPoints(float[] points) {
        transform.transform(points, 0, points, 0, points.length / 2);
    }
    public boolean mapRect(RectF rect) {
        java.awt.geom.Rectangle2D r = transform.createTransformedShape(
            new java.awt.geom.Rectangle2D.Float(rect.left, rect.top, rect.width(), rect.height())).getBounds2D();
        rect.set((float) r.getMinX(), (float) r.getMinY(), (float) r.getMaxX(), (float) r.getMaxY());
        return transform.getShearX() == 0 && transform.getShearY() == 0;
    }

    // Values in the public API's order: scale x, skew x, translate x, skew y,
    // scale y, translate y, then the perspective row (0, 0, 1).
    public void getValues(float[] values) {
        values[0] = (float) transform.getScaleX();
        values[1] = (float) transform.getShearX();
        values[2] = (float) transform.getTranslateX();
        values[3] = (float) transform.getShearY();
        values[4] = (float) transform.getScaleY();
        values[5] = (float) transform.getTranslateY();
        values[6] = 0;
        values[7] = 0;
        values[8] = 1;
    }
    public void setValues(float[] values) {
        transform.setTransform(values[0], values[3], values[1], values[4], values[2], values[5]);
    }

    @Override
    public boolean equals(Object o) { return o instanceof Matrix && ((Matrix) o).transform.equals(transform); }
    @Override
    public int hashCode() { return transform.hashCode(); }
}
