/*
 * Pairs an error caught while a reader runs with the file's name and line, and finds that place
 * again from a plain std::exception. RethrowWithPlace has to be called from inside a catch
 * handler, as ReadPlaced does, because its bare throw needs an exception in flight. The per-thread
 * ReaderCall chain tells ReadPlaced whether a callback raised the error instead.
 */
#include "formats/read_refusal.h"

#include "formats/text_reader.h"

namespace marlix {

const RefusalPlace* PlaceOf(const std::exception& error)
{
    // A cross-cast: std::exception and RefusalPlace are unrelated bases that meet only in
    // PlacedError, so the run-time type decides.
    return dynamic_cast<const RefusalPlace*>(&error);
}

void RefuseUtf16Text(TextReader& file)
{
    if (file.position() != 0)
        return;
    const char* mark = file.startsWith("\xFF\xFE") ? "FF FE" : file.startsWith("\xFE\xFF") ? "FE FF" : nullptr;
    if (mark)
        throw ElmkException(std::string("The file is UTF-16 text (it begins with the byte-order mark ") + mark +
                            "): save it as ANSI or UTF-8 text.");
}

namespace detail {

ReaderCall*& CurrentReaderCall()
{
    thread_local ReaderCall* current = nullptr;
    return current;
}

void RethrowWithPlace(const TextReader& file)
{
    if (file.fileName().empty())
        throw;
    const RefusalPlace place(file.fileName(), file.lineOfLastByte());
    // The most derived of the program's error types first, so that every
    // handler that caught the error before still catches it.
    try {
        throw;
    } catch (const ConversionError& e) {
        throw PlacedError<ConversionError>(e, place);
    } catch (const RangeError& e) {
        throw PlacedError<RangeError>(e, place);
    } catch (const ListIndexError& e) {
        throw PlacedError<ListIndexError>(e, place);
    } catch (const FileError& e) {
        throw PlacedError<FileError>(e, place);
    } catch (const ElmkException& e) {
        throw PlacedError<ElmkException>(e, place);
    } catch (const MarlixError& e) {
        throw PlacedError<MarlixError>(e, place);
    }
}

}  // namespace detail

}  // namespace marlix
