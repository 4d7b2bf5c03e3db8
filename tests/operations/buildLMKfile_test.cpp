/*
 * Checks the building of an LMK file from the images in a directory. OpenBuildLmkFile lists the
 * images beside the input name with all of them ticked and decides whether paths are included;
 * SortFileEntries or TickOnly may then reorder the entries, and CreateBuildLmkFile writes the
 * ticked ones in the order they stand. The fixture fills one directory with images and decoys and
 * offers a second one as a different place for the output.
 */
#include "operations/buildLMKfile.h"

#include "support/operation_fixtures.h"
#include "model/lmkcnst.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using namespace marlix::test;
using marlix::ElmkException;
using marlix::ops::CreateBuildLmkFile;
using marlix::ops::FileEntry;
using marlix::ops::OpenBuildLmkFile;
using testing::ElementsAre;
using testing::ThrowsMessage;
using testing::UnorderedElementsAre;

const char* const kArea = "buildLMKfile";

class BuildLmkFileTest : public testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(images.path() / "sub.png");   // a directory is not an image
        // The extensions mix upper and lower case to show that case does not matter, and notes.txt
        // must be left out of the list.
        for (const char* name : {"b.JPG", "a.tif", "notes.txt", "c.Png"})
            WriteBytes(images.path() / name, "x");
        state.Listing = recorder.sink();
    }

    TempDir images;
    TempDir elsewhere;
    marlix::MarlixState state;
    marlix::ListingRecorder recorder;
};

TEST_F(BuildLmkFileTest, SameDirectoryListsImagesTickedWithoutPathAndSortWritesThemInOrder)
{
    SetNames(state, images.file("b.JPG"), images.file("out.lmk"));
    auto options = OpenBuildLmkFile(state.context(), state.files());
    EXPECT_EQ(marlix::ops::EntriesDirectory(state.files()), images.path().string());
    // The output lies beside the images, so bare file names are enough to find them.
    EXPECT_FALSE(options.includePath);
    // Compared without order, because a directory may be read in any sequence; the sort below is
    // what makes the written file predictable.
    EXPECT_THAT(options.entries, UnorderedElementsAre(FileEntry{"a.tif", true}, FileEntry{"b.JPG", true},
                                                      FileEntry{"c.Png", true}));

    marlix::ops::SortFileEntries(options.entries);
    CreateBuildLmkFile(state.context(), state.files(), options);

    EXPECT_EQ(ReadBytes(images.file("out.lmk")), Expected(kArea, "expected_sorted_names.lmk"));
    EXPECT_THAT(recorder.lines,
                ElementsAre("@H..... Create lmk file .....", "Building LMK file: " + images.file("out.lmk"),
                            "From directory: " + images.path().string(), "Image files selected:",
                            "3 image files selected"));
}

TEST_F(BuildLmkFileTest, OtherDirectoryIncludesPathAndWritesOnlyTheTickedInTheirOrder)
{
    SetNames(state, images.file("a.tif"), elsewhere.file("out.lmk"));
    auto options = OpenBuildLmkFile(state.context(), state.files());
    EXPECT_TRUE(options.includePath);

    marlix::ops::TickOnly(options.entries, {"c.Png", "a.tif"});
    EXPECT_EQ(options.entries.size(), 3u);
    // Ticked entries come first in the order asked for, which differs from the alphabetical one.
    // The rest stay in the list behind them, unticked, and are not written.
    EXPECT_EQ(options.entries[0], (FileEntry{"c.Png", true}));
    EXPECT_EQ(options.entries[1], (FileEntry{"a.tif", true}));
    EXPECT_EQ(options.entries[2], (FileEntry{"b.JPG", false}));
    CreateBuildLmkFile(state.context(), state.files(), options);

    EXPECT_EQ(ReadBytes(elsewhere.file("out.lmk")),
              Expected(kArea, "expected_only_c_a_with_path.lmk", {{"@DIR@", images.prefix()}}));
    EXPECT_EQ(recorder.lines.back(), "2 image files selected");
}

TEST_F(BuildLmkFileTest, NothingTickedLeavesAnEmptyOutputAndRaises)
{
    SetNames(state, images.file("a.tif"), elsewhere.file("out.lmk"));
    auto options = OpenBuildLmkFile(state.context(), state.files());
    for (auto& entry : options.entries)
        entry.ticked = false;
    EXPECT_THAT([&] { CreateBuildLmkFile(state.context(), state.files(), options); },
                ThrowsMessage<ElmkException>("No files selected, nothing to do."));
    // The output already exists, empty, and the count is already in the listing when the exception
    // is raised.
    EXPECT_EQ(ReadBytes(elsewhere.file("out.lmk")), "");
    EXPECT_EQ(recorder.lines.back(), "0 image files selected");
}

TEST_F(BuildLmkFileTest, UnknownOrRepeatedNameInTheChoiceIsRefused)
{
    SetNames(state, images.file("a.tif"), elsewhere.file("out.lmk"));
    auto options = OpenBuildLmkFile(state.context(), state.files());
    // notes.txt does exist in the directory, but only names in the entries count, and it was
    // filtered out when they were listed.
    EXPECT_THAT([&] { marlix::ops::TickOnly(options.entries, {"a.tif", "notes.txt"}); },
                ThrowsMessage<ElmkException>("File not in the list: notes.txt"));
    EXPECT_THAT([&] { marlix::ops::TickOnly(options.entries, {"a.tif", "a.tif"}); },
                ThrowsMessage<ElmkException>("File named more than once: a.tif"));
}

TEST_F(BuildLmkFileTest, MissingDirectoryRaisesThePlatformError)
{
    SetNames(state, images.file("gone/a.tif"), elsewhere.file("out.lmk"));
    // The directory is read on opening, so the failure shows up here and not when the file is
    // created. It is caught as MarlixError, not as the ElmkException of the other refusals.
    EXPECT_THAT([&] { OpenBuildLmkFile(state.context(), state.files()); },
                ThrowsMessage<marlix::MarlixError>("The specified path was not found"));
}

TEST(SortFileEntries, ComparesUpperCasedNamesAndKeepsTicks)
{
    // Upper-cased, "A.TIF" comes before "A2.PNG" because '.' sorts before '2'. Each tick has to
    // travel with its name.
    marlix::ops::FileEntries entries{{"b.JPG", true}, {"_x.tif", false}, {"A.tif", false}, {"a2.png", true}};
    marlix::ops::SortFileEntries(entries);
    // '_' sorts after the letters once they are upper-cased.
    EXPECT_THAT(entries, ElementsAre(FileEntry{"A.tif", false}, FileEntry{"a2.png", true},
                                     FileEntry{"b.JPG", true}, FileEntry{"_x.tif", false}));
}

}  // namespace
