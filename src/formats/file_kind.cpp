#include "formats/file_kind.h"

#include "model/text_helpers.h"

namespace marlix {

FileKind FileKindOf(std::string_view name)
{
    const auto dot = name.rfind('.');
    if (dot == std::string_view::npos)
        return FileKind::Other;
    // A separator after the dot leaves an extension no kind has.
    const std::string_view ext = name.substr(dot);
    if (EqualNoCase(ext, ".LMK"))
        return FileKind::Lmk;
    if (EqualNoCase(ext, ".QMX"))
        return FileKind::Qmx;
    if (EqualNoCase(ext, ".CSV"))
        return FileKind::Csv;
    if (EqualNoCase(ext, ".M"))
        return FileKind::Matlab;
    return FileKind::Other;
}

}  // namespace marlix
