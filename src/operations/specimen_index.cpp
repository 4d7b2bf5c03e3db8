#include "operations/specimen_index.h"

#include "formats/lmk_file.h"
#include "formats/text_reader.h"
#include "model/file_paths.h"
#include "model/lmkcomm.h"
#include "operations/batch_support.h"
#include "operations/specimen_pipeline.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cerrno>
#include <cstring>
#include <exception>
#include <system_error>
#include <thread>

#ifndef _WIN32
#include <unistd.h>
#endif

namespace marlix::ops::batch {

namespace {

// The platform of a re-read specimen: the first read has shown its warnings
// and reported the progress through the file already.
class RereadPlatform : public Platform {
public:
    explicit RereadPlatform(Platform& front) : front_(front) {}
    void processEvents() override { front_.processEvents(); }
    void showError(std::string_view) override {}
    bool askYesNo(std::string_view) override { return false; }

private:
    Platform& front_;
};

struct FileStamp {
    std::uint64_t size = 0;
    std::filesystem::file_time_type time{};
    bool operator==(const FileStamp&) const = default;
};

FileStamp StampOf(const RunFiles& files)
{
    const std::filesystem::path path = PathFromName(files.input);
    std::error_code ec;
    FileStamp stamp;
    stamp.size = std::filesystem::file_size(path, ec);
    if (ec)
        ThrowInputChanged(files);
    stamp.time = std::filesystem::last_write_time(path, ec);
    if (ec)
        ThrowInputChanged(files);
    return stamp;
}

// The bytes of specimens a slice of an order holds at most: a tenth of the
// file, at least 8 MB and at most 256 MB. Two slices are held at a time,
// which keeps a reordering within a third of the file's size, and far
// below it for a large one.
std::uint64_t SliceBudget(std::uint64_t fileSize)
{
    return std::clamp<std::uint64_t>(fileSize / 10, std::uint64_t{8} << 20, std::uint64_t{256} << 20);
}

// More slices than this read the file too often: each specimen is read on
// its own instead.
constexpr std::size_t kMaxSlices = 16;

// Reads `size` bytes at `offset`: where the system reads at an offset in
// one call, without a seek first (a million specimens read back in another
// order are a million reads).
bool ReadAt(std::FILE* file, std::uint64_t offset, char* to, std::size_t size)
{
#ifdef _WIN32
    return _fseeki64(file, static_cast<long long>(offset), SEEK_SET) == 0 && std::fread(to, 1, size, file) == size;
#else
    const int fd = fileno(file);
    while (size > 0) {
        const ssize_t got = pread(fd, to, size, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        to += got;
        offset += static_cast<std::uint64_t>(got);
        size -= static_cast<std::size_t>(got);
    }
    return true;
#endif
}

}  // namespace

SpecimenIndex::SpecimenIndex(const RunContext& run, const RunFiles& files, int pass, int passes,
                             const Learning& learning, std::uint64_t sliceBudget)
    : run_(run), files_(files), rereadPass_(pass + 1), passes_(passes), sliceBudget_(sliceBudget)
{
    const auto see = [&learning](const TSpecimen& specimen, int part) {
        if (learning.see)
            learning.see(specimen, part);
    };
    // Held too: a name that is no file, so that the reader says why.
    std::error_code ec;
    isHeld_ = !std::filesystem::is_regular_file(PathFromName(files.input), ec);
    if (isHeld_) {
        ReadSpecimensPass(run, files, pass, passes, [&](std::unique_ptr<TSpecimen> specimen) {
            see(*specimen, 0);
            held_.push_back(std::move(specimen));
        });
        return;
    }
    const FileStamp before = StampOf(files);
    std::vector<Place> later;
    SpecimenSinksInTwo sinks;
    sinks.first = [&](std::unique_ptr<TSpecimen> specimen) { see(*specimen, 0); };
    sinks.second = [&](std::unique_ptr<TSpecimen> specimen) { see(*specimen, 1); };
    sinks.dropSecond = [&] {
        later = {};
        if (learning.forget)
            learning.forget();
    };
    sinks.keepSecond = [&](long long line) {
        // The later part numbered its lines from 1.
        places_.reserve(places_.size() + later.size());
        for (const Place& place : later)
            places_.push_back({place.offset, place.line + line - 1});
        later = {};
    };
    sinks.firstStart = [this](std::uint64_t offset, long long line) { places_.push_back({offset, line}); };
    sinks.secondStart = [&later](std::uint64_t offset, long long line) { later.push_back({offset, line}); };
    ReadSpecimensPassInTwo(run, files, pass, passes, sinks);
    if (StampOf(files) != before)
        ThrowInputChanged(files);
    size_ = before.size;
    time_ = before.time;
}

std::size_t SpecimenIndex::size() const
{
    return isHeld_ ? held_.size() : places_.size();
}

SpecimenIndex::~SpecimenIndex()
{
    if (file_)
        std::fclose(file_);
}

std::unique_ptr<TSpecimen> SpecimenIndex::read(std::size_t index)
{
    if (++reads_ % 256 == 0)
        reportProgress(reads_);
    return readAt(index, file_, bytes_, run_.platform);
}

void SpecimenIndex::reportProgress(std::size_t reads) const
{
    run_.platform.readProgress((rereadPass_ + static_cast<double>(reads) / static_cast<double>(size())) / passes_,
                               static_cast<long long>(reads));
}

void SpecimenIndex::open(std::FILE*& file) const
{
    if (file)
        return;
    file = OpenFile(PathFromName(files_.input), "rb");
    if (!file)
        ThrowInputChanged(files_);
    // Reads at offsets only: a buffer would read ahead bytes the next read,
    // elsewhere in the file, does not use.
    std::setvbuf(file, nullptr, _IONBF, 0);
}

std::uint64_t SpecimenIndex::bytesOf(std::size_t index) const
{
    const std::uint64_t end = index + 1 < places_.size() ? places_[index + 1].offset : size_;
    return end - places_[index].offset;
}

std::unique_ptr<TSpecimen> SpecimenIndex::readAt(std::size_t index, std::FILE*& file, std::string& bytes,
                                                 Platform& front)
{
    if (isHeld_) {
        assert(held_[index] && "each specimen is read once");
        return std::move(held_[index]);
    }
    open(file);
    bytes.resize(static_cast<std::size_t>(bytesOf(index)));
    if (!ReadAt(file, places_[index].offset, bytes.data(), bytes.size()))
        ThrowInputChanged(files_);
    return parseAt(index, bytes, front);
}

std::unique_ptr<TSpecimen> SpecimenIndex::parseAt(std::size_t index, std::string_view bytes, Platform& front) const
{
    RereadPlatform platform(front);
    TextReader reader = TextReader::fromString(std::string(bytes), bytes.size() + 1);
    reader.setPlatform(platform);
    reader.setLineNumber(places_[index].line);
    std::unique_ptr<TSpecimen> specimen;
    int count = 0;
    // The first read took these bytes as one specimen; anything else means
    // they are other bytes now.
    try {
        const bool whole = ReadLmkFilePart(
            reader,
            [&](std::unique_ptr<TSpecimen> s) {
                ++count;
                specimen = std::move(s);
            },
            run_.format, static_cast<int>(index));
        if (!whole || count != 1)
            ThrowInputChanged(files_);
    } catch (const MarlixError&) {
        ThrowInputChanged(files_);
    }
    return specimen;
}

void SpecimenIndex::readSlice(std::span<const std::size_t> order, std::size_t first, std::size_t last,
                              Slice& slice)
{
    open(file_);
    const std::size_t count = last - first;
    slice.starts.resize(count);
    std::uint64_t total = 0;
    for (std::size_t j = 0; j < count; ++j) {
        slice.starts[j] = total;
        total += bytesOf(order[first + j]);
    }
    slice.bytes.resize(static_cast<std::size_t>(total));
    slice.first = first;
    // In file order, through chunks read whole: neighbours in the file come
    // with one read however the order scatters them.
    std::vector<std::size_t>& byFile = slice.byFile;
    byFile.resize(count);
    for (std::size_t j = 0; j < count; ++j)
        byFile[j] = j;
    std::sort(byFile.begin(), byFile.end(), [&](std::size_t a, std::size_t b) {
        return places_[order[first + a]].offset < places_[order[first + b]].offset;
    });
    slice.chunk.resize(kSliceChunk);
    std::uint64_t chunkStart = 0;
    std::uint64_t chunkEnd = 0;
    for (const std::size_t j : byFile) {
        const std::size_t index = order[first + j];
        const std::uint64_t offset = places_[index].offset;
        const auto size = static_cast<std::size_t>(bytesOf(index));
        char* const to = slice.bytes.data() + slice.starts[j];
        if (offset < chunkStart || offset + size > chunkEnd) {
            if (size > slice.chunk.size()) {
                if (!ReadAt(file_, offset, to, size))
                    ThrowInputChanged(files_);
                continue;
            }
            const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(slice.chunk.size(), size_ - offset));
            if (!ReadAt(file_, offset, slice.chunk.data(), want))
                ThrowInputChanged(files_);
            chunkStart = offset;
            chunkEnd = offset + want;
        }
        std::memcpy(to, slice.chunk.data() + (offset - chunkStart), size);
    }
}

void SpecimenIndex::writeInOrder(std::span<const std::size_t> order,
                                 const std::function<void(TSpecimen&, std::size_t)>& change,
                                 const std::function<void(std::string_view)>& write)
{
    // The order is cut into slices whose specimens' bytes fit a budget, and
    // each slice is read ahead, in file order, in large chunks: a read per
    // specimen costs more than its parsing. A file too large for a few
    // slices is read one specimen at a time.
    std::vector<std::size_t> cuts{0};
    std::uint64_t largest = 0;
    if (!isHeld_) {
        const std::uint64_t budget = sliceBudget_ != 0 ? sliceBudget_ : SliceBudget(size_);
        std::uint64_t sum = 0;
        for (std::size_t k = 0; k < order.size(); ++k) {
            const std::uint64_t bytes = bytesOf(order[k]);
            if (sum > 0 && sum + bytes > budget) {
                cuts.push_back(k);
                sum = 0;
            }
            sum += bytes;
            largest = std::max(largest, sum);
        }
    }
    cuts.push_back(order.size());
    const bool sliced = !isHeld_ && cuts.size() - 1 <= kMaxSlices;
    if (!sliced)
        cuts = {0, order.size()};

    // Reading, parsing and writing out each specimen is most of the work:
    // two threads do it, each with a file of its own where specimens are
    // read one at a time, while this one writes their text in order.
    constexpr std::size_t kThreads = 2;
    struct Reader {
        std::FILE* file = nullptr;
        std::string bytes;
        TextWriter text = TextWriter::toMemory();
        ~Reader()
        {
            if (file)
                std::fclose(file);
        }
    };
    std::array<Reader, kThreads> readers;
    // The next slice is read ahead on a thread of its own while this one is
    // parsed: two slices' bytes at a time, each room taken once.
    std::array<Slice, 2> slices;
    if (sliced) {
        for (Slice& slice : slices)
            slice.bytes.reserve(static_cast<std::size_t>(largest));
        readSlice(order, cuts[0], cuts[1], slices[0]);
    }
    std::size_t written = 0;
    for (std::size_t s = 0; s + 1 < cuts.size(); ++s) {
        const Slice& slice = slices[s % 2];
        std::exception_ptr aheadError;
        std::thread ahead;
        if (sliced && s + 2 < cuts.size()) {
            ahead = std::thread([&, s] {
                try {
                    readSlice(order, cuts[s + 1], cuts[s + 2], slices[(s + 1) % 2]);
                } catch (...) {
                    aheadError = std::current_exception();
                }
            });
        }
        struct JoinAtEnd {
            std::thread& thread;
            ~JoinAtEnd()
            {
                if (thread.joinable())
                    thread.join();
            }
        } joinAtEnd{ahead};
        SpecimenPipeline pipeline(
            kThreads,
            [&](SpecimenBatch& batch, std::size_t thread) {
                Reader& reader = readers[thread];
                TdataList one;
                for (const std::size_t k : batch.positions) {
                    const std::size_t index = order[k];
                    if (sliced) {
                        const std::size_t j = k - slice.first;
                        one.Add(parseAt(index,
                                        std::string_view(slice.bytes).substr(slice.starts[j], bytesOf(index)),
                                        SilentPlatform()));
                    } else {
                        one.Add(readAt(index, reader.file, reader.bytes, SilentPlatform()));
                    }
                    change(one[0], k);
                    WriteLmkFile(reader.text, one, run_.format);
                    one.Clear();
                }
                reader.text.takeText(batch.output);
            },
            [&](SpecimenBatch& batch) {
                write(batch.output);
                written += batch.positions.size();
                reportProgress(written);
                run_.platform.processEvents();
            });
        for (std::size_t k = cuts[s]; k < cuts[s + 1]; ++k)
            pipeline.addPosition(k);
        pipeline.finish();
        if (ahead.joinable())
            ahead.join();
        if (aheadError)
            std::rethrow_exception(aheadError);
    }
    reads_ += order.size();
}

void SpecimenIndex::finish()
{
    if (isHeld_)
        return;
    if (file_) {
        std::fclose(file_);
        file_ = nullptr;
    }
    if (StampOf(files_) != FileStamp{size_, time_})
        ThrowInputChanged(files_);
}

}  // namespace ops::batch
