#pragma once
// Append files: the ticked files of one directory joined in list order into
// one output. LMK files are concatenated line by line; QMX matrices are
// stacked row-wise. Optional companion files record the size of every group
// (group N) and the group of every specimen or row (group ID).

#include "operations/file_entries.h"

#include <string>

namespace marlix {
struct MarlixState;
}

namespace marlix::ops {

/// What the append dialog collects.
struct AppendFilesOptions {
    FileEntries entries;       // the file list in its order; ticked ones are joined
    std::string groupNFile;    // empty: no group-N file
    std::string groupIDFile;   // empty: no group-ID file

    bool operator==(const AppendFilesOptions&) const = default;
};

/// Opening the dialog: lists its heading, sets `InputDirectory`, refuses an
/// output that is neither .LMK nor .QMX, and returns the files of the input
/// directory with the output's extension, all ticked. The output file itself
/// is left out of the list.
AppendFilesOptions PrepareAppendFiles(MarlixState& state);

/// The save dialogs of the group files: the name is kept in `options` and listed.
void ChooseGroupNFile(MarlixState& state, AppendFilesOptions& options, std::string fileName);
void ChooseGroupIDFile(MarlixState& state, AppendFilesOptions& options, std::string fileName);

/// Create: joins the ticked entries into `OutputFileName`, then writes the
/// chosen group files. `InputFileName` names the last file joined afterwards.
void AppendFiles(MarlixState& state, const AppendFilesOptions& options);

}  // namespace marlix::ops
