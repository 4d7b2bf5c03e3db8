#include "operations/UnbendSpecimens.h"

#include "formats/file_kind.h"
#include "formats/landmark_file.h"
#include "formats/lmk_file.h"
#include "formats/params.h"
#include "formats/qmx_reader.h"
#include "formats/spool.h"
#include "formats/text_reader.h"
#include "formats/text_writer.h"
#include "model/matrix.h"
#include "model/numerics.h"
#include "model/platform.h"
#include "model/specimen.h"
#include "model/text_helpers.h"
#include "model/file_paths.h"
#include "operations/batch_support.h"
#include "operations/specimen_pipeline.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace marlix::ops {

namespace {

std::string fileNotFound(const std::string& name)
{
    return "File not found,bad name? (" + name + ")";
}

/// Opens `name` for reading, with the message the unbend steps give.
TextReader openInput(const std::string& name, Platform& platform)
{
    try {
        TextReader reader{PathFromName(name)};
        reader.setPlatform(platform);
        return reader;
    } catch (const FileError&) {
        throw ElmkException(fileNotFound(name));
    }
}

std::vector<double> fitQuadratic(const std::vector<Tcoords>& points)
{
    // Normal equations A b = r for rows (1, x, x^2), solved by Gauss-Jordan
    // elimination without pivoting.
    double A[3][3] = {};
    double r[3] = {};
    for (const auto& pt : points) {
        const double row[3] = {1, pt.x, pt.x * pt.x};
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j <= i; ++j)
                A[i][j] += row[i] * row[j];
            r[i] += row[i] * pt.y;
        }
    }
    for (int i = 0; i < 3; ++i)
        for (int j = i + 1; j < 3; ++j)
            A[i][j] = A[j][i];

    auto divideRow = [&](int k) {
        const double pivot = A[k][k];
        // Fewer than three distinct x values leave nothing to divide by.
        if (pivot == 0 || !std::isfinite(pivot))
            throw ElmkException("Curve points do not define a quadratic curve\n(too few distinct x values).");
        for (int j = 0; j < 3; ++j)
            A[k][j] /= pivot;
        r[k] /= pivot;
    };
    auto eliminate = [&](int row, int col) {
        const double f = A[row][col];
        for (int j = 0; j < 3; ++j)
            A[row][j] -= f * A[col][j];
        r[row] -= f * r[col];
    };
    divideRow(0);
    eliminate(1, 0);
    eliminate(2, 0);
    divideRow(1);
    eliminate(2, 1);
    divideRow(2);
    eliminate(1, 2);
    eliminate(0, 1);
    eliminate(0, 2);
    return {r[0], r[1], r[2]};
}

/// True when the quadratic backbone `b` through `points` counts as straight:
/// b2 is 0, or |b2| * range <= 1e-7 * |b1| over the x range of the points.
/// Such a b2 bends the curve across the points by under 1e-7 of the rise b1
/// gives, below the seven significant digits of written coordinates: it is
/// rounding noise, as for points on a line or symmetric about their middle.
/// Its vertex -b1/b2, over 1e7 ranges away, is no origin for arc lengths:
/// measured from that far they lose their digits (x near -3e13 and worse).
bool straightBackbone(const std::vector<double>& b, const std::vector<Tcoords>& points)
{
    if (b[2] == 0)
        return true;
    double low = points.front().x;
    double high = low;
    for (const auto& pt : points) {
        low = std::min(low, pt.x);
        high = std::max(high, pt.x);
    }
    return std::fabs(b[2]) * (high - low) <= 1e-7 * std::fabs(b[1]);
}

}  // namespace

void AlignToBaseline(std::vector<Tcoords>& landmarks, int P, int Q)
{
    const Tcoords p = landmarks.at(static_cast<std::size_t>(P - 1));
    const Tcoords q = landmarks.at(static_cast<std::size_t>(Q - 1));
    const double dx = q.x - p.x;
    const double dy = q.y - p.y;
    const double h = std::sqrt(dx * dx + dy * dy);
    if (!(h > 0))
        throw ElmkException("Baseline for shape coordinates is of zero length");
    for (auto& l : landmarks) {
        const double x = l.x - p.x;
        const double y = l.y - p.y;
        l = {(dx * x + dy * y) / h, (dx * y - dy * x) / h};
    }
}

std::vector<double> FitBackbone(const std::vector<Tcoords>& points, UnbendMethod method, Platform& platform)
{
    const int c = static_cast<int>(points.size());
    if (method == UnbendMethod::Cubic) {
        if (c < 4)
            throw ElmkException(fmt::format("Too few points ({}) for cubic curve.", c));
        Tmatrix X("X", Rectangular, c, 4);
        Tmatrix Y("Y", Rectangular, c, 1);
        for (int i = 1; i <= c; ++i) {
            const double x = points[static_cast<std::size_t>(i - 1)].x;
            const double x2 = x * x;
            X.Putij(i, 1, 1);
            X.Putij(i, 2, x);
            X.Putij(i, 3, x2);
            X.Putij(i, 4, x * x2);
            Y.Putij(i, 1, points[static_cast<std::size_t>(i - 1)].y);
        }
        std::unique_ptr<Tmatrix> B;
        SolveLeastSquares(X, Y, B, platform);
        return {B->Getij(1, 1), B->Getij(2, 1), B->Getij(3, 1), B->Getij(4, 1)};
    }
    if (c < 3)
        throw ElmkException(fmt::format("Too few points ({}) for quadratic curve.", c));
    return fitQuadratic(points);
}

double EvalPolynomial(std::span<const double> b, double x)
{
    double sum = 0;
    double power = 1;
    for (double coefficient : b) {
        sum += coefficient * power;
        power *= x;
    }
    return sum;
}

namespace {

constexpr int kChords = 50;

// The lengths of ArcLength's chords from `from` to `to`; returns the step.
// The curve's values first, then the chords, each in a loop of its own that
// the compiler can vectorize.
double Chords(std::span<const double> b, double from, double to, std::array<double, kChords>& chord)
{
    const double step = (to - from) / kChords;
    std::array<double, kChords + 1> value;
    value[0] = EvalPolynomial(b, from);
    if (b.size() == 3) {
        // EvalPolynomial's operations for a quadratic, term by term.
        const double b0 = 0.0 + b[0];
        const double b1 = b[1];
        const double b2 = b[2];
        for (int k = 1; k <= kChords; ++k) {
            const double x = from + k * step;
            value[static_cast<std::size_t>(k)] = (b0 + b1 * x) + b2 * (x * x);
        }
    } else {
        for (int k = 1; k <= kChords; ++k)
            value[static_cast<std::size_t>(k)] = EvalPolynomial(b, from + k * step);
    }
    for (std::size_t k = 0; k < kChords; ++k) {
        const double rise = value[k + 1] - value[k];
        chord[k] = std::sqrt(step * step + rise * rise);
    }
    return step;
}

// ArcLength from `from` to each of `to`, four at a time: each sum keeps its
// order, but four of them run side by side instead of each waiting for
// its own previous addition.
void ArcLengths(std::span<const double> b, double from, std::span<const double> to, std::span<double> lengths)
{
    constexpr std::size_t lanes = 4;
    std::size_t j = 0;
    for (; j + lanes <= to.size(); j += lanes) {
        std::array<std::array<double, kChords>, lanes> chord;
        std::array<double, lanes> step;
        for (std::size_t l = 0; l < lanes; ++l)
            step[l] = Chords(b, from, to[j + l], chord[l]);
        std::array<double, lanes> sum{};
        for (std::size_t k = 0; k < kChords; ++k)
            for (std::size_t l = 0; l < lanes; ++l)
                sum[l] += chord[l][k];
        for (std::size_t l = 0; l < lanes; ++l)
            lengths[j + l] = step[l] < 0 ? -sum[l] : sum[l];
    }
    for (; j < to.size(); ++j)
        lengths[j] = ArcLength(b, from, to[j]);
}

}  // namespace

double ArcLength(std::span<const double> b, double from, double to)
{
    std::array<double, kChords> chord;
    const double step = Chords(b, from, to, chord);
    double sum = 0;
    for (double length : chord)
        sum += length;
    return step < 0 ? -sum : sum;
}

double FootOfPerpendicular(std::span<const double> b, double x, double y)
{
    double t;
    FeetOfPerpendiculars(b, std::span(&x, 1), std::span(&y, 1), std::span(&t, 1));
    return t;
}

namespace {

// Newton's method for the feet of `lanes` points at once, each point with
// the very operations the one-point method makes, so that each foot is the
// same: a point whose method would have stopped keeps its t while the
// others go on. Without branches for the points apart, the compiler can
// work on several of them at once.
template <std::size_t lanes>
void FeetTogether(double c3, double c2, const double* c1, const double* c0, const double* x, double* feet)
{
    std::array<double, lanes> t;
    std::array<bool, lanes> going;
    for (std::size_t l = 0; l < lanes; ++l) {
        t[l] = x[l];
        going[l] = true;
    }
    for (int step = 0; step < 5; ++step) {
        bool any = false;
        for (std::size_t l = 0; l < lanes; ++l) {
            const double t2 = t[l] * t[l];
            const double t3 = t2 * t[l];
            const double g = c3 * t3 + c2 * t2 + c1[l] * t[l] + c0[l];
            const double gPrime = 3 * c3 * t2 + 2 * c2 * t[l] + c1[l];
            const double delta = g / gPrime;
            // A flat derivative has no Newton step; keep the best t so far.
            const bool moves = going[l] && gPrime != 0 && std::isfinite(gPrime) && std::isfinite(delta);
            t[l] = moves ? t[l] - delta : t[l];
            going[l] = moves && !(std::fabs(delta) < 1e-4);
            any = any || going[l];
        }
        if (!any)
            break;
    }
    for (std::size_t l = 0; l < lanes; ++l)
        feet[l] = t[l];
}

}  // namespace

void FeetOfPerpendiculars(std::span<const double> b, std::span<const double> x, std::span<const double> y,
                          std::span<double> feet)
{
    const double b0 = b[0], b1 = b[1], b2 = b[2];
    const double c3 = 2 * b2 * b2;
    const double c2 = 3 * b1 * b2;
    constexpr std::size_t lanes = 4;
    std::array<double, lanes> c1;
    std::array<double, lanes> c0;
    std::size_t k = 0;
    auto coefficients = [&](std::size_t count) {
        for (std::size_t l = 0; l < count; ++l) {
            c1[l] = 2 * b2 * (b0 - y[k + l]) + 1;
            c0[l] = (b0 - y[k + l]) * b1 - x[k + l];
        }
    };
    for (; k + lanes <= x.size(); k += lanes) {
        coefficients(lanes);
        FeetTogether<lanes>(c3, c2, c1.data(), c0.data(), &x[k], &feet[k]);
    }
    for (; k < x.size(); ++k) {
        coefficients(1);
        FeetTogether<1>(c3, c2, c1.data(), c0.data(), &x[k], &feet[k]);
    }
}

OpenedUnbend OpenUnbendSpecimens(const RunContext& run, const RunFiles& files)
{
    run.list("@H..... Unbend specimens .....");
    OpenedUnbend opened;
    if (!std::filesystem::is_regular_file(PathFromName(files.input)))
        throw ElmkException(fileNotFound(files.input));
    opened.specimens = LoadLandmarkFile(PathFromName(files.input), run.format, run.platform);
    TdataList& input = *opened.specimens;
    if (input.Count() == 0)
        throw ElmkException("No specimens in file " + files.input);
    const TSpecimen& first = input[0];
    opened.data.p = first.nLM();
    if (first.nDims() != 2)
        throw ElmkException("Sorry, unbending only works with 2D data");
    for (auto& specimen : input.all())
        specimen.SaveOrigScale();
    return opened;
}

void ReadCurvePointsFile(const RunContext& run, UnbendData& data, const std::string& fileName)
{
    data.CurvePoints.clear();
    data.CurvePointSet.clear();
    run.list("Curve points file: " + fileName);
    TextReader file = openInput(fileName, run.platform);
    QmxMatrix m;
    ReadQmxMatrix(file, run.format, m);
    if (m.nCols != 1)
        throw ElmkException("Curve points file must have 1 column.");
    if (m.missingFlag != 0)
        throw ElmkException("Curve points file must not have missing values.");
    if (m.nRows < 3)
        throw ElmkException("Curve points file must have 3 or more rows.");
    if (m.nRows > data.p - 1)
        throw ElmkException("Must have fewer Curve points than landmarks.");
    std::vector<int> points;
    points.reserve(static_cast<std::size_t>(m.nRows));
    for (int r = 1; r <= m.nRows; ++r)
        points.push_back(LandmarkCell(m.cells(static_cast<std::size_t>(r), 1), "Curve", r, data.p));
    data.CurvePoints = std::move(points);
    for (int v : data.CurvePoints)
        data.CurvePointSet.include(v);
}

void ReadDisplayLinksFile(const RunContext& run, UnbendData& data, const std::string& fileName)
{
    run.list("Links file: " + fileName);
    data.DisplayLinks = ReadLinksFile(run, fileName, data.p);
}

namespace {

// One specimen's unbending, in two steps so that the dialog can keep the
// standardized input apart from its unbent copy. The buffers are reused from
// one specimen to the next.
class SpecimenUnbender {
public:
    SpecimenUnbender(const RunContext& run, const UnbendData& data, UnbendMethod method)
        : run_(run), data_(data), method_(method), L_(static_cast<std::size_t>(data.p)),
          C_(data.CurvePoints.size()), foot_(L_.size()), newX_(L_.size()), newY_(L_.size())
    {
    }

    /// Steps 3 to 10 for specimen number i: normalizes, aligns and
    /// standardizes `specimen` in place, fits the backbone and lists its line.
    /// Returns R².
    double StandardizeAndFit(int i, TSpecimen& specimen)
    {
        const int p = data_.p;
        if (specimen.nLM() != p)
            throw ElmkException(fmt::format("Specimen no. {} (ID={})\nhas {} landmarks rather than {}.", i,
                                            specimen.ID(), specimen.nLM(), p));
        specimen.Normalize();
        for (int k = 1; k <= p; ++k)
            L_[static_cast<std::size_t>(k - 1)] = {specimen.getXY3(k, 1), specimen.getXY3(k, 2)};
        AlignToBaseline(L_, data_.P(), data_.Q());

        const std::size_t c = C_.size();
        for (std::size_t k = 0; k < c; ++k)
            C_[k] = L_[static_cast<std::size_t>(data_.CurvePoints[k] - 1)];
        double mx = 0, my = 0;
        for (const auto& pt : C_) {
            mx += pt.x;
            my += pt.y;
        }
        mx /= static_cast<double>(c);
        my /= static_cast<double>(c);
        double vx = 0, vy = 0;
        for (const auto& pt : C_) {
            vx += (pt.x - mx) * (pt.x - mx);
            vy += (pt.y - my) * (pt.y - my);
        }
        const double sx = std::sqrt(vx / static_cast<double>(c));
        const double sy = std::sqrt(vy / static_cast<double>(c));
        const double s = sx > sy ? sx : sy;
        for (auto& pt : L_)
            pt = {(pt.x - mx) / s, (pt.y - my) / s};
        for (auto& pt : C_)
            pt = {(pt.x - mx) / s, (pt.y - my) / s};
        for (int k = 1; k <= p; ++k) {
            specimen.putXY3(k, 1, L_[static_cast<std::size_t>(k - 1)].x);
            specimen.putXY3(k, 2, L_[static_cast<std::size_t>(k - 1)].y);
        }

        b_ = FitBackbone(C_, method_, run_.platform);
        double ssResid = 0, ssTot = 0;
        for (const auto& pt : C_) {
            const double e = pt.y - EvalPolynomial(b_, pt.x);
            ssResid += e * e;
            ssTot += pt.y * pt.y;
        }
        const double r2 = ssTot > 0 ? 1 - ssResid / ssTot : 1;
        if (method_ == UnbendMethod::Cubic)
            run_.list(fmt::format("{:5d} (ID={:>9}) b2={:11.6f}  b3={:12.8f} SSresid={:10.4f} R\u00b2={:7.4f}", i,
                                  specimen.ID(), b_[2], b_[3], ssResid, r2));
        else
            run_.list(fmt::format("{:5d} (ID={:>9}) b2={:10.5f} SSresid={:10.4f} R\u00b2={:7.4f}", i, specimen.ID(),
                                  b_[2], ssResid, r2));
        return r2;
    }

    /// The backbone of the last StandardizeAndFit.
    const std::vector<double>& Coefficients() const { return b_; }

    /// Steps 11 to 13: gives `out`, the last standardized specimen or its
    /// copy, its unbent landmarks.
    void PlaceUnbent(TSpecimen& out, bool restoreSize)
    {
        const bool cubic = method_ == UnbendMethod::Cubic;
        const std::vector<double>& b = b_;
        // A straight backbone (b2 = 0 or negligible) has no vertex: arc lengths
        // then start at x = 0, the mean of the standardized curve points.
        double x0 = cubic || straightBackbone(b, C_) ? 0 : -b[1] / b[2];
        if (!std::isfinite(x0))
            x0 = 0;
        const std::size_t p = static_cast<std::size_t>(data_.p);
        if (cubic) {
            for (std::size_t k = 0; k < p; ++k) {
                newX_[k] = L_[k].x;
                newY_[k] = L_[k].y - EvalPolynomial(b, L_[k].x);
            }
        } else {
            // The feet first, then all arc lengths together.
            for (std::size_t k = 0; k < p; ++k) {
                newX_[k] = L_[k].x;
                newY_[k] = L_[k].y;
            }
            FeetOfPerpendiculars(b, newX_, newY_, foot_);
            for (std::size_t k = 0; k < p; ++k) {
                const Tcoords pt = L_[k];
                const double t = foot_[k];
                const double yc = EvalPolynomial(b, t);
                const double d = std::sqrt((pt.x - t) * (pt.x - t) + (pt.y - yc) * (pt.y - yc));
                newY_[k] = yc > pt.y ? -d : d;
            }
            ArcLengths(b, x0, foot_, newX_);
            for (std::size_t k = 0; k < p; ++k)
                newX_[k] = x0 + newX_[k];
        }
        for (std::size_t k = 0; k < p; ++k) {
            out.putXY3(static_cast<int>(k) + 1, 1, newX_[k]);
            out.putXY3(static_cast<int>(k) + 1, 2, newY_[k]);
        }
        if (restoreSize) {
            out.Normalize();
            out.RestoreOrigScale();
        }
    }

private:
    const RunContext& run_;
    const UnbendData& data_;
    UnbendMethod method_;
    std::vector<Tcoords> L_;
    std::vector<Tcoords> C_;
    std::vector<double> b_;
    std::vector<double> foot_;
    std::vector<double> newX_;
    std::vector<double> newY_;
};

const char* FittingLine(UnbendMethod method)
{
    return method == UnbendMethod::Cubic ? "Cubic fitting" : "Quadratic fitting";
}

}  // namespace

double ComputeUnbent(const RunContext& run, TdataList& input, UnbendData& data, TdataList& output,
                       UnbendMethod method, bool restoreSize, bool takeInput)
{
    run.list(FittingLine(method));
    output.Clear();
    data.BackboneCoefficients.clear();
    data.BackboneR2.clear();
    double smallestR2 = 1;
    SpecimenUnbender unbender(run, data, method);
    for (int i = 1; i <= input.Count(); ++i) {
        TSpecimen& specimen = input[i - 1];
        const double r2 = unbender.StandardizeAndFit(i, specimen);
        data.BackboneCoefficients.push_back(unbender.Coefficients());
        data.BackboneR2.push_back(r2);
        if (r2 < smallestR2)
            smallestR2 = r2;
        std::unique_ptr<TSpecimen> out;
        if (takeInput)
            out = std::move(input.items()[static_cast<std::size_t>(i - 1)]);
        else
            specimen.CopyTo(out);
        unbender.PlaceUnbent(*out, restoreSize);
        output.Add(std::move(out));
        if (i % 20 == 0)
            run.platform.processEvents();
    }
    if (takeInput)
        input.Clear();
    return smallestR2;
}

namespace {

// The labelled QMX form of the unbent specimens, written one piece at a time:
// the header, n row labels, then n rows.
class UnbentQmxWriter {
public:
    UnbentQmxWriter(TextWriter& file, std::size_t n, int p, NumberFormat format)
        : file_(file), n_(n), p_(p), fullPrecision_(format.fullPrecision)
    {
        file_.writeLine("\" output from unbending");
        file_.writeLine(fmt::format("1 {}L {}L 0{}", n, 2 * p, format.dimHeader ? " DIM=2" : ""));
    }

    void Label(const std::string& id)
    {
        ++labels_;
        // Blanks inside an ID would split it into several row labels.
        const std::string label = ReplaceBlanks(id, "_");
        if (label.empty())
            file_.write(fmt::format("Spec_{}", labels_));
        else
            file_.write(label);
        file_.put(' ');
        if (labels_ % 20 == 0)
            file_.endLine();
    }

    /// Ends the row labels and writes the column labels.
    void EndLabels()
    {
        if (n_ % 20 != 0)
            file_.endLine();
        for (int i = 1; i <= p_; ++i)
            file_.write(fmt::format("{}x {}y ", i, i));
        file_.endLine();
    }

    void Row(const TSpecimen& specimen)
    {
        row_.clear();
        for (int i = 1; i <= p_; ++i) {
            for (int j = 1; j <= 2; ++j) {
                // printf's %.6f (exact rounding) or the shortest exact text; always the point.
                std::array<char, 400> number;
                const double value = specimen.getXY3(i, j);
                const auto end = fullPrecision_ ? FormatShortestTo(number.data(), value, '.')
                                                : std::to_chars(number.data(), number.data() + number.size(), value,
                                                                std::chars_format::fixed, 6)
                                                      .ptr;
                row_ += ' ';
                row_.append(number.data(), end);
            }
        }
        file_.write(row_);
        file_.endLine();
    }

private:
    TextWriter& file_;
    std::size_t n_;
    int p_;
    bool fullPrecision_;
    std::size_t labels_ = 0;
    std::string row_;
};

// Create's refusal of an output kind it cannot write, and its listing.
bool IsUnbentQmx(const RunFiles& files)
{
    const FileKind kind = FileKindOf(files.outputExtension);
    if (kind != FileKind::Qmx && kind != FileKind::Lmk)
        throw ElmkException("Output file type must be .LMK or .QMX");
    return kind == FileKind::Qmx;
}

void ListSaving(const RunContext& run, const RunFiles& files, bool qmx, bool restoreSize)
{
    run.list("Saving unbent: " + files.input);
    run.list("To: " + files.output);
    run.list(qmx ? "Saving to QMX file format." : "Saving to LMK file format.");
    run.list(restoreSize ? "Saving in pixel units" : "Saving in standardized units");
}

}  // namespace

void WriteUnbentQmx(TextWriter& file, const TdataList& output, int p, NumberFormat format)
{
    UnbentQmxWriter writer(file, static_cast<std::size_t>(output.Count()), p, format);
    for (const TSpecimen& specimen : output.all())
        writer.Label(specimen.ID());
    writer.EndLabels();
    for (const TSpecimen& specimen : output.all())
        writer.Row(specimen);
}

void CreateUnbendSpecimens(const RunContext& run, const RunFiles& files, TdataList& output, bool restoreSize)
{
    const bool qmx = IsUnbentQmx(files);
    ListSaving(run, files, qmx, restoreSize);
    TextWriter file{PathFromName(files.output)};
    file.setPlatform(run.platform);
    if (qmx)
        WriteUnbentQmx(file, output, output.Count() ? output.Items(0).nLM() : 0, run.format);
    else
        WriteLmkFile(file, output, run.format);
    file.close();
    run.list("File saved.");
}

namespace {

void WarnOnBadFit(const RunContext& run, double smallestR2)
{
    if (smallestR2 < 0.9)
        run.platform.showError("At least one specimen has a bad fit (R\u00b2<0.9)");
}

// An LMK input unbent without holding it: a first pass reads and checks the
// whole file as opening does (count, p and the dimensions of the first
// specimen) and keeps the IDs of a QMX output's row labels in a spool
// (without a place for one, a pass of their own reads them), the curve
// points are read, and the last pass unbends each specimen and writes it at
// once. Listing and messages are those of open, unbend and Create in turn:
// a write that fails is reported where Create would have met it, after
// every specimen's line, and the output is replaced only when the whole run
// succeeded.
void StreamUnbendSpecimens(const RunContext& run, const RunFiles& files, const UnbendOptions& options)
{
    run.list("@H..... Unbend specimens .....");
    if (!std::filesystem::is_regular_file(PathFromName(files.input)))
        throw ElmkException(fileNotFound(files.input));
    const FileKind kind = FileKindOf(files.outputExtension);
    const bool qmx = kind == FileKind::Qmx;
    const bool writable = qmx || kind == FileKind::Lmk;
    // QMX input is checked whole by a first reading that keeps only its IDs.
    const bool qmxInput = !IsLmkFileName(PathFromName(files.input));
    Spool labels;
    batch::QmxInputIDs qmxIDs(qmx && qmxInput);
    const bool spooled = qmx && !qmxInput && labels.usable();
    const int passes = qmxInput ? qmxIDs.passes(1) : qmx && !spooled ? 3 : 2;

    std::size_t n = 0;
    UnbendData data;
    int d = 2;
    std::optional<QmxLandmarkShape> shape;
    if (qmxInput) {
        shape = qmxIDs.check(run, files, passes);
        n = static_cast<std::size_t>(shape->nRows);
        data.p = shape->nLM;
        d = shape->dims;
    } else {
        batch::ReadSpecimensPass(run, files, 0, passes, [&](std::unique_ptr<TSpecimen> s) {
            if (n++ == 0) {
                data.p = s->nLM();
                d = s->nDims();
            }
            if (spooled)
                labels.put(s->ID());
        });
    }
    if (n == 0)
        throw ElmkException("No specimens in file " + files.input);
    if (d != 2)
        throw ElmkException("Sorry, unbending only works with 2D data");
    ReadCurvePointsFile(run, data, options.curvePointsFile);
    run.list(FittingLine(options.method));

    std::optional<TextWriter> file;
    std::optional<UnbentQmxWriter> qmxWriter;
    std::exception_ptr writeError;
    // Writes through `write` unless an earlier write failed; a failure is kept
    // for its turn.
    auto attempt = [&](const auto& write) {
        if (!writable || writeError)
            return;
        try {
            if (!file) {
                file.emplace(PathFromName(files.output));
                file->setPlatform(run.platform);
                if (qmx)
                    qmxWriter.emplace(*file, n, data.p, run.format);
            }
            write();
        } catch (const FileError&) {
            writeError = std::current_exception();
            qmxWriter.reset();
            file.reset();
        }
    };
    auto pass = [&](int number, const std::function<void(int, std::unique_ptr<TSpecimen>)>& take) {
        if (shape) {
            int k = 0;
            batch::ReadQmxInputPass(run, files, *shape, number, passes,
                                    [&](std::unique_ptr<TSpecimen> s) { take(++k, std::move(s)); });
            return;
        }
        batch::ReadAgainPass(run, files, number, passes, n, [&](std::size_t k, std::unique_ptr<TSpecimen> s) {
            take(static_cast<int>(k), std::move(s));
        });
    };
    if (spooled) {
        attempt([&] { labels.replayTexts(n, [&](const std::string& id) { qmxWriter->Label(id); }); });
    } else if (qmx && shape) {
        qmxIDs.replay(run, files, *shape, passes,
                      [&](const std::string& id) { attempt([&] { qmxWriter->Label(id); }); });
    } else if (qmx) {
        pass(1, [&](int, std::unique_ptr<TSpecimen> s) { attempt([&] { qmxWriter->Label(s->ID()); }); });
    }
    if (qmx)
        attempt([&] { qmxWriter->EndLabels(); });

    SpecimenUnbender unbender(run, data, options.method);
    double smallestR2 = 1;
    TdataList one;
    pass(passes - 1, [&](int i, std::unique_ptr<TSpecimen> s) {
        s->SaveOrigScale();
        smallestR2 = std::min(smallestR2, unbender.StandardizeAndFit(i, *s));
        unbender.PlaceUnbent(*s, options.restoreSize);
        attempt([&] {
            if (qmx) {
                qmxWriter->Row(*s);
                return;
            }
            one.Add(std::move(s));
            WriteLmkFile(*file, one, run.format);
            one.Clear();
        });
    });
    WarnOnBadFit(run, smallestR2);
    IsUnbentQmx(files);
    ListSaving(run, files, qmx, options.restoreSize);
    if (writeError)
        std::rethrow_exception(writeError);
    file->close();
    run.list("File saved.");
}

// An LMK input unbent to an LMK output in one reading: the curve points are
// read ahead, without a listing, as soon as the first specimen gives p, and
// every specimen is unbent and written as it is read. What the whole-file
// run listed in between, the curve points' lines and checks, comes after the
// pass: the specimens' lines wait in a spool, and an error met while
// unbending is raised after them, unless a read error later in the file
// comes first, as when the file was read whole before anything else.
// Without a place for the spool the input is read twice instead.
void StreamUnbendToLmk(const RunContext& run, const RunFiles& files, const UnbendOptions& options)
{
    Spool lines;
    if (!lines.usable()) {
        StreamUnbendSpecimens(run, files, options);
        return;
    }
    run.list("@H..... Unbend specimens .....");
    if (!std::filesystem::is_regular_file(PathFromName(files.input)))
        throw ElmkException(fileNotFound(files.input));

    // Specimens are unbent and written out as text on two more threads
    // (SpecimenPipeline) while this one reads: their text and lines come
    // back with their batch, and their fits do not use the run's platform.
    constexpr std::size_t kWorkers = 2;
    struct Worker {
        explicit Worker(NumberFormat format)
            : run{.platform = SilentPlatform(),
                  .listing =
                      [this](std::string_view line) {
                          lines->append(line);
                          lines->push_back('\n');
                      },
                  .format = format}
        {
        }
        Worker(const Worker&) = delete;
        Worker& operator=(const Worker&) = delete;

        std::string* lines = nullptr;
        RunContext run;
        std::optional<SpecimenUnbender> unbender;
        TextWriter text = TextWriter::toMemory();
        double smallestR2 = 1;
    };
    std::array<Worker, kWorkers> workers{Worker(run.format), Worker(run.format)};
    std::size_t spooled = 0;
    std::size_t n = 0;
    int d = 2;
    UnbendData data;
    std::vector<int> curvePoints;
    std::exception_ptr unbendError;
    batch::HeldErrorLmkOutput output(run, files);
    // Last, so that it stops before what it works with goes.
    std::optional<batch::SpecimenPipeline> pipeline;
    auto unbend = [&](batch::SpecimenBatch& batch, std::size_t w) {
        Worker& worker = workers[w];
        worker.lines = &batch.listing;
        int i = static_cast<int>(batch.first);
        for (TSpecimen& specimen : batch.specimens.all()) {
            specimen.SaveOrigScale();
            worker.smallestR2 = std::min(worker.smallestR2, worker.unbender->StandardizeAndFit(++i, specimen));
            worker.unbender->PlaceUnbent(specimen, options.restoreSize);
        }
        WriteLmkFile(worker.text, batch.specimens, run.format);
        worker.text.takeText(batch.output);
    };
    // A batch's lines are one text of the spool, cut into lines again when
    // they are listed.
    auto write = [&](batch::SpecimenBatch& batch) {
        lines.put(batch.listing);
        ++spooled;
        output.write(batch.output);
    };
    batch::ReadSpecimensPass(run, files, 0, 1, [&](std::unique_ptr<TSpecimen> s) {
        if (n++ == 0) {
            data.p = s->nLM();
            d = s->nDims();
            try {
                RunContext quiet{.platform = SilentPlatform(), .format = run.format};
                ReadCurvePointsFile(quiet, data, options.curvePointsFile);
                curvePoints = data.CurvePoints;
            } catch (const MarlixError&) {
                // Refused again, with its listing, after the pass.
            }
            if (d == 2 && !curvePoints.empty()) {
                for (Worker& worker : workers)
                    worker.unbender.emplace(worker.run, data, options.method);
                pipeline.emplace(kWorkers, unbend, write);
            }
        }
        if (pipeline)
            pipeline->add(std::move(s));
    });
    if (pipeline) {
        try {
            pipeline->finish();
        } catch (...) {
            unbendError = std::current_exception();
        }
    }
    double smallestR2 = 1;
    for (const Worker& worker : workers)
        smallestR2 = std::min(smallestR2, worker.smallestR2);
    if (n == 0)
        throw ElmkException("No specimens in file " + files.input);
    if (d != 2)
        throw ElmkException("Sorry, unbending only works with 2D data");
    ReadCurvePointsFile(run, data, options.curvePointsFile);
    // Curve points refused or changed after the read ahead: the specimens
    // were unbent along other ones, or not at all.
    if (data.CurvePoints != curvePoints)
        batch::ThrowInputChanged(RunFiles{.input = options.curvePointsFile});
    run.list(FittingLine(options.method));
    lines.replayTexts(spooled, [&](const std::string& batchLines) {
        batch::ForEachListed(batchLines, [&](std::string_view line) { run.list(line); });
    });
    if (unbendError)
        std::rethrow_exception(unbendError);
    WarnOnBadFit(run, smallestR2);
    ListSaving(run, files, false, options.restoreSize);
    output.close();
    run.list("File saved.");
}

}  // namespace

void RunUnbendSpecimens(const RunContext& run, const RunFiles& files, const UnbendOptions& options)
{
    if (IsLmkFileName(PathFromName(files.input))) {
        if (FileKindOf(files.outputExtension) == FileKind::Lmk)
            StreamUnbendToLmk(run, files, options);
        else
            StreamUnbendSpecimens(run, files, options);
        return;
    }
    // QMX landmark data, held one row at a time.
    StreamUnbendSpecimens(run, files, options);
}

}  // namespace marlix::ops
