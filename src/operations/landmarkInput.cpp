/*
 * Loads landmark data for the dialogs, with ReadLandmarkInput as the single place that refuses an
 * empty list.
 */
#include "operations/landmarkInput.h"

#include "formats/landmark_file.h"
#include "formats/text_reader.h"
#include "model/file_paths.h"

namespace marlix::ops {

std::unique_ptr<TdataList> ReadLandmarkInput(const RunContext& run, const std::string& fileName)
{
    std::unique_ptr<TdataList> list = LoadLandmarkFile(PathFromName(fileName), run.format, run.platform);
    if (list->empty())
        throw ElmkException("File \"" + fileName + "\" was not read:\nit holds no specimens");
    return list;
}

void CheckCanOpen(const std::string& fileName)
{
    // The result is dropped; only the exception matters to the caller.
    OpenLandmarkInput(PathFromName(fileName), SilentPlatform());
}

DialogInput ReadDialogInput(const RunContext& run, const std::string& fileName)
{
    DialogInput input;
    input.data = ReadLandmarkInput(run, fileName);
    // Indexing the first specimen relies on ReadLandmarkInput having thrown for an empty list.
    input.p = (*input.data)[0].nLM();
    return input;
}

}  // namespace marlix::ops
