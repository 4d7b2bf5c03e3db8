/*
 * Registers operation 16, which writes chosen specimens in a chosen order. The --keep text is
 * parsed and checked against --keep-file as soon as the command line is read, before any input is
 * opened. At run time one shared step applies both choices, either to an index of an LMK file or
 * to specimens loaded in memory, and the matching CreateDeleteSpecimens overload writes the
 * output.
 */
#include "commands/commands.h"

#include "formats/file_kind.h"
#include "formats/landmark_file.h"
#include "formats/params.h"
#include "model/file_paths.h"
#include "model/lmkcomm.h"
#include "model/specimen.h"
#include "operations/deleteSpecimens.h"
#include "operations/specimen_index.h"
#include "shell/marlix_globals.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace marlix::cli {
namespace {

// "2,5,1" -> {2, 5, 1}; an empty text keeps no specimen.
std::vector<int> ParseKeepList(const std::string& text)
{
    std::vector<int> numbers;
    // A blank text must return before the loop, which would otherwise treat it as a list with one
    // empty item.
    if (text.find_first_not_of(' ') == std::string::npos)
        return numbers;
    std::size_t start = 0;
    // Each pass takes one item. For "2, 5" the first comma is at 1, giving "2" and a new start of
    // 2; the second search finds no comma, so " 5" is taken, trimmed to "5", and the list is
    // returned.
    while (true) {
        const std::size_t comma = text.find(',', start);
        std::string item = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        const auto first = item.find_first_not_of(' ');
        const auto last = item.find_last_not_of(' ');
        // An item of blanks only, as in "2, ,5", becomes an empty string; substr must not be
        // called with npos as its start.
        item = first == std::string::npos ? std::string() : item.substr(first, last - first + 1);
        const auto value = ParseInteger<int>(item);
        if (!value)
            throw CLI::ValidationError("--keep", "'" + item + "' is not a specimen number");
        numbers.push_back(*value);
        if (comma == std::string::npos)
            return numbers;
        // After a trailing comma this equals the text's length, which substr accepts, so one last
        // empty item is still examined.
        start = comma + 1;
    }
}

}  // namespace

void addDeleteSpecimensCommand(CLI::App& app, CommandContext& context)
{
    struct Choice {
        std::optional<std::string> keep;
        // No value means the default choice is left alone, while an empty vector asks for no
        // specimen at all.
        std::optional<std::vector<int>> keepNumbers;
        std::string keepFile;
    };
    auto choice = std::make_shared<Choice>();
    CLI::App* command = addOperationCommand(
        app, context, 16,
        "Delete/reorder specimens: writes the kept specimens in the chosen order, in the form Marlix writes "
        "(OUTPUT .lmk, otherwise QMX)",
        [choice](MarlixState& state) {
            const auto& keep = choice->keepNumbers;
            const RunContext run = state.context();
            const RunFiles files = state.files();
            // Shared by both paths below. The keep list comes first because it replaces the
            // options whole; keep flags applied earlier would be lost. n is the number of input
            // specimens, known only once the input is open.
            const auto choose = [&](ops::DeleteSpecimensOptions& options, int n) {
                if (keep)
                    options = ops::RowsFromKeepList(n, *keep);
                if (!choice->keepFile.empty())
                    ops::ApplyKeepFlags(options, ops::ReadKeepDeleteFile(run, SideFileName(choice->keepFile), n));
            };
            // LMK to LMK reads the kept specimens again instead of holding them all.
            if (IsLmkFileName(PathFromName(files.input)) && FileKindOf(files.output) == FileKind::Lmk) {
                ops::DeleteSpecimensOptions options;
                // The options are handed over here and only then changed by choose, which needs
                // the size of this index.
                const auto index = ops::IndexDeleteSpecimens(run, files, options);
                choose(options, static_cast<int>(index->size()));
                ops::CreateDeleteSpecimens(run, files, *index, options);
                // Leaves before the general path, which would load the input and write the output
                // a second time.
                return;
            }
            auto [data, options] = ops::OpenDeleteSpecimens(run, files);
            choose(options, data->Count());
            ops::CreateDeleteSpecimens(run, files, *data, options);
        });
    command->add_option("--keep", choice->keep,
                        "Comma-separated 1-based input numbers of the specimens to keep, in their new order "
                        "(default: all, in order; an empty LIST keeps none)");
    command->add_option("--keep-file", choice->keepFile,
                        "Keep/delete file: a one-column QMX matrix with a row per specimen, 1 meaning keep "
                        "(cannot follow a reordering --keep)");
    // Both options are known here, before anything runs.
    command->parse_complete_callback([choice] {
        // Drops any numbers from an earlier parse, so the early return leaves no stale list.
        choice->keepNumbers.reset();
        if (!choice->keep)
            return;
        choice->keepNumbers = ParseKeepList(*choice->keep);
        // Refused at parse time, so a list such as 3,1 together with a keep file stops the command
        // before its callback runs.
        if (!choice->keepFile.empty() && ops::IsReordered(*choice->keepNumbers))
            throw CLI::ValidationError("--keep-file", "Cannot load file after list reordered.");
    });
}

}  // namespace marlix::cli
