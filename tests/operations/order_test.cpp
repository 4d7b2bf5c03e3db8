/*
 * Checks that scrambling specimens records each one's old position in an OrigNum field, and that
 * restoring by that field brings back the old order. The operations are reached in two ways: by
 * operation code through the batch fixture, whose state holds the generator and the platform, and
 * by direct calls with a run context. The tests write small input files, run an operation and
 * compare the output as raw text or as a loaded list. Restoring needs a file in which each
 * specimen has its OrigNum, so round trips feed it the scrambled output. Refused runs must leave
 * no output file behind.
 */
#include "support/operation_fixtures.h"

#include "formats/lmk_file.h"
#include "model/lmkcomm.h"
#include "operations/batch_operations.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <set>

namespace {

using marlix::ElmkException;
using marlix::OpCode;
using marlix::test::crlf;
using testing::ElementsAre;
using testing::ThrowsMessage;

// The IDs run from a to e in file order, so a letter tells the original place. The variables cover
// no field, one field and two fields separated by a blank.
constexpr const char* FiveSpecimens =
    "LM=2\n1 2\n3 4\nID=a\n"
    "LM=2\n5 6\n7 8\nID=b\nVARIABLES=sex=1\n"
    "LM=2\n9 10\n11 12\nID=c\nVARIABLES=len=1 age=3\n"
    "LM=2\n13 14\n15 16\nID=d\n"
    "LM=2\n17 18\n19 20\nID=e\n";

namespace ops = marlix::ops;

std::unique_ptr<marlix::TdataList> Load(const std::string& path)
{
    return marlix::LoadLmkFile(path, marlix::NumberFormat::fromDecimal('.'));
}

/// Through Compute, as the main window runs it: the window's generator and platform.
class OrderThroughCompute : public marlix::test::BatchTest {
protected:
    // Puts the recording platform into the state, so that the tests can check what the operation
    // did to it.
    OrderThroughCompute() { state.UserInterface = &platform; }
    std::unique_ptr<marlix::TdataList> load(const std::string& name) { return Load(path(name)); }
};

class Order : public marlix::test::DirectRunTest {};

TEST_F(OrderThroughCompute, ScrambleRecordsOldPositionsAndRestoreGivesBackTheOriginal)
{
    write("in.lmk", FiveSpecimens);
    // A fixed seed gives the same order on each run; the check of moved below relies on an order
    // that differs from the input.
    state.Random.seed(7);
    run(OpCode::ScrambleOrder, "in.lmk", "scrambled.lmk");
    EXPECT_THAT(lines(), ElementsAre("Operation = Randomly order specimens",
                                     "@H..... Scramble order of specimens .....", "-----------------"));
    // The depth must be back at 0 when a run ends, here after success and in
    // ErrorsStopBeforeAnythingIsWritten after a refusal.
    EXPECT_EQ(platform.depth, 0);

    const auto scrambled = load("scrambled.lmk");
    ASSERT_EQ(scrambled->Count(), 5);
    std::set<std::string> seen;
    bool moved = false;
    for (int i = 0; i < 5; ++i) {
        const auto& s = (*scrambled)[i];
        const std::string v = s.Variables();
        const auto at = v.find("OrigNum=");
        ASSERT_NE(at, std::string::npos) << v;
        // Skips the 8 characters of "OrigNum=". In "sex=1 ,OrigNum=2" the field starts at 7, so
        // the number is read from 15 on.
        const int orig = std::stoi(v.substr(at + 8));
        // OrigNum counts from 1, so 3 gives 'a' + 2 = 'c'. The ID is expected with a blank at its
        // end.
        EXPECT_EQ(s.ID(), std::string(1, static_cast<char>('a' + orig - 1)) + " ");
        moved = moved || orig != i + 1;
        seen.insert(s.ID());
    }
    // Five different IDs among five specimens mean that none was lost or written twice.
    EXPECT_EQ(seen.size(), 5u);
    EXPECT_TRUE(moved);
    // The fields already there keep their text, then the separator.
    const std::string all = read("scrambled.lmk");
    EXPECT_THAT(all, testing::HasSubstr("VARIABLES=sex=1 ,OrigNum=2\r\n"));
    EXPECT_THAT(all, testing::HasSubstr("VARIABLES=OrigNum=1\r\n"));

    run(OpCode::RestoreOrder, "scrambled.lmk", "restored.lmk");
    EXPECT_THAT(lines(), ElementsAre("Operation = Restore original order", "-----------------"));
    EXPECT_EQ(platform.beeps, 1);
    const auto original = load("in.lmk");
    const auto restored = load("restored.lmk");
    ASSERT_EQ(restored->Count(), 5);
    // What must be left once OrigNum is taken out: the blank before the separator stays, and
    // fields that were separated by a blank come back joined by a comma.
    const char* variables[] = {"", "sex=1 ", "len=1,age=3 ", "", ""};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ((*restored)[i].ID(), (*original)[i].ID());
        EXPECT_EQ((*restored)[i].GetXY(2), (*original)[i].GetXY(2));
        EXPECT_EQ((*restored)[i].Variables(), variables[i]) << i;
    }
}

TEST_F(Order, SameSeedGivesSameOrder)
{
    write("in.lmk", FiveSpecimens);
    random.seed(11);
    run(ops::ScrambleOrder, "in.lmk", "one.lmk");
    // The first run has advanced the generator, so it must be seeded again to repeat the order.
    random.seed(11);
    run(ops::ScrambleOrder, "in.lmk", "two.lmk");
    EXPECT_EQ(read("one.lmk"), read("two.lmk"));
}

TEST_F(Order, ScrambleWithoutAGeneratorIsAProgrammingError)
{
    write("in.lmk", FiveSpecimens);
    marlix::RunContext noGenerator = context();
    // A missing generator is the caller's mistake and not bad input, hence std::logic_error; it
    // must be raised before an output file exists.
    noGenerator.random = nullptr;
    EXPECT_THROW(ops::ScrambleOrder(noGenerator, files("in.lmk", "out.lmk")), std::logic_error);
    EXPECT_FALSE(exists("out.lmk"));
}

TEST_F(Order, CommaDecimalUsesSemicolonBetweenFields)
{
    // With a decimal comma, "1,5" holds a comma inside a value, so a comma could not separate the
    // fields without doubt.
    write("in.lmk", "LM=1\n1,5 2\nVARIABLES=len=1,5\n");
    run(ops::ScrambleOrder, "in.lmk", "s.lmk", ',');
    EXPECT_EQ(read("s.lmk"), crlf("LM=1\n1,50000 2,00000\nID=0\nVARIABLES=len=1,5 ;OrigNum=1\n"));
    run(ops::RestoreOrder, "s.lmk", "r.lmk", ',');
    // The separator goes together with the OrigNum field. The ID now ends in a blank because it
    // was read from s.lmk, while in the first run it was the default ID.
    EXPECT_EQ(read("r.lmk"), crlf("LM=1\n1,50000 2,00000\nID=0 \nVARIABLES=len=1,5\n"));
}

TEST_F(Order, EmptyInputGivesEmptyOutput)
{
    // Only blank lines, so there are no specimens. Both operations must still create the output
    // file, with nothing in it.
    write("empty.lmk", "\n  \n");
    run(ops::ScrambleOrder, "empty.lmk", "s.lmk");
    EXPECT_TRUE(exists("s.lmk"));
    EXPECT_EQ(read("s.lmk"), "");
    run(ops::RestoreOrder, "empty.lmk", "r.lmk");
    EXPECT_TRUE(exists("r.lmk"));
    EXPECT_EQ(read("r.lmk"), "");
}

TEST_F(Order, RestorePutsSpecimenInItsPlaceAndRejoinsFields)
{
    // The OrigNum values 3, 1, 2 send the second specimen to the front, then the third, then the
    // first. The default IDs count input positions from 0, so the output shows 1, 2, 0. A specimen
    // whose only field was OrigNum loses its VARIABLES line.
    write("in.lmk", "LM=0\nVARIABLES=OrigNum=3\nLM=0\nVARIABLES=OrigNum=1\nLM=0\nVARIABLES=a=1 b=2,OrigNum=2\n");
    run(ops::RestoreOrder, "in.lmk", "out.lmk");
    EXPECT_EQ(read("out.lmk"), crlf("LM=0\nID=1\nLM=0\nID=2\nVARIABLES=a=1,b=2\nLM=0\nID=0\n"));
}

TEST_F(Order, ErrorsStopBeforeAnythingIsWritten)
{
    struct Case {
        void (*op)(const marlix::RunContext&, const marlix::RunFiles&);
        const char* input;
        const char* text;   // written to the input file when not null
        const char* output;
        const char* message;
    };
    // OrigNum must lie between 1 and the number of specimens, and no two may share a value: 0 is
    // refused, as are 3 in a file of two and a repeated 2.
    const Case cases[] = {
        {ops::ScrambleOrder, "a.lmk", "LM=0\n", "a.lmk", "Input file has same name as output file."},
        {ops::RestoreOrder, "a.lmk", "LM=0\n", "a.lmk", "Input and output files are the same."},
        {ops::ScrambleOrder, "a.txt", "LM=0\n", "out.lmk", "Input file type must be .LMK"},
        {ops::RestoreOrder, "a.lmk", "LM=0\n", "out.txt", "Output file type must be .LMK"},
        {ops::ScrambleOrder, "twice.lmk", "LM=0\nVARIABLES=x=1 ,OrigNum=1\n", "out.lmk",
         "Input specimens already have an \"OrigNum=\" variable field."},
        {ops::RestoreOrder, "none.lmk", "LM=0\nVARIABLES=OrigNum=1\nLM=0\n", "out.lmk",
         "Error: specimen 2 does not have an \"OrigNum=\" variable field."},
        {ops::RestoreOrder, "other.lmk", "LM=0\nVARIABLES=sex=1\n", "out.lmk",
         "Error: specimen 1 does not have an \"OrigNum=\" variable field."},
        {ops::RestoreOrder, "zero.lmk", "LM=0\nVARIABLES=OrigNum=0\n", "out.lmk",
         "Error: OrigsNum field (OrigNum=0) in specimen 1 is out of range."},
        {ops::RestoreOrder, "high.lmk", "LM=0\nVARIABLES=OrigNum=1\nLM=0\nVARIABLES=a=2,OrigNum=3\n", "out.lmk",
         "Error: OrigsNum field (OrigNum=3) in specimen 2 is out of range."},
        {ops::RestoreOrder, "dup.lmk", "LM=0\nVARIABLES=OrigNum=2\nLM=0\nVARIABLES=OrigNum=1\nLM=0\nVARIABLES=OrigNum=2\n",
         "out.lmk", "Error: specimens 1 and 3 both have the variable field OrigNum=2."},
        {ops::ScrambleOrder, "missing.lmk", nullptr, "out.lmk", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        // A null text leaves the input file absent, so no other case may write missing.lmk.
        if (c.text)
            write(c.input, c.text);
        // The message for a missing file contains its full path, known only at run time, so a null
        // message in the table stands for it.
        const std::string expected =
            c.message ? std::string(c.message) : "File not found,bad name? (" + path(c.input) + ")";
        EXPECT_THAT([&] { run(c.op, c.input, c.output); }, ThrowsMessage<ElmkException>(expected));
        // No case may create out.lmk, since a file left by one would fail the check in those after
        // it.
        EXPECT_FALSE(exists("out.lmk"));
        EXPECT_EQ(platform.depth, 0);
    }
}

TEST_F(Order, RestoreRefusesOrigNumThatIsNotAWholeNumber)
{
    // With one specimen, 2 would be out of range as well; the expected message shows that the text
    // is converted before the range is checked.
    write("x.lmk", "LM=0\nVARIABLES=OrigNum=2x\n");
    EXPECT_THAT([&] { run(ops::RestoreOrder, "x.lmk", "out.lmk"); },
                ThrowsMessage<marlix::ConversionError>("'2x' is not a valid integer value"));
    EXPECT_FALSE(exists("out.lmk"));
}

TEST_F(Order, UnreadableCountStopsWithClearError)
{
    // The first specimen is good and the second has no count after LM=, so the failure comes in
    // the middle of the file. Only the start of the message is compared.
    write("bad.lmk", "LM=0\nLM=\n");
    EXPECT_THAT([&] { run(ops::ScrambleOrder, "bad.lmk", "out.lmk"); },
                testing::Throws<ElmkException>(testing::Property(
                    &ElmkException::what, testing::StartsWith("File \"" + path("bad.lmk") + "\" was not read"))));
    EXPECT_FALSE(exists("out.lmk"));
}

}  // namespace
