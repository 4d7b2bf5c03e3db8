#pragma once
// Deterministic landmark files for benchmarks: N specimens x L landmarks, 2D
// or 3D, each with IMAGE, ID, VARIABLES and SCALE lines, CR LF line ends, as
// an LMK file or as one labelled QMX matrix. The same arguments always give
// the same bytes. Standalone (standard C++ only) so that the generator needs
// no part of the library it measures.

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <string_view>

namespace marlix::bench {

struct GeneratedFile {
    long long specimens = 0;
    int landmarks = 0;
    int dims = 2;
    bool qmx = false;
};

namespace detail {

class Output {
public:
    explicit Output(const std::string& path) : file_(std::fopen(path.c_str(), "wb"))
    {
        if (!file_)
            throw std::runtime_error("cannot create " + path);
        buf_.reserve(kSize + 256);
    }
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;
    ~Output()
    {
        if (file_)
            std::fclose(file_);
    }

    void write(std::string_view s)
    {
        buf_.append(s);
        if (buf_.size() >= kSize)
            flush();
    }
    void put(char c) { buf_.push_back(c); }
    void endLine() { write("\r\n"); }
    void integer(long long v)
    {
        char tmp[24];
        const auto r = std::to_chars(tmp, tmp + sizeof tmp, v);
        write(std::string_view(tmp, static_cast<std::size_t>(r.ptr - tmp)));
    }
    // A value below 1000 with four decimals, written with five (the last one
    // 0) as the LMK writer writes it, so a read-write round trip reproduces
    // the bytes.
    void coordinate(std::uint64_t units, bool negative)
    {
        // units: 0 .. 9,999,999 (= 0.0000 .. 999.9999)
        char tmp[16];
        char* p = tmp;
        if (negative && units != 0)
            *p++ = '-';
        std::uint64_t whole = units / 10000;
        std::uint64_t frac = units % 10000;
        const auto r = std::to_chars(p, tmp + sizeof tmp, whole);
        p = r.ptr;
        *p++ = '.';
        for (int d = 1000; d > 0; d /= 10) {
            *p++ = static_cast<char>('0' + frac / static_cast<unsigned>(d));
            frac %= static_cast<unsigned>(d);
        }
        *p++ = '0';  // seven significant digits at most: the fifth decimal is 0
        write(std::string_view(tmp, static_cast<std::size_t>(p - tmp)));
    }
    void close()
    {
        flush();
        std::FILE* f = file_;
        file_ = nullptr;
        if (std::fclose(f) != 0)
            throw std::runtime_error("cannot write the generated file");
    }

private:
    static constexpr std::size_t kSize = std::size_t{1} << 20;
    void flush()
    {
        if (!buf_.empty() && std::fwrite(buf_.data(), 1, buf_.size(), file_) != buf_.size())
            throw std::runtime_error("cannot write the generated file");
        buf_.clear();
    }
    std::FILE* file_;
    std::string buf_;
};

// 64-bit LCG: deterministic on every platform.
class Random {
public:
    explicit Random(std::uint64_t seed) : state_(seed * 2654435761ULL + 1) {}
    std::uint64_t next()
    {
        state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
        return state_ >> 17;
    }
    std::uint64_t below(std::uint64_t n) { return next() % n; }

private:
    std::uint64_t state_;
};

// Landmark i of a specimen: points along a gentle arc plus noise, so that
// every operation (areas, fitted backbones) gets sensible shapes.
inline void landmark(Random& rnd, int i, int count, std::uint64_t* units, bool* negative, int dims)
{
    const double t = count > 1 ? static_cast<double>(i) / (count - 1) : 0.0;
    const double x = 1000000 + 7000000 * t;                            // 100 .. 800
    const double y = 4000000 + 2500000 * (t - 0.5) * (t - 0.5) * 4 - 1250000;  // an arc
    units[0] = static_cast<std::uint64_t>(x) + rnd.below(400000);
    units[1] = static_cast<std::uint64_t>(y) + rnd.below(400000) + (i % 2 ? 1500000 : 0);
    negative[0] = negative[1] = false;
    if (dims == 3) {
        units[2] = rnd.below(9999999);
        negative[2] = rnd.below(2) == 0;
    }
}

inline std::string specimenLabel(long long k)
{
    return "spec_" + std::to_string(k + 1);
}

}  // namespace detail

/// Writes `path` (".qmx" in GeneratedFile::qmx form, LMK otherwise).
inline void WriteGeneratedFile(const std::string& path, const GeneratedFile& g)
{
    using namespace detail;
    Output out(path);
    Random rnd(static_cast<std::uint64_t>(g.specimens) * 131 + static_cast<std::uint64_t>(g.landmarks) * 7 +
               static_cast<std::uint64_t>(g.dims));
    std::uint64_t units[3];
    bool negative[3];
    if (!g.qmx) {
        for (long long k = 0; k < g.specimens; ++k) {
            out.write(g.dims == 3 ? "LM3=" : "LM=");
            out.integer(g.landmarks);
            out.endLine();
            for (int i = 0; i < g.landmarks; ++i) {
                landmark(rnd, i, g.landmarks, units, negative, g.dims);
                for (int c = 0; c < g.dims; ++c) {
                    if (c > 0)
                        out.put(' ');
                    out.coordinate(units[c], negative[c]);
                }
                out.endLine();
            }
            out.write("IMAGE=images/specimen_");
            out.integer(k + 1);
            out.write(".jpg");
            out.endLine();
            out.write("ID=");
            out.write(specimenLabel(k));
            out.endLine();
            out.write("VARIABLES=sex=");
            out.integer(static_cast<long long>(rnd.below(2)));
            out.write(",site=");
            out.integer(static_cast<long long>(rnd.below(40)) + 1);
            out.endLine();
            out.write(k % 10 == 9 ? "SCALE=0.050000" : "SCALE=0.025400");
            out.endLine();
        }
    } else {
        // One matrix: header, row labels (the first alone, then 200 a line),
        // column labels in the same rhythm, then one row per specimen with a
        // line end after every 20 landmarks.
        const int columns = g.landmarks * g.dims;
        out.write("\" generated landmark data");
        out.endLine();
        out.write("1 ");
        out.integer(g.specimens);
        out.write("L ");
        out.integer(columns);
        out.write("L 0");
        if (g.dims == 3)
            out.write(" DIM=3");
        out.endLine();
        for (long long k = 0; k < g.specimens; ++k) {
            out.put(' ');
            out.write("specimen_");
            out.integer(k + 1);
            out.write(".jpg");
            if (k % 200 == 0 || k + 1 == g.specimens)
                out.endLine();
        }
        const char axes[] = {'X', 'Y', 'Z'};
        for (int c = 0; c < columns; ++c) {
            out.put(axes[c % g.dims]);
            out.integer(c / g.dims + 1);
            out.put(' ');
            if (c % 200 == 0 || c + 1 == columns)
                out.endLine();
        }
        for (long long k = 0; k < g.specimens; ++k) {
            for (int i = 0; i < g.landmarks; ++i) {
                landmark(rnd, i, g.landmarks, units, negative, g.dims);
                for (int c = 0; c < g.dims; ++c) {
                    out.coordinate(units[c], negative[c]);
                    out.put(' ');
                }
                if ((i + 1) % 20 == 0 || i + 1 == g.landmarks)
                    out.endLine();
            }
        }
    }
    out.close();
}

}  // namespace marlix::bench
