// ReadLmkFileInTwo gives exactly what ReadLmkFileEach gives, whether the
// second thread's part is used, read again, or not a specimen's start at all.

#include "formats/lmk_file.h"
#include "formats/text_reader.h"
#include "support/lmk_support.h"
#include "support/recording_platform.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace marlix {
namespace {

using namespace test;
namespace fs = std::filesystem;

// All that a caller can observe of a reading, so that two ways of reading can be compared as
// values. A failed reading is an outcome too: its message goes into result, and what was delivered
// before it is kept.
struct Outcome {
    std::string result;  // "true", "false: <why>" or the error's message
    std::string specimens;
    std::vector<std::string> warnings;
    std::vector<std::pair<std::uint64_t, long long>> starts;  // offset and line of each specimen

    bool operator==(const Outcome&) const = default;
};

// Turns the specimens into one LMK text, so that a difference shows up as a plain string
// difference. It moves them out and leaves null pointers in the vector, so it must be the last use
// of it.
std::string canonical(std::vector<std::unique_ptr<TSpecimen>>& specimens)
{
    TdataList list;
    for (auto& s : specimens)
        list.Add(std::move(s));
    return writeLmk(list);
}

// Gives the reference outcome, from the reader that goes through the file once from start to end.
Outcome readOnOneThread(const fs::path& path)
{
    Outcome o;
    // Collects the reader's warnings instead of showing them. It is declared before the reader
    // that uses it and so outlives it.
    RecordingPlatform platform;
    std::vector<std::unique_ptr<TSpecimen>> specimens;
    try {
        TextReader reader(path);
        reader.setPlatform(platform);
        std::string why;
        const bool whole = ReadLmkFileIndexed(
            reader, [&](std::unique_ptr<TSpecimen> s) { specimens.push_back(std::move(s)); },
            [&](std::uint64_t offset, long long line) { o.starts.emplace_back(offset, line); }, kPoint, &why);
        o.result = whole ? "true" : "false: " + why;
    } catch (const std::exception& e) {
        o.result = e.what();
    }
    o.specimens = canonical(specimens);
    o.warnings = platform.errors;
    return o;
}

// The outcome alone cannot tell whether the second part was used, since it must be the same either
// way. These two counters show which path was taken.
struct InTwo {
    Outcome outcome;
    std::size_t fromSecond = 0;  // specimens the second thread's part gave
    int drops = 0;
};

InTwo readInTwo(const fs::path& path)
{
    InTwo r;
    RecordingPlatform platform;
    std::vector<std::unique_ptr<TSpecimen>> first;
    std::vector<std::unique_ptr<TSpecimen>> second;
    std::vector<std::pair<std::uint64_t, long long>> secondStarts;
    // The two parts go into separate containers, because the second may still be dropped after its
    // specimens have arrived.
    const SpecimenSinksInTwo sinks{
        .first = [&](std::unique_ptr<TSpecimen> s) { first.push_back(std::move(s)); },
        .second = [&](std::unique_ptr<TSpecimen> s) { second.push_back(std::move(s)); },
        .dropSecond =
            [&] {
                // Starts go together with their specimens; leftovers would be appended to the
                // first part's starts below.
                second.clear();
                secondStarts.clear();
                ++r.drops;
            },
        .keepSecond =
            [&](long long line) {
                for (auto& start : secondStarts)
                    start.second += line - 1;
            },
        .firstStart = [&](std::uint64_t offset, long long line) { r.outcome.starts.emplace_back(offset, line); },
        .secondStart = [&](std::uint64_t offset, long long line) { secondStarts.emplace_back(offset, line); },
    };
    try {
        TextReader reader(path);
        reader.setPlatform(platform);
        std::string why;
        const bool whole = ReadLmkFileInTwo(reader, path, sinks, kPoint, &why, 0);
        r.outcome.result = whole ? "true" : "false: " + why;
    } catch (const std::exception& e) {
        r.outcome.result = e.what();
        // As after ReadLmkFileEach, the specimens of a failed reading are the caller's to discard.
        second.clear();
        secondStarts.clear();
    }
    // The second part numbers its specimens from 0; an ID line's ID holds a blank.
    r.fromSecond = second.size();
    // An ID equal to the specimen's own index is a number given for want of an ID line, and has to
    // continue the first part's count. After 20 specimens in the first part, "1" becomes "21".
    for (std::size_t j = 0; j < second.size(); ++j)
        if (second[j]->ID() == std::to_string(j))
            second[j]->setID(std::to_string(first.size() + j));
    for (auto& s : second)
        first.push_back(std::move(s));
    // The first part's starts come first, which gives the order of the file.
    r.outcome.starts.insert(r.outcome.starts.end(), secondStarts.begin(), secondStarts.end());
    r.outcome.specimens = canonical(first);
    r.outcome.warnings = platform.errors;
    return r;
}

// Varies the specimens so that a wrong join shows: every third has LM= in capitals, and only even
// ones have an ID line, so the others depend on correct numbering. For k = 4 the lines are "lm=2",
// "4.5 1", "2 4" and "ID=s4". `from` lets a text go on counting after a planted line.
std::string specimens(int count, int from = 0)
{
    std::string text;
    for (int k = from; k < from + count; ++k) {
        text += (k % 3 == 0 ? "LM=2\n" : "lm=2\n") + std::to_string(k) + ".5 1\n2 " + std::to_string(k) + "\n";
        if (k % 2 == 0)
            text += "ID=s" + std::to_string(k) + "\n";
    }
    return text;
}

TEST(ReadLmkFileInTwo, GivesWhatOneThreadGives)
{
    struct Case {
        const char* name;
        std::string text;
        bool secondUsed;
        int drops;  // 1 where the second part was read and not used
    };
    // A chain outline whose codes are lines a reader starting in their
    // midst takes for whole specimens: only the first part's reading can
    // tell that no specimen starts there.
    std::string chain;
    // Each round holds three pieces separated by blanks or line ends, "LM=1", "1" and "2", so 60
    // rounds make the 180 codes that CHAIN=180 announces.
    for (int k = 0; k < 60; ++k)
        chain += "LM=1\n1 2\n";
    // The last two values tell three courses apart: second part used (true, 0), read and then
    // dropped (false, 1), and never joined or dropped (false, 0). The faults after the cut stand
    // behind 29 or 30 of 40 specimens, well past the middle, and the count goes on behind them.
    const std::vector<Case> cases = {
        {"plain", specimens(40), true, 0},
        {"CR LF", WithLineEnds(specimens(40), "\r\n"), true, 0},
        {"CR alone: one thread", WithLineEnds(specimens(40), "\r"), false, 0},
        {"a warning after the cut", specimens(29) + "junk\n" + specimens(11, 29), false, 1},
        {"an error after the cut", specimens(30) + "FOO=1\n" + specimens(10, 30), false, 1},
        {"a stop after the cut", specimens(30) + "LM=\n" + specimens(10, 30), false, 1},
        {"a file ending early", specimens(39) + "LM=3\n1 2\n", false, 1},
        {"an error before the cut", "LM=1\n1 2\nFOO=1\n" + specimens(40), false, 0},
        {"no specimen at the cut", "LM=1\n1 2\nLM=1\n3 4\nOUTLINES=1\nCHAIN=180\n0 0\n" + chain + specimens(5), false,
         1},
        {"not an LMK file", std::string(400, 'x') + "\nLM=1\n1 2\n", false, 0},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path path = dir.path() / "in.lmk";
        dir.write("in.lmk", c.text);
        // Expected values come from the one-thread reading, so the table only has to say which
        // course is taken.
        const Outcome expected = readOnOneThread(path);
        const InTwo got = readInTwo(path);
        // Compared field by field, so that a failure shows which part of the outcome differs.
        EXPECT_EQ(got.outcome.result, expected.result);
        EXPECT_EQ(got.outcome.specimens, expected.specimens);
        EXPECT_EQ(got.outcome.warnings, expected.warnings);
        EXPECT_EQ(got.outcome.starts, expected.starts);
        EXPECT_EQ(got.fromSecond > 0, c.secondUsed);
        EXPECT_EQ(got.drops, c.drops);
    }
}

TEST(ReadLmkFileInTwo, RealFilesReadAsOnOneThread)
{
    const fs::path dir(MARLIX_REAL_DATA_DIR);
    if (!fs::is_directory(dir))
        GTEST_SKIP() << "no real data";
    int inTwo = 0;
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (entry.path().extension() != ".lmk")
            continue;
        SCOPED_TRACE(entry.path().filename().string());
        const InTwo got = readInTwo(entry.path());
        // Files that the reader refuses are compared as well, by their message and by what came
        // before it.
        EXPECT_EQ(got.outcome, readOnOneThread(entry.path()));
        inTwo += got.fromSecond > 0;
    }
    // At least one file must have used its second part; otherwise the comparisons above would
    // never have tested a join.
    EXPECT_GT(inTwo, 0);
}

}  // namespace
}  // namespace marlix
