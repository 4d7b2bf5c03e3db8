#include "formats/landmark_file.h"

#include "formats/lmk_file.h"
#include "formats/qmx_reader.h"
#include "formats/text_reader.h"
#include "model/lmkcomm.h"


namespace marlix {

bool IsLmkFileName(const std::filesystem::path& path)
{
    const std::string name = path.filename().string();
    if (name.size() < 4)
        return false;
    const std::string_view ext = std::string_view(name).substr(name.size() - 4);
    return ext[0] == '.' && (ext[1] == 'l' || ext[1] == 'L') && (ext[2] == 'm' || ext[2] == 'M') &&
           (ext[3] == 'k' || ext[3] == 'K');
}

TextReader OpenLandmarkInput(const std::filesystem::path& path)
{
    // Every operation reports an input it cannot open in the same words.
    try {
        return TextReader(path);
    } catch (const FileError&) {
        throw ElmkException("File not found,bad name? (" + path.string() + ")");
    }
}

std::unique_ptr<TdataList> LoadLandmarkFile(const std::filesystem::path& path, NumberFormat format)
{
    if (IsLmkFileName(path)) {
        OpenLandmarkInput(path);  // the open-failure message; LoadLmkFile reads it
        return LoadLmkFile(path, format);
    }
    TextReader reader = OpenLandmarkInput(path);
    auto list = std::make_unique<TdataList>();
    TSpecimen* last = nullptr;
    if (!ReadQmxLandmarks(reader, format, last, *list))
        throw ElmkException("File \"" + path.string() + "\" was not read:\nit holds no specimens");
    return list;
}

}  // namespace marlix
