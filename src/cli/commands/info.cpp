#include "commands/commands.h"

#include "formats/landmark_file.h"
#include "formats/lmk_file.h"
#include "formats/text_reader.h"
#include "model/lmkcomm.h"
#include "model/text_helpers.h"
#include "model/file_paths.h"

#include <fmt/core.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <unordered_set>

namespace marlix::cli {
namespace {

/// The counts of the summary, gathered one specimen at a time.
class Summary {
public:
    Summary(bool isLmk, NumberFormat format) : isLmk_(isLmk), format_(format) {}

    void add(const TSpecimen& s)
    {
        const int i = n_++;
        minLM_ = std::min(minLM_, s.nLM());
        maxLM_ = std::max(maxLM_, s.nLM());
        (s.nDims() == 3 ? has3D_ : has2D_) = true;
        curves_ += s.nCurves() > 0;
        outlines_ += s.OutlineList() && s.OutlineList()->Count() > 0;
        images_ += !s.ImageFn().empty();
        // The readers name a specimen without an ID after its position; in the
        // later part of an LMK file read in two, the position in that part.
        ids_ += isLmk_ ? !HasNumberedID(s, static_cast<std::size_t>(i)) : s.ID() != "Spec" + std::to_string(i + 1);
        comments_ += !s.comment().empty();
        scales_ += s.scale() != 0;
        if (!s.Variables().empty()) {
            ++variables_;
            SplitFields(s.Variables(), format_.listSeparator, fields_);
            for (const std::string& field : fields_) {
                if (!SplitAtChar(field, '=', key_, value_))
                    continue;
                if (upperNames_.insert(ToUpperAscii(key_)).second)
                    names_.push_back(key_);
            }
        }
    }

    /// Adds the counts of `later`, made of the specimens after this one's.
    void append(const Summary& later)
    {
        n_ += later.n_;
        minLM_ = std::min(minLM_, later.minLM_);
        maxLM_ = std::max(maxLM_, later.maxLM_);
        has2D_ = has2D_ || later.has2D_;
        has3D_ = has3D_ || later.has3D_;
        curves_ += later.curves_;
        outlines_ += later.outlines_;
        images_ += later.images_;
        ids_ += later.ids_;
        comments_ += later.comments_;
        variables_ += later.variables_;
        scales_ += later.scales_;
        for (const std::string& name : later.names_)
            if (upperNames_.insert(ToUpperAscii(name)).second)
                names_.push_back(name);
    }

    void print(std::FILE* out) const
    {
        fmt::print(out, "specimens: {}\n", n_);
        fmt::print(out, "dimensions: {}\n", has2D_ && has3D_ ? "2 and 3" : has3D_ ? "3" : n_ > 0 ? "2" : "none");
        if (n_ > 0)
            fmt::print(out, "landmarks: {} to {}\n", minLM_, maxLM_);
        else
            fmt::print(out, "landmarks: none\n");
        fmt::print(out, "with curves: {}\n", curves_);
        fmt::print(out, "with outlines: {}\n", outlines_);
        fmt::print(out, "with images: {}\n", images_);
        fmt::print(out, "with IDs: {}\n", ids_);
        fmt::print(out, "with comments: {}\n", comments_);
        fmt::print(out, "with variables: {}\n", variables_);
        std::string joined;
        for (const std::string& nm : names_) {
            if (!joined.empty())
                joined += ", ";
            joined += nm;
        }
        fmt::print(out, "variable names: {}\n", names_.empty() ? "none" : joined);
        fmt::print(out, "with scale: {}\n", scales_);
    }

private:
    bool isLmk_;
    NumberFormat format_;
    int n_ = 0;
    int minLM_ = INT_MAX;
    int maxLM_ = 0;
    bool has2D_ = false;
    bool has3D_ = false;
    int curves_ = 0, outlines_ = 0, images_ = 0, ids_ = 0, comments_ = 0, variables_ = 0, scales_ = 0;
    std::vector<std::string> names_;
    std::unordered_set<std::string> upperNames_;
    std::vector<std::string> fields_;
    std::string key_;
    std::string value_;
};

/// Reads `name` as every operation does (LMK for ".LMK", QMX landmark data
/// for any other extension) and prints its summary. An LMK file is summed up
/// while it is read, so memory stays that of one specimen.
void printInfo(CommandContext& context, const std::string& name)
{
    const NumberFormat format = NumberFormat::fromDecimal(context.global.decimal);
    const std::filesystem::path path = PathFromName(name);
    const bool isLmk = IsLmkFileName(path);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
        throw ElmkException("File not found,bad name? (" + name + ")");
    Summary summary(isLmk, format);
    if (isLmk) {
        // A large file is read in two parts at once.
        Summary later(isLmk, format);
        SpecimenSinksInTwo sinks;
        sinks.first = [&summary](std::unique_ptr<TSpecimen> s) { summary.add(*s); };
        sinks.second = [&later](std::unique_ptr<TSpecimen> s) { later.add(*s); };
        sinks.dropSecond = [&later, isLmk, format] { later = Summary(isLmk, format); };
        TextReader reader(path);
        reader.setPlatform(context.console());
        std::string why;
        if (!ReadLmkFileInTwo(reader, path, sinks, format, &why))
            throw ElmkException("File \"" + name + "\" was not read:\n" + why);
        summary.append(later);
    } else {
        const auto list = LoadLandmarkFile(path, format, context.console());
        for (const TSpecimen& s : list->all())
            summary.add(s);
    }
    summary.print(context.out);
}

}  // namespace

void addInfoCommand(CLI::App& app, CommandContext& context)
{
    auto file = std::make_shared<std::string>();
    CLI::App* command = app.add_subcommand(
        "info", "Prints a summary of an LMK file, or of the landmark data of a QMX file (any other extension)");
    command->add_option("FILE", *file, "LMK or QMX file")->required();
    // Not an operation: the reader's message is printed exactly as raised.
    context.onRun(command, [&context, file] {
        try {
            printInfo(context, *file);
        } catch (const MarlixError& e) {
            throw ExactMessageError(e);
        }
    });
}

}  // namespace marlix::cli
