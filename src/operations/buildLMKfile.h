#pragma once
// Build an LMK file from a directory of images: one empty specimen (LM=0 and
// the image's name) per chosen image, ready for digitizing.

#include "model/run_context.h"
#include "operations/file_entries.h"

#include <string_view>

namespace marlix::ops {

/// The image files offered, as one ';'-separated list of masks.
extern const std::string_view ImageFileMasks;

/// What the build dialog collects.
struct BuildLmkFileOptions {
    FileEntries entries;        // the image list in its order; ticked ones are written
    bool includePath = false;   // write each name with the input directory before it

    bool operator==(const BuildLmkFileOptions&) const = default;
};

/// Opening the dialog: returns the images of the input directory, all
/// ticked, with "Include path?" set exactly when the input and output
/// directories differ (case ignored).
BuildLmkFileOptions OpenBuildLmkFile(const RunContext& run, const RunFiles& files);

/// Create: writes "LM=0" and "IMAGE=..." for every ticked entry in list
/// order. With nothing ticked the (empty) output stays and ElmkException
/// "No files selected, nothing to do." is raised.
void CreateBuildLmkFile(const RunContext& run, const RunFiles& files, const BuildLmkFileOptions& options);

}  // namespace marlix::ops
