/*
 * Gathers the doubles of a landmark list or an exported text into flat vectors and compares two
 * such vectors bit for bit. The comparison goes by position, so both sides must have been gathered
 * in the same order. Problems are reported to GoogleTest from inside these helpers.
 */
#include "support/exact_numbers.h"

#include "formats/params.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>

namespace marlix::test {

std::vector<double> allNumbers(const TdataList& list)
{
    std::vector<double> numbers;
    for (const TSpecimen& s : list.all()) {
        for (int i = 1; i <= s.nLM(); ++i)
            for (int j = 1; j <= s.nDims(); ++j)
                numbers.push_back(s.getXY3(i, j));
        // A null pointer means the specimen has no curves; the outlines below work the same way.
        if (const TxyList* curves = s.Curves())
            for (const Txy& curve : curves->all())
                for (const Tcoords& p : curve.data()) {
                    numbers.push_back(p.x);
                    numbers.push_back(p.y);
                }
        if (const TOutlineList* outlines = s.OutlineList())
            for (const TOutline& o : outlines->all()) {
                if (o.kind() != OutlineRadii)
                    continue;  // the other kinds hold whole numbers
                numbers.push_back(o.xBar());
                numbers.push_back(o.yBar());
                for (int i = 1; i <= o.n(); ++i)
                    numbers.push_back(o.getri(i));
            }
        numbers.push_back(s.scale());
    }
    return numbers;
}

std::vector<double> coordinates(const TdataList& list)
{
    std::vector<double> numbers;
    for (const TSpecimen& s : list.all())
        for (int i = 1; i <= s.nLM(); ++i)
            for (int j = 1; j <= s.nDims(); ++j)
                numbers.push_back(s.getXY3(i, j));
    return numbers;
}

std::vector<double> exportedNumbers(const std::string& text, std::size_t firstLine, std::string_view separators,
                                    char decimal, bool skipLabel)
{
    std::vector<double> numbers;
    std::size_t lineNumber = 0;
    // A last line without CR LF ends at the end of the text, and one with it is not followed by an
    // extra empty line, since at has then reached text.size().
    for (std::size_t at = 0; at < text.size(); ++lineNumber) {
        std::size_t end = text.find("\r\n", at);
        if (end == std::string::npos)
            end = text.size();
        const std::string_view line(text.data() + at, end - at);
        at = end + 2;
        if (lineNumber < firstLine)
            continue;
        bool label = skipLabel;
        // The <= lets an empty field after a trailing separator be seen. With "1,2" split at
        // commas, from goes 0, 2, 4 and the loop stops, as 4 is past the length 3.
        for (std::size_t from = 0; from <= line.size();) {
            std::size_t to = line.find_first_of(separators, from);
            if (to == std::string_view::npos)
                to = line.size();
            const std::string_view field = line.substr(from, to - from);
            from = to + 1;
            // Comes before the test for empty fields, so an empty label still uses up the skip.
            if (label) {
                label = false;
                continue;
            }
            if (field.empty() || field == "];")
                continue;
            double v = 0;
            EXPECT_TRUE(TryParseReal(field, decimal, v)) << "'" << field << "' on line " << lineNumber + 1;
            // Pushed even after a failed parse, so the numbers that follow keep their positions.
            numbers.push_back(v);
        }
    }
    return numbers;
}

void expectSameDoubles(const std::vector<double>& expected, const std::vector<double>& actual)
{
    // Guards the indexing below. ASSERT leaves just this function; the calling test goes on.
    ASSERT_EQ(expected.size(), actual.size());
    int shown = 0;
    for (std::size_t k = 0; k < expected.size(); ++k) {
        // Unlike ==, this also takes two NaNs with the same bits as equal.
        if (std::bit_cast<std::uint64_t>(expected[k]) == std::bit_cast<std::uint64_t>(actual[k]))
            continue;
        // A handful tells the fault; thousands would bury it.
        if (++shown <= 10)
            ADD_FAILURE() << "number " << k << ": " << expected[k] << " read back as " << actual[k];
    }
    // Gives the full count, including differences past the ten shown.
    EXPECT_EQ(shown, 0) << "numbers that differ";
}

}  // namespace marlix::test
