#include "command_context.h"

#include "shell/listing.h"

#include <array>
#include <filesystem>

namespace marlix::cli {
namespace {

constexpr std::array<std::string_view, OperationCount> CommandNames{
    "scramble",         "restore-order",       "build-lmk",           "add-variable",  "variable-matrix",
    "append",           "delete-landmarks",    "delete-outlines",     "convert",       "split-qmx",
    "make-links",       "make-sliders",        "unbend",              "outline-to-landmarks",
    "curves-to-landmarks", "make-pairs",       "delete-specimens",    "area",          "list-images",
    "split-lmk",        "remove-image-paths",
};

/// The name a file dialog would return: absolute, without "." and "..". A
/// directory keeps a trailing separator, as a name picked inside it would.
std::string dialogName(const std::string& given)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    std::string name = fs::absolute(fs::path(given), ec).lexically_normal().string();
    if (ec)
        name = given;
    if (fs::is_directory(fs::path(name), ec) && !name.empty() && name.back() != '/')
        name += '/';
    return name;
}

}  // namespace

std::string_view CommandName(int code)
{
    return CommandNames.at(static_cast<std::size_t>(code));
}

void CommandContext::onRun(CLI::App* command, std::function<void()> action)
{
    command->callback([this, action = std::move(action)] { pending_ = action; });
}

AddProc CommandContext::listing() const
{
    if (global.quiet)
        return NullListing();
    return global.rawListing ? RawListing(out) : ConsoleListing(out);
}

void CommandContext::runOperation(int code, const FileArgs& files, const DialogHook& dialogHook,
                                  const std::function<void(MarlixState&)>& prepare)
{
    MarlixState state;
    state.Listing = listing();
    state.setDecimalChar(global.decimal);
    state.DimHeader = global.dimHeader;
    SelectOperation(state, code);
    const std::string input = dialogName(files.input);
    const std::string output = dialogName(files.output);
    ChooseInput(state, [&](const FileDialogSettings&, const std::string&) { return std::optional(input); });
    ChooseOutput(state, [&](const FileDialogSettings&, const std::string&) { return std::optional(output); });
    if (prepare)
        prepare(state);
    Compute(state, dialogHook);
}

void addFileArgs(CLI::App* command, FileArgs& files)
{
    command->add_option("INPUT", files.input, "Input file")->required();
    command->add_option("OUTPUT", files.output, "Output file")->required();
}

CLI::App* addOperationCommand(CLI::App& app, CommandContext& context, int code, std::string description,
                              DialogHook dialogHook)
{
    auto files = std::make_shared<FileArgs>();
    CLI::App* command = app.add_subcommand(std::string(CommandName(code)), std::move(description));
    addFileArgs(command, *files);
    context.onRun(command, [&context, code, files, hook = std::move(dialogHook)] {
        context.runOperation(code, *files, hook);
    });
    return command;
}

CLI::App* addPendingCommand(CLI::App& app, CommandContext& context, int code, std::string description)
{
    const std::string name(CommandName(code));
    CLI::App* command = app.add_subcommand(name, description + " (not available yet)");
    command->allow_extras();
    context.onRun(command, [name] { throw UsageError("marlix-cli: " + name + " is not available yet"); });
    return command;
}

}  // namespace marlix::cli
