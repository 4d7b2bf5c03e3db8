#include "operations/landmarkInput.h"

#include "formats/lmk_file.h"
#include "formats/qmx_reader.h"
#include "formats/text_reader.h"
#include "shell/marlix_globals.h"

namespace marlix {

std::unique_ptr<TdataList> ReadLandmarkInput(const MarlixState& state)
{
    std::unique_ptr<TdataList> list;
    if (state.InputExtension == ".LMK") {
        list = LoadLmkFile(state.InputFileName, state.numberFormat());
    } else {
        TextReader file(state.InputFileName);
        list = std::make_unique<TdataList>();
        TSpecimen* last = nullptr;
        ReadQmxLandmarks(file, state.numberFormat(), last, *list);
    }
    if (list->empty())
        throw ElmkException("File \"" + state.InputFileName + "\" holds no specimens.");
    return list;
}

}  // namespace marlix
