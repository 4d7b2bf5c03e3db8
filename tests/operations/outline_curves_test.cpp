/*
 * Runs two batch operations on small landmark files and compares the written bytes, the listing
 * and the beep count with fixed expectations. One operation puts the points of an outline in place
 * of the landmarks, the other adds the curve points after the landmarks. A test writes its input
 * with write, passes the operation to run, and then looks at read, lines and the platform record.
 * The refusal tests also check that an existing output keeps its old content and how far the
 * listing got before the exception.
 */
#include "support/operation_fixtures.h"

#include "operations/batch_operations.h"

#include <gmock/gmock.h>

namespace {

using marlix::ElmkException;
namespace ops = marlix::ops;
using marlix::test::crlf;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::ThrowsMessage;

class OutlineCurves : public marlix::test::DirectRunTest {};

TEST_F(OutlineCurves, OutlinePointsReplaceLandmarks)
{
    // Specimen 1 has 3 landmarks, a curve and two outlines. It comes out with LM=4, because the 4
    // points of its first outline replace the landmarks; the CHAIN outline after it is neither
    // converted nor refused. Specimen 2 starts from LM=0, and the text after "7 8" is passed over.
    write("in.lmk", "LM=3\n1 1\n2 2\n3 3\nCURVES=1\nPOINTS=1\n5 5\nOUTLINES=2\nPOINTS=4\n10 20\n11 21\n12 22\n13 23\n"
                    "CHAIN=2\n1 1\n01\nID=a\n"
                    "LM=0\nOUTLINES=1\nPOINTS=2\n7 8 extra\n9 10\nID=b\n");
    run(ops::ConvertOutlineToLandmarks, "in.lmk", "out.lmk");
    EXPECT_EQ(read("out.lmk"), crlf("LM=4\n10.00000 20.00000\n11.00000 21.00000\n12.00000 22.00000\n13.00000 23.00000\n"
                                    "ID=a \nLM=2\n7.00000 8.00000\n9.00000 10.00000\nID=b \n"));
    EXPECT_THAT(lines(), ElementsAre("@H..... Convert outline points to landmarks .....", "2 specimens",
                                     "Specimen 1: outline 4 points", "Specimen 2: outline 2 points",
                                     "LMK file written to: out.lmk", "in directory: " + dir.string()));
    EXPECT_EQ(platform.beeps, 1);
}

TEST_F(OutlineCurves, CurvePointsFollowLandmarksCurveAfterCurve)
{
    // Neither specimen has an ID, so the output numbers them from 0. Each one gets 2 landmarks + 2
    // points + 1 point, which gives LM=5, and the outline of specimen 1 does not reach the output.
    write("in.lmk", "LM=2\n1 1\n2 2\nCURVES=2\nPOINTS=2\n3 3\n4 4\nPOINTS=1\n5 5\nOUTLINES=1\nPOINTS=1\n1 1\n"
                    "LM=2\n6 6\n7 7\nCURVES=2\nPOINTS=2\n8 8\n9 9\nPOINTS=1\n10 10\n");
    run(ops::AppendCurvesToLandmarks, "in.lmk", "out.lmk");
    EXPECT_EQ(read("out.lmk"),
              crlf("LM=5\n1.00000 1.00000\n2.00000 2.00000\n3.00000 3.00000\n4.00000 4.00000\n5.00000 5.00000\nID=0\n"
                   "LM=5\n6.00000 6.00000\n7.00000 7.00000\n8.00000 8.00000\n9.00000 9.00000\n10.00000 10.00000\n"
                   "ID=1\n"));
    // Curve sizes and the total are listed for specimen 1 alone. Specimen 2, which has to match
    // the same counts, gets just its heading line.
    EXPECT_THAT(lines(), ElementsAre("@H..... Convert curve points to landmarks .....", "2 specimens",
                                     "Specimen 1: 2 landmarks and 2 curves", "Curve 1: 2 points", "Curve 2: 1 points",
                                     "Total number of points will be 2 landmarks + 3 curve points.",
                                     "Specimen 2: 2 landmarks and 2 curves", "LMK file written to: out.lmk",
                                     "in directory: " + dir.string()));
    EXPECT_EQ(platform.beeps, 0);
}

TEST_F(OutlineCurves, ChecksStopBeforeAnythingIsWritten)
{
    using Op = void (*)(const marlix::RunContext&, const marlix::RunFiles&);
    struct Case {
        Op op;
        const char* text;
        const char* message;
    };
    // The messages are compared whole, not by a part. Where the first specimen is good, the
    // refusal comes from the second one, so these cases also show that a good start leaves no
    // partial output. In the third case "Outline 2" is the CHAIN outline of specimen 2.
    const Case cases[] = {
        {ops::ConvertOutlineToLandmarks, "LM=1\n1 1\nOUTLINES=1\nPOINTS=1\n1 1\nLM=1\n1 1\n", "No outline to convert in specimen 2"},
        {ops::ConvertOutlineToLandmarks, "LM=1\n1 1\nOUTLINES=0\n", "No outline to convert in specimen 1"},
        {ops::ConvertOutlineToLandmarks, "LM=0\nOUTLINES=1\nPOINTS=1\n1 1\nLM=0\nOUTLINES=1\nCHAIN=2\n1 1\n01\n",
         "Outline 2 is not of X,Y coordinates"},
        {ops::ConvertOutlineToLandmarks, "LM3=1\n1 1 1\nOUTLINES=1\nPOINTS=1\n1 1\n",
         "Specimen 1 has 3D landmarks (LM3=): only 2D specimens can be converted"},
        {ops::AppendCurvesToLandmarks, "LM=1\n1 1\n", "No curves found in specimen 1"},
        // CURVES=0 makes no curve list at all.
        {ops::AppendCurvesToLandmarks, "LM=1\n1 1\nCURVES=0\n", "No curves found in specimen 1"},
        {ops::AppendCurvesToLandmarks, "LM=1\n1 1\nCURVES=1\nPOINTS=1\n2 2\nLM=2\n1 1\n2 2\nCURVES=1\nPOINTS=1\n2 2\n",
         "Specimen 2: number of landmarks (2) not same as prior (1)."},
        {ops::AppendCurvesToLandmarks, "LM=1\n1 1\nCURVES=1\nPOINTS=1\n2 2\nLM=1\n1 1\n",
         "Specimen 2: number of curves (0) not same as prior (1)."},
        {ops::AppendCurvesToLandmarks, "LM=1\n1 1\nCURVES=1\nPOINTS=1\n2 2\nLM=1\n1 1\nCURVES=1\nPOINTS=2\n2 2\n3 3\n",
         "Number of points (2) of curve 1\nfor specimen 2 is not same (1) as prior specimen."},
        {ops::AppendCurvesToLandmarks, "LM3=1\n1 1 1\nCURVES=1\nPOINTS=1\n2 2\n",
         "Specimen 1 has 3D landmarks (LM3=): only 2D specimens can be converted"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        write("in.lmk", c.text);
        // The cases share one platform record, so the count has to start again from zero here.
        platform.beeps = 0;
        EXPECT_THAT([&] { run(c.op, "in.lmk", "out.lmk"); }, ThrowsMessage<ElmkException>(c.message));
        EXPECT_FALSE(exists("out.lmk"));
        // Converting outlines beeps once even when it refuses the input, while appending curves
        // does not beep.
        EXPECT_EQ(platform.beeps, c.op == Op{ops::ConvertOutlineToLandmarks} ? 1 : 0);
        // The depth must be back at zero after an exception too, not just after a finished run.
        EXPECT_EQ(platform.depth, 0);
    }
}

// The input is not held: a refusal met while the output is being written
// must list and leave files as when every specimen was converted before the
// output was created.
TEST_F(OutlineCurves, RefusalWhileWritingKeepsTheOldOutputAndTheListing)
{
    write("out.lmk", "old");
    // Specimens 1 and 2 agree with 1 point in curve 1; specimen 3 has 2, so the refusal comes
    // after two good conversions.
    write("in.lmk", "LM=1\n1 1\nCURVES=1\nPOINTS=1\n2 2\nLM=1\n3 3\nCURVES=1\nPOINTS=1\n4 4\n"
                    "LM=1\n5 5\nCURVES=1\nPOINTS=2\n6 6\n7 7\n");
    EXPECT_THAT([&] { run(ops::AppendCurvesToLandmarks, "in.lmk", "out.lmk"); },
                ThrowsMessage<ElmkException>("Number of points (2) of curve 1\nfor specimen 3 is not same (1) as "
                                             "prior specimen."));
    EXPECT_EQ(read("out.lmk"), "old");
    // The heading line of specimen 3 is expected although its curve is refused: it is listed
    // before the point counts are compared.
    EXPECT_THAT(lines(), ElementsAre("@H..... Convert curve points to landmarks .....", "3 specimens",
                                     "Specimen 1: 1 landmarks and 1 curves", "Curve 1: 1 points",
                                     "Total number of points will be 1 landmarks + 1 curve points.",
                                     "Specimen 2: 1 landmarks and 1 curves", "Specimen 3: 1 landmarks and 1 curves"));

    // An output that cannot be created is reported after every conversion,
    // and a later refusal comes first.
    write("in.lmk", "LM=0\nOUTLINES=1\nPOINTS=1\n1 1\nLM=0\nOUTLINES=1\nPOINTS=1\n2 2\n");
    EXPECT_THROW(run(ops::ConvertOutlineToLandmarks, "in.lmk", "missing/out.lmk"), marlix::FileError);
    // Both conversions are listed, but no "LMK file written to" line follows, since the output
    // could not be created.
    EXPECT_THAT(lines(), ElementsAre("@H..... Convert outline points to landmarks .....", "2 specimens",
                                     "Specimen 1: outline 1 points", "Specimen 2: outline 1 points"));
    // Here both faults are present, a CHAIN outline and an output directory that does not exist.
    // The refusal of the outline has to win.
    write("in.lmk", "LM=0\nOUTLINES=1\nPOINTS=1\n1 1\nLM=0\nOUTLINES=1\nCHAIN=2\n1 1\n01\n");
    EXPECT_THAT([&] { run(ops::ConvertOutlineToLandmarks, "in.lmk", "missing/out.lmk"); },
                ThrowsMessage<ElmkException>("Outline 2 is not of X,Y coordinates"));
    EXPECT_FALSE(exists("missing"));
}

// The input is read once, and a fault of the file refuses it before any
// conversion is listed, also after a specimen that cannot be converted.
TEST_F(OutlineCurves, AFaultOfTheFileComesBeforeAnyConversion)
{
    // In both texts the last specimen has an unreadable coordinate. In the second one, specimen 1
    // also has no curves, which would be refused by itself, but the bad number must still be the
    // error reported.
    for (const char* text : {"LM=1\n1 1\nCURVES=1\nPOINTS=1\n2 2\nLM=1\n1 x\n",
                             "LM=1\n1 1\nLM=1\n2 2\nCURVES=1\nPOINTS=1\n2 2\nLM=1\n1 x\n"}) {
        SCOPED_TRACE(text);
        write("out.lmk", "old");
        write("in.lmk", text);
        recorder.lines.clear();
        EXPECT_THAT([&] { run(ops::AppendCurvesToLandmarks, "in.lmk", "out.lmk"); },
                    ThrowsMessage<ElmkException>(HasSubstr("'x' is not a valid floating point value")));
        // Not even the specimen count is listed, so the whole input has been read before anything
        // follows the heading.
        EXPECT_THAT(lines(), ElementsAre("@H..... Convert curve points to landmarks ....."));
        EXPECT_EQ(read("out.lmk"), "old");
    }
}

TEST_F(OutlineCurves, NamesAndExtensionsAreChecked)
{
    write("in.lmk", "LM=0\n");
    EXPECT_THAT([&] { run(ops::ConvertOutlineToLandmarks, "in.lmk", "in.lmk"); },
                ThrowsMessage<ElmkException>("Input and output files are the same."));
    EXPECT_THAT([&] { run(ops::AppendCurvesToLandmarks, "in.lmk", "in.lmk"); },
                ThrowsMessage<ElmkException>("Error: Input and output files are the same."));
    // No in.qmx has been written, so this message also shows that the extension is checked before
    // the input is opened.
    EXPECT_THAT([&] { run(ops::AppendCurvesToLandmarks, "in.qmx", "out.lmk"); },
                ThrowsMessage<ElmkException>("Input file type must be .LMK"));
    EXPECT_THAT([&] { run(ops::ConvertOutlineToLandmarks, "in.lmk", "out.csv"); },
                ThrowsMessage<ElmkException>("Output file type must be .LMK"));
    // The heading comes before the checks.
    EXPECT_THAT(lines(), ElementsAre("@H..... Convert outline points to landmarks ....."));
}

}  // namespace
