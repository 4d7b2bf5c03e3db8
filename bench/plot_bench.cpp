// Alignment and the overlay picture of 100,000 specimens x 30 two-dimensional
// landmarks: the Procrustes superimposition with the outlier verdicts
// (both passes), the overlay scene with its SVG text in memory, and the whole
// `plot --layout overlay` and `check --outliers` commands on the generated
// LMK file (reading included).
//
//   plot_bench --benchmark_filter=Align       one case
//   MARLIX_BENCH_SPECIMENS=10000 plot_bench   fewer specimens

#include "cli_app.h"
#include "formats/text_writer.h"
#include "make_lmk.h"
#include "model/shape_outliers.h"
#include "model/specimen_shapes.h"
#include "shell/specimen_plot.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace marlix;
namespace fs = std::filesystem;

// Times alignment and drawing at two levels: library calls on shapes generated in memory, and
// whole marlix-cli commands on a generated LMK file. The two levels use different data, since
// shapes() makes its own specimens while file() has them written by the shared generator. Both are
// built once, on first use and ahead of the timed loops, and both take their size from
// specimenCount(). No benchmark here asks for wall time, so the library bases its rates on CPU
// time.
constexpr int kLandmarks = 30;

std::size_t specimenCount()
{
    const char* text = std::getenv("MARLIX_BENCH_SPECIMENS");
    const long long n = text ? std::atoll(text) : 0;
    return n > 0 ? static_cast<std::size_t>(n) : 100'000;
}

// Points along an arc, each specimen moved, turned, scaled and jittered;
// one in a thousand with a landmark far off, so the verdicts have work.
const std::vector<SpecimenShape>& shapes()
{
    static const std::vector<SpecimenShape> all = [] {
        std::vector<SpecimenShape> out;
        std::uint64_t state = 7;
        const auto noise = [&state] {
            state = state * 6364136223846793005ULL + 1442695040888963407ULL;
            // Gives a value in [-0.5, 0.5). The state carries over from call to call, so adding or
            // moving a draw changes each later shape.
            return static_cast<double>(state >> 11) / 9007199254740992.0 - 0.5;
        };
        for (std::size_t s = 0; s < specimenCount(); ++s) {
            SpecimenShape shape;
            shape.number = static_cast<long long>(s + 1);
            shape.name = "spec_" + std::to_string(s + 1);
            // With noise() within half a unit of zero, the angle stays within 0.5 radians, the
            // scale between 90 and 110 and each shift within 250.
            const double angle = noise(), scale = 100 + 20 * noise(), dx = 500 * noise(), dy = 500 * noise();
            for (int j = 0; j < kLandmarks; ++j) {
                const double t = static_cast<double>(j) / (kLandmarks - 1);
                double x = 7 * t + 0.1 * noise();
                // The arc term is 2.5 at both ends and 0 in the middle, and odd landmarks are
                // raised by 1.5, which gives a zigzag band and not a bare line.
                double y = 2.5 * (t - 0.5) * (t - 0.5) * 4 + (j % 2 ? 1.5 : 0) + 0.1 * noise();
                // Specimens 1000, 2000 and so on get their eighth landmark moved by 2 before
                // scaling, which is 180 to 220 in final units. A run with fewer than 1000
                // specimens has none of these.
                if (s % 1000 == 999 && j == 7)
                    y += 2;
                // Turned and scaled first, then shifted; x and y alternate, so a specimen holds 60
                // numbers.
                shape.coords.push_back(scale * (std::cos(angle) * x - std::sin(angle) * y) + dx);
                shape.coords.push_back(scale * (std::sin(angle) * x + std::cos(angle) * y) + dy);
            }
            out.push_back(std::move(shape));
        }
        return out;
    }();
    return all;
}

void BM_AlignAndJudge(benchmark::State& state)
{
    // Collected once outside the loop, so the timing covers only the alignment and the verdicts.
    const ShapeSet set = CollectConfigurations(shapes());
    std::size_t findings = 0;
    for (auto _ : state) {
        const ShapeJudgement judged = AlignAndJudge(set.configurations);
        findings = judged.outliers.specimens.size();
        benchmark::DoNotOptimize(judged.fit.consensus.data());
    }
    state.counters["specimens"] = static_cast<double>(set.configurations.count());
    state.counters["findings"] = static_cast<double>(findings);
}
BENCHMARK(BM_AlignAndJudge)->Unit(benchmark::kMillisecond);

void BM_OverlaySvg(benchmark::State& state)
{
    const ShapeSet set = CollectConfigurations(shapes());
    // Fit and verdicts are prepared once here, so the loop times just building the scene and
    // writing its text.
    const ShapeJudgement judged = AlignAndJudge(set.configurations);
    std::size_t bytes = 0;
    for (auto _ : state) {
        const PlotScene scene = OverlayScene(shapes(), set, judged.fit, judged.outliers, {}, "overlay");
        TextWriter svg = TextWriter::toMemory();
        WriteSvgScene(svg, scene);
        // Taking the length uses the finished text, and the last value is reported as a counter.
        bytes = svg.str().size();
    }
    state.counters["svg bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_OverlaySvg)->Unit(benchmark::kMillisecond);

// The generated LMK file for the whole commands, removed at exit.
struct File {
    File()
    {
        dir = fs::temp_directory_path() / ("marlix_plot_bench_" + std::to_string(::getpid()));
        fs::create_directories(dir);
        lmk = dir / "input.lmk";
        bench::WriteGeneratedFile(lmk.string(), {static_cast<long long>(specimenCount()), kLandmarks, 2, false});
    }
    ~File()
    {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    fs::path dir, lmk;
};

const File& file()
{
    static const File f;
    return f;
}

void command(benchmark::State& state, std::vector<std::string> args)
{
    // Inserted before the pointers are collected, as the insertion moves the strings; it also
    // makes args[1] the command name tested below. The same pointers then serve each iteration, so
    // args must not change during the loop.
    args.insert(args.begin(), "marlix-cli");
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    std::FILE* devNull = std::fopen("/dev/null", "w");
    for (auto _ : state) {
        // Only a failing plot ends the benchmark. A nonzero status from check is let through,
        // because it can report findings in the data.
        const int status = cli::run(static_cast<int>(argv.size()), argv.data(), devNull, devNull);
        // check exits 1 when it warned with --strict only; plot 0.
        if (status != 0 && args[1] == "plot") {
            state.SkipWithError("plot failed");
            break;
        }
    }
    std::fclose(devNull);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(fs::file_size(file().lmk)));
}

void BM_PlotOverlayCommand(benchmark::State& state)
{
    command(state, {"plot", "--layout", "overlay", file().lmk.string(), (file().dir / "out.svg").string()});
}
BENCHMARK(BM_PlotOverlayCommand)->Unit(benchmark::kMillisecond);

// Passes no layout, so this times the layout that plot uses by default.
void BM_PlotGridCommand(benchmark::State& state)
{
    command(state, {"plot", file().lmk.string(), (file().dir / "out.svg").string()});
}
BENCHMARK(BM_PlotGridCommand)->Unit(benchmark::kMillisecond);

void BM_CheckOutliersCommand(benchmark::State& state)
{
    command(state, {"check", "--outliers", file().lmk.string()});
}
BENCHMARK(BM_CheckOutliersCommand)->Unit(benchmark::kMillisecond);

}  // namespace
