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

#include <filesystem>
#include <random>

namespace marlix::ops {

void DeleteOutlines(const RunContext& run, const RunFiles& files)
{
    run.list("@H..... Delete all outlines from file .....");
    if (files.input == files.output)
        throw ElmkException("Input and output files are the same.");
    batch::CheckLmkExtensions(files);
    batch::RunScope scope(run, true);
    std::unique_ptr<TdataList> data = batch::LoadInputData(run, files);
    for (TSpecimen& specimen : data->all()) {
        specimen.setOutlineList(nullptr);
        specimen.setCurves(nullptr);
    }
    batch::WriteLmkOutput(run, files, *data);
    data.reset();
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
    TextWriter out(PathFromName(files.output));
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

namespace {

namespace fs = std::filesystem;

bool sameFile(const std::string& a, const std::string& b)
{
    if (a == b)
        return true;
    std::error_code ec;
    return fs::equivalent(PathFromName(a), PathFromName(b), ec) && !ec;
}

/// A name for a new file beside `target`, not yet taken.
fs::path temporaryBeside(const fs::path& target, std::mt19937_64& random)
{
    for (int attempt = 0;; ++attempt) {
        fs::path candidate = target;
        candidate += fmt::format(".{:08x}.tmp", static_cast<unsigned long long>(random() & 0xffffffffu));
        std::error_code ec;
        if (!fs::exists(candidate, ec) || attempt > 100)
            return candidate;
    }
}

/// Removes the temporary file unless it was renamed over the target.
class TemporaryFile {
public:
    explicit TemporaryFile(fs::path path) : path_(std::move(path)) {}
    ~TemporaryFile()
    {
        if (!path_.empty()) {
            std::error_code ec;
            fs::remove(path_, ec);
        }
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    const fs::path& path() const { return path_; }
    void release() { path_.clear(); }

private:
    fs::path path_;
};

}  // namespace

void RemoveImagePaths(const RunContext& run, const RunFiles& files)
{
    run.list("@H..... Remove image paths .....");
    batch::RunScope scope(run, false);
    const std::unique_ptr<TdataList> data = batch::LoadInputData(run, files);
    run.list("");
    run.list("Specimen Image name");

    // Rewriting the input itself goes through a temporary file that replaces
    // it only after a complete, checked write: a failed write keeps the data.
    const bool inPlace = sameFile(files.input, files.output);
    std::optional<TemporaryFile> temporary;
    if (inPlace) {
        // Only a name not yet taken is needed; without the run's generator any seed does.
        std::mt19937_64 own{std::random_device{}()};
        temporary.emplace(temporaryBeside(PathFromName(files.output), run.random ? *run.random : own));
    }
    TextWriter out(inPlace ? temporary->path() : PathFromName(files.output));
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
    if (inPlace) {
        std::error_code ec;
        const auto permissions = fs::status(PathFromName(files.output), ec).permissions();
        if (!ec)
            fs::permissions(temporary->path(), permissions, ec);
        fs::rename(temporary->path(), PathFromName(files.output), ec);
        if (ec)
            throw FileError("Cannot replace " + files.output + ": " + ec.message());
        temporary->release();
    }
}

}  // namespace marlix::ops
