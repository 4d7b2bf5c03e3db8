#pragma once
// One specimen of an LMK file in memory, and the owning list of a whole file.

#include "model/containers.h"
#include "model/outline.h"

#include <memory>
#include <string>

namespace marlix {

/// One specimen: landmarks (a Txy for nDims = 2, else a Txyz; none when
/// nLM = 0), optional curves and outlines (null when absent), text fields,
/// scale and derived values (centroid, centroid size, ranges), plus the
/// position and size saved by SaveOrigScale. Landmarks 1..nLM, coordinates
/// 1..nDims, curves 1..nCurves; checked accessors raise ElmkException with
/// the bound message followed by the indices.
class TSpecimen {
public:
    /// n landmarks of `dims` coordinates (2 gives a Txy, anything else a Txyz).
    TSpecimen(int n, int dims);

    // Public as in the original layout.
    std::unique_ptr<Txy> Fxy;
    std::unique_ptr<Txyz> Fxyz;
    Tcoords3 FOrigCentroid;
    double FOrigCsize = 0;

    const std::string& ID() const { return Fid; }
    void setID(std::string v) { Fid = std::move(v); }
    const std::string& comment() const;
    void setComment(std::string v);
    const std::string& Variables() const;
    void setVariables(std::string v);
    const std::string& ImageFn() const;
    void setImageFn(std::string v);

    int nDims() const { return FnDims; }
    void setNDims(int v) { FnDims = v; }
    int nLM() const { return FnLM; }
    void setNLM(int v) { FnLM = v; }

    /// Curve list; null when the specimen has no curves.
    TxyList* Curves() { return FCurves.get(); }
    const TxyList* Curves() const { return FCurves.get(); }
    void setCurves(std::unique_ptr<TxyList> c) { FCurves = std::move(c); }
    int nCurves() const { return FCurves ? FCurves->Count() : 0; }
    /// Outline list; null when the specimen has none.
    TOutlineList* OutlineList() { return FOutlineList.get(); }
    const TOutlineList* OutlineList() const { return FOutlineList.get(); }
    void setOutlineList(std::unique_ptr<TOutlineList> l) { FOutlineList = std::move(l); }

    /// Landmark containers (null when absent).
    Txy* xy() { return Fxy.get(); }
    const Txy* xy() const { return Fxy.get(); }
    void setXy(std::unique_ptr<Txy> v) { Fxy = std::move(v); }
    Txyz* xyz() { return Fxyz.get(); }
    const Txyz* xyz() const { return Fxyz.get(); }
    void setXyz(std::unique_ptr<Txyz> v) { Fxyz = std::move(v); }

    double xMin() const { return FXmin; }
    void setXMin(double v) { FXmin = v; }
    double xMax() const { return FXmax; }
    void setXMax(double v) { FXmax = v; }
    double yMin() const { return FYmin; }
    void setYMin(double v) { FYmin = v; }
    double yMax() const { return FYmax; }
    void setYMax(double v) { FYmax = v; }
    /// The z range has no property of its own; read-only views.
    double zMin() const { return FZmin; }
    double zMax() const { return FZmax; }

    Tcoords3 Centroid() const { return Fcentroid; }
    void setCentroid(Tcoords3 c) { Fcentroid = c; }
    double MeanX() const { return Fcentroid.x; }
    double csize() const { return FCsize; }
    void setCsize(double v) { FCsize = v; }
    double OrigCsize() const { return FOrigCsize; }
    double baseX() const { return FbaseX; }
    void setBaseX(double v) { FbaseX = v; }
    double baseY() const { return FbaseY; }
    void setBaseY(double v) { FbaseY = v; }
    double scale() const { return Fscale; }
    void setScale(double v) { Fscale = v; }
    double OrigScale() const { return FOrigScale; }
    void setOrigScale(double v) { FOrigScale = v; }

    /// Landmark i of a 2-D specimen.
    Tcoords GetXY(int i) const;
    void PutXY(int i, Tcoords xy);
    /// Coordinate j of landmark i (2-D or 3-D).
    double getXY3(int i, int j) const;
    void putXY3(int i, int j, double x);
    /// Landmark i of a 2-D specimen minus the centroid.
    Tcoords GetXYc(int i) const;
    /// Number of points of curve i.
    int GetNcurvesI(int i) const;
    /// Point j of curve i.
    Tcoords getCXY(int i, int j) const;
    void putCXY(int i, int j, Tcoords xy);
    /// Coordinate k (1 = x, 2 = y) of point j of curve i.
    double GetCxy3(int i, int j, int k) const;
    void PutCxy3(int i, int j, int k, double x);

    /// Appends a curve of nPts zero points (creating the list) and returns it.
    Txy& CreateCurve(int nPts);

    /// Centroid and centroid size from the landmarks (nothing when nLM = 0).
    void Centroids();
    /// Ranges of the landmarks, widened by every curve point in x and y.
    void MinMax();
    /// Centres on the origin and scales to unit centroid size; scale := 0.
    void Normalize();
    /// Multiplies landmarks, centroid size and the x and y ranges by s.
    void Mult(double s);
    /// y := -y (2-D) or z := -z (3-D).
    void Reflect();
    /// Keeps the landmarks whose numbers are in `keep`, in ascending order,
    /// then Centroids. Any landmark number may be kept.
    void KeepLandmarks(const TSetOfByte& keep);
    /// Saves scale, centroid size and centroid for RestoreOrigScale.
    void SaveOrigScale();
    /// Undoes a Normalize with the values saved by SaveOrigScale.
    void RestoreOrigScale();

    /// Deep copy into `other`, created with this nLM and nDims when null.
    /// baseX, baseY and the optional list are not copied.
    void CopyTo(std::unique_ptr<TSpecimen>& other) const;

private:
    bool hasLandmark(int i) const;

    // Comment, variables and image name are absent from most records: they
    // live in one block created when the first of them is set.
    struct TText {
        std::string Fcomment;
        std::string Fvariables;
        std::string FImageFn;
    };
    std::string& textField(std::string TText::*field);

    std::string Fid;
    std::unique_ptr<TText> FText;
    std::int32_t FnLM = 0;
    std::int32_t FnDims = 2;
    std::unique_ptr<TxyList> FCurves;
    std::unique_ptr<TOutlineList> FOutlineList;
    std::unique_ptr<TOwnedList<TVect>> FradiiList;  // optional, never filled
    double FXmin = 0, FYmin = 0, FXmax = 0, FYmax = 0, FZmin = 0, FZmax = 0;
    Tcoords3 Fcentroid;
    double FCsize = 0;
    double FbaseX = 0;
    double FbaseY = -1;
    double Fscale = 0;
    double FOrigScale = 0;
};

/// A whole LMK file in memory: owning list of specimens, positions from 0.
/// Extract/Add/Insert move specimens between lists without copying.
class TdataList : public TOwnedList<TSpecimen> {
public:
    bool AnyImages() const { return FAnyImages; }
    void setAnyImages(bool v) { FAnyImages = v; }

    /// Creates `NewData` when null, empties it, copies AnyImages and a deep
    /// copy of every specimen in order.
    void CopyTo(std::unique_ptr<TdataList>& NewData) const;

private:
    bool FAnyImages = false;
};

}  // namespace marlix
