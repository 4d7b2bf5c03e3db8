#pragma once
// Convert LMK/QMX file: landmark data read from an LMK or QMX file and
// written as LMK, QMX, MATLAB or CSV, chosen by the output's extension.

#include "model/run_context.h"

#include <memory>
#include <string_view>

namespace marlix {
class TdataList;
}

namespace marlix::ops {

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

/// Opening the dialog: lists the heading and reads `files.input` (LMK reader
/// for ".LMK", QMX otherwise). A read error passes on.
std::unique_ptr<TdataList> OpenConvertLmkFile(const RunContext& run, const RunFiles& files);

/// What the dialog shows of the specimens read from an input with
/// `inputExtension`.
ConvertLmkFileInfo DescribeConvertInput(const TdataList& data, std::string_view inputExtension);

/// Create: writes `data` to `files.output` and lists "File saved." only
/// after a complete, closed file. QMX output with image-name labels sets
/// the IDs of `data` from the image names, so the data is used once. A
/// refusal (specimens that differ in landmarks or dimensions, ...) comes
/// before the output is created and leaves an existing file as it was; a
/// failed write leaves no output file behind.
void CreateConvertLmkFile(const RunContext& run, const RunFiles& files, TdataList& data,
                          const ConvertLmkFileOptions& options);

/// The whole operation: the output extension is checked before the input
/// is read.
void RunConvertLmkFile(const RunContext& run, const RunFiles& files, const ConvertLmkFileOptions& options);

}  // namespace marlix::ops
