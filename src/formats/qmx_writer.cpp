#include "formats/qmx_writer.h"

#include "formats/label_fields.h"
#include "formats/text_writer.h"
#include "model/lmkcomm.h"
#include "model/platform.h"
#include "model/text_helpers.h"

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
/// scaled as asked, in the exporters' (6, 5) fixed format or in full.
class CoordWriter {
public:
    CoordWriter(TextWriter& file, const TSpecimen& s, bool useScale, char decimal, bool fullPrecision)
        : file_(file),
          xy_(s.nDims() == 2 && s.xy() ? s.xy()->data() : std::span<const Tcoords>{}),
          xyz_(s.nDims() != 2 && s.xyz() ? s.xyz()->data() : std::span<const Tcoords3>{}),
          s_(scaleOf(s, useScale)),
          decimal_(decimal),
          fullPrecision_(fullPrecision)
    {
    }

    void write(std::size_t i, int c) const
    {
        double v = 0;
        if (!xy_.empty())
            v = c == 0 ? xy_[i].x : xy_[i].y;
        else
            v = c == 0 ? xyz_[i].x : (c == 1 ? xyz_[i].y : xyz_[i].z);
        file_.writeReal(v * s_, 6, 5, decimal_, fullPrecision_);
    }

private:
    TextWriter& file_;
    std::span<const Tcoords> xy_;
    std::span<const Tcoords3> xyz_;
    double s_;
    char decimal_;
    bool fullPrecision_;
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

/// Writes label number `k` (0-based) of a label list: `before`, the label,
/// `after`, and a line end after the first label and after every further
/// 200. The list's last line is ended by endLabelList.
void writeListLabel(TextWriter& file, std::size_t k, std::string_view label, std::string_view before,
                    std::string_view after)
{
    file.write(before);
    file.write(label);
    file.write(after);
    if (k % 200 == 0)
        file.endLine();
}

/// Ends the last line of a list of `count` labels unless it was ended.
void endLabelList(TextWriter& file, std::size_t count)
{
    if (count > 0 && (count - 1) % 200 != 0)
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

void writeSeparateMatrices(TextWriter& file, const TdataList& list, NumberFormat format, bool useScale,
                           bool onePerLine)
{
    const int n = list.Count();
    const int nLM = list[0].nLM();
    const int d = list[0].nDims();

    // Each small matrix holds one landmark per row; DIM= says so only when
    // asked, so that these files stay as they were without the setting, and
    // only for a single specimen: readers that demand DIM= read one matrix a
    // file, so a file of several must fail there, not read as its first.
    std::string head = "1 " + std::to_string(nLM) + "L " + std::to_string(d) + "L 0";
    if (format.dimHeader && n == 1)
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
        writeValueRows(file, CoordWriter(file, s, useScale, format.decimal, format.fullPrecision), nLM, d, onePerLine);
        if ((k + 1) % 200 == 0)
            file.platform().processEvents();
    }
}

/// One of the exporters' texts of a whole list, written as it would be one
/// specimen at a time.
void writeAll(TextWriter& file, LandmarkExport::Form form, const TdataList& list, NumberFormat format,
              bool useScale, bool labelsFromID)
{
    const int n = list.Count();
    LandmarkExport out(file, form, format, useScale, labelsFromID, static_cast<std::size_t>(n),
                       n > 0 ? list[0].nLM() : 0, n > 0 ? list[0].nDims() : 2);
    if (out.TakesLabels())
        for (const TSpecimen& s : list.all())
            out.Label(s.ID());
    for (const TSpecimen& s : list.all())
        out.Row(s);
    out.Finish();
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
        writeAll(file, LandmarkExport::Form::Qmx, list, format, useScale, false);
}

void WriteCsvLandmarks(TextWriter& file, const TdataList& list, NumberFormat format, bool useScale,
                       bool labelsFromID)
{
    CheckExportable(list, false);
    BusyCursorGuard busy(file.platform());
    writeAll(file, LandmarkExport::Form::Csv, list, format, useScale, labelsFromID);
}

void WriteMatlabLandmarks(TextWriter& file, const TdataList& list, bool useScale, NumberFormat format)
{
    CheckExportable(list, false);
    BusyCursorGuard busy(file.platform());
    writeAll(file, LandmarkExport::Form::Matlab, list, format, useScale, false);
}

LandmarkExport::LandmarkExport(TextWriter& file, Form form, NumberFormat format, bool useScale, bool labelsFromID,
                               std::size_t count, int nLM, int d)
    : file_(file),
      form_(form),
      format_(format),
      useScale_(useScale),
      labelsFromID_(labelsFromID),
      count_(count),
      nLM_(nLM),
      d_(d)
{
    const long long columns = static_cast<long long>(nLM) * d;
    if (form == Form::Qmx) {
        file.write("1 ");
        file.writeInt(static_cast<long long>(count));
        file.write("L ");
        file.writeInt(columns);
        file.write("L 0");
        // With one landmark a row has DIM= columns, which readers that
        // demand DIM= take for one specimen of a landmark per row.
        const std::string dim = nLM == 1 && count != 1 ? std::string() : DimField(d, format);
        if (!dim.empty()) {
            file.put(' ');
            file.write(dim);
        }
        file.endLine();
    } else if (form == Form::Csv) {
        // The list separator parts every field: with ',' as decimal mark a
        // comma between fields could not be told from the decimal commas.
        const char sep = format.listSeparator;
        file.write("1");
        file.put(sep);
        file.writeInt(static_cast<long long>(count));
        file.put(sep);
        file.writeInt(columns);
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
        labelsEnded_ = true;
    } else {
        file.write(d == 3 ? "% 3D data with " : "% 2D data with ");
        file.writeInt(static_cast<long long>(count));
        file.write(" specimens and ");
        file.writeInt(nLM);
        file.writeLine(" landmarks");
        file.write("SpecimenLabels = [");
    }
}

void LandmarkExport::Label(const std::string& id)
{
    const std::size_t k = labels_++;
    const std::string label = rowLabel(k, id);
    if (form_ == Form::Qmx) {
        writeListLabel(file_, k, label, " ", "");
    } else if (form_ == Form::Matlab) {
        if (k > 0)
            file_.put(' ');
        file_.write(MatlabString(label));
    }
}

void LandmarkExport::EndLabels()
{
    if (labelsEnded_)
        return;
    labelsEnded_ = true;
    if (form_ == Form::Qmx) {
        endLabelList(file_, labels_);
        TarrayString colLabels = columnLabels(nLM_, d_);
        for (std::size_t k = 0; k < colLabels.size(); ++k)
            writeListLabel(file_, k, ReplaceBlanks(colLabels[k], "_"), "", " ");
        endLabelList(file_, colLabels.size());
    } else {
        file_.writeLine("];");
        file_.write("ColumnLabels = [");
        bool firstLabel = true;
        for (const auto& label : columnLabels(nLM_, d_)) {
            if (!firstLabel)
                file_.put(' ');
            firstLabel = false;
            file_.put('\'');
            file_.write(label);
            file_.put('\'');
        }
        file_.writeLine("];");
        file_.write("Matrix =[");
    }
}

void LandmarkExport::Row(const TSpecimen& s)
{
    EndLabels();
    const std::size_t k = rows_++;
    WriteRow(file_, s, k);
    if ((k + 1) % 200 == 0)
        file_.platform().processEvents();
}

void LandmarkExport::WriteRow(TextWriter& to, const TSpecimen& s, std::size_t k) const
{
    if (form_ == Form::Qmx) {
        writeValueRows(to, CoordWriter(to, s, useScale_, format_.decimal, format_.fullPrecision), nLM_, d_, false);
    } else if (form_ == Form::Csv) {
        const char sep = format_.listSeparator;
        const std::string fallback = "Specimen_" + std::to_string(k + 1);
        to.write(CsvField(labelOr(labelsFromID_ ? s.ID() : fileNamePart(s.ImageFn()), fallback), sep));
        const CoordWriter coords(to, s, useScale_, format_.decimal, format_.fullPrecision);
        for (int i = 0; i < nLM_; ++i) {
            const auto li = static_cast<std::size_t>(i);
            to.put(sep);
            coords.write(li, 0);
            to.put(sep);
            coords.write(li, 1);
            to.put(' ');
            if (d_ == 3) {
                to.put(sep);
                coords.write(li, 2);
                to.put(' ');
            }
        }
        to.endLine();
    } else {
        if (k > 0)
            to.endLine();
        // MATLAB reads only '.' as decimal mark; a comma would split every value in two.
        const CoordWriter coords(to, s, useScale_, '.', format_.fullPrecision);
        for (int i = 0; i < nLM_; ++i) {
            for (int c = 0; c < d_; ++c) {
                coords.write(static_cast<std::size_t>(i), c);
                to.put(' ');
            }
        }
    }
}

void LandmarkExport::Finish()
{
    EndLabels();
    if (form_ == Form::Matlab)
        file_.writeLine("];");
}

}  // namespace marlix
