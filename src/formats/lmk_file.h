#pragma once
// LMK files: the reader (the whole grammar, as users' files hold it), the
// writer (the canonical form) and the loaders every operation uses.

#include "model/lmkcomm.h"
#include "model/number_format.h"
#include "model/platform.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace marlix {

class TextReader;
class TextWriter;

/// Reads a whole LMK file into `list` (an empty list made by the caller).
/// True when the whole file was read; `firstSpecimen` then points at the
/// first specimen (left unchanged for a file without specimens). False when
/// a count after '=' was empty (or -1) or a RADII header did not hold four
/// fields; `whyStopped`, when given, then says which line. On false or on an
/// error (ElmkException, ConversionError, RangeError, ListIndexError,
/// FileError) the data read so far is released: `list` and `firstSpecimen`
/// are cleared. Lets pending events run once per specimen.
bool ReadLmkFile(TextReader& file, TSpecimen*& firstSpecimen, std::unique_ptr<TdataList>& list,
                 NumberFormat fmt, std::string* whyStopped = nullptr);

/// Receives the specimens of ReadLmkFileEach one by one.
using SpecimenSink = std::function<void(std::unique_ptr<TSpecimen>)>;

/// Reads an LMK file as ReadLmkFile does, but hands every specimen to `take`
/// as soon as it is complete (when the next one begins, or at the end of the
/// file) instead of keeping them: memory stays that of one specimen. Result,
/// IDs, messages and events as ReadLmkFile. On false or an error, the
/// specimens already handed over are the caller's to discard.
bool ReadLmkFileEach(TextReader& file, const SpecimenSink& take, NumberFormat fmt,
                     std::string* whyStopped = nullptr);

/// Receives where each specimen of ReadLmkFileIndexed begins: the byte
/// offset and the line number of its LM= or LM3= line.
using SpecimenStartSink = std::function<void(std::uint64_t offset, long long line)>;

/// ReadLmkFileEach for a piece of a file that begins with a specimen and
/// follows `specimensBefore` specimens: specimen numbers and default IDs,
/// in the specimens and in the messages, are those of the whole file. Lets
/// a tool read a file piece by piece and still say what the reader says.
/// `start`, when given, is told where each specimen begins, as by
/// ReadLmkFileIndexed.
bool ReadLmkFilePart(TextReader& file, const SpecimenSink& take, NumberFormat fmt, int specimensBefore,
                     std::string* whyStopped = nullptr, const SpecimenStartSink* start = nullptr);

/// ReadLmkFileEach that also tells `start` where every specimen begins, just
/// before it is read. The bytes from there up to the next specimen's start
/// (or the end of the file), read with ReadLmkFilePart from that line number
/// after as many specimens, give the same specimen again.
bool ReadLmkFileIndexed(TextReader& file, const SpecimenSink& take, const SpecimenStartSink& start, NumberFormat fmt,
                        std::string* whyStopped = nullptr);

/// True when `specimen`, the `number`th (from 0) a reader handed over, had
/// no ID line and so bears its number as its ID. An ID line's ID always holds
/// a blank, so this tells the two apart wherever the numbering started.
bool HasNumberedID(const TSpecimen& specimen, std::size_t number);

/// Where ReadLmkFileInTwo hands the specimens.
struct SpecimenSinksInTwo {
    /// On the calling thread, in file order: the specimens before the cut,
    /// and those after it too when the second thread's reading is not used.
    SpecimenSink first;
    /// On a thread of its own, in file order: the specimens from the cut on.
    /// Their numbers, and the IDs of those without one, count from 0 there:
    /// HasNumberedID tells which IDs are to be renumbered once joined.
    SpecimenSink second;
    /// On the calling thread, once that thread has ended: what `second` (and
    /// `secondStart`) took is not used; `first` gets, or got, it instead.
    std::function<void()> dropSecond;
    /// Optional: on the calling thread, once that thread has ended, when what
    /// `second` took is used: the line number the second part begins on.
    std::function<void(long long line)> keepSecond;
    /// Optional: where each specimen `first` gets begins (ReadLmkFileIndexed).
    SpecimenStartSink firstStart;
    /// Optional: the same for `second`, on its thread: offsets in the file,
    /// line numbers counted from 1 at the cut.
    SpecimenStartSink secondStart;
};

/// ReadLmkFileEach of `file` (opened on `path`, nothing read yet), on two
/// threads for a file of at least `minimumSize` bytes: the part from the
/// first specimen line after the middle (LM= or LM3= at the start of a
/// line) is read on a second thread while `file` is read up to it. That
/// reading confirms that a specimen starts exactly there; when it does not,
/// or when the second part holds anything but plain specimens (a stop, an
/// error, a warning), that part is read again on the calling thread. So the
/// result, the messages, the warnings and the errors are exactly those of
/// ReadLmkFileEach. Events and progress (of both parts) go to the platform
/// of `file`, from the calling thread only. On an error, what the sinks got
/// is the caller's to discard.
bool ReadLmkFileInTwo(TextReader& file, const std::filesystem::path& path, const SpecimenSinksInTwo& sinks,
                      NumberFormat fmt, std::string* whyStopped = nullptr,
                      std::uint64_t minimumSize = std::uint64_t{16} << 20);

/// True when `line` begins a specimen (LM= or LM3=, any case, blanks
/// around): where a tool cuts a file into such pieces.
bool IsSpecimenLine(std::string_view line);

/// Writes `list` in the canonical form (CR LF line ends). Before a specimen
/// without an image name is written, its ranges are recomputed and baseY is
/// set to yMax. Write failures raise FileError.
void WriteLmkFile(TextWriter& file, TdataList& list, NumberFormat fmt);

/// The message of a file the reader stopped on without an error.
std::string LmkNotReadMessage(const std::filesystem::path& path, const std::string& whyStopped);

/// Opens and reads `path`. A file the reader stops on without an error
/// raises ElmkException naming the file; errors pass unchanged.
std::unique_ptr<TdataList> LoadLmkFile(const std::filesystem::path& path, NumberFormat fmt,
                                      Platform& platform = SilentPlatform());

/// Creates or truncates `path`, writes `list` and closes the file; any
/// failure raises FileError naming the file.
void SaveLmkFile(const std::filesystem::path& path, TdataList& list, NumberFormat fmt,
                 Platform& platform = SilentPlatform());

}  // namespace marlix
