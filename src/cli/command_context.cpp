/*
 * Carries out an operation command the way the main window would, with command line values in
 * place of the dialogs. A command's callback only stores its action; when run calls it,
 * runOperation fills a new MarlixState from the global options, passes the file names through the
 * input and output steps and calls Compute.
 */
#include "command_context.h"

#include "operations/landmarkInput.h"
#include "shell/listing.h"
#include "model/file_paths.h"

#include <array>
#include <filesystem>

namespace marlix::cli {

std::string DialogName(const std::string& given)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    // Works on the text of the path, so the file need not exist: "../a.lmk" given in /work/x
    // becomes /work/a.lmk. On an error the given name is kept.
    const fs::path full = fs::absolute(PathFromName(given), ec).lexically_normal();
    std::string name = ec ? given : NameFromPath(full);
    if (fs::is_directory(PathFromName(name), ec) && !name.empty() && name.back() != fs::path::preferred_separator)
        name += static_cast<char>(fs::path::preferred_separator);
    return name;
}

std::string SideFileName(const std::string& given)
{
    return given.empty() ? given : DialogName(given);
}

std::string_view CommandName(int code)
{
    return OperationInfo(code).commandName;
}

void CommandContext::onRun(CLI::App* command, std::function<void()> action)
{
    // Captures this, so the context must stay in place while the command can still be parsed.
    command->callback([this, action = std::move(action)] { pending_ = action; });
}

AddProc CommandContext::listing() const
{
    // Quiet is tested first and so wins over the raw listing.
    if (global.quiet)
        return NullListing();
    AddProc sink = global.rawListing ? RawListing(out) : ConsoleListing(out);
    if (!beforeListing)
        return sink;
    // The hook is copied here, so one set later has no effect on this receiver.
    return [sink = std::move(sink), before = beforeListing](std::string_view line) {
        before();
        sink(line);
    };
}

void CommandContext::runOperation(int code, const FileArgs& files, const DialogHook& dialogHook,
                                  const std::function<void(MarlixState&)>& prepare)
{
    MarlixState state;
    state.Listing = listing();
    state.UserInterface = &console();
    state.setDecimalChar(global.decimal);
    state.DimHeader = global.dimHeader;
    state.FullPrecision = global.fullPrecision;
    SelectOperation(state, code);
    const std::string input = DialogName(files.input);
    const std::string output = DialogName(files.output);
    ChooseInput(state, [&](const FileDialogSettings&, const std::string&) { return std::optional(input); });
    ChooseOutput(state, [&](const FileDialogSettings&, const std::string&) { return std::optional(output); });
    // Runs after both file steps and just before Compute, so it sees the chosen names and its
    // changes to the state are not overwritten by them.
    if (prepare)
        prepare(state);
    Compute(state, dialogHook);
}

void RequireExistingInput(const MarlixState& state)
{
    std::error_code ec;
    // exists also answers false when the lookup itself fails, so that case goes to CheckCanOpen
    // too.
    if (!std::filesystem::exists(PathFromName(state.InputFileName), ec))
        ops::CheckCanOpen(state.InputFileName);
}

void addFileArgs(CLI::App* command, FileArgs& files)
{
    command->add_option("INPUT", files.input, "Input file")->required();
    command->add_option("OUTPUT", files.output, "Output file")->required();
}

CLI::App* addOperationCommand(CLI::App& app, CommandContext& context, int code, std::string description,
                              DialogHook dialogHook)
{
    // CLI11 keeps references to these strings and the action runs after this function has
    // returned; the shared pointer in the action keeps them alive.
    auto files = std::make_shared<FileArgs>();
    CLI::App* command = app.add_subcommand(std::string(CommandName(code)), std::move(description));
    addFileArgs(command, *files);
    context.onRun(command, [&context, code, files, hook = std::move(dialogHook)] {
        context.runOperation(code, *files, hook);
    });
    return command;
}

}  // namespace marlix::cli
