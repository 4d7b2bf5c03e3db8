#pragma once
// Reading QMX labelled-matrix files: any matrix as text cells, or landmark
// data (one specimen per row) into a TdataList.

#include "model/lmkcnst.h"
#include "model/number_format.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace marlix {

class TextReader;
class TSpecimen;
class TdataList;

/// The value cells of a QMX matrix as read, unconverted, row after row in
/// one buffer. Rows and columns count from 1.
class QmxCells {
public:
    std::size_t nRows() const { return nCols_ == 0 ? 0 : (ends_.size() - 1) / nCols_; }
    std::size_t nCols() const { return nCols_; }

    /// Cell (row, col); unchecked.
    std::string_view operator()(std::size_t row, std::size_t col) const
    {
        const std::size_t k = (row - 1) * nCols_ + (col - 1);
        return std::string_view(text_).substr(ends_[k], ends_[k + 1] - ends_[k]);
    }
    /// Cell (row, col); raises RangeError outside the matrix.
    std::string_view cell(std::size_t row, std::size_t col) const;

    void reset(std::size_t nCols);
    void append(std::string_view text)
    {
        text_.append(text);
        ends_.push_back(text_.size());
    }

private:
    std::string text_;
    std::vector<std::size_t> ends_{0};
    std::size_t nCols_ = 0;
};

/// Everything ReadQmxMatrix returns. Label lists are absent when the header
/// does not announce them; an announced list may hold more labels than rows
/// (or columns) when the last label line carried extra fields.
struct QmxMatrix {
    int nRows = 0;
    int nCols = 0;
    int missingFlag = 0;
    std::string missingCode = "9999";
    std::optional<TarrayString> rowLabels;
    std::optional<TarrayString> colLabels;
    QmxCells cells;
    int dims = 2;
    bool dimsDeclared = false;  // the header has a DIM= field (dims is 2 otherwise)
};

/// Reads one QMX matrix from `file`, positioned at its beginning. Every
/// problem raises ElmkException (ConversionError for integer header fields),
/// so the result is always true. Counts are not trusted: storage grows with
/// the data actually read.
bool ReadQmxMatrix(TextReader& file, NumberFormat format, QmxMatrix& matrix);

/// Reads a QMX matrix whose rows are specimens and whose columns are
/// landmark coordinates, appending one specimen per row to `list` (empty,
/// owned by the caller). True when at least one specimen was made;
/// `specimen` then points to the last one. Errors as ReadQmxMatrix, plus
/// the landmark checks (missing values, column count, fewer than 3
/// landmarks, dimensions other than 2 or 3).
bool ReadQmxLandmarks(TextReader& file, NumberFormat format, TSpecimen*& specimen, TdataList& list);

/// What CheckQmxLandmarks found: the rows, the landmarks and dimensions of
/// each, and where the row labels are ('L', 'B', 'E', or 0 for none).
struct QmxLandmarkShape {
    int nRows = 0;
    int nLM = 0;
    int dims = 2;
    char rowLabelPlace = 0;
};

/// Receives, in row order, the ID each row's specimen gets.
using QmxRowIDSink = std::function<void(std::string_view id)>;

/// The first of two readings of QMX landmark data that hold one row at a
/// time: reads the whole matrix from `file` and makes every check of
/// ReadQmxLandmarks, with its messages, keeping nothing. `ids`, when given,
/// gets each row's ID as it is read (so also from a matrix then refused).
QmxLandmarkShape CheckQmxLandmarks(TextReader& file, NumberFormat format, const QmxRowIDSink& ids = {});

/// Receives the specimens of ReadQmxLandmarksEach one by one.
using QmxSpecimenSink = std::function<void(std::unique_ptr<TSpecimen>)>;

/// The second reading: `file` is the same file again, at its beginning, and
/// every row goes to `take` as soon as it is read, as the specimen
/// ReadQmxLandmarks makes of it. Labels on lines of their own (shape 'L')
/// are read from `labels`, one more reader of the file at its beginning.
/// `changed` is called, and must throw, when the file does not match the
/// first reading's `shape`; a file changed otherwise raises the reader's
/// messages.
void ReadQmxLandmarksEach(TextReader& file, TextReader* labels, NumberFormat format, const QmxLandmarkShape& shape,
                          const QmxSpecimenSink& take, const std::function<void()>& changed);

/// Both readings in one, for a caller that can undo what it did with the
/// specimens: each row's specimen goes to `take` as soon as it is read,
/// while the header allows landmark data and no value is missing, and the
/// matrix is checked as CheckQmxLandmarks checks it, each error raised at
/// the same point of the reading (the landmark checks once every value was
/// read). What `take` got is sound only when this returns. Labels on lines
/// of their own come from a reader `openLabels` opens on the same file, at
/// its beginning; `changed` is called, and must throw, when that reader has
/// fewer than `file`.
QmxLandmarkShape ReadQmxLandmarksOnce(TextReader& file, const std::function<TextReader()>& openLabels,
                                      NumberFormat format, const QmxSpecimenSink& take,
                                      const std::function<void()>& changed);

}  // namespace marlix
