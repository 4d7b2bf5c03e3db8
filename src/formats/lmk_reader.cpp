/*
 * Turns a text of KEYWORD=value lines into specimens. One reader object walks the text: run()
 * reads a keyword line and passes control to the method for that block, LM= or LM3= opens a new
 * specimen, and the keywords after it fill that one through current_. The specimens either collect
 * in a list or, with a sink, leave one at a time as soon as the next one begins. Some malformed
 * counts and headers end the reading with a false result and a reason, while other errors reach
 * the caller as exceptions.
 */
#include "formats/coordinates.h"
#include "formats/lmk_file.h"
#include "formats/params.h"
#include "formats/read_refusal.h"
#include "formats/text_reader.h"
#include "model/platform.h"
#include "model/text_helpers.h"
#include "model/file_paths.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace marlix {

namespace {

// keyword == name, in a size test and a compare of known length that the
// compiler writes out: every line of a file goes through a few of these.
template <std::size_t N>
bool Is(const std::string& keyword, const char (&name)[N])
{
    // N counts the terminating NUL, so "LM" has N = 3 and two bytes are compared. The size test
    // comes first, which keeps LM3 from matching LM and memcmp inside the keyword. Case matters
    // here.
    return keyword.size() == N - 1 && std::memcmp(keyword.data(), name, N - 1) == 0;
}

// Signals a stop with result false; carries the reason for the caller.
struct StopReading {
    // Ends up in the caller's whyStopped. The struct has no base class, so the FileError handlers
    // in the curve and outline readers let it pass up to the entry functions.
    std::string reason;
};

// Holds references to the text and the list, so both must outlive it. It is made for one run(),
// because the specimen counter and the last keyword carry on from line to line.
class LmkReader {
public:
    // Without a sink the specimens stay in `list`. specimensBefore shifts the numbering for a text
    // that is part of a file: with 10, the first specimen read is number 11 in messages and gets
    // the default ID 10.
    LmkReader(TextReader& file, TdataList& list, NumberFormat fmt, const SpecimenSink* sink = nullptr,
              int specimensBefore = 0, const SpecimenStartSink* starts = nullptr)
        : f_(file), list_(list), fmt_(fmt), sink_(sink), starts_(starts), counter_(specimensBefore)
    {
    }

    void run();

private:
    void readLandmarks(int dims);
    void readCurves();
    void readOutlines();
    void readPointsOutline(TOutlineList& outlines, int p);
    void readRadiiOutline(TOutlineList& outlines, int r);
    void readRadiiXYOutline(TOutlineList& outlines, int p);
    void readChainOutline(TOutlineList& outlines, int p);

    // ReadKeywordLine into the reader's one keyword variable: a line without
    // '=' keeps the previous line's keyword, as users' files have relied on.
    void readParameterLine()
    {
        // Both are taken before the line is read, so that they give the start of the keyword line
        // and not of the line after it.
        lineOfKeyword_ = f_.lineNumber();
        offsetOfKeyword_ = f_.position();
        ReadKeywordLine(f_, keyword_, value_, rest_);
    }
    // ParseIntValue of the value; -1 (empty) stops the reading.
    int countValue()
    {
        // Other negative numbers are returned as they are, because RADII= uses the sign; each
        // caller decides what a negative count means.
        const int n = ParseIntValue(value_);
        if (n == -1)
            throw StopReading{"the count on line " + std::to_string(lineOfKeyword_) + " (" + keyword_ +
                              "=) is empty or -1"};
        return n;
    }
    // A count that must not be negative.
    int nonNegativeCount()
    {
        // So -1 ends the reading with a reason, while -2 raises RangeError.
        const int n = countValue();
        if (n < 0)
            throw RangeError();
        return n;
    }
    std::string specimenText() const
    {
        // Needs a current specimen. Before an ID= line is met, the ID is the zero-based default,
        // so the third specimen of a file reads "specimen 3 (ID=2)".
        return "specimen " + std::to_string(counter_) + " (ID=" + current_->ID() + ")";
    }
    // The file ended before `total` items of a block were read.
    void checkNotAtEnd(long long done, long long total, const char* what)
    {
        // Called before each item is read, so `done` is the number of items already complete.
        if (f_.eof()) [[unlikely]]
            throwEndReached(done, total, what);
    }
    [[noreturn]] void throwEndReached(long long done, long long total, const char* what) const
    {
        throw ElmkException("Error in file,\nend of file reached after " + std::to_string(done) + " of " +
                                std::to_string(total) + " " + what + "\nfor " + specimenText());
    }
    // ReadKeywordLine splits the text after '=' in two; this joins the parts again with one blank,
    // which stands at the end when rest_ is empty.
    std::string textValueAndRest() const { return value_ + ' ' + rest_; }
    // With a sink, the finished specimen leaves the list for it.
    void handOver()
    {
        // The list is empty at the first LM= line, when there is nothing to hand over yet.
        // current_ is cleared first because the specimen it points to is about to change owner.
        if (sink_ && !list_.empty()) {
            current_ = nullptr;
            CallSink([this] { (*sink_)(list_.Extract(0)); });
        }
    }

    TextReader& f_;
    TdataList& list_;
    NumberFormat fmt_;
    const SpecimenSink* sink_ = nullptr;
    const SpecimenStartSink* starts_ = nullptr;
    // Not owned: points into list_, and is null until the first LM= or LM3= line and after a
    // hand-over.
    TSpecimen* current_ = nullptr;
    int counter_ = 0;
    long long lineOfKeyword_ = 0;
    std::uint64_t offsetOfKeyword_ = 0;
    std::string keyword_;
    std::string value_;
    std::string rest_;
    // Scratch storage kept between lines and blocks, so that reading a long file does not allocate
    // anew for each one. The contents mean nothing once a block is done.
    std::vector<std::string> fieldStorage_;
    std::vector<Tcoords> points_;
    std::vector<Tcoords3> points3_;
};

void LmkReader::run()
{
    RefuseUtf16Text(f_);
    bool first = true;
    while (!f_.seekEof()) {
        readParameterLine();
        // This check also guarantees that current_ is set before the branches below use it. A text
        // without any keyword line never gets here and gives no specimens and no error.
        if (first && !Is(keyword_, "LM") && !Is(keyword_, "LM3"))
            throw ElmkException("Invalid format: a lmk file must begin with LM= or LM3=");
        first = false;

        if (Is(keyword_, "LM")) {
            readLandmarks(2);
        } else if (Is(keyword_, "LM3")) {
            readLandmarks(3);
        } else if (Is(keyword_, "CURVES")) {
            readCurves();
        } else if (Is(keyword_, "OUTLINES")) {
            readOutlines();
        } else if (Is(keyword_, "IMAGE")) {
            list_.setAnyImages(true);
            // A repeat is recognized by the field already holding text, here and for COMMENT and
            // VARIABLES.
            if (!current_->ImageFn().empty())
                throw ElmkException("Error in file,\nIMAGE given more than once\nfor same specimen");
            current_->setImageFn(std::string(TrimBlanks(textValueAndRest())));
        } else if (Is(keyword_, "ID")) {
            // No test for a repeat: every specimen starts with a default ID, so a filled ID says
            // nothing, and the last ID= line wins.
            current_->setID(textValueAndRest());
        } else if (Is(keyword_, "COMMENT")) {
            if (!current_->comment().empty())
                throw ElmkException("Error in file,\nCOMMENT given more than once\nfor same specimen");
            current_->setComment(textValueAndRest());
        } else if (Is(keyword_, "VARIABLES")) {
            if (!current_->Variables().empty())
                throw ElmkException("Error in file,\nVARIABLES given more than once\nfor same specimen");
            current_->setVariables(textValueAndRest());
        } else if (Is(keyword_, "SCALE")) {
            // Zero stands for "no scale yet".
            if (current_->scale() != 0)
                throw ElmkException("Error in file,\nSCALE given more than once\nfor same specimen");
            // A list separator in the number is taken as the decimal character: with '.' as
            // decimal and ',' as separator, "0,5" is read as 0.5.
            std::string number = value_;
            for (char& c : number)
                if (c == fmt_.listSeparator)
                    c = fmt_.decimal;
            current_->setScale(ParseReal(number, fmt_));
        } else {
            throw ElmkException("Error in file,\nunrecognized parameter: " + keyword_);
        }
    }
    // The last specimen has no LM= line after it to push it out, so it is handed over here.
    handOver();
}

void LmkReader::readLandmarks(int dims)
{
    f_.platform().processEvents();
    ++counter_;
    // Progress is told once in 256 specimens; a text of size 0 has no fraction to tell and reports
    // -1.
    if (counter_ % 256 == 0)
        f_.platform().readProgress(f_.size() > 0 ? f_.fractionRead() : -1.0, counter_);
    // The count is checked before the hand-over, so a bad count on this line also keeps the
    // previous specimen from reaching the sink.
    const int n = nonNegativeCount();
    // Must come before the start call and before Add: the sink gets specimen k before the start of
    // k + 1 is told, and the list never holds two specimens in sink mode.
    handOver();
    if (starts_)
        CallSink([this] { (*starts_)(offsetOfKeyword_, lineOfKeyword_); });
    auto specimen = std::make_unique<TSpecimen>(0, dims);
    // The zero-based position in the list (in the file when handed over one by one).
    specimen->setID(std::to_string(sink_ ? counter_ - 1 : list_.Count()));
    // The list owns the specimen from here on. current_ is set before the points are read, so that
    // an error among them can name the specimen.
    current_ = &list_.Add(std::move(specimen));
    // LM=0 is valid: the specimen has no landmarks but can still take curves, outlines and the
    // other keywords.
    if (n == 0)
        return;

    // The points go to scratch storage first: a count is never trusted to
    // reserve memory, so a file that ends early fails before allocating it.
    double v[3];
    if (dims == 2) {
        points_.clear();
        for (int k = 0; k < n; ++k) {
            checkNotAtEnd(k, n, "landmarks");
            ParseCoordinateLine(f_.readLine(), 2, fmt_, v, fieldStorage_);
            points_.push_back(Tcoords{v[0], v[1]});
        }
        auto xy = std::make_unique<Txy>(n);
        std::copy(points_.begin(), points_.end(), xy->data().begin());
        current_->setXy(std::move(xy));
        current_->setNLM(n);
        // Both follow setXy and setNLM, once the points and their number are in place; they are
        // called for two dimensions only.
        current_->Centroids();
        current_->MinMax();
    } else {
        points3_.clear();
        for (int k = 0; k < n; ++k) {
            checkNotAtEnd(k, n, "landmarks");
            ParseCoordinateLine(f_.readLine(), 3, fmt_, v, fieldStorage_);
            points3_.push_back(Tcoords3{v[0], v[1], v[2]});
        }
        auto xyz = std::make_unique<Txyz>(n);
        std::copy(points3_.begin(), points3_.end(), xyz->data().begin());
        current_->setXyz(std::move(xyz));
        current_->setNLM(n);
    }
}

void LmkReader::readCurves()
{
    if (current_->Curves())
        throw ElmkException("Error in file,\nCURVES given more than once\nfor same specimen");
    const int c = countValue();
    try {
        for (int i = 0; i < c; ++i) {
            checkNotAtEnd(i, c, "curves");
            // Overwrites keyword_ and value_, which is why the number of curves was put in `c`
            // beforehand.
            readParameterLine();
            if (!Is(keyword_, "POINTS"))
                throw ElmkException("Error in file,\nPOINTS= not found");
            const int p = nonNegativeCount();
            points_.clear();
            double v[2];
            for (int k = 0; k < p; ++k) {
                checkNotAtEnd(k, p, "curve points");
                ParseCoordinateLine(f_.readLine(), 2, fmt_, v, fieldStorage_);
                points_.push_back(Tcoords{v[0], v[1]});
            }
            // The curve is created only when all its points have been read, so a text that ends
            // early leaves no half-filled curve.
            Txy& curve = current_->CreateCurve(p);
            std::copy(points_.begin(), points_.end(), curve.data().begin());
        }
    } catch (const FileError&) {
        // The text of the FileError is dropped; users see only which specimen failed.
        throw ElmkException("Error in reading curve for " + specimenText());
    }
}

void LmkReader::readOutlines()
{
    if (current_->OutlineList())
        throw ElmkException("Error in file,\nOUTLINES given more than once\nfor same specimen");
    const int k = countValue();
    // Made even for OUTLINES=0, so that a second OUTLINES= line is still recognized as a repeat.
    current_->setOutlineList(std::make_unique<TOutlineList>());
    TOutlineList& outlines = *current_->OutlineList();
    try {
        for (int i = 0; i < k; ++i) {
            checkNotAtEnd(i, k, "outlines");
            readParameterLine();
            // The count is passed on with its sign: RADII reads a direction from it, the other
            // three refuse a negative one with RangeError.
            if (Is(keyword_, "POINTS"))
                readPointsOutline(outlines, countValue());
            else if (Is(keyword_, "RADII"))
                readRadiiOutline(outlines, countValue());
            else if (Is(keyword_, "RADIIXY"))
                readRadiiXYOutline(outlines, countValue());
            else if (Is(keyword_, "CHAIN"))
                readChainOutline(outlines, countValue());
            else
                throw ElmkException("Error in file,\nPOINTS= or CHAIN= or RADII= not found");
        }
    } catch (const FileError&) {
        // The message has no closing parenthesis; users have seen it so.
        throw ElmkException("Error in reading outline for specimen " + std::to_string(counter_) +
                            " (ID=" + current_->ID());
    }
}

void LmkReader::readPointsOutline(TOutlineList& outlines, int p)
{
    if (p < 0)
        throw RangeError();
    std::vector<Ticoords> pts;
    std::vector<std::string>& fields = fieldStorage_;
    for (int i = 0; i < p; ++i) {
        checkNotAtEnd(i, p, "outline points");
        const int count = SplitFields(f_.readLine(), ' ', fields);
        // Fields after the second are ignored.
        if (count < 2)
            throw ListIndexError(count);
        double x = 0;
        double y = 0;
        try {
            x = ParseReal(fields[0], fmt_);
            y = ParseReal(fields[1], fmt_);
        } catch (const ConversionError& e) {
            throw ElmkException(std::string(e.what()) + "\nBad decimal character in XY points? should be:" +
                                fmt_.decimal);
        }
        // Outline points are kept as whole numbers, so the decimals in the file are rounded away
        // here.
        pts.push_back(Ticoords{RoundToInt(x), RoundToInt(y)});
    }
    TOutline& outline = outlines.Add(std::make_unique<TOutline>(p, 0, 0, OutlineXY, 0.0, 0.0));
    for (int i = 0; i < p; ++i) {
        // Indexes start at 1: the first is the point, the second is 1 for x and 2 for y.
        outline.putPij(i + 1, 1, pts[static_cast<std::size_t>(i)].x);
        outline.putPij(i + 1, 2, pts[static_cast<std::size_t>(i)].y);
    }
    outline.setN(p);
}

void LmkReader::readRadiiOutline(TOutlineList& outlines, int r)
{
    // The sign gives the direction and the size gives the count: RADII=-36 means 36 radii,
    // clockwise. Widening first matters because the lowest int has no positive counterpart in int.
    const long long total = std::llabs(static_cast<long long>(r));
    checkNotAtEnd(0, total, "radii");
    const long long headerLine = f_.lineNumber();
    std::string header(f_.readLine());
    if (CountTokens(header) != 4)
        throw StopReading{"the RADII header on line " + std::to_string(headerLine) + " does not hold 4 fields"};
    // The two exception types caught below get the same hint about the decimal character through
    // this.
    const auto radiiError = [this](const std::exception& e) {
        return ElmkException(std::string(e.what()) + "\nBad decimal character in radii? should be:" + fmt_.decimal);
    };
    std::int32_t x1 = 0;
    std::int32_t y1 = 0;
    double xBar = 0;
    double yBar = 0;
    try {
        x1 = ParseIntValue(GetToken(header, 1, f_.platform()));
        y1 = ParseIntValue(GetToken(header, 2, f_.platform()));
        xBar = ParseReal(GetToken(header, 3, f_.platform()), fmt_);
        yBar = ParseReal(GetToken(header, 4, f_.platform()), fmt_);
    } catch (const ElmkException& e) {
        throw radiiError(e);
    } catch (const ConversionError& e) {
        throw radiiError(e);
    }

    std::vector<double> radii;
    // The radii may be spread over any number of lines. With RADII=3, the lines "1.0 2.0" and "3.0
    // 4.0" fail at the fourth value with index 4, because a line is read to its end even when the
    // count is reached within it.
    while (static_cast<long long>(radii.size()) < total) {
        if (f_.seekEoln())
            f_.skipLine();
        // Tested after the skip above, since skipping an empty line may have reached the end of
        // the text.
        checkNotAtEnd(static_cast<long long>(radii.size()), total, "radii");
        const std::string_view line = TrimBlanks(f_.readLine());
        std::size_t pos = 0;
        while (pos < line.size()) {
            const std::size_t space = line.find(' ', pos);
            const std::size_t end = space == std::string_view::npos ? line.size() : space;
            // Two blanks in a row give an empty piece, which is passed over: "5  7" yields 5,
            // nothing, then 7.
            if (end > pos) {
                const std::string_view token = line.substr(pos, end - pos);
                double v = 0;
                if (!TryParseReal(token, fmt_.decimal, v)) {
                    throw ElmkException("'" + std::string(token) +
                                        "' is not a valid floating point value\nBad decimal character in radii? "
                                        "should be:" +
                                        fmt_.decimal);
                }
                // Values beyond the count fail as the radii store would.
                if (static_cast<long long>(radii.size()) >= total)
                    throw ElmkException("subscript out of bounds in\nTVect.puti: " + std::to_string(radii.size() + 1));
                radii.push_back(v);
            }
            pos = end + 1;
        }
    }
    TOutline& outline = outlines.Add(std::make_unique<TOutline>(static_cast<int>(total), x1, y1, OutlineRadii, xBar, yBar));
    outline.setClockwise(r < 0);
    for (std::size_t i = 0; i < radii.size(); ++i)
        outline.putri(static_cast<int>(i + 1), radii[i]);
    outline.setN(static_cast<int>(total));
}

void LmkReader::readRadiiXYOutline(TOutlineList& outlines, int p)
{
    if (p < 0)
        throw RangeError();
    std::vector<Ticoords> pts;
    for (int i = 0; i < p; ++i) {
        checkNotAtEnd(i, p, "XY radii");
        const std::string line(f_.readLine());
        try {
            // Tokens are counted from 1, and anything after the second is ignored.
            const double x = ParseReal(GetToken(line, 1, f_.platform()), fmt_);
            const double y = ParseReal(GetToken(line, 2, f_.platform()), fmt_);
            pts.push_back(Ticoords{RoundToInt(x), RoundToInt(y)});
        } catch (const ConversionError& e) {
            throw ElmkException(std::string(e.what()) + "\nBad decimal character in XY radii?");
        }
    }
    TOutline& outline = outlines.Add(std::make_unique<TOutline>(p, 0, 0, OutlineRadiiXY, 0.0, 0.0));
    for (int i = 0; i < p; ++i) {
        outline.putRij(i + 1, 1, pts[static_cast<std::size_t>(i)].x);
        outline.putRij(i + 1, 2, pts[static_cast<std::size_t>(i)].y);
    }
    outline.setN(p);
}

void LmkReader::readChainOutline(TOutlineList& outlines, int p)
{
    if (p < 0)
        throw RangeError();
    // Unlike the other outlines, this one is allocated before its codes are read, so the limit
    // bounds what a count in the file can make it reserve.
    if (p > MaxChainCodes)
        throw ElmkException("Error in file,\nCHAIN=" + std::to_string(p) + " is longer than " +
                            std::to_string(MaxChainCodes) + " codes\nfor " + specimenText());
    std::int32_t x1 = 0;
    std::int32_t y1 = 0;
    // readOutlines catches this FileError and replaces its text with the message that names the
    // specimen.
    if (!f_.readInteger(x1) || !f_.readInteger(y1))
        throw FileError("bad chain start point");
    f_.skipLine();
    TOutline& outline = outlines.Add(std::make_unique<TOutline>(p, x1, y1, OutlineChain, 0.0, 0.0));
    // A count of 0 reads no codes: the writer puts no code line after the start point.
    int count = 0;
    while (count < p) {
        if (f_.seekEoln())
            f_.skipLine();
        checkNotAtEnd(count, p, "chain codes");
        // Only '0' to '7' count as codes, stored as 0 to 7 from index 1. Any other character is
        // passed over, so blanks between codes do no harm.
        const int c = f_.readChar();
        if (c >= '0' && c <= '7') {
            ++count;
            outline.Puti(count, static_cast<std::uint8_t>(c - '0'));
        }
    }
    // Drops what is left of the last code line, so that the next keyword is read from a fresh
    // line. With p = 0 no code line was read, and a skip would swallow the next keyword line.
    if (p > 0)
        f_.skipLine();
    outline.setN(p);
}

}  // namespace

// Makes the list if the caller passes none. On any failure the list is destroyed and firstSpecimen
// set to null, whether the result is false or an exception. On success firstSpecimen points into
// the list, which keeps ownership; a text without specimens gives true and leaves firstSpecimen
// alone if the list is empty.
bool ReadLmkFile(TextReader& file, TSpecimen*& firstSpecimen, std::unique_ptr<TdataList>& list, NumberFormat fmt,
                 std::string* whyStopped)
{
    if (!list)
        list = std::make_unique<TdataList>();
    list->setAnyImages(false);
    try {
        ReadPlaced(file, [&] { LmkReader(file, *list, fmt).run(); });
    } catch (const StopReading& stop) {
        list.reset();
        firstSpecimen = nullptr;
        if (whyStopped)
            *whyStopped = stop.reason;
        return false;
    } catch (...) {
        list.reset();
        firstSpecimen = nullptr;
        throw;
    }
    if (list->Count() > 0)
        firstSpecimen = &list->Items(0);
    return true;
}

bool ReadLmkFileEach(TextReader& file, const SpecimenSink& take, NumberFormat fmt, std::string* whyStopped)
{
    return ReadLmkFilePart(file, take, fmt, 0, whyStopped);
}

namespace {

// The local list holds at most the specimen being read. Specimens already handed over stay with
// the sink when a later one fails, whereas ReadLmkFile gives up the whole list.
bool ReadHandingOver(TextReader& file, const SpecimenSink& take, NumberFormat fmt, int specimensBefore,
                     const SpecimenStartSink* starts, std::string* whyStopped)
{
    TdataList current;
    try {
        ReadPlaced(file, [&] { LmkReader(file, current, fmt, &take, specimensBefore, starts).run(); });
    } catch (const StopReading& stop) {
        if (whyStopped)
            *whyStopped = stop.reason;
        return false;
    }
    return true;
}

}  // namespace

// The text must itself begin with LM= or LM3=, as the first-keyword check applies to a part too.
// specimensBefore is the number of specimens in front of it, so that default IDs and messages
// match a reading of the whole file.
bool ReadLmkFilePart(TextReader& file, const SpecimenSink& take, NumberFormat fmt, int specimensBefore,
                     std::string* whyStopped, const SpecimenStartSink* start)
{
    return ReadHandingOver(file, take, fmt, specimensBefore, start, whyStopped);
}

// The calls alternate: start of the first specimen, take of the first, start of the second, and so
// on. A start is told before the landmarks of its specimen are read, so a failing specimen can
// have a start without a take.
bool ReadLmkFileIndexed(TextReader& file, const SpecimenSink& take, const SpecimenStartSink& start, NumberFormat fmt,
                        std::string* whyStopped)
{
    return ReadHandingOver(file, take, fmt, 0, &start, whyStopped);
}

std::string LmkNotReadMessage(const std::filesystem::path& path, const std::string& whyStopped)
{
    return "File \"" + NameFromPath(path) + "\" was not read:\n" + whyStopped;
}

// Turns the false result into an exception, so a caller gets either a complete list or an error.
std::unique_ptr<TdataList> LoadLmkFile(const std::filesystem::path& path, NumberFormat fmt, Platform& platform)
{
    TextReader reader(path);
    reader.setPlatform(platform);
    auto list = std::make_unique<TdataList>();
    TSpecimen* first = nullptr;
    std::string why;
    if (!ReadLmkFile(reader, first, list, fmt, &why))
        throw ElmkException(LmkNotReadMessage(path, why));
    return list;
}

// Compares text, not numbers: an ID of "007" does not match 7. The digits go to a local buffer,
// where 24 characters are more than the 20 digits of the largest 64-bit number.
bool HasNumberedID(const TSpecimen& specimen, std::size_t number)
{
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
    return specimen.ID() == std::string_view(digits, static_cast<std::size_t>(end - digits));
}

// Ignores case and surrounding blanks, but the '=' must follow the keyword directly: " lm3=5"
// matches and "LM =5" does not.
bool IsSpecimenLine(std::string_view line)
{
    const std::string_view t = TrimBlanks(line);
    return StartsWithNoCase(t, "LM=") || StartsWithNoCase(t, "LM3=");
}

}  // namespace marlix
