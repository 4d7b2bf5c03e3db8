/*
 * Joins several LMK or QMX files into one output file and can write two group files that tell
 * which specimens came from which input. OpenAppendFiles lists the candidates, the choose
 * functions record the group file names, and CreateAppendFiles does the joining with the resulting
 * options. LMK text is copied straight from reader to writer, while QMX matrices are collected in
 * a StackedMatrix and written after the last input. The specimen count of each joined file feeds
 * the listing, the joined header and the group files. Refusals are thrown as ElmkException.
 */
#include "operations/appendFiles.h"

#include "formats/file_kind.h"
#include "formats/qmx_reader.h"
#include "formats/qmx_writer.h"
#include "formats/text_reader.h"
#include "formats/text_writer.h"
#include "model/lmkcnst.h"
#include "model/platform.h"
#include "model/text_helpers.h"
#include "model/file_names.h"
#include "model/file_paths.h"

#include <string>
#include <vector>

namespace marlix::ops {

namespace {

// The output's extension, upper-cased: it also picks the inputs.
std::string OutputKind(const RunFiles& files)
{
    // Throws for an output that is neither LMK nor QMX, so callers may treat "not LMK" as QMX.
    std::string ext = UpperExtension(files.output);
    const FileKind kind = FileKindOf(ext);
    if (kind != FileKind::Lmk && kind != FileKind::Qmx)
        throw ElmkException("Output file type must be .LMK or .QMX");
    return ext;
}

// Right-aligns by adding blanks in front: 12 at width 4 gives two blanks and "12". A number wider
// than the field is kept whole.
std::string Padded(int value, std::size_t width)
{
    std::string s = std::to_string(value);
    if (s.size() < width)
        s.insert(0, width - s.size(), ' ');
    return s;
}

// Copies every non-blank line without its leading blanks; returns the number
// of specimens (lines starting with LM= or LM3=, any case).
int CopyLmkLines(TextReader& in, TextWriter& out)
{
    int count = 0;
    while (!in.seekEof()) {
        const std::string_view line = in.readLine();
        out.writeLine(line);
        // The count depends on these header lines alone; coordinates and other keyword lines are
        // copied without being interpreted.
        if (StartsWithNoCase(line, "LM=") || StartsWithNoCase(line, "LM3="))
            ++count;
    }
    return count;
}

// Texts ten to a line, each followed by one blank; a line end after the last
// one unless it ended a line already.
void WriteTenToALine(TextWriter& out, const std::vector<std::string_view>& texts)
{
    // 23 texts give lines of 10, 10 and 3, the last ended after the loop. With 20 texts the second
    // line is already ended inside the loop, and an empty list writes nothing at all.
    for (std::size_t i = 0; i < texts.size(); ++i) {
        out.write(texts[i]);
        out.put(' ');
        if ((i + 1) % 10 == 0)
            out.endLine();
    }
    if (texts.size() % 10 != 0)
        out.endLine();
}

// The QMX files read so far, stacked.
struct StackedMatrix {
    // Comment lines naming the inputs, written above the joined header.
    std::vector<std::string> comments;
    std::vector<QmxMatrix> parts;
    // One label per stacked row, in the order of the parts, so it has as many entries as the
    // joined matrix has rows.
    std::vector<std::string> rowLabels;
    int nCols = 0;
    bool missing = false;
    // Taken from the first file only when that file has missing values; otherwise this default
    // fills the code field of the header.
    std::string missingCode = "9999";
    int dims = 2;
    bool dimsDeclared = false;  // some joined file has a DIM= field
};

// Reads one matrix and adds it to the stack, returning its row count as the specimen count. The
// first file sets the column count, missing flag, missing code and dimensions; each later file
// must agree or the run stops with an exception.
int StackQmxFile(TextReader& in, const std::string& fileName, int fileNumber, NumberFormat format,
                 StackedMatrix& stack)
{
    stack.comments.push_back("\" ----- file: " + fileName + " -----");
    QmxMatrix m;
    ReadQmxMatrix(in, format, m);
    const int rows = m.nRows;
    const bool missing = m.missingFlag != 0;
    if (stack.parts.empty()) {
        stack.nCols = m.nCols;
        stack.missing = missing;
        if (missing)
            stack.missingCode = m.missingCode;
        stack.dims = m.dims;
    } else {
        if (m.nCols != stack.nCols)
            throw ElmkException("Numbers of columns (" + std::to_string(m.nCols) + ") must be the same");
        if (missing != stack.missing)
            throw ElmkException("All matrices must have or not have missing values");
        // The codes matter only when missing values are flagged, so differing codes in matrices
        // without missing values are accepted.
        if (missing && m.missingCode != stack.missingCode)
            throw ElmkException("Missing values codes must be the same.");
        // A file without DIM= holds 2-D rows to every reader.
        if (m.dims != stack.dims)
            throw ElmkException("Numbers of dimensions (" + std::to_string(m.dims) + ") must be the same");
    }
    // One file with the field is enough for the joined header to carry it; the check above has
    // already made the dimensions equal.
    stack.dimsDeclared = stack.dimsDeclared || m.dimsDeclared;
    for (int r = 1; r <= rows; ++r) {
        // Rows count from 1 but the label vector from 0. A row without a label of its own gets a
        // made-up one: the third row of the second file becomes "Mx2-Row-3".
        if (m.rowLabels && static_cast<std::size_t>(r) <= m.rowLabels->size())
            stack.rowLabels.push_back((*m.rowLabels)[static_cast<std::size_t>(r - 1)]);
        else
            stack.rowLabels.push_back("Mx" + std::to_string(fileNumber) + "-Row-" + std::to_string(r));
    }
    // The move comes last because the checks and labels above still read from m.
    stack.parts.push_back(std::move(m));
    return rows;
}

// The DIM= field of the joined header: the inputs' own, or, when asked for,
// DIM=2 for a matrix that reads as 2-D landmarks (no missing values, at least
// 3 landmarks); group, link and variable matrices are left without one.
std::string JoinedDimField(const StackedMatrix& stack, NumberFormat format)
{
    if (stack.dimsDeclared)
        return "DIM=" + std::to_string(stack.dims);
    // With 2 dimensions, 20 columns make 10 landmarks and get the field, 4 columns make only 2 and
    // do not, and 7 columns do not divide evenly.
    if (format.dimHeader && !stack.missing && stack.nCols % stack.dims == 0 && stack.nCols / stack.dims >= 3)
        return DimField(stack.dims, format);
    return {};
}

// Writes comments, header, row labels, column labels and then the cells, with total as the row
// count in the header. Column labels come from the first matrix alone, cut off at nCols.
void WriteStackedMatrix(TextWriter& out, const StackedMatrix& stack, int total, NumberFormat format)
{
    for (const std::string& comment : stack.comments)
        out.writeLine(comment);
    out.writeLine("\" Output of Marlix: append QMX files");

    // Labels holding blanks or quotes, and empty ones, are quoted so that they
    // read back as the same labels.
    std::vector<std::string> colLabels;
    if (!stack.parts.empty() && stack.parts.front().colLabels) {
        const auto& labels = *stack.parts.front().colLabels;
        for (std::size_t c = 0; c < labels.size() && c < static_cast<std::size_t>(stack.nCols); ++c)
            colLabels.push_back(QmxField(labels[c]));
    }
    std::vector<std::string> rowLabels;
    rowLabels.reserve(stack.rowLabels.size());
    for (const std::string& label : stack.rowLabels)
        rowLabels.push_back(QmxField(label));
    const bool rowLabelled = !rowLabels.empty();
    const bool colLabelled = !colLabels.empty();
    // For 12 labelled rows and 20 labelled columns without missing values this gives "1 12L 20L
    // 0", followed by either "9999" or "DIM=2". With missing values the code stays and any DIM=
    // field follows it.
    std::string header = "1 " + std::to_string(total) + (rowLabelled ? "L" : " ") + " " +
                         std::to_string(stack.nCols) + (colLabelled ? "L" : " ") + " " + (stack.missing ? "1" : "0");
    const std::string dim = JoinedDimField(stack, format);
    // Readers look for DIM= right after the flag when it is 0, so the unused
    // code gives way to it.
    if (dim.empty() || stack.missing)
        header += " " + stack.missingCode;
    if (!dim.empty())
        header += " " + dim;
    out.writeLine(header);

    // The views point into rowLabels, which must stay alive and unchanged while they are written.
    WriteTenToALine(out, std::vector<std::string_view>(rowLabels.begin(), rowLabels.end()));
    if (colLabelled)
        WriteTenToALine(out, std::vector<std::string_view>(colLabels.begin(), colLabels.end()));

    std::vector<std::string_view> row;
    for (const QmxMatrix& m : stack.parts) {
        const auto nCols = static_cast<std::size_t>(m.nCols);
        for (std::size_t r = 1; r <= static_cast<std::size_t>(m.nRows); ++r) {
            // Each matrix row starts on a new line, so a row of 23 cells takes three lines. The
            // cells are passed on as text, not converted to numbers.
            row.clear();
            for (std::size_t c = 1; c <= nCols; ++c)
                row.push_back(m.cells(r, c));
            WriteTenToALine(out, row);
        }
    }
}

// Writes a one-column matrix with one value per line; rows must equal the size of values for the
// header to match the data.
void WriteGroupFile(const RunContext& run, const std::string& fileName, std::string_view what,
                    const std::string& outputName, int rows, const std::vector<int>& values)
{
    TextWriter g(PathFromName(fileName));
    g.setPlatform(run.platform);
    g.writeLine("\" Group " + std::string(what) + " file for file: " + outputName);
    g.writeLine("1 " + std::to_string(rows) + " 1 0");
    for (int v : values)
        g.writeLine(std::to_string(v));
    g.close();
}

// An empty name means that no such group file was asked for. Otherwise the name is compared with
// the output and with every file to be joined, since writing it would replace their contents.
void CheckNotJoined(const std::string& groupFile, std::string_view what, const RunFiles& files,
                    const std::vector<std::string>& joined)
{
    if (groupFile.empty())
        return;
    bool clash = SameFile(groupFile, files.output);
    for (const std::string& name : joined)
        clash = clash || SameFile(groupFile, name);
    if (clash)
        throw ElmkException("The group " + std::string(what) +
                            " file must not be the output file or one of the files to append: " + groupFile);
}

}  // namespace

AppendFilesOptions OpenAppendFiles(const RunContext& run, const RunFiles& files)
{
    // Comes first so that an unsuitable output extension is refused before anything is listed.
    const std::string ext = OutputKind(files);
    const std::string inputDirectory = EntriesDirectory(files);
    run.list("@H..... Append files .....");

    AppendFilesOptions options;
    for (FileEntry& entry : ListFileEntries(inputDirectory, "*" + ext)) {
        // Joining the output into itself while it is rewritten would lose it.
        if (!SameFile(InDirectory(inputDirectory, entry.name), files.output))
            options.entries.push_back(std::move(entry));
    }
    return options;
}

// Only stores and lists the name; clashes with other files are looked for in CreateAppendFiles,
// once the ticked files are known.
void ChooseGroupNFile(const RunContext& run, AppendFilesOptions& options, std::string fileName)
{
    options.groupNFile = std::move(fileName);
    run.list("Group N file: " + options.groupNFile);
}

void ChooseGroupIDFile(const RunContext& run, AppendFilesOptions& options, std::string fileName)
{
    options.groupIDFile = std::move(fileName);
    run.list("Group ID file: " + options.groupIDFile);
}

AppendFilesResult CreateAppendFiles(const RunContext& run, const RunFiles& files, const AppendFilesOptions& options)
{
    if (options.entries.empty())
        throw ElmkException("No files, nothing to do.");
    const std::string ext = OutputKind(files);
    const bool lmk = FileKindOf(ext) == FileKind::Lmk;
    const std::string inputDirectory = EntriesDirectory(files);
    run.list("Appending files");
    run.list("From directory: " + inputDirectory);
    run.list("Files selected:");

    // Refuse names that would be overwritten while they are still needed.
    AppendFilesResult result;
    // The references joined, counts and total are views into result, so filling them below fills
    // what is returned.
    std::vector<std::string>& joined = result.joined;
    for (const FileEntry& entry : options.entries) {
        if (!entry.ticked)
            continue;
        // Holds the ticked files only, in entry order; the reading loop relies on this order.
        joined.push_back(InDirectory(inputDirectory, TrimBlanks(entry.name)));
        if (SameFile(joined.back(), files.output))
            throw ElmkException("The output file cannot be one of the files to append: " + joined.back());
    }
    CheckNotJoined(options.groupNFile, "N", files, joined);
    CheckNotJoined(options.groupIDFile, "ID", files, joined);
    if (!options.groupNFile.empty() && !options.groupIDFile.empty() &&
        SameFile(options.groupNFile, options.groupIDFile))
        throw ElmkException("The group N and group ID files must be different files.");

    // Opened after the name checks, so a refused clash leaves an existing output file untouched.
    TextWriter out(PathFromName(files.output));
    out.setPlatform(run.platform);
    std::vector<int>& counts = result.counts;
    int& total = result.total;
    StackedMatrix stack;
    for (const FileEntry& entry : options.entries) {
        if (!entry.ticked)
            continue;
        run.list(" " + entry.name);
        const int fileNumber = static_cast<int>(counts.size()) + 1;
        // The number of counts so far is the index of the current file in joined, as both loops
        // skip the same unticked entries.
        const std::string& fileName = joined[counts.size()];
        int count = 0;
        {
            // The inner block ends the reader's life before the next input is opened.
            TextReader in(PathFromName(fileName));
            in.setPlatform(run.platform);
            if (lmk)
                count = CopyLmkLines(in, out);
            else
                count = StackQmxFile(in, fileName, fileNumber, run.format, stack);
        }
        if (count != 0)
            run.list("  " + Padded(count, 4) + " specimens.");
        // A count of 0 is stored too, although not listed: it keeps the index into joined right
        // and gives the file its row in the group N file.
        counts.push_back(count);
        total += count;
    }
    // The header states the total number of rows, which is known only now that every input has
    // been read.
    if (!lmk)
        WriteStackedMatrix(out, stack, total, run.format);
    out.close();

    // The group N file has one row per joined file, holding its specimen count: counts 3 and 2
    // give two rows, 3 and 2.
    if (!options.groupNFile.empty())
        WriteGroupFile(run, options.groupNFile, "N", files.output, static_cast<int>(counts.size()), counts);
    if (!options.groupIDFile.empty()) {
        std::vector<int> ids;
        // The ID file has one row per specimen, holding the number of its file from 1: counts 3
        // and 2 give 1, 1, 1, 2, 2. A file without specimens adds no row but still uses up its
        // number, so 3, 0, 2 gives 1, 1, 1, 3, 3.
        for (std::size_t j = 0; j < counts.size(); ++j)
            ids.insert(ids.end(), static_cast<std::size_t>(counts[j]), static_cast<int>(j + 1));
        WriteGroupFile(run, options.groupIDFile, "ID", files.output, total, ids);
    }

    run.list(std::to_string(counts.size()) + " files combined");
    if (!counts.empty() && counts.back() != 0)
        run.list("A total of " + std::to_string(total) + " specimens.");
    return result;
}

}  // namespace marlix::ops
