#include "formats/qmx_reader.h"

#include "formats/params.h"
#include "formats/qmx_rows.h"
#include "formats/read_refusal.h"
#include "formats/text_reader.h"
#include "model/lmkcomm.h"
#include "model/platform.h"
#include "model/text_helpers.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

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

/// Hands the fields of whole lines to `add` until `count` were handed.
template <class Add>
void readLabelLines(LineSource& src, FieldCursor& fields, long long count, const char* eofMessage,
                    char listSeparator, Add add)
{
    for (long long n = 0; n < count;) {
        if (src.atEnd())
            throw ElmkException(eofMessage);
        fields.split(src.next(), listSeparator);
        for (; fields.more(); ++n)
            add(fields.take());
    }
}

/// Reads up to the header line (skipping comments and empty lines) and
/// returns it, trimmed.
std::string_view findHeader(LineSource& src)
{
    bool firstLine = true;
    for (;;) {
        if (src.atEnd())
            throw ElmkException("Empty file");
        const std::string_view line = TrimBlanks(src.next());
        if (firstLine && StartsWithNoCase(line, "LM"))
            throw ElmkException("Wrong format, perhaps this is a lmk file?");
        firstLine = false;
        if (line.empty() || line.front() == '"' || line.front() == '\'')
            continue;
        return line;
    }
}

/// Reads the header and labels into `m`, then every value. `sink` hears of
/// the header (begin, with the row labels' place: 'L', 'B', 'E' or 0), of
/// each value (its text after missing-value substitution, and its number)
/// and of the end of each row. A sink whose keepsRowLabels is false gets
/// the B and E labels through rowLabel instead, and the L labels (as many
/// as the lines hold) through leadingRowLabel: `m.rowLabels` then stays
/// empty.
template <class Sink>
void readMatrix(TextReader& file, NumberFormat format, QmxMatrix& m, Sink& sink)
{
    m = QmxMatrix{};
    RefuseUtf16Text(file);
    const char listSeparator = format.listSeparator;
    LineSource src(file);
    FieldCursor fields;

    const std::string_view header = findHeader(src);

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
    if (rowLetter == 'L') {
        readLabelLines(src, fields, nRows, "End of file reading row labels.", format.listSeparator,
                       [&](std::string_view label) {
                           if constexpr (Sink::keepsRowLabels)
                               m.rowLabels->emplace_back(label);
                           else
                               sink.leadingRowLabel(m, label);
                       });
    }
    if (colLabels) {
        m.colLabels.emplace();
        readLabelLines(src, fields, nCols, "End of file reading column labels.", format.listSeparator,
                       [&](std::string_view label) { m.colLabels->emplace_back(label); });
    }
    sink.begin(m, rowLetter);

    // The fields of the lines in hand, for ReadQmxRows.
    struct Lines {
        LineSource& src;
        FieldCursor& fields;
        char listSeparator;
        void clear() { fields.clear(); }
        bool more() const { return fields.more(); }
        std::string_view take() { return fields.take(); }
        bool nextLine()
        {
            if (src.atEnd())
                return false;
            fields.split(src.next(), listSeparator);
            return true;
        }
    } lines{src, fields, listSeparator};

    // What is read goes to the sink: values checked and converted, labels kept.
    struct Row {
        TextReader& file;
        NumberFormat format;
        QmxMatrix& m;
        Sink& sink;
        const FieldCursor& fields;
        long long nRows;
        void start(long long k)
        {
            if (k % 200 == 0) {
                file.platform().readProgress(static_cast<double>(k) / static_cast<double>(nRows), k);
                file.platform().processEvents();
            }
        }
        void label(std::string_view text)
        {
            if constexpr (Sink::keepsRowLabels)
                m.rowLabels->emplace_back(text);
            else
                sink.rowLabel(text);
        }
        void value(std::string_view text, long long k, long long col)
        {
            if (text.size() == 1 && text[0] == format.decimal) {
                m.missingFlag = 1;
                text = m.missingCode;
            }
            if (fields.hasSeparator())
                CheckDecimalChar(text, format);
            double v = 0;
            if (!parsePlainReal(text, format.decimal, v) && !TryParseReal(text, format.decimal, v)) {
                throw ElmkException("Invalid data value (" + std::string(text) + ") for row " +
                                    std::to_string(k) + ", column " + std::to_string(col));
            }
            sink.value(text, v);
        }
        void done(long long k) { sink.rowDone(m, k); }
        ElmkException endInRow(long long k, long long) const
        {
            return ElmkException(formatMessage("End of file reading row %d.", k));
        }
        ElmkException endBeforeLabel(long long k) const
        {
            return ElmkException(formatMessage("End of file reading end label for row %d.", k));
        }
    } row{file, format, m, sink, fields, nRows};

    ReadQmxRows(lines, nRows, nCols, rowLetter, row);
}

/// Keeps every value as text in the matrix's cells.
struct CellSink {
    static constexpr bool keepsRowLabels = true;
    QmxCells& cells;
    void begin(const QmxMatrix&, char) {}
    void value(std::string_view text, double) { cells.append(text); }
    void rowDone(const QmxMatrix&, long long) {}
};

/// The ID of row `r`'s specimen: its label, or one made of its number.
std::string_view rowID(std::string_view label, long long r, std::string& scratch)
{
    if (!label.empty())
        return label;
    scratch = "Spec" + std::to_string(r);
    return scratch;
}

/// The specimen of row `r` from its values (nLM × d of them) and its label.
std::unique_ptr<TSpecimen> makeSpecimen(const std::vector<double>& row, int nLM, int d, long long r,
                                        std::string_view label)
{
    auto s = std::make_unique<TSpecimen>(nLM, d);
    const double* v = row.data();
    if (d == 2) {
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
    std::string scratch;
    s->setID(std::string(rowID(label, r, scratch)));
    if (s->ID().find('.') != std::string::npos)
        s->setImageFn(s->ID());
    s->Centroids();
    s->MinMax();
    return s;
}

/// Turns each row into a specimen as soon as it is complete, when the header
/// allows landmark data at all; otherwise only reads on, so that the errors
/// of the data come first as they would for a whole matrix.
class SpecimenSink {
public:
    static constexpr bool keepsRowLabels = true;

    explicit SpecimenSink(TdataList& list) : list_(list) {}

    void begin(const QmxMatrix& m, char)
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
        const auto at = static_cast<std::size_t>(r - 1);
        const std::string_view label =
            m.rowLabels && at < m.rowLabels->size() ? std::string_view((*m.rowLabels)[at]) : std::string_view();
        last_ = &list_.Add(makeSpecimen(row_, nLM_, d_, r, label));
        row_.clear();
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

/// The first reading of CheckQmxLandmarks: every value is read and checked,
/// nothing is kept but what goes to `ids`, when there is one.
struct CheckSink {
    static constexpr bool keepsRowLabels = false;
    explicit CheckSink(const QmxRowIDSink& idSink) : ids(idSink) {}
    const QmxRowIDSink& ids;
    char rowLetter = 0;
    long long leading = 0;
    std::string label;
    std::string scratch;
    void begin(const QmxMatrix&, char letter) { rowLetter = letter; }
    void leadingRowLabel(const QmxMatrix& m, std::string_view text)
    {
        if (ids && leading < m.nRows) {
            ++leading;
            CallSink([&] { ids(rowID(text, leading, scratch)); });
        }
    }
    void rowLabel(std::string_view text)
    {
        if (ids)
            label.assign(text);
    }
    void value(std::string_view, double) {}
    void rowDone(const QmxMatrix&, long long r)
    {
        if (ids && rowLetter != 'L')
            CallSink([&] { ids(rowID(label, r, scratch)); });
    }
};

/// The landmark checks of a matrix read whole, in the order the reader
/// makes them.
void checkLandmarkMatrix(const QmxMatrix& m)
{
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
}

/// The second reading of ReadQmxLandmarksEach: hands over each row's
/// specimen and calls `changed` where the file differs from the first
/// reading's `shape`. Without a first reading (no `shape`), as
/// ReadQmxLandmarksOnce: rows are handed over while the header allows
/// landmark data and no value is missing. Labels on lines of their own are
/// read, one at a time, from a second reader of the same file.
class EachSink {
public:
    static constexpr bool keepsRowLabels = false;

    EachSink(const QmxLandmarkShape* shape, TextReader* labels, NumberFormat format, const QmxSpecimenSink& take,
             const std::function<void()>& changed)
        : shape_(shape), labelReader_(labels), format_(format), take_(take), changed_(changed)
    {
    }
    /// Without a first reading: a reader for labels on lines of their own.
    EachSink(std::function<TextReader()> openLabels, NumberFormat format, const QmxSpecimenSink& take,
             const std::function<void()>& changed)
        : EachSink(nullptr, nullptr, format, take, changed)
    {
        openLabels_ = std::move(openLabels);
    }

    void begin(const QmxMatrix& m, char rowLetter)
    {
        rowLetter_ = rowLetter;
        if (shape_) {
            if (m.nRows != shape_->nRows || m.nCols != shape_->nLM * shape_->dims || m.dims != shape_->dims ||
                m.missingFlag != 0 || rowLetter != shape_->rowLabelPlace || (rowLetter == 'L' && !labelReader_))
                CallSink(changed_);
            nLM_ = shape_->nLM;
        } else {
            const int d = m.dims;
            active_ = m.missingFlag == 0 && (d == 2 || d == 3) && m.nCols % d == 0 && m.nCols / d >= 3;
            if (!active_)
                return;  // read on: the values' errors come first
            if (rowLetter == 'L' && openLabels_) {
                ownLabels_.emplace(CallSink(openLabels_));
                labelReader_ = &*ownLabels_;
            }
            nLM_ = m.nCols / d;
        }
        dims_ = m.dims;
        if (rowLetter == 'L') {
            labels_.emplace(*labelReader_);
            findHeader(*labels_);
        }
    }
    char rowLetter() const { return rowLetter_; }
    void leadingRowLabel(const QmxMatrix&, std::string_view) {}
    void rowLabel(std::string_view label) { label_.assign(label); }
    void value(std::string_view, double v)
    {
        if (active_)
            row_.push_back(v);
    }
    void rowDone(const QmxMatrix& m, long long r)
    {
        if (!active_ || m.missingFlag != 0) {
            row_.clear();
            return;
        }
        std::string_view label = label_;
        if (labels_) {
            while (!labelFields_.more()) {
                if (labels_->atEnd())
                    CallSink(changed_);
                labelFields_.split(labels_->next(), format_.listSeparator);
            }
            label = labelFields_.take();
        }
        auto specimen = makeSpecimen(row_, nLM_, dims_, r, label);
        CallSink([&] { take_(std::move(specimen)); });
        row_.clear();
    }

private:
    const QmxLandmarkShape* shape_;
    std::function<TextReader()> openLabels_;
    std::optional<TextReader> ownLabels_;
    char rowLetter_ = 0;
    bool active_ = true;
    int nLM_ = 0;
    int dims_ = 2;
    TextReader* labelReader_;
    NumberFormat format_;
    const QmxSpecimenSink& take_;
    const std::function<void()>& changed_;
    std::optional<LineSource> labels_;
    FieldCursor labelFields_;
    std::string label_;
    std::vector<double> row_;
};

}  // namespace

bool ReadQmxMatrix(TextReader& file, NumberFormat format, QmxMatrix& matrix)
{
    CellSink sink{matrix.cells};
    ReadPlaced(file, [&] { readMatrix(file, format, matrix, sink); });
    return true;
}

bool ReadQmxLandmarks(TextReader& file, NumberFormat format, TSpecimen*& specimen, TdataList& list)
{
    list.setAnyImages(false);
    try {
        QmxMatrix m;
        SpecimenSink sink(list);
        ReadPlaced(file, [&] {
            readMatrix(file, format, m, sink);
            checkLandmarkMatrix(m);
        });

        if (sink.last() == nullptr)
            return false;
        specimen = sink.last();
        return true;
    } catch (...) {
        list.Clear();
        throw;
    }
}

QmxLandmarkShape CheckQmxLandmarks(TextReader& file, NumberFormat format, const QmxRowIDSink& ids)
{
    QmxMatrix m;
    CheckSink sink(ids);
    ReadPlaced(file, [&] {
        readMatrix(file, format, m, sink);
        checkLandmarkMatrix(m);
    });
    return {m.nRows, m.nCols / m.dims, m.dims, sink.rowLetter};
}

void ReadQmxLandmarksEach(TextReader& file, TextReader* labels, NumberFormat format, const QmxLandmarkShape& shape,
                          const QmxSpecimenSink& take, const std::function<void()>& changed)
{
    QmxMatrix m;
    EachSink sink(&shape, labels, format, take, changed);
    ReadPlaced(file, [&] {
        readMatrix(file, format, m, sink);
        // A missing value is only known once read.
        if (m.missingFlag != 0)
            CallSink(changed);
    });
}

QmxLandmarkShape ReadQmxLandmarksOnce(TextReader& file, const std::function<TextReader()>& openLabels,
                                      NumberFormat format, const QmxSpecimenSink& take,
                                      const std::function<void()>& changed)
{
    QmxMatrix m;
    EachSink sink(openLabels, format, take, changed);
    ReadPlaced(file, [&] {
        readMatrix(file, format, m, sink);
        checkLandmarkMatrix(m);
    });
    return {m.nRows, m.nCols / m.dims, m.dims, sink.rowLetter()};
}

}  // namespace marlix
