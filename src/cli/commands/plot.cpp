/*
 * Declares the options of the plot subcommand and, when it runs, turns them into one call of
 * RunPlot followed by a short report. Parsing fills a shared Args object; the run callback checks
 * the combination of options, completes a copy of the plot options and hands it over. Range checks
 * on single values happen during parsing, while the clash of page and layout and the specimen list
 * are judged only in the callback. Usage errors are therefore raised before RunPlot is called.
 */
#include "commands/commands.h"

#include "commands/landmark_lists.h"
#include "shell/specimen_plot.h"

#include <fmt/core.h>

#include <charconv>
#include <memory>
#include <optional>
#include <string>
#include <system_error>

namespace marlix::cli {
namespace {

/// A whole number of 1 or more, refused in words rather than as a range up
/// to the largest real number; what is no whole number at all is left to
/// the option's conversion.
CLI::Validator OneOrMore()
{
    // CLI11 takes an empty result as a pass and any other text as the error message.
    return CLI::Validator(
        [](const std::string& value) -> std::string {
            long long n = 0;
            const char* end = value.data() + value.size();
            const auto [ptr, ec] = std::from_chars(value.data(), end, n);
            // The whole text must have been consumed: "0" and "-5" are refused here, while "3x"
            // stops before its end and passes on to the conversion.
            if (ptr == end && ec == std::errc{} && n < 1)
                return "must be 1 or more";
            // A number too low for long long leaves n at 0 but still consumes all its digits, so
            // the sign decides. A positive one that is too large passes on to the conversion.
            if (ptr == end && ec == std::errc::result_out_of_range && value.starts_with('-'))
                return "must be 1 or more";
            return {};
        },
        "POSITIVE");
}

}  // namespace

void addPlotCommand(CLI::App& app, CommandContext& context)
{
    struct Args {
        FileArgs files;
        PlotOptions options;
        std::optional<std::string> specimens;
        std::string layout = "grid";
    };
    // The options store into these members after this function has returned, so the callback
    // shares ownership to keep them alive until the run.
    auto args = std::make_shared<Args>();
    CLI::App* command = app.add_subcommand(
        "plot", "Draws the specimens of an LMK file (.lmk) or of QMX landmark data (other names) as an SVG picture");
    addFileArgs(command, args->files);
    command->add_option("--layout", args->layout,
                        "grid (default): each specimen small, in file order, with its number, its ID or image name "
                        "and its landmark numbers, one page at a time (3-D seen along z); overlay: all specimens "
                        "aligned (Procrustes) over each other, the consensus in black, specimens and landmarks that "
                        "check --outliers would name in colour (3-D on the consensus' principal plane)")
        ->check(CLI::IsMember({"grid", "overlay"}));
    command->add_option("--links", args->options.linksFile,
                        "Links file (as make-links writes it) whose links are drawn: on every specimen in the grid, "
                        "on the consensus and the far specimens in the overlay");
    command->add_option("--specimens", args->specimens,
                        "Comma-separated 1-based numbers of the specimens to draw (each once, in file order); the "
                        "overlay aligns only these");
    // The option itself is kept because its count tells a page that was given from the default;
    // the value alone could not, as --page 1 may be typed too.
    auto* page = command->add_option("--page", args->options.page, "Grid page to draw (default 1)")->check(OneOrMore());
    command->add_option("--per-page", args->options.perPage,
                        fmt::format("Specimens per grid page (default 100, at most {}): a large file is drawn one "
                                    "page at a time",
                                    kMaxPerPage))
        ->check(CLI::Range(1, kMaxPerPage));
    command->add_option("--overlay-specimens", args->options.overlay.drawnSpecimens,
                        "Most specimens without findings the overlay draws, evenly spread through the file (default "
                        "2000; every specimen is aligned and judged, and every one with a finding is drawn)")
        ->check(OneOrMore());
    // Not an operation: the reader's message is printed exactly as raised.
    context.onRun(command, [&context, args, page] {
        if (args->layout == "overlay" && page->count() > 0)
            throw UsageError("--page chooses a page of the grid: it cannot go with --layout overlay");
        // Works on a copy, so the values filled in by the parser stay as they were given.
        PlotOptions options = args->options;
        options.layout = args->layout == "overlay" ? PlotOptions::Layout::Overlay : PlotOptions::Layout::Grid;
        // Without the option the specimens of the plot options keep their default; an empty text
        // given for it sets an empty list instead.
        if (args->specimens)
            options.specimens = ParseLandmarkList(*args->specimens, "--specimens", "specimen");
        const RunContext run{context.console(), {}, NumberFormat::fromDecimal(context.global.decimal)};
        PlotSummary summary;
        try {
            summary = RunPlot(run, args->files.input, args->files.output, options);
        } catch (const MarlixError& e) {
            throw ExactMessageError(e);
        }
        // Quiet drops only the report: the plot has been run by now, and its errors have already
        // been thrown.
        if (context.global.quiet)
            return;
        for (const std::string& line : summary.leftOut)
            fmt::print(context.out, "{}: left out of the alignment: {}\n", args->files.input, line);
        const char* specimens = summary.drawn == 1 ? "specimen" : "specimens";
        // The page is named only when there is more than one, which also tells the user that the
        // picture does not hold everything.
        if (summary.pages > 1)
            fmt::print(context.out, "{}: {} {} drawn (page {} of {}) to {}\n", args->files.input, summary.drawn,
                       specimens, summary.page, summary.pages, args->files.output);
        else
            fmt::print(context.out, "{}: {} {} drawn to {}\n", args->files.input, summary.drawn, specimens,
                       args->files.output);
    });
}

}  // namespace marlix::cli
