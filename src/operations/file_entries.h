#pragma once
// The ticked and ordered file lists of the build and append dialogs: what the
// dialog shows, and what the command line builds from its options.

#include "model/run_context.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace marlix::ops {

/// One entry of a file list: a file name without directory, and its tick.
struct FileEntry {
    std::string name;
    bool ticked = true;

    bool operator==(const FileEntry&) const = default;
};

using FileEntries = std::vector<FileEntry>;

/// The directory whose files the list offers: the one holding `files.input`
/// (the input step names a file in it).
std::string EntriesDirectory(const RunFiles& files);

/// The files directly in `directory` matching one of the ';'-separated
/// `masks` (case ignored), all ticked, in MyGetFiles' order: by name
/// ignoring case.
FileEntries ListFileEntries(const std::string& directory, std::string_view masks);

/// Orders the entries by their names compared without regard to case
/// (ordinal comparison of the upper-cased names); ticks stay with their entries.
void SortFileEntries(FileEntries& entries);

/// Ticks exactly the entries named in `names` and puts them first, in the
/// order given; the others follow unticked in their order. A name that is not
/// in the list, or is given twice, raises ElmkException.
void TickOnly(FileEntries& entries, const std::vector<std::string>& names);

/// Number of ticked entries.
int CountTicked(const FileEntries& entries);

/// `directory`, the platform's path separator and `name`.
std::string InDirectory(std::string_view directory, std::string_view name);

}  // namespace marlix::ops
