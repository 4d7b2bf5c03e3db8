#pragma once
// Convert LMK/QMX file: landmark data read from an LMK or QMX file and
// written as LMK, QMX, MATLAB or CSV, chosen by the output's extension.

#include <string_view>

namespace marlix {

struct MarlixState;

/// What the convert dialog collects.
struct ConvertLmkFileOptions {
    bool useScale = false;          // "Use scale factor"
    bool labelsFromID = false;      // "QMX & CSV labels": false = "Image name", true = "ID field"
    bool separateMatrices = false;  // QMX output of QMX input only
    bool onePerLine = false;        // only with separateMatrices

    bool operator==(const ConvertLmkFileOptions&) const = default;
};

/// What the dialog shows after reading its input.
struct ConvertLmkFileInfo {
    int nSpecimens = 0;
    int nLM = 0;                      // of the reader's returned specimen
    int nDims = 2;
    bool qmxOptionsEnabled = false;   // "QMX files" options: only for QMX input
};

/// Refuses an output extension (upper case, with its dot) other than .LMK,
/// .QMX, .M and .CSV with ElmkException.
void CheckConvertOutputExtension(std::string_view outputExtension);

/// Opening the dialog: lists the heading and reads `InputFileName` into
/// `InputData` (LMK reader for ".LMK", QMX otherwise). On a read error
/// `InputData` stays null and the error passes on.
ConvertLmkFileInfo OpenConvertLmkFile(MarlixState& state);

/// Create: writes `InputData` to `OutputFileName`, lists "File saved." only
/// after a complete, closed file, and releases `InputData`. Does nothing
/// without `InputData`. A refusal (specimens that differ in landmarks or
/// dimensions, ...) comes before the output is created and leaves an
/// existing file as it was; a failed write leaves no output file behind.
void CreateConvertLmkFile(MarlixState& state, const ConvertLmkFileOptions& options);

/// The whole operation: the output extension is checked before the input
/// is read; `InputData` is null again afterwards, whatever happened.
void ConvertLmkFile(MarlixState& state, const ConvertLmkFileOptions& options);

}  // namespace marlix
