// Randomly order specimens and restore the original order.

#include "formats/params.h"
#include "formats/text_reader.h"
#include "model/lmkcomm.h"
#include "model/numerics.h"
#include "model/text_helpers.h"
#include "operations/batch_operations.h"
#include "operations/batch_support.h"

#include <fmt/format.h>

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
    if (files.input == files.output)
        throw ElmkException("Input file has same name as output file.");
    batch::CheckLmkExtensions(files);
    batch::RunScope scope(run, false);
    const std::unique_ptr<TdataList> data = batch::LoadInputData(run, files);

    TdataList& input = *data;
    const int n = input.Count();
    TdataList output;
    TVect keys(n);
    TiVect positions(n);
    for (int i = 1; i <= n; ++i) {
        keys.Puti(i, RandomUnit(*run.random));
        positions.Puti(i, i);
    }
    if (n > 0)
        IndexSort(keys, positions, n);

    // Specimens move to the output; their places in the input stay empty.
    std::vector<std::unique_ptr<TSpecimen>>& places = input.items();
    for (int i = 1; i <= n; ++i) {
        const int h = positions.geti(i);
        std::unique_ptr<TSpecimen>& place = places[static_cast<std::size_t>(h - 1)];
        std::string_view variables = place->Variables();
        while (!variables.empty() && IsBlank(variables.front()))
            variables.remove_prefix(1);
        std::string t(variables);
        if (t.find("OrigNum=") != std::string::npos)
            throw ElmkException("Input specimens already have an \"OrigNum=\" variable field.");
        if (!t.empty())
            t += run.format.listSeparator;
        place->setVariables(t + fmt::format("OrigNum={}", h));
        output.Add(std::move(place));
    }
    places.clear();
    batch::WriteLmkOutput(run, files, output);
}

namespace {

/// An OrigNum value: blanks may precede it and a '+' may precede its '-'.
int ToInteger(const std::string& text)
{
    return StrToInt(text, {true, PlusSign::BeforeAnySign});
}

}  // namespace

void RestoreOrder(const RunContext& run, const RunFiles& files)
{
    if (files.input == files.output)
        throw ElmkException("Input and output files are the same.");
    batch::CheckLmkExtensions(files);
    batch::RunScope scope(run, true);
    const std::unique_ptr<TdataList> data = batch::LoadInputData(run, files);

    TdataList& input = *data;
    const char separator = run.format.listSeparator;
    const int n = input.Count();
    std::vector<std::unique_ptr<TSpecimen>> places(static_cast<std::size_t>(n));
    std::vector<int> cameFrom(static_cast<std::size_t>(n), 0);
    std::vector<std::string> fields;
    for (int i = 1; i <= n; ++i) {
        std::unique_ptr<TSpecimen>& specimen = input.items()[static_cast<std::size_t>(i - 1)];
        const auto noField = [i] {
            return ElmkException(fmt::format("Error: specimen {} does not have an \"OrigNum=\" variable field.", i));
        };
        if (SplitFields(specimen->Variables(), separator, fields) == 0)
            throw noField();
        int k = 0;
        std::string kept;
        for (const std::string& field : fields) {
            if (field.find("OrigNum=") == std::string::npos) {
                if (!kept.empty())
                    kept += run.format.listSeparator;
                kept += field;
                continue;
            }
            k = ToInteger(field.size() > 8 ? field.substr(8, 999) : std::string());
            if (k < 1 || k > n)
                throw ElmkException(
                    fmt::format("Error: OrigsNum field ({}) in specimen {} is out of range.", field.c_str(), i));
        }
        if (k == 0)
            throw noField();
        // Two specimens claiming one place would leave another place empty.
        const auto place = static_cast<std::size_t>(k - 1);
        if (places[place])
            throw ElmkException(fmt::format("Error: specimens {} and {} both have the variable field OrigNum={}.",
                                       cameFrom[place], i, k));
        specimen->setVariables(kept);
        places[place] = std::move(specimen);
        cameFrom[place] = i;
    }
    TdataList output;
    for (auto& specimen : places)
        output.Add(std::move(specimen));
    input.Clear();
    batch::WriteLmkOutput(run, files, output);
}

}  // namespace marlix::ops
