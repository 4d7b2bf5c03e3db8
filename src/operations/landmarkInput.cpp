#include "operations/landmarkInput.h"

#include "formats/landmark_file.h"
#include "shell/marlix_globals.h"

namespace marlix {

std::unique_ptr<TdataList> ReadLandmarkInput(const MarlixState& state)
{
    std::unique_ptr<TdataList> list = LoadLandmarkFile(state.InputFileName, state.numberFormat());
    if (list->empty())
        throw ElmkException("File \"" + state.InputFileName + "\" was not read:\nit holds no specimens");
    return list;
}

}  // namespace marlix
