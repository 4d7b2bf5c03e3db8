/*
 * Runs operations on files in a test's temporary directory by two routes. BatchTest goes through
 * the dispatcher's steps on a MarlixState, while DirectRunTest hands a RunContext and RunFiles
 * straight to the operation's function. Both routes empty the fixture's recorder before the
 * operation starts, so a test reads the lines of its latest run.
 */
#include "support/operation_fixtures.h"

#include "operations/batch_operations.h"
#include "shell/dispatch.h"
#include "model/file_names.h"

#include <optional>

namespace marlix::test {

void SetNames(MarlixState& state, const std::string& input, const std::string& output)
{
    state.InputFileName = input;
    state.InputExtension = UpperExtension(input);
    state.InputDirectory = ExtractFileDir(input);
    state.OutputFileName = output;
    state.OutputExtension = UpperExtension(output);
    state.OutputDirectory = ExtractFileDir(output);
}

std::string Expected(const std::string& area, const std::string& name,
                     const std::map<std::string, std::string>& fill)
{
    std::string s = ReadBytes(DataDir(area) / name);
    // The keys are replaced one after another in map order, each over the text the earlier ones
    // left. A value that contains a later key is therefore expanded too: @OUT@ inside the value of
    // @DIR@ is replaced, but not the reverse.
    for (const auto& [key, value] : fill)
        s = ReplaceAll(s, key, value);
    return s;
}

std::string FileOperationTest::copyFixture(const std::string& unit, const std::string& name)
{
    const auto target = dir / name;
    // Without overwrite_existing a second copy of the same fixture in one test would throw.
    fs::copy_file(DataDir(unit) / name, target, fs::copy_options::overwrite_existing);
    return target.string();
}

std::string FileOperationTest::writeFile(const std::string& name, const std::string& bytes)
{
    WriteBytes(dir / name, bytes);
    return path(name);
}

std::string BatchTest::write(const std::string& name, const std::string& text) const
{
    WriteBytes(dir / name, text);
    return path(name);
}

void BatchTest::run(OpCode code, const std::string& input, const std::string& output, char decimal)
{
    state.setDecimalChar(decimal);
    SelectOperation(state, toInt(code));
    // A leading "/" marks a full name: "/x/a.lmk" stays as it is, "a.lmk" becomes a name in the
    // test directory.
    auto full = [this](const std::string& n) { return n.starts_with("/") ? n : path(n); };
    ChooseInput(state, [&](const FileDialogSettings&, const std::string&) { return std::optional(full(input)); });
    ChooseOutput(state, [&](const FileDialogSettings&, const std::string&) { return std::optional(full(output)); });
    // Cleared only after the files are chosen: on a second run in one test the sink of the first
    // is still bound during those steps.
    recorder.lines.clear();
    state.Listing = recorder.sink();
    Compute(state, {});
}

RunFiles RunFilesOf(const std::string& input, const std::string& output)
{
    // Filled by position, and the members are given as plain strings, so a swapped pair would
    // still compile.
    return {input, output, ExtractFileDir(input), ExtractFileDir(output), UpperExtension(input),
            UpperExtension(output)};
}

std::string DirectRunTest::write(const std::string& name, const std::string& text) const
{
    WriteBytes(dir / name, text);
    return path(name);
}

RunFiles DirectRunTest::files(const std::string& input, const std::string& output) const
{
    auto full = [this](const std::string& n) { return n.starts_with("/") ? n : path(n); };
    return RunFilesOf(full(input), full(output));
}

void DirectRunTest::run(void (*op)(const RunContext&, const RunFiles&), const std::string& input,
                        const std::string& output, char decimal)
{
    recorder.lines.clear();
    // The context is new for each run but points to the fixture's generator, so a second run in
    // one test continues its random sequence.
    op(context(decimal), files(input, output));
}

}  // namespace marlix::test
