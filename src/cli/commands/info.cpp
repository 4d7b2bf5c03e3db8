#include "commands/commands.h"

#include "formats/landmark_file.h"
#include "model/lmkcomm.h"
#include "model/text_helpers.h"

#include <fmt/core.h>

#include <algorithm>
#include <climits>
#include <filesystem>

namespace marlix::cli {
namespace {

std::string upperCase(std::string_view s)
{
    std::string u(s);
    for (char& c : u)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return u;
}

/// Reads `name` as every operation does: LMK for ".LMK", QMX landmark data
/// for any other extension.
std::unique_ptr<TdataList> loadSpecimens(const std::string& name, NumberFormat format, bool& isLmk)
{
    isLmk = IsLmkFileName(name);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(name, ec))
        throw ElmkException("File not found,bad name? (" + name + ")");
    return LoadLandmarkFile(name, format);
}

void printInfo(CommandContext& context, const std::string& name)
{
    const NumberFormat format = NumberFormat::fromDecimal(context.global.decimal);
    bool isLmk = true;
    const auto list = loadSpecimens(name, format, isLmk);
    const int n = list->Count();
    int minLM = INT_MAX;
    int maxLM = 0;
    bool has2D = false;
    bool has3D = false;
    int curves = 0, outlines = 0, images = 0, ids = 0, comments = 0, variables = 0, scales = 0;
    std::vector<std::string> names;
    std::vector<std::string> upperNames;
    std::vector<std::string> fields;
    std::string key;
    std::string value;
    for (int i = 0; i < n; ++i) {
        const TSpecimen& s = (*list)[i];
        minLM = std::min(minLM, s.nLM());
        maxLM = std::max(maxLM, s.nLM());
        (s.nDims() == 3 ? has3D : has2D) = true;
        curves += s.nCurves() > 0;
        outlines += s.OutlineList() && s.OutlineList()->Count() > 0;
        images += !s.ImageFn().empty();
        // The readers name a specimen without an ID after its position.
        const std::string defaultID = isLmk ? std::to_string(i) : "Spec" + std::to_string(i + 1);
        ids += s.ID() != defaultID;
        comments += !s.comment().empty();
        scales += s.scale() != 0;
        if (!s.Variables().empty()) {
            ++variables;
            SplitFields(s.Variables(), format.listSeparator, fields);
            for (const std::string& field : fields) {
                if (!SplitAtChar(field, '=', key, value))
                    continue;
                std::string upper = upperCase(key);
                if (std::find(upperNames.begin(), upperNames.end(), upper) == upperNames.end()) {
                    names.push_back(key);
                    upperNames.push_back(std::move(upper));
                }
            }
        }
    }
    std::FILE* out = context.out;
    fmt::print(out, "specimens: {}\n", n);
    fmt::print(out, "dimensions: {}\n", has2D && has3D ? "2 and 3" : has3D ? "3" : n > 0 ? "2" : "none");
    if (n > 0)
        fmt::print(out, "landmarks: {} to {}\n", minLM, maxLM);
    else
        fmt::print(out, "landmarks: none\n");
    fmt::print(out, "with curves: {}\n", curves);
    fmt::print(out, "with outlines: {}\n", outlines);
    fmt::print(out, "with images: {}\n", images);
    fmt::print(out, "with IDs: {}\n", ids);
    fmt::print(out, "with comments: {}\n", comments);
    fmt::print(out, "with variables: {}\n", variables);
    std::string joined;
    for (const std::string& nm : names)
        joined += (joined.empty() ? "" : ", ") + nm;
    fmt::print(out, "variable names: {}\n", names.empty() ? "none" : joined);
    fmt::print(out, "with scale: {}\n", scales);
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
            throw ExactMessageError(e.what());
        }
    });
}

}  // namespace marlix::cli
