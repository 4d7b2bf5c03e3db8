/*
 * Passes batches from the adding thread to workers and back, restoring their order on the way. A
 * full batch gets the next number and joins queued_; a worker takes it, runs the work and files it
 * in worked_ under that number. The adding thread collects results strictly by nextDone_, during
 * later sends and in finish(). One mutex guards both containers, closing_ and failedBatch_, and
 * one condition variable signals every change to them.
 */
#include "operations/specimen_pipeline.h"

#include "formats/lmk_file.h"

#include <algorithm>
#include <utility>

namespace marlix::ops::batch {

void ForEachListed(std::string_view listing, const std::function<void(std::string_view)>& take)
{
    // A last line without '\n' is taken too: "a\n\nb" gives "a", an empty line and "b".
    while (!listing.empty()) {
        const std::size_t end = listing.find('\n');
        take(listing.substr(0, end));
        listing.remove_prefix(end == std::string_view::npos ? listing.size() : end + 1);
    }
}

// Two workers allow 2 * 2 + 2 = 6 batches on their way. Zero workers count as one, and a batch
// size of zero as one.
SpecimenPipeline::SpecimenPipeline(std::size_t workers, Work work, Done done, std::size_t batchSize)
    : work_(std::move(work)), done_(std::move(done)), batchSize_(std::max<std::size_t>(batchSize, 1)),
      // Enough to keep every thread busy while one of them waits.
      maxOnTheirWay_(2 * std::max<std::size_t>(workers, 1) + 2)
{
    threads_.reserve(workers);
    try {
        for (std::size_t w = 0; w < std::max<std::size_t>(workers, 1); ++w)
            threads_.emplace_back([this, w] { serve(w); });
    } catch (...) {
        // No destructor runs for an object whose constructor throws, and a std::thread destroyed
        // while joinable ends the program, so the threads already started are joined here.
        stop();
        throw;
    }
}

SpecimenPipeline::~SpecimenPipeline()
{
    stop();
}

void SpecimenPipeline::stop()
{
    // Emptying the queue together with setting closing_ makes each worker leave after the batch it
    // is on.
    std::deque<std::pair<std::size_t, SpecimenBatch>> abandoned;
    {
        std::lock_guard lock(mutex_);
        abandoned.swap(queued_);
        closing_ = true;
    }
    changed_.notify_all();
    for (std::thread& thread : threads_)
        if (thread.joinable())
            thread.join();
    // `abandoned` and worked_ are freed here, on the adding thread.
}

void SpecimenPipeline::add(std::unique_ptr<TSpecimen> specimen)
{
    filling_.specimens.Add(std::move(specimen));
    if (static_cast<std::size_t>(filling_.specimens.Count()) >= batchSize_)
        send();
}

void SpecimenPipeline::addPosition(std::size_t position)
{
    filling_.positions.push_back(position);
    if (filling_.positions.size() >= batchSize_)
        send();
}

void SpecimenPipeline::send()
{
    handWorked();
    // Taken before filling_ is moved from. A batch uses either specimens or positions, so one of
    // the counts is zero: a batch of 256 starting at 512 makes the next start at 768.
    const std::size_t first =
        filling_.first + static_cast<std::size_t>(filling_.specimens.Count()) + filling_.positions.size();
    {
        std::unique_lock lock(mutex_);
        while (nextBatch_ - nextDone_ >= maxOnTheirWay_) {
            // Only batch nextDone_ can make room, since later ones must wait for it. The lock is
            // released before handWorked(), which takes the same mutex and may run `done` for
            // long.
            changed_.wait(lock, [&] { return worked_.contains(nextDone_); });
            lock.unlock();
            handWorked();
            lock.lock();
        }
        queued_.emplace_back(nextBatch_++, std::move(filling_));
    }
    changed_.notify_all();
    filling_ = SpecimenBatch{
        .specimens = {}, .positions = {}, .first = first, .output = spareText(), .listing = spareText()};
    filling_.specimens.items().reserve(batchSize_);
}

std::string SpecimenPipeline::spareText()
{
    if (spareTexts_.empty())
        return {};
    std::string text = std::move(spareTexts_.back());
    spareTexts_.pop_back();
    text.clear();
    return text;
}

void SpecimenPipeline::handWorked()
{
    for (;;) {
        Worked worked;
        {
            std::lock_guard lock(mutex_);
            const auto next = worked_.find(nextDone_);
            if (next == worked_.end())
                return;
            worked = std::move(next->second);
            worked_.erase(next);
        }
        // Only the adding thread uses nextDone_, so it needs no lock. It advances before `done`
        // runs, so it stays in step with the erased entry even if `done` throws.
        ++nextDone_;
        if (!error_) {
            if (done_)
                done_(worked.batch);
            // Set after `done` has had the failing batch; from then on batches are only counted
            // and their memory recovered.
            error_ = worked.error;
        }
        // The specimens are freed here, on the thread that made them; the
        // texts' room goes to a later batch, instead of being freed here
        // and taken again by another thread.
        worked.batch.specimens.Clear();
        if (spareTexts_.size() < 2 * maxOnTheirWay_) {
            spareTexts_.push_back(std::move(worked.batch.output));
            spareTexts_.push_back(std::move(worked.batch.listing));
        }
    }
}

void SpecimenPipeline::finish()
{
    if (filling_.specimens.Count() > 0 || !filling_.positions.empty())
        send();
    {
        std::unique_lock lock(mutex_);
        // Set under the mutex, or a worker between testing its condition and going to sleep could
        // miss the notification and never wake. Call finish() once, after the last add: the
        // threads are joined here and cannot be joined again.
        closing_ = true;
    }
    changed_.notify_all();
    for (std::thread& thread : threads_)
        thread.join();
    handWorked();
    if (error_)
        std::rethrow_exception(error_);
}

void SpecimenPipeline::serve(std::size_t worker)
{
    for (;;) {
        std::pair<std::size_t, SpecimenBatch> next;
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [&] { return !queued_.empty() || closing_; });
            // An empty queue here means closing_ is set; while batches remain they are still
            // taken, so finish() loses none.
            if (queued_.empty())
                return;
            next = std::move(queued_.front());
            queued_.pop_front();
            // After a failed batch: not worked, and not handed on either.
            if (next.first > failedBatch_) {
                // Filed all the same: a gap in the numbers would stop nextDone_ and leave send()
                // waiting forever.
                worked_.emplace(next.first, Worked{std::move(next.second), nullptr});
                changed_.notify_all();
                continue;
            }
        }
        Worked worked{std::move(next.second), nullptr};
        try {
            work_(worked.batch, worker);
        } catch (...) {
            worked.error = std::current_exception();
        }
        {
            std::lock_guard lock(mutex_);
            // The lowest number wins. If batch 5 fails while batch 3 is still running, 3 goes on,
            // and should it fail too, its error is the one raised.
            if (worked.error)
                failedBatch_ = std::min(failedBatch_, next.first);
            worked_.emplace(next.first, std::move(worked));
        }
        changed_.notify_all();
    }
}

// A single worker means text_ is used by one thread at a time. It is declared before pipeline_ and
// so destroyed after it, when the worker using it has been joined.
PipelinedTextOutput::PipelinedTextOutput(Make make, std::function<void(std::string_view)> write)
    : text_(TextWriter::toMemory()),
      pipeline_(
          1,
          [this, make = std::move(make)](SpecimenBatch& batch, std::size_t) {
              make(text_, batch.specimens, batch.first);
              text_.takeText(batch.output);
          },
          [write = std::move(write)](SpecimenBatch& batch) { write(batch.output); })
{
}

PipelinedLmkOutput::PipelinedLmkOutput(std::function<void(std::string_view)> write, NumberFormat format)
    : PipelinedTextOutput(
          [format](TextWriter& text, TdataList& specimens, std::size_t) { WriteLmkFile(text, specimens, format); },
          std::move(write))
{
}

}  // namespace marlix::ops::batch
