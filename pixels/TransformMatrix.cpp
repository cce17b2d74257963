/*
 * Builds and applies 3 x 3 matrices held row by row. Each change is a left multiplication, so it
 * acts on the result of the earlier ones, and MakeScaleMatrix relies on that order to chain its
 * steps. Inversion goes through the determinant and the cofactors.
 */
#include "pixels/TransformMatrix.h"

void MatrixIdentity(TransformMatrix& matrix) {
    matrix = TransformMatrix{};
}

// Left-multiplying by [1 0 dx; 0 1 dy; 0 0 1] adds dx and dy times the bottom row to the top two rows.
void MatrixTranslate(TransformMatrix& matrix, double dx, double dy) {
    double* m = matrix.m;
    for (int c = 0; c < 3; ++c) {
        m[c] += dx * m[6 + c];
        m[3 + c] += dy * m[6 + c];
    }
}

// The bottom row stays as it is, so w does not change. The offsets m[2] and m[5] are scaled too,
// which makes this a scaling about the origin.
void MatrixScale(TransformMatrix& matrix, double sx, double sy) {
    double* m = matrix.m;
    for (int c = 0; c < 3; ++c) {
        m[c] *= sx;
        m[3 + c] *= sy;
    }
}

double MatrixDeterminant(const TransformMatrix& matrix) {
    const double* m = matrix.m;
    return m[0] * (m[4] * m[8] - m[5] * m[7]) - m[1] * (m[3] * m[8] - m[5] * m[6]) +
           m[2] * (m[3] * m[7] - m[4] * m[6]);
}

bool MatrixInvert(TransformMatrix& matrix) {
    const double det = MatrixDeterminant(matrix);
    if (det == 0.0)
        return false;
    const double* m = matrix.m;
    // The transposed cofactors over the determinant. They go into a separate matrix because m
    // still points into the one being replaced.
    const TransformMatrix inverse{{
        (m[4] * m[8] - m[5] * m[7]) / det,
        (m[2] * m[7] - m[1] * m[8]) / det,
        (m[1] * m[5] - m[2] * m[4]) / det,
        (m[5] * m[6] - m[3] * m[8]) / det,
        (m[0] * m[8] - m[2] * m[6]) / det,
        (m[2] * m[3] - m[0] * m[5]) / det,
        (m[3] * m[7] - m[4] * m[6]) / det,
        (m[1] * m[6] - m[0] * m[7]) / det,
        (m[0] * m[4] - m[1] * m[3]) / det,
    }};
    matrix = inverse;
    return true;
}

TransformMatrix MakeScaleMatrix(double sourceX, double sourceY, double sourceWidth, double sourceHeight,
                                double targetX, double targetY, double targetWidth, double targetHeight) {
    TransformMatrix matrix;
    MatrixIdentity(matrix);
    // The source origin must reach (0, 0) before scaling, or it would be scaled as well. With
    // source (10, 20, 100, 50) and target (0, 0, 200, 200), the point (60, 45) becomes (50, 25),
    // then (100, 100).
    MatrixTranslate(matrix, -sourceX, -sourceY);
    MatrixScale(matrix, sourceWidth > 0 ? targetWidth / sourceWidth : 1.0,
                sourceHeight > 0 ? targetHeight / sourceHeight : 1.0);
    MatrixTranslate(matrix, targetX, targetY);
    return matrix;
}
