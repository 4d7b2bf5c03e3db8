#pragma once
// The group-size editor shared by the two split operations: sizes typed one
// per line, loaded from a group-N file or saved to one.

#include "formats/params.h"
#include "model/lmkcnst.h"
#include "model/number_format.h"
#include "model/run_context.h"

#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace marlix::ops {

/// One size of the memo and the memo line (1-based, empty lines counted)
/// that holds it.
struct GroupSize {
    int line = 0;
    int size = 0;
    bool operator==(const GroupSize&) const = default;
};

/// The sizes of the memo lines; lines empty after trimming are skipped.
/// Raises ConversionError "'%s' is not a valid integer value" for a line
/// that is not an integer.
std::vector<GroupSize> ParseGroupSizes(std::span<const std::string> memo);

/// Memo lines from a comma-separated list: "3,,2" gives "3", "" and "2".
std::vector<std::string> SplitSizesList(std::string_view list);

/// Sum of the sizes (64-bit, so that no list of 32-bit sizes overflows).
long long SumGroupSizes(std::span<const GroupSize> sizes);

/// Refuses sizes that cannot split `total` items: a negative size, or a
/// sum other than `total`. Raises ElmkException.
void CheckGroupSizes(std::span<const GroupSize> sizes, int total);

/// "1 matrix" or "%d matrices".
std::string MatrixCountText(int groups);

/// Reads a group-N file (a one-column QMX matrix without missing values
/// whose cells total `total`) and returns its cells as memo lines. Lists
/// "Load group N file: " and the name first.
std::vector<std::string> LoadGroupNFile(const RunContext& run, const std::filesystem::path& fileName, int total);

/// Writes the sizes as a group-N file whose comment names `forFile`. Only
/// lines that hold a size are written (and counted in the header), so the
/// file reads back as a matrix. Lists "Save group N file: " and the name.
void SaveGroupNFile(const RunContext& run, const std::filesystem::path& fileName, std::string_view forFile,
                    std::span<const GroupSize> sizes);

}  // namespace marlix::ops
