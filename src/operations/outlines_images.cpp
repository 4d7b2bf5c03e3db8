// Delete outlines and curves, list image names, remove paths from image names.

#include "formats/lmk_file.h"
#include "formats/text_reader.h"
#include "formats/text_writer.h"
#include "model/lmkcomm.h"
#include "operations/batch_operations.h"
#include "operations/batch_support.h"
#include "model/file_names.h"

#include <fmt/format.h>

#include <filesystem>
#include <random>

namespace marlix {

void DeleteOutlines(MarlixState& state)
{
    state.Listing("@H..... Delete all outlines from file .....");
    if (state.InputFileName == state.OutputFileName)
        throw ElmkException("Input and output files are the same.");
    batch::CheckLmkExtensions(state);
    batch::RunScope scope(state, true);
    batch::LoadInputData(state);
    for (TSpecimen& specimen : state.InputData->all()) {
        specimen.setOutlineList(nullptr);
        specimen.setCurves(nullptr);
    }
    batch::WriteLmkOutput(state, *state.InputData);
    state.InputData.reset();
    batch::ListLmkWritten(state);
}

void ListImages(MarlixState& state)
{
    state.OutputData.reset();
    state.Listing("@H..... List images in lmk file .....");
    if (state.InputFileName == state.OutputFileName)
        throw ElmkException("Input and output files are the same.");
    batch::RunScope scope(state, false);
    batch::LoadInputData(state);
    state.Listing("");
    state.Listing("Specimen Image name");
    TextWriter out(state.OutputFileName);
    int i = 0;
    for (const TSpecimen& specimen : state.InputData->all()) {
        ++i;
        const char* image = specimen.ImageFn().c_str();
        state.Listing(fmt::format("{:5d}    {}", i, image));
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
    return fs::equivalent(fs::path(a), fs::path(b), ec) && !ec;
}

/// A name for a new file beside `target`, not yet taken.
fs::path temporaryBeside(const fs::path& target, MarlixState& state)
{
    for (int attempt = 0;; ++attempt) {
        fs::path candidate = target;
        candidate += fmt::format(".{:08x}.tmp", static_cast<unsigned long long>(state.Random() & 0xffffffffu));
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

void RemoveImagePaths(MarlixState& state)
{
    state.OutputData.reset();
    state.Listing("@H..... Remove image paths .....");
    batch::RunScope scope(state, false);
    batch::LoadInputData(state);
    state.Listing("");
    state.Listing("Specimen Image name");

    // Rewriting the input itself goes through a temporary file that replaces
    // it only after a complete, checked write: a failed write keeps the data.
    const bool inPlace = sameFile(state.InputFileName, state.OutputFileName);
    std::optional<TemporaryFile> temporary;
    if (inPlace)
        temporary.emplace(temporaryBeside(fs::path(state.OutputFileName), state));
    TextWriter out(inPlace ? temporary->path() : fs::path(state.OutputFileName));

    int i = 0;
    for (TSpecimen& specimen : state.InputData->all()) {
        ++i;
        const std::string old = specimen.ImageFn();
        specimen.setImageFn(ExtractFileName(old));
        state.Listing(fmt::format("{:5d}: {}\n    replaced by {}", i, old.c_str(), specimen.ImageFn().c_str()));
    }
    WriteLmkFile(out, *state.InputData, state.numberFormat());
    out.close();
    if (inPlace) {
        std::error_code ec;
        const auto permissions = fs::status(fs::path(state.OutputFileName), ec).permissions();
        if (!ec)
            fs::permissions(temporary->path(), permissions, ec);
        fs::rename(temporary->path(), fs::path(state.OutputFileName), ec);
        if (ec)
            throw FileError("Cannot replace " + state.OutputFileName + ": " + ec.message());
        temporary->release();
    }
}

}  // namespace marlix
