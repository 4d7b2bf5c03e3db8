#pragma once
// Buffered text output. Every write, the flush and the close are checked: a
// failure (disk full, no permission) raises FileError naming the file, so a
// failed write is never taken for success. Lines end with CR LF.

#include "model/platform.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace marlix {

class TextWriter {
public:
    static constexpr std::size_t kDefaultBufferSize = std::size_t{1} << 20;

    /// Creates or truncates `path`; FileError naming the file on failure.
    explicit TextWriter(const std::filesystem::path& path, std::size_t bufferSize = kDefaultBufferSize);
    /// A writer that collects the text in memory (see str()).
    static TextWriter toMemory();

    TextWriter(TextWriter&&) noexcept;
    TextWriter& operator=(TextWriter&&) = delete;
    TextWriter(const TextWriter&) = delete;
    TextWriter& operator=(const TextWriter&) = delete;
    /// Closes a writer that was not closed, ignoring errors: only close()
    /// confirms that everything reached the file.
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

    /// Hands the buffered text to the file.
    void flush();
    /// Flushes and closes; raises FileError when anything failed.
    void close();

    /// The text written so far (memory writers only).
    const std::string& str()
    {
        flushBuffer();
        return memory_;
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
    bool memoryMode_ = false;
    std::string memory_;
    std::string fileName_;
    Platform* platform_ = &SilentPlatform();
};

}  // namespace marlix
