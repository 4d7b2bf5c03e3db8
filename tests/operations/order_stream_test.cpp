// Scramble and restore read the input again, one specimen at a time in the
// new order; the files must be those written from the whole list.

#include "support/operation_fixtures.h"

#include "formats/lmk_file.h"
#include "formats/text_writer.h"
#include "model/lmkcomm.h"
#include "operations/batch_operations.h"
#include "operations/specimen_index.h"

#include <gmock/gmock.h>

#include <chrono>
#include <functional>

namespace {

using marlix::ElmkException;
using marlix::NumberFormat;
using marlix::TdataList;
using marlix::TextWriter;
using testing::ThrowsMessage;

namespace ops = marlix::ops;

// Specimens without IDs (their default IDs are their positions), 2D next to
// 3D, curves, every kind of outline, blank lines, CR and LF line ends, a
// line without '=' (a warning, then taken as another ID).
constexpr const char* Mixed =
    "LM=2\r\n1 2\r\n3 4\r\nIMAGE=a b.jpg\r\nVARIABLES=  sex=1\r\n\r\n\r\n"
    "LM3=2\n1 2 3\n4 5 6\nID=x\nCOMMENT=c\nSCALE=0.5\n"
    "  LM=1\r1.5 2.5\rCURVES=1\rPOINTS=2\r1 1\r2 2\r"
    "LM=0\nOUTLINES=3\nPOINTS=2\n10 20\n30 40\nCHAIN=5\n3 4\n01234\nRADII=3\n1 2 3.5 4.5\n1 2\n3\n"
    "LM=1\n7 8\nID=first\nsecond\n"
    "LM=1\n9 10\n";

NumberFormat Dot()
{
    return NumberFormat::fromDecimal('.');
}

std::string TextOf(TdataList& list)
{
    TextWriter text = TextWriter::toMemory();
    marlix::WriteLmkFile(text, list, Dot());
    return text.str();
}

int OrigNumOf(const marlix::TSpecimen& specimen)
{
    const std::string& v = specimen.Variables();
    return std::stoi(v.substr(v.find("OrigNum=") + 8));
}

class OrderStream : public marlix::test::DirectRunTest {};

// Enough specimens for many batches of the threads that read them again;
// every third has a variable; `digits` follow every other coordinate. Without IDs: their default IDs are their
// positions.
std::string Many(int count, int landmarks, const std::string& digits = "")
{
    std::string text;
    for (int k = 1; k <= count; ++k) {
        text += "LM=" + std::to_string(landmarks) + "\n" + std::to_string(k) + " 1.5\n";
        for (int j = 1; j < landmarks; ++j)
            text += "2" + digits + " " + std::to_string((k + j) % 13) + digits + "\n";
        text += k % 3 == 0 ? "VARIABLES=sex=1\n" : "";
    }
    return text;
}

class ScrambleAndRestore : public OrderStream {
protected:
    // Scrambles `text` with `seed` and restores the result; each file must be
    // the whole list's, moved into the order the file was written in.
    // `sexOf` says which original places have the variable sex=1.
    void check(const std::string& text, unsigned seed, std::size_t warnings, const std::function<bool(int)>& sexOf)
    {
        const std::string input = write("in.lmk", text);
        random.seed(seed);
        run(ops::ScrambleOrder, "in.lmk", "scrambled.lmk");
        EXPECT_EQ(platform.errors.size(), warnings) << "the reader's warning is shown once";
        platform.errors.clear();

        const auto original = marlix::LoadLmkFile(input, Dot());
        const auto scrambled = marlix::LoadLmkFile(path("scrambled.lmk"), Dot());
        ASSERT_EQ(scrambled->Count(), original->Count());
        TdataList expected;
        for (int i = 0; i < scrambled->Count(); ++i) {
            const int h = OrigNumOf((*scrambled)[i]);
            auto& specimen = original->items()[static_cast<std::size_t>(h - 1)];
            ASSERT_TRUE(specimen) << "place " << h << " taken twice";
            std::string t = specimen->Variables();
            t.erase(0, t.find_first_not_of(' '));
            specimen->setVariables((t.empty() ? "" : t + ",") + "OrigNum=" + std::to_string(h));
            expected.Add(std::move(specimen));
        }
        EXPECT_EQ(read("scrambled.lmk"), TextOf(expected));

        run(ops::RestoreOrder, "scrambled.lmk", "restored.lmk");
        const auto back = marlix::LoadLmkFile(path("scrambled.lmk"), Dot());
        TdataList restored;
        restored.items().resize(static_cast<std::size_t>(back->Count()));
        for (auto& specimen : back->items()) {
            const int h = OrigNumOf(*specimen);
            specimen->setVariables(sexOf(h) ? "sex=1" : "");
            restored.items()[static_cast<std::size_t>(h - 1)] = std::move(specimen);
        }
        EXPECT_EQ(read("restored.lmk"), TextOf(restored));
    }
};

TEST_F(ScrambleAndRestore, WriteWhatTheWholeListGives)
{
    for (const unsigned seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        check(Mixed, seed, 1, [](int h) { return h == 1; });
        check(Many(700, 2), seed, 0, [](int h) { return h % 3 == 0; });
    }
}

TEST_F(ScrambleAndRestore, LargeFileIndexedInTwoPartsAtOnce)
{
    // Over the size whose indexing reads its later half on a thread of its own.
    const std::string text = Many(30'000, 30, ".1234567890");
    ASSERT_GT(text.size(), std::size_t{16} << 20);
    check(text, 4, 0, [](int h) { return h % 3 == 0; });
}

// The specimens are read back in slices of the order, each read ahead in
// file order, or one at a time when there would be too many slices: the
// text is the whole list's, in the order given, whichever way.
TEST_F(OrderStream, SlicesAndSingleReadsWriteTheSame)
{
    const std::string text = Many(2000, 3);
    write("in.lmk", text);
    std::vector<std::size_t> order;
    for (std::size_t k = 0; k < 2000; ++k)
        order.push_back(k * 7 % 2000);
    const auto whole = marlix::LoadLmkFile(path("in.lmk"), Dot());
    TdataList expected;
    for (const std::size_t index : order)
        expected.Add(std::move(whole->items()[index]));
    const std::string wanted = TextOf(expected);
    // One slice, about four (each read while the one before is parsed), and so
    // many that each specimen is read alone.
    for (const std::uint64_t budget : {std::uint64_t{0}, std::uint64_t{text.size() / 4}, std::uint64_t{100}}) {
        SCOPED_TRACE(budget);
        const marlix::RunContext run = context();
        ops::batch::SpecimenIndex index(run, files("in.lmk", "out.lmk"), 0, 1, {}, budget);
        std::string written;
        index.writeInOrder(
            order, [](marlix::TSpecimen&, std::size_t) {}, [&](std::string_view part) { written += part; });
        index.finish();
        EXPECT_EQ(written, wanted);
    }
}

TEST_F(OrderStream, RefusedInputLeavesTheOutputAsItWas)
{
    const struct {
        void (*op)(const marlix::RunContext&, const marlix::RunFiles&);
        const char* text;
        const char* message;
    } cases[] = {
        {ops::ScrambleOrder, "LM=0\nLM=0\nLM=0\nVARIABLES=a=1,OrigNum=1\nLM=0\n",
         "Input specimens already have an \"OrigNum=\" variable field."},
        {ops::ScrambleOrder, "LM=0\nVARIABLES=OrigNum=1\nLM=1\n1 x\n",
         "'x' is not a valid floating point value\nBad decimal character in coordinates?"},
        {ops::RestoreOrder, "LM=0\nVARIABLES=OrigNum=2\nLM=0\nVARIABLES=OrigNum=3\nLM=0\nVARIABLES=OrigNum=2\n",
         "Error: specimens 1 and 3 both have the variable field OrigNum=2."},
        {ops::RestoreOrder, "LM=0\nVARIABLES=OrigNum=2\nLM=0\nVARIABLES=OrigNum=4,OrigNum=1\nLM=0\n",
         "Error: OrigsNum field (OrigNum=4) in specimen 2 is out of range."},
        {ops::RestoreOrder, "LM=0\nVARIABLES=OrigNum=2\nLM=0\nVARIABLES=OrigNum=1 x=2\nLM=0\nVARIABLES=x=1\n",
         "Error: specimen 3 does not have an \"OrigNum=\" variable field."},
        {ops::RestoreOrder, "LM=0\nVARIABLES=OrigNum=9\nLM=0\nVARIABLES=OrigNum=1\nLM=0\nVARIABLES=\n",
         "Error: OrigsNum field (OrigNum=9) in specimen 1 is out of range."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        write("in.lmk", c.text);
        write("out.lmk", "old");
        EXPECT_THAT([&] { run(c.op, "in.lmk", "out.lmk"); }, ThrowsMessage<marlix::MarlixError>(c.message));
        EXPECT_EQ(read("out.lmk"), "old");
    }
}

// Rewrites the input while the operation reads it, at the `at`-th time the
// operation lets events run.
class ChangingPlatform : public marlix::test::RecordingPlatform {
public:
    void processEvents() override
    {
        if (++events == at)
            change();
    }
    int at = 0;
    std::function<void()> change;
};

TEST_F(OrderStream, InputChangedBetweenReadsIsRefused)
{
    const std::string scrambleInput = "LM=1\n1 2\nID=a\nLM=1\n3 4\nID=b\nLM=1\n5 6\nID=c\nLM=1\n7 8\nID=d\n";
    const std::string restoreInput = "LM=1\n1 2\nVARIABLES=OrigNum=2\nLM=1\n3 4\nVARIABLES=OrigNum=1\n"
                                     "LM=1\n5 6\nVARIABLES=OrigNum=4\nLM=1\n7 8\nVARIABLES=OrigNum=3\n";
    const struct {
        void (*op)(const marlix::RunContext&, const marlix::RunFiles&);
        std::string before;
        std::string after;
    } cases[] = {
        // Same size, other numbers: only the file's time tells.
        {ops::ScrambleOrder, scrambleInput, "LM=1\n9 9\nID=a\nLM=1\n9 9\nID=b\nLM=1\n9 9\nID=c\nLM=1\n9 9\nID=d\n"},
        {ops::ScrambleOrder, scrambleInput, "LM=1\n1 2\n"},
        {ops::ScrambleOrder, scrambleInput, scrambleInput + "LM=0\n"},
        {ops::RestoreOrder, restoreInput, "LM=2\n1 2\n3 4\n"},
        {ops::RestoreOrder, restoreInput, restoreInput + "LM=0\nVARIABLES=OrigNum=5\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.after);
        // Change the file at every point of the run in turn, until a run ends before it.
        for (int at = 1;; ++at) {
            SCOPED_TRACE(at);
            const std::string input = write("in.lmk", c.before);
            // The change must show in the file's time even within the clock's tick.
            std::filesystem::last_write_time(input, std::filesystem::last_write_time(input) - std::chrono::hours(1));
            write("out.lmk", "old");
            ChangingPlatform changing;
            changing.at = at;
            bool changed = false;
            changing.change = [&] {
                write("in.lmk", c.after);
                changed = true;
            };
            marlix::RunContext run{.platform = changing,
                                   .listing = recorder.sink(),
                                   .format = Dot(),
                                   .random = &random};
            try {
                c.op(run, files("in.lmk", "out.lmk"));
                ASSERT_FALSE(changed) << "a changed input was not noticed";
                break;
            } catch (const ElmkException& e) {
                ASSERT_TRUE(changed) << e.what();
                EXPECT_EQ(e.what(), "File \"" + input + "\" changed while it was read.");
            }
            EXPECT_EQ(read("out.lmk"), "old");
        }
    }
}

}  // namespace
