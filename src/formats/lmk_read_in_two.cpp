// A large LMK file read on two threads: the parsing of numbers is most of a
// reading's time, and a second core halves it. The second part is only
// ever a guess at where a specimen starts; the calling thread's own reading
// decides whether it was one, so nothing but speed depends on the guess.

#include "formats/lmk_file.h"
#include "formats/text_reader.h"
#include "model/file_paths.h"
#include "model/text_helpers.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

namespace marlix {

namespace {

// The calling thread's reading reached the cut at a specimen's start.
struct ReachedCut {};
// The second part's reading was asked to end, or cannot be used.
struct Stopped {};

// Where the second part begins: the first line within a megabyte after the
// middle that starts with LM= or LM3= (no blanks before it, so that the
// offset is the one the reader gives the specimen). 0 when there is none.
// A line starts after an LF in LF and CR LF files; a file with CR alone is
// read on one thread.
std::uint64_t FindCut(const std::filesystem::path& path, std::uint64_t size)
{
    constexpr std::size_t kLook = std::size_t{1} << 20;
    std::FILE* file = OpenFile(path, "rb");
    if (!file)
        return 0;
    const std::uint64_t middle = size / 2;
    std::vector<char> bytes(kLook);
    std::size_t got = 0;
    if (SeekFile(file, middle))
        got = std::fread(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    const std::string_view text(bytes.data(), got);
    for (std::size_t lf = text.find('\n'); lf != std::string_view::npos; lf = text.find('\n', lf + 1)) {
        const std::string_view line = text.substr(lf + 1, 4);
        if (StartsWithNoCase(line, "LM=") || StartsWithNoCase(line, "LM3="))
            return middle + lf + 1;
    }
    return 0;
}

// The platform of the second part's reading, which touches no front end:
// a warning has to be shown in file order from the calling thread, so it
// ends this reading and the part is read again there.
class SecondPartPlatform : public Platform {
public:
    std::atomic<bool> stop{false};
    std::atomic<double> fraction{0};
    std::atomic<long long> specimens{0};

    void processEvents() override
    {
        if (stop.load(std::memory_order_relaxed))
            throw Stopped{};
    }
    void showError(std::string_view) override { throw Stopped{}; }
    bool askYesNo(std::string_view) override { throw Stopped{}; }
    void readProgress(double read, long long count) override
    {
        fraction.store(read, std::memory_order_relaxed);
        specimens.store(count, std::memory_order_relaxed);
    }
};

// Reads the part from `cut` to the end on a thread of its own.
class SecondPart {
public:
    SecondPart(const std::filesystem::path& path, std::uint64_t cut, const SpecimenSinksInTwo& sinks,
               NumberFormat fmt)
        : thread_([this, path, cut, &sinks, fmt] { read(path, cut, sinks, fmt); })
    {
    }

    ~SecondPart()
    {
        stop();
        if (thread_.joinable())
            thread_.join();
    }

    SecondPart(const SecondPart&) = delete;
    SecondPart& operator=(const SecondPart&) = delete;

    void stop() { platform_.stop = true; }

    /// Waits for the reading to end, letting `front`'s events run and
    /// calling `showProgress` meanwhile. True when its specimens are usable.
    template <typename ShowProgress>
    bool wait(Platform& front, ShowProgress showProgress)
    {
        {
            std::unique_lock lock(mutex_);
            while (!ended_.wait_for(lock, std::chrono::milliseconds(100), [this] { return done_; })) {
                lock.unlock();
                front.processEvents();
                showProgress();
                lock.lock();
            }
        }
        thread_.join();
        return usable_;
    }

    /// The fraction of the file read up to where this part's reading is, and
    /// the specimens it read, as last reported.
    double fractionRead() const { return platform_.fraction.load(std::memory_order_relaxed); }
    long long specimens() const { return platform_.specimens.load(std::memory_order_relaxed); }

private:
    void read(const std::filesystem::path& path, std::uint64_t cut, const SpecimenSinksInTwo& sinks,
              NumberFormat fmt)
    {
        bool usable = false;
        try {
            TextReader reader = TextReader::openAt(path, cut);
            reader.setPlatform(platform_);
            usable = ReadLmkFilePart(reader, sinks.second, fmt, 0, nullptr,
                                     sinks.secondStart ? &sinks.secondStart : nullptr);
        } catch (...) {
            // Whatever it was, the calling thread meets it again in order.
        }
        {
            std::lock_guard lock(mutex_);
            usable_ = usable;
            done_ = true;
        }
        ended_.notify_all();
    }

    SecondPartPlatform platform_;
    std::mutex mutex_;
    std::condition_variable ended_;
    bool done_ = false;
    bool usable_ = false;
    std::thread thread_;
};

// The calling thread's platform while both parts are read: everything goes
// to the front end, with the progress of both parts together.
class BothPartsPlatform : public Platform {
public:
    BothPartsPlatform(Platform& front, const SecondPart& second, std::uint64_t cut, std::uint64_t size)
        : front_(front), second_(second), cutFraction_(static_cast<double>(cut) / static_cast<double>(size))
    {
    }

    void processEvents() override { front_.processEvents(); }
    void pushBusyCursor() override { front_.pushBusyCursor(); }
    void popBusyCursor() override { front_.popBusyCursor(); }
    void showError(std::string_view message) override { front_.showError(message); }
    bool askYesNo(std::string_view message) override { return front_.askYesNo(message); }
    void beep() override { front_.beep(); }
    void progress(double fraction) override { front_.progress(fraction); }
    void readProgress(double fraction, long long specimens) override
    {
        const double second = std::max(0.0, second_.fractionRead() - cutFraction_);
        front_.readProgress(std::min(1.0, fraction + second), specimens + second_.specimens());
    }

private:
    Platform& front_;
    const SecondPart& second_;
    double cutFraction_;
};

}  // namespace

bool ReadLmkFileInTwo(TextReader& file, const std::filesystem::path& path, const SpecimenSinksInTwo& sinks,
                      NumberFormat fmt, std::string* whyStopped, std::uint64_t minimumSize)
{
    const SpecimenStartSink* firstStart = sinks.firstStart ? &sinks.firstStart : nullptr;
    const auto readOnOneThread = [&] { return ReadLmkFilePart(file, sinks.first, fmt, 0, whyStopped, firstStart); };
    const std::uint64_t size = file.size();
    if (size == 0 || size < minimumSize || file.position() != 0 || std::thread::hardware_concurrency() < 2)
        return readOnOneThread();
    const std::uint64_t cut = FindCut(path, size);
    if (cut == 0)
        return readOnOneThread();
    std::optional<SecondPart> second;
    try {
        second.emplace(path, cut, sinks, fmt);
    } catch (const std::system_error&) {
        return readOnOneThread();
    }

    Platform& front = file.platform();
    BothPartsPlatform both(front, *second, cut, size);
    file.setPlatform(both);
    long long before = 0;
    long long cutLine = 0;
    bool missed = false;
    const SpecimenSink counted = [&](std::unique_ptr<TSpecimen> specimen) {
        ++before;
        sinks.first(std::move(specimen));
    };
    const SpecimenStartSink start = [&](std::uint64_t offset, long long line) {
        if (!missed && offset >= cut) {
            if (offset == cut) {
                cutLine = line;
                throw ReachedCut{};
            }
            // The line at the cut was not a specimen's start: this reading goes on.
            missed = true;
            second->stop();
        }
        if (firstStart)
            (*firstStart)(offset, line);
    };
    try {
        const bool whole = ReadLmkFileIndexed(file, counted, start, fmt, whyStopped);
        file.setPlatform(front);
        second.reset();
        if (sinks.dropSecond)
            sinks.dropSecond();
        return whole;
    } catch (const ReachedCut&) {
    } catch (...) {
        file.setPlatform(front);
        throw;
    }
    file.setPlatform(front);
    const bool usable = second->wait(front, [&] { both.readProgress(file.fractionRead(), before); });
    second.reset();
    if (usable) {
        if (sinks.keepSecond)
            sinks.keepSecond(cutLine);
        return true;
    }
    if (sinks.dropSecond)
        sinks.dropSecond();
    TextReader rest = TextReader::openAt(path, cut);
    rest.setLineNumber(cutLine);
    rest.setPlatform(front);
    return ReadLmkFilePart(rest, sinks.first, fmt, static_cast<int>(before), whyStopped, firstStart);
}

}  // namespace marlix
