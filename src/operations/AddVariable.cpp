#include "operations/AddVariable.h"

#include "formats/lmk_file.h"
#include "formats/text_writer.h"
#include "model/lmkcnst.h"
#include "model/platform.h"
#include "model/specimen.h"
#include "model/text_helpers.h"
#include "model/file_names.h"
#include "shell/marlix_globals.h"

namespace marlix::ops {

void AddVariable(MarlixState& state, AddVariableOptions& options)
{
    options.name = std::string(TrimBlanks(options.name));
    options.value = std::string(TrimBlanks(options.value));
    if (options.name.empty())
        throw ElmkException("Variable field is blank.");
    if (options.value.empty())
        throw ElmkException("Value field is blank.");

    state.OutputDirectory = ExtractFileDir(state.OutputFileName);
    const std::string field = options.name + "=" + options.value;
    state.Listing("Adding variable to LMK file: " + state.InputFileName);
    state.Listing("From directory: " + state.InputDirectory);
    state.Listing("Field: " + field);

    // Both lists are released however the run ends.
    struct Release {
        MarlixState& s;
        ~Release()
        {
            s.InputData.reset();
            s.OutputData.reset();
        }
    } release{state};

    state.InputData = LoadLmkFile(state.InputFileName, state.numberFormat());
    TdataList& data = *state.InputData;
    for (int i = 1; i <= data.Count(); ++i) {
        if (i % 20 == 19)
            ProcessEvents();
        TSpecimen& specimen = data[i - 1];
        std::string variables(TrimBlanks(specimen.Variables()));
        if (!variables.empty())
            variables += state.ListSeparator;
        variables += field;
        specimen.setVariables(std::move(variables));
    }

    TextWriter out(state.OutputFileName);
    WriteLmkFile(out, data, state.numberFormat());
    out.close();

    state.Listing("LMK file written to: " + ExtractFileName(state.OutputFileName));
    state.Listing("in directory: " + state.OutputDirectory);
}

}  // namespace marlix::ops
