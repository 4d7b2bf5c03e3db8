#include "formats/qmx_reader.h"

#include "formats/params.h"
#include "formats/text_reader.h"
#include "model/lmkcomm.h"
#include "model/platform.h"
#include "model/text_helpers.h"

#include <charconv>
#include <cstdint>

namespace marlix {

std::string_view QmxCells::cell(std::size_t row, std::size_t col) const
{
    if (row < 1 || col < 1 || col > nCols_ || row > nRows())
        throw RangeError();
    return (*this)(row, col);
}

void QmxCells::reset(std::size_t nCols)
{
    text_.clear();
    ends_.assign(1, 0);
    nCols_ = nCols;
}

namespace {

std::string formatMessage(std::string_view pattern, long long a)
{
    std::string out;
    const auto at = pattern.find("%d");
    out.append(pattern.substr(0, at));
    out.append(std::to_string(a));
    out.append(pattern.substr(at + 2));
    return out;
}

/// A signed 32-bit decimal integer, as header fields are converted.
int toInt(std::string_view text)
{
    std::string_view digits = text;
    if (!digits.empty() && digits.front() == '+')
        digits.remove_prefix(1);
    int value = 0;
    const auto* end = digits.data() + digits.size();
    const auto [ptr, ec] = std::from_chars(digits.data(), end, value);
    if (digits.empty() || digits.front() == '+' || ec != std::errc{} || ptr != end)
        throw ConversionError("'" + std::string(text) + "' is not a valid integer value");
    return value;
}

char upper(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

/// The fields of the line in hand, taken one after another. The views
/// point into the reader's line, so they are used before the next read.
class FieldCursor {
public:
    void split(std::string_view line)
    {
        next_ = 0;
        count_ = SplitBlankFields(line, fields_, quoted_);
        if (count_ > fields_.size()) {
            fields_.resize(count_ + count_ / 2);
            SplitBlankFields(line, fields_, quoted_);
        }
    }
    void clear()
    {
        count_ = 0;
        next_ = 0;
    }
    bool more() const { return next_ < count_; }
    std::string_view take() { return fields_[next_++]; }

private:
    std::vector<std::string_view> fields_ = std::vector<std::string_view>(64);
    TarrayString quoted_;
    std::size_t count_ = 0;
    std::size_t next_ = 0;
};

/// Lines of the file; a line's view lives until the next read.
class LineSource {
public:
    explicit LineSource(TextReader& file) : file_(file) {}
    /// True when only blanks and line ends remain.
    bool atEnd() { return file_.seekEof(); }
    std::string_view next() { return file_.readLine(); }

private:
    TextReader& file_;
};

/// Appends the fields of whole lines to `labels` until it holds `count`.
void readLabelLines(LineSource& src, FieldCursor& fields, TarrayString& labels, long long count,
                    const char* eofMessage)
{
    while (static_cast<long long>(labels.size()) < count) {
        if (src.atEnd())
            throw ElmkException(eofMessage);
        fields.split(src.next());
        while (fields.more())
            labels.emplace_back(fields.take());
    }
}

/// Reads the header and labels into `m`, then every value, handing each one
/// (its text after missing-value substitution and its number) to `sink`.
template <class Sink>
void readMatrix(TextReader& file, NumberFormat format, QmxMatrix& m, Sink&& sink)
{
    m = QmxMatrix{};
    LineSource src(file);
    FieldCursor fields;

    bool firstLine = true;
    std::string_view header;
    for (;;) {
        if (src.atEnd())
            throw ElmkException("Empty file");
        const std::string_view line = TrimBlanks(src.next());
        if (firstLine && line.size() >= 2 && upper(line[0]) == 'L' && upper(line[1]) == 'M')
            throw ElmkException("Wrong format, perhaps this is a lmk file?");
        firstLine = false;
        if (line.empty() || line.front() == '"' || line.front() == '\'')
            continue;
        header = line;
        break;
    }

    TarrayString h;
    SplitFields(std::string(header), ' ', h);
    if (h.size() < 4)
        throw ElmkException("Bad format for QMX header line.");
    if (h[0] != "1")
        throw ElmkException("Must be Qmxstat matrix type = 1");

    char rowLetter = 0;
    std::string rowsField = h[1];
    if (rowsField.size() > 1) {
        const char c = upper(rowsField.back());
        if (c == 'L' || c == 'B' || c == 'E') {
            rowLetter = c;
            rowsField.pop_back();
        }
    }
    m.nRows = toInt(rowsField);
    bool colLabels = false;
    std::string colsField = h[2];
    if (colsField.size() > 1 && upper(colsField.back()) == 'L') {
        colLabels = true;
        colsField.pop_back();
    }
    m.nCols = toInt(colsField);
    // Counts below 1 would make the label and value loops read ahead for nothing.
    if (m.nRows < 1)
        throw ElmkException("Bad format for QMX header line.\nThe number of rows must be 1 or more.");
    if (m.nCols < 1)
        throw ElmkException("Bad format for QMX header line.\nThe number of columns must be 1 or more.");

    m.missingFlag = toInt(h[3]);
    std::size_t next = 4;
    if (m.missingFlag != 0) {
        if (h.size() < 5)
            throw ElmkException("Missing value code must be provided.");
        m.missingCode = h[4];
        CheckDecimalChar(m.missingCode, format);
        next = 5;
    }
    if (h.size() > next) {
        const std::string& f = h[next];
        if (f.size() >= 4 && upper(f[0]) == 'D' && upper(f[1]) == 'I' && upper(f[2]) == 'M' && f[3] == '=')
            m.dims = toInt(std::string_view(f).substr(4));
    }

    const long long nRows = m.nRows;
    const long long nCols = m.nCols;
    m.cells.reset(static_cast<std::size_t>(nCols));
    if (rowLetter != 0)
        m.rowLabels.emplace();
    if (rowLetter == 'L')
        readLabelLines(src, fields, *m.rowLabels, nRows, "End of file reading row labels.");
    if (colLabels) {
        m.colLabels.emplace();
        readLabelLines(src, fields, *m.colLabels, nCols, "End of file reading column labels.");
    }

    for (long long k = 1; k <= nRows; ++k) {
        if (k % 200 == 0)
            ProcessEvents();
        fields.clear();
        bool labelFirst = rowLetter == 'B';
        long long col = 0;
        while (col < nCols) {
            if (!fields.more()) {
                if (src.atEnd())
                    throw ElmkException(formatMessage("End of file reading row %d.", k));
                fields.split(src.next());
                continue;
            }
            std::string_view text = fields.take();
            if (labelFirst) {
                m.rowLabels->emplace_back(text);
                labelFirst = false;
                continue;
            }
            ++col;
            if (text.size() == 1 && text[0] == format.decimal) {
                m.missingFlag = 1;
                text = m.missingCode;
            }
            CheckDecimalChar(text, format);
            double value = 0;
            if (!TryParseReal(text, format.decimal, value)) {
                throw ElmkException("Invalid data value (" + std::string(text) + ") for row " +
                                    std::to_string(k) + ", column " + std::to_string(col));
            }
            sink(text, value);
        }
        if (rowLetter == 'E') {
            while (!fields.more()) {
                if (src.atEnd())
                    throw ElmkException(formatMessage("End of file reading end label for row %d.", k));
                fields.split(src.next());
            }
            m.rowLabels->emplace_back(fields.take());
        }
    }
}

}  // namespace

bool ReadQmxMatrix(TextReader& file, NumberFormat format, QmxMatrix& matrix)
{
    readMatrix(file, format, matrix, [&matrix](std::string_view text, double) { matrix.cells.append(text); });
    return true;
}

bool ReadQmxLandmarks(TextReader& file, NumberFormat format, TSpecimen*& specimen, TdataList& list)
{
    QmxMatrix m;
    std::vector<double> values;
    readMatrix(file, format, m, [&values](std::string_view, double v) { values.push_back(v); });

    if (m.missingFlag != 0)
        throw ElmkException("No misssing values permitted");
    const int d = m.dims;
    // Anything but 2 or 3 has no specimen form (and 0 would divide by zero).
    if (d != 2 && d != 3)
        throw ElmkException("Error: number of dimensions must be 2 or 3");
    if (m.nCols % d != 0)
        throw ElmkException("Error: number of columns not a multple of dimensions");
    const int nLM = m.nCols / d;
    if (nLM < 3)
        throw ElmkException("Error: cannot use < 3 landmarks");

    list.setAnyImages(false);
    const std::size_t nCols = static_cast<std::size_t>(m.nCols);
    const double* row = values.data();
    bool any = false;
    for (int r = 1; r <= m.nRows; ++r, row += nCols) {
        auto s = std::make_unique<TSpecimen>(nLM, d);
        if (d == 2) {
            auto pts = s->xy()->data();
            for (std::size_t i = 0; i < pts.size(); ++i)
                pts[i] = Tcoords{row[2 * i], row[2 * i + 1]};
        } else {
            auto pts = s->xyz()->data();
            for (std::size_t i = 0; i < pts.size(); ++i)
                pts[i] = Tcoords3{row[3 * i], row[3 * i + 1], row[3 * i + 2]};
        }
        const std::string* label = nullptr;
        if (m.rowLabels && static_cast<std::size_t>(r) <= m.rowLabels->size())
            label = &(*m.rowLabels)[static_cast<std::size_t>(r - 1)];
        if (label != nullptr && !label->empty())
            s->setID(*label);
        else
            s->setID("Spec" + std::to_string(r));
        if (s->ID().find('.') != std::string::npos)
            s->setImageFn(s->ID());
        TSpecimen& added = list.Add(std::move(s));
        added.Centroids();
        added.MinMax();
        specimen = &added;
        any = true;
    }
    return any;
}

}  // namespace marlix
