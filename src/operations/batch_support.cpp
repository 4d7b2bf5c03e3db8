#include "operations/batch_support.h"

#include "formats/file_kind.h"
#include "formats/lmk_file.h"
#include "formats/text_reader.h"
#include "formats/text_writer.h"
#include "model/lmkcomm.h"
#include "model/file_names.h"

namespace marlix::batch {

TextReader OpenInput(const MarlixState& state)
{
    try {
        return TextReader(state.InputFileName);
    } catch (const FileError&) {
        throw ElmkException("File not found,bad name? (" + state.InputFileName + ")");
    }
}

void ReadInputData(MarlixState& state, TextReader& reader)
{
    state.InputData = std::make_unique<TdataList>();
    TSpecimen* first = nullptr;
    std::string why;
    if (!ReadLmkFile(reader, first, state.InputData, state.numberFormat(), &why))
        throw ElmkException("File \"" + state.InputFileName + "\" was not read:\n" + why);
}

void LoadInputData(MarlixState& state)
{
    TextReader reader = OpenInput(state);
    ReadInputData(state, reader);
}

void WriteLmkOutput(const MarlixState& state, TdataList& list)
{
    TextWriter writer(state.OutputFileName);
    WriteLmkFile(writer, list, state.numberFormat());
    writer.close();
}

void CheckLmkExtensions(const MarlixState& state)
{
    if (FileKindOf(state.InputFileName) != FileKind::Lmk)
        throw ElmkException("Input file type must be .LMK");
    if (FileKindOf(state.OutputFileName) != FileKind::Lmk)
        throw ElmkException("Output file type must be .LMK");
}

void ListLmkWritten(MarlixState& state)
{
    state.Listing("LMK file written to: " + ExtractFileName(state.OutputFileName));
    state.Listing("in directory: " + state.OutputDirectory);
}

RunScope::RunScope(MarlixState& state, bool beepAtEnd) : state_(state), beep_(beepAtEnd)
{
    state_.OutputData.reset();
}

RunScope::~RunScope()
{
    state_.InputData.reset();
    state_.OutputData.reset();
    if (beep_)
        platform().beep();
}

}  // namespace marlix::batch
