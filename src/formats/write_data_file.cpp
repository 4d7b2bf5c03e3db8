#include "formats/qmx_writer.h"

#include "formats/file_kind.h"
#include "formats/lmk_file.h"
#include "formats/text_writer.h"
#include "model/lmkcomm.h"
#include "model/platform.h"
#include "model/file_paths.h"


namespace marlix {

void WriteDataFile(const std::filesystem::path& fileName, TdataList& list, NumberFormat format, Platform& platform)
{
    BusyCursorGuard busy(platform);
    const FileKind kind = FileKindOf(NameFromPath(fileName.filename()));
    if (kind == FileKind::Other)
        throw ElmkException("File extension must be QMX or LMK.");

    // Refuse before the file is created or truncated.
    if (kind != FileKind::Lmk)
        CheckExportable(list, kind == FileKind::Qmx);

    // Half a file is worse than none: the writer replaces the file only once complete.
    TextWriter file(fileName);
    file.setPlatform(platform);
    switch (kind) {
    case FileKind::Lmk:
        WriteLmkFile(file, list, format);
        break;
    case FileKind::Qmx:
        WriteQmxLandmarks(file, list, format, true, false, false);
        break;
    case FileKind::Csv:
        WriteCsvLandmarks(file, list, format, true, false);
        break;
    case FileKind::Matlab:
        WriteMatlabLandmarks(file, list, true, format);
        break;
    case FileKind::Other:
        break;
    }
    file.close();
}

}  // namespace marlix
