#include "formats/text_reader.h"

#include "model/lmkcnst.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <utility>

namespace marlix {

namespace {

bool isBlankByte(char c)
{
    return static_cast<unsigned char>(c) <= 32;
}

}  // namespace

TextReader::TextReader(const std::filesystem::path& path, std::size_t bufferSize)
    : cap_(bufferSize == 0 ? 1 : bufferSize), fileName_(path.string())
{
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec))
        throw FileError("Cannot open file \"" + fileName_ + "\": it is a directory");
    file_ = std::fopen(path.c_str(), "rb");
    if (!file_)
        throw FileError("Cannot open file \"" + fileName_ + "\": " + std::strerror(errno));
    if (std::filesystem::is_regular_file(path, ec)) {
        const auto bytes = std::filesystem::file_size(path, ec);
        if (!ec)
            size_ = bytes;
    }
    buf_ = std::make_unique_for_overwrite<char[]>(cap_);
}

double TextReader::fractionRead() const
{
    if (size_ == 0)
        return 0;
    return std::min(1.0, static_cast<double>(position()) / static_cast<double>(size_));
}

TextReader::TextReader(std::string text, std::size_t bufferSize)
    : cap_(bufferSize == 0 ? 1 : bufferSize), size_(text.size()), text_(std::move(text)), chunk_(cap_)
{
    buf_ = std::make_unique_for_overwrite<char[]>(cap_);
}

TextReader TextReader::fromString(std::string text, std::size_t bufferSize)
{
    return TextReader(std::move(text), bufferSize);
}

TextReader::TextReader(TextReader&& other) noexcept
    : buf_(std::move(other.buf_)),
      cap_(other.cap_),
      pos_(other.pos_),
      end_(other.end_),
      consumed_(other.consumed_),
      size_(other.size_),
      line_(other.line_),
      sourceDone_(other.sourceDone_),
      file_(std::exchange(other.file_, nullptr)),
      text_(std::move(other.text_)),
      textPos_(other.textPos_),
      chunk_(other.chunk_),
      fileName_(std::move(other.fileName_))
{
}

TextReader& TextReader::operator=(TextReader&& other) noexcept
{
    if (this != &other) {
        if (file_)
            std::fclose(file_);
        buf_ = std::move(other.buf_);
        cap_ = other.cap_;
        pos_ = other.pos_;
        end_ = other.end_;
        consumed_ = other.consumed_;
        size_ = other.size_;
        line_ = other.line_;
        sourceDone_ = other.sourceDone_;
        file_ = std::exchange(other.file_, nullptr);
        text_ = std::move(other.text_);
        textPos_ = other.textPos_;
        chunk_ = other.chunk_;
        fileName_ = std::move(other.fileName_);
    }
    return *this;
}

TextReader::~TextReader()
{
    if (file_)
        std::fclose(file_);
}

bool TextReader::fillMore()
{
    if (sourceDone_)
        return false;
    // Move the unread bytes to the front when the buffer is full or mostly
    // consumed; grow it only when a single line fills all of it.
    if (pos_ > 0 && (end_ == cap_ || pos_ >= cap_ / 2)) {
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
        const std::size_t newCap = std::min(cap_ * 2, std::max(kMaxLineLength, cap_));
        auto bigger = std::make_unique_for_overwrite<char[]>(newCap);
        std::memcpy(bigger.get(), buf_.get(), end_);
        buf_ = std::move(bigger);
        cap_ = newCap;
    }
    const std::size_t room = cap_ - end_;
    std::size_t got = 0;
    if (file_) {
        got = std::fread(buf_.get() + end_, 1, room, file_);
        if (got < room && std::ferror(file_))
            throw FileError("Cannot read file \"" + fileName_ + "\": " + std::strerror(errno));
    } else {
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

bool TextReader::ensure(std::size_t count)
{
    while (end_ - pos_ < count) {
        if (!fillMore())
            return false;
    }
    return true;
}

bool TextReader::atLineEnd()
{
    std::size_t k = 0;
    while (true) {
        if (!ensure(k + 1))
            return true;
        const char c = buf_[pos_ + k];
        if (c == '\n')
            return true;
        if (c != '\r')
            return false;
        ++k;
    }
}

void TextReader::passLineEnd()
{
    while (ensure(1)) {
        const char c = buf_[pos_];
        if (c == '\r') {
            ++pos_;
        } else {
            if (c == '\n') {
                ++pos_;
                ++line_;
            }
            return;
        }
    }
}

bool TextReader::eof()
{
    return !ensure(1);
}

bool TextReader::eoln()
{
    return atLineEnd();
}

bool TextReader::seekEof()
{
    while (true) {
        while (pos_ < end_) {
            const char c = buf_[pos_];
            if (!isBlankByte(c))
                return false;
            if (c == '\n')
                ++line_;
            ++pos_;
        }
        if (!fillMore())
            return true;
    }
}

bool TextReader::seekEoln()
{
    while (true) {
        while (pos_ < end_) {
            const char c = buf_[pos_];
            if (c == '\n')
                return true;
            if (!isBlankByte(c))
                return false;
            ++pos_;
        }
        if (!fillMore())
            return true;
    }
}

std::string_view TextReader::readLine()
{
    std::size_t scanned = 0;
    while (true) {
        const char* start = buf_.get() + pos_;
        const std::size_t avail = end_ - pos_;
        const void* hit = std::memchr(start + scanned, '\n', avail - scanned);
        std::size_t len = 0;
        if (hit) {
            len = static_cast<std::size_t>(static_cast<const char*>(hit) - start);
            pos_ += len + 1;
            ++line_;
        } else {
            scanned = avail;
            if (fillMore())
                continue;
            // fillMore may have moved the bytes even though none came.
            start = buf_.get() + pos_;
            len = end_ - pos_;
            pos_ = end_;
        }
        while (len > 0 && start[len - 1] == '\r')
            --len;
        return std::string_view(start, len);
    }
}

void TextReader::skipLine()
{
    while (true) {
        const void* hit = std::memchr(buf_.get() + pos_, '\n', end_ - pos_);
        if (hit) {
            pos_ = static_cast<std::size_t>(static_cast<const char*>(hit) - buf_.get()) + 1;
            ++line_;
            return;
        }
        pos_ = end_;
        if (!fillMore())
            return;
    }
}

int TextReader::readChar()
{
    if (!ensure(1))
        return -1;
    const char c = buf_[pos_];
    if (c == '\n' || (c == '\r' && atLineEnd())) {
        passLineEnd();
        return '\n';
    }
    ++pos_;
    return static_cast<unsigned char>(c);
}

bool TextReader::readInteger(std::int32_t& value)
{
    if (seekEof())
        return false;
    std::string token;
    while (ensure(1) && !isBlankByte(buf_[pos_]))
        token.push_back(buf_[pos_++]);
    std::string_view digits = token;
    if (digits.size() > 1 && digits.front() == '+' && digits[1] != '-')
        digits.remove_prefix(1);
    std::int32_t v = 0;
    const auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v);
    if (ec != std::errc{} || ptr != digits.data() + digits.size())
        return false;
    value = v;
    return true;
}

}  // namespace marlix
