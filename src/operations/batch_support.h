#pragma once
// Steps shared by the batch operations: reading the input file into a list
// the operation owns, writing an LMK output, the extension checks and the
// clean-up that runs whether or not an error passed.

#include "formats/lmk_file.h"
#include "formats/qmx_reader.h"
#include "formats/spool.h"
#include "formats/text_writer.h"
#include "model/platform.h"
#include "model/run_context.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace marlix {

class TdataList;
class TextReader;
class TSpecimen;

namespace ops::batch {

/// Opens `files.input` for `run`; "File not found,bad name? (%s)" when it
/// cannot be opened.
TextReader OpenInput(const RunContext& run, const RunFiles& files);

/// Reads the open input into a new list. A reader that stops without an
/// error raises ElmkException naming the file: an unread file is never
/// taken for an empty one.
std::unique_ptr<TdataList> ReadInputData(const RunContext& run, const RunFiles& files, TextReader& reader);

/// OpenInput and ReadInputData.
std::unique_ptr<TdataList> LoadInputData(const RunContext& run, const RunFiles& files);

/// Writes `list` to `files.output` with WriteLmkFile; the file is closed
/// also when writing fails, and a failed write or close raises FileError.
void WriteLmkOutput(const RunContext& run, const RunFiles& files, TdataList& list);

/// Reads the open input one specimen at a time, handing each to `take` as
/// soon as it is complete; errors as ReadInputData's.
void ReadEachSpecimen(const RunContext& run, const RunFiles& files, TextReader& reader,
                      const std::function<void(std::unique_ptr<TSpecimen>)>& take);

/// One pass, number `pass` (0-based) of `passes`, of an operation that reads
/// its LMK input several times instead of holding it: opens `files.input`
/// and hands every specimen to `take`, as ReadEachSpecimen. The progress
/// reported is that of the whole run; the reader's warnings are shown by the
/// first pass only. Returns the number of specimens read.
std::size_t ReadSpecimensPass(const RunContext& run, const RunFiles& files, int pass, int passes,
                              const std::function<void(std::unique_ptr<TSpecimen>)>& take);

/// Runs `read` with the platform of pass `pass` (0-based) of `passes`, the
/// one ReadSpecimensPass gives its reader: for passes over an input that
/// ReadSpecimensPass does not read.
void WithPassPlatform(const RunContext& run, int pass, int passes, const std::function<void(Platform&)>& read);

/// ReadSpecimensPass through ReadLmkFileInTwo: a large input is read in two
/// parts at once, the later one on a thread of its own (see `sinks`).
void ReadSpecimensPassInTwo(const RunContext& run, const RunFiles& files, int pass, int passes,
                            const SpecimenSinksInTwo& sinks);

/// Receives the specimens of a pass one by one.
using SpecimenTaker = std::function<void(std::unique_ptr<TSpecimen>)>;

/// The first pass, of `passes`, over an input of QMX landmark data held one
/// row at a time: checks the whole matrix (CheckQmxLandmarks), so a refused
/// input is refused with the reader's message before anything else.
QmxLandmarkShape CheckQmxInputPass(const RunContext& run, const RunFiles& files, int passes,
                                   const QmxRowIDSink& ids = {});

/// Pass `pass` of `passes` over that input: hands every row's specimen to
/// `take` as soon as it is read (ReadQmxLandmarksEach); a file that no
/// longer fits `shape` raises ThrowInputChanged.
void ReadQmxInputPass(const RunContext& run, const RunFiles& files, const QmxLandmarkShape& shape, int pass,
                      int passes, const SpecimenTaker& take);

/// The only pass, of `passes`, over such an input, for a caller that can
/// undo what it did with the specimens (ReadQmxLandmarksOnce): every row's
/// specimen goes to `take` as soon as it is read, and the whole matrix is
/// checked, with the messages of CheckQmxInputPass.
QmxLandmarkShape ReadQmxInputOnce(const RunContext& run, const RunFiles& files, int pass, int passes,
                                  const SpecimenTaker& take);

/// The row IDs of such an input, when `wanted` (for an output whose labels
/// come before its values): the checking pass keeps them in a spool, or,
/// where the system has no place for one, one more pass (the second) reads
/// them.
class QmxInputIDs {
public:
    explicit QmxInputIDs(bool wanted)
    {
        if (wanted)
            spool_.emplace();
    }
    /// The passes over the input: the check and `readings` after it, and one
    /// more when the IDs are wanted but cannot be spooled.
    int passes(int readings) const { return 1 + readings + (spool_ && !spool_->usable() ? 1 : 0); }
    /// CheckQmxInputPass, keeping the IDs when wanted.
    QmxLandmarkShape check(const RunContext& run, const RunFiles& files, int passes);
    /// Hands each row's ID to `take`, in row order; only when wanted.
    void replay(const RunContext& run, const RunFiles& files, const QmxLandmarkShape& shape, int passes,
                const std::function<void(const std::string&)>& take);

private:
    std::optional<Spool> spool_;
};

/// A later pass, number `pass` of `passes`, over an input whose first pass
/// found `count` specimens: hands each to `take` with its 1-based number and
/// raises ThrowInputChanged when the file holds more or fewer.
void ReadAgainPass(const RunContext& run, const RunFiles& files, int pass, int passes, std::size_t count,
                   const std::function<void(std::size_t number, std::unique_ptr<TSpecimen>)>& take);

/// Raises ElmkException "File \"%s\" changed while it was read.": a later
/// pass of ReadSpecimensPass found other specimens than the first.
[[noreturn]] void ThrowInputChanged(const RunFiles& files);

/// Reads the input one specimen at a time and writes each one, after
/// `change`, to `files.output` as WriteLmkFile would: memory stays that of
/// one specimen whatever the file's size, and the bytes are those of
/// ReadInputData, the changes and WriteLmkOutput. The output is started with
/// the first specimen (at the end for a file without any) and replaces an
/// existing file, the input itself too, only once complete and the input
/// closed; errors as ReadInputData's.
void RewriteLmkEach(const RunContext& run, const RunFiles& files, TextReader&& reader,
                    const std::function<void(TSpecimen&)>& change);

/// The LMK output of a run that writes while it reads but must finish the
/// pass before it may report a write error, because the whole-list run
/// listed or refused things first: the file is opened by the first write,
/// and a FileError met on the way is held (later writes are skipped) until
/// close() raises it.
class HeldErrorLmkOutput {
public:
    HeldErrorLmkOutput(const RunContext& run, const RunFiles& files);

    /// WriteLmkFile of `list`, unless an earlier write failed.
    void write(TdataList& list);
    /// `text`, made by WriteLmkFile elsewhere, unless an earlier write failed.
    void write(std::string_view text);
    bool failed() const { return error_ != nullptr; }
    /// Raises the held error; else closes the output, which is created
    /// empty when nothing was written.
    void close();

private:
    void attempt(const std::function<void()>& write);

    const RunContext& run_;
    const RunFiles& files_;
    std::optional<TextWriter> writer_;
    std::exception_ptr error_;
};

/// "Input file type must be .LMK" / "Output file type must be .LMK".
void CheckLmkExtensions(const RunFiles& files);

/// The "written" lines: "LMK file written to: " with the output's file name,
/// then "in directory: " with `files.outputDirectory`.
void ListLmkWritten(const RunContext& run, const RunFiles& files);

/// Clean-up of a batch operation: on leaving the scope, however it is left,
/// the busy cursor is popped and (when asked) the short "OK" beep is given.
class RunScope {
public:
    RunScope(const RunContext& run, bool beepAtEnd);
    ~RunScope();
    RunScope(const RunScope&) = delete;
    RunScope& operator=(const RunScope&) = delete;

private:
    Platform& platform_;
    bool beep_;
    BusyCursorGuard cursor_;
};

}  // namespace ops::batch
}  // namespace marlix
