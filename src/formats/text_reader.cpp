/*
 * Hands out a file or an in-memory text as lines, characters and integers from one sliding buffer.
 * Unread bytes lie in buf_ between pos_ and end_, and consumed_ counts those already dropped from
 * its front. Methods that run out of bytes call fillMore, which takes more from ReadAhead, the
 * stream or the text and may move or replace the buffer. Pointers into it must therefore be taken
 * again afterwards, while offsets from pos_ stay good. Line ends are passed whole, keeping line_
 * and lineStart_ in step.
 */
#include "formats/text_reader.h"

#include "formats/file_scope.h"

#include "formats/params.h"
#include "model/file_paths.h"
#include "model/lmkcnst.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace marlix {

// Reads a file in blocks on a thread of its own, a few blocks ahead of the
// reader: the system's copying of the next bytes, a fifth of the time of a
// plain reading of a large file, then overlaps the parsing of the last.
class ReadAhead {
public:
    static constexpr std::size_t kBlockSize = std::size_t{1} << 20;
    // The blocks form a ring: fill() writes slots 0, 1, 2, 3, 0 and so on, and read() empties them
    // in the same order.
    static constexpr std::size_t kBlocks = 4;

    explicit ReadAhead(std::FILE* file) : file_(file), blocks_(kBlocks)
    {
        for (Block& block : blocks_)
            block.bytes = std::make_unique_for_overwrite<char[]>(kBlockSize);
        thread_ = std::thread([this] { fill(); });
    }

    ~ReadAhead()
    {
        {
            std::lock_guard lock(mutex_);
            // Set under the mutex so that fill() cannot miss the wake-up between testing stop_ and
            // going to sleep.
            stop_ = true;
        }
        changed_.notify_all();
        // Waits for an fread in progress to return, so the stream must stay open until this
        // destructor is done.
        thread_.join();
    }

    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;

    /// Copies the next bytes, at most `room` of them, to `to`; 0 at the end
    /// of the file, or with `error` set to the errno of a failed read.
    std::size_t read(char* to, std::size_t room, int& error)
    {
        // Once the end or an error has been reported, later calls give 0 and leave `error` alone.
        if (ended_)
            return 0;
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [&] { return ready_ > 0; });
        }
        // Read without the lock: fill() does not touch a slot again until ready_ has been lowered
        // for it.
        Block& block = blocks_[next_];
        if (block.error != 0) {
            error = block.error;
            ended_ = true;
            return 0;
        }
        // A call stays within one block, so it may return less than `room` well before the end of
        // the file; only 0 means that nothing is left.
        const std::size_t count = std::min(room, block.size - block.used);
        std::memcpy(to, block.bytes.get() + block.used, count);
        block.used += count;
        if (block.used == block.size) {
            if (block.last) {
                ended_ = true;
            } else {
                {
                    std::lock_guard lock(mutex_);
                    --ready_;
                }
                changed_.notify_all();
                next_ = (next_ + 1) % kBlocks;
            }
        }
        return count;
    }

private:
    struct Block {
        std::unique_ptr<char[]> bytes;
        std::size_t size = 0;
        std::size_t used = 0;
        int error = 0;
        bool last = false;
    };

    void fill()
    {
        for (std::size_t slot = 0;; slot = (slot + 1) % kBlocks) {
            {
                std::unique_lock lock(mutex_);
                changed_.wait(lock, [&] { return ready_ < kBlocks || stop_; });
                if (stop_)
                    return;
            }
            // The slot is this thread's until it is counted as ready.
            Block& block = blocks_[slot];
            errno = 0;
            block.size = std::fread(block.bytes.get(), 1, kBlockSize, file_);
            block.used = 0;
            // A file of exactly 5 MiB fills five blocks, none of them marked last; the sixth fread
            // gives 0 bytes and marks the end.
            block.last = block.size < kBlockSize;
            // A short read is either the end or a failure, and ferror tells them apart. read()
            // reports the error in place of any bytes the block got.
            block.error = block.last && std::ferror(file_) ? (errno != 0 ? errno : EIO) : 0;
            {
                std::lock_guard lock(mutex_);
                ++ready_;
            }
            changed_.notify_all();
            if (block.last)
                return;
        }
    }

    std::FILE* file_;
    std::vector<Block> blocks_;
    // next_ and ended_ belong to the reading side alone and need no lock.
    std::size_t next_ = 0;
    bool ended_ = false;
    std::mutex mutex_;
    std::condition_variable changed_;
    // Counts the slots filled and not yet emptied; with stop_, it is what mutex_ guards.
    std::size_t ready_ = 0;
    bool stop_ = false;
    std::thread thread_;
};

namespace {

// Covers every byte up to the space, CR and LF included, so callers that care about lines test for
// a line end first. The cast keeps bytes from 0x80 up from comparing as negative.
bool isBlankByte(char c)
{
    return static_cast<unsigned char>(c) <= 32;
}

bool isLineEndByte(char c)
{
    return c == '\n' || c == '\r';
}

// The first CR or LF in [p, end), or end. Eight bytes at a time: XOR turns
// the wanted bytes to zero, and (v - ones) & ~v & highs flags the lowest zero
// byte exactly (a borrow can add false flags only above it).
const char* findLineEndByte(const char* p, const char* end)
{
    constexpr std::uint64_t ones = 0x0101010101010101u;
    constexpr std::uint64_t highs = 0x8080808080808080u;
    // The lowest flagged byte is the first in memory only on a little-endian machine; elsewhere
    // the byte loop does all the work.
    if constexpr (std::endian::native == std::endian::little) {
        while (end - p >= 8) {
            std::uint64_t v;
            // memcpy because p may have any alignment.
            std::memcpy(&v, p, 8);
            const std::uint64_t lf = v ^ (ones * '\n');
            const std::uint64_t cr = v ^ (ones * '\r');
            // An LF byte becomes 0 after the XOR; subtracting 1 gives 0xFF, and its top bit
            // survives both masks. With the first hit in byte 2 the lowest set bit is 23, and 23 /
            // 8 = 2.
            const std::uint64_t hit = (((lf - ones) & ~lf) | ((cr - ones) & ~cr)) & highs;
            if (hit)
                return p + std::countr_zero(hit) / 8;
            p += 8;
        }
    }
    // Handles the last bytes, fewer than eight, one at a time.
    while (p != end && !isLineEndByte(*p))
        ++p;
    return p;
}

}  // namespace

TextReader::TextReader(const std::filesystem::path& path, std::size_t bufferSize)
    : TextReader(path, At{0}, bufferSize)
{
}

TextReader TextReader::openAt(const std::filesystem::path& path, std::uint64_t offset, std::size_t bufferSize)
{
    return TextReader(path, At{offset}, bufferSize);
}

TextReader::TextReader(const std::filesystem::path& path, At at, std::size_t bufferSize)
    : cap_(bufferSize == 0 ? 1 : bufferSize), fileName_(NameFromPath(path))
{
    FileScope::noteRead(path);
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec))
        throw FileError("Cannot open file \"" + fileName_ + "\": it is a directory");
    file_ = OpenFile(path, "rb");
    if (!file_)
        throw FileError("Cannot open file \"" + fileName_ + "\": " + std::strerror(errno));
    // The stream is closed by hand because the destructor does not run when a constructor throws;
    // errno is saved before fclose can change it.
    if (at.offset != 0 && !SeekFile(file_, at.offset)) {
        const int error = errno;
        std::fclose(file_);
        file_ = nullptr;
        throw FileError("Cannot read file \"" + fileName_ + "\": " + std::strerror(error));
    }
    // Starts the count at the offset, so that positions refer to the whole file and not to the
    // part being read.
    consumed_ = at.offset;
    if (std::filesystem::is_regular_file(path, ec)) {
        const auto bytes = std::filesystem::file_size(path, ec);
        if (!ec)
            size_ = bytes;
    }
    buf_ = std::make_unique_for_overwrite<char[]>(cap_);
    // The thread is started only when more than 4 MiB remain: a 10 MiB file opened at 7 MiB is
    // read directly.
    if (size_ > at.offset + 4 * ReadAhead::kBlockSize)
        ahead_ = std::make_unique<ReadAhead>(file_);
}

double TextReader::fractionRead() const
{
    if (size_ == 0)
        return 0;
    // Capped because a file that grows while being read can pass the size taken at opening.
    return std::min(1.0, static_cast<double>(position()) / static_cast<double>(size_));
}

// Members are initialised in the order the class declares them, so size_ has to stay declared
// before text_: the length must be read before the move empties the string.
TextReader::TextReader(std::string text, std::size_t bufferSize)
    : cap_(bufferSize == 0 ? 1 : bufferSize), size_(text.size()), text_(std::move(text)), chunk_(cap_)
{
    buf_ = std::make_unique_for_overwrite<char[]>(cap_);
}

TextReader TextReader::fromString(std::string text, std::size_t bufferSize)
{
    return TextReader(std::move(text), bufferSize);
}

// A running read-ahead thread is not disturbed: it works on the ReadAhead object, which stays
// where it is on the heap while only its pointer changes hands. Clearing other.file_ leaves one
// owner to close the stream.
TextReader::TextReader(TextReader&& other) noexcept
    : buf_(std::move(other.buf_)),
      cap_(other.cap_),
      pos_(other.pos_),
      end_(other.end_),
      consumed_(other.consumed_),
      size_(other.size_),
      line_(other.line_),
      lineStart_(other.lineStart_),
      sourceDone_(other.sourceDone_),
      file_(std::exchange(other.file_, nullptr)),
      ahead_(std::move(other.ahead_)),
      text_(std::move(other.text_)),
      textPos_(other.textPos_),
      chunk_(other.chunk_),
      fileName_(std::move(other.fileName_)),
      platform_(other.platform_)
{
}

TextReader& TextReader::operator=(TextReader&& other) noexcept
{
    if (this != &other) {
        // The thread must end before its stream is closed.
        ahead_.reset();
        if (file_)
            std::fclose(file_);
        buf_ = std::move(other.buf_);
        cap_ = other.cap_;
        pos_ = other.pos_;
        end_ = other.end_;
        consumed_ = other.consumed_;
        size_ = other.size_;
        line_ = other.line_;
        lineStart_ = other.lineStart_;
        sourceDone_ = other.sourceDone_;
        file_ = std::exchange(other.file_, nullptr);
        ahead_ = std::move(other.ahead_);
        text_ = std::move(other.text_);
        textPos_ = other.textPos_;
        chunk_ = other.chunk_;
        fileName_ = std::move(other.fileName_);
        platform_ = other.platform_;
    }
    return *this;
}

TextReader::~TextReader()
{
    // As in the assignment, the reading thread is joined before the stream it uses is closed.
    ahead_.reset();
    if (file_)
        std::fclose(file_);
}

// Adds at least one byte after end_ and returns true, or returns false once the source is used up.
// Unread bytes are kept in both cases.
bool TextReader::fillMore()
{
    if (sourceDone_)
        return false;
    // Move the unread bytes to the front when the buffer is full or mostly
    // consumed; grow it only when a single line fills all of it.
    if (pos_ > 0 && (end_ == cap_ || pos_ >= cap_ / 2)) {
        // With cap_ 8, pos_ 5 and end_ 8, bytes 5 to 7 move to 0 to 2 and consumed_ grows by 5, so
        // consumed_ + pos_ is unchanged. The ranges can overlap, hence memmove.
        std::memmove(buf_.get(), buf_.get() + pos_, end_ - pos_);
        consumed_ += pos_;
        end_ -= pos_;
        pos_ = 0;
    }
    if (end_ == cap_) {
        // Only a single line fills the whole buffer; refusing to hold lines
        // beyond any real file's keeps memory bounded on hostile input.
        if (cap_ >= kMaxLineLength)
            throw ElmkException("Line " + std::to_string(line_) + " of " +
                                (fileName_.empty() ? std::string("the text") : "file \"" + fileName_ + "\"") +
                                " is longer than " + std::to_string(kMaxLineLength >> 20) + " MB");
        // Doubles up to the limit, so reading a long line copies it only a few times.
        const std::size_t newCap = std::min(cap_ * 2, std::max(kMaxLineLength, cap_));
        auto bigger = std::make_unique_for_overwrite<char[]>(newCap);
        std::memcpy(bigger.get(), buf_.get(), end_);
        buf_ = std::move(bigger);
        cap_ = newCap;
    }
    // Not zero after the steps above, so getting 0 bytes below can only mean the end of the data.
    const std::size_t room = cap_ - end_;
    std::size_t got = 0;
    if (ahead_) {
        int error = 0;
        got = ahead_->read(buf_.get() + end_, room, error);
        if (error != 0)
            throw FileError("Cannot read file \"" + fileName_ + "\": " + std::strerror(error));
    } else if (file_) {
        got = std::fread(buf_.get() + end_, 1, room, file_);
        if (got < room && std::ferror(file_))
            throw FileError("Cannot read file \"" + fileName_ + "\": " + std::strerror(errno));
    } else {
        // chunk_ keeps the starting buffer size for a text, so a fill brings no more than that
        // even after the buffer has grown.
        got = std::min({room, chunk_, text_.size() - textPos_});
        std::memcpy(buf_.get() + end_, text_.data() + textPos_, got);
        textPos_ += got;
    }
    if (got == 0) {
        sourceDone_ = true;
        return false;
    }
    end_ += got;
    return true;
}

// Makes `count` unread bytes available without consuming them. On false fewer remain, and those
// can still be read.
bool TextReader::ensure(std::size_t count)
{
    while (end_ - pos_ < count) {
        if (!fillMore())
            return false;
    }
    return true;
}

// Needs a CR or LF already in the buffer at pos_ + offset. CR CR followed by "A" gives 1, so the
// second CR then ends an empty line of its own.
std::size_t TextReader::lineEndLength(std::size_t offset)
{
    if (buf_[pos_ + offset] == '\n')
        return 1;
    // CR LF and CR CR LF (a CR LF file converted once more) are one line end;
    // any other CR ends a line by itself, as in old Macintosh files.
    if (!ensure(offset + 2))
        return 1;
    const char next = buf_[pos_ + offset + 1];
    if (next == '\n')
        return 2;
    if (next != '\r' || !ensure(offset + 3))
        return 1;
    return buf_[pos_ + offset + 2] == '\n' ? 3 : 1;
}

// The end of the data counts as a line end too.
bool TextReader::atLineEnd()
{
    return !ensure(1) || isLineEndByte(buf_[pos_]);
}

void TextReader::passLineEnd()
{
    // The right side is evaluated first, so if lineEndLength moves the bytes, its new pos_ is the
    // one advanced.
    pos_ += lineEndLength(0);
    ++line_;
    lineStart_ = position();
}

// Looks without consuming; data shorter than `bytes` does not match.
bool TextReader::startsWith(std::string_view bytes)
{
    return ensure(bytes.size()) && std::string_view(buf_.get() + pos_, bytes.size()) == bytes;
}

bool TextReader::eoln()
{
    return atLineEnd();
}

// Passes blanks and line ends, counting the lines, and stops on the first other byte without
// consuming it. True means that nothing but blanks was left.
bool TextReader::seekEof()
{
    while (true) {
        while (pos_ < end_) {
            const char c = buf_[pos_];
            if (isLineEndByte(c))
                passLineEnd();
            else if (isBlankByte(c))
                ++pos_;
            else
                return false;
        }
        if (!fillMore())
            return true;
    }
}

// Like seekEof, but a line end stops it and stays unread, so the caller remains on the same line.
bool TextReader::seekEoln()
{
    while (true) {
        while (pos_ < end_) {
            const char c = buf_[pos_];
            if (isLineEndByte(c))
                return true;
            if (!isBlankByte(c))
                return false;
            ++pos_;
        }
        if (!fillMore())
            return true;
    }
}

// The view points into the buffer and lasts only until the next call that reads. An empty view may
// be a blank line or the end of the data, and a last line without a line end does not raise line_.
std::string_view TextReader::readLine()
{
    // Counts from pos_, so it stays right when fillMore moves the bytes, and a line spanning
    // several fills is not searched again from its start.
    std::size_t scanned = 0;
    while (true) {
        const char* start = buf_.get() + pos_;
        const std::size_t avail = end_ - pos_;
        const char* hit = findLineEndByte(start + scanned, start + avail);
        if (hit == start + avail) {
            scanned = avail;
            if (fillMore())
                continue;
            // fillMore may have moved the bytes even though none came.
            start = buf_.get() + pos_;
            const std::size_t len = end_ - pos_;
            pos_ = end_;
            return std::string_view(start, len);
        }
        const auto len = static_cast<std::size_t>(hit - start);
        // LF and CR LF within the buffer are nearly every line end; reading
        // ahead past a CR may move the bytes.
        std::size_t endLength = 1;
        if (*hit == '\r') {
            if (hit + 1 != start + avail && hit[1] == '\n')
                endLength = 2;
            else
                endLength = lineEndLength(len);
        }
        start = buf_.get() + pos_;
        pos_ += len + endLength;
        ++line_;
        lineStart_ = position();
        return std::string_view(start, len);
    }
}

// Drops the bytes it has searched before asking for more, so the buffer never has to grow and the
// limit on line length does not apply here.
void TextReader::skipLine()
{
    while (true) {
        const char* start = buf_.get() + pos_;
        const char* hit = findLineEndByte(start, buf_.get() + end_);
        if (hit != buf_.get() + end_) {
            pos_ += static_cast<std::size_t>(hit - start);
            passLineEnd();
            return;
        }
        pos_ = end_;
        if (!fillMore())
            return;
    }
}

// Gives each form of line end as a single '\n', and -1 at the end of the data. The unsigned cast
// keeps byte 0xFF at 255, apart from that -1.
int TextReader::readChar()
{
    if (!ensure(1))
        return -1;
    const char c = buf_[pos_];
    if (isLineEndByte(c)) {
        passLineEnd();
        return '\n';
    }
    ++pos_;
    return static_cast<unsigned char>(c);
}

bool TextReader::readInteger(std::int32_t& value)
{
    // Line ends are passed as well, so the number may stand on a later line.
    if (seekEof())
        return false;
    std::string token;
    // Collected into a string because ensure may move the buffer in the middle of a number. The
    // token is consumed even when it proves not to be an integer, and `value` then keeps what it
    // had.
    while (ensure(1) && !isBlankByte(buf_[pos_]))
        token.push_back(buf_[pos_++]);
    const auto v = ParseInteger<std::int32_t>(token, {false, PlusSign::BeforeDigits});
    if (v)
        value = *v;
    return v.has_value();
}

}  // namespace marlix
