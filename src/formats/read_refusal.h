#pragma once
// Where a reader refused a file: the file's name and the line it was
// reading, carried beside the error it raised. The error keeps its type and
// its message, so the window shows the message alone as ever, and the
// command line can name the place.

#include "model/lmkcnst.h"

#include <exception>
#include <string>
#include <utility>

namespace marlix {

class TextReader;

class RefusalPlace {
public:
    RefusalPlace(std::string file, long long line) : file_(std::move(file)), line_(line) {}
    RefusalPlace(const RefusalPlace&) = default;
    RefusalPlace& operator=(const RefusalPlace&) = default;
    virtual ~RefusalPlace() = default;

    /// The file's name as the reader opened it.
    const std::string& file() const { return file_; }
    /// 1-based line the reader was reading.
    long long line() const { return line_; }

private:
    std::string file_;
    long long line_ = 0;
};

/// An error of type `Error` raised by a reader, with its place.
template <class Error>
class PlacedError : public Error, public RefusalPlace {
public:
    PlacedError(const Error& error, const RefusalPlace& place) : Error(error), RefusalPlace(place) {}
};

/// The place `error` carries, or null.
const RefusalPlace* PlaceOf(const std::exception& error);

/// Runs a reader on `file`: an error it raises (a MarlixError) leaves with
/// the name of the file and the line the reader had reached, its type and
/// message unchanged. Errors raised by the caller's own callbacks (see
/// CallSink), errors that have a place already, and every error when
/// `file` reads a text in memory pass as they are.
template <class Read>
decltype(auto) ReadPlaced(const TextReader& file, Read&& read);

/// Calls a callback of the reader's caller (a specimen sink, a check that
/// the file changed): what it raises is not the file's fault, so it
/// leaves the reader without a place.
template <class Call>
decltype(auto) CallSink(Call&& call);

/// Raises ElmkException, "The file is UTF-16 text ...", when `file` is at
/// its beginning and that begins with a UTF-16 byte-order mark: the
/// readers read single-byte text, and every line of such a file would
/// otherwise be refused for its own reason.
void RefuseUtf16Text(TextReader& file);

namespace detail {

/// The innermost reader running on this thread: set when a callback of its
/// caller raised.
struct ReaderCall {
    bool sinkRaised = false;
    ReaderCall* outer = nullptr;
};
ReaderCall*& CurrentReaderCall();
[[noreturn]] void RethrowWithPlace(const TextReader& file);

}  // namespace detail

template <class Read>
decltype(auto) ReadPlaced(const TextReader& file, Read&& read)
{
    detail::ReaderCall call;
    call.outer = std::exchange(detail::CurrentReaderCall(), &call);
    struct Restore {
        detail::ReaderCall& call;
        ~Restore() { detail::CurrentReaderCall() = call.outer; }
    } restore{call};
    try {
        return read();
    } catch (const RefusalPlace&) {
        throw;
    } catch (const MarlixError&) {
        if (call.sinkRaised)
            throw;
        detail::RethrowWithPlace(file);
    }
}

template <class Call>
decltype(auto) CallSink(Call&& call)
{
    try {
        return call();
    } catch (...) {
        if (detail::ReaderCall* reader = detail::CurrentReaderCall())
            reader->sinkRaised = true;
        throw;
    }
}

}  // namespace marlix
