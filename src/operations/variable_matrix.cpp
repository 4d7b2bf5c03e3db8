// Build variable matrix: the specimens' variables as one row per specimen and
// one column per variable name, written as QMX, MATLAB or CSV text.

#include "operations/variable_matrix.h"

#include "formats/file_kind.h"
#include "formats/label_fields.h"
#include "formats/qmx_writer.h"
#include "formats/text_reader.h"
#include "formats/text_writer.h"
#include "model/file_paths.h"
#include "model/lmkcomm.h"
#include "model/text_helpers.h"
#include "operations/batch_operations.h"
#include "operations/batch_support.h"
#include "model/file_names.h"

#include <fmt/format.h>

#include <optional>

namespace marlix::ops {
namespace {

/// A label or value as one field of a QMX line, without blanks at its ends
/// (an ID read from a file ends with one), so the matrix reads back as written.
std::string qmxField(std::string_view text)
{
    return QmxField(TrimBlanks(text));
}

/// True for a text MATLAB reads as one number: [+-]digits[.digits][e[+-]digits],
/// blanks around it allowed.
bool isMatlabNumber(std::string_view text)
{
    const std::string_view t = TrimBlanks(text);
    std::size_t i = 0;
    const auto digits = [&] {
        const std::size_t start = i;
        while (i < t.size() && t[i] >= '0' && t[i] <= '9')
            ++i;
        return i - start;
    };
    if (i < t.size() && (t[i] == '+' || t[i] == '-'))
        ++i;
    std::size_t mantissa = digits();
    if (i < t.size() && t[i] == '.') {
        ++i;
        mantissa += digits();
    }
    if (mantissa == 0)
        return false;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        if (i < t.size() && (t[i] == '+' || t[i] == '-'))
            ++i;
        if (digits() == 0)
            return false;
    }
    return i == t.size();
}

}  // namespace

VariableTable TabulateVariables(const TdataList& list, char separator)
{
    VariableTable table;
    std::vector<std::string> upperNames;
    std::vector<std::string> fields;
    std::string name;
    std::string value;
    for (const TSpecimen& specimen : list.all()) {
        if (specimen.Variables().empty())
            continue;
        SplitFields(specimen.Variables(), separator, fields);
        for (const std::string& field : fields) {
            if (!SplitAtChar(field, '=', name, value))
                continue;
            std::string upper = ToUpperAscii(name);
            bool known = false;
            for (const std::string& u : upperNames)
                known = known || u == upper;
            if (!known) {
                table.names.push_back(name);
                upperNames.push_back(std::move(upper));
            }
        }
    }

    // A variable a specimen lacks (or leaves empty) keeps the missing-value code.
    const std::size_t n = static_cast<std::size_t>(list.Count());
    table.rows.assign(n, std::vector<std::string>(table.names.size(), std::string(MissingValue)));
    std::vector<std::vector<bool>> given(n, std::vector<bool>(table.names.size(), false));
    for (std::size_t row = 0; row < n; ++row) {
        const TSpecimen& specimen = list[static_cast<int>(row)];
        table.labels.push_back(specimen.ID());
        if (specimen.Variables().empty())
            continue;
        SplitFields(specimen.Variables(), separator, fields);
        for (const std::string& field : fields) {
            if (!SplitAtChar(field, '=', name, value))
                continue;
            const std::string upper = ToUpperAscii(name);
            for (std::size_t c = 0; c < upperNames.size(); ++c) {
                if (upperNames[c] == upper) {
                    table.rows[row][c] = value.empty() ? std::string(MissingValue) : value;
                    given[row][c] = !value.empty();
                }
            }
        }
    }
    for (const auto& row : given)
        for (bool g : row)
            table.hasMissing = table.hasMissing || !g;
    return table;
}

void WriteVariablesQmx(TextWriter& out, const VariableTable& table, const std::string& inputFileName)
{
    const std::size_t n = table.rows.size();
    const std::size_t m = table.names.size();
    out.writeLine("\" variables from file: " + inputFileName);
    // The heading declares the code whenever any cell holds it for a missing value.
    out.writeLine(table.hasMissing ? fmt::format("1 {}B {}L 1 999", n, m) : fmt::format("1 {}B {}L 0", n, m));
    for (const std::string& name : table.names) {
        out.write(qmxField(name));
        out.put(' ');
    }
    out.endLine();
    for (std::size_t i = 0; i < n; ++i) {
        out.write(qmxField(table.labels[i]));
        out.put(' ');
        for (const std::string& v : table.rows[i]) {
            out.write(qmxField(v));
            out.put(' ');
        }
        out.endLine();
    }
}

void WriteVariablesMatlab(TextWriter& out, const VariableTable& table, const std::string& matrixName,
                          char separator)
{
    out.write("Variables=[");
    for (std::size_t c = 0; c < table.names.size(); ++c) {
        if (c > 0)
            out.put(',');
        out.write(MatlabString(table.names[c]));
    }
    out.writeLine("];");
    // A matrix of numbers stays one; a label or value that is no number
    // makes it a cell array, in which such texts stand as char literals.
    bool numbers = true;
    for (std::size_t i = 0; i < table.rows.size() && numbers; ++i) {
        numbers = isMatlabNumber(table.labels[i]);
        for (const std::string& v : table.rows[i])
            numbers = numbers && isMatlabNumber(v);
    }
    const auto element = [numbers](const std::string& text) {
        return numbers || isMatlabNumber(text) ? text : MatlabString(text);
    };
    out.write(matrixName + (numbers ? "=[" : "={"));
    const std::size_t n = table.rows.size();
    for (std::size_t i = 0; i < n; ++i) {
        out.write(element(table.labels[i]));
        out.put(separator);
        for (const std::string& v : table.rows[i]) {
            out.write(element(v));
            out.put(' ');
        }
        if (i + 1 < n)
            out.endLine();
    }
    out.writeLine(numbers ? "];" : "};");
}

void WriteVariablesCsv(TextWriter& out, const VariableTable& table, char separator)
{
    out.writeLine(fmt::format("1,{}L,{},", table.rows.size(), table.names.size()) +
                  (table.hasMissing ? "1,999" : "0"));
    // The names' line is parted by commas whatever the list separator.
    out.write("ID ");
    for (const std::string& name : table.names) {
        out.put(',');
        out.write(CsvField(name, ','));
    }
    out.endLine();
    for (std::size_t i = 0; i < table.rows.size(); ++i) {
        out.write(CsvField(table.labels[i], separator));
        for (const std::string& v : table.rows[i]) {
            out.put(separator);
            out.write(CsvField(v, separator));
        }
        out.endLine();
    }
}

void BuildVariableMatrix(const RunContext& run, const RunFiles& files)
{
    run.list("@H..... Build variables matrix");
    if (SameFile(files.input, files.output))
        throw ElmkException("Input and output files are the same.");
    // Any other extension would give a file no matrix reader accepts.
    const FileKind form = FileKindOf(files.output);
    if (form != FileKind::Qmx && form != FileKind::Matlab && form != FileKind::Csv)
        throw ElmkException("Output file type must be .QMX, .M or .CSV");

    run.list("Extract variables and save as a matrix in file: " + files.input);
    run.list("From directory: " + files.inputDirectory);

    batch::RunScope scope(run, false);
    TextReader reader = batch::OpenInput(run, files);
    // The output is created before the input is read, and stays (empty) when
    // the input holds no variables.
    std::optional<TextWriter> writer;
    try {
        writer.emplace(PathFromName(files.output));
    } catch (const FileError&) {
        throw ElmkException("Error in creating output file: " + files.output);
    }
    writer->setPlatform(run.platform);
    const std::unique_ptr<TdataList> data = batch::ReadInputData(run, files, reader);

    const char separator = run.format.listSeparator;
    const VariableTable table = TabulateVariables(*data, separator);
    if (table.names.empty()) {
        // Nothing to do leaves an empty output on purpose.
        writer->close();
        throw ElmkException("No variables - nothing to do!");
    }

    switch (form) {
    case FileKind::Matlab: WriteVariablesMatlab(*writer, table, ExtractFileName(files.output), separator); break;
    case FileKind::Csv: WriteVariablesCsv(*writer, table, separator); break;
    default: WriteVariablesQmx(*writer, table, files.input); break;
    }
    writer->close();

    run.list("File written to: " + ExtractFileName(files.output));
    run.list("in directory: " + files.outputDirectory);
    run.platform.beep();
}

}  // namespace marlix::ops
