/*
 * Loads the landmark data of a dialog operation into the shared MarlixState, and offers an opening
 * test that turns a FileError into the file-not-found message.
 */
#include "operations/dialog_input.h"

#include "formats/lmk_file.h"
#include "formats/qmx_reader.h"
#include "formats/text_reader.h"
#include "model/lmkcnst.h"
#include "model/specimen.h"
#include "shell/marlix_globals.h"

#include <fmt/format.h>

#include <filesystem>

namespace marlix::ops {

std::string FileNotFoundMessage(const std::string& fileName)
{
    return fmt::format("File not found,bad name? ({})", fileName);
}

void CheckCanOpen(const std::string& fileName)
{
    try {
        TextReader probe(std::filesystem::path(fileName), 16);
    } catch (const FileError&) {
        throw ElmkException(FileNotFoundMessage(fileName));
    }
}

int ReadDialogInput(MarlixState& state)
{
    // Cleared before reading, so a failure leaves no list and a count of 0, not the previous
    // input.
    state.InputData.reset();
    state.SpecimenCount = 0;
    std::unique_ptr<TdataList> list;
    if (state.InputExtension == ".LMK") {
        list = LoadLmkFile(state.InputFileName, state.numberFormat());
    } else {
        list = std::make_unique<TdataList>();
        TextReader file{std::filesystem::path(state.InputFileName)};
        TSpecimen* last = nullptr;
        ReadQmxLandmarks(file, state.numberFormat(), last, *list);
    }
    // Needed before the first specimen is indexed below; p comes from that one alone, and the
    // others are not compared with it.
    if (!list || list->Count() == 0)
        throw ElmkException(fmt::format("No specimens in {}", state.InputFileName));
    const int p = (*list)[0].nLM();
    state.SpecimenCount = list->Count();
    state.InputData = std::move(list);
    return p;
}

}  // namespace marlix::ops
