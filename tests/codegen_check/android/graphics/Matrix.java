package android.graphics;

public class Matrix {
    public Matrix() {}
    public Matrix(Matrix source) {}

    public void reset() {}
    public boolean invert(Matrix inverse) { return false; }
    public boolean postTranslate(float dx, float dy) { return false; }
    public boolean postRotate(float degrees) { return false; }
    public boolean postScale(float sx, float sy) { return false; }
    public boolean postConcat(Matrix other) { return false; }
}
