/*
 * Runs the operations that delete outlines, list image names and cut the paths off image names,
 * mostly on one shared input text. Results are checked as bytes of the output, as listing lines
 * and through the beep and depth records of the platform. Several tests count the entries of the
 * test directory to show that no temporary file stays behind. The last tests force write errors,
 * once through a process-wide file-size limit and once through a device that refuses data, and
 * expect an exception and an unchanged input.
 */
#include "support/operation_fixtures.h"

#include "operations/batch_operations.h"

#include <gmock/gmock.h>

#include <csignal>

#ifndef _WIN32
#include <sys/resource.h>
#endif

namespace {

using marlix::ElmkException;
namespace ops = marlix::ops;
using marlix::test::crlf;
using testing::ElementsAre;
using testing::ThrowsMessage;

// The five specimens differ in their image name: a path with backslashes, a bare name, none, a
// path with slashes, and a drive letter without a directory. Specimen 1 also carries curves, both
// outline kinds and the other fields, so a lost field shows up.
constexpr const char* WithEverything =
    "LM=2\n1 2\n3 4\nCURVES=1\nPOINTS=2\n5 6\n7 8\nOUTLINES=2\nPOINTS=2\n1 1\n2 2\nCHAIN=3\n10 20\n012\n"
    "IMAGE=C:\\img\\a.jpg\nID=one\nCOMMENT=c\nVARIABLES=sex=1\nSCALE=2\n"
    "LM=1\n9 9\nIMAGE=a.jpg\n"
    "LM=1\n8 8\n"
    "LM=0\nIMAGE=/data/x/b.png\n"
    "LM=0\nIMAGE=d:c.jpg\n";

class OutlinesImages : public marlix::test::DirectRunTest {};

TEST_F(OutlinesImages, DeleteOutlinesKeepsEverythingElse)
{
    write("in.lmk", WithEverything);
    run(ops::DeleteOutlines, "in.lmk", "out.lmk");
    // Curves go together with the outlines. Numbers are written in the writer's own form (SCALE=2
    // becomes 2.000000), and missing IDs are filled in counting from 0, so the second specimen
    // gets ID=1.
    EXPECT_EQ(read("out.lmk"), crlf("LM=2\n1.00000 2.00000\n3.00000 4.00000\n"
                                    "IMAGE=C:\\img\\a.jpg\nID=one \nCOMMENT=c \nVARIABLES=sex=1 \nSCALE=2.000000\n"
                                    "LM=1\n9.00000 9.00000\nIMAGE=a.jpg\nID=1\n"
                                    "LM=1\n8.00000 8.00000\nID=2\n"
                                    "LM=0\nIMAGE=/data/x/b.png\nID=3\n"
                                    "LM=0\nIMAGE=d:c.jpg\nID=4\n"));
    EXPECT_THAT(lines(), ElementsAre("@H..... Delete all outlines from file .....", "LMK file written to: out.lmk",
                                     "in directory: " + dir.string()));
    EXPECT_EQ(platform.beeps, 1);
    EXPECT_EQ(platform.depth, 0);

    // A file without outlines or curves comes out the same (once its IDs
    // have been read back with their blank).
    run(ops::DeleteOutlines, "out.lmk", "again.lmk");
    run(ops::DeleteOutlines, "again.lmk", "third.lmk");
    EXPECT_EQ(read("third.lmk"), read("again.lmk"));
}

TEST_F(OutlinesImages, DeleteOutlinesErrorsBeepAndWriteNothing)
{
    // The bad number sits in a curve, which the operation would drop, yet it still stops the run.
    write("bad.lmk", "LM=1\n1 2\nCURVES=1\nPOINTS=1\n1 x\n");
    EXPECT_THROW(run(ops::DeleteOutlines, "bad.lmk", "out.lmk"), marlix::MarlixError);
    EXPECT_FALSE(exists("out.lmk"));
    EXPECT_EQ(platform.beeps, 1);
    // The closing line of a finished run must not be listed after a failure.
    EXPECT_NE(lines().back(), "in directory: " + dir.string());
    EXPECT_THAT([&] { run(ops::DeleteOutlines, "bad.lmk", "out.qmx"); },
                ThrowsMessage<ElmkException>("Output file type must be .LMK"));
    EXPECT_THAT([&] { run(ops::DeleteOutlines, "bad.lmk", "bad.lmk"); },
                ThrowsMessage<ElmkException>("Input and output files are the same."));
}

TEST_F(OutlinesImages, ListImagesWritesCsvAndListing)
{
    write("in.lmk", WithEverything);
    run(ops::ListImages, "in.lmk", "images.csv");
    // Rows are numbered from 1, and a specimen without an image still gets a row, with an empty
    // quoted name, so row numbers match specimen numbers.
    EXPECT_EQ(read("images.csv"), crlf("1,'C:\\img\\a.jpg'\n2,'a.jpg'\n3,''\n4,'/data/x/b.png'\n5,'d:c.jpg'\n"));
    EXPECT_THAT(lines(), ElementsAre("@H..... List images in lmk file .....", "", "Specimen Image name",
                                     "    1    C:\\img\\a.jpg", "    2    a.jpg", "    3    ", "    4    /data/x/b.png",
                                     "    5    d:c.jpg"));
    EXPECT_EQ(platform.beeps, 0);
    EXPECT_THAT([&] { run(ops::ListImages, "in.lmk", "in.lmk"); },
                ThrowsMessage<ElmkException>("Input and output files are the same."));
}

TEST_F(OutlinesImages, RemoveImagePathsKeepsFileNamePart)
{
    write("in.lmk", WithEverything);
    run(ops::RemoveImagePaths, "in.lmk", "out.lmk");
    // Each old name and its replacement form one listing entry with a line break inside, not two
    // entries. Specimen 3 has no image and is listed with both names empty.
    EXPECT_THAT(lines(), ElementsAre("@H..... Remove image paths .....", "", "Specimen Image name",
                                     "    1: C:\\img\\a.jpg\n    replaced by a.jpg",
                                     "    2: a.jpg\n    replaced by a.jpg", "    3: \n    replaced by ",
                                     "    4: /data/x/b.png\n    replaced by b.png",
                                     "    5: d:c.jpg\n    replaced by c.jpg"));
    const std::string out = read("out.lmk");
    EXPECT_THAT(out, testing::HasSubstr("\r\nIMAGE=a.jpg\r\nID=one \r\n"));
    EXPECT_THAT(out, testing::HasSubstr("\r\nIMAGE=b.png\r\n"));
    EXPECT_THAT(out, testing::HasSubstr("\r\nIMAGE=c.jpg\r\n"));
    // Unlike the deletion of outlines, this operation has to carry them through.
    EXPECT_THAT(out, testing::HasSubstr("CHAIN=3\r\n10 20\r\n012\r\n"));
}

TEST_F(OutlinesImages, RemoveImagePathsRewritesTheInputItself)
{
    write("in.lmk", WithEverything);
    run(ops::RemoveImagePaths, "in.lmk", "in.lmk");
    EXPECT_THAT(read("in.lmk"), testing::HasSubstr("\r\nIMAGE=a.jpg\r\nID=one \r\n"));
    // One directory entry means that just in.lmk is left.
    EXPECT_EQ(std::distance(marlix::test::fs::directory_iterator(dir), marlix::test::fs::directory_iterator()), 1);
}

TEST_F(OutlinesImages, FailedRewriteOfTheInputKeepsItsData)
{
#ifdef _WIN32
    GTEST_SKIP() << "needs resource limits";
#else
    // A file-size limit makes the write fail part-way, as a full disk would.
    std::string big = WithEverything;
    // Each round adds 46 bytes, about 9200 in all, and the rewritten text is also far longer than
    // the 1000-byte limit set below.
    for (int i = 0; i < 200; ++i)
        big += "LM=1\n1 2\nIMAGE=C:\\some\\long\\path\\to\\image.jpg\n";
    write("in.lmk", big);
    // Going over the limit raises SIGXFSZ, which ends the process by default. With the signal
    // ignored, the write call returns an error instead.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    ::getrlimit(RLIMIT_FSIZE, &old);
    rlimit limited = old;
    // Lowering just the soft limit lets the process raise it again afterwards without special
    // rights.
    limited.rlim_cur = 1000;
    ::setrlimit(RLIMIT_FSIZE, &limited);
    // The result is kept in a flag so that the limit and the signal handler are put back before
    // the expectations run.
    bool failed = false;
    try {
        run(ops::RemoveImagePaths, "in.lmk", "in.lmk");
    } catch (const marlix::FileError&) {
        failed = true;
    }
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_TRUE(failed);
    EXPECT_EQ(read("in.lmk"), big);
    EXPECT_EQ(std::distance(marlix::test::fs::directory_iterator(dir), marlix::test::fs::directory_iterator()), 1);
    EXPECT_EQ(platform.depth, 0);
#endif
}

TEST_F(OutlinesImages, FailedWriteIsNeverReportedAsDone)
{
#ifdef _WIN32
    GTEST_SKIP() << "needs /dev/full";
#endif
    write("in.lmk", WithEverything);
    // /dev/full can be opened but refuses data with a "no space" error, so the failure comes from
    // writing or closing, not from creating the output.
    EXPECT_THROW(run(ops::RemoveImagePaths, "in.lmk", "/dev/full"), marlix::FileError);
    EXPECT_THROW(run(ops::ListImages, "in.lmk", "/dev/full"), marlix::FileError);
    EXPECT_EQ(platform.depth, 0);
}

}  // namespace
