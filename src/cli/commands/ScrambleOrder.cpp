/*
 * Registers scramble, which runs operation 0 with an empty run callback and a second callback that
 * sets the random generator's seed.
 */
#include "commands/commands.h"

#include <cstdint>

namespace marlix::cli {

void addScrambleCommand(CLI::App& app, CommandContext& context)
{
    auto files = std::make_shared<FileArgs>();
    auto seed = std::make_shared<std::uint64_t>(0);
    CLI::App* command = app.add_subcommand(
        "scramble", "Randomly order specimens: writes the specimens of an LMK file in a random order, "
                    "each with OrigNum=<old position> added to its variables");
    addFileArgs(command, *files);
    CLI::Option* seedOption =
        command->add_option("--seed", *seed, "Seed of the random order, for a reproducible run (default: the clock)");
    context.onRun(command, [&context, files, seed, seedOption] {
        // Counting the option's uses tells an explicit --seed 0 from the default 0, which must
        // leave the generator as it is.
        const bool seeded = seedOption->count() > 0;
        context.runOperation(0, *files, {}, [&](MarlixState& state) {
            if (seeded)
                state.Random.seed(*seed);
        });
    });
}

}  // namespace marlix::cli
