// Repair: each dialect fixed and listed with its line, nothing written on an
// error, the input never changed; every real file made readable with the
// same numbers, IDs and images in the same order.

#include "formats/landmark_check.h"
#include "formats/lmk_file.h"
#include "formats/lmk_repair.h"
#include "formats/text_reader.h"
#include "formats/text_writer.h"
#include "model/lmkcomm.h"
#include "model/text_helpers.h"
#include "support/files.h"
#include "support/lmk_support.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace marlix {
namespace {

using namespace test;
namespace fs = std::filesystem;

struct Outcome {
    RepairResult result;
    std::string notes;  // "LINE: fixed|error: TEXT" lines
};

Outcome repair(const fs::path& in, const fs::path& out, std::optional<std::string> missing = {})
{
    Outcome o;
    RepairOptions options;
    options.missing = std::move(missing);
    o.result = RepairLmkFile(in, out, kPoint, options, [&](const RepairNote& n) {
        o.notes += std::to_string(n.line) + (n.error ? ": error: " : ": fixed: ") + n.text + "\n";
    });
    return o;
}

/// What the writer makes of `text` read by the reader.
std::string canonical(const std::string& text)
{
    auto list = readLmk(text);
    TextWriter w = TextWriter::toMemory();
    WriteLmkFile(w, *list, kPoint);
    return w.str();
}

struct DialectCase {
    const char* what;
    std::string input;
    std::string clean;  // the same specimens as the reader takes them
    std::string notes;
    std::optional<std::string> missing;
};

TEST(RepairLmkFile, EachDialectIsFixedAndListedWithItsLine)
{
    const std::string t = "0 0\n1 0\n0 1\n";
    const std::vector<DialectCase> cases = {
        {"byte-order mark", "\xEF\xBB\xBFLM=3\n" + t, "LM=3\n" + t, "1: fixed: UTF-8 byte-order mark removed\n", std::nullopt},
        {"CR alone", "LM=3\r0 0\r1 0\r0 1\r", "LM=3\n" + t,
         "1: fixed: line end CR alone (on 4 lines) written as CR LF\n", std::nullopt},
        {"CR CR LF", "LM=3\r\r\n0 0\r\r\n1 0\r\r\n0 1\r\r\n", "LM=3\n" + t,
         "1: fixed: line end CR CR LF (on 4 lines) written as CR LF\n", std::nullopt},
        {"NUL bytes", std::string("LM=3\n0 0\0\0\n1 0\n0 1\n", 19), "LM=3\n" + t, "2: fixed: 2 NUL bytes removed\n", std::nullopt},
        {"comments before and between", "# made by hand\n#\nLM=3\n" + t + "# second\nLM=3\n" + t + "COMMENT=own\n",
         "LM=3\n" + t + "COMMENT=made by hand\nLM=3\n" + t + "COMMENT=own\n",
         "1: fixed: comment line kept as the COMMENT= of specimen 1\n"
         "2: fixed: comment line kept as the COMMENT= of specimen 1\n"
         "7: fixed: comment line dropped: specimen 2 has a COMMENT= line\n", std::nullopt},
        {"quoted keyword line", "LM=3\n" + t + "\"IMAGE=./a (1).jpg\"\n", "LM=3\n" + t + "IMAGE=./a (1).jpg\n",
         "5: fixed: keyword line taken out of its double quotation marks\n", std::nullopt},
        {"name after the count", "lm=3\tPf-001\n" + t, "LM=3\n" + t + "ID=Pf-001\n",
         "1: fixed: the name \"Pf-001\" after the count made the ID of specimen 1\n", std::nullopt},
        {"three values under LM=", "LM=2\n1\t2\t3\n4\t5\t6\n", "LM3=2\n1 2 3\n4 5 6\n",
         "1: fixed: three values on every coordinate line of specimen 1: written as LM3=\n", std::nullopt},
        {"NA and nan", "LM=3\n0 0\nNA nan\n0 1\n", "LM=3\n0 0\n-999 -999\n0 1\n",
         "3: fixed: missing coordinate (NA) of landmark 2 of specimen 1 written as -999\n"
         "3: fixed: missing coordinate (nan) of landmark 2 of specimen 1 written as -999\n",
         "-999"},
        {"empty field between tabs", "LM=3\n0\t0\n\t1\n0\t1\n", "LM=3\n0 0\n-1 1\n0 1\n",
         "3: fixed: missing coordinate (empty) of landmark 2 of specimen 1 written as -1\n", "-1"},
    };
    for (const DialectCase& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        WriteBytes(dir / "in.lmk", c.input);
        const Outcome o = repair(dir / "in.lmk", dir / "out.lmk", c.missing);
        EXPECT_EQ(o.notes, c.notes);
        EXPECT_EQ(o.result.errors, 0);
        EXPECT_EQ(ReadBytes(dir / "out.lmk"), canonical(c.clean));
        EXPECT_EQ(ReadBytes(dir / "in.lmk"), c.input);
    }
}

struct FaultCase {
    const char* what;
    std::string input;
    std::string notes;
};

TEST(RepairLmkFile, WhatCannotBeFixedSafelyIsAnErrorAndNothingIsWritten)
{
    const std::string t = "0 0\n1 0\n0 1\n";
    const std::vector<FaultCase> cases = {
        {"missing value without a value for it", "LM=3\n0 0\nNA NA\n0 1\n",
         "3: error: missing coordinate (NA) of landmark 2 of specimen 1: a coordinate is never guessed\n"
         "3: error: missing coordinate (NA) of landmark 2 of specimen 1: a coordinate is never guessed\n"},
        {"count too large", "LM=3\n" + t + "LM=4\n0 0\n1 1\nID=x\n",
         "5: error: LM=4 is followed by 2 coordinate lines: a count is never guessed\n"},
        {"count too small", "LM=2\n" + t, "1: error: LM=2 is followed by 3 coordinate lines: a count is never guessed\n"},
        {"the reader's own refusal", "LM=3\n" + t + "IMAGE=a\nIMAGE=b\n",
         "6: error: Error in file, / IMAGE given more than once / for same specimen\n"},
    };
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        WriteBytes(dir / "in.lmk", c.input);
        const Outcome o = repair(dir / "in.lmk", dir / "out.lmk");
        EXPECT_EQ(o.notes, c.notes);
        EXPECT_FALSE(fs::exists(dir / "out.lmk"));
        EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator{}), 1);

        // Over the input itself: still untouched.
        repair(dir / "in.lmk", dir / "in.lmk");
        EXPECT_EQ(ReadBytes(dir / "in.lmk"), c.input);
    }
}

TEST(RepairLmkFile, OverItsInputReplacesItOnlyAtTheEnd)
{
    TempDir dir;
    WriteBytes(dir / "a.lmk", "lm=3 first\n0 0\n1 0\n0 1\n");
    const Outcome o = repair(dir / "a.lmk", dir / "a.lmk");
    EXPECT_EQ(o.result.errors, 0);
    EXPECT_EQ(ReadBytes(dir / "a.lmk"), canonical("LM=3\n0 0\n1 0\n0 1\nID=first\n"));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator{}), 1);
}

// ------------------------------------------------------------ real files

/// One specimen as a careful reading of the original sees it.
struct Careful {
    std::vector<double> values;  // missing coordinates as kMissing
    int dims = 2;
    std::string id;
    std::string image;
};

constexpr double kMissing = -999;

std::string trimmed(std::string_view s)
{
    return std::string(TrimBlanks(s));
}

/// Reads every specimen of `path` by hand: '#' lines skipped, quoted
/// keyword lines unwrapped, a name after the count taken as the ID, as many
/// values per coordinate line as it holds, NA and nan as missing.
std::vector<Careful> carefulReading(const fs::path& path)
{
    std::vector<Careful> out;
    TextReader reader(path);
    std::vector<std::string> lines;
    while (!reader.eof())
        lines.emplace_back(reader.readLine());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string line = trimmed(lines[i]);
        if (i == 0 && line.starts_with("\xEF\xBB\xBF"))
            line.erase(0, 3);
        if (line.starts_with("#"))
            continue;
        if (line.size() >= 2 && line.front() == '"' && line.back() == '"')
            line = line.substr(1, line.size() - 2);
        const std::string upper = ToUpperAscii(line);
        if (upper.starts_with("LM=") || upper.starts_with("LM3=")) {
            Careful s;
            const std::string after = trimmed(line.substr(line.find('=') + 1));
            const std::size_t gap = after.find_first_of(" \t");
            const int n = std::stoi(after.substr(0, gap));
            if (gap != std::string::npos)
                s.id = trimmed(after.substr(gap));
            s.dims = upper.starts_with("LM3=") ? 3 : 2;
            for (int k = 0; k < n; ++k) {
                const std::string coords = lines[++i];
                std::vector<std::string> fields;
                std::size_t p = 0;
                while (p < coords.size()) {
                    const std::size_t b = coords.find_first_not_of(" \t", p);
                    if (b == std::string::npos)
                        break;
                    const std::size_t e = std::min(coords.find_first_of(" \t", b), coords.size());
                    fields.push_back(coords.substr(b, e - b));
                    p = e;
                }
                s.dims = static_cast<int>(fields.size());
                for (const std::string& f : fields) {
                    const std::string u = ToUpperAscii(f);
                    s.values.push_back(u == "NA" || u == "NAN" ? kMissing : std::stod(f));
                }
            }
            if (s.id.empty())
                s.id = std::to_string(out.size());
            out.push_back(std::move(s));
        } else if (!out.empty() && upper.starts_with("ID=")) {
            out.back().id = trimmed(line.substr(3));
        } else if (!out.empty() && upper.starts_with("IMAGE=")) {
            out.back().image = trimmed(line.substr(6));
        }
    }
    return out;
}

TEST(RepairLmkFile, EveryRealFileBecomesReadableWithTheSameNumbersIDsAndImages)
{
    const fs::path dir(MARLIX_REAL_DATA_DIR);
    if (!fs::is_directory(dir))
        GTEST_SKIP() << "no real data in " << MARLIX_REAL_DATA_DIR;
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.path().extension() == ".lmk")
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    ASSERT_FALSE(files.empty());
    for (const fs::path& path : files) {
        SCOPED_TRACE(path.filename().string());
        TempDir out;
        const std::string before = ReadBytes(path);
        Outcome o = repair(path, out / "r.lmk");
        if (o.result.errors > 0)  // only for missing coordinates
            o = repair(path, out / "r.lmk", std::to_string(kMissing));
        ASSERT_EQ(o.result.errors, 0) << o.notes;
        EXPECT_EQ(ReadBytes(path), before);

        std::unique_ptr<TdataList> list;
        ASSERT_NO_THROW(list = LoadLmkFile(out / "r.lmk", kPoint));
        CheckTotals totals;
        CheckLandmarkFile(out / "r.lmk", kPoint, [](const CheckProblem&) {}, totals);
        EXPECT_EQ(totals.errors, 0);

        const std::vector<Careful> expected = carefulReading(path);
        ASSERT_EQ(list->Count(), static_cast<int>(expected.size()));
        for (int k = 0; k < list->Count(); ++k) {
            const TSpecimen& s = list->Items(k);
            const Careful& e = expected[static_cast<std::size_t>(k)];
            SCOPED_TRACE("specimen " + std::to_string(k + 1));
            EXPECT_EQ(trimmed(s.ID()), e.id);
            EXPECT_EQ(s.ImageFn(), e.image);
            ASSERT_EQ(s.nDims(), e.dims);
            ASSERT_EQ(s.nLM() * s.nDims(), static_cast<int>(e.values.size()));
            for (int i = 1; i <= s.nLM(); ++i) {
                for (int j = 1; j <= s.nDims(); ++j) {
                    const double want = e.values[static_cast<std::size_t>((i - 1) * s.nDims() + (j - 1))];
                    // The writer keeps 7 significant digits, at most 5 decimals.
                    EXPECT_NEAR(s.getXY3(i, j), want, 0.51e-5 + 1e-6 * std::fabs(want)) << i << "," << j;
                }
            }
        }
    }
}

}  // namespace
}  // namespace marlix
