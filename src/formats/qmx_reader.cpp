#include "formats/qmx_reader.h"

#include "formats/params.h"
#include "formats/text_reader.h"
#include "model/lmkcomm.h"
#include "model/platform.h"
#include "model/text_helpers.h"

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

/// A header field as a signed 32-bit integer; unlike the group sizes, a '+'
/// may stand before the '-' here.
int toInt(std::string_view text)
{
    return StrToInt(text, {false, PlusSign::BeforeAnySign});
}

/// The common plain form of a value ([-]digits[decimal digits], at most 15
/// digits) converted exactly as TryParseReal does: the digits are an exact
/// integer below 2^53 and the power of ten is exact, so one division gives
/// the correctly rounded value. False for anything else (then TryParseReal
/// decides).
bool parsePlainReal(std::string_view text, char decimal, double& value)
{
    static constexpr double pow10[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                       1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const char* p = text.data();
    const char* const end = p + text.size();
    const bool negative = p != end && *p == '-';
    p += negative ? 1 : 0;
    if (end - p > 16)
        return false;
    std::uint64_t mantissa = 0;
    const char* const start = p;
    while (p != end && static_cast<unsigned>(*p - '0') <= 9)
        mantissa = mantissa * 10 + static_cast<unsigned>(*p++ - '0');
    long decimals = 0;
    bool point = false;
    if (p != end) {
        if (*p != decimal)
            return false;
        point = true;
        const char* const fraction = ++p;
        while (p != end && static_cast<unsigned>(*p - '0') <= 9)
            mantissa = mantissa * 10 + static_cast<unsigned>(*p++ - '0');
        if (p != end)
            return false;
        decimals = p - fraction;
    }
    // At most 15 digits: the mantissa stays below 2^53.
    const long digits = (p - start) - (point ? 1 : 0);
    if (digits == 0 || digits > 15)
        return false;
    const double v = static_cast<double>(mantissa) / pow10[decimals];
    value = negative ? -v : v;
    return true;
}

/// The fields of the line in hand, taken one after another. The views
/// point into the reader's line, so they are used before the next read.
class FieldCursor {
public:
    void split(std::string_view line, char listSeparator)
    {
        next_ = 0;
        // No field can hold the separator unless the line does.
        hasSeparator_ = line.find(listSeparator) != std::string_view::npos;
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
    bool hasSeparator() const { return hasSeparator_; }
    std::string_view take() { return fields_[next_++]; }

private:
    std::vector<std::string_view> fields_ = std::vector<std::string_view>(64);
    TarrayString quoted_;
    std::size_t count_ = 0;
    std::size_t next_ = 0;
    bool hasSeparator_ = false;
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
                    const char* eofMessage, char listSeparator)
{
    while (static_cast<long long>(labels.size()) < count) {
        if (src.atEnd())
            throw ElmkException(eofMessage);
        fields.split(src.next(), listSeparator);
        while (fields.more())
            labels.emplace_back(fields.take());
    }
}

/// Reads the header and labels into `m`, then every value. `sink` hears of
/// the header (begin), of each value (its text after missing-value
/// substitution, and its number) and of the end of each row.
template <class Sink>
void readMatrix(TextReader& file, NumberFormat format, QmxMatrix& m, Sink& sink)
{
    m = QmxMatrix{};
    const char listSeparator = format.listSeparator;
    LineSource src(file);
    FieldCursor fields;

    bool firstLine = true;
    std::string_view header;
    for (;;) {
        if (src.atEnd())
            throw ElmkException("Empty file");
        const std::string_view line = TrimBlanks(src.next());
        if (firstLine && StartsWithNoCase(line, "LM"))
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
        const char c = ToUpperAscii(rowsField.back());
        if (c == 'L' || c == 'B' || c == 'E') {
            rowLetter = c;
            rowsField.pop_back();
        }
    }
    m.nRows = toInt(rowsField);
    bool colLabels = false;
    std::string colsField = h[2];
    if (colsField.size() > 1 && ToUpperAscii(colsField.back()) == 'L') {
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
        if (StartsWithNoCase(f, "DIM=")) {
            m.dims = toInt(std::string_view(f).substr(4));
            m.dimsDeclared = true;
        }
    }

    const long long nRows = m.nRows;
    const long long nCols = m.nCols;
    m.cells.reset(static_cast<std::size_t>(nCols));
    if (rowLetter != 0)
        m.rowLabels.emplace();
    if (rowLetter == 'L')
        readLabelLines(src, fields, *m.rowLabels, nRows, "End of file reading row labels.", format.listSeparator);
    if (colLabels) {
        m.colLabels.emplace();
        readLabelLines(src, fields, *m.colLabels, nCols, "End of file reading column labels.", format.listSeparator);
    }
    sink.begin(m);

    for (long long k = 1; k <= nRows; ++k) {
        if (k % 200 == 0) {
            file.platform().readProgress(static_cast<double>(k) / static_cast<double>(nRows), k);
            file.platform().processEvents();
        }
        fields.clear();
        bool labelFirst = rowLetter == 'B';
        long long col = 0;
        while (col < nCols) {
            if (!fields.more()) {
                if (src.atEnd())
                    throw ElmkException(formatMessage("End of file reading row %d.", k));
                fields.split(src.next(), listSeparator);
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
            if (fields.hasSeparator())
                CheckDecimalChar(text, format);
            double value = 0;
            if (!parsePlainReal(text, format.decimal, value) && !TryParseReal(text, format.decimal, value)) {
                throw ElmkException("Invalid data value (" + std::string(text) + ") for row " +
                                    std::to_string(k) + ", column " + std::to_string(col));
            }
            sink.value(text, value);
        }
        if (rowLetter == 'E') {
            while (!fields.more()) {
                if (src.atEnd())
                    throw ElmkException(formatMessage("End of file reading end label for row %d.", k));
                fields.split(src.next(), listSeparator);
            }
            m.rowLabels->emplace_back(fields.take());
        }
        sink.rowDone(m, k);
    }
}

/// Keeps every value as text in the matrix's cells.
struct CellSink {
    QmxCells& cells;
    void begin(const QmxMatrix&) {}
    void value(std::string_view text, double) { cells.append(text); }
    void rowDone(const QmxMatrix&, long long) {}
};

/// Turns each row into a specimen as soon as it is complete, when the header
/// allows landmark data at all; otherwise only reads on, so that the errors
/// of the data come first as they would for a whole matrix.
class SpecimenSink {
public:
    explicit SpecimenSink(TdataList& list) : list_(list) {}

    void begin(const QmxMatrix& m)
    {
        d_ = m.dims;
        active_ = m.missingFlag == 0 && (d_ == 2 || d_ == 3) && m.nCols % d_ == 0 && m.nCols / d_ >= 3;
        nLM_ = active_ ? m.nCols / d_ : 0;
    }
    void value(std::string_view, double v)
    {
        if (active_)
            row_.push_back(v);
    }
    void rowDone(const QmxMatrix& m, long long r)
    {
        if (!active_)
            return;
        auto s = std::make_unique<TSpecimen>(nLM_, d_);
        const double* v = row_.data();
        if (d_ == 2) {
            for (auto& p : s->xy()->data()) {
                p = Tcoords{v[0], v[1]};
                v += 2;
            }
        } else {
            for (auto& p : s->xyz()->data()) {
                p = Tcoords3{v[0], v[1], v[2]};
                v += 3;
            }
        }
        row_.clear();
        const auto at = static_cast<std::size_t>(r - 1);
        if (m.rowLabels && at < m.rowLabels->size() && !(*m.rowLabels)[at].empty())
            s->setID((*m.rowLabels)[at]);
        else
            s->setID("Spec" + std::to_string(r));
        if (s->ID().find('.') != std::string::npos)
            s->setImageFn(s->ID());
        TSpecimen& added = list_.Add(std::move(s));
        added.Centroids();
        added.MinMax();
        last_ = &added;
    }
    TSpecimen* last() const { return last_; }

private:
    TdataList& list_;
    std::vector<double> row_;
    TSpecimen* last_ = nullptr;
    bool active_ = false;
    int d_ = 2;
    int nLM_ = 0;
};

}  // namespace

bool ReadQmxMatrix(TextReader& file, NumberFormat format, QmxMatrix& matrix)
{
    CellSink sink{matrix.cells};
    readMatrix(file, format, matrix, sink);
    return true;
}

bool ReadQmxLandmarks(TextReader& file, NumberFormat format, TSpecimen*& specimen, TdataList& list)
{
    list.setAnyImages(false);
    try {
        QmxMatrix m;
        SpecimenSink sink(list);
        readMatrix(file, format, m, sink);

        if (m.missingFlag != 0)
            throw ElmkException("No misssing values permitted");
        const int d = m.dims;
        // Anything but 2 or 3 has no specimen form (and 0 would divide by zero).
        if (d != 2 && d != 3)
            throw ElmkException("Error: number of dimensions must be 2 or 3");
        if (m.nCols % d != 0)
            throw ElmkException("Error: number of columns not a multple of dimensions");
        if (m.nCols / d < 3)
            throw ElmkException("Error: cannot use < 3 landmarks");

        if (sink.last() == nullptr)
            return false;
        specimen = sink.last();
        return true;
    } catch (...) {
        list.Clear();
        throw;
    }
}

}  // namespace marlix
