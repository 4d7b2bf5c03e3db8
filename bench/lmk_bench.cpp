// Read and write throughput of LMK files: a generated file of 100,000
// specimens x 30 two-dimensional landmarks, with IMAGE, ID, VARIABLES and
// SCALE lines and CR LF line ends.

#include "formats/lmk_file.h"
#include "model/lmkcomm.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

using namespace marlix;
namespace fs = std::filesystem;

// Times LoadLmkFile and SaveLmkFile on one generated list. The first benchmark to call fixture()
// builds the list and saves it as the input file before its timed loop starts, and the other
// reuses both. The reader parses that input again in each iteration, while the writer saves the
// list held in memory over the same output file.
constexpr int kSpecimens = 100'000;
constexpr int kLandmarks = 30;
constexpr NumberFormat kFormat = NumberFormat::fromDecimal('.');

std::unique_ptr<TdataList> makeList()
{
    auto list = std::make_unique<TdataList>();
    std::uint64_t state = 42;
    auto next = [&state] {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        // The shift leaves 53 bits and the divisor is 2 to the 53rd, so the result lies in [0, 1)
        // and converts to double without rounding.
        return static_cast<double>(state >> 11) / 9007199254740992.0;
    };
    for (int k = 0; k < kSpecimens; ++k) {
        auto s = std::make_unique<TSpecimen>(kLandmarks, 2);
        // Rounding to whole units before dividing leaves at most five decimals: a draw of
        // 0.1234567891 becomes 12345679 and then 123.45679.
        for (Tcoords& p : s->xy()->data())
            p = Tcoords{std::round(next() * 1e8) / 1e5, std::round(next() * 1e8) / 1e5};
        s->setImageFn("specimen_" + std::to_string(k + 1) + ".tif");
        s->setID("spec " + std::to_string(k + 1));
        s->setVariables("OrigNum=" + std::to_string(k + 1));
        s->setScale(0.0254);
        list->Add(std::move(s));
    }
    return list;
}

// One generated input file for the whole run, removed at exit.
struct Fixture {
    Fixture()
    {
        dir = fs::temp_directory_path() / ("marlix_lmk_bench_" + std::to_string(::getpid()));
        fs::create_directories(dir);
        input = dir / "input.lmk";
        output = dir / "output.lmk";
        list = makeList();
        SaveLmkFile(input, *list, kFormat);
        inputBytes = static_cast<std::int64_t>(fs::file_size(input));
    }
    ~Fixture()
    {
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    fs::path dir;
    fs::path input;
    fs::path output;
    std::unique_ptr<TdataList> list;
    std::int64_t inputBytes = 0;
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

void BM_ReadLmkFile(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        auto list = LoadLmkFile(f.input, kFormat);
        benchmark::DoNotOptimize(list->Count());
    }
    state.SetBytesProcessed(state.iterations() * f.inputBytes);
    state.counters["specimens"] = kSpecimens;
}
BENCHMARK(BM_ReadLmkFile)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WriteLmkFile(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state)
        SaveLmkFile(f.output, *f.list, kFormat);
    // The size is that of the file left by the last iteration, which stands for all of them
    // because each writes the same list.
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(fs::file_size(f.output)));
    state.counters["specimens"] = kSpecimens;
}
BENCHMARK(BM_WriteLmkFile)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
