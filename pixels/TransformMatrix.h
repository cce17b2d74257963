#pragma once
// The 3 x 3 projective matrix of the zoom resampler, nine doubles row by row. A point (x, y) maps to
// ((m0 x + m1 y + m2) / w, (m3 x + m4 y + m5) / w) with w = m6 x + m7 y + m8, taken as 1 when it is 0.

struct TransformMatrix {
    double m[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
};

void MatrixIdentity(TransformMatrix& matrix);

// The operations below are applied after what the matrix already does, so a sequence of calls reads in the
// order the point goes through them.
void MatrixTranslate(TransformMatrix& matrix, double dx, double dy);
void MatrixScale(TransformMatrix& matrix, double sx, double sy);

double MatrixDeterminant(const TransformMatrix& matrix);

// Replaces the matrix by its inverse; false, with the matrix unchanged, when the determinant is 0.
bool MatrixInvert(TransformMatrix& matrix);

// Inline: the resampler maps every output pixel through it.
inline void MatrixApply(const TransformMatrix& matrix, double x, double y, double& X, double& Y) {
    const double* m = matrix.m;
    double w = m[6] * x + m[7] * y + m[8];
    if (w == 0.0)
        w = 1.0;
    X = (m[0] * x + m[1] * y + m[2]) / w;
    Y = (m[3] * x + m[4] * y + m[5]) / w;
}

// Maps the rectangle at (sourceX, sourceY) of sourceWidth x sourceHeight onto the one at (targetX, targetY)
// of targetWidth x targetHeight: translate by minus the source origin, scale, translate by the target origin.
// A scale factor is 1 where the source dimension is not positive.
TransformMatrix MakeScaleMatrix(double sourceX, double sourceY, double sourceWidth, double sourceHeight,
                                double targetX, double targetY, double targetWidth, double targetHeight);
