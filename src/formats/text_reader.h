#pragma once
// Buffered reader of a single-byte text file with a position inside the
// current line, in the manner of a classic text file: readLine returns the
// rest of the current line and moves to the next one; seekEof and seekEoln
// skip blanks. A line ends at LF, at CR LF, at CR CR LF (a CR LF file that
// went through a CR LF conversion once more) or at a CR alone (old Macintosh
// files).

#include "model/platform.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace marlix {

class ReadAhead;

class TextReader {
public:
    static constexpr std::size_t kDefaultBufferSize = std::size_t{1} << 20;
    /// Longer lines raise ElmkException instead of growing the buffer further.
    static constexpr std::size_t kMaxLineLength = std::size_t{64} << 20;

    /// Opens `path` for reading; raises FileError naming the file on failure.
    explicit TextReader(const std::filesystem::path& path, std::size_t bufferSize = kDefaultBufferSize);
    /// Opens `path` and reads it from byte `offset` on: position() and
    /// fractionRead() count from the start of the file. Raises FileError
    /// naming the file when it cannot be opened or the offset not reached.
    static TextReader openAt(const std::filesystem::path& path, std::uint64_t offset,
                             std::size_t bufferSize = kDefaultBufferSize);
    /// Reads from `text` instead of a file, handing it over in chunks of
    /// `bufferSize` bytes, as a file would be read.
    static TextReader fromString(std::string text, std::size_t bufferSize = kDefaultBufferSize);

    TextReader(TextReader&&) noexcept;
    TextReader& operator=(TextReader&&) noexcept;
    TextReader(const TextReader&) = delete;
    TextReader& operator=(const TextReader&) = delete;
    ~TextReader();

    /// True when no byte is left.
    bool eof() { return pos_ == end_ && !ensure(1); }
    /// True at the end of the current line or of the file.
    bool eoln();
    /// Skips blanks, control characters and line ends; true when nothing else remains.
    bool seekEof();
    /// Skips blanks and control characters on the current line; true when
    /// the line (or the file) ends there.
    bool seekEoln();

    /// The rest of the current line without its line end; moves to the next
    /// line. Empty at end of file. The view stays valid until the next call
    /// of any reading member.
    std::string_view readLine();
    /// Moves to the start of the next line.
    void skipLine();
    /// The next byte (a line end gives '\n' and moves to the next line), or
    /// -1 at end of file.
    int readChar();
    /// Skips blanks and line ends, then reads a token up to the next blank or
    /// line end and converts it as a signed 32-bit decimal integer. False
    /// (position after the token) when it is not one or the file has ended.
    bool readInteger(std::int32_t& value);

    /// 1-based number of the line holding the current position.
    long long lineNumber() const { return line_; }
    /// 1-based number of the line holding the last byte read: the line a
    /// reader that stops now was reading (lineNumber() when nothing was read).
    long long lineOfLastByte() const { return position() == lineStart_ && line_ > 1 ? line_ - 1 : line_; }
    /// True when the bytes at the current position are `bytes`; reads none.
    bool startsWith(std::string_view bytes);
    /// Numbers lines from `line` on: for a piece of a longer text, so that
    /// line numbers (also in messages) are those of the whole text.
    void setLineNumber(long long line) { line_ = line; }
    /// Bytes consumed so far.
    std::uint64_t position() const { return consumed_ + pos_; }
    /// The size of the file when it was opened (of the text for a string);
    /// 0 when unknown, as for a pipe.
    std::uint64_t size() const { return size_; }
    /// position() / size(), at most 1; 0 when the size is unknown.
    double fractionRead() const;
    /// The file's name as given (empty for a string).
    const std::string& fileName() const { return fileName_; }
    /// The front end of the run this file belongs to: the readers and writers
    /// let its pending events run, report progress and show warnings there.
    Platform& platform() const { return *platform_; }
    void setPlatform(Platform& platform) { platform_ = &platform; }

private:
    struct At {
        std::uint64_t offset;
    };
    TextReader(const std::filesystem::path& path, At at, std::size_t bufferSize);
    TextReader(std::string text, std::size_t bufferSize);

    // Reads more bytes behind the buffered ones, moving or growing the buffer
    // when it is full. False when the source is exhausted.
    bool fillMore();
    // Makes at least `count` bytes available from pos_ if the source has them.
    bool ensure(std::size_t count);
    // The length (1 to 3) of the line end `offset` bytes after pos_, which
    // starts with CR or LF; reads ahead as needed, so the bytes may move.
    std::size_t lineEndLength(std::size_t offset);
    // At pos_: a line end or the end of the file.
    bool atLineEnd();
    // Passes the line end at pos_.
    void passLineEnd();

    std::unique_ptr<char[]> buf_;
    std::size_t cap_ = 0;
    std::size_t pos_ = 0;
    std::size_t end_ = 0;
    std::uint64_t consumed_ = 0;
    std::uint64_t size_ = 0;
    long long line_ = 1;
    // position() just after the last line end passed.
    std::uint64_t lineStart_ = UINT64_MAX;
    bool sourceDone_ = false;

    std::FILE* file_ = nullptr;
    // A large file is read on a thread of its own, ahead of the parsing.
    std::unique_ptr<ReadAhead> ahead_;
    std::string text_;
    std::size_t textPos_ = 0;
    std::size_t chunk_ = 0;
    std::string fileName_;
    Platform* platform_ = &SilentPlatform();
};

}  // namespace marlix
