/*
 * Checks build-lmk, which makes an LMK file with one empty specimen per image in a directory. The
 * fixture fills one temporary directory with images and keeps a second for output, because the
 * default for writing image paths depends on whether the output lies beside the images. The tests
 * cover that default, the flags that override it, and the refusals.
 */
#include "support/cli_runner.h"
#include "support/operation_fixtures.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using namespace marlix::test;
using marlix::test::runCli;
using testing::HasSubstr;
using testing::Not;

class BuildLmkCommand : public testing::Test {
protected:
    void SetUp() override
    {
        // The contents are a single byte, so files are picked by name and not by what they hold.
        // The extensions mix upper and lower case, and notes.txt must be passed over.
        for (const char* name : {"b.JPG", "a.tif", "notes.txt", "c.Png"})
            WriteBytes(images.path() / name, "x");
    }

    TempDir images;
    TempDir out;
};

TEST_F(BuildLmkCommand, DirectoryInputSortedWithDefaultPathRule)
{
    // Same directory: no path; --sort orders the names.
    auto r = runCli({"build-lmk", "--sort", images.path().string(), images.file("same.lmk")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReadBytes(images.file("same.lmk")), Expected("buildLMKfile", "expected_sorted_names.lmk"));
    EXPECT_THAT(r.out, HasSubstr("\n..... Create lmk file .....\n"));
    // Four files are present and three are counted, since notes.txt is no image.
    EXPECT_THAT(r.out, HasSubstr("3 image files selected\n-----------------\n"));

    // Another directory: the path is written; --only picks and orders.
    r = runCli({"build-lmk", "--only", "c.Png,a.tif", images.file("b.JPG"), out.file("other.lmk")});
    ASSERT_EQ(r.status, 0) << r.err;
    // b.JPG serves to name the directory and is not in the result, because --only lists c.Png and
    // a.tif, in that order.
    EXPECT_EQ(ReadBytes(out.file("other.lmk")),
              Expected("buildLMKfile", "expected_only_c_a_with_path.lmk", {{"@DIR@", images.prefix()}}));
}

TEST_F(BuildLmkCommand, IncludePathFlagsOverrideTheDefault)
{
    // Each run goes against the default for its place: here the output is in another directory,
    // where the path would be written; below it is beside the images, where it would be left out.
    auto r = runCli({"build-lmk", "--no-include-path", "--only", "a.tif", images.path().string(), out.file("o.lmk")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReadBytes(out.file("o.lmk")), "LM=0\r\nIMAGE=a.tif\r\n");
    r = runCli({"build-lmk", "--include-path", "--only", "a.tif", images.path().string(), images.file("o.lmk")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReadBytes(images.file("o.lmk")), "LM=0\r\nIMAGE=" + images.prefix() + "a.tif\r\n");
}

TEST_F(BuildLmkCommand, Errors)
{
    TempDir empty;
    auto r = runCli({"build-lmk", empty.path().string(), out.file("o.lmk")});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "No files selected, nothing to do.\n");
    // The closing rule belongs to a completed run and must be missing after a refusal.
    EXPECT_THAT(r.out, Not(HasSubstr("-----------------")));

    // One unknown name refuses the whole list, even though a.tif exists.
    r = runCli({"build-lmk", "--only", "a.tif,x.tif", images.path().string(), out.file("o.lmk")});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "File not in the list: x.tif.\n");

    r = runCli({"build-lmk", "--sort=maybe", images.path().string(), out.file("o.lmk")});
    EXPECT_EQ(r.status, 2);
}

}  // namespace
