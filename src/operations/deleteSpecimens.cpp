/*
 * Deletes and reorders the specimens of a landmark file by way of a list of rows, each holding a
 * 1-based input number and a tick. Opening fills the list with ticked rows, a keep list or
 * keep/delete file can set the ticks, and create writes the ticked specimens in row order. A
 * TdataList has its specimens moved out and back, while a SpecimenIndex writes them from a list of
 * positions. Both routes pass StartCreate first, since row numbers then serve as indexes without
 * another check.
 */
#include "operations/deleteSpecimens.h"

#include "formats/file_kind.h"
#include "formats/landmark_file.h"
#include "formats/lmk_file.h"
#include "formats/qmx_reader.h"
#include "formats/qmx_writer.h"
#include "formats/text_reader.h"
#include "formats/text_writer.h"
#include "model/lmkcnst.h"
#include "model/platform.h"
#include "model/specimen.h"
#include "model/file_names.h"
#include "model/file_paths.h"
#include "operations/specimen_index.h"

#include <algorithm>
#include <optional>

namespace marlix::ops {

namespace {

// Writes the specimens of the ticked rows in row order and lists the others
// as deleted. The output list borrows the specimens from `input` and hands
// them back however the write ends, so the input stays whole for another try.
void WriteKeptSpecimens(const RunContext& run, const std::string& outputFile, TdataList& input,
                        const DeleteSpecimensOptions& options)
{
    TdataList output;
    output.setAnyImages(input.AnyImages());
    // borrowed[k] is the input position of output item k. With ticked rows 3 and 1 it becomes {2,
    // 0}, so item 0 goes back to position 2 and item 1 to position 0. The reserve covers every
    // row, so no push_back below has to reallocate.
    std::vector<std::size_t> borrowed;
    borrowed.reserve(options.rows.size());
    // Declared after output and borrowed but before the writer, so on any exit it runs while both
    // still exist and after the writer is gone.
    struct GiveBack {
        TdataList& from;
        TdataList& to;
        const std::vector<std::size_t>& positions;
        ~GiveBack()
        {
            // A position is recorded before its specimen is added, so if Add throws there can be
            // one position more than items; the second bound covers that.
            for (std::size_t k = 0; k < positions.size() && k < from.items().size(); ++k)
                to.items()[positions[k]] = std::move(from.items()[k]);
        }
    } giveBack{output, input, borrowed};

    std::size_t visited = 0;
    for (const SpecimenRow& row : options.rows) {
        if (++visited % 200 == 0)
            run.platform.processEvents();
        const auto pos = static_cast<std::size_t>(row.number - 1);
        if (row.ticked) {
            borrowed.push_back(pos);
            output.Add(std::move(input.items()[pos]));
        } else {
            run.list(std::to_string(row.number) + " <-- deleted");
        }
    }

    TextWriter out(PathFromName(outputFile));
    out.setPlatform(run.platform);
    if (FileKindOf(outputFile) == FileKind::Lmk)
        WriteLmkFile(out, output, run.format);
    else
        WriteQmxLandmarks(out, output, run.format, true, false, false);
    out.close();
}

}  // namespace

OpenedSpecimens OpenDeleteSpecimens(const RunContext& run, const RunFiles& files)
{
    BusyCursorGuard busy(run.platform);
    OpenedSpecimens opened;
    opened.data = LoadLandmarkFile(PathFromName(files.input), run.format, run.platform);
    run.list("@H..... Delete specimens .....");
    const int n = opened.data->Count();
    opened.options.rows.reserve(static_cast<std::size_t>(n));
    for (int i = 1; i <= n; ++i)
        opened.options.rows.push_back({i, true});
    return opened;
}

std::vector<SpecimenRowTexts> SpecimenRowsTexts(const TdataList& data)
{
    std::vector<SpecimenRowTexts> texts;
    int i = 0;
    for (const TSpecimen& s : data.all()) {
        std::string number = std::to_string(++i);
        // The fallback copies number, so this has to come before number is moved from below.
        std::string id = s.ID().empty() ? number : s.ID();
        texts.push_back({std::move(number), std::move(id), ExtractFileName(s.ImageFn())});
    }
    return texts;
}

bool IsReordered(const std::vector<int>& keep)
{
    return !std::is_sorted(keep.begin(), keep.end());
}

DeleteSpecimensOptions RowsFromKeepList(int n, const std::vector<int>& keep)
{
    DeleteSpecimensOptions options;
    std::vector<bool> kept(static_cast<std::size_t>(std::max(n, 0)), false);
    for (int number : keep) {
        if (number < 1 || number > n)
            throw ElmkException("Specimen number " + std::to_string(number) + " is out of range (1 to " +
                                std::to_string(n) + ").");
        if (kept[static_cast<std::size_t>(number - 1)])
            throw ElmkException("Specimen number " + std::to_string(number) + " is given more than once.");
        kept[static_cast<std::size_t>(number - 1)] = true;
    }
    // With n = 4, keep {1, 3} gives rows 1 on, 2 off, 3 on, 4 off, while {3, 1} gives 3 on, 1 on,
    // 2 off, 4 off. An empty keep counts as ascending and leaves every row unticked.
    if (!IsReordered(keep)) {
        // Rows never moved: input order, only the ticks differ.
        for (int i = 1; i <= n; ++i)
            options.rows.push_back({i, kept[static_cast<std::size_t>(i - 1)]});
        return options;
    }
    for (int number : keep)
        options.rows.push_back({number, true});
    for (int i = 1; i <= n; ++i)
        if (!kept[static_cast<std::size_t>(i - 1)])
            options.rows.push_back({i, false});
    return options;
}

std::vector<bool> ReadKeepDeleteFile(const RunContext& run, const std::string& fileName, int n)
{
    run.list("Keep/delete file: " + fileName);
    // Held in an optional so that only a failure to open is reworded as file not found; a
    // FileError from the matrix read below passes through unchanged. The reset ends the reader
    // before the checks.
    std::optional<TextReader> in;
    try {
        in.emplace(PathFromName(fileName));
    } catch (const FileError&) {
        throw ElmkException("File not found,bad name? (" + fileName + ")");
    }
    in->setPlatform(run.platform);
    QmxMatrix matrix;
    ReadQmxMatrix(*in, run.format, matrix);
    in.reset();
    if (matrix.nCols != 1)
        throw ElmkException("Keep/delete file must have 1 column.");
    if (matrix.missingFlag != 0)
        throw ElmkException("Keep/delete file must not have missing values.");
    if (matrix.nRows != n)
        throw ElmkException("Keep/delete file must have a row for every specimen.");
    std::vector<bool> keep(static_cast<std::size_t>(n));
    // Any cell text other than exactly "1" means delete; no error is raised for an unexpected
    // value.
    for (int r = 1; r <= n; ++r)
        keep[static_cast<std::size_t>(r - 1)] = matrix.cells(static_cast<std::size_t>(r), 1) == "1";
    return keep;
}

int ApplyKeepFlags(DeleteSpecimensOptions& options, const std::vector<bool>& keep)
{
    int kept = 0;
    // Stops at the shorter of the two lists; rows beyond the flags keep their ticks and are not in
    // the returned count.
    for (std::size_t r = 0; r < options.rows.size() && r < keep.size(); ++r) {
        options.rows[r].ticked = keep[r];
        kept += keep[r] ? 1 : 0;
    }
    return kept;
}

namespace {

// The checks and the lines before the write, whichever way the specimens are held.
void StartCreate(const RunContext& run, const RunFiles& files, int n, const DeleteSpecimensOptions& options)
{
    std::vector<bool> seen(static_cast<std::size_t>(n), false);
    for (const SpecimenRow& row : options.rows) {
        // The range tests come first so that seen is not indexed outside its n entries. Refusing a
        // repeated number matters to the in-memory route, where a second move from the same
        // position would find the specimen already gone.
        if (row.number < 1 || row.number > n || seen[static_cast<std::size_t>(row.number - 1)])
            throw ElmkException("The specimen list does not match the input file.");
        seen[static_cast<std::size_t>(row.number - 1)] = true;
    }

    run.list("Creating new file");
    run.list("From file: " + files.input);
    run.list("New order of specimens:");
}

}  // namespace

void CreateDeleteSpecimens(const RunContext& run, const RunFiles& files, TdataList& input,
                     const DeleteSpecimensOptions& options)
{
    StartCreate(run, files, input.Count(), options);
    {
        // The inner block ends the busy state before the closing line is listed; an exception
        // leaves that line out.
        BusyCursorGuard busy(run.platform);
        WriteKeptSpecimens(run, files.output, input, options);
    }
    run.list("File saved to: " + files.output);
}

std::unique_ptr<batch::SpecimenIndex> IndexDeleteSpecimens(const RunContext& run, const RunFiles& files,
                                                           DeleteSpecimensOptions& options)
{
    BusyCursorGuard busy(run.platform);
    // The input's name as the whole-file read gives it in its messages.
    RunFiles named = files;
    named.input = NameFromPath(PathFromName(files.input));
    OpenLandmarkInput(PathFromName(files.input), run.platform);
    auto index = std::make_unique<batch::SpecimenIndex>(run, named, 0, 2);
    // Listed once the index is built, so a failed read leaves no heading and options as they were.
    run.list("@H..... Delete specimens .....");
    const auto n = static_cast<int>(index->size());
    options.rows.clear();
    options.rows.reserve(static_cast<std::size_t>(n));
    for (int i = 1; i <= n; ++i)
        options.rows.push_back({i, true});
    return index;
}

void CreateDeleteSpecimens(const RunContext& run, const RunFiles& files, batch::SpecimenIndex& input,
                           const DeleteSpecimensOptions& options)
{
    StartCreate(run, files, static_cast<int>(input.size()), options);
    {
        BusyCursorGuard busy(run.platform);
        std::size_t visited = 0;
        for (const SpecimenRow& row : options.rows) {
            if (++visited % 200 == 0)
                run.platform.processEvents();
            if (!row.ticked)
                run.list(std::to_string(row.number) + " <-- deleted");
        }
        std::vector<std::size_t> order;
        for (const SpecimenRow& row : options.rows) {
            if (row.ticked)
                order.push_back(static_cast<std::size_t>(row.number - 1));
        }
        TextWriter out(PathFromName(files.output));
        out.setPlatform(run.platform);
        // The specimen callback is empty because the kept specimens need no change before writing.
        // If this call or finish throws, close is skipped and so is the saved line.
        input.writeInOrder(order, [](TSpecimen&, std::size_t) {}, [&](std::string_view text) { out.write(text); });
        input.finish();
        out.close();
    }
    run.list("File saved to: " + files.output);
}

}  // namespace marlix::ops
