/*
 * Declares the repair subcommand, which hands an input and an output name to RepairLmkFile and
 * reports what it finds. The replacement for missing coordinates is checked before any file work
 * starts. Notes are printed as the callback receives them, the totals follow once the repair
 * returns, and a run with errors then ends in a failure that comes after all its explanations.
 */
#include "commands/commands.h"

#include "model/file_paths.h"
#include "formats/lmk_repair.h"
#include "formats/params.h"

#include <fmt/core.h>

#include <memory>
#include <string>

namespace marlix::cli {

void addRepairCommand(CLI::App& app, CommandContext& context)
{
    struct Args {
        std::string input;
        std::string output;
        std::string missing;
    };
    auto args = std::make_shared<Args>();
    CLI::App* command = app.add_subcommand(
        "repair", "Copies an LMK file, fixing what other programs write; changes only what it lists, line by line");
    command->add_option("INPUT", args->input, "LMK file to read (never changed)")->required();
    command->add_option("OUTPUT", args->output,
                        "LMK file to write, another file than INPUT (nothing is written on an error)")
        ->required();
    command->add_option("--missing", args->missing,
                        "Number written for a missing coordinate (NA, nan, an empty field); without it they are errors");
    context.onRun(command, [&context, args, command] {
        const NumberFormat format = NumberFormat::fromDecimal(context.global.decimal);
        RepairOptions options;
        // Counts the option rather than testing its text, so an empty value that was given is
        // still checked as a number.
        if (command->count("--missing") > 0) {
            options.missing = args->missing;
            try {
                // Called only for its check: the result is dropped and the text is passed on as
                // typed. The global decimal character applies, so it decides whether "-9.5" or
                // "-9,5" is accepted.
                ParseReal(args->missing, format);
            } catch (const MarlixError&) {
                throw ExactMessageError(fmt::format("--missing needs a number (such as -999), not '{}'", args->missing));
            }
        }
        RepairResult result;
        try {
            result = RepairLmkFile(PathFromName(args->input), PathFromName(args->output), format, options, [&](const RepairNote& note) {
                const char* kind = note.error ? "error" : "fixed";
                // A note without a positive line number belongs to no single line, so the number
                // is left out of its prefix.
                if (note.line > 0)
                    fmt::print(context.out, "{}:{}: {}: {}\n", args->input, note.line, kind, note.text);
                else
                    fmt::print(context.out, "{}: {}: {}\n", args->input, kind, note.text);
            });
        } catch (const MarlixError& e) {
            throw ExactMessageError(e);
        }
        fmt::print(context.out, "specimens: {}, fixes: {}, errors: {}\n", result.specimens, result.fixes,
                   result.errors);
        if (result.errors > 0) {
            // The hint makes sense only if missing coordinates were counted and no replacement was
            // given.
            if (result.missing > 0 && !options.missing)
                fmt::print(context.out, "--missing VALUE writes VALUE for each missing coordinate\n");
            fmt::print(context.out, "{} was not written\n", args->output);
            // Must stay last: the totals, the hint and the notice above are the user's explanation
            // of the failure.
            throw QuietFailure();
        }
    });
}

}  // namespace marlix::cli
