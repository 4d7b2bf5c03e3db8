#pragma once
// Split LMK file: the specimens of an LMK file are divided into consecutive
// groups, each written to an LMK file of its own named after the output.

#include "model/run_context.h"

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace marlix {
class TdataList;
}

namespace marlix::ops {

/// What the split dialog collects.
struct SplitLmkFileOptions {
    /// The memo: one group size per line, empty lines ignored. None: the
    /// memo as the dialog opens it, one group of all specimens.
    std::optional<std::vector<std::string>> memo{};
    /// Loaded into the memo first (Load "Group N ..."), when not empty.
    std::string loadGroupN{};
    /// The memo saved as a group-N file (Save "Group N ..."), when not empty.
    std::string saveGroupN{};

    bool operator==(const SplitLmkFileOptions&) const = default;
};

/// `outputFileName` without its extension (the text from the last dot of
/// its file-name part); the whole name when it has none.
std::string SplitLmkBaseName(std::string_view outputFileName);

/// "<base>_<k>.lmk" with k written with at least two digits.
std::string SplitLmkGroupFileName(std::string_view baseName, int k);

/// Opening the dialog: reads `files.input` and returns its specimens. An
/// input that cannot be opened gives "File not found,bad name? (%s)".
std::unique_ptr<TdataList> OpenSplitLmkFile(const RunContext& run, const RunFiles& files);

/// Save "Group N ...": lists the heading, then saves the memo's sizes.
void SaveSplitLmkGroupN(const RunContext& run, const RunFiles& files, const std::string& fileName,
                        std::span<const std::string> memo);

/// Create: checks the sizes against the specimens of `data` and that no
/// group file would replace the input, lists the sizes and writes the
/// groups. The group files replace existing ones together, once all were
/// written: a group that fails leaves every one as it was. The specimens
/// are lent to the writer and `data` is whole again afterwards, whatever
/// happened.
void CreateSplitLmkFile(const RunContext& run, const RunFiles& files, TdataList& data,
                        std::span<const std::string> memo);

/// The whole operation: open, load, save, create; sizes are checked before
/// any file is written. An LMK input is not held: it is read once to count
/// its specimens and again to write the groups, with the listing, messages
/// and files of the steps above.
void RunSplitLmkFile(const RunContext& run, const RunFiles& files, const SplitLmkFileOptions& options);

}  // namespace marlix::ops
