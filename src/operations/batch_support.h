#pragma once
// Steps shared by the batch operations: reading the input file into
// `InputData`, writing an LMK output, the extension checks and the clean-up
// that runs whether or not an error passed.

#include "model/platform.h"
#include "shell/marlix_globals.h"

#include <string>
#include <string_view>

namespace marlix {

class TdataList;
class TextReader;

namespace batch {

/// Opens `InputFileName`; "File not found,bad name? (%s)" when it cannot be opened.
TextReader OpenInput(const MarlixState& state);

/// Reads the open input into a new `InputData`. A reader that stops without
/// an error raises ElmkException naming the file: an unread file is never
/// taken for an empty one.
void ReadInputData(MarlixState& state, TextReader& reader);

/// OpenInput and ReadInputData.
void LoadInputData(MarlixState& state);

/// Writes `list` to `OutputFileName` with WriteLmkFile; the file is closed
/// also when writing fails, and a failed write or close raises FileError.
void WriteLmkOutput(const MarlixState& state, TdataList& list);

/// "Input file type must be .LMK" / "Output file type must be .LMK".
void CheckLmkExtensions(const MarlixState& state);

/// The "written" lines: "LMK file written to: " with the output's file name,
/// then "in directory: " with `OutputDirectory`.
void ListLmkWritten(MarlixState& state);

/// Clean-up of a batch operation: on leaving the scope, however it is left,
/// both lists are released, the busy cursor is popped and (when asked) the
/// short "OK" beep is given.
class RunScope {
public:
    RunScope(MarlixState& state, bool beepAtEnd);
    ~RunScope();
    RunScope(const RunScope&) = delete;
    RunScope& operator=(const RunScope&) = delete;

private:
    MarlixState& state_;
    bool beep_;
    BusyCursorGuard cursor_;
};

}  // namespace batch
}  // namespace marlix
