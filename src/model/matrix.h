#pragma once
// Labelled real matrix: rectangular or one of four symmetric kinds, with a
// comment, a missing-value code and optional row and column labels.

#include "model/lmkcnst.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace marlix {

enum Tkind : std::uint8_t {
    Rectangular = 0,
    dSymmetric = 1,
    sSymmetric = 2,
    HalfdSymmetric = 3,
    HalfsSymmetric = 4,
};

/// Real matrix of nRows x nCols, elements (i, j) from 1. Rectangular,
/// dSymmetric and sSymmetric keep every cell (writes are not mirrored);
/// the two Half kinds keep the packed lower triangle, where (i, j) and (j, i)
/// are one cell. Out-of-range access raises ElmkException
/// "subscript out of bounds in\nTMatrix.Getij: i j. comment = ..." (Putij alike).
class Tmatrix {
public:
    Tmatrix(std::string comm, Tkind knd, int nr, int nc);

    const std::string& comment() const { return Fcomment; }
    void setComment(std::string c) { Fcomment = std::move(c); }
    Tkind kind() const { return Fkind; }
    int nRows() const { return FnRows; }
    int nCols() const { return FnCols; }
    bool nc() const { return Fnc; }
    void setNc(bool v) { Fnc = v; }
    double Missing() const { return Fmissing; }
    void setMissing(double v) { Fmissing = v; }
    bool isPacked() const { return Fkind == HalfdSymmetric || Fkind == HalfsSymmetric; }

    /// Row and column labels; null when there are none.
    TarrayString* RowLabs() { return FRowLabs.get(); }
    const TarrayString* RowLabs() const { return FRowLabs.get(); }
    void setRowLabs(std::unique_ptr<TarrayString> l) { FRowLabs = std::move(l); }
    TarrayString* ColLabs() { return FColLabs.get(); }
    const TarrayString* ColLabs() const { return FColLabs.get(); }
    void setColLabs(std::unique_ptr<TarrayString> l) { FColLabs = std::move(l); }

    double Getij(int i, int j) const;
    void Putij(int i, int j, double x);

    /// Unchecked access for hot loops (1-based; the caller keeps the bounds).
    double get(int i, int j) const { return isPacked() ? FSymMatrix[packed(i, j)] : Fmatrix[full(i, j)]; }
    double& ref(int i, int j) { return isPacked() ? FSymMatrix[packed(i, j)] : Fmatrix[full(i, j)]; }

    /// Copies into `dest`, creating it (comment, kind, dimensions) when null.
    /// Full kinds copy every cell and the labels; packed kinds write both
    /// triangles into a full `dest` and the packed cells into a packed one
    /// (labels not copied).
    void CopyTo(std::unique_ptr<Tmatrix>& dest) const;

    std::unique_ptr<TarrayString> FRowLabs;
    std::unique_ptr<TarrayString> FColLabs;

private:
    std::size_t full(int i, int j) const
    {
        return static_cast<std::size_t>(i - 1) * static_cast<std::size_t>(FnCols) + static_cast<std::size_t>(j - 1);
    }
    static std::size_t packed(int i, int j)
    {
        if (i < j)
            std::swap(i, j);
        return static_cast<std::size_t>(i) * static_cast<std::size_t>(i - 1) / 2 + static_cast<std::size_t>(j - 1);
    }
    [[noreturn]] void boundError(const char* prefix, int i, int j) const;

    std::string Fcomment;
    Tkind Fkind;
    std::vector<double> Fmatrix;     // full store, row by row
    std::vector<double> FSymMatrix;  // packed lower triangle
    int FnRows = 0;
    int FnCols = 0;
    std::int64_t Fnn = 0;
    bool Fnc = false;
    double Fmissing = 999.0;
};

}  // namespace marlix
