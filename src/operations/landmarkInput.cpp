#include "operations/landmarkInput.h"

#include "formats/landmark_file.h"
#include "formats/text_reader.h"
#include "shell/marlix_globals.h"

namespace marlix {

std::unique_ptr<TdataList> ReadLandmarkInput(const MarlixState& state)
{
    std::unique_ptr<TdataList> list = LoadLandmarkFile(state.InputFileName, state.numberFormat());
    if (list->empty())
        throw ElmkException("File \"" + state.InputFileName + "\" was not read:\nit holds no specimens");
    return list;
}

namespace ops {

std::unique_ptr<TdataList> ReadLandmarkInput(const RunContext& run, const std::string& fileName)
{
    std::unique_ptr<TdataList> list = LoadLandmarkFile(fileName, run.format, run.platform);
    if (list->empty())
        throw ElmkException("File \"" + fileName + "\" was not read:\nit holds no specimens");
    return list;
}

void CheckCanOpen(const std::string& fileName)
{
    OpenLandmarkInput(fileName, SilentPlatform());
}

int ReadDialogInput(MarlixState& state)
{
    state.InputData.reset();
    state.SpecimenCount = 0;
    std::unique_ptr<TdataList> list = marlix::ReadLandmarkInput(state);
    const int p = (*list)[0].nLM();
    state.SpecimenCount = list->Count();
    state.InputData = std::move(list);
    return p;
}

DialogInput ReadDialogInput(const RunContext& run, const std::string& fileName)
{
    DialogInput input;
    input.data = ReadLandmarkInput(run, fileName);
    input.p = (*input.data)[0].nLM();
    return input;
}

}  // namespace ops
}  // namespace marlix
