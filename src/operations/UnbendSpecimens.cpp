#include "operations/UnbendSpecimens.h"

#include "formats/file_kind.h"
#include "formats/landmark_file.h"
#include "formats/lmk_file.h"
#include "formats/qmx_reader.h"
#include "formats/text_reader.h"
#include "formats/text_writer.h"
#include "model/matrix.h"
#include "model/numerics.h"
#include "model/platform.h"
#include "model/specimen.h"
#include "model/text_helpers.h"
#include "model/file_paths.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <memory>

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

double ArcLength(std::span<const double> b, double from, double to)
{
    const double step = (to - from) / 50;
    double sum = 0;
    double previous = EvalPolynomial(b, from);
    for (int k = 1; k <= 50; ++k) {
        const double value = EvalPolynomial(b, from + k * step);
        const double rise = value - previous;
        sum += std::sqrt(step * step + rise * rise);
        previous = value;
    }
    return step < 0 ? -sum : sum;
}

double FootOfPerpendicular(std::span<const double> b, double x, double y)
{
    const double b0 = b[0], b1 = b[1], b2 = b[2];
    const double c3 = 2 * b2 * b2;
    const double c2 = 3 * b1 * b2;
    const double c1 = 2 * b2 * (b0 - y) + 1;
    const double c0 = (b0 - y) * b1 - x;
    double t = x;
    for (int step = 0; step < 5; ++step) {
        const double t2 = t * t;
        const double t3 = t2 * t;
        const double g = c3 * t3 + c2 * t2 + c1 * t + c0;
        const double gPrime = 3 * c3 * t2 + 2 * c2 * t + c1;
        // A flat derivative has no Newton step; keep the best t so far.
        if (gPrime == 0 || !std::isfinite(gPrime))
            break;
        const double delta = g / gPrime;
        if (!std::isfinite(delta))
            break;
        t -= delta;
        if (std::fabs(delta) < 1e-4)
            break;
    }
    return t;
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

double ComputeUnbent(const RunContext& run, TdataList& input, UnbendData& data, TdataList& output,
                       UnbendMethod method, bool restoreSize, bool takeInput)
{
    const bool cubic = method == UnbendMethod::Cubic;
    run.list(cubic ? "Cubic fitting" : "Quadratic fitting");
    output.Clear();
    data.BackboneCoefficients.clear();
    data.BackboneR2.clear();
    double smallestR2 = 1;
    const int p = data.p;
    const std::size_t c = data.CurvePoints.size();
    std::vector<Tcoords> L(static_cast<std::size_t>(p));
    std::vector<Tcoords> C(c);

    for (int i = 1; i <= input.Count(); ++i) {
        TSpecimen& specimen = input[i - 1];
        if (specimen.nLM() != p)
            throw ElmkException(fmt::format("Specimen no. {} (ID={})\nhas {} landmarks rather than {}.", i,
                                            specimen.ID(), specimen.nLM(), p));
        specimen.Normalize();
        for (int k = 1; k <= p; ++k)
            L[static_cast<std::size_t>(k - 1)] = {specimen.getXY3(k, 1), specimen.getXY3(k, 2)};
        AlignToBaseline(L, data.P(), data.Q());

        for (std::size_t k = 0; k < c; ++k)
            C[k] = L[static_cast<std::size_t>(data.CurvePoints[k] - 1)];
        double mx = 0, my = 0;
        for (const auto& pt : C) {
            mx += pt.x;
            my += pt.y;
        }
        mx /= static_cast<double>(c);
        my /= static_cast<double>(c);
        double vx = 0, vy = 0;
        for (const auto& pt : C) {
            vx += (pt.x - mx) * (pt.x - mx);
            vy += (pt.y - my) * (pt.y - my);
        }
        const double sx = std::sqrt(vx / static_cast<double>(c));
        const double sy = std::sqrt(vy / static_cast<double>(c));
        const double s = sx > sy ? sx : sy;
        for (auto& pt : L)
            pt = {(pt.x - mx) / s, (pt.y - my) / s};
        for (auto& pt : C)
            pt = {(pt.x - mx) / s, (pt.y - my) / s};
        for (int k = 1; k <= p; ++k) {
            specimen.putXY3(k, 1, L[static_cast<std::size_t>(k - 1)].x);
            specimen.putXY3(k, 2, L[static_cast<std::size_t>(k - 1)].y);
        }

        const std::vector<double> b = FitBackbone(C, method, run.platform);
        double ssResid = 0, ssTot = 0;
        for (const auto& pt : C) {
            const double e = pt.y - EvalPolynomial(b, pt.x);
            ssResid += e * e;
            ssTot += pt.y * pt.y;
        }
        const double r2 = ssTot > 0 ? 1 - ssResid / ssTot : 1;
        data.BackboneCoefficients.push_back(b);
        data.BackboneR2.push_back(r2);
        if (r2 < smallestR2)
            smallestR2 = r2;

        if (cubic)
            run.list(fmt::format("{:5d} (ID={:>9}) b2={:11.6f}  b3={:12.8f} SSresid={:10.4f} R\u00b2={:7.4f}", i,
                                      specimen.ID(), b[2], b[3], ssResid, r2));
        else
            run.list(fmt::format("{:5d} (ID={:>9}) b2={:10.5f} SSresid={:10.4f} R\u00b2={:7.4f}", i, specimen.ID(),
                                      b[2], ssResid, r2));

        std::unique_ptr<TSpecimen> out;
        if (takeInput)
            out = std::move(input.items()[static_cast<std::size_t>(i - 1)]);
        else
            specimen.CopyTo(out);
        // A straight backbone (b2 = 0 or negligible) has no vertex: arc lengths
        // then start at x = 0, the mean of the standardized curve points.
        double x0 = cubic || straightBackbone(b, C) ? 0 : -b[1] / b[2];
        if (!std::isfinite(x0))
            x0 = 0;
        for (int k = 1; k <= p; ++k) {
            const Tcoords pt = L[static_cast<std::size_t>(k - 1)];
            double newX, newY;
            if (cubic) {
                newX = pt.x;
                newY = pt.y - EvalPolynomial(b, pt.x);
            } else {
                const double t = FootOfPerpendicular(b, pt.x, pt.y);
                const double yc = EvalPolynomial(b, t);
                const double d = std::sqrt((pt.x - t) * (pt.x - t) + (pt.y - yc) * (pt.y - yc));
                newX = x0 + ArcLength(b, x0, t);
                newY = yc > pt.y ? -d : d;
            }
            out->putXY3(k, 1, newX);
            out->putXY3(k, 2, newY);
        }
        if (restoreSize) {
            out->Normalize();
            out->RestoreOrigScale();
        }
        output.Add(std::move(out));
        if (i % 20 == 0)
            run.platform.processEvents();
    }
    if (takeInput)
        input.Clear();
    return smallestR2;
}

void WriteUnbentQmx(TextWriter& file, const TdataList& output, int p, bool dimHeader)
{
    const int n = output.Count();
    file.writeLine("\" output from unbending");
    file.writeLine(fmt::format("1 {}L {}L 0{}", n, 2 * p, dimHeader ? " DIM=2" : ""));
    for (int j = 1; j <= n; ++j) {
        // Blanks inside an ID would split it into several row labels.
        const std::string id = ReplaceBlanks(output[j - 1].ID(), "_");
        if (id.empty())
            file.write(fmt::format("Spec_{}", j));
        else
            file.write(id);
        file.put(' ');
        if (j % 20 == 0)
            file.endLine();
    }
    if (n % 20 != 0)
        file.endLine();
    for (int i = 1; i <= p; ++i)
        file.write(fmt::format("{}x {}y ", i, i));
    file.endLine();
    for (const TSpecimen& specimen : output.all()) {
        for (int i = 1; i <= p; ++i)
            file.write(fmt::format(" {:.6f} {:.6f}", specimen.getXY3(i, 1), specimen.getXY3(i, 2)));
        file.endLine();
    }
}

void CreateUnbendSpecimens(const RunContext& run, const RunFiles& files, TdataList& output, bool restoreSize)
{
    const FileKind kind = FileKindOf(files.outputExtension);
    const bool qmx = kind == FileKind::Qmx;
    if (!qmx && kind != FileKind::Lmk)
        throw ElmkException("Output file type must be .LMK or .QMX");
    run.list("Saving unbent: " + files.input);
    run.list("To: " + files.output);
    run.list(qmx ? "Saving to QMX file format." : "Saving to LMK file format.");
    run.list(restoreSize ? "Saving in pixel units" : "Saving in standardized units");
    TextWriter file{PathFromName(files.output)};
    file.setPlatform(run.platform);
    if (qmx)
        WriteUnbentQmx(file, output, output.Count() ? output.Items(0).nLM() : 0, run.format.dimHeader);
    else
        WriteLmkFile(file, output, run.format);
    file.close();
    run.list("File saved.");
}

void RunUnbendSpecimens(const RunContext& run, const RunFiles& files, const UnbendOptions& options)
{
    OpenedUnbend opened = OpenUnbendSpecimens(run, files);
    ReadCurvePointsFile(run, opened.data, options.curvePointsFile);
    TdataList output;
    const double smallest =
        ComputeUnbent(run, *opened.specimens, opened.data, output, options.method, options.restoreSize, true);
    if (smallest < 0.9)
        run.platform.showError("At least one specimen has a bad fit (R\u00b2<0.9)");
    CreateUnbendSpecimens(run, files, output, options.restoreSize);
}

}  // namespace marlix::ops
