/*
 * Turns group sizes between text and numbers and checks them against the number of items to split.
 * Memo lines, whether split from a comma list or loaded from a file, go through ParseGroupSizes to
 * become GroupSize values, which CheckGroupSizes and SaveGroupNFile then take. Each size keeps its
 * memo line number so that a refusal can point to it.
 */
#include "operations/groupSizes.h"

#include "formats/qmx_reader.h"
#include "formats/text_reader.h"
#include "formats/text_writer.h"
#include "model/text_helpers.h"
#include "model/file_paths.h"

#include <fmt/format.h>

namespace marlix::ops {

std::vector<GroupSize> ParseGroupSizes(std::span<const std::string> memo)
{
    std::vector<GroupSize> sizes;
    int line = 0;
    for (const std::string& text : memo) {
        ++line;
        const std::string_view trimmed = TrimBlanks(text);
        if (trimmed.empty())
            continue;
        sizes.push_back({line, StrToInt(trimmed)});
    }
    return sizes;
}

std::vector<std::string> SplitSizesList(std::string_view list)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = list.find(',', start);
        // Without a further comma the length is npos, which takes the rest of the text. An empty
        // list therefore gives one empty line, and "3," gives "3" and "".
        lines.emplace_back(list.substr(start, comma == std::string_view::npos ? comma : comma - start));
        if (comma == std::string_view::npos)
            break;
        start = comma + 1;
    }
    return lines;
}

long long SumGroupSizes(std::span<const GroupSize> sizes)
{
    long long sum = 0;
    for (const GroupSize& g : sizes)
        sum += g.size;
    return sum;
}

void CheckGroupSizes(std::span<const GroupSize> sizes, int total)
{
    // The dialog only enables Create when the sum fits; a sum can fit with
    // a negative size among the others, which would address rows before the
    // group's start.
    for (const GroupSize& g : sizes)
        if (g.size < 0)
            throw ElmkException(fmt::format("Group size on line {} is negative ({}).", g.line, g.size));
    // Zero sizes pass, and an empty list sums to 0, so it is accepted only for a total of 0.
    const long long sum = SumGroupSizes(sizes);
    if (sum != total)
        throw ElmkException(fmt::format("Group sizes total = {}.\nShould be = {}", sum, total));
}

std::string MatrixCountText(int groups)
{
    return groups == 1 ? std::string("1 matrix") : fmt::format("{} matrices", groups);
}

std::vector<std::string> LoadGroupNFile(const RunContext& run, const std::filesystem::path& fileName, int total)
{
    run.list("Load group N file: " + NameFromPath(fileName));
    TextReader file(fileName);
    file.setPlatform(run.platform);
    QmxMatrix matrix;
    ReadQmxMatrix(file, run.format, matrix);
    if (matrix.nCols != 1)
        throw ElmkException("Group N file must have just a single column.");
    if (matrix.missingFlag != 0)
        throw ElmkException("Group N file must not have missing values.");
    std::vector<std::string> lines;
    long long sum = 0;
    // Matrix rows and columns count from 1.
    for (int r = 1; r <= matrix.nRows; ++r) {
        const std::string_view cell = matrix.cells(static_cast<std::size_t>(r), 1);
        // StrToInt also serves as the check that the cell is an integer; the cell's own text is
        // what goes back to the memo. Signs are not checked here, so cells 5 and -1 pass for a
        // total of 4, and it is CheckGroupSizes that refuses the negative one.
        sum += StrToInt(cell);
        lines.emplace_back(cell);
    }
    if (sum != total)
        throw ElmkException(fmt::format("Group N file total = {}.\nShould be = {}", sum, total));
    return lines;
}

void SaveGroupNFile(const RunContext& run, const std::filesystem::path& fileName, std::string_view forFile,
                    std::span<const GroupSize> sizes)
{
    run.list("Save group N file: " + NameFromPath(fileName));
    TextWriter file(fileName);
    file.setPlatform(run.platform);
    file.writeLine("\" Group N file for file: " + std::string(forFile));
    // The count must equal the number of lines written below: sizes 4, 0 and 6 give "1 3 1 0" and
    // three lines.
    file.writeLine(fmt::format("1 {} 1 0", sizes.size()));
    for (const GroupSize& g : sizes)
        file.writeLine(fmt::format("{}", g.size));
    file.close();
}

}  // namespace marlix::ops
