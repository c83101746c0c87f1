// Independent checks through numpy (/usr/bin/python3): determinants and
// kernels of random 5 × 6 matrices, and every conic the recognisers fit
// through five points against numpy's fit through the same points. Without
// numpy the checks skip, except under CI=true, where they fail.
#include "ShapeRecognitionTestSupport.h"

#include "model/paths/GMEllipse.h"
#include "model/paths/GMMatrix.h"
#include "NumpyOracleSupport.h"

#include <gtest/gtest.h>

#include <random>

using platform::Point;
using namespace numpyoracle;

namespace {

const char* kMatrixScript = R"(
import sys, numpy as np
for line in sys.stdin:
    m = np.array([float(v) for v in line.split()]).reshape(6, 5).T   # rows × columns
    dets = [np.linalg.det(np.delete(m, i, axis=1)) for i in range(6)]
    null = np.linalg.svd(m)[2][-1]
    print(' '.join('%.17g' % v for v in dets + list(null)))
)";

// Centre, major and minor semi-axis and the major axis's direction (mod π)
// of the conic through five points, from the SVD null space.
const char* kConicScript = R"(
import sys, numpy as np
for line in sys.stdin:
    p = np.array([float(v) for v in line.split()]).reshape(5, 2)
    x, y = p[:, 0], p[:, 1]
    m = np.column_stack([x * x, x * y, y * y, x, y, np.ones(5)])
    a, b, c, d, e, f = np.linalg.svd(m)[2][-1]
    q = np.array([[a, b / 2], [b / 2, c]])
    cx, cy = np.linalg.solve(2 * q, [-d, -e])
    fc = a * cx * cx + b * cx * cy + c * cy * cy + d * cx + e * cy + f
    w, v = np.linalg.eigh(q)
    r = np.sqrt(-fc / w)
    i = int(np.argmax(r))
    angle = np.arctan2(v[1, i], v[0, i]) % np.pi
    print('%.17g %.17g %.17g %.17g %.17g' % (cx, cy, r[i], r[1 - i], angle))
)";

double normOf(const std::vector<double>& v)
{
    double s = 0;
    for (double x : v)
        s += x * x;
    return std::sqrt(s);
}

struct FitCase {
    std::array<Point, 5> points;
    double relativeTolerance;
};

// The five-point sets the recognisers fit: an ellipse's first vertices and
// segment midpoints, and each corner arc of a rounded rectangle. The corner
// fits take two pairs of points 0.00005 apart on the curve: the system is
// ill-conditioned, more so the smaller the corner and the farther from the
// origin; both fits keep only a few digits there (the recogniser snaps the
// corner radius to 0.2).
std::vector<FitCase> fittedPointSets()
{
    std::vector<FitCase> sets;
    std::mt19937_64 engine(7);
    const auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(engine); };
    for (int i = 0; i < 60; ++i) {
        const Point center{uniform(-400, 400), uniform(-400, 400)};
        const double rx = uniform(10, 200);
        const double ry = i % 4 == 0 ? rx : uniform(10, 200);
        // Drawn one by one: the order of a call's arguments is the compiler's
        // choice, and the sets must not depend on it.
        const double start = uniform(0, 2 * std::numbers::pi);
        const double rotation = uniform(0, 2 * std::numbers::pi);
        auto ring = GMPolybezier::polybezierFromNSBezierPath(shapetest::ellipsePath(center, rx, ry, rotation, 4 + i % 5, start));
        if (!ring)
            continue;
        const auto& v = ring->vertices();
        sets.push_back({{v[0].position(), v[1].position(), GMEllipse::midpointBetweenVertex(v[0], v[1]),
                         GMEllipse::midpointBetweenVertex(v[1], v[2]), GMEllipse::midpointBetweenVertex(v[2], v[3])},
                        1e-7});
    }
    // The first point of the recognisers' fit on the y axis of a circle about
    // the origin: a zero in the leading pivot.
    auto origin = GMPolybezier::polybezierFromNSBezierPath(shapetest::ellipsePath({}, 50, 50, 0, 4, std::numbers::pi / 2));
    const auto& o = origin->vertices();
    sets.push_back({{o[0].position(), o[1].position(), GMEllipse::midpointBetweenVertex(o[0], o[1]),
                     GMEllipse::midpointBetweenVertex(o[1], o[2]), GMEllipse::midpointBetweenVertex(o[2], o[3])},
                    1e-7});
    for (int i = 0; i < 10; ++i) {
        const double r = uniform(2, 30);
        const Point origin{uniform(-400, 400), uniform(-400, 400)};
        const double rotation = uniform(0, 2 * std::numbers::pi);
        const double height = uniform(70, 200);
        const double width = uniform(70, 200);
        auto ring = GMPolybezier::polybezierFromNSBezierPath(
            shapetest::roundedRectPath(width, height, {r, r, r, r}, rotation, origin));
        for (const GMVertex& v : ring->vertices()) {
            if (v.isSucceededByLine())
                continue;
            const GMVertex& w = v.successor();
            const std::array<Point, 4> curve = {v.position(), v.absoluteSucceedingControl(), w.absolutePrecedingControl(),
                                                w.position()};
            std::array<Point, 5> set;
            const double ts[5] = {0, 0.00005, 0.5, 0.99995, 1};
            for (int k = 0; k < 5; ++k)
                set[size_t(k)] = GMEllipse::calculatePointAtTime(ts[k], curve);
            sets.push_back({set, 1e-3});
        }
    }
    return sets;
}

} // namespace

TEST(ShapeRecognitionOracleTest, DeterminantsAndKernelsAgreeWithNumpy)
{
    REQUIRE_NUMPY();
    std::mt19937_64 engine(12345);
    std::uniform_real_distribution<double> value(-10, 10);
    std::vector<GMMatrix> matrices;
    QByteArray input;
    for (int i = 0; i < 1000; ++i) {
        GMMatrix m = GMMatrixCreate(6, 5);
        for (double& e : m.elements)
            e = value(engine);
        input += numbersLine(m.elements); // column after column
        matrices.push_back(std::move(m));
    }
    const auto expected = runNumpy(kMatrixScript, input);
    ASSERT_EQ(expected.size(), matrices.size());
    for (size_t i = 0; i < matrices.size(); ++i) {
        ASSERT_EQ(expected[i].size(), 12u);
        std::vector<double> kernel;
        ASSERT_TRUE(GMMatrixCalculateKernel(matrices[i], kernel));
        for (unsigned c = 0; c < 6; ++c) {
            GMMatrix minor = GMMatrixCreate(5, 5);
            unsigned dst = 0;
            for (unsigned k = 0; k < 6; ++k) {
                if (k != c)
                    GMMatrixCollumnCopy(matrices[i], k, minor, dst++);
            }
            const double det = expected[i][c];
            EXPECT_NEAR(GMMatrixDeterminant(minor), det, 1e-9 * std::fabs(det)) << "matrix " << i << " minor " << c;
        }
        // The null space is one-dimensional: compare unit vectors, sign aligned.
        const double n = normOf(kernel);
        double dot = 0;
        for (unsigned c = 0; c < 6; ++c)
            dot += kernel[c] / n * expected[i][6 + c];
        const double sign = dot < 0 ? -1 : 1;
        for (unsigned c = 0; c < 6; ++c)
            EXPECT_NEAR(sign * kernel[c] / n, expected[i][6 + c], 1e-9) << "matrix " << i << " component " << c;
    }
}

TEST(ShapeRecognitionOracleTest, FittedConicsAgreeWithNumpy)
{
    REQUIRE_NUMPY();
    const std::vector<FitCase> sets = fittedPointSets();
    QByteArray input;
    for (const FitCase& set : sets) {
        std::vector<double> values;
        for (Point p : set.points) {
            values.push_back(p.x);
            values.push_back(p.y);
        }
        input += numbersLine(values);
    }
    const auto expected = runNumpy(kConicScript, input);
    ASSERT_EQ(expected.size(), sets.size());
    for (size_t i = 0; i < sets.size(); ++i) {
        const auto e = GMEllipse::ellipseFromPoints(sets[i].points);
        ASSERT_TRUE(e) << "set " << i;
        const std::vector<double>& x = expected[i];
        const double scale = sets[i].relativeTolerance * (1 + std::fabs(x[2]));
        EXPECT_NEAR(e->center().x, x[0], scale * (1 + std::fabs(x[0]) / (1 + x[2]))) << "set " << i;
        EXPECT_NEAR(e->center().y, x[1], scale * (1 + std::fabs(x[1]) / (1 + x[2]))) << "set " << i;
        const double major = std::max(e->radius().width, e->radius().height);
        const double minor = std::min(e->radius().width, e->radius().height);
        EXPECT_NEAR(major, x[2], scale) << "set " << i;
        EXPECT_NEAR(minor, x[3], scale) << "set " << i;
        if (x[2] / x[3] > 1.001) {
            double direction = e->rotation() + (e->radius().width >= e->radius().height ? 0 : std::numbers::pi / 2);
            direction = std::fmod(direction + 2 * std::numbers::pi, std::numbers::pi);
            const double d = std::fabs(direction - x[4]);
            EXPECT_LT(std::min(d, std::numbers::pi - d), 10 * sets[i].relativeTolerance) << "set " << i;
        }
    }
}
