// Batches worked on other threads come back in the order their specimens
// were added, and a failure is reported for the earliest batch it hit.

#include "operations/specimen_pipeline.h"

#include "model/lmkcnst.h"

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>

namespace marlix::ops::batch {
namespace {

std::unique_ptr<TSpecimen> Numbered(int k)
{
    auto s = std::make_unique<TSpecimen>(1, 2);
    s->setID(std::to_string(k));
    return s;
}

// Work that takes longer on some batches, so that the two threads finish
// out of order.
void Label(SpecimenBatch& batch, std::size_t)
{
    if (batch.first % 7 == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    for (const TSpecimen& s : batch.specimens.all())
        batch.output += s.ID() + " ";
    batch.listing += std::to_string(batch.first) + "\n";
}

TEST(SpecimenPipelineTest, DoneSeesEveryBatchInOrder)
{
    for (const std::size_t workers : {1, 2}) {
        std::string seen;
        std::string expected;
        std::string listing;
        std::string expectedListing;
        std::size_t nextFirst = 0;
        SpecimenPipeline pipeline(workers, Label, [&](SpecimenBatch& batch) {
            EXPECT_EQ(batch.first, nextFirst);
            nextFirst += static_cast<std::size_t>(batch.specimens.Count());
            seen += batch.output;
            listing += batch.listing;
        }, 3);
        for (int k = 0; k < 100; ++k) {
            pipeline.add(Numbered(k));
            expected += std::to_string(k) + " ";
            if (k % 3 == 0)
                expectedListing += std::to_string(k) + "\n";
        }
        pipeline.finish();
        EXPECT_EQ(seen, expected) << workers;
        EXPECT_EQ(nextFirst, 100u);
        EXPECT_EQ(listing, expectedListing);
    }
}

TEST(SpecimenPipelineTest, TheEarliestFailureIsRaisedAfterItsBatch)
{
    // Batches of 4: specimens 13 and 30 fail. The batch of 13 (12-15) is
    // the last one done sees, with what its work did before failing.
    std::string seen;
    SpecimenPipeline pipeline(
        2,
        [](SpecimenBatch& batch, std::size_t) {
            for (const TSpecimen& s : batch.specimens.all()) {
                if (s.ID() == "30")
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                if (s.ID() == "13" || s.ID() == "30")
                    throw ElmkException("failed at " + s.ID());
                batch.output += s.ID() + " ";
            }
        },
        [&](SpecimenBatch& batch) { seen += batch.output + "| "; }, 4);
    for (int k = 0; k < 40; ++k)
        pipeline.add(Numbered(k));
    try {
        pipeline.finish();
        FAIL() << "no error";
    } catch (const ElmkException& e) {
        EXPECT_STREQ(e.what(), "failed at 13");
    }
    EXPECT_EQ(seen, "0 1 2 3 | 4 5 6 7 | 8 9 10 11 | 12 | ");
}

TEST(SpecimenPipelineTest, LeftUnfinishedItStopsWithoutWaitingForWork)
{
    // The reading thread's error leaves the pipeline with batches queued.
    int done = 0;
    {
        SpecimenPipeline pipeline(
            2, [](SpecimenBatch&, std::size_t) { std::this_thread::sleep_for(std::chrono::milliseconds(1)); },
            [&](SpecimenBatch&) { ++done; }, 1);
        for (int k = 0; k < 50; ++k)
            pipeline.add(Numbered(k));
    }
    EXPECT_LT(done, 50);
}

}  // namespace
}  // namespace marlix::ops::batch
