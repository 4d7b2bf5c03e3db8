#include "operations/specimen_index.h"

#include "formats/lmk_file.h"
#include "formats/text_reader.h"
#include "model/file_paths.h"
#include "model/lmkcomm.h"
#include "operations/batch_support.h"
#include "operations/specimen_pipeline.h"

#include <array>
#include <cassert>
#include <cerrno>
#include <system_error>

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
                             const Learning& learning)
    : run_(run), files_(files), rereadPass_(pass + 1), passes_(passes)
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

std::unique_ptr<TSpecimen> SpecimenIndex::readAt(std::size_t index, std::FILE*& file, std::string& bytes,
                                                 Platform& front)
{
    if (isHeld_) {
        assert(held_[index] && "each specimen is read once");
        return std::move(held_[index]);
    }
    if (!file) {
        file = OpenFile(PathFromName(files_.input), "rb");
        if (!file)
            ThrowInputChanged(files_);
        // One read per specimen: a buffer would read ahead bytes the next
        // specimen, elsewhere in the file, does not use.
        std::setvbuf(file, nullptr, _IONBF, 0);
    }
    const Place& place = places_[index];
    const std::uint64_t end = index + 1 < places_.size() ? places_[index + 1].offset : size_;
    bytes.resize(static_cast<std::size_t>(end - place.offset));
    if (!ReadAt(file, place.offset, bytes.data(), bytes.size()))
        ThrowInputChanged(files_);

    RereadPlatform platform(front);
    TextReader reader = TextReader::fromString(bytes, bytes.size() + 1);
    reader.setPlatform(platform);
    reader.setLineNumber(place.line);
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

void SpecimenIndex::writeInOrder(std::span<const std::size_t> order,
                                 const std::function<void(TSpecimen&, std::size_t)>& change,
                                 const std::function<void(std::string_view)>& write)
{
    // Reading, parsing and writing out each specimen is most of the work:
    // two threads do it, each with a file of its own, while this one
    // writes their text in order.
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
    std::size_t written = 0;
    SpecimenPipeline pipeline(
        kThreads,
        [&](SpecimenBatch& batch, std::size_t thread) {
            Reader& reader = readers[thread];
            TdataList one;
            std::size_t k = batch.first;
            for (const std::size_t index : batch.positions) {
                one.Add(readAt(index, reader.file, reader.bytes, SilentPlatform()));
                change(one[0], k++);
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
    for (const std::size_t index : order)
        pipeline.addPosition(index);
    pipeline.finish();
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
