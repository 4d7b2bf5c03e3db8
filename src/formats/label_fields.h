#pragma once
// Labels as fields of the CSV and MATLAB texts, written so that the readers
// of those texts get them back as they were.

#include <string>
#include <string_view>

namespace marlix {

/// `text` as one CSV field with `separator` between fields: as it is, or in
/// double quotation marks with each inner one doubled when it holds the
/// separator, a quotation mark, a line break or blanks at either end.
std::string CsvField(std::string_view text, char separator);

/// `text` as a MATLAB char literal: between apostrophes, each inner one
/// doubled. A line break cannot stand in a literal, so each one (CR LF, CR
/// or LF) becomes a blank.
std::string MatlabString(std::string_view text);

}  // namespace marlix
