#pragma once
// The one rule by which the readers of QMX text take the rows of a matrix,
// whatever they split lines into and keep of the values.

#include <string_view>

namespace marlix {

/// Reads `nRows` rows of `nCols` values each, after the matrix's header and
/// labels. Each row starts on a new line (the rest of the line that ended
/// the row before is passed over), empty lines are skipped, and a row goes
/// on over as many further lines as it needs: a row wrapped by a writer
/// reads as one. With `rowLetter` 'B' a row's first field is its label,
/// with 'E' the field after its last value.
///
/// `Fields` holds the fields of the line in hand: `clear()`, `more()`,
/// `take()` (a view valid until the next line is read) and `nextLine()`,
/// false when only blanks and line ends are left. `Row` takes what is read,
/// `start(k)`, `label(text)`, `value(text, k, column)`, `done(k)`, and makes
/// the errors for the end of the file: `endInRow(k, column)` inside row k,
/// `endBeforeLabel(k)` before its end label. Rows and columns count from 1.
template <class Fields, class Row>
void ReadQmxRows(Fields& fields, long long nRows, long long nCols, char rowLetter, Row& row)
{
    for (long long k = 1; k <= nRows; ++k) {
        row.start(k);
        fields.clear();
        bool labelFirst = rowLetter == 'B';
        long long column = 0;
        while (column < nCols) {
            if (!fields.more()) {
                if (!fields.nextLine())
                    throw row.endInRow(k, column + 1);
                continue;
            }
            const std::string_view text = fields.take();
            if (labelFirst) {
                row.label(text);
                labelFirst = false;
                continue;
            }
            ++column;
            row.value(text, k, column);
        }
        if (rowLetter == 'E') {
            while (!fields.more())
                if (!fields.nextLine())
                    throw row.endBeforeLabel(k);
            row.label(fields.take());
        }
        row.done(k);
    }
}

}  // namespace marlix
