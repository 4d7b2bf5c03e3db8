// The operations whose cost grows with the data, each run as marlix-cli runs
// it (read, operate, write, listing to /dev/null) on generated files of
// 100,000 specimens x 30 two-dimensional landmarks (about 73 MB), plus the
// in-memory cores where they exist. A command that is not available yet is
// reported as skipped. Bytes processed are the input file's bytes.
//
//   operations_bench --benchmark_filter=convert   one case
//   MARLIX_BENCH_SPECIMENS=10000 operations_bench  a smaller file

#include "cli_app.h"
#include "formats/lmk_file.h"
#include "make_lmk.h"
#include "model/lmkcomm.h"
#include "operations/ComputerAreau.h"
#include "operations/deletelandmarks.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <numeric>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace marlix;
namespace fs = std::filesystem;

// Times marlix-cli commands run inside this process, then three library calls on a list held in
// memory. A command benchmark builds an argument list and, except for the append case, hands it to
// command(), which repeats runCli() and then sets the byte rate and removes outputs. The inputs
// come from files(), which generates them on first use, before the timed loop of whichever
// benchmark asks first. The in-memory cases share the list from memoryList() and must leave it
// unchanged for one another.
constexpr int kLandmarks = 30;
constexpr NumberFormat kFormat = NumberFormat::fromDecimal('.');

// Unset, zero, negative and non-numeric values all end in the default, since atoll gives 0 when it
// finds no number: "10000" gives 10,000 and "abc" gives 100,000. The environment is read again on
// each call, so the value has to stay the same through a run for the counts to match the files.
long long specimenCount()
{
    const char* text = std::getenv("MARLIX_BENCH_SPECIMENS");
    const long long n = text ? std::atoll(text) : 0;
    return n > 0 ? n : 100'000;
}

// The generated inputs for the whole run, removed at exit.
struct Files {
    Files()
    {
        // The process id keeps the files of runs going on at the same time apart.
        dir = fs::temp_directory_path() / ("marlix_ops_bench_" + std::to_string(::getpid()));
        // The append command is given this subdirectory as its input, so it holds just the two
        // halves, and outputs go to its parent.
        fs::create_directories(dir / "append");
        const long long n = specimenCount();
        lmk = dir / "input.lmk";
        qmx = dir / "input.qmx";
        bench::WriteGeneratedFile(lmk.string(), {n, kLandmarks, 2, false});
        bench::WriteGeneratedFile(qmx.string(), {n, kLandmarks, 2, true});
        // Two halves to append.
        bench::WriteGeneratedFile((dir / "append" / "a.lmk").string(), {n / 2, kLandmarks, 2, false});
        // The subtraction gives an odd specimen to the second half: 5 splits into 2 and 3. With an
        // even count both halves get the same arguments and so the same bytes.
        bench::WriteGeneratedFile((dir / "append" / "b.lmk").string(), {n - n / 2, kLandmarks, 2, false});
        curvePoints = dir / "curve.qmx";
        std::FILE* f = std::fopen(curvePoints.c_str(), "wb");
        // Eight landmark numbers, one a line, matching the 8 in the header. The highest is 29, so
        // they fit files of 30 landmarks.
        std::fputs("\" curve points\r\n1 8 1 0\r\n1\r\n5\r\n9\r\n13\r\n17\r\n21\r\n25\r\n29\r\n", f);
        std::fclose(f);
        devNull = std::fopen("/dev/null", "w");
    }
    ~Files()
    {
        std::fclose(devNull);
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    std::int64_t bytes(const fs::path& p) const { return static_cast<std::int64_t>(fs::file_size(p)); }
    std::string out(const char* name) const { return (dir / name).string(); }

    fs::path dir, lmk, qmx, curvePoints;
    std::FILE* devNull = nullptr;
};

Files& files()
{
    static Files f;
    return f;
}

// Runs `marlix-cli args...` in-process; false (and the benchmark skipped)
// when the command failed or is not available yet.
bool runCli(benchmark::State& state, std::vector<std::string> args)
{
    // The program name goes in before the pointers below are taken, because inserting moves the
    // strings. It also puts the command name at args[1], where the error text looks for it.
    args.insert(args.begin(), "marlix-cli");
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    // Error output goes to a temporary file so that its first line can be quoted if the command
    // fails.
    std::FILE* err = std::tmpfile();
    const int status = cli::run(static_cast<int>(argv.size()), argv.data(), files().devNull, err);
    if (status != 0) {
        std::rewind(err);
        char line[512] = {0};
        if (!std::fgets(line, sizeof line, err))
            line[0] = 0;
        state.SkipWithError((args[1] + ": " + line).c_str());
    }
    std::fclose(err);
    return status == 0;
}

void command(benchmark::State& state, const fs::path& input, std::vector<std::string> args)
{
    Files& f = files();
    for (auto _ : state) {
        // The benchmark is already marked as skipped at this point, and the benchmark library
        // expects the loop to be left after that.
        if (!runCli(state, args))
            break;
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * f.bytes(input));
    state.counters["specimens"] = static_cast<double>(specimenCount());
    // A name that the command did not write is no error here: remove just returns false.
    for (const char* name : {"out.lmk", "out.qmx", "out.csv"})
        fs::remove(f.dir / name);
}

std::string landmarkList(std::vector<int> numbers)
{
    std::string text;
    for (int n : numbers) {
        // The comma goes before each number but the first, so {30, 1, 2} gives "30,1,2" and an
        // empty list gives empty text.
        if (!text.empty())
            text += ',';
        text += std::to_string(n);
    }
    return text;
}

// Keep 28 of 30 landmarks, the last first.
std::vector<int> keepList()
{
    // Starting with 30 and leaving out 6 and 29 makes the command both reorder and delete: 1 + 27
    // = 28 numbers.
    std::vector<int> keep{30};
    for (int i = 1; i <= 28; ++i)
        if (i != 6)
            keep.push_back(i);
    return keep;
}

void BM_Info(benchmark::State& s) { command(s, files().lmk, {"info", files().lmk.string()}); }
void BM_ConvertLmkToQmx(benchmark::State& s)
{
    command(s, files().lmk, {"convert", files().lmk.string(), files().out("out.qmx")});
}
void BM_ConvertLmkToLmk(benchmark::State& s)
{
    command(s, files().lmk, {"convert", files().lmk.string(), files().out("out.lmk")});
}
void BM_ConvertLmkToCsv(benchmark::State& s)
{
    command(s, files().lmk, {"convert", files().lmk.string(), files().out("out.csv")});
}
void BM_ConvertQmxToLmk(benchmark::State& s)
{
    command(s, files().qmx, {"convert", files().qmx.string(), files().out("out.lmk")});
}
void BM_Scramble(benchmark::State& s)
{
    command(s, files().lmk, {"scramble", "--seed", "1", files().lmk.string(), files().out("out.lmk")});
}
void BM_DeleteLandmarks(benchmark::State& s)
{
    command(s, files().lmk,
            {"delete-landmarks", "--keep", landmarkList(keepList()), files().lmk.string(), files().out("out.lmk")});
}
void BM_DeleteSpecimens(benchmark::State& s)
{
    command(s, files().lmk, {"delete-specimens", files().lmk.string(), files().out("out.lmk")});
}
// Has its own loop because the input is a directory: command() takes the size of a single file,
// while the byte rate here needs the sum of both halves.
void BM_Append(benchmark::State& s)
{
    Files& f = files();
    for (auto _ : s) {
        if (!runCli(s, {"append", (f.dir / "append").string(), f.out("out.lmk")}))
            break;
    }
    s.SetBytesProcessed(static_cast<std::int64_t>(s.iterations()) *
                        (f.bytes(f.dir / "append" / "a.lmk") + f.bytes(f.dir / "append" / "b.lmk")));
    fs::remove(f.dir / "out.lmk");
}
void BM_SplitLmk(benchmark::State& s)
{
    Files& f = files();
    const long long n = specimenCount();
    std::string sizes;
    for (int k = 0; k < 10; ++k) {
        if (k > 0)
            sizes += ',';
        // The last size takes the remainder so that the ten add up to n: 10,003 gives nine of
        // 1,000 and one of 1,003.
        sizes += std::to_string(k < 9 ? n / 10 : n - 9 * (n / 10));
    }
    // command() knows nothing of the numbered parts, so part_01.lmk to part_10.lmk are removed by
    // the loop that follows.
    command(s, f.lmk, {"split-lmk", "--sizes", sizes, f.lmk.string(), f.out("part.lmk")});
    for (int k = 1; k <= 10; ++k)
        fs::remove(f.dir / fmt::format("part_{:02d}.lmk", k));
}
void BM_Area(benchmark::State& s)
{
    command(s, files().lmk,
            {"area", "--landmarks", "1,5,10,15,20,25,30,28,22,16,8,3", files().lmk.string(), files().out("out.qmx")});
}
void BM_Unbend(benchmark::State& s)
{
    command(s, files().lmk,
            {"unbend", "--curve-points", files().curvePoints.string(), files().lmk.string(), files().out("out.lmk")});
}

// The iteration count is fixed at three since one run already covers the whole file. Wall time is
// used so that waiting on the disk counts too.
BENCHMARK(BM_Info)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_ConvertLmkToQmx)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_ConvertLmkToLmk)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_ConvertLmkToCsv)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_ConvertQmxToLmk)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Scramble)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_DeleteLandmarks)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_DeleteSpecimens)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Append)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_SplitLmk)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Area)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Unbend)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// In-memory cores: no file work.
const TdataList& memoryList()
{
    // Callers fetch the list before their loops, which keeps this load out of the timings.
    static const std::unique_ptr<TdataList> list = LoadLmkFile(files().lmk, kFormat);
    return *list;
}

void BM_ApplyLandmarkOrder(benchmark::State& s)
{
    const TdataList& source = memoryList();
    const std::vector<int> keep = keepList();
    for (auto _ : s) {
        // Each iteration works on a fresh copy, made with the clock stopped, so that the shared
        // source keeps its 30 landmarks in their order for the next iteration and the other
        // benchmarks.
        s.PauseTiming();
        std::unique_ptr<TdataList> list;
        source.CopyTo(list);
        s.ResumeTiming();
        ops::ApplyLandmarkOrder(RunContext{}, *list, keep, kLandmarks);
        benchmark::DoNotOptimize(list->Count());
        // Freeing the copy is kept out of the timing as well; left to the end of the scope, it
        // would be counted.
        s.PauseTiming();
        list.reset();
        s.ResumeTiming();
    }
    s.SetItemsProcessed(static_cast<std::int64_t>(s.iterations()) * source.Count());
}
BENCHMARK(BM_ApplyLandmarkOrder)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// Here the copy is freed at the end of the iteration with the clock running, so the figure covers
// both making and releasing a list.
void BM_CopyList(benchmark::State& s)
{
    const TdataList& source = memoryList();
    for (auto _ : s) {
        std::unique_ptr<TdataList> list;
        source.CopyTo(list);
        benchmark::DoNotOptimize(list->Count());
    }
    s.SetItemsProcessed(static_cast<std::int64_t>(s.iterations()) * source.Count());
}
BENCHMARK(BM_CopyList)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_ComputeAreaPerimeter(benchmark::State& s)
{
    const TdataList& list = memoryList();
    // The same twelve landmarks as in BM_Area, so the two can be compared: this one leaves out
    // reading, writing and the listing.
    const std::vector<int> polygon{1, 5, 10, 15, 20, 25, 30, 28, 22, 16, 8, 3};
    for (auto _ : s) {
        double sum = 0;
        for (const TSpecimen& specimen : list.all())
            sum += ops::ComputeAreaPerimeter(specimen, polygon, true).area;
        // Each area feeds the sum, and using the sum here keeps the compiler from dropping the
        // work.
        benchmark::DoNotOptimize(sum);
    }
    s.SetItemsProcessed(static_cast<std::int64_t>(s.iterations()) * list.Count());
}
BENCHMARK(BM_ComputeAreaPerimeter)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
