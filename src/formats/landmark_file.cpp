/*
 * Chooses the reader for an operation's landmark data by file name alone, never by content, and
 * gives both formats the same message when the file cannot be opened.
 */
#include "formats/landmark_file.h"

#include "formats/file_kind.h"
#include "formats/lmk_file.h"
#include "formats/qmx_reader.h"
#include "formats/text_reader.h"
#include "model/lmkcomm.h"
#include "model/file_paths.h"


namespace marlix {

bool IsLmkFileName(const std::filesystem::path& path)
{
    // Only the last path component counts, so a folder named "x.lmk" does not make the files in it
    // LMK.
    return FileKindOf(NameFromPath(path.filename())) == FileKind::Lmk;
}

TextReader OpenLandmarkInput(const std::filesystem::path& path, Platform& platform)
{
    // Every operation reports an input it cannot open in the same words.
    try {
        TextReader reader(path);
        reader.setPlatform(platform);
        return reader;
    } catch (const FileError&) {
        throw ElmkException("File not found,bad name? (" + NameFromPath(path) + ")");
    }
}

std::unique_ptr<TdataList> LoadLandmarkFile(const std::filesystem::path& path, NumberFormat format,
                                           Platform& platform)
{
    if (IsLmkFileName(path)) {
        // The returned reader is a temporary, gone at the end of this statement, so LoadLmkFile
        // starts from its own opening of the path.
        OpenLandmarkInput(path, platform);  // the open-failure message; LoadLmkFile reads it
        return LoadLmkFile(path, format, platform);
    }
    TextReader reader = OpenLandmarkInput(path, platform);
    auto list = std::make_unique<TdataList>();
    TSpecimen* last = nullptr;
    // A false result becomes an exception here, and the unique_ptr then frees whatever the list
    // holds.
    if (!ReadQmxLandmarks(reader, format, last, *list))
        throw ElmkException("File \"" + NameFromPath(path) + "\" was not read:\nit holds no specimens");
    return list;
}

}  // namespace marlix
