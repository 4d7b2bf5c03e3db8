/*
 * Tests the unbend operation on small inputs whose results can be worked out by hand: parabolas,
 * cubics, straight lines and a zigzag. The fixture keeps the specimens, the output list, the
 * listing and the platform as members, and a test goes through the steps in order: open the input,
 * read the curve points, compute, then inspect the output. The curve points are checked against
 * the landmark count in the opened data, so opening has to come first. Other tests call the foot
 * calculation and the QMX writer directly, and the last one runs the whole operation from input
 * file to output file.
 */
#include "operations/UnbendSpecimens.h"

#include "formats/lmk_file.h"
#include "formats/qmx_reader.h"
#include "formats/text_reader.h"
#include "formats/text_writer.h"
#include "model/platform.h"
#include "model/specimen.h"
#include "shell/listing.h"
#include "shell/marlix_globals.h"
#include "support/files.h"
#include "support/recording_platform.h"
#include "support/temp_dir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using namespace marlix;
using namespace marlix::ops;
using testing::HasSubstr;
using testing::ThrowsMessage;

// Shared state for tests that go through the steps one at a time. A test that opens several inputs
// in turn reuses the same members, so each open replaces the specimens of the one before.
class UnbendTest : public testing::Test {
protected:
    /// Opens the input; the specimens stay in the fixture.
    UnbendData open()
    {
        // The opened result is split: the specimens move into the fixture because ComputeUnbent
        // takes them by reference later, after this local is gone, while the data goes back to the
        // test.
        OpenedUnbend opened = OpenUnbendSpecimens(run, state.files());
        specimens = std::move(opened.specimens);
        return std::move(opened.data);
    }

    // Results land in the fixture's output list and the smallest R² is returned.
    // NegligibleB2UnbendsAsAStraightBackbone reads output[0] after every call, so it relies on
    // each call starting the list anew rather than adding to it.
    double unbend(UnbendData& data, UnbendMethod method, bool restoreSize)
    {
        return ComputeUnbent(run, *specimens, data, output, method, restoreSize);
    }

    std::string write(const std::string& name, const std::string& text)
    {
        test::WriteBytes(dir / name, text);
        return temp.file(name);
    }

    // Name and extension are separate fields of the state and both are set by hand here, the
    // extension in capitals with its dot.
    void useInput(const std::string& lmkText)
    {
        state.InputFileName = write("in.lmk", lmkText);
        state.InputExtension = ".LMK";
    }

    // Members are initialized in the order they are declared: dir takes its path from temp, and
    // run is built from platform and listing, so those have to stay above the members that use
    // them.
    test::TempDir temp;
    fs::path dir = temp.path();
    MarlixState state;
    ListingRecorder listing;
    test::RecordingPlatform platform;
    RunContext run{.platform = platform, .listing = listing.sink()};
    std::unique_ptr<TdataList> specimens;
    TdataList output;
};

/// Nine landmarks on y = x^2 for x = -2..2, then one landmark 1 below the vertex.
std::string parabolaSpecimen(const std::string& id)
{
    std::string text = "LM=10\n";
    // Steps of 0.5 put k = 0 at (-2, 4), k = 4 at the vertex (0, 0) and k = 8 at (2, 4), so
    // landmarks 1 and 9 are level and 4 units apart.
    for (int k = 0; k <= 8; ++k) {
        const double x = -2 + 0.5 * k;
        text += std::to_string(x) + " " + std::to_string(x * x) + "\n";
    }
    text += "0 -1\nID=" + id + "\n";
    return text;
}

// Text of a one-column QMX file. The header gives the row count, one column and a 0 for no missing
// values, so {1, 5, 9} yields "1 3 1 0" followed by one landmark number on each line.
std::string curvePoints(std::initializer_list<int> points)
{
    std::string text = "\" curve points\n1 " + std::to_string(points.size()) + " 1 0\n";
    for (int p : points)
        text += std::to_string(p) + "\n";
    return text;
}

/// Arc length of y = b0 + b1 x + b2 x^2 from its vertex to x, in closed form.
double parabolaArcFromVertex(const std::vector<double>& b, double x)
{
    const double a = b[2];
    // u is the slope of the curve at x. The result is signed, negative left of the vertex and
    // positive right of it, whichever way the parabola opens. It needs b2 other than 0. For y =
    // x^2 and x = 1, u is 2 and the length is (2 * sqrt(5) + asinh(2)) / 4, about 1.479.
    const double u = 2 * a * (x + b[1] / (2 * a));
    return (u * std::sqrt(1 + u * u) + std::asinh(u)) / (4 * a);
}

// Newton's method for one point, step by step, stopping as soon as a step
// cannot be taken or is small enough.
double OnePointFoot(std::span<const double> b, double x, double y)
{
    const double b0 = b[0], b1 = b[1], b2 = b[2];
    // Coefficients of the cubic g(t) whose root is sought. With b2 = 0 it is linear with slope 1:
    // for b = {1, 2, 0} and the point (3, 2), c0 is -5, so the first step goes from t = 3 to 5 and
    // the second finds a step of 0 and stops.
    const double c3 = 2 * b2 * b2;
    const double c2 = 3 * b1 * b2;
    const double c1 = 2 * b2 * (b0 - y) + 1;
    const double c0 = (b0 - y) * b1 - x;
    double t = x;
    for (int step = 0; step < 5; ++step) {
        // The caller compares results with EXPECT_EQ, so regrouping these products could change
        // the last bit and fail the test.
        const double t2 = t * t;
        const double t3 = t2 * t;
        const double g = c3 * t3 + c2 * t2 + c1 * t + c0;
        const double gPrime = 3 * c3 * t2 + 2 * c2 * t + c1;
        // A flat, infinite or NaN derivative ends the search with t as it stands, so the last
        // usable value is returned.
        if (gPrime == 0 || !std::isfinite(gPrime))
            break;
        const double delta = g / gPrime;
        if (!std::isfinite(delta))
            break;
        // The step is applied before its size is tested, so the final small correction is part of
        // the result.
        t -= delta;
        if (std::fabs(delta) < 1e-4)
            break;
    }
    return t;
}

TEST(UnbendFeet, ManyPointsAtOnceGiveEachPointsOwnFoot)
{
    // Points that stop after different numbers of steps side by side, flat
    // derivatives, overflow and a straight backbone, in runs of every length.
    const std::vector<std::vector<double>> backbones = {
        {0.1, -0.3, 0.8}, {0, 0, 0}, {1, 2, 0}, {0, 0, 1e-300}, {-2, 0.5, -3}, {0, 1e200, 1e200}};
    std::vector<double> x, y;
    for (int k = 0; k < 23; ++k) {
        // Every fifth x is scaled by 1e6 and the others stay within 3, so neighbouring points need
        // different numbers of steps.
        x.push_back(std::sin(k * 1.7) * (k % 5 == 0 ? 1e6 : 3.0));
        y.push_back(std::cos(k * 0.9) * (k % 7 == 0 ? 1e-9 : 2.0));
    }
    // For the first backbone this point makes c1 = 2 * 0.8 * (0.1 - 0.725) + 1, which is 0 up to
    // rounding, so the derivative at the starting value t = 0 is flat.
    x.push_back(0);
    y.push_back(0.5 / 0.8 + 0.1);
    for (const auto& b : backbones) {
        // Prefixes of 0 to 24 points, so the empty run and every possible remainder after a group
        // of points are covered.
        for (std::size_t n = 0; n <= x.size(); ++n) {
            std::vector<double> feet(n);
            FeetOfPerpendiculars(b, std::span(x).first(n), std::span(y).first(n), feet);
            for (std::size_t k = 0; k < n; ++k) {
                const double expected = OnePointFoot(b, x[k], y[k]);
                // NaN is not equal to itself, so a NaN result needs its own check.
                if (std::isnan(expected))
                    EXPECT_TRUE(std::isnan(feet[k]));
                else
                    EXPECT_EQ(feet[k], expected) << "b2 " << b[2] << ", point " << k << " of " << n;
            }
        }
    }
}

TEST_F(UnbendTest, ParabolaUnbendsToAStraightLineWithArcLengthsAsX)
{
    // Two equal specimens, so the last listing line is that of number 2 and shows that each
    // specimen gets its own row.
    useInput(parabolaSpecimen("A") + parabolaSpecimen("B"));
    UnbendData data = open();
    EXPECT_EQ(data.p, 10);
    ReadCurvePointsFile(run, data, write("curve.qmx", curvePoints({1, 2, 3, 4, 5, 6, 7, 8, 9})));
    EXPECT_EQ(data.P(), 1);
    EXPECT_EQ(data.Q(), 9);

    const double smallest = unbend(data, UnbendMethod::Quadratic, false);
    EXPECT_NEAR(smallest, 1.0, 1e-9);
    ASSERT_EQ(output.Count(), 2);
    const auto& b = data.BackboneCoefficients[0];
    ASSERT_EQ(b.size(), 3u);
    const double x0 = -b[1] / b[2];

    const TSpecimen& input = (*specimens)[0];
    const TSpecimen& out = output[0];
    for (int k = 1; k <= 9; ++k) {
        SCOPED_TRACE(k);
        const double x = input.getXY3(k, 1);  // standardized
        EXPECT_NEAR(out.getXY3(k, 2), 0, 1e-6);
        const double expected = x0 + parabolaArcFromVertex(b, x);
        // The tolerance is absolute for lengths below 1 and relative above.
        EXPECT_NEAR(out.getXY3(k, 1), expected, 1e-3 * std::max(1.0, std::fabs(expected)));
    }
    // The landmark below the vertex lands on x0 at minus its distance, in
    // standardized units (the scale of the baseline, 4 units long).
    const double k = std::hypot(input.getXY3(9, 1) - input.getXY3(1, 1), input.getXY3(9, 2) - input.getXY3(1, 2)) / 4;
    EXPECT_NEAR(out.getXY3(10, 1), x0, 1e-6);
    EXPECT_NEAR(out.getXY3(10, 2), -1 * k, 1e-6);

    ASSERT_GE(listing.lines.size(), 4u);
    EXPECT_EQ(listing.lines[0], "@H..... Unbend specimens .....");
    EXPECT_THAT(listing.lines, testing::Contains("Quadratic fitting"));
    EXPECT_THAT(listing.lines.back(), testing::StartsWith("    2 (ID=       B ) b2="));
    EXPECT_THAT(listing.lines.back(), HasSubstr(" R\u00b2= 1.0000"));
}

TEST_F(UnbendTest, CubicFitOfACubicIsExactAndNeedsFourPoints)
{
    // y = x^3 - x through (-1, 0) and (1, 0): the baseline needs no rotation.
    std::string text = "LM=6\n";
    // The five points are (-1, 0), (-0.5, 0.375), (0, 0), (0.5, -0.375) and (1, 0), all on the
    // cubic. The sixth landmark, (2, 3), lies off it.
    for (int k = 0; k < 5; ++k) {
        const double x = -1 + 0.5 * k;
        text += std::to_string(x) + " " + std::to_string(x * x * x - x) + "\n";
    }
    text += "2 3\n";
    useInput(text);
    UnbendData data = open();
    // Three rows are enough for ReadCurvePointsFile, which knows nothing of the method. The
    // cubic's minimum of four is enforced only when the fit is computed.
    ReadCurvePointsFile(run, data, write("three.qmx", curvePoints({1, 3, 6})));
    EXPECT_THAT([&] { unbend(data, UnbendMethod::Cubic, false); },
                ThrowsMessage<ElmkException>("Too few points (3) for cubic curve."));

    // Reading again replaces the earlier points. If landmark 6 were still among them, the fit
    // could not be exact.
    ReadCurvePointsFile(run, data, write("all.qmx", curvePoints({1, 2, 3, 4, 5})));
    EXPECT_NEAR(unbend(data, UnbendMethod::Cubic, false), 1.0, 1e-9);
    const TSpecimen& out = output[0];
    for (int k = 1; k <= 5; ++k)
        EXPECT_NEAR(out.getXY3(k, 2), 0, 1e-9);
    EXPECT_THAT(listing.lines.back(), HasSubstr("  b3="));
}

TEST_F(UnbendTest, StraightBackboneGivesRSquaredOneAndFiniteCoordinates)
{
    // The curve points all have the same y, so there is no variation for R² to explain and the
    // usual quotient would be 0/0. The test fixes the answer at 1.
    useInput("LM=5\n0 0\n1 0\n2 0\n3 0\n1.5 2\n");
    UnbendData data = open();
    ReadCurvePointsFile(run, data, write("curve.qmx", curvePoints({1, 2, 3, 4})));
    EXPECT_DOUBLE_EQ(unbend(data, UnbendMethod::Quadratic, false), 1.0);
    const TSpecimen& out = output[0];
    for (int k = 1; k <= 5; ++k) {
        EXPECT_TRUE(std::isfinite(out.getXY3(k, 1)));
        EXPECT_TRUE(std::isfinite(out.getXY3(k, 2)));
    }
    // The curve points keep their order along the line, the extra landmark lies above it.
    EXPECT_LT(out.getXY3(1, 1), out.getXY3(4, 1));
    EXPECT_GT(out.getXY3(5, 2), 0);
}

// A b2 that is rounding noise against b1 (curve points on a line, or
// symmetric about their middle) must unbend as a straight backbone
// y = b0 + b1 t does: the foot of (x, y) is t = x + (y - b0) b1 and the new x
// the arc length from 0, t * sqrt(1 + b1^2).
TEST_F(UnbendTest, NegligibleB2UnbendsAsAStraightBackbone)
{
    struct Case {
        const char* name;
        std::string lmk;
        std::string curve;
    };
    const std::string five = curvePoints({1, 2, 3, 4, 5});
    // In the first case the curve points are symmetric about the origin on an odd function, which
    // leaves no quadratic part. In the second y falls by 4.57193 at each step, while in the third
    // the steps are 1.33315, 1.33316, 1.33316 and 1.33315, which leaves a tiny b2. The last
    // landmark of each case is not a curve point.
    const Case cases[] = {
        {"symmetric on y = x^3 - x", "LM=8\n-1.5 -1.875\n-1 0\n-0.5 0.375\n0 0\n0.5 -0.375\n1 0\n1.5 1.875\n0 1\n",
         curvePoints({1, 2, 3, 4, 5, 6, 7})},
        {"line rounded to 5 decimals, |b2| * range 2e-16 of |b1|",
         "LM=6\n10 84.42807\n20 79.85614\n30 75.28421\n40 70.71228\n50 66.14035\n30 129\n", five},
        {"line rounded to 5 decimals, |b2| * range 4e-9 of |b1|",
         "LM=6\n10 40.66684\n20 39.33369\n30 38.00053\n40 36.66737\n50 35.33422\n30 82\n", five},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        useInput(c.lmk);
        UnbendData data = open();
        ReadCurvePointsFile(run, data, write("curve.qmx", c.curve));
        unbend(data, UnbendMethod::Quadratic, false);
        const auto& b = data.BackboneCoefficients[0];
        const TSpecimen& in = (*specimens)[0];  // standardized
        const TSpecimen& out = output[0];
        for (int k = 1; k <= data.p; ++k) {
            SCOPED_TRACE(k);
            const double x = in.getXY3(k, 1);
            const double y = in.getXY3(k, 2);
            const double t = x + (y - b[0]) * b[1];
            const double yc = b[0] + b[1] * t;
            const double d = std::hypot(x - t, y - yc);
            EXPECT_NEAR(out.getXY3(k, 1), t * std::sqrt(1 + b[1] * b[1]), 1e-9);
            // The new y is the distance to the backbone point at t, negative when the landmark is
            // below that point.
            EXPECT_NEAR(out.getXY3(k, 2), yc > y ? -d : d, 1e-9);
        }
    }
}

TEST_F(UnbendTest, RestoreSizeGivesBackTheInputCentroidAndSize)
{
    useInput(parabolaSpecimen("A"));
    UnbendData data = open();
    auto& input = (*specimens)[0];
    input.Centroids();
    // Size and centroid are copied before unbending, so the comparison does not depend on what the
    // computation does to the specimen.
    const double size = input.csize();
    const Tcoords3 centroid = input.Centroid();
    input.SaveOrigScale();
    ReadCurvePointsFile(run, data, write("curve.qmx", curvePoints({1, 5, 9})));
    unbend(data, UnbendMethod::Quadratic, true);
    TSpecimen& out = output[0];
    out.Centroids();
    EXPECT_NEAR(out.csize(), size, 1e-9);
    EXPECT_NEAR(out.Centroid().x, centroid.x, 1e-9);
    EXPECT_NEAR(out.Centroid().y, centroid.y, 1e-9);
}

TEST_F(UnbendTest, CurvePointsFileChecks)
{
    useInput(parabolaSpecimen("A"));
    UnbendData data = open();
    struct Case { const char* text; const char* message; };
    // The specimen has 10 landmarks, so naming all 10 as curve points is refused, and so are the
    // numbers 0 and 11. The position in the message counts rows from 1.
    const Case cases[] = {
        {"1 3 2 0\n1 2\n3 4\n5 6\n", "Curve points file must have 1 column."},
        {"1 3 1 1 -9\n1\n.\n3\n", "Curve points file must not have missing values."},
        {"1 2 1 0\n1\n2\n", "Curve points file must have 3 or more rows."},
        {"1 10 1 0\n1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n", "Must have fewer Curve points than landmarks."},
        {"1 3 1 0\n1\n0\n3\n", "Curve point no. 2 (0)\nis out of range (1 - 10)."},
        {"1 3 1 0\n1\n2\n11\n", "Curve point no. 3 (11)\nis out of range (1 - 10)."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        const std::string name = write("c.qmx", c.text);
        EXPECT_THAT([&] { ReadCurvePointsFile(run, data, name); }, ThrowsMessage<ElmkException>(c.message));
        // The cases share one data object, so this also shows that a refused file leaves no
        // partial list. A successful read placed before this loop would break the check.
        EXPECT_TRUE(data.CurvePoints.empty());
    }
    // A fraction fails in the number conversion, so the exception type differs from that of the
    // checks above.
    const std::string fraction = write("f.qmx", "1 3 1 0\n1\n2.5\n3\n");
    EXPECT_THAT([&] { ReadCurvePointsFile(run, data, fraction); },
                ThrowsMessage<ConversionError>("'2.5' is not a valid integer value"));
    EXPECT_THAT([&] { ReadCurvePointsFile(run, data, (dir / "missing.qmx").string()); },
                ThrowsMessage<ElmkException>("File not found,bad name? (" + (dir / "missing.qmx").string() + ")"));
}

TEST_F(UnbendTest, DisplayLinksAreCheckedAndKeptOnlyWhenWhole)
{
    useInput(parabolaSpecimen("A"));
    UnbendData data = open();
    ReadDisplayLinksFile(run, data, write("links.qmx", "1 2 2 0\n1 2\n2 3\n"));
    EXPECT_EQ(data.DisplayLinks, (TLinkList{{1, 2}, {2, 3}}));
    // The 0 is the third number in the file but is reported as no. 2, because the message counts
    // rows, that is links.
    const std::string bad = write("bad.qmx", "1 2 2 0\n1 2\n0 3\n");
    EXPECT_THAT([&] { ReadDisplayLinksFile(run, data, bad); },
                ThrowsMessage<ElmkException>("Links point no. 2 (0)\nis out of range (1 - 10)."));
    // The first row of the bad file is valid. Had it been added to the stored links as it was
    // read, the count would now be 3.
    EXPECT_EQ(data.DisplayLinks.size(), 2u);
    EXPECT_THAT([&] { ReadDisplayLinksFile(run, data, write("one.qmx", "1 1 1 0\n3\n")); },
                ThrowsMessage<ElmkException>("Links file must have 2 columns."));
}

TEST_F(UnbendTest, OpeningRefusesThreeDimensionalData)
{
    useInput("LM3=3\n0 0 0\n1 0 0\n0 1 1\n");
    EXPECT_THAT([&] { open(); },
                ThrowsMessage<ElmkException>("Sorry, unbending only works with 2D data"));
}

TEST(WriteUnbentQmx, LabelsWrapAfterTwentyAndNumbersUseThePoint)
{
    TdataList list;
    // One specimen more than fits on a label line, so S21 has to start a second one.
    for (int j = 1; j <= 21; ++j) {
        auto s = std::make_unique<TSpecimen>(2, 2);
        // Only two of the four coordinates are set; the other two are expected in the file as
        // 0.000000.
        s->putXY3(1, 1, 1.5);
        s->putXY3(2, 2, -0.25);
        // An ID of blanks only has to become Spec_ and the specimen's number counted from 1. The
        // trailing blank on the others must not show up as a second separator.
        s->setID(j == 2 ? "  " : "S" + std::to_string(j) + " ");
        list.Add(std::move(s));
    }
    auto writer = TextWriter::toMemory();
    WriteUnbentQmx(writer, list, 2);
    const std::string text = writer.str();
    std::string labels = "S1 Spec_2 ";
    for (int j = 3; j <= 20; ++j)
        labels += "S" + std::to_string(j) + " ";
    const std::string expected = "\" output from unbending\r\n1 21L 4L 0\r\n" + labels + "\r\nS21 \r\n1x 1y 2x 2y \r\n";
    ASSERT_EQ(text.substr(0, expected.size()), expected);
    // The 41 characters are the first row of 37, its line end and the start of the next row, so a
    // wrapped or overlong row would be noticed.
    EXPECT_EQ(text.substr(expected.size(), 41), " 1.500000 0.000000 0.000000 -0.250000\r\n 1");

    // It reads back as a labelled matrix.
    TextReader reader = TextReader::fromString(text);
    QmxMatrix m;
    ReadQmxMatrix(reader, NumberFormat{}, m);
    EXPECT_EQ(m.nRows, 21);
    EXPECT_EQ(m.nCols, 4);
    EXPECT_EQ((*m.rowLabels)[1], "Spec_2");
}

TEST(WriteUnbentQmx, NumbersAreRoundedAsFixedWithSixDecimals)
{
    // Values next to a rounding boundary, a negative zero and a large value
    // keep the text of printf's %.6f.
    const double values[] = {-0.0, 0.0000005, 0.0000015, 1e20, -2.5e-7, 0.1234565, -1234.0000005, 2.5};
    TdataList list;
    auto s = std::make_unique<TSpecimen>(4, 2);
    // Two values go to each landmark, x first: k = 5 is the y of landmark 3.
    for (int k = 0; k < 8; ++k)
        s->putXY3(k / 2 + 1, k % 2 + 1, values[k]);
    s->setID("A");
    list.Add(std::move(s));
    auto writer = TextWriter::toMemory();
    WriteUnbentQmx(writer, list, 4);
    EXPECT_THAT(writer.str(), testing::EndsWith("\r\n -0.000000 0.000000 0.000002 100000000000000000000.000000"
                                                " -0.000000 0.123456 -1234.000000 2.500000\r\n"));
}

TEST(WriteUnbentQmx, IdsWithBlanksStayOneRowLabel)
{
    struct Case {
        std::string id;
        std::string label;
    };
    // Blanks at the ends are dropped and each inner one becomes an underscore, so two in a row
    // give two. The empty ID is fifth in the list and becomes Spec_5.
    const Case cases[] = {
        {"Left wing", "Left_wing"},
        {"7 ", "7"},
        {" a  b c ", "a__b_c"},
        {"x", "x"},
        {"", "Spec_5"},
    };
    TdataList list;
    for (const Case& c : cases) {
        auto s = std::make_unique<TSpecimen>(3, 2);
        s->setID(c.id);
        list.Add(std::move(s));
    }
    auto writer = TextWriter::toMemory();
    WriteUnbentQmx(writer, list, 3);
    TextReader reader = TextReader::fromString(writer.str());
    QmxMatrix m;
    ReadQmxMatrix(reader, NumberFormat{}, m);
    ASSERT_TRUE(m.rowLabels);
    // A blank left inside a label would make the reader see two labels and shift all that follow.
    ASSERT_EQ(m.rowLabels->size(), std::size(cases));
    for (std::size_t k = 0; k < std::size(cases); ++k)
        EXPECT_EQ((*m.rowLabels)[k], cases[k].label) << "ID \"" << cases[k].id << '"';
}

TEST_F(UnbendTest, RunWritesTheChosenFormatAndWarnsOnBadFit)
{
    // Curve points that zigzag fit a parabola badly.
    useInput("LM=6\n0 0\n1 1\n2 -1\n3 1\n4 0\n2 3\nID=Z\n");
    state.OutputFileName = (dir / "out.qmx").string();
    state.OutputExtension = ".QMX";
    UnbendOptions options;
    options.curvePointsFile = write("curve.qmx", curvePoints({1, 2, 3, 4, 5}));
    RunUnbendSpecimens(run, state.files(), options);

    // The bad fit is reported once and does not stop the run; the file is still written.
    EXPECT_EQ(platform.errors, (std::vector<std::string>{"At least one specimen has a bad fit (R\u00b2<0.9)"}));
    EXPECT_THAT(listing.lines, testing::Contains("Saving to QMX file format."));
    EXPECT_THAT(listing.lines, testing::Contains("Saving in standardized units"));
    EXPECT_EQ(listing.lines.back(), "File saved.");
    TextReader reader(dir / "out.qmx");
    QmxMatrix m;
    ReadQmxMatrix(reader, NumberFormat{}, m);
    EXPECT_EQ(m.nRows, 1);
    // Six landmarks with two coordinates each make 12 columns.
    EXPECT_EQ(m.nCols, 12);

    // The listing keeps the lines of the first run, so the check below looks for a line that only
    // a run restoring the size adds.
    state.OutputFileName = (dir / "out.lmk").string();
    state.OutputExtension = ".LMK";
    options.restoreSize = true;
    RunUnbendSpecimens(run, state.files(), options);
    EXPECT_THAT(listing.lines, testing::Contains("Saving in pixel units"));
    auto back = LoadLmkFile(dir / "out.lmk", NumberFormat{});
    EXPECT_EQ(back->Count(), 1);

    state.OutputFileName = (dir / "out.txt").string();
    state.OutputExtension = ".TXT";
    EXPECT_THAT([&] { RunUnbendSpecimens(run, state.files(), options); },
                ThrowsMessage<ElmkException>("Output file type must be .LMK or .QMX"));
    // The refused output type must not leave a file behind, not even an empty one.
    EXPECT_FALSE(fs::exists(dir / "out.txt"));
}

}  // namespace
