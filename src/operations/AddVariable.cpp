/*
 * Appends one name=value field to the variables text of the specimens in an LMK file.
 * RunAddVariable checks the options, lists the run, then hands the reader and an edit for one
 * specimen to RewriteLmkEach; the closing lines are listed only if that returns without an error.
 */
#include "operations/AddVariable.h"

#include "formats/text_reader.h"
#include "model/lmkcnst.h"
#include "model/platform.h"
#include "model/specimen.h"
#include "model/text_helpers.h"
#include "model/file_names.h"
#include "operations/batch_support.h"

#include <utility>
#include "model/file_paths.h"

namespace marlix::ops {

void RunAddVariable(const RunContext& run, const RunFiles& files, AddVariableOptions& options)
{
    // Trimmed before the tests below, so a name or value of blanks only is refused too.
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

    // One specimen at a time: the input's open error is that of the reader,
    // as when the whole file was loaded first.
    TextReader reader(PathFromName(files.input));
    reader.setPlatform(run.platform);
    ops::batch::RewriteLmkEach(run, files, std::move(reader), [&](TSpecimen& specimen) {
        std::string variables(TrimBlanks(specimen.Variables()));
        // The separator goes only between fields. An existing field of the same name is not looked
        // for, so a second run adds it again.
        if (!variables.empty())
            variables += run.format.listSeparator;
        variables += field;
        specimen.setVariables(std::move(variables));
    });

    run.list("LMK file written to: " + ExtractFileName(files.output));
    run.list("in directory: " + outputDirectory);
}

}  // namespace marlix::ops
