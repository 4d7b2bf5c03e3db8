#include "operations/batch_support.h"

#include "formats/file_kind.h"
#include "formats/lmk_file.h"
#include "formats/text_reader.h"
#include "formats/text_writer.h"
#include "model/lmkcomm.h"
#include "shell/file_names.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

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

std::string Format(const char* format, ...)
{
    std::va_list args;
    va_start(args, format);
    std::va_list again;
    va_copy(again, args);
    const int length = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::vector<char> buffer(static_cast<std::size_t>(length < 0 ? 0 : length) + 1);
    std::vsnprintf(buffer.data(), buffer.size(), format, again);
    va_end(again);
    return std::string(buffer.data(), buffer.size() - 1);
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
