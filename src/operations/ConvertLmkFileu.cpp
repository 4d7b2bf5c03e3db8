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
#include "model/file_paths.h"

#include <optional>

namespace marlix::ops {

namespace {

// Writes `name` through `write`; a write that fails leaves the file as it
// was (the writer replaces it only once complete).
template <class Write>
void WriteWhole(const RunContext& run, const std::string& name, const Write& write)
{
    TextWriter file(PathFromName(name));
    file.setPlatform(run.platform);
    write(file);
    file.close();
}

void ListConversion(const RunContext& run, const RunFiles& files, const ConvertLmkFileOptions& options)
{
    run.list("Converting: " + files.input);
    run.list("To: " + files.output);
    run.list(options.useScale ? "Scale factor will be applied" : "Scale factor will not be applied");
}

// LMK to LMK without holding the file: every specimen is written as soon as
// it has been read, so memory stays that of one specimen. Listing, messages
// and files are those of Open followed by Create: a refused input leaves the
// output as it was (the writer replaces it only once complete) and lists no
// conversion lines.
void StreamLmkToLmk(const RunContext& run, const RunFiles& files, const ConvertLmkFileOptions& options)
{
    BusyCursorGuard busy(run.platform);
    run.list("@H..... Convert file type .....");
    const NumberFormat format = run.format;
    TextReader reader = OpenLandmarkInput(PathFromName(files.input), run.platform);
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
                    file.emplace(PathFromName(files.output));
                    file->setPlatform(run.platform);
                }
                step = Writing;
                one.Add(std::move(specimen));
                WriteLmkFile(*file, one, format);
                one.Clear();
                step = Reading;
            },
            format, &why);
        if (!complete)
            throw ElmkException("File \"" + files.input + "\" was not read:\n" + why);
        if (!file)
            throw ElmkException("File \"" + files.input + "\" was not read:\nit holds no specimens");
        step = Writing;
        file->close();
    } catch (...) {
        // A failed read or write leaves the output as it was; a failed write
        // comes after the conversion lines, as when the whole file was read first.
        file.reset();
        if (step != Reading)
            ListConversion(run, files, options);
        if (step == Writing)
            run.list("Convert to .lmk file format.");
        throw;
    }
    ListConversion(run, files, options);
    run.list("Convert to .lmk file format.");
    run.list("File saved.");
}

// LMK to QMX without holding the specimens: each one leaves only its row
// label and packed coordinates behind (about a third of the memory). The
// header needs the number of rows, so the file is written once the whole
// input has been read; listing, messages and files are those of Open
// followed by Create.
void StreamLmkToQmx(const RunContext& run, const RunFiles& files, const ConvertLmkFileOptions& options)
{
    BusyCursorGuard busy(run.platform);
    run.list("@H..... Convert file type .....");
    const NumberFormat format = run.format;
    QmxMatrixCollector rows(options.useScale);
    {
        TextReader reader = OpenLandmarkInput(PathFromName(files.input), run.platform);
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
            throw ElmkException("File \"" + files.input + "\" was not read:\n" + why);
        if (rows.Count() == 0)
            throw ElmkException("File \"" + files.input + "\" was not read:\nit holds no specimens");
    }
    ListConversion(run, files, options);
    try {
        rows.Check();
    } catch (const ElmkException&) {
        // Refused before the output is created, so an existing file survives.
        run.list("Convert to .QMX file format.");
        throw;
    }
    WriteWhole(run, files.output, [&](TextWriter& file) {
        run.list("Convert to .QMX file format.");
        rows.Write(file, format);
    });
    run.list("File saved.");
}

}  // namespace

void CheckConvertOutputExtension(std::string_view outputExtension)
{
    if (FileKindOf(outputExtension) == FileKind::Other)
        throw ElmkException("Output file type must be .LMK, .QMX, .M or .CSV");
}

std::unique_ptr<TdataList> OpenConvertLmkFile(const RunContext& run, const RunFiles& files)
{
    BusyCursorGuard busy(run.platform);
    run.list("@H..... Convert file type .....");
    return ReadLandmarkInput(run, files.input);
}

ConvertLmkFileInfo DescribeConvertInput(const TdataList& data, std::string_view inputExtension)
{
    const bool isLmk = FileKindOf(inputExtension) == FileKind::Lmk;
    ConvertLmkFileInfo info;
    info.nSpecimens = data.Count();
    info.qmxOptionsEnabled = !isLmk;
    if (!data.empty()) {
        // The LMK reader returns the first specimen, the QMX reader the last.
        const TSpecimen& returned = isLmk ? data.Items(0) : data.Items(data.Count() - 1);
        info.nLM = returned.nLM();
        info.nDims = returned.nDims();
    }
    return info;
}

void CreateConvertLmkFile(const RunContext& run, const RunFiles& files, TdataList& data,
                          const ConvertLmkFileOptions& options)
{
    CheckConvertOutputExtension(files.outputExtension);
    const FileKind kind = FileKindOf(files.outputExtension);
    BusyCursorGuard busy(run.platform);
    ListConversion(run, files, options);

    // The "QMX files" options exist only for QMX input; "One landmark/line"
    // only together with "Separate matrices".
    const bool qmxOptions = FileKindOf(files.inputExtension) != FileKind::Lmk;
    const bool separate = qmxOptions && options.separateMatrices;
    const bool onePerLine = separate && options.onePerLine;
    const NumberFormat format = run.format;

    if (kind == FileKind::Matlab) {
        run.list("Convert to MATLAB .M file format.");
    } else if (kind == FileKind::Qmx) {
        run.list("Convert to .QMX file format.");
        if (!options.labelsFromID) {
            int n = 0;
            for (TSpecimen& s : data.all()) {
                if (!s.ImageFn().empty())
                    s.setID(s.ImageFn());
                if (++n % 20 == 0)
                    run.platform.processEvents();
            }
        }
    } else if (kind == FileKind::Lmk) {
        run.list("Convert to .lmk file format.");
    } else {
        run.list("Convert to .CSV file format.");
    }
    // The exporters' refusals before the output is created: a refused
    // conversion leaves an existing file as it was, whatever its kind.
    if (kind != FileKind::Lmk)
        CheckExportable(data, kind == FileKind::Qmx);

    WriteWhole(run, files.output, [&](TextWriter& file) {
        if (kind == FileKind::Matlab)
            WriteMatlabLandmarks(file, data, options.useScale);
        else if (kind == FileKind::Qmx)
            WriteQmxLandmarks(file, data, format, options.useScale, separate, onePerLine);
        else if (kind == FileKind::Lmk)
            WriteLmkFile(file, data, format);
        else
            WriteCsvLandmarks(file, data, format, options.useScale, options.labelsFromID);
    });
    run.list("File saved.");
}

void RunConvertLmkFile(const RunContext& run, const RunFiles& files, const ConvertLmkFileOptions& options)
{
    CheckConvertOutputExtension(files.outputExtension);
    if (IsLmkFileName(files.input) && FileKindOf(files.outputExtension) == FileKind::Lmk) {
        StreamLmkToLmk(run, files, options);
        return;
    }
    // LMK input offers no separate matrices: always the one-matrix form.
    if (IsLmkFileName(PathFromName(files.input)) && FileKindOf(files.outputExtension) == FileKind::Qmx) {
        StreamLmkToQmx(run, files, options);
        return;
    }
    const std::unique_ptr<TdataList> data = OpenConvertLmkFile(run, files);
    CreateConvertLmkFile(run, files, *data, options);
}

}  // namespace marlix::ops
