/*
 * Registers check, which examines one or more files and reports their problems as they are found.
 * It runs directly through onRun, without an operation number or MarlixState. One set of totals is
 * carried through every file, then printed and used to decide whether the command fails.
 */
#include "commands/commands.h"

#include "model/file_paths.h"
#include "formats/landmark_check.h"

#include <fmt/core.h>

#include <memory>
#include <string>
#include <vector>

namespace marlix::cli {

void addCheckCommand(CLI::App& app, CommandContext& context)
{
    struct Args {
        std::vector<std::string> files;
        bool strict = false;
        bool outliers = false;
    };
    auto args = std::make_shared<Args>();
    CLI::App* command = app.add_subcommand(
        "check", "Reports every problem of LMK files (.lmk) or QMX landmark data (other names), each with its line");
    command->add_option("FILE", args->files, "LMK or QMX files")->required();
    command->add_flag("--strict", args->strict, "Count warnings as errors for the exit status");
    command->add_flag(
        "--outliers", args->outliers,
        "Also align the specimens (Procrustes: centred, unit centroid size, rotated onto the consensus, never "
        "reflected) and warn, after the file's other problems, about a specimen whose Procrustes distance to the "
        "consensus is above the upper quartile + 3 interquartile ranges of all distances (its own faulty landmarks "
        "left out; \"looks mirrored\" when its mirror image is not), a landmark farther from its consensus position "
        "than the upper quartile + 6 interquartile ranges of that landmark's distances in all specimens (the "
        "specimen fitted on its other landmarks), and two "
        "landmarks that each sit where the other belongs (\"landmarks i and j look swapped\"). Specimens with "
        "another landmark count or dimensions than the most common are left out; fewer than 8 specimens are not "
        "judged. A note ends each file's report: the limits used, or why nothing was judged. "
        "Specimens far from the others in a first alignment take no part in the consensus. Distances are at unit "
        "centroid size. Keeps every specimen's coordinates in memory until the end of the file");
    context.onRun(command, [&context, args] {
        // The global decimal setting fixes the number format once, so all files are read by the
        // same rule.
        const NumberFormat format = NumberFormat::fromDecimal(context.global.decimal);
        // Declared outside the loop so that the final line and the exit status cover all files
        // together.
        CheckTotals totals;
        for (const std::string& file : args->files) {
            // Problems are passed to the callback one at a time and printed there, not gathered in
            // a list here. The callback only prints; the counting goes through totals.
            CheckLandmarkFile(PathFromName(file), format, [&](const CheckProblem& problem) {
                // One problem may give several lines of text, and the file name is passed along so
                // that its formatting can use it.
                for (const std::string& line : FormatCheckProblem(file, problem))
                    fmt::print(context.out, "{}\n", line);
            }, totals, CheckOptions{args->outliers, {}});
        }
        fmt::print(context.out, "{}\n", FormatCheckTotals(totals));
        // Thrown only after the totals are printed. With 0 errors and 2 warnings the command
        // succeeds, but fails under --strict; a single error fails either way.
        if (totals.errors > 0 || (args->strict && totals.warnings > 0))
            throw QuietFailure();
    });
}

}  // namespace marlix::cli
