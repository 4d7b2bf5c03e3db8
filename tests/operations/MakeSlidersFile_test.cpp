/*
 * Checks sliders, which are rows of three point numbers with the semilandmark in the middle, from
 * the drag to the file. During a drag ChooseSemilandmark() judges the point passed over;
 * AddDraggedSlider() then takes the start, the semilandmark and the release point and puts the
 * ends in order. The SliderRules tests need no files and pass the list from call to call. The
 * SlidersFile tests write a list to a QMX file in a temporary directory, read it back, and check
 * the message for each kind of bad file.
 */
#include "operations/MakeSlidersFile.h"

#include "formats/qmx_reader.h"
#include "formats/text_reader.h"
#include "support/files.h"
#include "support/recording_platform.h"
#include "support/specimens.h"
#include "support/temp_dir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

namespace marlix::ops {
namespace {

TEST(SliderRules, OneDragOverThreeLandmarks)
{
    // Press on 12, pass over 11, release on 10: the slider 10 11 12.
    TSliderList sliders;
    EXPECT_EQ(ChooseSemilandmark(sliders, 12, 11), TSemiChoice::Chosen);
    // The ends 12 and 10 change places so that the smaller comes first, while 11 stays in the
    // middle.
    EXPECT_EQ(AddDraggedSlider(sliders, 12, 11, 10), TSliderAdd::Added);
    EXPECT_EQ(sliders, (TSliderList{{10, 11, 12}}));
    EXPECT_TRUE(IsSemilandmark(sliders, 11));
    // 10 belongs to the slider but only as an end; just the middle number makes a semilandmark.
    EXPECT_FALSE(IsSemilandmark(sliders, 10));
    EXPECT_EQ(SliderCountText(sliders), "Num. sliders = 1");
}

TEST(SliderRules, SemilandmarkChoice)
{
    const TSliderList sliders{{1, 2, 3}};
    // 2 is already the middle of 1 2 3, so it cannot be chosen a second time.
    EXPECT_EQ(ChooseSemilandmark(sliders, 4, 2), TSemiChoice::DuplicateSemi);
    // A hit on the start, 4, or on nothing, given as 0, chooses no point.
    EXPECT_EQ(ChooseSemilandmark(sliders, 4, 4), TSemiChoice::NoHit);
    EXPECT_EQ(ChooseSemilandmark(sliders, 4, 0), TSemiChoice::NoHit);
    // Neither role blocks the other: the start 2 is itself a semilandmark, and 3, an end of the
    // stored slider, may still become one.
    EXPECT_EQ(ChooseSemilandmark(sliders, 2, 3), TSemiChoice::Chosen);
    EXPECT_EQ(DuplicateSemiMessage, "Duplicate semi!");
}

TEST(SliderRules, ReleasesThatAddNothing)
{
    TSliderList sliders{{1, 2, 3}};
    EXPECT_EQ(AddDraggedSlider(sliders, 5, 6, 6), TSliderAdd::NoSlider);  // on the semilandmark
    EXPECT_EQ(AddDraggedSlider(sliders, 5, 6, 5), TSliderAdd::NoSlider);  // on the start
    EXPECT_EQ(AddDraggedSlider(sliders, 5, 6, 0), TSliderAdd::NoSlider);  // on empty space
    EXPECT_EQ(AddDraggedSlider(sliders, 5, 0, 7), TSliderAdd::NoSemi);    // never passed a second one
    // Dragged backwards, 3 2 1 counts as the stored 1 2 3. SliderExists() treats the order of the
    // ends the same way.
    EXPECT_EQ(AddDraggedSlider(sliders, 3, 2, 1), TSliderAdd::Duplicate);
    EXPECT_TRUE(SliderExists(sliders, 3, 2, 1));
    EXPECT_EQ(sliders.size(), 1u);
}

TEST(SliderRules, DeleteHitOrLastSlider)
{
    TSliderList sliders{{1, 2, 3}, {3, 4, 5}, {5, 6, 7}};
    // Positions count from 1, so this removes 1 2 3 and moves the others up.
    DeleteSlider(sliders, 1);
    EXPECT_EQ(sliders, (TSliderList{{3, 4, 5}, {5, 6, 7}}));
    DeleteLastSlider(sliders);
    // One slider is left by now, so 9 is past the end and is ignored.
    DeleteSlider(sliders, 9);
    EXPECT_EQ(sliders, (TSliderList{{3, 4, 5}}));
}

TEST(SliderRules, InputNeedsTwoLandmarks)
{
    try {
        // Together with the call for 2 below this pins the limit: 1 throws, 2 passes.
        CheckSlidersInput(1);
        ADD_FAILURE();
    } catch (const ElmkException& e) {
        EXPECT_STREQ(e.what(), "No landmarks, nothing to do.\nPerhaps need to convert curves or outlines?");
    }
    EXPECT_NO_THROW(CheckSlidersInput(2));
}

class SlidersFile : public testing::Test {
protected:
    // The input name goes into the listing; no such file is made here, since the sliders are
    // passed in directly.
    void create(const TSliderList& sliders, const std::string& output)
    {
        RunFiles files;
        files.input = "in.lmk";
        files.output = output;
        CreateMakeSlidersFile(run, files, sliders);
    }

    test::TempDir dir;
    std::vector<std::string> lines;
    test::RecordingPlatform platform;
    // Keeps its place after platform, because members are initialized in the order they are
    // declared and this one uses platform.
    RunContext run{.platform = platform, .listing = [this](std::string_view s) { lines.emplace_back(s); }};
};

TEST_F(SlidersFile, CreateWritesTheFormatAndReadsBack)
{
    const std::string out = dir / "sliders.qmx";
    // The higher numbers come first, so a writer or reader that sorted the rows would fail the
    // comparisons below.
    const TSliderList sliders{{10, 11, 12}, {1, 2, 3}};
    create(sliders, out);
    EXPECT_EQ(test::ReadBytes(out), test::ReadBytes(test::DataFile("operations", "two_sliders.qmx")));
    EXPECT_THAT(lines, testing::ElementsAre("Creating new file", "From file: in.lmk", "Slider links:",
                                            "File saved to: " + out));
    TextReader reader(out);
    QmxMatrix m;
    ASSERT_TRUE(ReadQmxMatrix(reader, NumberFormat{}, m));
    EXPECT_EQ(m.nRows, 2);
    EXPECT_EQ(m.nCols, 3);
    // 12 is both the limit and the largest number in the list, so the upper bound is inclusive.
    EXPECT_EQ(ReadSlidersFile(run, out, 12), sliders);
}

TEST_F(SlidersFile, NoSlidersWritesNoFile)
{
    const std::string out = dir / "sliders.qmx";
    try {
        create({}, out);
        ADD_FAILURE();
    } catch (const ElmkException& e) {
        EXPECT_STREQ(e.what(), "No sliders, nothing to save.");
    }
    // A refused list must leave nothing at the output path, not even an empty file.
    EXPECT_FALSE(std::filesystem::exists(out));
}

TEST_F(SlidersFile, RefusesBadFilesWithTheirMessages)
{
    struct Case {
        const char* text;
        const char* message;
    };
    // The highest point allowed is 12, so 13 in the second row is reported as no. 2. 2e0 has a
    // whole value but is still refused, because the text must be written as an integer. The last
    // entry is LMK text, which gets a hint about the format instead of a parsing error.
    const Case cases[] = {
        {"1 1 2 0\n1 2\n", "Sliders file must have 3 columns."},
        {"1 1 3 1 0\n1 2 0\n", "Sliders file must not have missing values."},
        {"1 2 3 0\n1 2 3\n3 4 13\n", "Sliders point no. 2 (13)\nis out of range (1 - 12)."},
        {"1 1 3 0\n1 2e0 3\n", "'2e0' is not a valid integer value"},
        {"LM=3\n", "Wrong format, perhaps this is a lmk file?"},
    };
    for (const Case& c : cases) {
        test::WriteBytes(dir / "bad.qmx", c.text);
        try {
            ReadSlidersFile(run, dir / "bad.qmx", 12);
            // The message tells which entry failed, and the loop still tries the others.
            ADD_FAILURE() << c.message;
        } catch (const MarlixError& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
    // Kept out of the loop because that writes its file before reading; here none.qmx was never
    // written, and the message must give the full path asked for.
    try {
        ReadSlidersFile(run, dir / "none.qmx", 12);
        ADD_FAILURE();
    } catch (const ElmkException& e) {
        EXPECT_EQ(e.what(), "File not found,bad name? (" + (dir / "none.qmx") + ")");
    }
}

}  // namespace
}  // namespace marlix::ops
