/*
 * Converts lists of landmark segments to and from text, and words their counts. Writing puts out
 * the given comment, a header with the row and column counts, then one line per segment. Reading
 * parses the whole file into a matrix first, and builds rows only once its shape has been
 * accepted.
 */
#include "model/file_paths.h"
#include "operations/segments.h"

#include "formats/qmx_reader.h"
#include "formats/text_reader.h"
#include "formats/text_writer.h"
#include "model/lmkcnst.h"
#include "operations/MakeLinksFile.h"
#include "operations/landmarkInput.h"

#include <fmt/format.h>

#include <filesystem>

namespace marlix::ops {

std::string SegmentCountText(std::string_view noun, std::size_t count)
{
    return fmt::format("Num. {} = {}", noun, count);
}

void WriteSegmentsFile(TextWriter& f, std::string_view comment, int columns, const SegmentRows& rows)
{
    f.writeLine(comment);
    // Two sliders give the header "1 2 3 0".
    f.writeLine(fmt::format("1 {} {} 0", rows.size(), columns));
    for (const std::vector<int>& row : rows) {
        std::string line;
        // A space goes before each number but the first, so {3, 7} becomes "3 7" with no trailing
        // blank.
        for (int n : row)
            line += (line.empty() ? "" : " ") + std::to_string(n);
        f.writeLine(line);
    }
}

SegmentRows ReadSegmentsFile(const RunContext& run, const std::string& fileName, int p, int columns,
                             std::string_view kind)
{
    QmxMatrix matrix;
    {
        CheckCanOpen(fileName);
        TextReader file{PathFromName(fileName)};
        file.setPlatform(run.platform);
        ReadQmxMatrix(file, run.format, matrix);
    }
    // Checked before the loop below, which takes its column range from `columns` and not from the
    // matrix.
    if (matrix.nCols != columns)
        throw ElmkException(fmt::format("{} file must have {} columns.", kind, columns));
    if (matrix.missingFlag != 0)
        throw ElmkException(fmt::format("{} file must not have missing values.", kind));
    SegmentRows rows;
    // The matrix cells are numbered from 1 in both directions, while `rows` fills from 0.
    for (int r = 1; r <= matrix.nRows; ++r) {
        std::vector<int> row;
        for (int c = 1; c <= columns; ++c)
            row.push_back(LandmarkCell(matrix.cells(static_cast<std::size_t>(r), static_cast<std::size_t>(c)), kind,
                                       r, p));
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace marlix::ops
