#include "operations/ConvertLmkFileu.h"

#include "formats/file_kind.h"
#include "formats/landmark_file.h"
#include "formats/lmk_file.h"
#include "formats/qmx_reader.h"
#include "formats/qmx_writer.h"
#include "formats/spool.h"
#include "formats/text_reader.h"
#include "formats/text_writer.h"
#include "model/lmkcomm.h"
#include "model/platform.h"
#include "operations/batch_support.h"
#include "operations/specimen_pipeline.h"
#include "operations/landmarkInput.h"
#include "model/file_paths.h"

#include <array>
#include <filesystem>
#include <functional>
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

const char* ConversionLine(FileKind kind)
{
    switch (kind) {
    case FileKind::Matlab:
        return "Convert to MATLAB .M file format.";
    case FileKind::Qmx:
        return "Convert to .QMX file format.";
    case FileKind::Lmk:
        return "Convert to .lmk file format.";
    default:
        return "Convert to .CSV file format.";
    }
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
            run.list(ConversionLine(FileKind::Lmk));
        throw;
    }
    ListConversion(run, files, options);
    run.list(ConversionLine(FileKind::Lmk));
    run.list("File saved.");
}

LandmarkExport::Form ExportForm(FileKind kind)
{
    return kind == FileKind::Qmx      ? LandmarkExport::Form::Qmx
           : kind == FileKind::Matlab ? LandmarkExport::Form::Matlab
                                      : LandmarkExport::Form::Csv;
}

// The label of a specimen's row: QMX labels are the image names unless the
// IDs are asked for.
const std::string& ExportLabel(const TSpecimen& s, LandmarkExport::Form form, const ConvertLmkFileOptions& options)
{
    return form == LandmarkExport::Form::Qmx && !options.labelsFromID && !s.ImageFn().empty() ? s.ImageFn() : s.ID();
}

using batch::SpecimenTaker;

// Writes the export of `count` specimens of `nLM` landmarks in `d`
// dimensions, checked before: the row labels, where the form has them, from
// `labels` (which hands each to its argument), then the rows of the
// specimens `values` hands over, made on a second thread while they are read.
void WriteExport(const RunContext& run, const RunFiles& files, const ConvertLmkFileOptions& options,
                 LandmarkExport::Form form, std::size_t count, int nLM, int d,
                 const std::function<void(const std::function<void(const std::string&)>&)>& labels,
                 const std::function<void(const SpecimenTaker&)>& values)
{
    WriteWhole(run, files.output, [&](TextWriter& file) {
        LandmarkExport out(file, form, run.format, options.useScale, options.labelsFromID, count, nLM, d);
        if (out.TakesLabels())
            labels([&](const std::string& label) { out.Label(label); });
        out.EndLabels();
        batch::PipelinedTextOutput rows(
            [&out](TextWriter& text, TdataList& specimens, std::size_t first) {
                for (const TSpecimen& s : specimens.all())
                    out.WriteRow(text, s, first++);
            },
            [&file](std::string_view text) { file.write(text); });
        values([&](std::unique_ptr<TSpecimen> s) {
            // A file changed since the first pass would not fit the header.
            if (s->nLM() != nLM || s->nDims() != d)
                batch::ThrowInputChanged(files);
            rows.write(std::move(s));
        });
        rows.finish();
        out.Finish();
    });
    run.list("File saved.");
}

// The exporters' checks of the specimens, as CheckExportable makes them on
// the whole list: the shape of the first specimen, and the refusal the first
// one of another shape gives.
struct ExportShape {
    std::size_t count = 0;
    int nLM = 0;
    int d = 2;
    std::string error;

    void take(const TSpecimen& s)
    {
        if (count++ == 0) {
            nLM = s.nLM();
            d = s.nDims();
        } else if (error.empty()) {
            error = errorFor(s.nLM(), s.nDims());
        }
    }
    /// Adds the specimens `later` saw, which follow these in the file.
    void append(const ExportShape& later)
    {
        if (later.count == 0)
            return;
        if (count == 0) {
            *this = later;
            return;
        }
        if (error.empty())
            error = errorFor(later.nLM, later.d);
        if (error.empty())
            error = later.error;
        count += later.count;
    }

private:
    std::string errorFor(int otherLM, int otherD) const
    {
        if (otherLM != nLM)
            return "All specimens must have\nsame number of landmarks.";
        if (otherD != d)
            return "All specimens must have\nsame number of dimensions.";
        return {};
    }
};

// LMK to QMX, CSV or MATLAB without holding the file. The headers need the
// number of rows, and the QMX and MATLAB row labels come before every value:
// a first pass counts and checks the specimens (a refused input leaves the
// output as it was; a large input is read in two parts at once) and keeps
// the labels, where the form has them, in a spool (without a place for one,
// a second pass writes them), and a last one writes the values. Listing,
// messages and files are those of Open followed by Create.
void StreamLmkToExport(const RunContext& run, const RunFiles& files, const ConvertLmkFileOptions& options,
                       FileKind kind)
{
    BusyCursorGuard busy(run.platform);
    run.list("@H..... Convert file type .....");
    const LandmarkExport::Form form = ExportForm(kind);
    const bool takesLabels = form != LandmarkExport::Form::Csv;
    // The labels are kept from the first pass when there is a place for them:
    // a spool for each of the two parts a large input is read in at once.
    Spool labels;
    Spool laterLabels;
    const bool spooled = takesLabels && labels.usable() && laterLabels.usable();
    const int passes = takesLabels && !spooled ? 3 : 2;
    std::array<ExportShape, 2> parts;
    SpecimenSinksInTwo sinks;
    sinks.first = [&](std::unique_ptr<TSpecimen> s) {
        if (spooled)
            labels.put(ExportLabel(*s, form, options));
        parts[0].take(*s);
    };
    // The later part numbers its specimens from 0: a numbered ID is spooled
    // as a mark and numbered again when replayed.
    sinks.second = [&](std::unique_ptr<TSpecimen> s) {
        if (spooled) {
            const std::string& label = ExportLabel(*s, form, options);
            if (&label == &s->ID() && HasNumberedID(*s, parts[1].count))
                laterLabels.put("#");
            else
                laterLabels.put("=" + label);
        }
        parts[1].take(*s);
    };
    // The later spool's labels are then not replayed.
    sinks.dropSecond = [&] { parts[1] = {}; };
    batch::ReadSpecimensPassInTwo(run, files, 0, passes, sinks);
    const std::size_t earlier = parts[0].count;
    const std::size_t later = parts[1].count;
    parts[0].append(parts[1]);
    const std::size_t count = parts[0].count;
    const int nLM = parts[0].nLM;
    const int d = parts[0].d;
    const std::string& shapeError = parts[0].error;
    if (count == 0)
        throw ElmkException("File \"" + files.input + "\" was not read:\nit holds no specimens");
    ListConversion(run, files, options);
    run.list(ConversionLine(kind));
    if (!shapeError.empty())
        throw ElmkException(shapeError);
    if (form == LandmarkExport::Form::Qmx && nLM == 0)
        throw ElmkException("Specimens without landmarks cannot be written to a QMX file.");

    const auto readAgain = [&](int pass, const SpecimenTaker& take) {
        batch::ReadAgainPass(run, files, pass, passes, count,
                             [&](std::size_t, std::unique_ptr<TSpecimen> s) { take(std::move(s)); });
    };
    WriteExport(
        run, files, options, form, count, nLM, d,
        [&](const std::function<void(const std::string&)>& label) {
            if (spooled) {
                labels.replayTexts(earlier, label);
                std::size_t number = earlier;
                laterLabels.replayTexts(later, [&](const std::string& text) {
                    label(text == "#" ? std::to_string(number) : text.substr(1));
                    ++number;
                });
                return;
            }
            readAgain(1, [&](std::unique_ptr<TSpecimen> s) { label(ExportLabel(*s, form, options)); });
        },
        [&](const SpecimenTaker& take) { readAgain(passes - 1, take); });
}

// QMX to LMK holding one row at a time, in one reading: each row's specimen
// is written as soon as the row is read, to the output's replacement file,
// which a refused matrix leaves unused. The conversion is listed once the
// whole matrix checked out, and an output that could not be made or
// written is reported only then (batch::HeldErrorLmkOutput): listing,
// messages and file are those of Open followed by Create.
void StreamQmxToLmk(const RunContext& run, const RunFiles& files, const ConvertLmkFileOptions& options)
{
    BusyCursorGuard busy(run.platform);
    run.list("@H..... Convert file type .....");
    batch::HeldErrorLmkOutput file(run, files);
    batch::PipelinedLmkOutput output([&file](std::string_view text) { file.write(text); }, run.format);
    batch::ReadQmxInputOnce(run, files, 0, 1,
                            [&](std::unique_ptr<TSpecimen> specimen) { output.write(std::move(specimen)); });
    output.finish();
    ListConversion(run, files, options);
    run.list(ConversionLine(FileKind::Lmk));
    file.close();
    run.list("File saved.");
}

// QMX to QMX (one matrix), CSV or MATLAB holding one row at a time: a first
// reading checks the whole matrix (every row has the same landmarks, so the
// exporters refuse nothing), a second writes the row labels where the form
// has them, and a last one the values. Listing, messages and file are those
// of Open followed by Create.
void StreamQmxToExport(const RunContext& run, const RunFiles& files, const ConvertLmkFileOptions& options,
                       FileKind kind)
{
    BusyCursorGuard busy(run.platform);
    run.list("@H..... Convert file type .....");
    const LandmarkExport::Form form = ExportForm(kind);
    // A row's label is its specimen's ID, which is also the image name of a
    // specimen that has one: the IDs are the export's labels.
    batch::QmxInputIDs ids(form != LandmarkExport::Form::Csv);
    const int passes = ids.passes(1);
    const QmxLandmarkShape shape = ids.check(run, files, passes);
    ListConversion(run, files, options);
    run.list(ConversionLine(kind));

    WriteExport(
        run, files, options, form, static_cast<std::size_t>(shape.nRows), shape.nLM, shape.dims,
        [&](const std::function<void(const std::string&)>& label) { ids.replay(run, files, shape, passes, label); },
        [&](const SpecimenTaker& take) { batch::ReadQmxInputPass(run, files, shape, passes - 1, passes, take); });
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

    run.list(ConversionLine(kind));
    if (kind == FileKind::Qmx) {
        if (!options.labelsFromID) {
            int n = 0;
            for (TSpecimen& s : data.all()) {
                if (!s.ImageFn().empty())
                    s.setID(s.ImageFn());
                if (++n % 20 == 0)
                    run.platform.processEvents();
            }
        }
    }
    // The exporters' refusals before the output is created: a refused
    // conversion leaves an existing file as it was, whatever its kind.
    if (kind != FileKind::Lmk)
        CheckExportable(data, kind == FileKind::Qmx);

    WriteWhole(run, files.output, [&](TextWriter& file) {
        if (kind == FileKind::Matlab)
            WriteMatlabLandmarks(file, data, options.useScale, format);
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
    if (IsLmkFileName(PathFromName(files.input)) && FileKindOf(files.outputExtension) == FileKind::Lmk) {
        StreamLmkToLmk(run, files, options);
        return;
    }
    // LMK input offers no separate matrices: always the one-matrix form.
    if (IsLmkFileName(PathFromName(files.input))) {
        StreamLmkToExport(run, files, options, FileKindOf(files.outputExtension));
        return;
    }
    if (FileKindOf(files.outputExtension) == FileKind::Lmk) {
        StreamQmxToLmk(run, files, options);
        return;
    }
    // Separate matrices are written coordinate by coordinate: from the whole list.
    if (!(FileKindOf(files.outputExtension) == FileKind::Qmx && options.separateMatrices)) {
        StreamQmxToExport(run, files, options, FileKindOf(files.outputExtension));
        return;
    }
    const std::unique_ptr<TdataList> data = OpenConvertLmkFile(run, files);
    CreateConvertLmkFile(run, files, *data, options);
}

}  // namespace marlix::ops
