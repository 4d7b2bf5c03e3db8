/*
 * Edits a list of sliders, each a semilandmark with a landmark on either side, and carries it to
 * and from a matrix file of three columns. A slider is added in two steps: ChooseSemilandmark
 * accepts or refuses the middle landmark, then AddDraggedSlider checks the whole triple and
 * appends it. A run takes both steps for its option sliders, after loading an optional file, and
 * then writes the list.
 */
#include "operations/MakeSlidersFile.h"

#include "formats/qmx_reader.h"
#include "formats/text_reader.h"
#include "formats/text_writer.h"
#include "model/platform.h"
#include "model/specimen.h"
#include "operations/MakeLinksFile.h"
#include "operations/landmarkInput.h"
#include "operations/segments.h"
#include "model/file_paths.h"

#include <fmt/format.h>

#include <algorithm>
#include <filesystem>

namespace marlix::ops {

bool IsSemilandmark(const TSliderList& sliders, int lm)
{
    // Only the middle number counts. With 1:2:3 stored, 2 is taken, while 3 can still become the
    // middle of 2:3:4.
    return std::any_of(sliders.begin(), sliders.end(),
                       [lm](const Slider& s) { return s.slider == lm; });
}

TSemiChoice ChooseSemilandmark(const TSliderList& sliders, int start, int hit)
{
    if (hit <= 0 || hit == start)
        return TSemiChoice::NoHit;
    if (IsSemilandmark(sliders, hit))
        return TSemiChoice::DuplicateSemi;
    return TSemiChoice::Chosen;
}

bool SliderExists(const TSliderList& sliders, int start, int semi, int end)
{
    // The ends are ordered and the middle stays, so a drag 7, 4, 2 is looked up as 2:4:7.
    const Slider s{std::min(start, end), semi, std::max(start, end)};
    return std::find(sliders.begin(), sliders.end(), s) != sliders.end();
}

// Does not ask whether the semilandmark already slides between other ends: with 1:2:3 stored,
// 1:2:5 would be appended. Callers keep semilandmarks unique by asking ChooseSemilandmark first.
TSliderAdd AddDraggedSlider(TSliderList& sliders, int start, int semi, int end)
{
    if (start <= 0 || end <= 0 || end == start || end == semi)
        return TSliderAdd::NoSlider;
    if (SliderExists(sliders, start, semi, end))
        return TSliderAdd::Duplicate;
    // Tested after the ends, so a missing semilandmark is reported only for a drag whose ends are
    // usable.
    if (semi <= 0 || semi == start)
        return TSliderAdd::NoSemi;
    sliders.push_back(Slider{std::min(start, end), semi, std::max(start, end)});
    return TSliderAdd::Added;
}

void DeleteSlider(TSliderList& sliders, int hit)
{
    DeleteSegment(sliders, hit);
}

void DeleteLastSlider(TSliderList& sliders)
{
    DeleteLastSegment(sliders);
}

std::string SliderCountText(const TSliderList& sliders)
{
    return SegmentCountText("sliders", sliders.size());
}

void CheckSlidersInput(int p)
{
    if (p < 2)
        throw ElmkException(std::string(NoLandmarksMessage));
}

namespace {

// A matrix of no rows does not read back, so an empty list is never written.
void CheckAnySliders(const TSliderList& sliders)
{
    if (sliders.empty())
        throw ElmkException(std::string(NoSlidersMessage));
}

}  // namespace

void WriteSlidersFile(TextWriter& f, const TSliderList& sliders)
{
    CheckAnySliders(sliders);
    SegmentRows rows;
    for (const Slider& s : sliders)
        rows.push_back({s.before, s.slider, s.after});
    WriteSegmentsFile(f, "\" Sliders file", 3, rows);
}

TSliderList ReadSlidersFile(const RunContext& run, const std::string& fileName, int p)
{
    TSliderList sliders;
    // Rows are taken in file order, without the ordering of the ends that AddDraggedSlider
    // applies.
    for (const std::vector<int>& row : ReadSegmentsFile(run, fileName, p, 3, "Sliders"))
        sliders.push_back(Slider{row[0], row[1], row[2]});
    return sliders;
}

void CreateMakeSlidersFile(const RunContext& run, const RunFiles& files, const TSliderList& sliders)
{
    // Checked ahead of WriteSlidersFile's own test so that an empty list lists nothing and creates
    // no writer.
    CheckAnySliders(sliders);
    run.list("Creating new file");
    run.list("From file: " + files.input);
    run.list("Slider links:");
    TextWriter f(PathFromName(files.output));
    f.setPlatform(run.platform);
    WriteSlidersFile(f, sliders);
    f.close();
    run.list("File saved to: " + files.output);
}

DialogInput OpenMakeSlidersFile(const RunContext& run, const RunFiles& files)
{
    // Comes before the heading, so an error raised here leaves the listing without one.
    CheckCanOpen(files.input);
    run.list("@H..... Make sliders file .....");
    DialogInput input = ReadDialogInput(run, files.input);
    CheckSlidersInput(input.p);
    return input;
}

TSliderList LoadSliders(const RunContext& run, const std::string& fileName, int p)
{
    // No heading is listed here, since OpenMakeSlidersFile has already listed it.
    run.list("Links file: " + fileName);
    return ReadSlidersFile(run, fileName, p);
}

void RunMakeSlidersFile(const RunContext& run, const RunFiles& files, const MakeSlidersOptions& options)
{
    const int p = OpenMakeSlidersFile(run, files).p;
    TSliderList sliders;
    if (!options.load.empty())
        sliders = LoadSliders(run, options.load, p);
    int number = 0;
    for (const Slider& s : options.sliders) {
        // Skipped sliders are counted too, so the number in a message is the position in the
        // options, from 1.
        ++number;
        for (int n : {s.before, s.slider, s.after})
            if (n < 1 || n > p)
                throw ElmkException(
                    fmt::format("Slider no. {} ({})\nis out of range (1 - {}).", number, n, p));
        // AddDraggedSlider would only return NoSlider or NoSemi for these, and the loop acts on
        // neither.
        if (s.before == s.slider || s.slider == s.after || s.before == s.after)
            throw ElmkException(fmt::format("Slider no. {} names a landmark twice.", number));
        const std::string which = fmt::format(" ({}:{}:{})", s.before, s.slider, s.after);
        // With 1:2:3 in the list, option 4:2:5 gives a warning and is skipped, and the run goes
        // on. Without the continue it would be appended, because AddDraggedSlider compares whole
        // triples.
        if (ChooseSemilandmark(sliders, s.before, s.slider) == TSemiChoice::DuplicateSemi) {
            run.platform.showError(std::string(DuplicateSemiMessage) + which);
            continue;
        }
        if (AddDraggedSlider(sliders, s.before, s.slider, s.after) == TSliderAdd::Duplicate)
            run.platform.showError(std::string(DuplicateLinkMessage) + which);
    }
    // With nothing loaded and no options the list is still empty here, and the call raises
    // NoSlidersMessage.
    CreateMakeSlidersFile(run, files, sliders);
}

}  // namespace marlix::ops
