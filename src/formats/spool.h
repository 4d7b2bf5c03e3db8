#pragma once
// What a first pass over a file works out for a later pass, kept in an
// unnamed temporary file instead of memory or a second reading of the input:
// row labels before a header that needs the row count, results to be written
// after it. Memory stays that of one record however many there are.

#include <cstddef>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

namespace marlix {

class Spool {
public:
    /// Creates the temporary file; usable() is false when the system has no
    /// place for one (the caller then reads its input once more instead).
    Spool();
    ~Spool();
    Spool(const Spool&) = delete;
    Spool& operator=(const Spool&) = delete;

    bool usable() const { return file_ != nullptr; }

    /// Appends `size` bytes; raises FileError when they cannot be written
    /// (the disk is full).
    void put(const void* data, std::size_t size);
    /// Appends a text that get(std::string&) gives back whole.
    void put(std::string_view text);

    /// Moves back to the first record; raises FileError when the records
    /// cannot be read back.
    void rewind();
    /// The next `size` bytes; raises FileError when they are not there.
    void get(void* data, std::size_t size);
    /// The next text put with put(std::string_view).
    void get(std::string& text);
    /// From the first record: the `count` texts put with put(std::string_view),
    /// each handed to `take`.
    void replayTexts(std::size_t count, const std::function<void(const std::string&)>& take);

private:
    std::FILE* file_ = nullptr;
};

}  // namespace marlix
