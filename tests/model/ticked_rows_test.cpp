/*
 * Checks a list of rows that carry a tick and a selection, using a minimal row type with just a
 * name beside those two flags. One helper builds the list from names and another reads the names
 * back, so an order can be compared as plain strings. The tests cover the sort order, the flags
 * travelling with their rows, and ticking several selected rows at once.
 */
#include "model/ticked_rows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace marlix {
namespace {

struct NamedRow {
    std::string name;
    bool ticked = true;
    bool selected = false;
};

std::vector<std::string> Names(const TickedRows<NamedRow>& rows)
{
    std::vector<std::string> names;
    for (const NamedRow& row : rows.rows())
        names.push_back(row.name);
    return names;
}

TickedRows<NamedRow> RowsOf(const std::vector<std::string>& names)
{
    TickedRows<NamedRow> rows;
    // The braces set the name alone, so the defaults of NamedRow apply: a new row is ticked and
    // not selected. The counts in the tests below rely on it.
    for (const std::string& name : names)
        rows.Add({name});
    return rows;
}

// The one order of the Sort buttons and of --sort: ASCII letters upper-cased,
// then byte by byte; every other byte as it is; equal keys keep their order.
TEST(SortCaseBlind, OrdersByTheAsciiUpperCasedBytes)
{
    struct Case {
        const char* what;
        std::vector<std::string> names;
        std::vector<std::string> sorted;
    };
    // Upper-casing decides the underscore case: '_' is above 'B' but below 'b', so folding to
    // lower case would put "a_1" first.
    const Case cases[] = {
        {"case ignored", {"b.JPG", "a.tif", "C.tif"}, {"a.tif", "b.JPG", "C.tif"}},
        {"ties keep their order", {"A.lmk", "a.lmk", "B.lmk", "b.lmk"}, {"A.lmk", "a.lmk", "B.lmk", "b.lmk"}},
        {"underscore sorts after the letters once they are upper-cased", {"a_1", "aB"}, {"aB", "a_1"}},
        {"digits before letters", {"x10", "x2", "xa"}, {"x10", "x2", "xa"}},
        {"non-ASCII bytes are not upper-cased", {"\xC3\xA9.lmk", "\xC3\x89.lmk", "f.lmk"},
         {"f.lmk", "\xC3\x89.lmk", "\xC3\xA9.lmk"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TickedRows<NamedRow> rows = RowsOf(c.names);
        rows.Sort([](const NamedRow& row) { return row.name; });
        EXPECT_EQ(Names(rows), c.sorted);
    }
}

TEST(TickedRows, SortKeepsTicksAndSelectionsWithTheirRows)
{
    TickedRows<NamedRow> rows = RowsOf({"b", "a"});
    // Row numbers start at 1. "b" loses its tick and "a" is selected; after the sort "a" is row 1
    // and must have both flags, "b" neither.
    rows.Row(1).ticked = false;
    rows.Row(2).selected = true;
    rows.Sort([](const NamedRow& row) { return row.name; });
    EXPECT_EQ(Names(rows), (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(rows.Row(1).ticked && rows.Row(1).selected);
    EXPECT_FALSE(rows.Row(2).ticked || rows.Row(2).selected);
}

TEST(TickedRows, SelectedRowsTickedTogether)
{
    TickedRows<NamedRow> rows = RowsOf({"a", "b", "c"});
    rows.Row(1).selected = true;
    rows.Row(3).selected = true;
    rows.SetSelectedTicked(false);
    EXPECT_EQ(rows.TickedCount(), 1);
    EXPECT_TRUE(rows.Row(2).ticked);
    // Rows 1 and 3 are still selected but unticked. Ticking row 3 and propagating it must tick row
    // 1 too, which with the untouched row 2 makes three.
    rows.Row(3).ticked = true;
    rows.PropagateTick(3);
    EXPECT_EQ(rows.TickedCount(), 3);
    rows.ExcludeAll();
    EXPECT_EQ(rows.TickedCount(), 0);
}

}  // namespace
}  // namespace marlix
