// The recognition arithmetic: inclusive 0.015 tolerance, angle wrapping and
// folding, rounding to steps, texts, and the matrix determinant and kernel.
#include "model/paths/GMArithmetics.h"
#include "model/paths/GMMatrix.h"

#include "platform/Assert.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>

using platform::Point;
using platform::Size;

namespace {
constexpr double kPi = std::numbers::pi;
constexpr double kInf = std::numeric_limits<double>::infinity();
} // namespace

TEST(GMArithmeticsTest, ToleranceIsInclusive)
{
    // The limit itself still counts as equal, 0.0001 beyond it no longer. Points are compared
    // coordinate by coordinate: {0.015, -0.015} is about 0.021 away as a distance and passes all
    // the same.
    EXPECT_TRUE(GMNearlyEqual(1, 1.015));
    EXPECT_FALSE(GMNearlyEqual(1, 1.0151));
    EXPECT_TRUE(GMPointNearlyEqual({0, 0}, {0.015, -0.015}));
    EXPECT_FALSE(GMPointNearlyEqual({0, 0}, {0, 0.016}));
    // Here the caller gives the tolerance, so differences of 0.1 pass where the fixed 0.015 would
    // refuse them.
    EXPECT_TRUE(GMRectNearlyEqualWithTolerance(platform::Rect(0, 0, 10, 10), platform::Rect(0.1, 0, 10, 9.9), 0.1));
    EXPECT_FALSE(GMSizeNearlyEqual({10, 10}, {10, 10.02}));
}

TEST(GMArithmeticsTest, WrapToPeriod)
{
    struct Case {
        double angle, period, expected;
    };
    // Results run from 0 up to, but not including, the period, so -0.1 comes back as about 6.183.
    // A result within 0.015 below the period becomes 0, which lets a direction just short of a
    // full turn compare equal to zero. With the period π, 3 stays 3 because it is still 0.14 away.
    const Case cases[] = {
        {-0.1, 2 * kPi, 2 * kPi - 0.1},
        {2 * kPi - 0.01, 2 * kPi, 0}, // within 0.015 of the period
        {7, 2 * kPi, 7 - 2 * kPi},
        {2 * kPi, 2 * kPi, 0},
        {-4 * kPi - 1, 2 * kPi, 2 * kPi - 1},
        {1e12, 2 * kPi, std::fmod(1e12, 2 * kPi)},
        {3, kPi, 3},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(GMWrapToPeriod(c.angle, c.period), c.expected, 1e-9) << c.angle << " mod " << c.period;
    // Before wrapping took one division these looped for ever (or for ages).
    EXPECT_TRUE(std::isnan(GMWrapToPeriod(kInf, 2 * kPi)));
    EXPECT_TRUE(std::isnan(GMWrapToPeriod(-kInf, 2 * kPi)));
    EXPECT_TRUE(std::isnan(GMWrapToPeriod(std::nan(""), 2 * kPi)));
    EXPECT_TRUE(std::isnan(GMWrapToPeriod(1, 0)));
    // std::fmod(1, infinity) is 1, so replacing the wrapping with a bare fmod would break this
    // expectation.
    EXPECT_TRUE(std::isnan(GMWrapToPeriod(1, kInf)));
    // The quotient is near 1.6e299, far beyond the range in which a double holds every integer, so
    // subtracting a rounded multiple of the period would leave nonsense. std::fmod gives the exact
    // remainder to compare with.
    EXPECT_NEAR(GMWrapToPeriod(1e300, 2 * kPi), std::fmod(1e300, 2 * kPi), 1e-9);
}

TEST(GMArithmeticsTest, AnglesAndPredicates)
{
    // The angle runs counter-clockwise from the first vector to the second, so swapping the
    // arguments gives 3π/2 and not -π/2.
    EXPECT_NEAR(GMAngleBetweenVectors({1, 0}, {0, 1}), kPi / 2, 1e-12);
    EXPECT_NEAR(GMAngleBetweenVectors({0, 1}, {1, 0}), 3 * kPi / 2, 1e-12);
    EXPECT_NEAR(GMAngleOfVector({0, -1}), 3 * kPi / 2, 1e-12);
    EXPECT_NEAR(GMFoldAngle(3 * kPi / 2), kPi / 2, 1e-12);
    // The lean away from the exact right angle decides: {0.01, 1} leans by about 0.01 radians and
    // passes, {0.02, 1} by about 0.02 and fails. A right angle to either side counts.
    EXPECT_TRUE(GMVectorsArePerpendicular({1, 0}, {0.01, 1}));
    EXPECT_FALSE(GMVectorsArePerpendicular({1, 0}, {0.02, 1}));
    EXPECT_TRUE(GMVectorsArePerpendicular({1, 0}, {0, -1}));
    EXPECT_TRUE(GMIsVectorVertical({0, -3}));
    EXPECT_TRUE(GMIsVectorLeftward({-2, 0.01}));
    EXPECT_TRUE(GMVectorsAreOpposite({1, 1}, {-2, -2}));
    EXPECT_TRUE(GMIsRightAngleAtPoint({1, 0}, {0, 0}, {0, 5}));

    EXPECT_TRUE(GMPointsRunStraight({0, 0}, {5, 0}, {10, 0}));
    EXPECT_FALSE(GMPointsRunStraight({0, 0}, {15, 0}, {10, 0})); // beyond the end
    EXPECT_TRUE(GMPointsRunStraight({0, 0}, {0.01, 0}, {10, 5}));  // first two coincide
    EXPECT_TRUE(GMIsStraightChain({0, 0}, {3, 0}, {7, 0}, {10, 0}));
    EXPECT_FALSE(GMIsStraightChain({0, 0}, {3, 1}, {7, 0}, {10, 0}));
}

TEST(GMArithmeticsTest, RotateFoldsIntoAQuarterTurn)
{
    struct Case {
        double angle;
        double expectedAngle;
        Size expectedSize;
    };
    // Quarter turns are taken off until the angle lies from -45° up to, but not including, 45°,
    // and an odd number of them swaps width and height. 100° loses one turn, giving 10° and
    // swapped sides; 170° loses two, giving -10° and the sides as they were. 45° itself goes to
    // -45° with a swap, and π - 0.01 would leave -0.01, which snaps to 0.
    const Case cases[] = {
        {GMRadiansFromDegrees(100), GMRadiansFromDegrees(10), {50, 100}},
        {GMRadiansFromDegrees(170), GMRadiansFromDegrees(-10), {100, 50}},
        {kPi - 0.01, 0, {100, 50}},
        {GMRadiansFromDegrees(45), GMRadiansFromDegrees(-45), {50, 100}},
        {GMRadiansFromDegrees(-30), GMRadiansFromDegrees(-30), {100, 50}},
        {GMRadiansFromDegrees(30), GMRadiansFromDegrees(30), {100, 50}},
    };
    for (const Case& c : cases) {
        // GMRotate writes the folded angle back through its argument, so it needs a variable of
        // its own; the case must keep the input for the failure message.
        double angle = c.angle;
        const Size size = GMRotate({100, 50}, angle);
        EXPECT_NEAR(angle, c.expectedAngle, 1e-9) << c.angle;
        EXPECT_EQ(size, c.expectedSize) << c.angle;
    }
}

TEST(GMArithmeticsTest, RoundingToSteps)
{
    // The step is in degrees although the angle is in radians: 0.5236 is 30.0001°, which goes to
    // 30°. A step of 0.05 radians would have given 0.5.
    EXPECT_EQ(GMAngleRoundToStep(0.5236, 0.05), GMRadiansFromDegrees(30));
    EXPECT_DOUBLE_EQ(GMRoundToStep(0.025, 0.05), 0.05); // halves away from zero
    EXPECT_DOUBLE_EQ(GMRoundToStep(-0.025, 0.05), -0.05);
    EXPECT_DOUBLE_EQ(GMFloorToStep(0.99, 0.5), 0.5);
    EXPECT_DOUBLE_EQ(GMCeilToStep(0.01, 0.5), 0.5);
    const platform::Rect r = GMRectRoundToStep(platform::Rect(0.26, 0.24, 0.5, 0.5), 0.5);
    EXPECT_EQ(r, platform::Rect(0.5, 0, 0.5, 0.5)); // edges 0.76 → 1 and 0.74 → 0.5
    EXPECT_EQ(GMPointRoundToStep({50.02, 19.98}, 0.05), (Point{50, 20}));
}

TEST(GMArithmeticsTest, IntersectionsAndRoots)
{
    const Point p = GMLineIntersection({0, 0}, {10, 10}, {0, 10}, {10, 0});
    EXPECT_NEAR(p.x, 5, 1e-12);
    EXPECT_NEAR(p.y, 5, 1e-12);
    // Parallel lines have no crossing point, which is reported as NaN coordinates.
    EXPECT_TRUE(std::isnan(GMLineIntersection({0, 0}, {1, 0}, {0, 1}, {1, 1}).x));
    // The two roots travel in a Point, the larger in x and the smaller in y: x² - 3x + 2 is zero
    // at 2 and 1. Without real roots, as for x² + 1, x is NaN.
    const Point roots = GMQuadraticRoots(1, -3, 2);
    EXPECT_DOUBLE_EQ(roots.x, 2);
    EXPECT_DOUBLE_EQ(roots.y, 1);
    EXPECT_TRUE(std::isnan(GMQuadraticRoots(1, 0, 1).x));
    const Point u = GMPointUnrotate({0, 1}, kPi / 2);
    EXPECT_NEAR(u.x, 1, 1e-12);
    EXPECT_NEAR(u.y, 0, 1e-12);
}

TEST(GMArithmeticsTest, TextsAreLocaleFree)
{
    const char* previous = std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    // 1 lies between 66 × 0.015 = 0.99 and 67 × 0.015 = 1.005, and the second is nearer.
    EXPECT_EQ(GMDescribeNumber(1), QStringLiteral("1.005")); // multiples of 0.015
    EXPECT_EQ(GMDescribePoint({1.5, -3}), QStringLiteral("{1.5, -3}"));
    EXPECT_EQ(GMDescribeSize({3, 50.01}), QStringLiteral("3×50.01"));
    EXPECT_EQ(GMDescribeAngle(kPi / 2), QStringLiteral("90°"));
    GMMatrix m = GMMatrixCreate(2, 2);
    m.element(0, 0) = 1.5;
    m.element(1, 1) = 2;
    // Matrix entries keep their value: the 2 stays 2, where rounding to multiples of 0.015 would
    // print 1.995. Each text line is one row.
    EXPECT_EQ(GMDescribeMatrix(m), QStringLiteral("[1.5, 0]\n[0, 2]\n"));
    std::setlocale(LC_NUMERIC, previous ? previous : "C");
}

TEST(GMArithmeticsTest, BoxedValues)
{
    EXPECT_EQ(GMUnboxedPoint(GMBoxedPoint({1, 2}), {}), (Point{1, 2}));
    // A boxed size is not read as a point although it also holds two numbers; the fallback comes
    // back instead, as it does for an empty value below.
    EXPECT_EQ(GMUnboxedPoint(GMBoxedSize({1, 2}), {7, 7}), (Point{7, 7}));
    EXPECT_EQ(GMUnboxedSize(GMBoxedSize({3, 4}), {}), (Size{3, 4}));
    EXPECT_EQ(GMUnboxedRect(platform::Value(), platform::Rect(1, 1, 1, 1)), platform::Rect(1, 1, 1, 1));
}

// ---- matrix -------------------------------------------------------------------

namespace {

// Lets the tests write a matrix as it looks on paper, while GMMatrixCreate and element take the
// column before the row. There must be at least one row, and the first one sets the column count,
// so the others must have the same length.
GMMatrix matrixFromRows(std::initializer_list<std::initializer_list<double>> rows)
{
    const unsigned rowCount = unsigned(rows.size());
    const unsigned colCount = unsigned(rows.begin()->size());
    GMMatrix m = GMMatrixCreate(colCount, rowCount);
    unsigned r = 0;
    for (const auto& row : rows) {
        unsigned c = 0;
        for (double v : row)
            m.element(c++, r) = v;
        ++r;
    }
    return m;
}

} // namespace

TEST(GMMatrixTest, Determinant)
{
    struct Case {
        GMMatrix m;
        double expected;
    };
    // An exchange of rows flips the sign. In the first 3 × 3 case, swapping the first two rows
    // leaves 1, 2 and 3 on the diagonal, so 6 becomes -6. The 0 × 0 matrix gives 1, the value of
    // an empty product.
    const Case cases[] = {
        {matrixFromRows({{2, 0}, {0, 3}}), 6},
        {matrixFromRows({{1, 2}, {3, 4}}), -2},
        {matrixFromRows({{4}}), 4},
        // A zero in the leading pivot of a regular matrix: the rows are exchanged.
        {matrixFromRows({{0, 1}, {1, 0}}), -1},
        {matrixFromRows({{0, 2, 1}, {1, 0, 0}, {0, 0, 3}}), -6},
        {matrixFromRows({{0, 0, 1}, {0, 1, 0}, {1, 0, 0}}), -1},
        {matrixFromRows({{1, 2, 3}, {2, 4, 6}, {1, 0, 1}}), 0}, // singular
        {matrixFromRows({{0, 1}, {0, 2}}), 0},
        {GMMatrixCreate(0, 0), 1},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(GMMatrixDeterminant(c.m), c.expected, 1e-12) << GMDescribeMatrix(c.m).toStdString();
    EXPECT_TRUE(std::isnan(GMMatrixDeterminant(GMMatrixCreate(3, 2))));
}

TEST(GMMatrixTest, Kernel)
{
    // The 42 is a marker: a refused matrix must leave the caller's vector as it was.
    std::vector<double> kernel = {42};
    EXPECT_FALSE(GMMatrixCalculateKernel(GMMatrixCreate(5, 5), kernel));
    EXPECT_EQ(kernel, std::vector<double>{42}); // untouched
    ASSERT_TRUE(GMMatrixCalculateKernel(matrixFromRows({{1, 0, 0}, {0, 1, 0}}), kernel));
    EXPECT_EQ(kernel, (std::vector<double>{0, 0, 1}));
    ASSERT_TRUE(GMMatrixCalculateKernel(matrixFromRows({{1, 2, 3}, {4, 5, 6}}), kernel));
    // For two rows of three this is their cross product, (2·6 - 3·5, 3·4 - 1·6, 1·5 - 2·4). The
    // comparison is exact, so normalising the vector or flipping its sign would fail here.
    EXPECT_EQ(kernel, (std::vector<double>{-3, 6, -3}));
}

TEST(GMMatrixTest, CopiesAndColumnCopyPreconditions)
{
    GMMatrix a = matrixFromRows({{1, 2}, {3, 4}});
    GMMatrix copy = GMMatrixCopy(a);
    copy.element(0, 0) = 9;
    EXPECT_EQ(a.element(0, 0), 1);
    // Freeing also empties the variable passed in, which the next check relies on.
    GMMatrixFree(copy);
    EXPECT_TRUE(GMMatrixIsEmpty(copy));
    EXPECT_TRUE(GMMatrixIsEmpty(GMMatrixCreate(0, 3)));

    GMMatrix dst = GMMatrixCreate(2, 2);
    // The arguments are source, source column, destination, destination column. Column 1 of the
    // source holds 2 and 4, which arrive in column 0.
    EXPECT_TRUE(GMMatrixCollumnCopy(a, 1, dst, 0));
    EXPECT_EQ(dst.element(0, 0), 2);
    EXPECT_EQ(dst.element(0, 1), 4);
    // Three columns by two rows: the row count matches the source, so the refusal comes from the
    // shape alone. The 3 × 3 matrix further down is square and fails on its row count.
    GMMatrix wide = GMMatrixCreate(3, 2);
    GMMatrix empty;
    EXPECT_THROW(GMMatrixCollumnCopy(a, 0, wide, 0), platform::PreconditionFailure); // not square
    EXPECT_THROW(GMMatrixCollumnCopy(empty, 0, dst, 0), platform::PreconditionFailure);
    EXPECT_THROW(GMMatrixCollumnCopy(a, 0, empty, 0), platform::PreconditionFailure);
    EXPECT_THROW(GMMatrixCollumnCopy(a, 2, dst, 0), platform::PreconditionFailure); // out of range
    GMMatrix big = GMMatrixCreate(3, 3);
    EXPECT_THROW(GMMatrixCollumnCopy(a, 0, big, 0), platform::PreconditionFailure); // row counts differ
}
