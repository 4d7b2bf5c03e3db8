#include "operations/AddVariable.h"

#include "formats/lmk_file.h"
#include "formats/text_writer.h"
#include "model/lmkcnst.h"
#include "model/platform.h"
#include "model/specimen.h"
#include "model/text_helpers.h"
#include "model/file_names.h"
#include "model/file_paths.h"

namespace marlix::ops {

void RunAddVariable(const RunContext& run, const RunFiles& files, AddVariableOptions& options)
{
    options.name = std::string(TrimBlanks(options.name));
    options.value = std::string(TrimBlanks(options.value));
    if (options.name.empty())
        throw ElmkException("Variable field is blank.");
    if (options.value.empty())
        throw ElmkException("Value field is blank.");

    const std::string outputDirectory = ExtractFileDir(files.output);
    const std::string field = options.name + "=" + options.value;
    run.list("Adding variable to LMK file: " + files.input);
    run.list("From directory: " + files.inputDirectory);
    run.list("Field: " + field);

    const std::unique_ptr<TdataList> data = LoadLmkFile(PathFromName(files.input), run.format, run.platform);
    for (int i = 1; i <= data->Count(); ++i) {
        if (i % 20 == 19)
            run.platform.processEvents();
        TSpecimen& specimen = (*data)[i - 1];
        std::string variables(TrimBlanks(specimen.Variables()));
        if (!variables.empty())
            variables += run.format.listSeparator;
        variables += field;
        specimen.setVariables(std::move(variables));
    }

    TextWriter out(PathFromName(files.output));
    out.setPlatform(run.platform);
    WriteLmkFile(out, *data, run.format);
    out.close();

    run.list("LMK file written to: " + ExtractFileName(files.output));
    run.list("in directory: " + outputDirectory);
}

}  // namespace marlix::ops
