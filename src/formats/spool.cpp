/*
 * Keeps raw records and length-prefixed texts back to back in one std::tmpfile stream. Nothing
 * marks a record's kind, so gets must repeat the order and sizes of the puts, with rewind()
 * between writing and reading. Callers check usable() first, since the other methods use the
 * stream untested.
 */
#include "formats/spool.h"

#include "model/lmkcnst.h"

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace marlix {

namespace {

[[noreturn]] void ThrowSpoolError(const char* what)
{
    // Each operation clears errno first, so 0 here means that the data ran out without a system
    // error.
    throw FileError(std::string("Cannot ") + what + " a temporary file: " +
                    (errno != 0 ? std::strerror(errno) : "it ended early"));
}

}  // namespace

Spool::Spool() : file_(std::tmpfile()) {}

Spool::~Spool()
{
    if (file_)
        std::fclose(file_);
}

void Spool::put(const void* data, std::size_t size)
{
    errno = 0;
    if (std::fwrite(data, 1, size, file_) != size)
        ThrowSpoolError("write");
}

void Spool::put(std::string_view text)
{
    // The length goes first, in a fixed 64-bit form: "abc" takes 8 + 3 bytes.
    const auto size = static_cast<std::uint64_t>(text.size());
    put(&size, sizeof size);
    put(text.data(), text.size());
}

void Spool::rewind()
{
    errno = 0;
    // Buffered records reach the file here, so a full disk shows now.
    if (std::fflush(file_) != 0 || std::fseek(file_, 0, SEEK_SET) != 0)
        ThrowSpoolError("write");
}

void Spool::get(void* data, std::size_t size)
{
    errno = 0;
    if (std::fread(data, 1, size, file_) != size)
        ThrowSpoolError("read");
}

void Spool::get(std::string& text)
{
    std::uint64_t size = 0;
    get(&size, sizeof size);
    text.resize(static_cast<std::size_t>(size));
    get(text.data(), text.size());
}

void Spool::replayTexts(std::size_t count, const std::function<void(const std::string&)>& take)
{
    rewind();
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        get(text);
        take(text);
    }
}

}  // namespace marlix
