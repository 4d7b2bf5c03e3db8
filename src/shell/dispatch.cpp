/*
 * Takes one operation from its selection to its end, keeping the results in the MarlixState passed
 * in. The order of calls matters: SelectOperation sets the code that later steps look up,
 * ChooseInput leaves the directory and extension that ChooseOutput starts from, and Compute checks
 * the choices before it runs a batch runner or the dialog hook. Each step fetches its table row by
 * OptCode, so a step made before the first selection ends in RangeError.
 */
#include "shell/dispatch.h"

#include "model/platform.h"
#include "model/text_helpers.h"
#include "model/file_names.h"
#include "shell/settings.h"
#include "model/file_paths.h"

namespace marlix {

MainWindowTexts SelectOperation(MarlixState& state, int code)
{
    // Looked up before the first assignment, so a code out of range leaves the state untouched.
    const TOperationInfo& info = OperationInfo(code);
    state.OptCode = code;
    state.InputFileName.clear();
    state.OutputFileName.clear();
    state.CurrentDirectory.clear();
    MainWindowTexts texts;
    texts.caption = state.BaseCaption + std::string(info.captionSuffix);
    texts.computeCaption = info.buttonCaption;
    texts.inputLabel = info.inputIsDirectory ? "Directory= ?" : "File= ?";
    texts.inputBox = info.inputIsDirectory ? "Input directory" : "Input file";
    texts.outputLabel = info.outputIsDirectory ? "Directory" : "File= ?";
    texts.outputBox = info.outputIsDirectory ? "Output directory" : "Output file";
    return texts;
}

FileStepResult ChooseInput(MarlixState& state, const FileDialogFn& dialog)
{
    const TOperationInfo& info = OperationInfo(state.OptCode);
    FileStepResult result;
    if (state.IniFile)
        state.CurrentDirectory = state.IniFile->ReadString("Files", "Directory", state.CurrentDirectory);
    state.CurrentDirectory = StripTrailingBackslash(state.CurrentDirectory);
    state.Listing("@H..... Load input file .....");
    if (const auto picked = dialog(InputDialogSettings(state.OptCode), state.CurrentDirectory)) {
        state.InputFileName = *picked;
        state.CurrentDirectory = ExtractFilePath(*picked);
        if (state.IniFile)
            state.IniFile->WriteString("Files", "Directory", state.CurrentDirectory);
        result.chosen = true;
        result.label = info.inputIsDirectory ? state.CurrentDirectory : state.InputFileName;
        state.InputExtension = UpperExtension(state.InputFileName);
        state.Listing("Input file: " + state.InputFileName);
    }
    state.InputDirectory = StripTrailingBackslash(state.CurrentDirectory);
    // Stays off even if an output name is already set; only ChooseOutput can enable Compute.
    result.computeEnabled = false;
    return result;
}

FileStepResult ChooseOutput(MarlixState& state, const FileDialogFn& dialog)
{
    // The row itself is not needed; the call throws for a bad code before the heading is listed.
    OperationInfo(state.OptCode);
    FileStepResult result;
    state.Listing("@H..... Specify output file .....");
    state.CurrentDirectory = StripTrailingBackslash(state.InputDirectory);
    if (const auto picked = dialog(OutputDialogSettings(state.OptCode, state.InputExtension),
                                   state.CurrentDirectory)) {
        state.OutputFileName = *picked;
        state.CurrentDirectory = ExtractFileDir(*picked);
        if (state.IniFile)
            state.IniFile->WriteString("Files", "Directory", state.CurrentDirectory);
        result.chosen = true;
        result.label = state.OutputFileName;
        state.OutputExtension = UpperExtension(state.OutputFileName);
        state.Listing("Output file: " + state.OutputFileName);
    }
    state.OutputDirectory = StripTrailingBackslash(state.CurrentDirectory);
    // Judged by the stored names, not by this dialog, so a cancel after an earlier choice still
    // enables Compute.
    result.computeEnabled = !state.InputFileName.empty() && !state.OutputFileName.empty();
    return result;
}

void CheckOperation(const MarlixState& state)
{
    const TOperationInfo& info = OperationInfo(state.OptCode);
    if (!info.requiredInputExtension.empty() && state.InputExtension != info.requiredInputExtension)
        throw ElmkException(std::string(info.wrongInputMessage));
    // An empty message means the row permits equal names, as "Remove path from image names" does.
    if (!info.sameNamesMessage.empty() && SameFile(state.InputFileName, state.OutputFileName))
        throw ElmkException(std::string(info.sameNamesMessage));
}

void Compute(MarlixState& state, const DialogHook& dialogHook)
{
    const TOperationInfo& info = OperationInfo(state.OptCode);
    // Must come before the checks and the events: a throw below unwinds it, which clears Running
    // and drops the outputs.
    OperationRun running(state);
    state.OperationName = std::string(info.listItem);
    state.Listing("Operation = " + state.OperationName);
    // Running is already set, so an event that starts another Compute is refused.
    state.platform().processEvents();
    CheckOperation(state);
    if (info.runner) {
        info.runner(state.context(), state.files());
    } else {
        if (!dialogHook)
            throw ElmkException("Operation not available: " + state.OperationName);
        dialogHook(state);
    }
    // Reached only when nothing threw; a commit that fails also leaves out the closing line.
    running.commit();
    state.Listing("-----------------");
}

std::string ErrorBoxText(std::string_view message)
{
    std::string text(message);
    // Compared as unsigned, so a byte above 127 counts as a letter even where char is signed. "No
    // file" gains a stop; "Stop!" does not, as '!' is 33 and '.' is 46.
    if (!text.empty() && static_cast<unsigned char>(text.back()) > static_cast<unsigned char>('.'))
        text += '.';
    return text;
}

}  // namespace marlix
