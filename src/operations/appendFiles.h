#pragma once
// Append files: the ticked files of one directory joined in list order into
// one output. LMK files are concatenated line by line; QMX matrices are
// stacked row-wise. Optional companion files record the size of every group
// (group N) and the group of every specimen or row (group ID).

#include "operations/file_entries.h"

#include "model/run_context.h"

#include <string>
#include <vector>

namespace marlix::ops {

/// What the append dialog collects.
struct AppendFilesOptions {
    FileEntries entries;       // the file list in its order; ticked ones are joined
    std::string groupNFile;    // empty: no group-N file
    std::string groupIDFile;   // empty: no group-ID file

    bool operator==(const AppendFilesOptions&) const = default;
};

/// What was joined: the files in order, with their specimens or rows.
struct AppendFilesResult {
    std::vector<std::string> joined;  // full names
    std::vector<int> counts;
    int total = 0;
};

/// Opening the dialog: refuses an output that is neither .LMK nor .QMX,
/// lists its heading, and returns the files of EntriesDirectory with the
/// output's extension, all ticked. The output file itself is left out of the list.
AppendFilesOptions OpenAppendFiles(const RunContext& run, const RunFiles& files);

/// The save dialogs of the group files: the name is kept in `options` and listed.
void ChooseGroupNFile(const RunContext& run, AppendFilesOptions& options, std::string fileName);
void ChooseGroupIDFile(const RunContext& run, AppendFilesOptions& options, std::string fileName);

/// Create: joins the ticked entries of EntriesDirectory into `files.output`,
/// then writes the chosen group files.
AppendFilesResult CreateAppendFiles(const RunContext& run, const RunFiles& files, const AppendFilesOptions& options);

}  // namespace marlix::ops
