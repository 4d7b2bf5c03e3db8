#pragma once
// An LMK input read once to remember where each specimen begins, then read
// again one specimen at a time in any order: for operations that write the
// specimens in another order without holding them all.

#include "model/run_context.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace marlix {

class TSpecimen;

namespace ops::batch {

class SpecimenIndex {
public:
    /// What an operation learns of the specimens while they are indexed. A
    /// large input is read in two parts at once: `see` gets the specimens of
    /// part 0 on the calling thread, and those of part 1, which follow them
    /// in the file, on a thread of its own (where default IDs count from 0).
    /// When part 1's reading is not used, `forget` (on the calling thread)
    /// drops what was learnt of it, and its specimens are seen again as
    /// part 0. Either may be empty.
    struct Learning {
        std::function<void(const TSpecimen&, int part)> see;
        std::function<void()> forget;
    };

    /// Reads the whole input as pass `pass` (0-based) of `passes`
    /// (ReadSpecimensPassInTwo), showing every specimen to `learning`; errors as
    /// ReadInputData's. An input that is not a regular file (a pipe) cannot
    /// be read twice: its specimens are held instead. `sliceBudget`, when
    /// not 0, replaces writeInOrder's budget for the bytes read ahead at a
    /// time (a tenth of the file, within 8 MB to 256 MB).
    SpecimenIndex(const RunContext& run, const RunFiles& files, int pass, int passes, const Learning& learning = {},
                  std::uint64_t sliceBudget = 0);
    SpecimenIndex(const SpecimenIndex&) = delete;
    SpecimenIndex& operator=(const SpecimenIndex&) = delete;
    ~SpecimenIndex();

    /// The number of specimens in the file.
    std::size_t size() const;

    /// Reads the specimen at `index` (0-based, in file order) again, with the
    /// default ID and the numbers the whole file's read gave it; once for
    /// each specimen. Raises "File ... changed while it was read." when the
    /// file no longer holds it.
    std::unique_ptr<TSpecimen> read(std::size_t index);

    /// Reads the specimens at `order` (0-based indexes, in the order to
    /// write them, each once) again, as read() does but on two threads at
    /// once, hands each to `change` there with its number in `order`
    /// (0-based), and hands the LMK text (WriteLmkFile) of each, in order,
    /// to `write` on this thread. The order is taken in slices whose bytes
    /// are read ahead in file order, up to sixteen; more, and each specimen
    /// is read on its own. `change` must be safe to run on two threads at
    /// once, and must not use the run's platform. Raises the error met
    /// first in `order`.
    void writeInOrder(std::span<const std::size_t> order, const std::function<void(TSpecimen&, std::size_t)>& change,
                      const std::function<void(std::string_view)>& write);

    /// Closes the input; raises "File ... changed while it was read." when
    /// its size or time differ from the first read's.
    void finish();

private:
    struct Place {
        std::uint64_t offset;
        long long line;
    };

    /// The specimens of order[first, last), read ahead: the bytes of each in
    /// turn, where each starts, and the scratch used to read them.
    struct Slice {
        std::size_t first = 0;
        std::string bytes;
        std::vector<std::uint64_t> starts;
        std::vector<std::size_t> byFile;
        std::vector<char> chunk;
    };
    static constexpr std::size_t kSliceChunk = std::size_t{8} << 20;

    void open(std::FILE*& file) const;
    std::uint64_t bytesOf(std::size_t index) const;
    std::unique_ptr<TSpecimen> readAt(std::size_t index, std::FILE*& file, std::string& bytes, Platform& front);
    std::unique_ptr<TSpecimen> parseAt(std::size_t index, std::string_view bytes, Platform& front) const;
    void readSlice(std::span<const std::size_t> order, std::size_t first, std::size_t last, Slice& slice);
    void reportProgress(std::size_t reads) const;

    RunContext run_;
    RunFiles files_;
    std::vector<Place> places_;
    std::uint64_t size_ = 0;
    std::filesystem::file_time_type time_{};
    int rereadPass_;
    int passes_;
    std::uint64_t sliceBudget_;
    std::size_t reads_ = 0;
    std::FILE* file_ = nullptr;
    std::string bytes_;
    bool isHeld_ = false;
    std::vector<std::unique_ptr<TSpecimen>> held_;
};

}  // namespace ops::batch
}  // namespace marlix
