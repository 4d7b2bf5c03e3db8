// Published landmark files: what each holds is taken from the file itself
// (its LM=/LM3= lines), independently of the reader.

#include "formats/lmk_file.h"
#include "support/files.h"
#include "support/lmk_support.h"
#include "support/recording_platform.h"
#include "formats/text_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace marlix {
namespace {

using namespace test;
namespace fs = std::filesystem;

struct Expected {
    std::vector<int> landmarkCounts;
    std::vector<int> dims;
    bool anyImages = false;
};

std::string upper(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// Scans the raw lines: each line starting (after blanks) with LM= or LM3=
// opens a specimen with the count written after '='.
Expected scan(const fs::path& path)
{
    Expected e;
    TextReader reader(path);
    while (!reader.eof()) {
        std::string line(reader.readLine());
        const std::size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos)
            continue;
        const std::string u = upper(line.substr(start));
        if (u.rfind("LM=", 0) == 0 || u.rfind("LM3=", 0) == 0) {
            const bool three = u[2] == '3';
            e.dims.push_back(three ? 3 : 2);
            e.landmarkCounts.push_back(std::atoi(u.c_str() + (three ? 4 : 3)));
        } else if (u.rfind("IMAGE=", 0) == 0) {
            e.anyImages = true;
        }
    }
    return e;
}

// Files whose content the grammar refuses, and the reader's message.
const std::map<std::string, std::string>& refused()
{
    static const std::map<std::string, std::string> table = {
        // Header of '#' lines before the first LM= line.
        {"bombus-scaling__Bombus.forewings.lmk", "Invalid format: a lmk file must begin with LM= or LM3="},
        // Missing landmarks written as "nan nan".
        {"ktch__data_landmark_trilobite_cephala.lmk",
         "'nan' is not a valid floating point value\nBad decimal character in coordinates?"},
        // "lm=21<TAB>Pf-001": the count and the name are one value.
        {"modan2__Phacops_flat_20230619.lmk", "Error in file,\n\"21\tPf-001\" not a valid integer"},
        // An IMAGE line wrapped in double quotation marks.
        {"traitfest-ml-morph__output.lmk", "Error in file,\nunrecognized parameter: \"IMAGE"},
    };
    return table;
}

TEST(RealData, EveryFileReadsAsItsLinesSayOrIsRefusedWithTheGrammarsMessage)
{
    const auto files = test::RealLmkFiles();
    if (files.empty())
        GTEST_SKIP() << "no real data in " << MARLIX_REAL_DATA_DIR;
    RecordingPlatform platform;  // the '=' message box of header lines
    int readCount = 0;
    for (const fs::path& path : files) {
        const std::string name = path.filename().string();
        SCOPED_TRACE(name);
        const auto it = refused().find(name);
        if (it != refused().end()) {
            try {
                LoadLmkFile(path, kPoint);
                ADD_FAILURE() << "read without error";
            } catch (const MarlixError& e) {
                EXPECT_EQ(std::string(e.what()), it->second);
            }
            continue;
        }
        const Expected expected = scan(path);
        std::unique_ptr<TdataList> list;
        ASSERT_NO_THROW(list = LoadLmkFile(path, kPoint));
        ASSERT_EQ(list->Count(), static_cast<int>(expected.landmarkCounts.size()));
        for (int k = 0; k < list->Count(); ++k) {
            EXPECT_EQ(list->Items(k).nLM(), expected.landmarkCounts[static_cast<std::size_t>(k)]) << "specimen " << k;
            EXPECT_EQ(list->Items(k).nDims(), expected.dims[static_cast<std::size_t>(k)]) << "specimen " << k;
        }
        EXPECT_EQ(list->AnyImages(), expected.anyImages);
        ++readCount;
    }
    EXPECT_GE(readCount, 15);
}

TEST(RealData, WrittenFilesReadBackWithTheSameSpecimens)
{
    const auto files = test::RealLmkFiles();
    if (files.empty())
        GTEST_SKIP() << "no real data in " << MARLIX_REAL_DATA_DIR;
    for (const fs::path& path : files) {
        if (refused().count(path.filename().string()))
            continue;
        SCOPED_TRACE(path.filename().string());
        auto list = LoadLmkFile(path, kPoint);
        for (const NumberFormat fmt : {kPoint, kComma}) {
            auto back = readLmk(writeLmk(*list, fmt), fmt);
            ASSERT_EQ(back->Count(), list->Count());
            for (int k = 0; k < list->Count(); ++k) {
                const TSpecimen& a = list->Items(k);
                const TSpecimen& b = back->Items(k);
                ASSERT_EQ(a.nLM(), b.nLM());
                ASSERT_EQ(a.nCurves(), b.nCurves());
                EXPECT_EQ(a.ImageFn(), b.ImageFn());
                EXPECT_EQ(a.comment(), b.comment());
                for (int i = 1; i <= a.nLM(); ++i) {
                    for (int j = 1; j <= a.nDims(); ++j) {
                        // Seven significant digits, at most five decimals.
                        const double v = a.getXY3(i, j);
                        EXPECT_NEAR(b.getXY3(i, j), v, 5e-6 + 5e-7 * std::fabs(v));
                    }
                }
            }
        }
    }
}

}  // namespace
}  // namespace marlix
