/*
 * Registers operation 8 and turns its command line texts into conversion options. Simple flags are
 * bound directly to the shared options, while the label choice stays a text until the run. A rule
 * that depends on the input's kind is checked in the callback, just before RunConvertLmkFile.
 */
#include "commands/commands.h"

#include "formats/file_kind.h"
#include "operations/ConvertLmkFileu.h"

namespace marlix::cli {

void addConvertCommand(CLI::App& app, CommandContext& context)
{
    auto options = std::make_shared<ops::ConvertLmkFileOptions>();
    auto labels = std::make_shared<std::string>("image");
    CLI::App* command = addOperationCommand(
        app, context, 8,
        "Convert lmk/qmx coordinates file: LMK or QMX input written as LMK, QMX, MATLAB (.m) or CSV, "
        "chosen by the output's extension",
        [options, labels](MarlixState& state) {
            // The text is translated only now because it holds the default until parsing is over.
            options->labelsFromID = *labels == "id";
            // The dialog offers the "QMX files" options for QMX input only.
            if (FileKindOf(state.InputExtension) == FileKind::Lmk && options->separateMatrices)
                throw UsageError("marlix-cli: --separate-matrices needs QMX input");
            ops::RunConvertLmkFile(state.context(), state.files(), *options);
        });
    command->add_flag("--use-scale", options->useScale,
                      "Multiply coordinates by each specimen's scale factor (QMX, MATLAB and CSV output)");
    // IsMember rejects other words during parsing, so the comparison with "id" in the callback
    // leaves "image" as the sole alternative.
    command->add_option("--labels", *labels, "QMX and CSV row labels: image (image names, default) or id")
        ->check(CLI::IsMember({"image", "id"}));
    CLI::Option* separate = command->add_flag("--separate-matrices", options->separateMatrices,
                                              "QMX output of QMX input: one matrix per specimen (with --dim-header, DIM= only "
                                              "when there is one specimen, so readers that take one matrix a file "
                                              "refuse a file of several)");
    // CLI11 refuses this flag at parse time unless --separate-matrices is given too.
    command->add_flag("--one-per-line", options->onePerLine, "With --separate-matrices: one landmark per line")
        ->needs(separate);
}

}  // namespace marlix::cli
