#pragma once
// The kind of a data file, decided by the extension of its name alone.

#include <string_view>

namespace marlix {

enum class FileKind { Other, Lmk, Qmx, Csv, Matlab };

/// The kind the last extension of `name` gives, letters in any case: ".lmk",
/// ".qmx", ".csv" or ".m"; Other for any other extension or none. An
/// extension on its own (".LMK") names its kind too.
FileKind FileKindOf(std::string_view name);

}  // namespace marlix
