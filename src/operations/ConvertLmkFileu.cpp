#include "operations/ConvertLmkFileu.h"

#include "formats/file_kind.h"
#include "formats/landmark_file.h"
#include "formats/lmk_file.h"
#include "formats/qmx_writer.h"
#include "formats/text_reader.h"
#include "formats/text_writer.h"
#include "model/lmkcomm.h"
#include "model/platform.h"
#include "operations/landmarkInput.h"
#include "shell/marlix_globals.h"

#include <filesystem>
#include <optional>
#include <system_error>

namespace marlix {

namespace {

struct ReleaseInputData {
    MarlixState& state;
    ~ReleaseInputData() { state.InputData.reset(); }
};

// Creates `name`, writes it through `write` and closes it; a write that
// fails leaves no empty or truncated file.
template <class Write>
void WriteOrRemove(const std::string& name, const Write& write)
{
    try {
        TextWriter file(name);
        write(file);
        file.close();
    } catch (...) {
        std::error_code ec;
        std::filesystem::remove(name, ec);
        throw;
    }
}

void ListConversion(MarlixState& state, const ConvertLmkFileOptions& options)
{
    state.Listing("Converting: " + state.InputFileName);
    state.Listing("To: " + state.OutputFileName);
    state.Listing(options.useScale ? "Scale factor will be applied" : "Scale factor will not be applied");
}

// LMK to LMK without holding the file: every specimen is written as soon as
// it has been read, so memory stays that of one specimen. Listing, messages
// and files are those of Open followed by Create: a refused input leaves no
// output file and no conversion lines. Only for an output that does not exist
// yet, so that a refused input never costs the user an existing file.
void StreamLmkToLmk(MarlixState& state, const ConvertLmkFileOptions& options)
{
    BusyCursorGuard busy;
    state.InputData.reset();
    state.Listing("@H..... Convert file type .....");
    const NumberFormat format = state.numberFormat();
    TextReader reader = OpenLandmarkInput(state.InputFileName);
    std::optional<TextWriter> file;
    enum { Reading, Creating, Writing } step = Reading;
    TdataList one;
    try {
        std::string why;
        const bool complete = ReadLmkFileEach(
            reader,
            [&](std::unique_ptr<TSpecimen> specimen) {
                if (!file) {
                    step = Creating;
                    file.emplace(state.OutputFileName);
                }
                step = Writing;
                one.Add(std::move(specimen));
                WriteLmkFile(*file, one, format);
                one.Clear();
                step = Reading;
            },
            format, &why);
        if (!complete)
            throw ElmkException("File \"" + state.InputFileName + "\" was not read:\n" + why);
        if (!file)
            throw ElmkException("File \"" + state.InputFileName + "\" was not read:\nit holds no specimens");
        step = Writing;
        file->close();
    } catch (...) {
        // A failed read or write leaves no output file; a failed write comes
        // after the conversion lines, as when the whole file was read first.
        file.reset();
        std::error_code ec;
        std::filesystem::remove(state.OutputFileName, ec);
        if (step != Reading)
            ListConversion(state, options);
        if (step == Writing)
            state.Listing("Convert to .lmk file format.");
        throw;
    }
    ListConversion(state, options);
    state.Listing("Convert to .lmk file format.");
    state.Listing("File saved.");
}

// LMK to QMX without holding the specimens: each one leaves only its row
// label and packed coordinates behind (about a third of the memory). The
// header needs the number of rows, so the file is written once the whole
// input has been read; listing, messages and files are those of Open
// followed by Create.
void StreamLmkToQmx(MarlixState& state, const ConvertLmkFileOptions& options)
{
    BusyCursorGuard busy;
    state.InputData.reset();
    state.Listing("@H..... Convert file type .....");
    const NumberFormat format = state.numberFormat();
    QmxMatrixCollector rows(options.useScale);
    {
        TextReader reader = OpenLandmarkInput(state.InputFileName);
        std::string why;
        const bool complete = ReadLmkFileEach(
            reader,
            [&](std::unique_ptr<TSpecimen> specimen) {
                if (!options.labelsFromID && !specimen->ImageFn().empty())
                    specimen->setID(specimen->ImageFn());
                rows.Add(*specimen);
            },
            format, &why);
        if (!complete)
            throw ElmkException("File \"" + state.InputFileName + "\" was not read:\n" + why);
        if (rows.Count() == 0)
            throw ElmkException("File \"" + state.InputFileName + "\" was not read:\nit holds no specimens");
    }
    ListConversion(state, options);
    try {
        rows.Check();
    } catch (const ElmkException&) {
        // Refused before the output is created, so an existing file survives.
        state.Listing("Convert to .QMX file format.");
        throw;
    }
    WriteOrRemove(state.OutputFileName, [&](TextWriter& file) {
        state.Listing("Convert to .QMX file format.");
        rows.Write(file, format);
    });
    state.Listing("File saved.");
}

}  // namespace

void CheckConvertOutputExtension(std::string_view outputExtension)
{
    if (FileKindOf(outputExtension) == FileKind::Other)
        throw ElmkException("Output file type must be .LMK, .QMX, .M or .CSV");
}

ConvertLmkFileInfo OpenConvertLmkFile(MarlixState& state)
{
    BusyCursorGuard busy;
    state.InputData.reset();
    state.Listing("@H..... Convert file type .....");
    const bool isLmk = FileKindOf(state.InputExtension) == FileKind::Lmk;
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
    CheckConvertOutputExtension(state.OutputExtension);
    const FileKind kind = FileKindOf(state.OutputExtension);
    BusyCursorGuard busy;
    ListConversion(state, options);

    // The "QMX files" options exist only for QMX input; "One landmark/line"
    // only together with "Separate matrices".
    const bool qmxOptions = FileKindOf(state.InputExtension) != FileKind::Lmk;
    const bool separate = qmxOptions && options.separateMatrices;
    const bool onePerLine = separate && options.onePerLine;
    TdataList& data = *state.InputData;
    const NumberFormat format = state.numberFormat();

    if (kind == FileKind::Matlab) {
        state.Listing("Convert to MATLAB .M file format.");
    } else if (kind == FileKind::Qmx) {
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
    } else if (kind == FileKind::Lmk) {
        state.Listing("Convert to .lmk file format.");
    } else {
        state.Listing("Convert to .CSV file format.");
    }
    // The exporters' refusals before the output is created: a refused
    // conversion leaves an existing file as it was, whatever its kind.
    if (kind != FileKind::Lmk)
        CheckExportable(data, kind == FileKind::Qmx);

    WriteOrRemove(state.OutputFileName, [&](TextWriter& file) {
        if (kind == FileKind::Matlab)
            WriteMatlabLandmarks(file, data, options.useScale);
        else if (kind == FileKind::Qmx)
            WriteQmxLandmarks(file, data, format, options.useScale, separate, onePerLine);
        else if (kind == FileKind::Lmk)
            WriteLmkFile(file, data, format);
        else
            WriteCsvLandmarks(file, data, format, options.useScale, options.labelsFromID);
    });
    state.Listing("File saved.");
}

void ConvertLmkFile(MarlixState& state, const ConvertLmkFileOptions& options)
{
    ReleaseInputData release{state};
    CheckConvertOutputExtension(state.OutputExtension);
    std::error_code ec;
    if (IsLmkFileName(state.InputFileName) && FileKindOf(state.OutputExtension) == FileKind::Lmk &&
        !std::filesystem::exists(state.OutputFileName, ec) && !ec) {
        StreamLmkToLmk(state, options);
        return;
    }
    // LMK input offers no separate matrices: always the one-matrix form.
    if (IsLmkFileName(state.InputFileName) && FileKindOf(state.OutputExtension) == FileKind::Qmx) {
        StreamLmkToQmx(state, options);
        return;
    }
    OpenConvertLmkFile(state);
    CreateConvertLmkFile(state, options);
}

}  // namespace marlix
