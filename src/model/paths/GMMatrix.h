#pragma once
// A small dense matrix of doubles with a determinant and the kernel of an
// n × (n + 1) matrix, for the conic through five points.
//
// The matrix is a value; element (column c, row r) is element(c, r), the
// columns stored one after the other. A matrix with no elements is empty.

#include <QString>

#include <vector>

struct GMMatrix {
    unsigned cols = 0;
    unsigned rows = 0;
    std::vector<double> elements; // column-major: cols runs of rows values; empty when cols · rows is 0

    double& element(unsigned col, unsigned row) { return elements[size_t(col) * rows + row]; }
    double element(unsigned col, unsigned row) const { return elements[size_t(col) * rows + row]; }
};

// A zero-filled matrix.
GMMatrix GMMatrixCreate(unsigned cols, unsigned rows);
GMMatrix GMMatrixCopy(const GMMatrix& m);
// Releases the elements; the matrix becomes empty (0 × 0).
void GMMatrixFree(GMMatrix& m);
bool GMMatrixIsEmpty(const GMMatrix& m);
bool GMMatrixIsSquare(const GMMatrix& m);
// Fraction-free elimination with row exchanges (the larger pivot first, the
// sign kept), so a regular matrix whose leading element is 0 is not taken for
// singular. NaN when the matrix is not square; 1 for the 0 × 0 matrix.
double GMMatrixDeterminant(const GMMatrix& m);
// Copies column srcCol of src into column dstCol of dst. Broken preconditions
// (an empty or non-square destination, columns out of range, different row
// counts) throw platform::PreconditionFailure.
bool GMMatrixCollumnCopy(const GMMatrix& src, unsigned srcCol, GMMatrix& dst, unsigned dstCol);
// The null-space vector of an n-row, (n + 1)-column matrix by signed
// cofactors: kernel[i] = (-1)^i · det(the matrix without column i). false,
// with kernel untouched, for any other shape.
bool GMMatrixCalculateKernel(const GMMatrix& m, std::vector<double>& kernel);
// One line "[a, b, …]\n" per row.
QString GMDescribeMatrix(const GMMatrix& m);
