#include "operations/ConvertLmkFileu.h"

#include "formats/lmk_file.h"
#include "formats/qmx_writer.h"
#include "formats/text_writer.h"
#include "model/lmkcomm.h"
#include "model/platform.h"
#include "operations/landmarkInput.h"
#include "shell/marlix_globals.h"

#include <filesystem>
#include <system_error>

namespace marlix {

namespace {

struct ReleaseInputData {
    MarlixState& state;
    ~ReleaseInputData() { state.InputData.reset(); }
};

}  // namespace

void CheckConvertOutputExtension(std::string_view outputExtension)
{
    if (outputExtension != ".LMK" && outputExtension != ".QMX" && outputExtension != ".M" &&
        outputExtension != ".CSV")
        throw ElmkException("Output file type must be .LMK, .QMX, .M or .CSV");
}

ConvertLmkFileInfo OpenConvertLmkFile(MarlixState& state)
{
    BusyCursorGuard busy;
    state.InputData.reset();
    state.Listing("@H..... Convert file type .....");
    const bool isLmk = state.InputExtension == ".LMK";
    std::unique_ptr<TdataList> data = ReadLandmarkInput(state);
    ConvertLmkFileInfo info;
    info.nSpecimens = data->Count();
    info.qmxOptionsEnabled = !isLmk;
    if (!data->empty()) {
        // The LMK reader returns the first specimen, the QMX reader the last.
        const TSpecimen& returned = isLmk ? data->Items(0) : data->Items(data->Count() - 1);
        info.nLM = returned.nLM();
        info.nDims = returned.nDims();
    }
    state.InputData = std::move(data);
    return info;
}

void CreateConvertLmkFile(MarlixState& state, const ConvertLmkFileOptions& options)
{
    if (!state.InputData)
        return;
    ReleaseInputData release{state};
    const std::string ext = state.OutputExtension;
    CheckConvertOutputExtension(ext);
    BusyCursorGuard busy;
    state.Listing("Converting: " + state.InputFileName);
    state.Listing("To: " + state.OutputFileName);
    state.Listing(options.useScale ? "Scale factor will be applied" : "Scale factor will not be applied");

    // The "QMX files" options exist only for QMX input; "One landmark/line"
    // only together with "Separate matrices".
    const bool qmxOptions = state.InputExtension != ".LMK";
    const bool separate = qmxOptions && options.separateMatrices;
    const bool onePerLine = separate && options.onePerLine;
    TdataList& data = *state.InputData;
    const NumberFormat format = state.numberFormat();

    try {
        TextWriter file(state.OutputFileName);
        if (ext == ".M") {
            state.Listing("Convert to MATLAB .M file format.");
            WriteMatlabLandmarks(file, data, options.useScale);
        } else if (ext == ".QMX") {
            state.Listing("Convert to .QMX file format.");
            if (!options.labelsFromID) {
                int n = 0;
                for (TSpecimen& s : data.all()) {
                    if (!s.ImageFn().empty())
                        s.setID(s.ImageFn());
                    if (++n % 20 == 0)
                        ProcessEvents();
                }
            }
            WriteQmxLandmarks(file, data, format, options.useScale, separate, onePerLine);
        } else if (ext == ".LMK") {
            state.Listing("Convert to .lmk file format.");
            WriteLmkFile(file, data, format);
        } else {
            state.Listing("Convert to .CSV file format.");
            WriteCsvLandmarks(file, data, format, options.useScale, options.labelsFromID);
        }
        file.close();
    } catch (...) {
        // A refused or failed conversion leaves no empty or truncated file.
        std::error_code ec;
        std::filesystem::remove(state.OutputFileName, ec);
        throw;
    }
    state.Listing("File saved.");
}

void ConvertLmkFile(MarlixState& state, const ConvertLmkFileOptions& options)
{
    ReleaseInputData release{state};
    CheckConvertOutputExtension(state.OutputExtension);
    OpenConvertLmkFile(state);
    CreateConvertLmkFile(state, options);
}

}  // namespace marlix
