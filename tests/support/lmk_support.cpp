/*
 * Runs the LMK reader and writer on text in memory and makes landmark data for tests. readLmk
 * expects success and hands back the list, while readOutcome turns success, refusal and four kinds
 * of exception into one text to compare. NoisyCopiesLmk draws its noise from a generator with a
 * fixed start, so each call gives the same specimens.
 */
#include "support/lmk_support.h"

#include "formats/text_reader.h"
#include "formats/text_writer.h"
#include "model/lmkcnst.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>

namespace marlix::test {

std::string WithLineEnds(std::string_view text, const std::string& end)
{
    static const std::string cycle[] = {"\r\n", "\r", "\r\r\n"};
    std::string out;
    std::size_t k = 0;
    // With an empty `end`, "a\nb\nc\n" gets CR LF after a, CR after b and CR CR LF after c, then
    // the cycle starts again.
    for (char c : text) {
        if (c != '\n')
            out.push_back(c);
        else
            out += end.empty() ? cycle[k++ % 3] : end;
    }
    return out;
}

std::unique_ptr<TdataList> readLmk(const std::string& text, NumberFormat fmt, Platform& platform)
{
    auto reader = TextReader::fromString(text, 13);
    reader.setPlatform(platform);
    auto list = std::make_unique<TdataList>();
    TSpecimen* first = nullptr;
    std::string why;
    const bool ok = ReadLmkFile(reader, first, list, fmt, &why);
    EXPECT_TRUE(ok) << why;
    // On success `first` must point at the list's own first specimen, not at a copy.
    if (ok && list->Count() > 0) {
        EXPECT_EQ(first, &list->Items(0));
    }
    return list;
}

std::string readOutcome(const std::string& text, NumberFormat fmt, Platform& platform)
{
    auto reader = TextReader::fromString(text, 13);
    reader.setPlatform(platform);
    // Starts out non-null, so a null list after a refusal or an exception shows that the reader
    // let go of it.
    auto list = std::make_unique<TdataList>();
    TSpecimen* first = nullptr;
    std::string why;
    try {
        if (ReadLmkFile(reader, first, list, fmt, &why))
            return "true";
        EXPECT_EQ(list, nullptr);
        EXPECT_EQ(first, nullptr);
        return "false: " + why;
    } catch (const ElmkException& e) {
        EXPECT_EQ(list, nullptr);
        return std::string("ElmkException: ") + e.what();
    } catch (const ConversionError& e) {
        EXPECT_EQ(list, nullptr);
        return std::string("ConversionError: ") + e.what();
    } catch (const RangeError& e) {
        EXPECT_EQ(list, nullptr);
        return std::string("RangeError: ") + e.what();
    } catch (const ListIndexError& e) {
        EXPECT_EQ(list, nullptr);
        return std::string("ListIndexError: ") + e.what();
    }
}

std::string writeLmk(TdataList& list, NumberFormat fmt)
{
    auto writer = TextWriter::toMemory();
    WriteLmkFile(writer, list, fmt);
    writer.close();
    return writer.str();
}

std::string NoisyCopiesLmk(bool planted)
{
    std::uint64_t state = 2026;
    const auto noise = [&state] {
        // Unsigned arithmetic wraps modulo 2^64, which the generator relies on. The shift then
        // leaves 53 bits, as many as a double holds exactly; dividing by 2^53 gives a value from 0
        // to below 1, and the result lies from -0.01 to below 0.01.
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return (static_cast<double>(state >> 11) / 9007199254740992.0 - 0.5) * 0.02;
    };
    std::string text;
    for (int s = 0; s < 20; ++s) {
        double points[12][2];
        for (int j = 0; j < 12; ++j) {
            // Twelve steps of 30 degrees. Without noise, j = 0 gives (1.7, 0) and j = 3 gives
            // about (0, 0.6).
            const double t = 2 * 3.14159265358979 * j / 12;
            points[j][0] = 1.5 * std::cos(t) + 0.2 * std::cos(3 * t) + noise();
            points[j][1] = 0.6 * std::sin(t) + noise();
        }
        // Both changes come after the specimen's noise is drawn, so all other landmarks are the
        // same with and without `planted`.
        if (planted && s == 4)
            std::swap(points[2], points[7]);
        if (planted && s == 11)
            points[5][1] += 0.5;
        // Each specimen is turned and scaled about the origin, then moved. For s = 0 the angle is
        // 0 and the scale 10, so (1.7, 0) lands at (57, 30); the offsets keep the coordinates
        // positive up to s = 19, where the scale is 19.5.
        const double angle = 0.05 * s, scale = 10 + 0.5 * s;
        text += "LM=12\n";
        for (const auto& p : points) {
            const double x = scale * (std::cos(angle) * p[0] - std::sin(angle) * p[1]) + 40 + s;
            const double y = scale * (std::sin(angle) * p[0] + std::cos(angle) * p[1]) + 30;
            char line[64];
            std::snprintf(line, sizeof line, "%.4f %.4f\n", x, y);
            text += line;
        }
        char id[16];
        std::snprintf(id, sizeof id, "ID=W%02d\n", s + 1);
        text += id;
    }
    return text;
}

}  // namespace marlix::test
