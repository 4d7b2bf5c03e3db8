/*
 * Tests deleting and reordering specimens by opening fixture files, choosing rows, and comparing
 * the written bytes and the listing with what is expected. The fixture's open sets the file names
 * and reads the input into data, and create writes from that held list, so open has to run first.
 * The rows come from open itself, from a keep list of specimen numbers, or from a keep/delete file
 * applied over rows already made. Refusals are checked by their full message, and a failed write
 * must leave the held list fit for another try.
 */
#include "operations/deleteSpecimens.h"

#include "support/operation_fixtures.h"
#include "model/lmkcnst.h"
#include "model/specimen.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using namespace marlix::test;
using marlix::ElmkException;
using marlix::ops::CreateDeleteSpecimens;
using marlix::ops::DeleteSpecimensOptions;
using marlix::ops::OpenDeleteSpecimens;
using marlix::ops::RowsFromKeepList;
using marlix::ops::SpecimenRow;
using testing::ElementsAre;
using testing::ThrowsMessage;

const char* const kArea = "deleteSpecimens";

class DeleteSpecimensTest : public testing::Test {
protected:
    // Replaces files and data on each call, so one test may open several inputs in turn. The
    // options returned belong to the input just read.
    DeleteSpecimensOptions open(const std::string& input, const std::string& output)
    {
        setFiles(DataFile(kArea, input), dir.file(output));
        auto opened = OpenDeleteSpecimens(run, files);
        data = std::move(opened.data);
        return opened.options;
    }

    // Changes the names only: data keeps the list already read, so a test can point a second
    // create at another output without opening again.
    void setFiles(const std::string& input, const std::string& output)
    {
        marlix::MarlixState state;
        SetNames(state, input, output);
        files = state.files();
    }

    void create(const DeleteSpecimensOptions& options) { CreateDeleteSpecimens(run, files, *data, options); }

    TempDir dir;
    RecordingPlatform platform;
    marlix::ListingRecorder recorder;
    // Takes its platform and listing sink from the two members above, which have to be declared,
    // and so constructed, before it.
    marlix::RunContext run{.platform = platform, .listing = recorder.sink()};
    marlix::RunFiles files;
    // Null until open() has succeeded; create() dereferences it without a check.
    std::unique_ptr<marlix::TdataList> data;
};

TEST_F(DeleteSpecimensTest, AllRowsTickedGiveTheInputUnchangedInOrder)
{
    auto options = open("five.lmk", "out.lmk");
    ASSERT_EQ(options.rows.size(), 5u);
    // Specimen numbers count from 1 and the vector from 0, so index 4 holds specimen 5.
    EXPECT_EQ(options.rows[4], (SpecimenRow{5, true}));
    create(options);
    EXPECT_EQ(ReadBytes(dir.file("out.lmk")), Expected(kArea, "expected_all.lmk"));
    // ElementsAre matches the whole listing, so this also shows that no "<-- deleted" line appears
    // when every row is ticked.
    EXPECT_THAT(recorder.lines,
                ElementsAre("@H..... Delete specimens .....", "Creating new file", "From file: " + files.input,
                            "New order of specimens:", "File saved to: " + dir.file("out.lmk")));
    EXPECT_EQ(platform.depth, 0);
}

TEST_F(DeleteSpecimensTest, KeptSpecimensInNewOrderAsLmkOrQmx)
{
    for (const char* output : {"out.lmk", "out.qmx"}) {
        SCOPED_TRACE(output);
        // The recorder is shared by both passes; without clearing it, the offset of 4 below would
        // count from the first output's lines.
        recorder.lines.clear();
        open("five.lmk", output);
        create(RowsFromKeepList(5, {5, 1, 3}));
        // output + 4 skips the characters "out." and leaves the extension, so "out.qmx" is
        // compared with expected_5_1_3.qmx.
        EXPECT_EQ(ReadBytes(dir.file(output)), Expected(kArea, std::string("expected_5_1_3.") + (output + 4)));
        // Skips the heading, the creating line, the input name and the order heading; after these,
        // only the dropped specimens 2 and 4 are listed.
        EXPECT_THAT(std::vector<std::string>(recorder.lines.begin() + 4, recorder.lines.end()),
                    ElementsAre("2 <-- deleted", "4 <-- deleted", "File saved to: " + dir.file(output)));
    }
}

TEST_F(DeleteSpecimensTest, QmxInputAndAllDeletedLmkOutput)
{
    open("four.qmx", "out.lmk");
    create(RowsFromKeepList(4, {2, 4}));
    EXPECT_EQ(ReadBytes(dir.file("out.lmk")), Expected(kArea, "expected_four_qmx_2_4.lmk"));

    open("four.qmx", "none.lmk");
    // Keeping no specimen is not refused: the output then has no bytes at all.
    create(RowsFromKeepList(4, {}));
    EXPECT_EQ(ReadBytes(dir.file("none.lmk")), "");
}

TEST_F(DeleteSpecimensTest, RowTextsShowNumberIdAndImageName)
{
    open("five.lmk", "out.lmk");
    const auto texts = marlix::ops::SpecimenRowsTexts(*data);
    ASSERT_EQ(texts.size(), 5u);
    EXPECT_EQ(texts[0].caption, "1");
    // The ID keeps its trailing blank.
    EXPECT_EQ(texts[0].id, "A ");
    EXPECT_EQ(texts[0].imageName, "a.jpg");
    // Index 3 is the fourth specimen, whose ID happens to be "3", so an ID must not be taken for a
    // row number.
    EXPECT_EQ(texts[3].id, "3");
    EXPECT_EQ(texts[3].imageName, "");
}

TEST_F(DeleteSpecimensTest, KeepListNumbersMustBeInRangeAndDistinct)
{
    // 3 before 1 is a new order, so the kept rows lead and the dropped 2 goes last.
    EXPECT_EQ(RowsFromKeepList(3, {3, 1}).rows,
              (std::vector<SpecimenRow>{{3, true}, {1, true}, {2, false}}));
    // An ascending keep list leaves the rows in file order, with 2 unticked in its own place.
    EXPECT_EQ(RowsFromKeepList(3, {1, 3}).rows,
              (std::vector<SpecimenRow>{{1, true}, {2, false}, {3, true}}));
    EXPECT_THAT([] { RowsFromKeepList(5, {1, 6}); },
                ThrowsMessage<ElmkException>("Specimen number 6 is out of range (1 to 5)."));
    EXPECT_THAT([] { RowsFromKeepList(5, {0}); },
                ThrowsMessage<ElmkException>("Specimen number 0 is out of range (1 to 5)."));
    EXPECT_THAT([] { RowsFromKeepList(5, {2, 3, 2}); },
                ThrowsMessage<ElmkException>("Specimen number 2 is given more than once."));
    // Gaps do not count as reordering: 1, 3, 4 still ascends although 2 is missing, while 4 before
    // 3 does not.
    EXPECT_FALSE(marlix::ops::IsReordered({1, 3, 4}));
    EXPECT_TRUE(marlix::ops::IsReordered({1, 4, 3}));
}

TEST_F(DeleteSpecimensTest, KeepDeleteFileTicksTheRowsHoldingTheText1)
{
    struct Case {
        const char* file;
        std::vector<bool> keep;
    };
    // One flag per specimen in file order: the first file keeps specimens 1 and 3, the second 3
    // and 4.
    const Case cases[] = {
        {"keep_1_0_1_2.qmx", {true, false, true, false}},
        {"keep_texts.qmx", {false, false, true, true}},   // 1.0 and 01 delete
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        auto options = open("four.lmk", "out.lmk");
        const std::string name = DataFile(kArea, c.file);
        const auto keep = marlix::ops::ReadKeepDeleteFile(run, name, 4);
        EXPECT_EQ(keep, c.keep);
        EXPECT_EQ(recorder.lines.back(), "Keep/delete file: " + name);
        EXPECT_EQ(marlix::ops::ApplyKeepFlags(options, keep), 2);
    }
    open("four.lmk", "out.lmk");
    // Starts with all four rows ticked, so specimens 2 and 4 can only be dropped by the flags from
    // the file.
    auto options = RowsFromKeepList(4, {1, 2, 3, 4});
    marlix::ops::ApplyKeepFlags(options,
                                marlix::ops::ReadKeepDeleteFile(run, DataFile(kArea, "keep_1_0_1_2.qmx"), 4));
    create(options);
    EXPECT_EQ(ReadBytes(dir.file("out.lmk")), Expected(kArea, "expected_1_3.lmk"));
}

TEST_F(DeleteSpecimensTest, KeepDeleteFileChecks)
{
    struct Case {
        const char* file;
        // A std::string, because the last case builds its message from the full fixture path.
        std::string message;
    };
    const Case cases[] = {
        {"keep_two_columns.qmx", "Keep/delete file must have 1 column."},
        {"keep_missing.qmx", "Keep/delete file must not have missing values."},
        {"keep_three_rows.qmx", "Keep/delete file must have a row for every specimen."},
        {"keep_bad_value.qmx", "Invalid data value (yes) for row 2, column 1"},
        {"no_such_file.qmx", "File not found,bad name? (" + DataFile(kArea, "no_such_file.qmx") + ")"},
    };
    open("four.lmk", "out.lmk");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_THAT([&] { marlix::ops::ReadKeepDeleteFile(run, DataFile(kArea, c.file), 4); },
                    ThrowsMessage<ElmkException>(c.message));
    }
}

TEST_F(DeleteSpecimensTest, FailedWriteKeepsTheInputWholeForAnotherTry)
{
    open("five.lmk", "out.lmk");
    // missing_dir is never created, so the write fails after the input has already been read into
    // data.
    setFiles(files.input, dir.file("missing_dir/out.lmk"));
    EXPECT_THROW(create(RowsFromKeepList(5, {5, 1, 3})), marlix::FileError);
    // The failed create must not have moved specimens out of the list. These checks are ASSERTs
    // because the comment check below dereferences the fifth item.
    ASSERT_EQ(data->Count(), 5);
    for (const auto& item : data->items())
        ASSERT_NE(item, nullptr);
    EXPECT_EQ((*data)[4].comment(), "last one");

    setFiles(files.input, dir.file("out.lmk"));
    // Runs on the same data without a second open, and must give the same bytes as a run that
    // never failed.
    create(RowsFromKeepList(5, {5, 1, 3}));
    EXPECT_EQ(ReadBytes(dir.file("out.lmk")), Expected(kArea, "expected_5_1_3.lmk"));
}

TEST_F(DeleteSpecimensTest, CreateWithForeignRowsIsRefused)
{
    open("five.lmk", "out.lmk");
    // Two rows that both name specimen 1 cannot describe a list of five specimens.
    EXPECT_THAT([&] { create(DeleteSpecimensOptions{{{1, true}, {1, true}}}); },
                ThrowsMessage<ElmkException>("The specimen list does not match the input file."));
    // The refusal has to come before the output file is created.
    EXPECT_FALSE(fs::exists(dir.file("out.lmk")));
}

}  // namespace
