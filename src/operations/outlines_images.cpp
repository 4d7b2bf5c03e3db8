// Delete outlines and curves, list image names, remove paths from image names.

#include "formats/lmk_file.h"
#include "formats/text_reader.h"
#include "formats/text_writer.h"
#include "model/lmkcomm.h"
#include "operations/batch_operations.h"
#include "operations/batch_support.h"
#include "model/file_names.h"

#include <fmt/format.h>


namespace marlix::ops {

void DeleteOutlines(const RunContext& run, const RunFiles& files)
{
    run.list("@H..... Delete all outlines from file .....");
    if (files.input == files.output)
        throw ElmkException("Input and output files are the same.");
    batch::CheckLmkExtensions(files);
    batch::RunScope scope(run, true);
    TextReader reader = batch::OpenInput(run, files);
    batch::RewriteLmkEach(run, files, reader, [](TSpecimen& specimen) {
        specimen.setOutlineList(nullptr);
        specimen.setCurves(nullptr);
    });
    batch::ListLmkWritten(run, files);
}

void ListImages(const RunContext& run, const RunFiles& files)
{
    run.list("@H..... List images in lmk file .....");
    if (files.input == files.output)
        throw ElmkException("Input and output files are the same.");
    batch::RunScope scope(run, false);
    const std::unique_ptr<TdataList> data = batch::LoadInputData(run, files);
    run.list("");
    run.list("Specimen Image name");
    TextWriter out(files.output);
    out.setPlatform(run.platform);
    int i = 0;
    for (const TSpecimen& specimen : data->all()) {
        ++i;
        const char* image = specimen.ImageFn().c_str();
        run.list(fmt::format("{:5d}    {}", i, image));
        out.writeLine(fmt::format("{},'{}'", i, image));
    }
    out.close();
}

void RemoveImagePaths(const RunContext& run, const RunFiles& files)
{
    run.list("@H..... Remove image paths .....");
    batch::RunScope scope(run, false);
    const std::unique_ptr<TdataList> data = batch::LoadInputData(run, files);
    run.list("");
    run.list("Specimen Image name");

    // Rewriting the input itself is safe: the writer replaces the file only
    // after a complete, checked write, so a failed write keeps the data.
    TextWriter out(files.output);
    out.setPlatform(run.platform);

    int i = 0;
    for (TSpecimen& specimen : data->all()) {
        ++i;
        const std::string old = specimen.ImageFn();
        specimen.setImageFn(ExtractFileName(old));
        run.list(fmt::format("{:5d}: {}\n    replaced by {}", i, old.c_str(), specimen.ImageFn().c_str()));
    }
    WriteLmkFile(out, *data, run.format);
    out.close();
}

}  // namespace marlix::ops
