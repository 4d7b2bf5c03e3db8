// Randomly order specimens and restore the original order.

#include "formats/lmk_file.h"
#include "formats/params.h"
#include "formats/text_writer.h"
#include "model/file_paths.h"
#include "model/lmkcomm.h"
#include "model/numerics.h"
#include "model/text_helpers.h"
#include "operations/batch_operations.h"
#include "operations/batch_support.h"
#include "operations/specimen_index.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <stdexcept>
#include <vector>

namespace marlix::ops {
namespace {

/// A uniform number in [0, 1), the same on every platform for the same seed.
double RandomUnit(std::mt19937_64& gen)
{
    // 53 random bits: uniform_real_distribution differs between libraries.
    return static_cast<double>(gen() >> 11) * 0x1.0p-53;
}

}  // namespace

void ScrambleOrder(const RunContext& run, const RunFiles& files)
{
    if (!run.random)
        throw std::logic_error("ScrambleOrder needs the run's random generator");
    run.list("@H..... Scramble order of specimens .....");
    if (SameFile(files.input, files.output))
        throw ElmkException("Input file has same name as output file.");
    batch::CheckLmkExtensions(files);
    batch::RunScope scope(run, false);
    // The specimens are read again, one at a time in the new order, instead
    // of being held.
    std::array<bool, 2> anyOrigNum{};
    batch::SpecimenIndex input(run, files, 0, 2,
                               {.see =
                                    [&](const TSpecimen& specimen, int part) {
                                        anyOrigNum[part] = anyOrigNum[part] ||
                                                           specimen.Variables().find("OrigNum=") != std::string::npos;
                                    },
                                .forget = [&] { anyOrigNum[1] = false; }});

    const int n = static_cast<int>(input.size());
    TVect keys(n);
    TiVect positions(n);
    for (int i = 1; i <= n; ++i) {
        keys.Puti(i, RandomUnit(*run.random));
        positions.Puti(i, i);
    }
    if (n > 0)
        IndexSort(keys, positions, n);
    if (anyOrigNum[0] || anyOrigNum[1])
        throw ElmkException("Input specimens already have an \"OrigNum=\" variable field.");

    std::vector<std::size_t> order(static_cast<std::size_t>(n));
    for (int i = 1; i <= n; ++i)
        order[static_cast<std::size_t>(i - 1)] = static_cast<std::size_t>(positions.geti(i) - 1);
    TextWriter writer(PathFromName(files.output));
    writer.setPlatform(run.platform);
    input.writeInOrder(
        order,
        [&](TSpecimen& specimen, std::size_t k) {
            std::string_view variables = specimen.Variables();
            while (!variables.empty() && IsBlank(variables.front()))
                variables.remove_prefix(1);
            std::string t(variables);
            if (t.find("OrigNum=") != std::string::npos)
                batch::ThrowInputChanged(files);
            if (!t.empty())
                t += run.format.listSeparator;
            specimen.setVariables(t + fmt::format("OrigNum={}", order[k] + 1));
        },
        [&](std::string_view text) { writer.write(text); });
    input.finish();
    writer.close();
}

namespace {

/// An OrigNum value: blanks may precede it and a '+' may precede its '-'.
int ToInteger(const std::string& text)
{
    return StrToInt(text, {true, PlusSign::BeforeAnySign});
}

}  // namespace

namespace {

/// The place a specimen of a scrambled file goes back to, from its OrigNum
/// field, and its variables without that field. `number` is the specimen's
/// in the file of `count`.
int TakeOrigNum(TSpecimen& specimen, int number, int count, char separator, std::vector<std::string>& fields)
{
    const auto noField = [number] {
        return ElmkException(
            fmt::format("Error: specimen {} does not have an \"OrigNum=\" variable field.", number));
    };
    if (SplitFields(specimen.Variables(), separator, fields) == 0)
        throw noField();
    int k = 0;
    std::string kept;
    for (const std::string& field : fields) {
        if (field.find("OrigNum=") == std::string::npos) {
            if (!kept.empty())
                kept += separator;
            kept += field;
            continue;
        }
        k = ToInteger(field.size() > 8 ? field.substr(8, 999) : std::string());
        if (k < 1 || k > count)
            throw ElmkException(
                fmt::format("Error: OrigsNum field ({}) in specimen {} is out of range.", field.c_str(), number));
    }
    if (k == 0)
        throw noField();
    specimen.setVariables(kept);
    return k;
}

// What the first read learns of a specimen's OrigNum fields before the
// number of specimens is known: the place the last field gives, and the
// lowest and highest of all, so that the checks can be made afterwards.
struct OrigNumClaim {
    int last = 0;
    int lowest = 0;
    int highest = 0;
};

OrigNumClaim ClaimOf(const TSpecimen& specimen, char separator, std::vector<std::string>& fields)
{
    OrigNumClaim claim;
    SplitFields(specimen.Variables(), separator, fields);
    bool first = true;
    for (const std::string& field : fields) {
        if (field.find("OrigNum=") == std::string::npos)
            continue;
        try {
            claim.last = ToInteger(field.size() > 8 ? field.substr(8, 999) : std::string());
        } catch (const ConversionError&) {
            return {};
        }
        claim.lowest = first ? claim.last : std::min(claim.lowest, claim.last);
        claim.highest = first ? claim.last : std::max(claim.highest, claim.last);
        first = false;
    }
    return claim;
}

}  // namespace

void RestoreOrder(const RunContext& run, const RunFiles& files)
{
    if (SameFile(files.input, files.output))
        throw ElmkException("Input and output files are the same.");
    batch::CheckLmkExtensions(files);
    batch::RunScope scope(run, true);
    const char separator = run.format.listSeparator;
    // The claims of the two parts a large file is indexed in, in file order.
    std::array<std::vector<std::string>, 2> fields;
    std::array<std::vector<OrigNumClaim>, 2> parts;
    batch::SpecimenIndex input(run, files, 0, 2,
                               {.see =
                                    [&](const TSpecimen& specimen, int part) {
                                        parts[part].push_back(ClaimOf(specimen, separator, fields[part]));
                                    },
                                .forget = [&] { parts[1] = {}; }});
    std::vector<OrigNumClaim> claims = std::move(parts[0]);
    claims.insert(claims.end(), parts[1].begin(), parts[1].end());
    parts = {};
    fields = {};

    // The checks of the whole list, in file order; a specimen that fails one
    // is read again for the message.
    const int n = static_cast<int>(input.size());
    std::vector<int> cameFrom(static_cast<std::size_t>(n), 0);
    for (int i = 1; i <= n; ++i) {
        const OrigNumClaim& claim = claims[static_cast<std::size_t>(i - 1)];
        if (claim.last == 0 || claim.lowest < 1 || claim.highest > n) {
            TakeOrigNum(*input.read(static_cast<std::size_t>(i - 1)), i, n, separator, fields[0]);
            batch::ThrowInputChanged(files);
        }
        // Two specimens claiming one place would leave another place empty.
        int& place = cameFrom[static_cast<std::size_t>(claim.last - 1)];
        if (place != 0)
            throw ElmkException(fmt::format("Error: specimens {} and {} both have the variable field OrigNum={}.",
                                            place, i, claim.last));
        place = i;
    }
    claims = {};

    std::vector<std::size_t> order(static_cast<std::size_t>(n));
    for (std::size_t k = 0; k < order.size(); ++k)
        order[k] = static_cast<std::size_t>(cameFrom[k] - 1);
    cameFrom = {};
    TextWriter writer(PathFromName(files.output));
    writer.setPlatform(run.platform);
    input.writeInOrder(
        order,
        [&](TSpecimen& specimen, std::size_t k) {
            std::vector<std::string> specimenFields;
            const int i = static_cast<int>(order[k]) + 1;
            if (TakeOrigNum(specimen, i, n, separator, specimenFields) != static_cast<int>(k) + 1)
                batch::ThrowInputChanged(files);
        },
        [&](std::string_view text) { writer.write(text); });
    input.finish();
    writer.close();
}

}  // namespace marlix::ops
