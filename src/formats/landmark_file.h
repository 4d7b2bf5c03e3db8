#pragma once
// Loading the landmark data an operation works on, from an LMK file or
// from a QMX matrix, chosen by the file name as every operation chooses.

#include "model/number_format.h"
#include "model/platform.h"

#include <filesystem>
#include <memory>

namespace marlix {

class TdataList;
class TextReader;

/// True when the file name ends in ".lmk" (any case): such files are read
/// with the LMK reader, every other name as QMX landmark data.
bool IsLmkFileName(const std::filesystem::path& path);

/// Opens an operation's input for reading; a file that cannot be opened
/// raises ElmkException "File not found,bad name? (<path>)".
TextReader OpenLandmarkInput(const std::filesystem::path& path, Platform& platform = SilentPlatform());

/// Reads `path` with ReadLmkFile for an ".lmk" name and ReadQmxLandmarks
/// otherwise. The readers' errors pass unchanged; a reader that gives up
/// without a message raises ElmkException naming the file. An LMK file
/// without specimens gives an empty list.
std::unique_ptr<TdataList> LoadLandmarkFile(const std::filesystem::path& path, NumberFormat format,
                                           Platform& platform = SilentPlatform());

}  // namespace marlix
