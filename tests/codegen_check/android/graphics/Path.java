package android.graphics;

import java.awt.Shape;
import java.awt.geom.AffineTransform;
import java.awt.geom.Arc2D;
import java.awt.geom.Path2D;
import java.awt.geom.PathIterator;

// Over java.awt's Path2D, so that generated path code can be drawn. The
// closed figures go clockwise (on the y-down canvas) or counter-clockwise
// as their direction says, which decides holes under the winding rule;
// arcs take their angles in degrees, clockwise from the x axis.
public class Path {
    public enum Direction { CW, CCW }
    public enum FillType { WINDING, EVEN_ODD, INVERSE_WINDING, INVERSE_EVEN_ODD }

    final Path2D.Float path = new Path2D.Float(Path2D.WIND_NON_ZERO);
    private FillType fillType = FillType.WINDING;

    public Path() { ++StandInCounts.paths; }
    public Path(Path source) {
        this();
        set(source);
    }

    public void set(Path source) {
        path.reset();
        if (source != null) {
            path.append(source.path, false);
            setFillType(source.fillType);
        }
    }
    public void reset() {
        path.reset();
        setFillType(FillType.WINDING);
    }
    public void rewind() { reset(); }
    public boolean isEmpty() { return path.getCurrentPoint() == null; }

    public void moveTo(float x, float y) { path.moveTo(x, y); }
    public void lineTo(float x, float y) { start(); path.lineTo(x, y); }
    public void quadTo(float x1, float y1, float x2, float y2) { start(); path.quadTo(x1, y1, x2, y2); }
    public void cubicTo(float x1, float y1, float x2, float y2, float x3, float y3) { start(); path.curveTo(x1, y1, x2, y2, x3, y3); }
    public void close() {
        if (path.getCurrentPoint() != null)
            path.closePath();
    }
    // A contour without a start begins at the origin, as on the device.
    private void start() {
        if (path.getCurrentPoint() == null)
            path.moveTo(0, 0);
    }

    public FillType getFillType() { return fillType; }
    public void setFillType(FillType fillType) {
        this.fillType = fillType;
        boolean evenOdd = fillType == FillType.EVEN_ODD || fillType == FillType.INVERSE_EVEN_ODD;
        path.setWindingRule(evenOdd ? Path2D.WIND_EVEN_ODD : Path2D.WIND_NON_ZERO);
    }
    public boolean isInverseFillType() { return fillType == FillType.INVERSE_WINDING || fillType == FillType.INVERSE_EVEN_ODD; }

    public void offset(float dx, float dy) { path.transform(AffineTransform.getTranslateInstance(dx, dy)); }
    public void transform(Matrix matrix) { path.transform(matrix.transform); }
    public void transform(Matrix matrix, Path destination) {
        if (destination == null || destination == this) {
            transform(matrix);
            return;
        }
        destination.set(this);
        destination.transform(matrix);
    }
    // The box of every point the path holds, control points included, as
    // the public API describes it (not the tighter box of the outline);
    // (0, 0, 0, 0) for an empty path. `exact` is ignored there too.
    public void computeBounds(RectF bounds, boolean exact) {
        float[] c = new float[6];
        float left = Float.POSITIVE_INFINITY, top = Float.POSITIVE_INFINITY;
        float right = Float.NEGATIVE_INFINITY, bottom = Float.NEGATIVE_INFINITY;
        for (PathIterator it = path.getPathIterator(null); !it.isDone(); it.next()) {
            int type = it.currentSegment(c);
            int points = type == PathIterator.SEG_CUBICTO ? 3 : type == PathIterator.SEG_QUADTO ? 2 : type == PathIterator.SEG_CLOSE ? 0 : 1;
            for (int i = 0; i < points; i++) {
                left = Math.min(left, c[2 * i]);
                right = Math.max(right, c[2 * i]);
                top = Math.min(top, c[2 * i + 1]);
                bottom = Math.max(bottom, c[2 * i + 1]);
            }
        }
        if (left > right)
            bounds.set(0, 0, 0, 0);
        else
            bounds.set(left, top, right, bottom);
    }

    public void addPath(Path source) { path.append(source.path, false); }
    public void addPath(Path source, Matrix matrix) { path.append(source.path.createTransformedShape(matrix.transform), false); }

    public void addRect(float left, float top, float right, float bottom, Direction direction) {
        float[] xs = {left, right, right, left};
        float[] ys = {top, top, bottom, bottom};
        addPolygon(xs, ys, direction);
    }
    public void addRect(RectF rect, Direction direction) { addRect(rect.left, rect.top, rect.right, rect.bottom, direction); }

    public void addOval(RectF oval, Direction direction) { addOval(oval.left, oval.top, oval.right, oval.bottom, direction); }
    public void addOval(float left, float top, float right, float bottom, Direction direction) {
        float rx = (right - left) / 2, ry = (bottom - top) / 2;
        addRoundRect(left, top, right, bottom, new float[]{rx, ry, rx, ry, rx, ry, rx, ry}, direction);
    }
    public void addCircle(float x, float y, float radius, Direction direction) {
        addOval(x - radius, y - radius, x + radius, y + radius, direction);
    }

    public void addArc(RectF oval, float startAngle, float sweepAngle) {
        path.append(arc(oval, startAngle, sweepAngle), false);
    }
    public void arcTo(RectF oval, float startAngle, float sweepAngle, boolean forceMoveTo) {
        path.append(arc(oval, startAngle, sweepAngle), !forceMoveTo && path.getCurrentPoint() != null);
    }
    public void arcTo(RectF oval, float startAngle, float sweepAngle) { arcTo(oval, startAngle, sweepAngle, false); }
    // Arc2D counts angles the other way round.
    private static Shape arc(RectF oval, float startAngle, float sweepAngle) {
        return new Arc2D.Float(oval.left, oval.top, oval.width(), oval.height(), -startAngle, -sweepAngle, Arc2D.OPEN);
    }

    public void addRoundRect(RectF rect, float rx, float ry, Direction direction) {
        addRoundRect(rect, new float[]{rx, ry, rx, ry, rx, ry, rx, ry}, direction);
    }
    // Radii in pairs (x, y) from the top left clockwise; each pair is
    // limited to half the side, as the device scales them down.
    public void addRoundRect(RectF rect, float[] radii, Direction direction) {
        addRoundRect(rect.left, rect.top, rect.right, rect.bottom, radii, direction);
    }
    public void addRoundRect(float l, float t, float r, float b, float[] radii, Direction direction) {
        float w = r - l, h = b - t;
        float[] q = new float[8];
        for (int i = 0; i < 8; i++)
            q[i] = Math.max(0, Math.min(radii[i], (i % 2 == 0 ? w : h) / 2));
        final float k = 0.5522847498f;
        Path2D.Float figure = new Path2D.Float();
        figure.moveTo(l + q[0], t);
        figure.lineTo(r - q[2], t);
        figure.curveTo(r - q[2] + q[2] * k, t, r, t + q[3] - q[3] * k, r, t + q[3]);
        figure.lineTo(r, b - q[5]);
        figure.curveTo(r, b - q[5] + q[5] * k, r - q[4] + q[4] * k, b, r - q[4], b);
        figure.lineTo(l + q[6], b);
        figure.curveTo(l + q[6] - q[6] * k, b, l, b - q[7] + q[7] * k, l, b - q[7]);
        figure.lineTo(l, t + q[1]);
        figure.curveTo(l, t + q[1] - q[1] * k, l + q[0] - q[0] * k, t, l + q[0], t);
        figure.closePath();
        path.append(direction == Direction.CCW ? reversed(figure) : figure, false);
    }

    private void addPolygon(float[] xs, float[] ys, Direction direction) {
        int n = xs.length;
        for (int i = 0; i < n; i++) {
            int j = direction == Direction.CCW ? (n - i) % n : i;
            if (i == 0)
                path.moveTo(xs[j], ys[j]);
            else
                path.lineTo(xs[j], ys[j]);
        }
        path.closePath();
    }

    // One closed figure of lines and cubics, walked backwards.
    private static Path2D.Float reversed(Path2D.Float figure) {
        java.util.List<float[]> segments = new java.util.ArrayList<>();
        float[] c = new float[6];
        float sx = 0, sy = 0, px = 0, py = 0;
        for (PathIterator it = figure.getPathIterator(null); !it.isDone(); it.next()) {
            int type = it.currentSegment(c);
            if (type == PathIterator.SEG_MOVETO) {
                sx = px = c[0];
                sy = py = c[1];
            } else if (type == PathIterator.SEG_LINETO) {
                segments.add(new float[]{px, py, c[0], c[1]});
                px = c[0];
                py = c[1];
            } else if (type == PathIterator.SEG_CUBICTO) {
                segments.add(new float[]{px, py, c[0], c[1], c[2], c[3], c[4], c[5]});
                px = c[4];
                py = c[5];
            }
        }
        Path2D.Float out = new Path2D.Float();
        out.moveTo(sx, sy);
        if (px != sx || py != sy)
            out.lineTo(px, py);
        for (int i = segments.size() - 1; i >= 0; i--) {
            float[] s = segments.get(i);
            if (s.length == 4)
                out.lineTo(s[0], s[1]);
            else
                out.curveTo(s[4], s[5], s[2], s[3], s[0], s[1]);
        }
        out.closePath();
        return out;
    }
}
