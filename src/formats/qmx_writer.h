#pragma once
// Exporting landmark data as a QMX matrix, a CSV table or a MATLAB script,
// and choosing among the writers by the output file's extension.

#include "model/number_format.h"
#include "model/platform.h"

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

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
/// line when `onePerLine`. The one matrix's header carries DimField; the
/// small matrices' headers carry DIM= only with `format.dimHeader`. With `useScale` coordinates are multiplied by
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
/// Matrix. Numbers always use '.', the only decimal mark MATLAB reads.
void WriteMatlabLandmarks(TextWriter& file, const TdataList& list, bool useScale);

/// Writes `list` to `fileName`, choosing the writer by the extension (any
/// case): .lmk, .qmx, .csv or .m, with scaling for the three exporters.
/// Every check is made before the file is created, so a refusal leaves no
/// file behind; a file that fails while being written is removed.
void WriteDataFile(const std::filesystem::path& fileName, TdataList& list, NumberFormat format,
                   Platform& platform = SilentPlatform());

/// The one-matrix QMX text of WriteQmxLandmarks built one specimen at a
/// time, so that a large input need not be held as specimens: keeps each
/// row's label and its coordinates (scaled as asked) packed, about 8 bytes
/// a value.
class QmxMatrixCollector {
public:
    explicit QmxMatrixCollector(bool useScale) : useScale_(useScale) {}

    /// Takes the next row: `s`'s label (its ID, or its position when the ID
    /// is empty) and coordinates.
    void Add(const TSpecimen& s);
    std::size_t Count() const { return count_; }
    /// The refusals of WriteQmxLandmarks, in its order.
    void Check() const;
    /// Checks, then writes the same text as WriteQmxLandmarks' one matrix.
    void Write(TextWriter& file, NumberFormat format) const;

private:
    static constexpr std::size_t kChunkValues = std::size_t{1} << 20;

    bool useScale_;
    std::size_t count_ = 0;
    int nLM_ = 0;
    int d_ = 2;
    std::size_t rowLength_ = 0;
    std::size_t rowsPerChunk_ = 1;
    std::string shapeError_;
    std::string labels_;
    std::vector<std::size_t> labelEnds_;
    std::vector<std::unique_ptr<double[]>> chunks_;
};

}  // namespace marlix
