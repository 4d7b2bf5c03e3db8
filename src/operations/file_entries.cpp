/*
 * Builds file lists as plain vectors of names with ticks, where the position in the vector is the
 * order. ListFileEntries fills a list with everything ticked, SortFileEntries reorders it, and
 * TickOnly replaces both order and ticks. No state is kept between calls, so whichever of the last
 * two runs later decides the order.
 */
#include "operations/file_entries.h"

#include "model/lmkcnst.h"
#include "model/text_helpers.h"
#include "model/file_names.h"
#include "model/ticked_rows.h"
#include "model/file_paths.h"

#include <algorithm>
#include <system_error>

namespace marlix::ops {

std::string EntriesDirectory(const RunFiles& files)
{
    return ExtractFileDir(files.input);
}

FileEntries ListFileEntries(const std::string& directory, std::string_view masks)
{
    FileEntries entries;
    for (const std::string& full : MyGetFiles(PathFromName(directory), masks))
        entries.push_back({ExtractFileName(full), true});
    return entries;
}

void SortFileEntries(FileEntries& entries)
{
    SortCaseBlind(entries, [](const FileEntry& e) -> const std::string& { return e.name; });
}

void TickOnly(FileEntries& entries, const std::vector<std::string>& names)
{
    FileEntries chosen;
    // Marks positions of the old list, both to detect a repeated name and to find the leftovers
    // for the second loop. With a, b, c listed and c, a named, the result is c and a ticked, then
    // b unticked.
    std::vector<bool> taken(entries.size(), false);
    for (const std::string& name : names) {
        // The match is exact, case included, unlike the sort.
        const auto it = std::find_if(entries.begin(), entries.end(),
                                     [&](const FileEntry& e) { return e.name == name; });
        if (it == entries.end())
            throw ElmkException("File not in the list: " + name);
        const auto k = static_cast<std::size_t>(it - entries.begin());
        if (taken[k])
            throw ElmkException("File named more than once: " + name);
        taken[k] = true;
        chosen.push_back({it->name, true});
    }
    for (std::size_t k = 0; k < entries.size(); ++k)
        if (!taken[k])
            chosen.push_back({entries[k].name, false});
    // Replaced only here, so a refused name leaves the caller's list as it was.
    entries = std::move(chosen);
}

int CountTicked(const FileEntries& entries)
{
    return static_cast<int>(std::count_if(entries.begin(), entries.end(),
                                          [](const FileEntry& e) { return e.ticked; }));
}

std::string InDirectory(std::string_view directory, std::string_view name)
{
    std::string s(directory);
    // The cast is needed where the separator is a wide character, as on Windows.
    s += static_cast<char>(std::filesystem::path::preferred_separator);
    s += name;
    return s;
}

}  // namespace marlix::ops
