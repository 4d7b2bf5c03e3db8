#pragma once
// Make sliders file: the slider list rules, the sliders file format and
// Create. No window involved; the dialog draws, hit-tests and calls these.

#include "model/lmkcnst.h"
#include "model/run_context.h"
#include "operations/landmarkInput.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace marlix {
class TextWriter;
}

namespace marlix::ops {

/// A semilandmark `slider` sliding between `before` and `after`. Sliders
/// made by a drag have before < after; sliders read from a file keep their
/// order.
struct Slider {
    std::int32_t before = 0;
    std::int32_t slider = 0;
    std::int32_t after = 0;

    bool operator==(const Slider&) const = default;
};

using TSliderList = std::vector<Slider>;

inline constexpr std::string_view DuplicateSemiMessage = "Duplicate semi!";
inline constexpr std::string_view NoSlidersMessage = "No sliders, nothing to save.";
inline constexpr std::string_view NoLandmarksMessage =
    "No landmarks, nothing to do.\nPerhaps need to convert curves or outlines?";

/// True when landmark `lm` is the middle member of a slider.
bool IsSemilandmark(const TSliderList& sliders, int lm);

enum class TSemiChoice {
    Chosen,         // `hit` becomes the semilandmark; the message label is cleared
    DuplicateSemi,  // already a semilandmark: "Duplicate semi!", counts as no hit
    NoHit,          // no landmark, or the start landmark
};

/// The pointer of a drag that started on `start` passes over `hit` (0: no
/// landmark) while no semilandmark is chosen yet.
TSemiChoice ChooseSemilandmark(const TSliderList& sliders, int start, int hit);

/// True when (min(start, end), semi, max(start, end)) is already a slider.
bool SliderExists(const TSliderList& sliders, int start, int semi, int end);

enum class TSliderAdd {
    Added,      // appended; the message label is cleared
    Duplicate,  // the same triple exists: "Duplicate link"
    NoSemi,     // a valid end but no semilandmark chosen: nothing added, the label is cleared
    NoSlider,   // no end landmark, or the end on the start or on the semilandmark
};

/// A drag from `start` over the semilandmark `semi` (0: none chosen)
/// released over `end` (0: no landmark). The smaller of start and end
/// comes first.
TSliderAdd AddDraggedSlider(TSliderList& sliders, int start, int semi, int end);

/// Removes slider `hit` (1-based); nothing when it is 0 or past the end.
void DeleteSlider(TSliderList& sliders, int hit);
/// Removes the last slider, if any.
void DeleteLastSlider(TSliderList& sliders);
/// "Num. sliders = %d".
std::string SliderCountText(const TSliderList& sliders);

/// Refuses input whose first specimen has fewer than 2 landmarks.
void CheckSlidersInput(int p);

/// The sliders file: the comment line, "1 %d 3 0", one "%d %d %d" line per
/// slider. An empty list raises NoSlidersMessage before anything is written:
/// a matrix without rows does not read back.
void WriteSlidersFile(TextWriter& f, const TSliderList& sliders);

/// Reads a sliders file (any QMX matrix of three integer columns without
/// missing values) whose numbers must all lie in 1..p. Any problem raises
/// its error and nothing is returned.
TSliderList ReadSlidersFile(const RunContext& run, const std::string& fileName, int p);

/// Opening the dialog: checks that the input file opens ("File not found,bad
/// name? (%s)"), lists the heading and reads it; p must be at least 2, else
/// NoLandmarksMessage.
DialogInput OpenMakeSlidersFile(const RunContext& run, const RunFiles& files);

/// "Load Semi.": lists the file name, then ReadSlidersFile.
TSliderList LoadSliders(const RunContext& run, const std::string& fileName, int p);

/// Create of the dialog: the listing lines and the sliders file. An empty
/// list raises NoSlidersMessage before anything is listed or written.
void CreateMakeSlidersFile(const RunContext& run, const RunFiles& files, const TSliderList& sliders);

/// The choices of the dialog as options.
struct MakeSlidersOptions {
    std::string load;         // a sliders file to start from; empty: none
    TSliderList sliders;      // (start, semi, end) in order, added as drags would add them

    bool operator==(const MakeSlidersOptions&) const = default;
};

/// The whole operation without a dialog. A triple naming a landmark outside
/// 1..p or one landmark twice is refused ("Slider no. %d (%d)\nis out of
/// range (1 - %d)."); a semilandmark already used ("Duplicate semi!") or an
/// existing slider ("Duplicate link") is skipped with a warning shown
/// through run.platform.
void RunMakeSlidersFile(const RunContext& run, const RunFiles& files, const MakeSlidersOptions& options);

}  // namespace marlix::ops
