/*
 * Runs marlix-cli with full precision and checks that its outputs hold the same doubles as the
 * input, where the fixed default rounds them. PrecisionOption puts the global options in front of
 * each command and requires success. Values come back in two ways: LoadLmkFile reads an LMK
 * output, and exportedNumbers takes the numbers from the text of a QMX, CSV or MATLAB output. Some
 * steps read what an earlier one wrote, so their order matters.
 */
#include "formats/landmark_file.h"
#include "formats/lmk_file.h"
#include "support/files.h"
#include "support/cli_runner.h"
#include "support/exact_numbers.h"
#include "support/operation_fixtures.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace marlix {
namespace {

using ::testing::HasSubstr;
using marlix::test::runCli;
using test::allNumbers;
using test::coordinates;
using test::expectSameDoubles;
using test::exportedNumbers;
using test::FileOperationTest;
using test::ReadBytes;
namespace fs = std::filesystem;

class PrecisionOption : public FileOperationTest {
protected:
    /// marlix-cli --quiet --precision full with `args`; fails the test unless it succeeds.
    void runFull(std::vector<std::string> args)
    {
        // The options go to the front because they are refused after the command name. From here
        // on args[3] is the first argument the caller gave.
        args.insert(args.begin(), {"--quiet", "--precision", "full"});
        const auto r = runCli(args);
        // A failed ASSERT leaves only this method: the calling test goes on to read its output
        // files.
        ASSERT_EQ(r.status, 0) << args[3] << ": " << r.err;
    }
};

/// True when every specimen has the first one's landmarks (at least the
/// three a QMX landmark matrix needs) and dimensions: a list the exporters take.
bool exportable(const TdataList& list)
{
    // The empty test must come first, since list[0] needs an element.
    if (list.empty() || list[0].nLM() < 3)
        return false;
    return std::all_of(list.all().begin(), list.all().end(), [&](const TSpecimen& s) {
        return s.nLM() == list[0].nLM() && s.nDims() == list[0].nDims();
    });
}

TEST_F(PrecisionOption, RealDataGoesThroughLmkQmxCsvAndMatlabToTheSameDoubles)
{
    const auto files = test::RealLmkFiles();
    if (files.empty())
        GTEST_SKIP() << "no real data in " << MARLIX_REAL_DATA_DIR;
    int exported = 0;
    for (const fs::path& input : files) {
        SCOPED_TRACE(input.filename().string());
        std::unique_ptr<TdataList> first;
        try {
            first = LoadLmkFile(input, NumberFormat{});
        } catch (const MarlixError&) {
            continue;  // files the reader refuses have no numbers to keep
        }
        const std::string in = input.string();

        runFull({"convert", in, path("same.lmk")});
        // The LMK copy is compared in all its numbers, the other forms below in their coordinates
        // only.
        expectSameDoubles(allNumbers(*first), allNumbers(*LoadLmkFile(path("same.lmk"), NumberFormat{})));
        // Comes after the LMK round trip, so lists of uneven specimens are still checked that far.
        if (!exportable(*first))
            continue;
        ++exported;

        runFull({"convert", in, path("rows.qmx")});
        // The matrix is checked by way of a second conversion, so a digit lost on either leg shows
        // up here.
        runFull({"convert", path("rows.qmx"), path("back.lmk")});
        expectSameDoubles(coordinates(*first), coordinates(*LoadLmkFile(path("back.lmk"), NumberFormat{})));

        runFull({"convert", in, path("table.csv")});
        expectSameDoubles(coordinates(*first), exportedNumbers(ReadBytes(path("table.csv")), 2, ", ", '.', true));

        runFull({"convert", in, path("script.m")});
        std::string script = ReadBytes(path("script.m"));
        // 9 is the length of "Matrix =[", so the script now starts at the first value.
        script.erase(0, script.find("Matrix =[") + 9);
        expectSameDoubles(coordinates(*first), exportedNumbers(script, 0, " ", '.', false));
    }
    // Files may be skipped above for two reasons, so a minimum keeps the test from passing with
    // hardly an export compared.
    EXPECT_GE(exported, 5);
}

TEST_F(PrecisionOption, ReachesEveryWriterOfCoordinatesWithTheDecimalComma)
{
    // 0.1 + 0.2 and a value below 5e-6: fixed decimals lose both.
    const std::string lmk = writeFile("three.lmk", "LM=4\r\n0,30000000000000004 -4,9e-06\r\n1e-300 2\r\n"
                                                   "4 1\r\n0 1\r\nID=a\r\nSCALE=0,0021\r\n"
                                                   "LM=4\r\n1 2\r\n3 5\r\n4 1\r\n0 1,5\r\nID=b\r\n");
    // The LMK outputs keep the coordinates as read, next to their SCALE line. The matrices and the
    // CSV hold them multiplied by 0.0021: 2 becomes 0,0042 and 1e-300 becomes 2,1e-303. With a
    // decimal comma the CSV separates its fields by semicolons.
    const struct {
        std::vector<std::string> args;
        std::string output;
        std::string expected;
    } cases[] = {
        {{"delete-landmarks", "--keep", "2,1,3", lmk}, "dl.lmk", "1e-300 2\r\n0,30000000000000004 -4,9e-06\r\n"},
        {{"delete-landmarks", "--keep", "2,1,3", lmk}, "dl.qmx",
         "2,1e-303 0,0042 0,00063 -1,0289999999999998e-08 0,0084 0,0021 \r\n"},
        {{"delete-specimens", "--keep", "1", lmk}, "ds.qmx", "0,00063 -1,0289999999999998e-08 2,1e-303 0,0042 "},
        {{"scramble", "--seed", "1", lmk}, "sc.lmk", "SCALE=0,0021\r\n"},
        {{"convert", "--use-scale", lmk}, "cv.csv", ";0,00063;-1,0289999999999998e-08 ;2,1e-303;0,0042 "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.front() + " " + c.output);
        std::vector<std::string> args = {"--decimal", ","};
        args.insert(args.end(), c.args.begin(), c.args.end());
        // The output path goes last, after the input that ends each case's arguments.
        args.push_back(path(c.output));
        runFull(args);
        EXPECT_THAT(ReadBytes(path(c.output)), HasSubstr(c.expected));
    }
}

TEST_F(PrecisionOption, UnbentMatrixKeepsThePointAndEveryDigit)
{
    const std::string lmk = writeFile("bent.lmk", "LM=6\r\n0 0\r\n1 0.3\r\n2 0.4\r\n3 0.3\r\n4 0\r\n2 1\r\nID=a\r\n"
                                                  "LM=6\r\n0 0\r\n1 0.2\r\n2 0.5\r\n3 0.2\r\n4 0.1\r\n2 -1\r\nID=b\r\n");
    // Landmarks 1 to 5 form the curve, and the sixth lies off it.
    const std::string curve = writeFile("curve.qmx", "1 5 1 0\r\n1\r\n2\r\n3\r\n4\r\n5\r\n");
    ASSERT_EQ(runCli({"--quiet", "unbend", "--curve-points", curve, lmk, path("fixed.qmx")}).status, 0);
    runFull({"unbend", "--curve-points", curve, lmk, path("full.qmx")});
    runFull({"unbend", "--curve-points", curve, lmk, path("full.lmk")});

    // The same matrix: the fixed form's 6 decimals are the full form's values rounded.
    const std::vector<double> fixed = exportedNumbers(ReadBytes(path("fixed.qmx")), 4, " ", '.', false);
    const std::vector<double> full = exportedNumbers(ReadBytes(path("full.qmx")), 4, " ", '.', false);
    ASSERT_EQ(fixed.size(), full.size());
    // Two specimens of 6 landmarks with 2 coordinates each.
    ASSERT_EQ(full.size(), 24u);
    // 5e-7 is half a unit of the sixth decimal, the largest error that rounding to six decimals
    // can make.
    for (std::size_t k = 0; k < full.size(); ++k)
        EXPECT_NEAR(full[k], fixed[k], 5e-7);
    expectSameDoubles(full, coordinates(*LoadLmkFile(path("full.lmk"), NumberFormat{})));
    // Six decimals would be all some values get.
    EXPECT_TRUE(std::any_of(full.begin(), full.end(), [](double v) { return std::abs(v * 1e6 - std::round(v * 1e6)) > 1e-3; }));
}

TEST_F(PrecisionOption, IsAGlobalOptionOfTwoValuesWithFixedTheDefault)
{
    // The first value needs 17 significant digits, and the second is written with an exponent.
    // Five fixed decimals leave 0.30000 and 0.00024 of them.
    const std::string lmk = writeFile("one.lmk", "LM=3\r\n0.30000000000000004 2.41948565601877E-004\r\n4 1\r\n8 0\r\n");
    ASSERT_EQ(runCli({"--quiet", "convert", lmk, path("default.lmk")}).status, 0);
    ASSERT_EQ(runCli({"--quiet", "--precision", "fixed", "convert", lmk, path("fixed.lmk")}).status, 0);
    const std::string fixed = "LM=3\r\n0.30000 0.00024\r\n4.00000 1.00000\r\n8.00000 0.00000\r\nID=0\r\n";
    EXPECT_EQ(ReadBytes(path("default.lmk")), fixed);
    EXPECT_EQ(ReadBytes(path("fixed.lmk")), fixed);
    runFull({"convert", lmk, path("full.lmk")});
    // Whole numbers lose their decimals, and the exponent form comes out as a plain decimal with
    // its digits kept. The input has no ID line, so both forms add ID=0.
    EXPECT_EQ(ReadBytes(path("full.lmk")), "LM=3\r\n0.30000000000000004 0.000241948565601877\r\n4 1\r\n8 0\r\nID=0\r\n");

    EXPECT_THAT(runCli({"--help"}).out, HasSubstr("--precision"));
    EXPECT_EQ(runCli({"--precision", "exact", "convert", lmk, path("x.lmk")}).status, 2);
    // The value is valid here, but the option stands after the command name, where it is not
    // accepted.
    EXPECT_EQ(runCli({"convert", "--precision", "full", lmk, path("x.lmk")}).status, 2);
    // Neither of the two refused runs may have created the output they both name.
    EXPECT_FALSE(fs::exists(path("x.lmk")));
}

}  // namespace
}  // namespace marlix
