#pragma once
// Specimens worked on other threads while the reading thread reads on: a
// streaming operation whose work on each specimen (unbending, writing) costs
// about as much as reading it runs in little more than half the time on two
// cores.

#include "formats/text_writer.h"
#include "model/number_format.h"
#include "model/specimen.h"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace marlix::ops::batch {

/// Consecutive specimens of a run, worked together: the specimens
/// themselves, or where the work is to read them.
struct SpecimenBatch {
    TdataList specimens;
    std::vector<std::size_t> positions;
    /// The 0-based number of the first one in the run.
    std::size_t first = 0;
    /// What the work made of them for `done`: the text to write, and
    /// listing lines (each ended by '\n'). They come empty, often with room
    /// left by an earlier batch.
    std::string output;
    std::string listing;
};

/// Hands each line of a batch's listing to `take`, without its '\n'.
void ForEachListed(std::string_view listing, const std::function<void(std::string_view)>& take);

class SpecimenPipeline {
public:
    using Work = std::function<void(SpecimenBatch& batch, std::size_t worker)>;
    using Done = std::function<void(SpecimenBatch& batch)>;

    /// Starts `workers` threads. `work` runs on them, once per batch of
    /// added specimens, with the number (0-based) of the thread running it:
    /// each thread works one batch at a time, in no particular order with
    /// the others. It may change the batch but not keep its specimens, and
    /// must not use the run's platform (a front end's events and windows
    /// belong to its own thread). Then `done`, when given, gets every batch
    /// back on the adding thread in the order the specimens were added,
    /// during a later add() or finish().
    SpecimenPipeline(std::size_t workers, Work work, Done done = {}, std::size_t batchSize = 256);
    /// Abandons the batches not yet worked and stops the threads.
    ~SpecimenPipeline();
    SpecimenPipeline(const SpecimenPipeline&) = delete;
    SpecimenPipeline& operator=(const SpecimenPipeline&) = delete;

    /// Queues `specimen`; waits while enough batches are on their way.
    /// Specimens are destroyed on this thread, where they were made, after
    /// `done`.
    void add(std::unique_ptr<TSpecimen> specimen);
    /// Queues the position of a specimen the work reads itself.
    void addPosition(std::size_t position);
    /// Works the last batch, stops the threads and raises the exception
    /// `work` raised on the earliest batch, if any. That batch, with what
    /// work did to it before raising, is the last one handed to `done`;
    /// later ones are not worked.
    void finish();

private:
    struct Worked {
        SpecimenBatch batch;
        std::exception_ptr error;
    };
    void send();
    std::string spareText();
    void handWorked();
    void stop();
    void serve(std::size_t worker);

    Work work_;
    Done done_;
    std::size_t batchSize_;
    std::size_t maxOnTheirWay_;
    SpecimenBatch filling_;
    std::size_t nextBatch_ = 0;
    std::size_t nextDone_ = 0;
    std::exception_ptr error_;
    std::vector<std::string> spareTexts_;

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::pair<std::size_t, SpecimenBatch>> queued_;
    std::map<std::size_t, Worked> worked_;
    std::size_t failedBatch_ = static_cast<std::size_t>(-1);
    bool closing_ = false;
    std::vector<std::thread> threads_;
};

/// Specimens written as text that `make` makes of them on a second thread
/// while the caller reads the next ones, handed to `write` on the caller's
/// thread, in order. `make` may change values in the specimens but leaves
/// their parts to the caller's thread, which made them, to replace and free
/// (memory freed by another thread than the one that took it costs a lock).
class PipelinedTextOutput {
public:
    /// Writes the text of `specimens`, the first of which is number `first`
    /// (0-based) of the run, to `text`.
    using Make = std::function<void(TextWriter& text, TdataList& specimens, std::size_t first)>;

    PipelinedTextOutput(Make make, std::function<void(std::string_view)> write);

    /// Raises what `write` or `make` raised, possibly for an earlier specimen.
    void write(std::unique_ptr<TSpecimen> specimen) { pipeline_.add(std::move(specimen)); }
    /// Writes what is left.
    void finish() { pipeline_.finish(); }

private:
    TextWriter text_;
    SpecimenPipeline pipeline_;
};

/// The text WriteLmkFile writes.
class PipelinedLmkOutput : public PipelinedTextOutput {
public:
    PipelinedLmkOutput(std::function<void(std::string_view)> write, NumberFormat format);
};

}  // namespace marlix::ops::batch
