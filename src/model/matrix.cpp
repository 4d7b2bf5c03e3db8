/*
 * Builds the store of a labelled matrix, gives bounds-checked access to its cells and copies it
 * cell by cell. The constructor sizes just one of the two vectors, and get and ref choose the same
 * one through isPacked. Getij and Putij check the 1-based subscripts, then use that unchecked
 * access.
 */
#include "model/matrix.h"

#include "model/containers.h"

#include <algorithm>

namespace marlix {

Tmatrix::Tmatrix(std::string comm, Tkind knd, int nr, int nc)
    : Fcomment(std::move(comm)), Fkind(knd), FnRows(static_cast<int>(detail::checkedCount(nr))),
      FnCols(static_cast<int>(detail::checkedCount(nc)))
{
    if (isPacked()) {
        // Sized on the larger dimension so that a non-square packed matrix
        // never reads or writes past its store.
        const std::int64_t m = std::max(nr, nc);
        // A packed 2 x 3 matrix has m = 3 and 6 cells; (1, 3) becomes (3, 1), at index 3*2/2 + 0 =
        // 3.
        Fnn = m * (m + 1) / 2;
        FSymMatrix.assign(static_cast<std::size_t>(Fnn), 0.0);
    } else {
        Fmatrix.assign(static_cast<std::size_t>(nr) * static_cast<std::size_t>(nc), 0.0);
    }
}

void Tmatrix::boundError(const char* prefix, int i, int j) const
{
    throw ElmkException(prefix + std::to_string(i) + ' ' + std::to_string(j) + ". comment = " + Fcomment);
}

double Tmatrix::Getij(int i, int j) const
{
    if (i < 1 || i > FnRows || j < 1 || j > FnCols)
        boundError("subscript out of bounds in\nTMatrix.Getij: ", i, j);
    return get(i, j);
}

void Tmatrix::Putij(int i, int j, double x)
{
    if (i < 1 || i > FnRows || j < 1 || j > FnCols)
        boundError("subscript out of bounds in\nTMatrix.Putij: ", i, j);
    ref(i, j) = x;
}

void Tmatrix::CopyTo(std::unique_ptr<Tmatrix>& dest) const
{
    if (!dest)
        dest = std::make_unique<Tmatrix>(Fcomment, Fkind, FnRows, FnCols);
    if (dest.get() == this)
        return;
    Tmatrix& d = *dest;
    // Putij checks the bounds of dest, so one that is too small raises ElmkException with any
    // earlier cells already written.
    if (!isPacked()) {
        for (int i = 1; i <= FnRows; ++i)
            for (int j = 1; j <= FnCols; ++j)
                d.Putij(i, j, get(i, j));
        if (FRowLabs)
            d.FRowLabs = std::make_unique<TarrayString>(*FRowLabs);
        if (FColLabs)
            d.FColLabs = std::make_unique<TarrayString>(*FColLabs);
    } else if (d.isPacked()) {
        for (int i = 1; i <= FnRows; ++i)
            for (int j = 1; j <= i; ++j)
                d.Putij(i, j, get(i, j));
    } else {
        // For j > i, Getij returns the mirrored lower cell.
        for (int i = 1; i <= FnRows; ++i)
            for (int j = 1; j <= FnCols; ++j)
                d.Putij(i, j, Getij(i, j));
    }
}

}  // namespace marlix
