#pragma once
// Exporting landmark data as a QMX matrix, a CSV table or a MATLAB script,
// and choosing among the writers by the output file's extension.

#include "model/number_format.h"
#include "model/platform.h"

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace marlix {

class TextWriter;
class TdataList;
class TSpecimen;

/// `text` as one field of a QMX line, so that the readers split it back as
/// `text`: as it is, or between double quotation marks (each inner one
/// doubled) when it is empty or holds blanks, control characters or quotes.
std::string QmxField(std::string_view text);

/// The DIM= field of the header of a landmark matrix with `d` values per
/// landmark: "DIM=3" for 3-D data, "DIM=2" for 2-D only when
/// `format.dimHeader`; otherwise empty (the header then ends with its flag).
std::string DimField(int d, NumberFormat format);

/// The checks the exporters make before writing anything: every specimen
/// has the first one's numbers of landmarks and dimensions ("All specimens
/// must have\nsame number of ..."); `forQmx` also refuses an empty list and
/// specimens without landmarks, which give no readable matrix.
void CheckExportable(const TdataList& list, bool forQmx);

/// Writes `list` as QMX text: one matrix with a labelled row per specimen,
/// or (separateMatrices) one small matrix per specimen, one landmark per
/// line when `onePerLine`. The one matrix's header carries DimField (none
/// for rows of one landmark each, unless there is one row); the small
/// matrices' headers carry DIM= only with `format.dimHeader` and a single
/// specimen. With `useScale` coordinates are multiplied by
/// each specimen's scale (0 meaning 1). Raises ElmkException before writing
/// anything when the specimens differ in landmarks or dimensions, when the
/// list is empty or the specimens have no landmarks.
void WriteQmxLandmarks(TextWriter& file, const TdataList& list, NumberFormat format, bool useScale,
                       bool separateMatrices, bool onePerLine);

/// Writes `list` as a CSV table, one line per specimen; labels are the IDs
/// (`labelsFromID`) or the file names of the images. Fields are separated by
/// the list separator. Same checks as WriteQmxLandmarks (an empty list is
/// written as a header alone).
void WriteCsvLandmarks(TextWriter& file, const TdataList& list, NumberFormat format, bool useScale,
                       bool labelsFromID);

/// Writes `list` as a MATLAB script defining SpecimenLabels, ColumnLabels and
/// Matrix. Numbers always use '.', the only decimal mark MATLAB reads: of
/// `format`, only fullPrecision counts.
void WriteMatlabLandmarks(TextWriter& file, const TdataList& list, bool useScale, NumberFormat format = {});

/// Writes `list` to `fileName`, choosing the writer by the extension (any
/// case): .lmk, .qmx, .csv or .m, with scaling for the three exporters.
/// Every check is made before the file is created, so a refusal leaves no
/// file behind; a file that fails while being written is removed.
void WriteDataFile(const std::filesystem::path& fileName, TdataList& list, NumberFormat format,
                   Platform& platform = SilentPlatform());

/// The one-matrix QMX, CSV and MATLAB texts of the writers above, written
/// one specimen at a time so that a large input need not be held: the caller
/// knows the number of rows and the first specimen's shape beforehand (from
/// a first pass over its input, where the refusals of CheckExportable are
/// made), and hands over every row's label, then every row. Only the QMX and
/// MATLAB texts carry the row labels before the values; CSV takes none.
class LandmarkExport {
public:
    enum class Form { Qmx, Csv, Matlab };

    /// Writes the header. `labelsFromID` chooses the CSV row labels (IDs or
    /// image file names).
    LandmarkExport(TextWriter& file, Form form, NumberFormat format, bool useScale, bool labelsFromID,
                   std::size_t count, int nLM, int d);

    /// True for the forms whose row labels come before the values.
    bool TakesLabels() const { return form_ != Form::Csv; }
    /// The label of the next row from its specimen's ID (its position when empty).
    void Label(const std::string& id);
    /// Ends the row labels; the first Row does it when they are not ended.
    void EndLabels();
    /// The next row: `s` must have the shape given to the constructor.
    void Row(const TSpecimen& s);
    /// Row number `k` (0-based) of `s` as Row writes it, written to `to`:
    /// rows made on other threads, then written in order after EndLabels.
    void WriteRow(TextWriter& to, const TSpecimen& s, std::size_t k) const;
    /// Ends the text after the last row.
    void Finish();

private:
    TextWriter& file_;
    Form form_;
    NumberFormat format_;
    bool useScale_;
    bool labelsFromID_;
    std::size_t count_;
    int nLM_;
    int d_;
    std::size_t labels_ = 0;
    std::size_t rows_ = 0;
    bool labelsEnded_ = false;
};

}  // namespace marlix
