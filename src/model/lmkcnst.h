#pragma once
// Shared declarations of the data model: the report-line callback, coordinate
// records, dynamic-array aliases, the landmark-number set and the exceptions.

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace marlix {

/// Receives one line of report text; an empty text gives an empty line.
/// A line starting with "@H" is a heading, "@W" a smaller heading.
using AddProc = std::function<void(std::string_view s)>;

struct Tcoords {
    double x = 0;
    double y = 0;
    bool operator==(const Tcoords&) const = default;
};

struct Ticoords {
    std::int32_t x = 0;
    std::int32_t y = 0;
    bool operator==(const Ticoords&) const = default;
};

struct Tcoords3 {
    double x = 0;
    double y = 0;
    double z = 0;
    bool operator==(const Tcoords3&) const = default;
};

using TarrayInteger = std::vector<std::int32_t>;
using TArrayArrayInteger = std::vector<TarrayInteger>;
using TArrayDouble = std::vector<double>;
using TArrayArrayDouble = std::vector<TArrayDouble>;
using TarrayString = std::vector<std::string>;
using TArrayArrayString = std::vector<TarrayString>;
using TArrayBoolean = std::vector<bool>;

/// A set of landmark numbers. Historically limited to 0..255; it holds any
/// non-negative number so that no landmark is ever dropped silently.
class TSetOfByte {
public:
    TSetOfByte() = default;
    TSetOfByte(std::initializer_list<int> numbers)
    {
        for (int n : numbers)
            include(n);
    }

    void include(int n)
    {
        if (n < 0)
            return;
        const auto i = static_cast<std::size_t>(n);
        if (i >= bits_.size())
            bits_.resize(i + 1, false);
        bits_[i] = true;
    }
    void exclude(int n)
    {
        if (n >= 0 && static_cast<std::size_t>(n) < bits_.size())
            bits_[static_cast<std::size_t>(n)] = false;
    }
    bool contains(int n) const
    {
        return n >= 0 && static_cast<std::size_t>(n) < bits_.size() && bits_[static_cast<std::size_t>(n)];
    }
    bool empty() const
    {
        for (bool b : bits_)
            if (b)
                return false;
        return true;
    }
    void clear() { bits_.clear(); }

private:
    std::vector<bool> bits_;
};

/// Common base of every error a front end shows to the user.
class MarlixError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// The program's own errors: a finished message and nothing else.
class ElmkException : public MarlixError {
public:
    using MarlixError::MarlixError;
};

/// "Range check error": a value outside its type's range (negative counts,
/// rounding outside 32 bits).
class RangeError : public MarlixError {
public:
    RangeError() : MarlixError("Range check error") {}
};

/// "List index out of bounds (%d)".
class ListIndexError : public MarlixError {
public:
    explicit ListIndexError(long long index)
        : MarlixError("List index out of bounds (" + std::to_string(index) + ")") {}
};

/// Conversion errors such as "'%s' is not a valid floating point value" and
/// "'%s' is not a valid integer value".
class ConversionError : public MarlixError {
public:
    using MarlixError::MarlixError;
};

/// File access errors: open, read, write, close, rename.
class FileError : public MarlixError {
public:
    using MarlixError::MarlixError;
};

}  // namespace marlix
