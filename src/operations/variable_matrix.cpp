// Build variable matrix: the specimens' variables as one row per specimen and
// one column per variable name, written as QMX, MATLAB or CSV text.

#include "formats/file_kind.h"
#include "formats/qmx_writer.h"
#include "formats/text_reader.h"
#include "formats/text_writer.h"
#include "model/lmkcomm.h"
#include "model/text_helpers.h"
#include "operations/batch_operations.h"
#include "operations/batch_support.h"
#include "model/file_names.h"

#include <fmt/format.h>

#include <optional>
#include <vector>

namespace marlix {
namespace {

constexpr std::string_view MissingValue = "999";

/// A label or value as one field of a QMX line, without blanks at its ends
/// (an ID read from a file ends with one), so the matrix reads back as written.
std::string qmxField(std::string_view text)
{
    return QmxField(TrimBlanks(text));
}

enum class MatrixForm { Qmx, Matlab, Csv };

}  // namespace

void BuildVariableMatrix(MarlixState& state)
{
    state.Listing("@H..... Build variables matrix");
    if (state.InputFileName == state.OutputFileName)
        throw ElmkException("Input and output files are the same.");
    // Any other extension would give a file no matrix reader accepts.
    MatrixForm form;
    switch (FileKindOf(state.OutputFileName)) {
    case FileKind::Qmx:
        form = MatrixForm::Qmx;
        break;
    case FileKind::Matlab:
        form = MatrixForm::Matlab;
        break;
    case FileKind::Csv:
        form = MatrixForm::Csv;
        break;
    default:
        throw ElmkException("Output file type must be .QMX, .M or .CSV");
    }

    state.Listing("Extract variables and save as a matrix in file: " + state.InputFileName);
    state.Listing("From directory: " + state.InputDirectory);

    batch::RunScope scope(state, false);
    TextReader reader = batch::OpenInput(state);
    std::optional<TextWriter> writer;
    try {
        writer.emplace(state.OutputFileName);
    } catch (const FileError&) {
        throw ElmkException("Error in creating output file: " + state.OutputFileName);
    }
    batch::ReadInputData(state, reader);

    const TdataList& input = *state.InputData;
    const int n = input.Count();
    const char separator = state.ListSeparator;
    std::vector<std::string> names;
    std::vector<std::string> upperNames;
    std::vector<std::string> fields;
    std::string name;
    std::string value;
    for (const TSpecimen& specimen : input.all()) {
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
                names.push_back(name);
                upperNames.push_back(std::move(upper));
            }
        }
    }
    const int m = static_cast<int>(names.size());
    if (m == 0)
        throw ElmkException("No variables - nothing to do!");

    // Rows of value texts; a variable a specimen lacks (or leaves empty) keeps
    // the missing-value code.
    std::vector<std::vector<std::string>> rows(static_cast<std::size_t>(n),
                                               std::vector<std::string>(names.size(), std::string(MissingValue)));
    std::vector<std::vector<bool>> given(static_cast<std::size_t>(n), std::vector<bool>(names.size(), false));
    for (int i = 0; i < n; ++i) {
        const TSpecimen& specimen = input[i];
        if (specimen.Variables().empty())
            continue;
        SplitFields(specimen.Variables(), separator, fields);
        for (const std::string& field : fields) {
            if (!SplitAtChar(field, '=', name, value))
                continue;
            const std::string upper = ToUpperAscii(name);
            for (std::size_t c = 0; c < upperNames.size(); ++c) {
                if (upperNames[c] == upper) {
                    auto row = static_cast<std::size_t>(i);
                    rows[row][c] = value.empty() ? std::string(MissingValue) : value;
                    given[row][c] = !value.empty();
                }
            }
        }
    }
    // The heading declares the code whenever any cell holds it for a missing value.
    bool missing = false;
    for (const auto& row : given)
        for (bool g : row)
            missing = missing || !g;

    TextWriter& out = *writer;
    switch (form) {
    case MatrixForm::Qmx:
        out.writeLine("\" variables from file: " + state.InputFileName);
        out.writeLine(missing ? fmt::format("1 {}B {}L 1 999", n, m) : fmt::format("1 {}B {}L 0", n, m));
        for (const std::string& nm : names) {
            out.write(qmxField(nm));
            out.put(' ');
        }
        out.endLine();
        break;
    case MatrixForm::Matlab:
        out.write("Variables=[");
        for (std::size_t c = 0; c < names.size(); ++c) {
            if (c > 0)
                out.put(',');
            out.write("'" + names[c] + "'");
        }
        out.writeLine("];");
        out.write(ExtractFileName(state.OutputFileName) + "=[");
        break;
    case MatrixForm::Csv:
        out.writeLine(fmt::format("1,{}L,{},", n, m) + (missing ? "1,999" : "0"));
        out.write("ID ");
        for (const std::string& nm : names) {
            out.put(',');
            out.write(nm);
        }
        out.endLine();
        break;
    }

    for (int i = 0; i < n; ++i) {
        const std::string& label = input[i].ID();
        const auto& row = rows[static_cast<std::size_t>(i)];
        switch (form) {
        case MatrixForm::Qmx:
            out.write(qmxField(label));
            out.put(' ');
            for (const std::string& v : row) {
                out.write(qmxField(v));
                out.put(' ');
            }
            out.endLine();
            break;
        case MatrixForm::Matlab:
            out.write(label);
            out.put(separator);
            for (const std::string& v : row) {
                out.write(v);
                out.put(' ');
            }
            if (i < n - 1)
                out.endLine();
            break;
        case MatrixForm::Csv:
            out.write(label);
            for (const std::string& v : row) {
                out.put(separator);
                out.write(v);
            }
            out.endLine();
            break;
        }
    }
    if (form == MatrixForm::Matlab)
        out.writeLine("];");
    out.close();

    state.InputData.reset();
    state.Listing("File written to: " + ExtractFileName(state.OutputFileName));
    state.Listing("in directory: " + state.OutputDirectory);
    platform().beep();
}

}  // namespace marlix
