#include "operations/splitQmxFile.h"

#include "formats/qmx_rows.h"
#include "formats/text_reader.h"
#include "formats/text_writer.h"
#include "model/platform.h"
#include "model/text_helpers.h"
#include "operations/groupSizes.h"
#include "model/file_paths.h"

#include <fmt/format.h>

namespace marlix::ops {

namespace {

// Removes a trailing label letter (any case) from a count field.
char TakeLabelLetter(std::string& field, std::string_view letters)
{
    if (field.size() > 1) {
        const char c = ToUpperAscii(field.back());
        if (letters.find(c) != std::string_view::npos) {
            field.pop_back();
            return c;
        }
    }
    return 0;
}

void SkipLabelLines(TextReader& file, char separator, int count, const char* endMessage)
{
    std::vector<std::string> fields;
    long long held = 0;
    while (held < count) {
        if (file.seekEof())
            throw ElmkException(endMessage);
        held += SplitFields(file.readLine(), separator, fields);
    }
}

// The fields of the lines of the rows, parted by blanks or the list
// separator. A separator that ends a line yields no field: it only marks
// the row as going on, which rows do anyway until they are complete.
class RowLines {
public:
    RowLines(TextReader& file, char separator) : file_(file), separator_(separator) {}

    void clear()
    {
        fields_.clear();
        index_ = 0;
    }
    bool more() const { return index_ < fields_.size(); }
    std::string_view take() { return fields_[index_++]; }
    bool nextLine()
    {
        if (file_.seekEof())
            return false;
        SplitFields(file_.readLine(), separator_, fields_);
        while (!fields_.empty() && fields_.back().empty())
            fields_.pop_back();
        index_ = 0;
        ++lines_;
        if (lines_ % 200 == 0)
            file_.platform().processEvents();
        return true;
    }
    /// Value lines read so far.
    long long lines() const { return lines_; }

private:
    TextReader& file_;
    char separator_;
    std::vector<std::string> fields_;
    std::size_t index_ = 0;
    long long lines_ = 0;
};

// Keeps each cell as written; a cell that is the decimal character alone
// marks the matrix as having missing values.
class RowCells {
public:
    RowCells(SplitQmxInput& in, const RowLines& lines, char decimal) : in_(in), lines_(lines), decimal_(decimal) {}

    void start(long long) {}
    void label(std::string_view) {}
    void value(std::string_view cell, long long row, long long column)
    {
        if (cell.empty())
            // An empty field between separators: taking the next one would shift the row.
            throw ElmkException(fmt::format("Empty value for row {}, column {} in line {} of input file.", row,
                                            column, lines_.lines()));
        if (cell.size() == 1 && cell[0] == decimal_ && in_.missingFlag == 0)
            in_.missingFlag = 1;
        in_.cells.append(cell);
    }
    void done(long long) {}
    ElmkException endInRow(long long row, long long column) const
    {
        return ElmkException(fmt::format(
            "End of file encountered when trying to read row {} column {} from line {} of input file.", row,
            column, lines_.lines()));
    }
    ElmkException endBeforeLabel(long long row) const
    {
        return ElmkException(fmt::format("End of file reading end label for row {}.", row));
    }

private:
    SplitQmxInput& in_;
    const RowLines& lines_;
    char decimal_;
};

}  // namespace

SplitQmxInput ReadSplitQmxMatrix(TextReader& file, NumberFormat format)
{
    SplitQmxInput in;
    const char separator = format.listSeparator;

    std::string header;
    bool found = false;
    while (!file.eof()) {
        const std::string_view line = file.readLine();
        const std::string_view trimmed = TrimBlanks(line);
        if (trimmed.empty())
            continue;
        if (trimmed.front() == '"' || trimmed.front() == '\'') {
            in.comments.emplace_back(line);
            continue;
        }
        header = line;
        found = true;
        break;
    }
    if (!found)
        return in;  // no matrix: nothing but blanks and comments

    std::vector<std::string> fields = SplitFields(header, separator);
    if (fields.size() < 4)
        throw ElmkException("Bad format for QMX header line.");
    if (fields[0] != "1")
        throw ElmkException("Must be Qmxstat matrix type = 1");
    const char rowLetter = TakeLabelLetter(fields[1], "LBE");
    const char colLetter = TakeLabelLetter(fields[2], "L");
    const int nRows = StrToInt(fields[1]);
    const int nCols = StrToInt(fields[2]);
    if (nRows < 0 || nCols < 0)
        throw ElmkException("Bad format for QMX header line.");
    in.missingFlag = StrToInt(fields[3]);
    if (in.missingFlag > 0) {
        if (fields.size() < 5)
            throw ElmkException("No missing value code given.");
        in.missingCode = fields[4];
    }
    // DIM= follows the flag, or the code when there is one; the groups keep it.
    const std::size_t dimAt = in.missingFlag > 0 ? 5 : 4;
    if (fields.size() > dimAt && StartsWithNoCase(fields[dimAt], "DIM="))
        in.dimField = fields[dimAt];

    if (rowLetter == 'L')
        SkipLabelLines(file, separator, nRows, "End of file reading row labels.");
    if (colLetter == 'L')
        SkipLabelLines(file, separator, nCols, "End of file reading column labels.");

    // The rows are read by the rule of every QMX reader, so that rows our
    // writers wrap over several lines split as they read elsewhere.
    in.cells.reset(static_cast<std::size_t>(nCols));
    RowLines lines(file, separator);
    RowCells cells(in, lines, format.decimal);
    ReadQmxRows(lines, nRows, nCols, rowLetter, cells);
    in.nRows = nRows;
    in.nCols = nCols;
    return in;
}

SplitQmxInput OpenSplitQmxFile(const RunContext& run, const RunFiles& files)
{
    SplitQmxInput input;
    {
        BusyCursorGuard busy(run.platform);
        TextReader file(PathFromName(files.input));
        file.setPlatform(run.platform);
        input = ReadSplitQmxMatrix(file, run.format);
    }
    run.list("@H..... Split QMX file .....");
    return input;
}

namespace {

// Everything Create refuses, checked before any file is written.
std::vector<GroupSize> CheckSplit(const SplitQmxInput& input, std::span<const std::string> memo, bool onePerLine,
                                  int perLandmark)
{
    std::vector<GroupSize> sizes = ParseGroupSizes(memo);
    CheckGroupSizes(sizes, input.nRows);
    if (onePerLine && input.nCols % perLandmark != 0)
        throw ElmkException(fmt::format("Number of columns not a multiple of {}.", perLandmark));
    return sizes;
}

}  // namespace

void CreateSplitQmxFile(const RunContext& run, const RunFiles& files, const SplitQmxInput& input,
                        std::span<const std::string> memo, bool onePerLine, int dims)
{
    const int perLandmark = dims == 3 ? 3 : 2;
    const std::vector<GroupSize> sizes = CheckSplit(input, memo, onePerLine, perLandmark);

    run.list("Split the QMX file into group sizes:");
    for (const GroupSize& g : sizes)
        run.list(fmt::format("{:3d}  {:5d}", g.line, g.size));

    // A flag set by a missing cell has no code of its own; the default code
    // keeps the written header readable.
    const std::string code =
        input.missingFlag != 0 && input.missingCode.empty() ? std::string("9999") : input.missingCode;

    std::string dim = input.dimField;
    if (dim.empty() && run.format.dimHeader && sizes.size() == 1) {
        // Only a matrix that reads as landmarks gets one: not group or variable
        // matrices. Nor a file of several groups: readers that demand DIM= read
        // one matrix a file, and would take the first group for the whole.
        const int d = onePerLine ? perLandmark : 2;
        if (input.missingFlag == 0 && input.nCols % d == 0 && input.nCols / d >= 3)
            dim = "DIM=" + std::to_string(d);
    }
    // A missing code empty for flag 0 leaves a blank before DIM=, where readers look for it.
    const std::string dimText = dim.empty() ? std::string() : (code.empty() ? dim : " " + dim);

    TextWriter file(PathFromName(files.output));
    file.setPlatform(run.platform);
    for (const std::string& comment : input.comments)
        file.writeLine(comment);
    file.writeLine("\" Output of Marlix: split QMX file by rows");
    file.writeLine("\" input file: " + files.input);
    std::size_t row = 1;
    const auto nCols = static_cast<std::size_t>(input.nCols);
    for (const GroupSize& g : sizes) {
        file.writeLine(fmt::format("1 {}  {}  {} {}{}", g.size, input.nCols, input.missingFlag, code, dimText));
        for (int r = 0; r < g.size; ++r, ++row) {
            for (std::size_t c = 1; c <= nCols; ++c) {
                file.write(input.cells(row, c));
                file.put(' ');
                if (onePerLine && c % static_cast<std::size_t>(perLandmark) == 0)
                    file.endLine();
            }
            file.endLine();
        }
    }
    file.close();
    run.list(fmt::format("{} saved to file {}", MatrixCountText(static_cast<int>(sizes.size())),
                              files.output));
}

void RunSplitQmxFile(const RunContext& run, const RunFiles& files, const SplitQmxFileOptions& options)
{
    const SplitQmxInput input = OpenSplitQmxFile(run, files);
    std::vector<std::string> memo =
        options.memo ? *options.memo : std::vector<std::string>{std::to_string(input.nRows)};
    if (!options.loadGroupN.empty())
        memo = LoadGroupNFile(run, PathFromName(options.loadGroupN), input.nRows);
    const std::vector<GroupSize> sizes = CheckSplit(input, memo, options.onePerLine, options.dims == 3 ? 3 : 2);
    if (!options.saveGroupN.empty())
        SaveGroupNFile(run, PathFromName(options.saveGroupN), files.output, sizes);
    CreateSplitQmxFile(run, files, input, memo, options.onePerLine, options.dims);
}

}  // namespace marlix::ops
