#pragma once
// Delete/reorder landmarks: the landmark rows of the dialog, the reordering
// of every specimen and the writing of the result. No window involved.

#include "model/lmkcnst.h"
#include "model/run_context.h"
#include "model/ticked_rows.h"
#include "operations/landmarkInput.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace marlix {
class TdataList;
}

namespace marlix::ops {

/// One row of the landmark list. `SourceNumber` is the landmark's 1-based
/// number in the input file and stays with the row when rows move.
struct TLandmarkRow {
    int SourceNumber = 0;
    bool ticked = true;
    bool selected = false;

    /// " LM_%d" with the source number (note the leading blank).
    std::string caption() const;

    bool operator==(const TLandmarkRow&) const = default;
};

/// The rows of the landmark list in display order, rows counted from 1; the
/// row commands are the ticked list's.
class TLandmarkRows : public TickedRows<TLandmarkRow> {
public:
    TLandmarkRows() = default;
    /// p rows, row i holding landmark i, all ticked, none selected.
    explicit TLandmarkRows(int p);

    /// Rows for a keep list: the kept landmarks first, ticked, in the keep
    /// order, then the other landmarks unticked in ascending order. The keep
    /// list must pass CheckKeepList.
    static TLandmarkRows FromKeepList(int p, const std::vector<int>& keep);

    /// Source numbers of the ticked rows, in row order.
    std::vector<int> KeepList() const;
    /// The number row i's landmark gets in the output: its position among the
    /// ticked rows; 0 for an unticked row.
    int NewNumber(int i) const;
};

/// Refuses a keep list that names a landmark outside 1..p or one landmark
/// twice (ElmkException). The dialog never builds such a list; other
/// callers may.
void CheckKeepList(const std::vector<int>& keep, int p);

/// Replaces every specimen's landmarks by landmarks keep[0], keep[1], ... of
/// the old ones (1-based numbers). Every specimen must have p landmarks;
/// this is checked for all of them before any is changed, so a refusal
/// leaves the list as it was. With an empty keep list the user is asked
/// "All landmarks deleted, OK to save?" (run.platform); on No the list is
/// untouched and the result is false. Curves, outlines and texts are not
/// touched.
bool ApplyLandmarkOrder(const RunContext& run, TdataList& list, const std::vector<int>& keep, int p);

/// Opening the dialog: reads the input file and lists the heading.
DialogInput OpenDeleteLandmarks(const RunContext& run, const RunFiles& files);

/// Create of the dialog: lists the order, applies it to a copy of `data` and
/// writes the copy to the output file (LMK for an ".LMK" output extension,
/// else one scaled QMX matrix). `data` is never changed, so a failed or
/// refused Create can be retried. Returns false when the user declined to
/// save specimens without landmarks; then nothing is written.
bool CreateDeleteLandmarks(const RunContext& run, const RunFiles& files, const TdataList& data,
                           const TLandmarkRows& rows, int p);

/// The choices of the dialog as options.
struct DeleteLandmarksOptions {
    /// 1-based landmark numbers in their new order; none: all, as they are.
    std::optional<std::vector<int>> keep;

    bool operator==(const DeleteLandmarksOptions&) const = default;
};

/// The whole operation without a dialog: open, rows from the keep list,
/// Create. False when nothing was written because the user declined.
bool RunDeleteLandmarks(const RunContext& run, const RunFiles& files, const DeleteLandmarksOptions& options);

}  // namespace marlix::ops
