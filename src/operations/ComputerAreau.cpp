#include "operations/ComputerAreau.h"
#include "operations/batch_support.h"
#include "operations/landmarkInput.h"

#include "formats/landmark_file.h"
#include "formats/lmk_file.h"
#include "formats/spool.h"
#include "formats/text_writer.h"
#include "model/lmkcomm.h"
#include "model/platform.h"
#include "model/file_names.h"
#include "model/file_paths.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numeric>
#include <optional>
#include <system_error>

namespace marlix::ops {

namespace {

constexpr double FourPi = 12.566370614359172;

Tcoords landmarkXY(const TSpecimen& s, int i)
{
    return {s.getXY3(i, 1), s.getXY3(i, 2)};
}

}  // namespace

AreaPerimeter ComputeAreaPerimeter(const TSpecimen& s, std::span<const int> lms, bool useScale)
{
    AreaPerimeter r;
    const std::size_t k = lms.size();
    if (k == 0)
        return r;
    double a = 0;
    double b = 0;
    double perimeter = 0;
    Tcoords first = landmarkXY(s, lms[0]);
    Tcoords cur = first;
    for (std::size_t j = 0; j < k; ++j) {
        const Tcoords next = j + 1 < k ? landmarkXY(s, lms[j + 1]) : first;
        a += cur.x * next.y;
        b += cur.y * next.x;
        perimeter += std::sqrt((cur.x - next.x) * (cur.x - next.x) + (cur.y - next.y) * (cur.y - next.y));
        cur = next;
    }
    double area = std::abs((a - b) / 2);
    // All chosen landmarks at one point: the ratio is undefined; 0 keeps the
    // file numeric and is reported by the writer.
    r.circularity = perimeter > 0 ? area * FourPi / (perimeter * perimeter) : 0;
    if (useScale && s.scale() != 0) {
        area *= s.scale() * s.scale();
        perimeter *= s.scale();
    }
    r.area = area;
    r.perimeter = perimeter;
    return r;
}

std::string FormatAreaNumber(double v)
{
    // fmt gives d.ddddddddddddddE+xx with at least two exponent digits.
    const std::string m = fmt::format("{:.14E}", std::abs(v));
    const auto e = m.find('E');
    int exponent = 0;
    std::from_chars(m.data() + e + 2, m.data() + m.size(), exponent);
    return fmt::format("{}{}E{}{:04d}", v < 0 ? '-' : ' ', std::string_view(m).substr(0, e), m[e + 1], exponent);
}

void CheckAreaDefinition(const TdataList& list, std::span<const int> lms)
{
    int m = 0;
    for (int n : lms)
        m = std::max(m, n);
    if (m <= 2)
        throw ElmkException("Less than 3 landmarks, no area to compute.");
    for (std::size_t j = 0; j < lms.size(); ++j)
        if (lms[j] < 1)
            throw ElmkException(fmt::format("Area landmark no. {} ({})\nis not a landmark number.", j + 1, lms[j]));
    std::vector<int> sorted(lms.begin(), lms.end());
    std::sort(sorted.begin(), sorted.end());
    if (const auto twice = std::adjacent_find(sorted.begin(), sorted.end()); twice != sorted.end())
        throw ElmkException(fmt::format("Landmark {} is listed twice in the area definition.", *twice));
    for (const TSpecimen& s : list.all())
        if (s.nLM() < m)
            throw ElmkException("All specimens must have same number of landmarks.");
}

namespace {

bool IsFinite(const AreaPerimeter& r)
{
    return std::isfinite(r.area) && std::isfinite(r.perimeter) && std::isfinite(r.circularity);
}

[[noreturn]] void ThrowTooLarge(int number)
{
    throw ElmkException(fmt::format("Specimen {}: coordinates too large to compute an area.", number));
}

// The busy cursor, and the beep at the end also on an error.
struct AreaRunScope {
    explicit AreaRunScope(Platform& platform) : platform(platform), busy(platform) {}
    ~AreaRunScope() { platform.beep(); }
    AreaRunScope(const AreaRunScope&) = delete;
    AreaRunScope& operator=(const AreaRunScope&) = delete;

    Platform& platform;
    BusyCursorGuard busy;
};

void WriteAreaHeader(TextWriter& file, std::size_t count)
{
    file.writeLine("\" Areas ");
    file.writeLine(fmt::format("1 {} 3L 0", count));
    file.writeLine("Area Perimeter circularity");
}

// Row `number` (1-based) of the matrix; a perimeter of 0 is reported.
void WriteAreaRow(const RunContext& run, TextWriter& file, int number, const AreaPerimeter& r)
{
    if (r.perimeter == 0)
        run.list(fmt::format("Specimen {}: perimeter = 0, circularity written as 0", number));
    file.writeLine(fmt::format("{} {} {}", FormatAreaNumber(r.area), FormatAreaNumber(r.perimeter),
                               FormatAreaNumber(r.circularity)));
}

void ListAreasWritten(const RunContext& run, const std::string& outputName, const std::string& outputDirectory)
{
    run.list("Areas & perimeters written to: " + ExtractFileName(outputName));
    run.list("in directory: " + outputDirectory);
}

}  // namespace

void WriteAreaPerimeterFile(const RunContext& run, const std::filesystem::path& fileName, const TdataList& list,
                            std::span<const int> lms, bool useScale, const std::string& outputDirectory)
{
    CheckAreaDefinition(list, lms);
    AreaRunScope scope(run.platform);

    // Every row is computed before the file is created: a refused run leaves
    // no truncated matrix behind.
    std::vector<AreaPerimeter> rows;
    int number = 0;
    for (const TSpecimen& s : list.all()) {
        ++number;
        rows.push_back(ComputeAreaPerimeter(s, lms, useScale));
        if (!IsFinite(rows.back()))
            ThrowTooLarge(number);
    }

    TextWriter file(fileName);
    file.setPlatform(run.platform);
    WriteAreaHeader(file, rows.size());
    number = 0;
    for (const AreaPerimeter& r : rows)
        WriteAreaRow(run, file, ++number, r);
    file.close();
    ListAreasWritten(run, NameFromPath(fileName), outputDirectory);
}

std::unique_ptr<TdataList> OpenComputeArea(const RunContext& run, const RunFiles& files)
{
    run.list("@H..... Compute area .....");
    std::unique_ptr<TdataList> data = ReadLandmarkInput(run, files.input);
    run.list(fmt::format("{} specimens", data->Count()));
    return data;
}

void CreateComputeArea(const RunContext& run, const RunFiles& files, const TdataList& data,
                  const ComputeAreaOptions& options)
{
    std::vector<int> lms;
    if (options.landmarks) {
        lms = *options.landmarks;
    } else {
        lms.resize(static_cast<std::size_t>(data.empty() ? 0 : data.Items(0).nLM()));
        std::iota(lms.begin(), lms.end(), 1);
    }
    for (int n : lms)
        run.list(fmt::format("LM_{}", n));
    // The area matrix would replace the landmark data it was computed from.
    if (SameFile(files.input, files.output))
        throw ElmkException("Input and output files are the same.");
    WriteAreaPerimeterFile(run, PathFromName(files.output), data, lms, options.useScale, files.outputDirectory);
}

namespace {

// The area of an LMK or QMX input without holding it: a first pass counts the
// specimens, makes the checks of the whole list and keeps every row in a
// spool, from which they are written (without a place for a spool, a second
// pass computes them again). Listing, messages and files are those of Open followed
// by Create.
void StreamComputeArea(const RunContext& run, const RunFiles& files, const ComputeAreaOptions& options)
{
    run.list("@H..... Compute area .....");
    std::vector<int> lms;
    if (options.landmarks)
        lms = *options.landmarks;
    auto largest = [&lms] { return lms.empty() ? 0 : *std::max_element(lms.begin(), lms.end()); };
    const bool usable = std::all_of(lms.begin(), lms.end(), [](int n) { return n >= 1; });
    std::size_t count = 0;
    int needed = 0;
    bool fewerLandmarks = false;
    int tooLarge = 0;
    // The rows are kept from the first pass when there is a place for them.
    // QMX input is checked whole by a reading of its own first.
    Spool rows;
    const bool qmxInput = !IsLmkFileName(PathFromName(files.input));
    const int first = qmxInput ? 1 : 0;
    const int passes = first + (rows.usable() ? 1 : 2);
    std::optional<QmxLandmarkShape> shape;
    if (qmxInput)
        shape = batch::CheckQmxInputPass(run, files, passes);
    const auto readPass = [&](int pass, const batch::SpecimenTaker& take) {
        if (shape)
            batch::ReadQmxInputPass(run, files, *shape, pass, passes, take);
        else
            batch::ReadSpecimensPass(run, files, pass, passes, take);
    };
    readPass(first, [&](std::unique_ptr<TSpecimen> s) {
        ++count;
        if (count == 1 && !options.landmarks) {
            lms.resize(static_cast<std::size_t>(s->nLM()));
            std::iota(lms.begin(), lms.end(), 1);
        }
        if (count == 1)
            needed = largest();
        // Only a specimen that has every landmark asked for has an area.
        if (s->nLM() < needed) {
            fewerLandmarks = true;
        } else if (usable) {
            const AreaPerimeter r = ComputeAreaPerimeter(*s, lms, options.useScale);
            if (tooLarge == 0 && !IsFinite(r))
                tooLarge = static_cast<int>(count);
            if (rows.usable())
                rows.put(&r, sizeof r);
        }
    });
    if (count == 0)
        throw ElmkException("File \"" + files.input + "\" was not read:\nit holds no specimens");
    run.list(fmt::format("{} specimens", count));
    for (int n : lms)
        run.list(fmt::format("LM_{}", n));
    if (SameFile(files.input, files.output))
        throw ElmkException("Input and output files are the same.");
    CheckAreaDefinition(TdataList{}, lms);
    if (fewerLandmarks)
        throw ElmkException("All specimens must have same number of landmarks.");
    AreaRunScope scope(run.platform);
    if (tooLarge != 0)
        ThrowTooLarge(tooLarge);

    TextWriter file(PathFromName(files.output));
    file.setPlatform(run.platform);
    WriteAreaHeader(file, count);
    if (rows.usable()) {
        rows.rewind();
        for (std::size_t number = 1; number <= count; ++number) {
            AreaPerimeter r;
            rows.get(&r, sizeof r);
            WriteAreaRow(run, file, static_cast<int>(number), r);
        }
        file.close();
        ListAreasWritten(run, files.output, files.outputDirectory);
        return;
    }
    std::size_t number = 0;
    readPass(first + 1, [&](std::unique_ptr<TSpecimen> s) {
        if (++number > count)
            batch::ThrowInputChanged(files);
        // A file changed since the first pass would not fit the header.
        if (s->nLM() < needed)
            batch::ThrowInputChanged(files);
        const AreaPerimeter r = ComputeAreaPerimeter(*s, lms, options.useScale);
        if (!IsFinite(r))
            batch::ThrowInputChanged(files);
        WriteAreaRow(run, file, static_cast<int>(number), r);
    });
    if (number != count)
        batch::ThrowInputChanged(files);
    file.close();
    ListAreasWritten(run, files.output, files.outputDirectory);
}

}  // namespace

void RunComputeArea(const RunContext& run, const RunFiles& files, const ComputeAreaOptions& options)
{
    StreamComputeArea(run, files, options);
}

}  // namespace marlix::ops
