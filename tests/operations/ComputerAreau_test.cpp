/*
 * Checks area, perimeter and circularity of a polygon of landmarks, from the bare calculation up
 * to the files written. The first tests call the calculation and the number format directly; the
 * fixture tests run the whole operation on copies of stored inputs and compare the resulting QMX
 * bytes. The operation can run in one call or as an open step followed by a create step on the
 * loaded data, and both ways must give the same file, listing and errors. Refused runs must leave
 * the output path as it was.
 */
#include "operations/ComputerAreau.h"

#include "support/operation_fixtures.h"
#include "formats/qmx_reader.h"
#include "formats/text_reader.h"
#include "model/lmkcomm.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <numbers>
#include <optional>
#include <utility>

namespace marlix {
namespace {

using ::testing::ElementsAre;
using test::ReadBytes;
using namespace ops;

// Builds a two-dimensional specimen from any number of points, not just four. PutXY counts
// landmarks from 1, hence the increment before use. The default scale of 0 stands for no scale.
TSpecimen Square(std::initializer_list<Tcoords> points, double scale = 0)
{
    TSpecimen s(static_cast<int>(points.size()), 2);
    int i = 0;
    for (const Tcoords& p : points)
        s.PutXY(++i, p);
    s.setScale(scale);
    return s;
}

TEST(ComputeAreaPerimeter, UnitSquareBothWaysRound)
{
    const TSpecimen ccw = Square({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    const TSpecimen cw = Square({{0, 0}, {0, 1}, {1, 1}, {1, 0}});
    const std::vector<int> all{1, 2, 3, 4};
    for (const TSpecimen* s : {&ccw, &cw}) {
        const AreaPerimeter r = ComputeAreaPerimeter(*s, all, false);
        EXPECT_DOUBLE_EQ(r.area, 1);
        EXPECT_DOUBLE_EQ(r.perimeter, 4);
        // Circularity is 4 * pi * area / perimeter squared, here 4 * pi * 1 / 16. The area loses
        // its sign, so both directions round the square agree.
        EXPECT_DOUBLE_EQ(r.circularity, std::numbers::pi / 4);
    }
}

TEST(ComputeAreaPerimeter, ScaleAppliesOnlyWhenAskedAndNotZero)
{
    const std::vector<int> all{1, 2, 3, 4};
    const TSpecimen half = Square({{0, 0}, {1, 0}, {1, 1}, {0, 1}}, 0.5);
    const AreaPerimeter scaled = ComputeAreaPerimeter(half, all, true);
    // Lengths are multiplied by the scale and areas by its square: 4 * 0.5 = 2 and 1 * 0.25 =
    // 0.25. Circularity is a ratio and stays the same.
    EXPECT_DOUBLE_EQ(scaled.area, 0.25);
    EXPECT_DOUBLE_EQ(scaled.perimeter, 2);
    EXPECT_DOUBLE_EQ(scaled.circularity, std::numbers::pi / 4);
    EXPECT_DOUBLE_EQ(ComputeAreaPerimeter(half, all, false).area, 1);
    const TSpecimen noScale = Square({{0, 0}, {1, 0}, {1, 1}, {0, 1}}, 0);
    EXPECT_DOUBLE_EQ(ComputeAreaPerimeter(noScale, all, true).area, 1);
}

TEST(ComputeAreaPerimeter, CrossedOrderAndCoincidentPoints)
{
    const TSpecimen square = Square({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    // The outline goes (0,0), (1,1), (1,0), (0,1) and crosses itself. Its cross products are 0,
    // -1, 1 and 0, so the two halves cancel.
    const std::vector<int> crossed{1, 3, 2, 4};
    EXPECT_DOUBLE_EQ(ComputeAreaPerimeter(square, crossed, false).area, 0);

    const TSpecimen point = Square({{5, 5}, {5, 5}, {5, 5}});
    const std::vector<int> all{1, 2, 3};
    const AreaPerimeter r = ComputeAreaPerimeter(point, all, false);
    EXPECT_EQ(r.perimeter, 0);
    // With a perimeter of 0 the formula would be 0 / 0, which is NaN; the result is set to 0
    // instead.
    EXPECT_EQ(r.circularity, 0);
    EXPECT_FALSE(std::isnan(r.circularity));
}

TEST(ComputeAreaPerimeter, ThirdCoordinateIgnored)
{
    // The arguments of putXY3 are landmark, dimension and value. In the first two dimensions the
    // points are (0,0), (3,0) and (0,4), a 3-4-5 triangle with area 6 and perimeter 12; the values
    // 7 and -2 would lengthen its sides if they counted.
    TSpecimen s(3, 3);
    s.putXY3(1, 3, 7);
    s.putXY3(2, 1, 3);
    s.putXY3(3, 2, 4);
    s.putXY3(3, 3, -2);
    const std::vector<int> all{1, 2, 3};
    const AreaPerimeter r = ComputeAreaPerimeter(s, all, false);
    EXPECT_DOUBLE_EQ(r.area, 6);
    EXPECT_DOUBLE_EQ(r.perimeter, 12);
}

TEST(FormatAreaNumber, TwentyThreeCharacterScientificForm)
{
    // The width is fixed: a sign column (blank or minus), one digit, the point, 14 decimals, E,
    // the exponent's sign and four exponent digits, 23 in all. 9.999999999999999 has more digits
    // than fit, so rounding carries it to 10 and the exponent must rise to 1.
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {1.5, " 1.50000000000000E+0000"},
        {0, " 0.00000000000000E+0000"},
        {-0.000123, "-1.23000000000000E-0004"},
        {12345.678, " 1.23456780000000E+0004"},
        {9.999999999999999, " 1.00000000000000E+0001"},
        {std::numbers::pi / 4, " 7.85398163397448E-0001"},
        {1e-300, " 1.00000000000000E-0300"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatAreaNumber(c.value), c.text) << c.value;
        EXPECT_EQ(FormatAreaNumber(c.value).size(), 23u);
    }
}

class ComputeAreaTest : public test::DirectRunTest {
protected:
    std::string copyFixture(const std::string& name)
    {
        // Runs work on a copy, so the stored file stays untouched. Overwriting is needed because
        // table-driven tests copy the same name again in one folder.
        std::filesystem::copy_file(test::DataDir("ComputerAreau") / name, dir / name,
                                   std::filesystem::copy_options::overwrite_existing);
        return path(name);
    }
    std::vector<std::string>& listing() { return lines(); }
};

TEST_F(ComputeAreaTest, WritesAllLandmarksByDefault)
{
    const std::string input = copyFixture("squares.lmk");
    const std::string before = ReadBytes(input);
    RunComputeArea(context(), files(input, "areas.qmx"), {});

    EXPECT_EQ(ReadBytes(path("areas.qmx")), ReadBytes(test::DataDir("ComputerAreau") / "squares_areas.qmx"));
    EXPECT_EQ(ReadBytes(input), before);
    EXPECT_THAT(listing(),
                ElementsAre("@H..... Compute area .....", "3 specimens", "LM_1", "LM_2", "LM_3", "LM_4",
                            "Specimen 3: perimeter = 0, circularity written as 0",
                            "Areas & perimeters written to: areas.qmx", "in directory: " + dir.string()));
    EXPECT_EQ(platform.beeps, 1);
    EXPECT_EQ(platform.depth, 0);
}

TEST_F(ComputeAreaTest, ScaleFactorAndReadBack)
{
    RunComputeArea(context(), files(copyFixture("squares.lmk"), "areas.qmx"),
                {.landmarks = std::vector<int>{1, 2, 3, 4}, .useScale = true});
    EXPECT_EQ(ReadBytes(path("areas.qmx")),
              ReadBytes(test::DataDir("ComputerAreau") / "squares_areas_scaled.qmx"));

    TextReader file(path("areas.qmx"));
    QmxMatrix m;
    ASSERT_TRUE(ReadQmxMatrix(file, context().format, m));
    EXPECT_EQ(m.nRows, 3);
    EXPECT_EQ(m.nCols, 3);
    EXPECT_FALSE(m.rowLabels.has_value());
    ASSERT_TRUE(m.colLabels.has_value());
    EXPECT_THAT(*m.colLabels, ElementsAre("Area", "Perimeter", "circularity"));
    // Cells are numbered from 1, so this is the perimeter of the second specimen. The reader
    // returns the text without the blank sign column.
    EXPECT_EQ(m.cells(2, 2), "4.00000000000000E+0000");
}

TEST_F(ComputeAreaTest, QmxInput)
{
    RunComputeArea(context(), files(copyFixture("triangle.qmx"), "areas.qmx"), {});
    EXPECT_EQ(ReadBytes(path("areas.qmx")), ReadBytes(test::DataDir("ComputerAreau") / "triangle_areas.qmx"));
}

TEST_F(ComputeAreaTest, QmxInputReadRowByRowAsTheWholeList)
{
    // Eight columns are four landmarks in two dimensions, and 3E puts a label at the end of each
    // of the three rows. The bad file fails in its second row, after a good one has been read.
    write("rows.qmx", "1 3E 8 0\n0 0 2 0 2 2 0 2 a\n0 0 3 0 3 3 0 3 b.jpg\n1 1 2 1 2 5 1 5 c\n");
    write("bad.qmx", "1 2 6 0\n0 0 1 0 1 1\n0 0 1 x 1 1\n");
    const struct {
        const char* input;
        std::optional<std::vector<int>> landmarks;
    } cases[] = {
        {"rows.qmx", std::nullopt}, {"rows.qmx", std::vector<int>{3, 1, 2}}, {"rows.qmx", std::vector<int>{1, 2, 5}},
        {"rows.qmx", std::vector<int>{1, 2}}, {"bad.qmx", std::nullopt},
    };
    // Reduces a run to its output bytes, or its error text, together with its listing, so two ways
    // of running can be compared with one equality. Listing and output are cleared first;
    // otherwise a run that wrote nothing could pass on the file of the one before.
    const auto outcome = [&](const std::function<void()>& run) {
        listing().clear();
        std::filesystem::remove(path("areas.qmx"));
        std::string result;
        try {
            run();
            result = ReadBytes(path("areas.qmx"));
        } catch (const ElmkException& e) {
            result = e.what();
        }
        return std::make_pair(result, listing());
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        const RunFiles names = files(path(c.input), "areas.qmx");
        const ComputeAreaOptions options{.landmarks = c.landmarks, .useScale = true};
        // The reference loads all specimens first and computes from the list; the single call is
        // then held to it, including which error it reports and what it listed before failing.
        const auto whole = outcome([&] {
            const std::unique_ptr<TdataList> data = OpenComputeArea(context(), names);
            CreateComputeArea(context(), names, *data, options);
        });
        EXPECT_EQ(outcome([&] { RunComputeArea(context(), names, options); }), whole);
    }
}

TEST_F(ComputeAreaTest, RefusedDefinitionsWriteNothing)
{
    // Both {2, 1, 2} and {1, 3, 1} name just two different landmarks, yet the messages differ; the
    // highest number is 2 in the first and 3 in the second. A bad number is reported with its
    // position in the list and its value.
    const struct {
        const char* fixture;
        std::vector<int> landmarks;
        const char* message;
    } cases[] = {
        {"squares.lmk", {1, 2}, "Less than 3 landmarks, no area to compute."},
        {"squares.lmk", {}, "Less than 3 landmarks, no area to compute."},
        {"squares.lmk", {2, 1, 2}, "Less than 3 landmarks, no area to compute."},
        {"squares.lmk", {1, 3, 1}, "Landmark 1 is listed twice in the area definition."},
        {"squares.lmk", {0, 1, 3}, "Area landmark no. 1 (0)\nis not a landmark number."},
        // The second specimen lacks landmark 5: no row of the first is left behind.
        {"five_then_four.lmk", {1, 2, 5}, "All specimens must have same number of landmarks."},
        {"squares.lmk", {1, 2, 5}, "All specimens must have same number of landmarks."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        std::filesystem::remove(path("areas.qmx"));
        listing().clear();
        try {
            RunComputeArea(context(), files(copyFixture(c.fixture), "areas.qmx"),
                        {.landmarks = c.landmarks, .useScale = false});
            ADD_FAILURE() << "not refused";
        } catch (const ElmkException& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
        EXPECT_FALSE(std::filesystem::exists(path("areas.qmx")));
        // The landmark names may already be listed when a run is refused, so the listing need not
        // be empty; it must just not claim a written file.
        for (const std::string& line : listing())
            EXPECT_EQ(line.find("written to"), std::string::npos) << line;
    }
}

TEST_F(ComputeAreaTest, RefusalsAfterReadingKeepAnExistingOutput)
{
    // The LMK input is read once: a refusal found while reading writes
    // nothing, and the rows written are those of the input as it was read,
    // whatever happens to the file afterwards.
    const std::string squares = ReadBytes(test::DataDir("ComputerAreau") / "squares.lmk");
    RunComputeArea(context(), files(copyFixture("squares.lmk"), "expected.qmx"), {});
    const std::string expected = ReadBytes(path("expected.qmx"));
    const struct {
        // Empty means the input itself is at fault: a fourth specimen with coordinates of 1e200 is
        // appended, whose products of 1e400 exceed the range of a double. Otherwise the run starts
        // from the good squares and the file is replaced by this text midway.
        std::string now;  // the input once the chosen landmarks are listed
        std::string message;
    } cases[] = {
        {"", "Specimen 4: coordinates too large to compute an area."},
        {squares + "LM=4\n0 0\n1 0\n1 1\n0 1\n", ""},
        {"LM=4\n0 0\n1 0\n1 1\n0 1\nLM=3\n0 0\n1 0\n1 1\n", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.now);
        std::ofstream(path("areas.qmx"), std::ios::binary) << "old";
        std::ofstream(path("in.lmk"), std::ios::binary)
            << (c.now.empty() ? squares + "LM=4\n0 0\n1e200 0\n1e200 1e200\n0 1e200\n" : squares);
        RunContext run = context();
        // The listing callback serves as a hook into the middle of the run. LM_4 is the last
        // landmark name of these specimens, and by then the input has been read, so the
        // replacement must have no effect on the output.
        run.listing = [&](std::string_view line) {
            if (line == "LM_4" && !c.now.empty())
                std::ofstream(path("in.lmk"), std::ios::binary) << c.now;
        };
        if (c.message.empty()) {
            RunComputeArea(run, files(path("in.lmk"), "areas.qmx"), {});
            // The output contains its own file name, so that has to be exchanged before the two
            // runs can be compared.
            EXPECT_EQ(ReadBytes(path("areas.qmx")), test::ReplaceAll(expected, "expected.qmx", "areas.qmx"));
            continue;
        }
        try {
            RunComputeArea(run, files(path("in.lmk"), "areas.qmx"), {});
            ADD_FAILURE() << "not refused";
        } catch (const ElmkException& e) {
            EXPECT_EQ(e.what(), c.message);
        }
        EXPECT_EQ(ReadBytes(path("areas.qmx")), "old");
    }
}

TEST_F(ComputeAreaTest, OutputNamingTheInputIsRefused)
{
    const std::string input = copyFixture("squares.lmk");
    const std::string before = ReadBytes(input);
    try {
        RunComputeArea(context(), files(input, input), {});
        FAIL() << "not refused";
    } catch (const ElmkException& e) {
        EXPECT_STREQ(e.what(), "Input and output files are the same.");
    }
    EXPECT_EQ(ReadBytes(input), before);
}

TEST_F(ComputeAreaTest, DialogStepsKeepDataAfterARefusedCompute)
{
    const RunFiles names = files(copyFixture("squares.lmk"), "areas.qmx");
    const std::unique_ptr<TdataList> data = OpenComputeArea(context(), names);
    ASSERT_EQ(data->Count(), 3);
    EXPECT_EQ((*data)[0].nLM(), 4);
    // The refused step must leave the loaded specimens as they were. The next one names the
    // landmarks in reverse, which is the same polygon walked the other way and so gives the same
    // bytes as the default order.
    EXPECT_THROW(CreateComputeArea(context(), names, *data, {.landmarks = std::vector<int>{1, 2}, .useScale = false}),
                 ElmkException);
    // The dialog stays open with its data; Compute can be pressed again.
    CreateComputeArea(context(), names, *data, {.landmarks = std::vector<int>{4, 3, 2, 1}, .useScale = false});
    EXPECT_EQ(ReadBytes(path("areas.qmx")), ReadBytes(test::DataDir("ComputerAreau") / "squares_areas.qmx"));
}

TEST_F(ComputeAreaTest, UnreadableInputReportsReaderMessage)
{
    write("bad.lmk", "LM=3\n1 2\n3 x\n5 6\n");
    EXPECT_THROW(RunComputeArea(context(), files("bad.lmk", "areas.qmx"), {}), MarlixError);
    EXPECT_FALSE(std::filesystem::exists(path("areas.qmx")));
}

}  // namespace
}  // namespace marlix
