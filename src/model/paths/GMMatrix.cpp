/*
 * Provides a column-major matrix of doubles and, on top of it, determinants and the kernel of a
 * matrix with one column more than rows. The kernel is built from determinants of square minors,
 * which are filled column by column, and the determinant works on a copy, so the caller's matrix
 * stays as it was.
 */
#include "model/paths/GMMatrix.h"

#include "platform/Assert.h"
#include "platform/NumberFormat.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

GMMatrix GMMatrixCreate(unsigned cols, unsigned rows)
{
    GMMatrix m;
    m.cols = cols;
    m.rows = rows;
    // The cast makes the product a size_t, so it is not cut to the width of unsigned.
    m.elements.assign(size_t(cols) * rows, 0.0);
    return m;
}

GMMatrix GMMatrixCopy(const GMMatrix& m) { return m; }

void GMMatrixFree(GMMatrix& m)
{
    m.elements.clear();
    m.elements.shrink_to_fit();
    m.cols = 0;
    m.rows = 0;
}

bool GMMatrixIsEmpty(const GMMatrix& m) { return m.elements.empty(); }

bool GMMatrixIsSquare(const GMMatrix& m) { return m.cols == m.rows; }

namespace {

// Fraction-free elimination in place on n × n values, column-major.
double eliminate(double* w, unsigned n)
{
    const auto at = [w, n](unsigned col, unsigned row) -> double& { return w[size_t(col) * n + row]; };
    double previousPivot = 1;
    double sign = 1;
    for (unsigned i = 0; i + 1 < n; ++i) {
        // Partial pivoting: without it a regular matrix with a zero in the
        // pivot position would report 0.
        unsigned pivotRow = i;
        for (unsigned k = i + 1; k < n; ++k) {
            if (std::fabs(at(i, k)) > std::fabs(at(i, pivotRow)))
                pivotRow = k;
        }
        // The largest candidate is 0, so the column has no pivot and the determinant is 0. Leaving
        // here also keeps 0 from becoming the next divisor.
        if (at(i, pivotRow) == 0)
            return 0;
        if (pivotRow != i) {
            // Columns left of i are finished and not read again, so the exchange starts at i.
            for (unsigned j = i; j < n; ++j)
                std::swap(at(j, i), at(j, pivotRow));
            sign = -sign;
        }
        const double pivot = at(i, i);
        for (unsigned j = i + 1; j < n; ++j) {
            // Dividing by the previous pivot leaves the determinant itself in the last cell, with
            // no product of pivots to form. Rows (2, 1) and (4, 3) are exchanged, the last cell
            // becomes (1·4 − 3·2)/1 = −2, and the flipped sign gives 2.
            for (unsigned k = i + 1; k < n; ++k)
                at(j, k) = (at(j, k) * pivot - at(j, i) * at(i, k)) / previousPivot;
        }
        previousPivot = pivot;
    }
    return sign * at(n - 1, n - 1);
}

} // namespace

double GMMatrixDeterminant(const GMMatrix& m)
{
    if (!GMMatrixIsSquare(m))
        return std::numeric_limits<double>::quiet_NaN();
    const unsigned n = m.cols;
    if (n == 0)
        return 1;
    // The recognisers' 5 × 5 and 3 × 3 matrices are worked on the stack.
    constexpr unsigned kSmall = 8;
    if (n <= kSmall) {
        double w[kSmall * kSmall];
        // The values are packed n to a column, not kSmall, which is the stride eliminate() uses.
        std::copy(m.elements.begin(), m.elements.end(), w);
        return eliminate(w, n);
    }
    std::vector<double> w = m.elements;
    return eliminate(w.data(), n);
}

bool GMMatrixCollumnCopy(const GMMatrix& src, unsigned srcCol, GMMatrix& dst, unsigned dstCol)
{
    DL_PRECONDITION(!GMMatrixIsEmpty(src));
    DL_PRECONDITION(!GMMatrixIsEmpty(dst));
    DL_PRECONDITION(dst.rows == dst.cols);
    // Also refused: anything that would read or write outside the columns.
    DL_PRECONDITION(srcCol < src.cols && dstCol < dst.cols);
    DL_PRECONDITION(src.rows == dst.rows);
    for (unsigned r = 0; r < src.rows; ++r)
        dst.element(dstCol, r) = src.element(srcCol, r);
    return true;
}

bool GMMatrixCalculateKernel(const GMMatrix& m, std::vector<double>& kernel)
{
    if (m.cols != m.rows + 1)
        return false;
    std::vector<double> result(m.cols);
    // One minor serves all passes, since each pass overwrites all of its columns.
    GMMatrix minor = GMMatrixCreate(m.rows, m.rows);
    for (unsigned i = 0; i < m.cols; ++i) {
        if (m.rows > 0) {
            unsigned dstCol = 0;
            for (unsigned c = 0; c < m.cols; ++c) {
                if (c != i)
                    GMMatrixCollumnCopy(m, c, minor, dstCol++);
            }
        }
        // For the single row (2, 3) the result is (3, −2), and 2·3 + 3·(−2) = 0. The vector is not
        // normalised, and dependent rows make it zero up to rounding.
        result[i] = GMMatrixDeterminant(minor) * (i % 2 == 0 ? 1.0 : -1.0);
    }
    kernel = std::move(result);
    return true;
}

QString GMDescribeMatrix(const GMMatrix& m)
{
    QString text;
    for (unsigned r = 0; r < m.rows; ++r) {
        QStringList values;
        for (unsigned c = 0; c < m.cols; ++c)
            values << platform::formatNumber(m.element(c, r));
        text += QLatin1Char('[') + values.join(QStringLiteral(", ")) + QStringLiteral("]\n");
    }
    return text;
}
