/*
 * Gathers output in one fixed buffer and passes it on when room runs out, either to the stream of
 * a ReplacementFile or to a string in memory. The inline writers in the class fill the buffer
 * directly and come here only for the overflow, while the number writers reserve room, format in
 * place and then advance end_. A file writer ends with close() or finish(); both clear file_, and
 * buffered text flushed after that raises FileError.
 */
#include "formats/text_writer.h"

#include "formats/params.h"
#include "model/file_paths.h"
#include "model/lmkcnst.h"

#include <cassert>
#include <cerrno>
#include <charconv>
#include <utility>

namespace marlix {

// A bufferSize of 10 becomes 64: reserve() flushes but never grows the buffer, so an empty one
// must hold the 24 bytes writeInt asks for.
TextWriter::TextWriter(const std::filesystem::path& path, std::size_t bufferSize)
    : cap_(bufferSize < 64 ? 64 : bufferSize), fileName_(NameFromPath(path))
{
    output_.emplace(path);
    file_ = output_->stream();
    // We buffer ourselves; unbuffered stdio makes every failure show at once.
    std::setvbuf(file_, nullptr, _IONBF, 0);
    buf_ = std::make_unique_for_overwrite<char[]>(cap_);
}

TextWriter::TextWriter() : cap_(4096), memoryMode_(true)
{
    buf_ = std::make_unique_for_overwrite<char[]>(cap_);
}

TextWriter TextWriter::toMemory()
{
    return TextWriter();
}

// file_ is borrowed from output_, so both move together and the source keeps no stream.
TextWriter::TextWriter(TextWriter&& other) noexcept
    : buf_(std::move(other.buf_)),
      cap_(std::exchange(other.cap_, 0)),
      end_(std::exchange(other.end_, 0)),
      file_(std::exchange(other.file_, nullptr)),
      output_(std::move(other.output_)),
      memoryMode_(other.memoryMode_),
      memory_(std::move(other.memory_)),
      fileName_(std::move(other.fileName_)),
      platform_(other.platform_)
{
}

TextWriter::~TextWriter() = default;

void TextWriter::fail(int error)
{
    throw FileError("Cannot write file \"" + fileName_ + "\": " + std::strerror(error));
}

void TextWriter::flushBuffer()
{
    if (end_ == 0)
        return;
    if (memoryMode_) {
        memory_.append(buf_.get(), end_);
        end_ = 0;
        return;
    }
    if (!file_)
        throw FileError("Cannot write file \"" + fileName_ + "\": the file is closed");
    // A short fwrite need not set errno, so a stale value is cleared first and EIO stands in when
    // none was set.
    errno = 0;
    const std::size_t done = std::fwrite(buf_.get(), 1, end_, file_);
    if (done != end_) {
        const int error = errno != 0 ? errno : EIO;
        // Emptied before throwing, so a later flush does not send again bytes that may be partly
        // written.
        end_ = 0;
        fail(error);
    }
    end_ = 0;
}

// Flushing first keeps the text in order. With cap_ 64 and end_ 60, a text of 10 bytes is buffered
// after the flush, while one of 100 bypasses the buffer.
void TextWriter::writeSlow(std::string_view text)
{
    flushBuffer();
    if (text.size() <= cap_) {
        std::memcpy(buf_.get(), text.data(), text.size());
        end_ = text.size();
        return;
    }
    if (memoryMode_) {
        memory_.append(text);
        return;
    }
    if (!file_)
        throw FileError("Cannot write file \"" + fileName_ + "\": the file is closed");
    errno = 0;
    if (std::fwrite(text.data(), 1, text.size(), file_) != text.size())
        fail(errno != 0 ? errno : EIO);
}

void TextWriter::writeInt(long long value)
{
    // The longest value, -9223372036854775808, takes 20 characters, so to_chars cannot run out of
    // room.
    char* out = reserve(24);
    const auto result = std::to_chars(out, out + 24, value);
    end_ += static_cast<std::size_t>(result.ptr - out);
}

void TextWriter::writeFixed(double value, int precision, int digits, char decimal)
{
    const std::size_t room = kFormatFixedMaxLength + static_cast<std::size_t>(digits > 0 ? digits : 0);
    char* out = reserve(room);
    end_ += static_cast<std::size_t>(FormatFixedTo(out, value, precision, digits, decimal) - out);
}

void TextWriter::writeShortest(double value, char decimal)
{
    char* out = reserve(kFormatShortestMaxLength);
    end_ += static_cast<std::size_t>(FormatShortestTo(out, value, decimal) - out);
}

void TextWriter::flush()
{
    flushBuffer();
    if (file_ && std::fflush(file_) != 0)
        fail(errno);
}

void TextWriter::close()
{
    if (memoryMode_) {
        flushBuffer();
        return;
    }
    // Already closed or finished: a second close() does nothing.
    if (!file_)
        return;
    // Must come while file_ is still set; if it throws, commit() is not reached.
    flushBuffer();
    file_ = nullptr;
    output_->commit();
}

ReplacementFile TextWriter::finish()
{
    assert(!memoryMode_ && file_);
    flushBuffer();
    file_ = nullptr;
    output_->finish();
    // Moved out before the reset, so the caller alone decides on commit().
    ReplacementFile finished(std::move(*output_));
    output_.reset();
    return finished;
}

}  // namespace marlix
