#include "formats/qmx_writer.h"

#include "formats/text_writer.h"
#include "model/lmkcomm.h"
#include "model/platform.h"
#include "model/text_helpers.h"

#include <algorithm>
#include <span>

namespace marlix {

namespace {

/// Every specimen must have the first one's numbers of landmarks and
/// dimensions; tested specimen by specimen, landmarks first.
void checkSameShape(const TdataList& list)
{
    if (list.Count() == 0)
        return;
    const TSpecimen& first = list[0];
    for (const TSpecimen& s : list.all()) {
        if (s.nLM() != first.nLM())
            throw ElmkException("All specimens must have\nsame number of landmarks.");
        if (s.nDims() != first.nDims())
            throw ElmkException("All specimens must have\nsame number of dimensions.");
    }
}

double scaleOf(const TSpecimen& s, bool useScale)
{
    return useScale && s.scale() != 0 ? s.scale() : 1.0;
}

/// Writes coordinate c (0-based) of landmark i (0-based) of one specimen,
/// scaled as asked, in the exporters' (6, 5) fixed format.
class CoordWriter {
public:
    CoordWriter(TextWriter& file, const TSpecimen& s, bool useScale, char decimal)
        : file_(file),
          xy_(s.nDims() == 2 && s.xy() ? s.xy()->data() : std::span<const Tcoords>{}),
          xyz_(s.nDims() != 2 && s.xyz() ? s.xyz()->data() : std::span<const Tcoords3>{}),
          s_(scaleOf(s, useScale)),
          decimal_(decimal)
    {
    }

    void write(std::size_t i, int c) const
    {
        double v = 0;
        if (!xy_.empty())
            v = c == 0 ? xy_[i].x : xy_[i].y;
        else
            v = c == 0 ? xyz_[i].x : (c == 1 ? xyz_[i].y : xyz_[i].z);
        file_.writeFixed(v * s_, 6, 5, decimal_);
    }

private:
    TextWriter& file_;
    std::span<const Tcoords> xy_;
    std::span<const Tcoords3> xyz_;
    double s_;
    char decimal_;
};

/// "X1", "Y1" (and "Z1") for every landmark.
TarrayString columnLabels(int nLM, int d)
{
    TarrayString labels;
    labels.reserve(static_cast<std::size_t>(nLM) * static_cast<std::size_t>(d));
    for (int i = 1; i <= nLM; ++i) {
        const std::string n = std::to_string(i);
        labels.push_back("X" + n);
        labels.push_back("Y" + n);
        if (d == 3)
            labels.push_back("Z" + n);
    }
    return labels;
}

/// A label without blanks; a label that would be empty (an ID of blanks
/// only) falls back to `fallback`, so that the labels stay one per row.
std::string labelOr(const std::string& text, const std::string& fallback)
{
    std::string label = ReplaceBlanks(text, "_");
    return label.empty() ? ReplaceBlanks(fallback, "_") : label;
}

std::string fileNamePart(const std::string& path)
{
    const auto at = path.find_last_of("\\/:");
    return at == std::string::npos ? path : path.substr(at + 1);
}

/// Writes `count` labels with a line end after the first, then after every
/// further 200 and after a remainder; `before`/`after` surround each label.
/// Labels are made one at a time: a million row labels are never held at once.
template <class LabelOf>
void writeLabels(TextWriter& file, std::size_t count, const LabelOf& labelOf, std::string_view before,
                 std::string_view after)
{
    bool open = false;
    for (std::size_t k = 0; k < count; ++k) {
        file.write(before);
        file.write(labelOf(k));
        file.write(after);
        open = true;
        if (k % 200 == 0) {
            file.endLine();
            open = false;
        }
    }
    if (open)
        file.endLine();
}

/// The d values of every landmark, each followed by a blank; a line end
/// after every 20th landmark (every landmark with `onePerLine`) and after
/// the last.
template <class Coords>
void writeValueRows(TextWriter& file, const Coords& coords, int nLM, int d, bool onePerLine)
{
    for (int i = 0; i < nLM; ++i) {
        for (int c = 0; c < d; ++c) {
            coords.write(static_cast<std::size_t>(i), c);
            file.put(' ');
        }
        if (onePerLine || (i + 1) % 20 == 0)
            file.endLine();
    }
    if (!onePerLine && nLM % 20 != 0)
        file.endLine();
}

/// The row label of the specimen at 0-based position k with ID `id`.
std::string rowLabel(std::size_t k, const std::string& id)
{
    const std::string pos = std::to_string(k + 1);
    return labelOr(id.empty() ? pos : id, pos);
}

/// The one-matrix form: header, row labels (`labelOf(k)`), column labels,
/// then `writeRow(k)` for every row.
template <class LabelOf, class WriteRow>
void writeMatrix(TextWriter& file, std::size_t n, int nLM, int d, NumberFormat format, const LabelOf& labelOf,
                 const WriteRow& writeRow)
{
    file.write("1 ");
    file.writeInt(static_cast<long long>(n));
    file.write("L ");
    file.writeInt(static_cast<long long>(nLM) * d);
    file.write("L 0");
    const std::string dim = DimField(d, format);
    if (!dim.empty()) {
        file.put(' ');
        file.write(dim);
    }
    file.endLine();
    writeLabels(file, n, labelOf, " ", "");

    TarrayString colLabels = columnLabels(nLM, d);
    for (auto& l : colLabels)
        l = ReplaceBlanks(l, "_");
    writeLabels(file, colLabels.size(), [&colLabels](std::size_t k) -> const std::string& { return colLabels[k]; },
                "", " ");

    for (std::size_t k = 0; k < n; ++k) {
        writeRow(k);
        if ((k + 1) % 200 == 0)
            file.platform().processEvents();
    }
}

void writeOneMatrix(TextWriter& file, const TdataList& list, NumberFormat format, bool useScale)
{
    const int nLM = list[0].nLM();
    const int d = list[0].nDims();
    writeMatrix(
        file, static_cast<std::size_t>(list.Count()), nLM, d, format,
        [&list](std::size_t k) { return rowLabel(k, list[static_cast<int>(k)].ID()); },
        [&](std::size_t k) {
            writeValueRows(file, CoordWriter(file, list[static_cast<int>(k)], useScale, format.decimal), nLM, d,
                           false);
        });
}

void writeSeparateMatrices(TextWriter& file, const TdataList& list, NumberFormat format, bool useScale,
                           bool onePerLine)
{
    const int n = list.Count();
    const int nLM = list[0].nLM();
    const int d = list[0].nDims();

    // Each small matrix holds one landmark per row; DIM= says so only when
    // asked, so that these files stay as they were without the setting.
    std::string head = "1 " + std::to_string(nLM) + "L " + std::to_string(d) + "L 0";
    if (format.dimHeader)
        head += " DIM=" + std::to_string(d);
    head += "\r\n";
    for (int i = 1; i <= nLM; ++i)
        head += "LM" + std::to_string(i) + ' ';
    head += d == 2 ? "\r\nX Y \r\n" : "\r\nX Y Z\r\n";

    for (int k = 0; k < n; ++k) {
        const TSpecimen& s = list[k];
        file.write("\" Specimen ");
        file.writeInt(k + 1);
        file.write(", ID = ");
        file.writeLine(s.ID());
        file.write(head);
        writeValueRows(file, CoordWriter(file, s, useScale, format.decimal), nLM, d, onePerLine);
        if ((k + 1) % 200 == 0)
            file.platform().processEvents();
    }
}

}  // namespace

std::string DimField(int d, NumberFormat format)
{
    // Without DIM=3 three-dimensional data would read back as 2-D landmarks.
    if (d == 3)
        return "DIM=3";
    return format.dimHeader ? "DIM=" + std::to_string(d) : std::string();
}

std::string QmxField(std::string_view text)
{
    bool plain = !text.empty();
    for (char c : text)
        if (IsBlank(c) || c == '"')
            plain = false;
    if (plain)
        return std::string(text);
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    return quoted + '"';
}

void CheckExportable(const TdataList& list, bool forQmx)
{
    checkSameShape(list);
    if (!forQmx)
        return;
    // An empty list, or specimens without landmarks, would give a matrix of
    // no rows or no columns, which no QMX reader accepts.
    if (list.Count() == 0)
        throw ElmkException("No specimens to write.");
    if (list[0].nLM() == 0)
        throw ElmkException("Specimens without landmarks cannot be written to a QMX file.");
}

void WriteQmxLandmarks(TextWriter& file, const TdataList& list, NumberFormat format, bool useScale,
                       bool separateMatrices, bool onePerLine)
{
    CheckExportable(list, true);
    BusyCursorGuard busy(file.platform());
    if (separateMatrices)
        writeSeparateMatrices(file, list, format, useScale, onePerLine);
    else
        writeOneMatrix(file, list, format, useScale);
}

void WriteCsvLandmarks(TextWriter& file, const TdataList& list, NumberFormat format, bool useScale,
                       bool labelsFromID)
{
    CheckExportable(list, false);
    BusyCursorGuard busy(file.platform());
    const int n = list.Count();
    const int nLM = n > 0 ? list[0].nLM() : 0;
    const int d = n > 0 ? list[0].nDims() : 2;
    // The list separator parts every field: with ',' as decimal mark a comma
    // between fields could not be told from the decimal commas.
    const char sep = format.listSeparator;

    file.write("1");
    file.put(sep);
    file.writeInt(n);
    file.put(sep);
    file.writeInt(static_cast<long long>(nLM) * d);
    file.put(sep);
    file.put('0');
    file.put(sep);
    file.endLine();
    for (const auto& label : columnLabels(nLM, d)) {
        file.put(sep);
        file.put(' ');
        file.write(label);
    }
    file.endLine();

    for (int k = 0; k < n; ++k) {
        const TSpecimen& s = list[k];
        const std::string fallback = "Specimen_" + std::to_string(k + 1);
        file.write(labelOr(labelsFromID ? s.ID() : fileNamePart(s.ImageFn()), fallback));
        const CoordWriter coords(file, s, useScale, format.decimal);
        for (int i = 0; i < nLM; ++i) {
            const auto li = static_cast<std::size_t>(i);
            file.put(sep);
            coords.write(li, 0);
            file.put(sep);
            coords.write(li, 1);
            file.put(' ');
            if (d == 3) {
                file.put(sep);
                coords.write(li, 2);
                file.put(' ');
            }
        }
        file.endLine();
        if ((k + 1) % 200 == 0)
            file.platform().processEvents();
    }
}

void WriteMatlabLandmarks(TextWriter& file, const TdataList& list, bool useScale)
{
    CheckExportable(list, false);
    BusyCursorGuard busy(file.platform());
    const int n = list.Count();
    const int nLM = n > 0 ? list[0].nLM() : 0;
    const int d = n > 0 ? list[0].nDims() : 2;

    file.write(d == 3 ? "% 3D data with " : "% 2D data with ");
    file.writeInt(n);
    file.write(" specimens and ");
    file.writeInt(nLM);
    file.writeLine(" landmarks");
    file.write("SpecimenLabels = [");
    for (int k = 0; k < n; ++k) {
        if (k > 0)
            file.put(' ');
        file.put('\'');
        file.write(rowLabel(static_cast<std::size_t>(k), list[k].ID()));
        file.put('\'');
    }
    file.writeLine("];");
    file.write("ColumnLabels = [");
    bool firstLabel = true;
    for (const auto& label : columnLabels(nLM, d)) {
        if (!firstLabel)
            file.put(' ');
        firstLabel = false;
        file.put('\'');
        file.write(label);
        file.put('\'');
    }
    file.writeLine("];");
    file.write("Matrix =[");
    for (int k = 0; k < n; ++k) {
        if (k > 0)
            file.endLine();
        // MATLAB reads only '.' as decimal mark; a comma would split every value in two.
        const CoordWriter coords(file, list[k], useScale, '.');
        for (int i = 0; i < nLM; ++i) {
            for (int c = 0; c < d; ++c) {
                coords.write(static_cast<std::size_t>(i), c);
                file.put(' ');
            }
        }
        if ((k + 1) % 200 == 0)
            file.platform().processEvents();
    }
    file.writeLine("];");
}

namespace {

/// One collected row as the writers' coordinate source.
class PackedRow {
public:
    PackedRow(TextWriter& file, const double* values, int d, char decimal)
        : file_(file), values_(values), d_(d), decimal_(decimal)
    {
    }
    void write(std::size_t i, int c) const
    {
        file_.writeFixed(values_[i * static_cast<std::size_t>(d_) + static_cast<std::size_t>(c)], 6, 5, decimal_);
    }

private:
    TextWriter& file_;
    const double* values_;
    int d_;
    char decimal_;
};

}  // namespace

void QmxMatrixCollector::Add(const TSpecimen& s)
{
    if (count_ == 0) {
        nLM_ = s.nLM();
        d_ = s.nDims();
        rowLength_ = static_cast<std::size_t>(nLM_) * static_cast<std::size_t>(d_);
        rowsPerChunk_ = std::max<std::size_t>(1, kChunkValues / std::max<std::size_t>(1, rowLength_));
    }
    const std::size_t k = count_++;
    labels_ += rowLabel(k, s.ID());
    labelEnds_.push_back(labels_.size());
    if (!shapeError_.empty())
        return;
    // The first specimen that differs decides the refusal, as the whole-list check does.
    if (s.nLM() != nLM_) {
        shapeError_ = "All specimens must have\nsame number of landmarks.";
        return;
    }
    if (s.nDims() != d_) {
        shapeError_ = "All specimens must have\nsame number of dimensions.";
        return;
    }
    if (k % rowsPerChunk_ == 0) {
        chunks_.push_back(std::make_unique<double[]>(rowsPerChunk_ * rowLength_));
    }
    double* row = chunks_.back().get() + (k % rowsPerChunk_) * rowLength_;
    const double scale = scaleOf(s, useScale_);
    if (d_ == 2 && s.xy()) {
        for (const Tcoords& p : s.xy()->data()) {
            *row++ = p.x * scale;
            *row++ = p.y * scale;
        }
    } else if (d_ != 2 && s.xyz()) {
        for (const Tcoords3& p : s.xyz()->data()) {
            *row++ = p.x * scale;
            *row++ = p.y * scale;
            *row++ = p.z * scale;
        }
    }
}

void QmxMatrixCollector::Check() const
{
    if (!shapeError_.empty())
        throw ElmkException(shapeError_);
    if (count_ == 0)
        throw ElmkException("No specimens to write.");
    if (nLM_ == 0)
        throw ElmkException("Specimens without landmarks cannot be written to a QMX file.");
}

void QmxMatrixCollector::Write(TextWriter& file, NumberFormat format) const
{
    Check();
    BusyCursorGuard busy(file.platform());
    writeMatrix(
        file, count_, nLM_, d_, format,
        [this](std::size_t k) {
            const std::size_t begin = k == 0 ? 0 : labelEnds_[k - 1];
            return std::string_view(labels_).substr(begin, labelEnds_[k] - begin);
        },
        [&](std::size_t k) {
            const double* row = chunks_[k / rowsPerChunk_].get() + (k % rowsPerChunk_) * rowLength_;
            writeValueRows(file, PackedRow(file, row, d_, format.decimal), nLM_, d_, false);
        });
}

}  // namespace marlix
