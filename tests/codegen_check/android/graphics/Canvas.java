package android.graphics;

import java.awt.AlphaComposite;
import java.awt.BasicStroke;
import java.awt.Composite;
import java.awt.Graphics2D;
import java.awt.Rectangle;
import java.awt.RenderingHints;
import java.awt.Shape;
import java.awt.geom.AffineTransform;
import java.awt.geom.Area;
import java.awt.geom.Ellipse2D;
import java.awt.geom.Line2D;
import java.awt.geom.Rectangle2D;
import java.awt.image.BufferedImage;
import java.util.ArrayDeque;

// Draws into its bitmap through java.awt, antialiased, so that generated
// drawing code can be run and its picture compared. Shapes are made in the
// canvas's coordinates and filled in the bitmap's (the clip kept there too,
// as an area). A layer is an offscreen picture of the bitmap's size, clipped
// to its bounds, which restore composites with the paint's alpha and mode
// as they were when the layer was opened. Restoring more than was saved
// throws, as on the device; layers count as saves.
public class Canvas {
    public static final int ALL_SAVE_FLAG = 0x1F;

    private static final class Layer {
        BufferedImage image;
        BufferedImage underImage;
        Graphics2D underGraphics;
        Composite composite;
        Area region;
    }
    private static final class State {
        AffineTransform matrix;
        Area clip;
        Layer layer;
    }

    private Bitmap bitmap;
    private BufferedImage target;
    private Graphics2D graphics;
    private AffineTransform matrix = new AffineTransform();
    private Area clip;
    private final ArrayDeque<State> states = new ArrayDeque<>();

    public Canvas() {}
    // The canvas draws into the bitmap and takes its size.
    public Canvas(Bitmap bitmap) {
        if (bitmap == null)
            throw new NullPointerException("bitmap");
        setBitmap(bitmap);
    }

    public void setBitmap(Bitmap bitmap) {
        this.bitmap = bitmap;
        target = bitmap == null ? null : bitmap.image;
        graphics = target == null ? null : newGraphics(target);
        matrix = new AffineTransform();
        clip = target == null ? null : new Area(new Rectangle(0, 0, target.getWidth(), target.getHeight()));
        states.clear();
    }

    private static Graphics2D newGraphics(BufferedImage image) {
        Graphics2D g = image.createGraphics();
        g.setRenderingHint(RenderingHints.KEY_ANTIALIASING, RenderingHints.VALUE_ANTIALIAS_ON);
        g.setRenderingHint(RenderingHints.KEY_STROKE_CONTROL, RenderingHints.VALUE_STROKE_PURE);
        g.setRenderingHint(RenderingHints.KEY_RENDERING, RenderingHints.VALUE_RENDER_QUALITY);
        g.setRenderingHint(RenderingHints.KEY_INTERPOLATION, RenderingHints.VALUE_INTERPOLATION_BILINEAR);
        return g;
    }

    public int getWidth() { return bitmap == null ? 0 : bitmap.getWidth(); }
    public int getHeight() { return bitmap == null ? 0 : bitmap.getHeight(); }

    public int getSaveCount() { return states.size() + 1; }

    public int save() {
        int count = getSaveCount();
        State state = new State();
        state.matrix = new AffineTransform(matrix);
        state.clip = clip == null ? null : new Area(clip);
        states.push(state);
        return count;
    }
    public int save(int saveFlags) { return save(); }

    // The paint is read now: changing it inside the layer leaves the
    // composite alone.
    public int saveLayer(RectF bounds, Paint paint, int saveFlags) {
        float alpha = paint == null ? 1 : paint.getAlpha() / 255f;
        return openLayer(bounds, Blending.composite(paint == null ? null : paint.getXfermode(), alpha));
    }
    public int saveLayer(RectF bounds, Paint paint) { return saveLayer(bounds, paint, ALL_SAVE_FLAG); }
    public int saveLayer(float left, float top, float right, float bottom, Paint paint, int saveFlags) {
        return saveLayer(new RectF(left, top, right, bottom), paint, saveFlags);
    }
    public int saveLayerAlpha(RectF bounds, int alpha, int saveFlags) {
        return openLayer(bounds, Blending.composite(null, Math.max(0, Math.min(255, alpha)) / 255f));
    }
    public int saveLayerAlpha(RectF bounds, int alpha) { return saveLayerAlpha(bounds, alpha, ALL_SAVE_FLAG); }

    private int openLayer(RectF bounds, Composite composite) {
        int count = save();
        if (target == null)
            return count;
        Layer layer = new Layer();
        layer.composite = composite;
        layer.underImage = target;
        layer.underGraphics = graphics;
        layer.image = new BufferedImage(target.getWidth(), target.getHeight(), BufferedImage.TYPE_INT_ARGB_PRE);
        if (bounds != null) {
            // The layer covers the whole pixels the bounds touch.
            Rectangle2D box = matrix.createTransformedShape(rect(bounds)).getBounds2D();
            int left = (int) Math.floor(box.getMinX()), top = (int) Math.floor(box.getMinY());
            clip.intersect(new Area(new Rectangle(left, top, (int) Math.ceil(box.getMaxX()) - left, (int) Math.ceil(box.getMaxY()) - top)));
        }
        layer.region = new Area(clip);
        states.peek().layer = layer;
        target = layer.image;
        graphics = newGraphics(target);
        return count;
    }

    public void restore() {
        if (states.isEmpty())
            throw new IllegalStateException("Underflow in restore - more restores than saves");
        State state = states.pop();
        matrix = state.matrix;
        clip = state.clip;
        Layer layer = state.layer;
        if (layer != null) {
            graphics.dispose();
            target = layer.underImage;
            graphics = layer.underGraphics;
            graphics.setTransform(new AffineTransform());
            graphics.setClip(layer.region);
            graphics.setComposite(layer.composite);
            graphics.drawImage(layer.image, 0, 0, null);
        }
    }
    public void restoreToCount(int saveCount) {
        if (saveCount < 1 || saveCount > getSaveCount())
            throw new IllegalArgumentException("Underflow in restoreToCount - more restores than saves");
        while (getSaveCount() > saveCount)
            restore();
    }

    public void translate(float dx, float dy) { matrix.translate(dx, dy); }
    public void scale(float sx, float sy) { matrix.scale(sx, sy); }
    public void scale(float sx, float sy, float px, float py) {
        translate(px, py);
        scale(sx, sy);
        translate(-px, -py);
    }
    public void rotate(float degrees) { matrix.rotate(Math.toRadians(degrees)); }
    public void rotate(float degrees, float px, float py) { matrix.rotate(Math.toRadians(degrees), px, py); }
    public void skew(float sx, float sy) { matrix.shear(sx, sy); }
    public void concat(Matrix m) {
        if (m != null)
            matrix.concatenate(m.transform);
    }
    public void setMatrix(Matrix m) { matrix = m == null ? new AffineTransform() : new AffineTransform(m.transform); }
    public Matrix getMatrix() {
        Matrix m = new Matrix();
        m.transform.setTransform(matrix);
        return m;
    }
    public void getMatrix(Matrix into) { into.transform.setTransform(matrix); }

    public boolean clipRect(RectF rect) { return clipShape(rect(rect)); }
    public boolean clipRect(float left, float top, float right, float bottom) { return clipRect(new RectF(left, top, right, bottom)); }
    public boolean clipPath(Path path) { return clipShape(userShape(path)); }
    private boolean clipShape(Shape shape) {
        if (clip == null)
            return false;
        clip.intersect(new Area(matrix.createTransformedShape(shape)));
        return !clip.isEmpty();
    }

    public void drawColor(int color) { drawColor(color, PorterDuff.Mode.SRC_OVER); }
    public void drawColor(int color, PorterDuff.Mode mode) {
        if (target == null)
            return;
        fillDevice(new Rectangle(0, 0, target.getWidth(), target.getHeight()), color, Blending.composite(new PorterDuffXfermode(mode), 1));
    }
    public void drawARGB(int a, int r, int g, int b) { drawColor(Color.argb(a, r, g, b)); }
    public void drawRGB(int r, int g, int b) { drawColor(Color.rgb(r, g, b)); }
    // The whole clip, with the paint's colour or shader.
    public void drawPaint(Paint paint) {
        if (target == null || paint == null)
            return;
        fillDevice(new Rectangle(0, 0, target.getWidth(), target.getHeight()), paint);
    }
    public void drawRect(RectF rect, Paint paint) { draw(rect(rect), paint, false); }
    public void drawRect(float left, float top, float right, float bottom, Paint paint) { drawRect(new RectF(left, top, right, bottom), paint); }
    public void drawOval(RectF oval, Paint paint) { draw(new Ellipse2D.Float(oval.left, oval.top, oval.width(), oval.height()), paint, false); }
    public void drawOval(float left, float top, float right, float bottom, Paint paint) { drawOval(new RectF(left, top, right, bottom), paint); }
    public void drawCircle(float cx, float cy, float radius, Paint paint) { drawOval(new RectF(cx - radius, cy - radius, cx + radius, cy + radius), paint); }
    public void drawRoundRect(RectF rect, float rx, float ry, Paint paint) {
        Path path = new Path();
        path.addRoundRect(rect, rx, ry, Path.Direction.CW);
        draw(path.path, paint, false);
    }
    public void drawLine(float startX, float startY, float stopX, float stopY, Paint paint) {
        Paint stroke = new Paint(paint);
        stroke.setStyle(Paint.Style.STROKE);
        draw(new Line2D.Float(startX, startY, stopX, stopY), stroke, false);
    }
    public void drawPath(Path path, Paint paint) { draw(userShape(path), paint, path.isInverseFillType()); }
    // Text is laid out elsewhere; the run draws none.
    public void drawText(String text, float x, float y, Paint paint) {}

    private static Rectangle2D.Float rect(RectF r) { return new Rectangle2D.Float(r.left, r.top, r.width(), r.height()); }
    private static Shape userShape(Path path) { return path.path; }

    private void draw(Shape shape, Paint paint, boolean inverse) {
        if (target == null || paint == null)
            return;
        Area device = new Area();
        if (paint.getStyle() != Paint.Style.STROKE) {
            Shape filled = matrix.createTransformedShape(shape);
            if (inverse) {
                Area outside = new Area(new Rectangle(0, 0, target.getWidth(), target.getHeight()));
                outside.subtract(new Area(filled));
                filled = outside;
            }
            device.add(new Area(filled));
        }
        if (paint.getStyle() != Paint.Style.FILL) {
            float width = paint.getStrokeWidth();
            if (width > 0) {
                device.add(new Area(matrix.createTransformedShape(stroke(paint, width).createStrokedShape(shape))));
            } else {
                // A hairline is one pixel wide whatever the scale.
                device.add(new Area(stroke(paint, 1).createStrokedShape(matrix.createTransformedShape(shape))));
            }
        }
        fillDevice(device, paint);
    }

    // A gradient shader in the canvas's coordinates, placed in the bitmap's
    // by the current matrix; null for no gradient shader.
    private java.awt.Paint gradientInBitmap(Shader shader) {
        if (shader instanceof LinearGradient) {
            java.awt.LinearGradientPaint p = ((LinearGradient) shader).paint;
            return new java.awt.LinearGradientPaint(p.getStartPoint(), p.getEndPoint(), p.getFractions(), p.getColors(), p.getCycleMethod(),
                                                    p.getColorSpace(), placed(p.getTransform()));
        }
        if (shader instanceof RadialGradient) {
            java.awt.RadialGradientPaint p = ((RadialGradient) shader).paint;
            return new java.awt.RadialGradientPaint(p.getCenterPoint(), p.getRadius(), p.getFocusPoint(), p.getFractions(), p.getColors(),
                                                    p.getCycleMethod(), p.getColorSpace(), placed(p.getTransform()));
        }
        return null;
    }
    private AffineTransform placed(AffineTransform transform) {
        AffineTransform t = new AffineTransform(matrix);
        t.concatenate(transform);
        return t;
    }

    private static BasicStroke stroke(Paint paint, float width) {
        int cap = paint.getStrokeCap() == Paint.Cap.ROUND ? BasicStroke.CAP_ROUND
                  : paint.getStrokeCap() == Paint.Cap.SQUARE ? BasicStroke.CAP_SQUARE : BasicStroke.CAP_BUTT;
        int join = paint.getStrokeJoin() == Paint.Join.ROUND ? BasicStroke.JOIN_ROUND
                   : paint.getStrokeJoin() == Paint.Join.BEVEL ? BasicStroke.JOIN_BEVEL : BasicStroke.JOIN_MITER;
        float miter = Math.max(1, paint.getStrokeMiter());
        PathEffect effect = paint.getPathEffect();
        if (effect instanceof DashPathEffect) {
            float[] intervals = ((DashPathEffect) effect).intervals;
            float sum = 0;
            for (float interval : intervals)
                sum += Math.max(0, interval);
            if (intervals.length >= 2 && sum > 0)
                return new BasicStroke(width, cap, join, miter, intervals, ((DashPathEffect) effect).phase);
        }
        return new BasicStroke(width, cap, join, miter);
    }

    // A bitmap shader paints its picture (the paint's alpha applied) in the
    // canvas's coordinates, tiled from their origin; otherwise the colour.
    private void fillDevice(Shape device, Paint paint) {
        if (paint.getShader() instanceof BitmapShader) {
            fillTextured(device, ((BitmapShader) paint.getShader()).texture(), paint);
            return;
        }
        // A gradient shader fills in place of the colour, faded by the
        // paint's alpha.
        java.awt.Paint shaded = gradientInBitmap(paint.getShader());
        if (shaded != null) {
            fillDevice(device, shaded, Blending.composite(paint.getXfermode(), paint.getAlpha() / 255f));
            return;
        }
        fillDevice(device, paint.getColor(), Blending.composite(paint.getXfermode(), 1));
    }

    private void fillTextured(Shape device, java.awt.Paint texture, Paint paint) {
        if (texture == null)
            return;
        final AffineTransform inverse;
        try {
            inverse = matrix.createInverse();
        } catch (java.awt.geom.NoninvertibleTransformException e) {
            return; // a canvas squashed flat shows nothing
        }
        // The clip is set in the bitmap's pixels, then the texture and shape
        // in the canvas's coordinates.
        graphics.setTransform(new AffineTransform());
        graphics.setClip(clip);
        graphics.setComposite(Blending.composite(paint.getXfermode(), paint.getAlpha() / 255f));
        graphics.setTransform(matrix);
        graphics.setPaint(texture);
        graphics.fill(inverse.createTransformedShape(device));
    }

    private void fillDevice(Shape device, int color, Composite composite) { fillDevice(device, new java.awt.Color(color, true), composite); }
    private void fillDevice(Shape device, java.awt.Paint fill, Composite composite) {
        graphics.setTransform(new AffineTransform());
        graphics.setClip(clip);
        graphics.setComposite(composite);
        graphics.setPaint(fill);
        graphics.fill(device);
    }
}
