#include "formats/qmx_writer.h"

#include "formats/lmk_file.h"
#include "formats/text_writer.h"
#include "model/text_helpers.h"
#include "model/lmkcomm.h"
#include "model/platform.h"

#include <optional>
#include <system_error>

namespace marlix {

void WriteDataFile(const std::filesystem::path& fileName, TdataList& list, NumberFormat format)
{
    BusyCursorGuard busy;
    // The extension as typed, from the last period of the file name on.
    const std::string name = fileName.filename().string();
    const auto dot = name.rfind('.');
    const std::string ext = dot == std::string::npos ? std::string() : ToUpperAscii(std::string_view(name).substr(dot));

    enum class Kind { Lmk, Qmx, Csv, Matlab };
    Kind kind;
    if (ext == ".LMK")
        kind = Kind::Lmk;
    else if (ext == ".QMX")
        kind = Kind::Qmx;
    else if (ext == ".CSV")
        kind = Kind::Csv;
    else if (ext == ".M")
        kind = Kind::Matlab;
    else
        throw ElmkException("File extension must be QMX or LMK.");

    // Refuse before the file is created or truncated.
    if (kind != Kind::Lmk)
        CheckExportable(list, kind == Kind::Qmx);

    std::optional<TextWriter> file;
    file.emplace(fileName);
    try {
        switch (kind) {
        case Kind::Lmk:
            WriteLmkFile(*file, list, format);
            break;
        case Kind::Qmx:
            WriteQmxLandmarks(*file, list, format, true, false, false);
            break;
        case Kind::Csv:
            WriteCsvLandmarks(*file, list, format, true, false);
            break;
        case Kind::Matlab:
            WriteMatlabLandmarks(*file, list, true);
            break;
        }
        file->close();
    } catch (...) {
        // Half a file is worse than none.
        file.reset();
        std::error_code ec;
        std::filesystem::remove(fileName, ec);
        throw;
    }
}

}  // namespace marlix
