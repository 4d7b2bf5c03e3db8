// Delete outlines and curves, list image names, remove paths from image names.

#include "formats/lmk_file.h"
#include "formats/text_reader.h"
#include "formats/text_writer.h"
#include "model/lmkcomm.h"
#include "operations/batch_operations.h"
#include "operations/batch_support.h"
#include "model/file_names.h"
#include "model/file_paths.h"

#include <fmt/format.h>

#include <optional>
#include <utility>

namespace marlix::ops {

void DeleteOutlines(const RunContext& run, const RunFiles& files)
{
    run.list("@H..... Delete all outlines from file .....");
    if (SameFile(files.input, files.output))
        throw ElmkException("Input and output files are the same.");
    batch::CheckLmkExtensions(files);
    batch::RunScope scope(run, true);
    TextReader reader = batch::OpenInput(run, files);
    batch::RewriteLmkEach(run, files, std::move(reader), [](TSpecimen& specimen) {
        specimen.setOutlineList(nullptr);
        specimen.setCurves(nullptr);
    });
    batch::ListLmkWritten(run, files);
}

namespace {

// The listing's heading of the specimen lines, given before the first
// specimen's line (at the end for a file without specimens): an input
// refused before its first specimen lists no more than it did when the
// whole file was read first.
class SpecimenHeading {
public:
    explicit SpecimenHeading(const RunContext& run) : run_(run) {}
    void operator()()
    {
        if (done_)
            return;
        done_ = true;
        run_.list("");
        run_.list("Specimen Image name");
    }

private:
    const RunContext& run_;
    bool done_ = false;
};

}  // namespace

void ListImages(const RunContext& run, const RunFiles& files)
{
    run.list("@H..... List images in lmk file .....");
    if (SameFile(files.input, files.output))
        throw ElmkException("Input and output files are the same.");
    batch::RunScope scope(run, false);
    TextReader reader = batch::OpenInput(run, files);
    SpecimenHeading heading(run);
    std::optional<TextWriter> out;
    auto start = [&] {
        heading();
        out.emplace(PathFromName(files.output));
        out->setPlatform(run.platform);
    };
    int i = 0;
    batch::ReadEachSpecimen(run, files, reader, [&](std::unique_ptr<TSpecimen> specimen) {
        if (!out)
            start();
        ++i;
        const char* image = specimen->ImageFn().c_str();
        run.list(fmt::format("{:5d}    {}", i, image));
        out->writeLine(fmt::format("{},'{}'", i, image));
    });
    if (!out)
        start();
    out->close();
}

void RemoveImagePaths(const RunContext& run, const RunFiles& files)
{
    run.list("@H..... Remove image paths .....");
    batch::RunScope scope(run, false);
    TextReader reader = batch::OpenInput(run, files);
    SpecimenHeading heading(run);
    // Rewriting the input itself is safe: the writer replaces the file only
    // after a complete, checked write, so a failed write keeps the data.
    int i = 0;
    batch::RewriteLmkEach(run, files, std::move(reader), [&](TSpecimen& specimen) {
        heading();
        ++i;
        const std::string old = specimen.ImageFn();
        specimen.setImageFn(ExtractFileName(old));
        run.list(fmt::format("{:5d}: {}\n    replaced by {}", i, old.c_str(), specimen.ImageFn().c_str()));
    });
    heading();
}

}  // namespace marlix::ops
