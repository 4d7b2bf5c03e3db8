#pragma once
// Matrix products, LU decomposition and inversion, least squares, the index
// heapsort and the angle of a plane vector. Indices count from 1.

#include "model/containers.h"
#include "model/matrix.h"
#include "model/platform.h"

#include <memory>

namespace marlix {

/// C := A*B; C is created (Rectangular, "A*B=C") when null, otherwise written
/// into. "Matrix operation (A*B) not defined" when A's columns differ from B's rows.
void MultAB(const Tmatrix& A, const Tmatrix& B, std::unique_ptr<Tmatrix>& C, Platform& platform = SilentPlatform());
/// C := At*B ("At*B=C"); "Matrix operation (At*B) not defined" on a row mismatch.
void MultAtB(const Tmatrix& A, const Tmatrix& B, std::unique_ptr<Tmatrix>& C, Platform& platform = SilentPlatform());
/// C := At*A ("At*A=C").
void MultAtA(const Tmatrix& A, std::unique_ptr<Tmatrix>& C, Platform& platform = SilentPlatform());

/// LU decomposition in place (Crout, scaled partial pivoting); indx gets the
/// row exchanges, d := +1 or -1. Raises
/// "LUDCMP: Problem in calculation - matrix is singular" for a zero row or a
/// column without a pivot. `a` must be of a full (not packed) kind.
void LUDCMP(Tmatrix& a, int n, TiVect& indx, double& d);
/// Solves a*x = b with a and indx from LUDCMP; b is replaced by x.
void lubksb(const Tmatrix& a, int n, const TiVect& indx, TVect& b, Platform& platform = SilentPlatform());
/// Ainv := inverse of A (created as "<comment>-inverse" when null); A unchanged.
void InvertMatrix(const Tmatrix& A, std::unique_ptr<Tmatrix>& Ainv, Platform& platform = SilentPlatform());
/// B := (XtX)^-1 (XtY), always a new matrix; B is left alone on failure.
void SolveLeastSquares(const Tmatrix& X, const Tmatrix& Y, std::unique_ptr<Tmatrix>& B, Platform& platform = SilentPlatform());

/// Heapsort of values 1..n into descending order; index receives the same
/// moves. The order of equal values is fixed by the algorithm.
void IndexSort(TVect& values, TiVect& index, int n);

/// Angle of (dx, dy) from the positive x axis in (-pi, pi]; the zero vector gives -pi/2.
double VectorAngle(double dx, double dy);

}  // namespace marlix
