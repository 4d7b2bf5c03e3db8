#pragma once
// The ticked and ordered lists of the dialogs (files, specimens, landmarks),
// without a window: the row commands of every such list and the one
// case-blind order the dialogs and the command line sort names by.

#include "model/lmkcnst.h"
#include "model/text_helpers.h"

#include <algorithm>
#include <numeric>
#include <string>
#include <utility>
#include <vector>

namespace marlix {

/// Sorts `items` by `key(item)` without regard to case: ordinal comparison
/// of the ASCII upper-cased keys. Stable: equal keys keep their order.
template <class T, class Key>
void SortCaseBlind(std::vector<T>& items, Key key)
{
    std::vector<std::string> keys;
    keys.reserve(items.size());
    for (const T& item : items)
        keys.push_back(ToUpperAscii(key(item)));
    std::vector<std::size_t> order(items.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
    std::vector<T> sorted;
    sorted.reserve(items.size());
    for (std::size_t i : order)
        sorted.push_back(std::move(items[i]));
    items = std::move(sorted);
}

/// Rows in display order, counted from 1. `R` has `bool ticked` and
/// `bool selected`; whatever else it carries moves with it.
template <class R>
class TickedRows {
public:
    TickedRows() = default;
    explicit TickedRows(std::vector<R> rows) : FRows(std::move(rows)) {}

    int Count() const { return static_cast<int>(FRows.size()); }
    /// Row i (1-based); ListIndexError outside 1..Count().
    R& Row(int i)
    {
        if (i < 1 || i > Count())
            throw ListIndexError(i - 1);
        return FRows[static_cast<std::size_t>(i - 1)];
    }
    const R& Row(int i) const { return const_cast<TickedRows*>(this)->Row(i); }
    const std::vector<R>& rows() const { return FRows; }
    void Add(R row) { FRows.push_back(std::move(row)); }

    /// Swaps rows i and j completely (contents, tick and selection).
    void ExchangeItems(int i, int j) { std::swap(Row(i), Row(j)); }
    /// The selected rows move up by one; nothing moves when row 1 is selected.
    void MoveUp()
    {
        if (Count() == 0 || Row(1).selected)
            return;
        for (int b = 2; b <= Count(); ++b)
            if (Row(b).selected)
                ExchangeItems(b, b - 1);
    }
    /// The selected rows move down by one; nothing moves when the last row is selected.
    void MoveDown()
    {
        if (Count() == 0 || Row(Count()).selected)
            return;
        for (int a = Count() - 1; a >= 1; --a)
            if (Row(a).selected)
                ExchangeItems(a, a + 1);
    }
    void ExcludeAll() { SetAllTicked(false); }
    void IncludeAll() { SetAllTicked(true); }
    void SetAllTicked(bool on)
    {
        for (auto& row : FRows)
            row.ticked = on;
    }
    /// Ticks (or unticks) every selected row.
    void SetSelectedTicked(bool on)
    {
        for (auto& row : FRows)
            if (row.selected)
                row.ticked = on;
    }
    /// Gives every selected row the tick of row i (its tick changed while
    /// Shift or Ctrl was held).
    void PropagateTick(int i) { SetSelectedTicked(Row(i).ticked); }
    int TickedCount() const
    {
        return static_cast<int>(std::count_if(FRows.begin(), FRows.end(), [](const R& r) { return r.ticked; }));
    }
    /// Orders the rows by `key(row)` with SortCaseBlind; ticks and selections move with their rows.
    template <class Key>
    void Sort(Key key)
    {
        SortCaseBlind(FRows, key);
    }

protected:
    std::vector<R> FRows;
};

}  // namespace marlix
