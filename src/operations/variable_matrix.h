#pragma once
// Build variable matrix, in parts: the specimens' variables tabulated as one
// row per specimen and one column per variable name, and one writer per
// matrix form. The operation itself is declared in batch_operations.h.

#include <string>
#include <string_view>
#include <vector>

namespace marlix {

class TdataList;
class TextWriter;

namespace ops {

/// The text of a cell whose variable the specimen lacks or leaves empty.
constexpr std::string_view MissingValue = "999";

struct VariableTable {
    /// Every name found in "name=value" fields, with the spelling it first
    /// had, in order of first appearance; names meet in any case.
    std::vector<std::string> names;
    /// Each specimen's ID, as read.
    std::vector<std::string> labels;
    /// One row per specimen, one value text per name; MissingValue where
    /// the specimen has no value.
    std::vector<std::vector<std::string>> rows;
    /// Some cell holds MissingValue for a missing value.
    bool hasMissing = false;

    bool operator==(const VariableTable&) const = default;
};

/// Splits every specimen's variables at `separator` into "name=value"
/// fields (a field without '=' gives nothing) and tabulates them. A name
/// given twice in one specimen keeps its last value.
VariableTable TabulateVariables(const TdataList& list, char separator);

/// A QMX matrix with row and column labels, headed by the input's name.
void WriteVariablesQmx(TextWriter& out, const VariableTable& table, const std::string& inputFileName);
/// A MATLAB statement assigning the matrix to `matrixName` after a list of the names.
void WriteVariablesMatlab(TextWriter& out, const VariableTable& table, const std::string& matrixName,
                          char separator);
/// A CSV matrix: the shape, the names, then the rows.
void WriteVariablesCsv(TextWriter& out, const VariableTable& table, char separator);

}  // namespace ops
}  // namespace marlix
