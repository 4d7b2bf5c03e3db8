// Writing and reading a QMX landmark file of 100,000 specimens x 30
// two-dimensional landmarks (one matrix, labelled rows and columns).

#include "formats/qmx_reader.h"
#include "formats/qmx_writer.h"
#include "formats/text_reader.h"
#include "formats/text_writer.h"
#include "model/lmkcomm.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <unistd.h>

using namespace marlix;

namespace {

// Times writing a list as a QMX file, reading it back as specimens, and reading it as a bare
// matrix. All three share the list from sampleList(), built once with a fixed seed, and the one
// path from benchFile(). Each benchmark therefore writes the file itself and removes it at the
// end, and none depends on another having run, so a filter can pick any of them.
constexpr int kSpecimens = 100000;
constexpr int kLandmarks = 30;
const NumberFormat kFormat = NumberFormat::fromDecimal('.');

const TdataList& sampleList()
{
    static const std::unique_ptr<TdataList> list = [] {
        auto l = std::make_unique<TdataList>();
        std::mt19937 gen(42);
        std::uniform_real_distribution<double> coord(0.0, 2000.0);
        for (int k = 0; k < kSpecimens; ++k) {
            auto s = std::make_unique<TSpecimen>(kLandmarks, 2);
            for (auto& p : s->xy()->data())
                p = Tcoords{coord(gen), coord(gen)};
            s->setID("specimen_" + std::to_string(k + 1) + ".jpg");
            l->Add(std::move(s));
        }
        return l;
    }();
    return *list;
}

// The process id makes the name differ between runs going on at once but stay the same on each
// call within one run.
std::filesystem::path benchFile()
{
    return std::filesystem::temp_directory_path() / ("marlix_qmx_bench_" + std::to_string(::getpid()) + ".qmx");
}

void BM_WriteQmx(benchmark::State& state)
{
    // Fetched before the loop so that generating the specimens is not timed.
    const TdataList& list = sampleList();
    const auto path = benchFile();
    for (auto _ : state) {
        TextWriter file(path);
        WriteQmxLandmarks(file, list, kFormat, false, false, false);
        // Closing inside the timed part counts whatever is still to be written, and lets file_size
        // below see the complete file.
        file.close();
    }
    const auto bytes = static_cast<std::int64_t>(std::filesystem::file_size(path));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * bytes);
    state.counters["file_MB"] = static_cast<double>(bytes) / 1e6;
    std::filesystem::remove(path);
}

void BM_ReadQmx(benchmark::State& state)
{
    // The inner block ends the writer's life before the first reader opens the same path.
    const auto path = benchFile();
    {
        TextWriter file(path);
        WriteQmxLandmarks(file, sampleList(), kFormat, false, false, false);
        file.close();
    }
    const auto bytes = static_cast<std::int64_t>(std::filesystem::file_size(path));
    for (auto _ : state) {
        TextReader file(path);
        // A new list for each iteration makes the count check meaningful: specimens left from an
        // earlier pass would add to it. Releasing the list falls within the timed part.
        TdataList list;
        TSpecimen* last = nullptr;
        if (!ReadQmxLandmarks(file, kFormat, last, list) || list.Count() != kSpecimens)
            state.SkipWithError("read back the wrong number of specimens");
        benchmark::DoNotOptimize(last);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * bytes);
    state.counters["file_MB"] = static_cast<double>(bytes) / 1e6;
    std::filesystem::remove(path);
}

// Reads the same content as BM_ReadQmx but stops at the matrix, with no TdataList filled, so the
// two results can be set against each other.
void BM_ReadQmxMatrix(benchmark::State& state)
{
    const auto path = benchFile();
    {
        TextWriter file(path);
        WriteQmxLandmarks(file, sampleList(), kFormat, false, false, false);
        file.close();
    }
    const auto bytes = static_cast<std::int64_t>(std::filesystem::file_size(path));
    for (auto _ : state) {
        TextReader file(path);
        QmxMatrix m;
        ReadQmxMatrix(file, kFormat, m);
        benchmark::DoNotOptimize(m.cells.nRows());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * bytes);
    std::filesystem::remove(path);
}

}  // namespace

BENCHMARK(BM_WriteQmx)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReadQmx)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReadQmxMatrix)->Unit(benchmark::kMillisecond)->Iterations(3);
