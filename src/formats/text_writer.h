#pragma once
// Buffered text output. Every write, the flush and the close are checked: a
// failure (disk full, no permission) raises FileError naming the file, so a
// failed write is never taken for success. Lines end with CR LF. A file is
// replaced whole or not at all (see ReplacementFile): its new bytes take its
// place at close(), and a writer destroyed before that leaves it as it was.

#include "formats/replacement_file.h"
#include "model/platform.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace marlix {

class TextWriter {
public:
    static constexpr std::size_t kDefaultBufferSize = std::size_t{1} << 20;

    /// Starts the file that replaces `path` at close(); FileError naming the
    /// file when it cannot be created.
    explicit TextWriter(const std::filesystem::path& path, std::size_t bufferSize = kDefaultBufferSize);
    /// A writer that collects the text in memory (see str()).
    static TextWriter toMemory();

    TextWriter(TextWriter&&) noexcept;
    TextWriter& operator=(TextWriter&&) = delete;
    TextWriter(const TextWriter&) = delete;
    TextWriter& operator=(const TextWriter&) = delete;
    /// A writer that was not closed discards what it wrote: the file keeps
    /// its old bytes, or stays absent.
    ~TextWriter();

    void write(std::string_view text)
    {
        if (text.size() > cap_ - end_)
            writeSlow(text);
        else {
            std::memcpy(buf_.get() + end_, text.data(), text.size());
            end_ += text.size();
        }
    }
    void put(char c)
    {
        if (end_ == cap_)
            flushBuffer();
        buf_[end_++] = c;
    }
    /// CR LF.
    void endLine()
    {
        if (cap_ - end_ < 2)
            flushBuffer();
        buf_[end_++] = '\r';
        buf_[end_++] = '\n';
    }
    /// `text` followed by CR LF.
    void writeLine(std::string_view text)
    {
        write(text);
        endLine();
    }
    /// A decimal integer.
    void writeInt(long long value);
    /// FormatFixed(value, precision, digits) with `decimal` as decimal mark.
    void writeFixed(double value, int precision, int digits, char decimal);
    /// writeFixed's text, or with `fullPrecision` the shortest text that
    /// reads back to exactly `value` (FormatShortestTo).
    void writeReal(double value, int precision, int digits, char decimal, bool fullPrecision)
    {
        if (fullPrecision)
            writeShortest(value, decimal);
        else
            writeFixed(value, precision, digits, decimal);
    }
    /// FormatShortestTo(value) with `decimal` as decimal mark.
    void writeShortest(double value, char decimal);

    /// Hands the buffered text to the file.
    void flush();
    /// Flushes, closes and puts the new file in place; raises FileError when
    /// anything failed, leaving the old file as it was.
    void close();
    /// Flushes and closes the file without putting it in place: the file
    /// handed back does that at commit(), or drops the new bytes when
    /// destroyed first, so that several files can be replaced together once
    /// all were written. FileError as close(). File writers only.
    ReplacementFile finish();

    /// The text written so far (memory writers only).
    const std::string& str()
    {
        flushBuffer();
        return memory_;
    }
    /// Hands over the text written so far in `into` and starts afresh in
    /// the room `into` had (memory writers only).
    void takeText(std::string& into)
    {
        flushBuffer();
        into.clear();
        memory_.swap(into);
    }
    const std::string& fileName() const { return fileName_; }
    /// The front end of the run this file belongs to: the readers and writers
    /// let its pending events run, report progress and show warnings there.
    Platform& platform() const { return *platform_; }
    void setPlatform(Platform& platform) { platform_ = &platform; }

private:
    TextWriter();
    void flushBuffer();
    void writeSlow(std::string_view text);
    // Reserves `count` bytes and returns where to write them.
    char* reserve(std::size_t count)
    {
        if (cap_ - end_ < count)
            flushBuffer();
        return buf_.get() + end_;
    }
    [[noreturn]] void fail(int error);

    std::unique_ptr<char[]> buf_;
    std::size_t cap_ = 0;
    std::size_t end_ = 0;
    std::FILE* file_ = nullptr;
    std::optional<ReplacementFile> output_;
    bool memoryMode_ = false;
    std::string memory_;
    std::string fileName_;
    Platform* platform_ = &SilentPlatform();
};

}  // namespace marlix
