#include "formats/landmark_check.h"

#include "formats/landmark_file.h"
#include "formats/lmk_file.h"
#include "formats/params.h"
#include "formats/qmx_reader.h"
#include "formats/text_reader.h"
#include "model/lmkcomm.h"
#include "model/platform.h"
#include "model/text_helpers.h"

#include <fmt/core.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <optional>
#include <system_error>
#include <fstream>
#include <limits>
#include <memory>
#include <unordered_map>
#include <unordered_set>

namespace marlix {

namespace {

// Landmark i (from 1) of `s` as x, y and z (0 in two dimensions).
void LandmarkCoordinates(const TSpecimen& s, int i, double c[3])
{
    c[2] = 0;
    if (s.nDims() == 2) {
        const Tcoords p = s.xy()->data()[static_cast<std::size_t>(i - 1)];
        c[0] = p.x;
        c[1] = p.y;
    } else {
        const Tcoords3 p = s.xyz()->data()[static_cast<std::size_t>(i - 1)];
        c[0] = p.x;
        c[1] = p.y;
        c[2] = p.z;
    }
}

/// A piece grown past this size (a count that swallows the following
/// specimens) is not grown further: the error found so far is reported.
constexpr std::size_t kMaxPieceBytes = std::size_t{64} << 20;


/// The value after `keyword` ("ID=") when the line is that keyword line.
bool KeywordValue(std::string_view line, std::string_view keyword, std::string& value)
{
    const std::string_view t = TrimBlanks(line);
    if (!StartsWithNoCase(t, keyword))
        return false;
    value.assign(TrimBlanks(t.substr(keyword.size())));
    return true;
}

/// The lines of one specimen that the warnings point at (0 when absent).
struct SpecimenLines {
    long long lm = 0;
    long long id = 0;
    long long image = 0;
    long long scale = 0;
    long long variables = 0;
    std::string idText;
    std::string imageText;

    std::string name() const { return !idText.empty() ? idText : imageText; }
};

/// Lines of the file from one line that begins a specimen up to the next,
/// joined with LF, as the reader would meet them.
struct Piece {
    long long firstLine = 0;
    std::string text;
    std::vector<std::size_t> lineStarts;
    std::vector<SpecimenLines> specimens;
    bool blank = true;

    /// Adds the lines of `next`, which follow this piece's.
    void append(const Piece& next)
    {
        if (lineStarts.empty())
            firstLine = next.firstLine;
        const std::size_t base = text.size();
        text += next.text;
        for (const std::size_t start : next.lineStarts)
            lineStarts.push_back(base + start);
        specimens.insert(specimens.end(), next.specimens.begin(), next.specimens.end());
        blank = blank && next.blank;
    }
    void clear()
    {
        firstLine = 0;
        text.clear();
        lineStarts.clear();
        specimens.clear();
        blank = true;
    }
    /// The file's line holding byte `offset` of the text.
    long long lineAt(std::size_t offset) const
    {
        const auto it = std::upper_bound(lineStarts.begin(), lineStarts.end(), offset);
        return firstLine + static_cast<long long>(it - lineStarts.begin()) - 1;
    }
    /// The line of the last byte the reader consumed.
    long long lineReached(const TextReader& reader) const
    {
        const std::uint64_t pos = reader.position();
        return lineAt(pos == 0 ? 0 : static_cast<std::size_t>(pos - 1));
    }
    /// The text of the file's line `line`, which the piece holds.
    std::string_view lineText(long long line) const
    {
        const auto i = static_cast<std::size_t>(line - firstLine);
        const std::size_t end = i + 1 < lineStarts.size() ? lineStarts[i + 1] : text.size();
        return std::string_view(text).substr(lineStarts[i], end - lineStarts[i] - 1);
    }
    long long lastLine() const { return firstLine + static_cast<long long>(lineStarts.size()) - 1; }
    /// The specimen whose lines hold `line`, or -1 before the first.
    int specimenAt(long long line) const
    {
        int k = -1;
        for (std::size_t i = 0; i < specimens.size() && specimens[i].lm <= line; ++i)
            k = static_cast<int>(i);
        return k;
    }
};

/// Cuts the file into pieces, each beginning at a line that begins a
/// specimen (the first piece holds whatever comes before the first one).
class PieceSource {
public:
    explicit PieceSource(TextReader& file) : file_(file) {}

    bool more() { return pending_ || !file_.eof(); }

    /// Reads the next piece into `piece`. False when the file has no more lines.
    bool read(Piece& piece)
    {
        piece.clear();
        if (!more())
            return false;
        bool first = true;
        std::string value;
        while (true) {
            long long number = 0;
            if (pending_) {
                number = pendingNumber_;
                line_ = std::move(pendingLine_);
                pending_ = false;
            } else {
                if (file_.eof())
                    break;
                number = file_.lineNumber();
                line_.assign(file_.readLine());
            }
            const bool starts = IsSpecimenLine(line_);
            if (starts && !first) {
                pending_ = true;
                pendingNumber_ = number;
                pendingLine_ = std::move(line_);
                break;
            }
            if (piece.lineStarts.empty())
                piece.firstLine = number;
            first = false;
            piece.lineStarts.push_back(piece.text.size());
            piece.text += line_;
            piece.text += '\n';
            if (!TrimBlanks(line_).empty())
                piece.blank = false;
            if (starts) {
                piece.specimens.push_back(SpecimenLines{});
                piece.specimens.back().lm = number;
            } else if (!piece.specimens.empty()) {
                SpecimenLines& s = piece.specimens.back();
                if (!s.id && KeywordValue(line_, "ID=", value)) {
                    s.id = number;
                    s.idText = value;
                } else if (!s.image && KeywordValue(line_, "IMAGE=", value)) {
                    s.image = number;
                    s.imageText = value;
                } else if (!s.scale && StartsWithNoCase(TrimBlanks(line_), "SCALE=")) {
                    s.scale = number;
                } else if (!s.variables && StartsWithNoCase(TrimBlanks(line_), "VARIABLES=")) {
                    s.variables = number;
                }
            }
        }
        return true;
    }

private:
    TextReader& file_;
    bool pending_ = false;
    long long pendingNumber_ = 0;
    std::string pendingLine_;
    std::string line_;
};


/// The landmark count and dimensions of a line that begins a specimen, as
/// the reader takes them; nothing when the reader would stop at its count.
struct SpecimenForm {
    int dims = 2;
    int landmarks = 0;
    std::string keyword;  // "LM" or "LM3"
    std::string count;    // as written
};

std::optional<SpecimenForm> FormOfSpecimenLine(std::string_view line)
{
    const std::string_view t = TrimBlanks(line);
    const std::size_t eq = t.find('=');
    if (eq == std::string_view::npos)
        return std::nullopt;
    std::string_view value = TrimBlanks(t.substr(eq + 1));
    value = value.substr(0, value.find(' '));
    const auto n = ParseInteger<std::int32_t>(value, {false, PlusSign::BeforeDigits});
    if (!n || *n < 0)
        return std::nullopt;
    return SpecimenForm{eq == 3 ? 3 : 2, *n, ToUpperAscii(t.substr(0, eq)), std::string(value)};
}

/// The most common landmark count, and dimensions, of a file's specimens
/// (the earliest of equally common ones), from their first lines alone: one
/// odd first specimen must not make all the others look odd.
struct CommonForm {
    long long specimens = 0;
    int landmarks = -1;
    long long withLandmarks = 0;
    int dims = 0;
    long long withDims = 0;
};

template <typename Key>
void CountForm(std::map<Key, std::pair<long long, long long>>& counts, Key key, long long order, Key& best,
               long long& bestCount)
{
    auto& c = counts.try_emplace(key, 0, order).first->second;
    ++c.first;
    if (c.first > bestCount || (c.first == bestCount && c.second < counts[best].second)) {
        best = key;
        bestCount = c.first;
    }
}

CommonForm CommonFormOf(const std::filesystem::path& path)
{
    CommonForm common;
    std::map<int, std::pair<long long, long long>> counts;  // count -> (specimens, first)
    std::map<int, std::pair<long long, long long>> dims;
    try {
        std::error_code ec;
        if (!std::filesystem::is_regular_file(path, ec))
            return {};  // a pipe is read once: no counts to compare with
        TextReader file(path);
        while (!file.eof()) {
            const std::string_view line = file.readLine();
            if (!IsSpecimenLine(line))
                continue;
            const auto form = FormOfSpecimenLine(line);
            if (!form)
                continue;
            CountForm(counts, form->landmarks, common.specimens, common.landmarks, common.withLandmarks);
            CountForm(dims, form->dims, common.specimens, common.dims, common.withDims);
            ++common.specimens;
        }
    } catch (const std::exception&) {
        return {};  // the reading proper reports it
    }
    return common;
}

/// "LM=5 is followed by 3 coordinate lines" when the count on the specimen's
/// line `lm` does not match the lines without "=" below it in the piece (up
/// to the next keyword line, blank lines at the end left out); empty when
/// it does, or when lines beyond the count do not begin like a number.
std::string CountMismatch(const Piece& piece, long long lm)
{
    const auto form = FormOfSpecimenLine(piece.lineText(lm));
    if (!form || form->landmarks == 0)
        return {};
    long long end = lm + 1;
    while (end <= piece.lastLine() && piece.lineText(end).find('=') == std::string_view::npos)
        ++end;
    while (end > lm + 1 && TrimBlanks(piece.lineText(end - 1)).empty())
        --end;
    const long long lines = end - lm - 1;
    if (lines == form->landmarks)
        return {};
    if (lines > form->landmarks) {
        const std::string_view extra = TrimBlanks(piece.lineText(lm + 1 + form->landmarks));
        if (extra.empty() || std::string_view("0123456789+-.,").find(extra.front()) == std::string_view::npos)
            return {};
    }
    return fmt::format("{}={} is followed by {} coordinate line{}", form->keyword, form->count, lines,
                       lines == 1 ? "" : "s");
}

/// Negative coordinates that look like the marker of a missing landmark: a
/// code (-1, -9, -99, -999 and so on) that stands in more than one
/// specimen, or a value far below the file's others (under the lower
/// quartile less three interquartile ranges of its axis). Centred and
/// aligned data are negative everywhere and warn about nothing. Both need
/// the whole file: a specimen with a negative value leaves a small record,
/// each axis a sample of at most kSampleSize values, and the warnings come
/// at the end.
class NegativeValues {
public:
    void add(const TSpecimen& s, long long number, long long line, const std::string& name)
    {
        const int n = s.nLM();
        const int d = s.nDims() == 2 ? 2 : 3;
        Record r;
        r.dims = d;
        for (int i = 1; i <= n; ++i) {
            double c[3];
            LandmarkCoordinates(s, i, c);
            for (int j = 0; j < d; ++j) {
                const double v = c[j];
                if (!std::isfinite(v))
                    continue;
                samples_[static_cast<std::size_t>(j)].add(v);
                if (v >= 0)
                    continue;
                r.any = true;
                if (!r.lowestLandmark[j] || v < r.lowest[j]) {
                    r.lowest[j] = v;
                    r.lowestLandmark[j] = i;
                }
            }
            // A code is written for the whole landmark: "-999 -999".
            if (IsCode(c[0]) && c[1] == c[0] && (d == 2 || c[2] == c[0])) {
                if (!r.codeLandmark) {
                    r.code = c[0];
                    r.codeLandmark = i;
                }
                if (c[0] == r.code)
                    ++r.codeCount;
            }
        }
        ++specimens_;
        if (!r.any)
            return;
        r.number = number;
        r.line = line;
        r.name = name;
        if (r.codeLandmark)
            ++codeSpecimens_[r.code];
        records_.push_back(std::move(r));
    }

    /// The warnings, in the order of the specimens.
    void tell(const std::function<void(long long line, std::string message, long long specimen, std::string name)>& warn)
    {
        // Where three quarters of an axis's values are not negative, the far-out fence below them.
        double fence[3];
        for (std::size_t j = 0; j < 3; ++j) {
            std::vector<double>& v = samples_[j].values;
            fence[j] = -std::numeric_limits<double>::infinity();
            if (v.empty())
                continue;
            std::sort(v.begin(), v.end());
            if (v[(v.size() - 1) / 4] < 0)
                continue;
            for (double& x : v)
                x = -x;
            fence[j] = -UpperFence(v, 3.0);
        }
        std::unordered_set<double> everywhere;
        for (const auto& [code, count] : codeSpecimens_)
            if (count == specimens_ && count > 1)
                everywhere.insert(code);
        std::unordered_set<double> told;
        for (const Record& r : records_) {
            const long long repeats = r.codeLandmark ? codeSpecimens_[r.code] : 0;
            const std::string at = fmt::format("{} {}{}", r.code, r.code, r.dims == 3 ? fmt::format(" {}", r.code) : "");
            if (repeats > 1 && everywhere.count(r.code)) {
                if (told.insert(r.code).second)
                    warn(r.line + r.codeLandmark,
                         fmt::format("landmarks at {} in all {} specimens, the first landmark {}: often a code for a "
                                     "missing landmark",
                                     at, repeats, r.codeLandmark),
                         0, {});
            } else if (repeats > 1) {
                warn(r.line + r.codeLandmark,
                     fmt::format("landmark {} at {}{}: {} stands in {} specimens, often a code for a missing landmark",
                                 r.codeLandmark, at,
                                 r.codeCount > 1 ? fmt::format(", and {} more", r.codeCount - 1) : std::string(),
                                 r.code, repeats),
                     r.number, r.name);
                continue;
            }
            for (int j = 0; j < 3; ++j) {
                if (!r.lowestLandmark[j] || r.lowest[j] >= fence[j] || (repeats > 1 && r.lowest[j] == r.code))
                    continue;
                warn(r.line + r.lowestLandmark[j],
                     fmt::format("coordinate {} of landmark {} is far below the file's other values: often a marker "
                                 "of a missing landmark",
                                 r.lowest[j], r.lowestLandmark[j]),
                     r.number, r.name);
                break;
            }
        }
    }

private:
    static constexpr std::size_t kSampleSize = std::size_t{1} << 19;

    /// -1, or -9, -99, -999 ... as far as a double holds them exactly.
    static bool IsCode(double v)
    {
        if (v == -1)
            return true;
        for (double nines = -9; nines > -1e15; nines = nines * 10 - 9)
            if (v == nines)
                return true;
        return false;
    }

    /// Every value up to kSampleSize, then every second, fourth ... one:
    /// quartiles of a sample that memory holds.
    struct Sample {
        std::vector<double> values;
        std::size_t stride = 1;
        std::size_t seen = 0;
        void add(double v)
        {
            if (seen++ % stride != 0)
                return;
            values.push_back(v);
            if (values.size() == kSampleSize) {
                for (std::size_t i = 0; i < values.size() / 2; ++i)
                    values[i] = values[2 * i];
                values.resize(values.size() / 2);
                stride *= 2;
            }
        }
    };

    struct Record {
        long long number = 0;
        long long line = 0;
        std::string name;
        bool any = false;
        int dims = 2;
        double lowest[3] = {0, 0, 0};
        int lowestLandmark[3] = {0, 0, 0};  // 1-based, 0 when none
        double code = 0;
        int codeLandmark = 0;
        int codeCount = 0;
    };

    long long specimens_ = 0;
    Sample samples_[3];
    std::vector<Record> records_;
    std::map<double, long long> codeSpecimens_;
};

/// Some specimens have a line, others not: told once, at the first
/// specimen without it.
struct Presence {
    long long with = 0;
    long long without = 0;
    long long firstWithout = 0;
    long long firstWithoutLine = 0;
    std::string firstWithoutName;

    void add(bool has, long long specimen, long long line, const std::string& name)
    {
        if (has) {
            ++with;
            return;
        }
        if (without++ == 0) {
            firstWithout = specimen;
            firstWithoutLine = line;
            firstWithoutName = name;
        }
    }
};

class LmkChecker {
public:
    LmkChecker(const std::filesystem::path& path, NumberFormat format, const CheckProblemSink& report,
               CheckTotals& totals, const CheckOptions& options)
        : path_(path), format_(format), report_(report), totals_(totals), options_(options)
    {
    }

    void run(TextReader& file);

private:
    struct Outcome {
        bool failed = false;
        bool atEnd = false;
        std::string message;
        long long line = 0;
        std::vector<std::unique_ptr<TSpecimen>> specimens;
        std::vector<std::pair<long long, std::string>> boxes;
    };

    Outcome readPiece(const Piece& piece);
    void warnAbout(const TSpecimen& s, const SpecimenLines& lines, long long number);
    void finish();

    // A piece's problems are told in the order of their lines; a note
    // follows the error it explains.
    void emit(bool error, long long line, std::string message, long long specimen, std::string name)
    {
        ++(error ? totals_.errors : totals_.warnings);
        held_.emplace_back(line, CheckProblem{error, line, std::move(message), specimen, std::move(name)});
    }
    void note(long long after, long long line, std::string message, long long specimen, std::string name)
    {
        CheckProblem p{false, line, std::move(message), specimen, std::move(name)};
        p.note = true;
        held_.emplace_back(after, std::move(p));
    }
    void tellHeld()
    {
        std::stable_sort(held_.begin(), held_.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& [order, p] : held_)
            report_(p);
        held_.clear();
    }
    void warn(long long line, std::string message, long long specimen, const SpecimenLines& lines)
    {
        emit(false, line, std::move(message), specimen, lines.name());
    }
    void diagnoseBox(const Piece& piece, long long line, std::string_view message);

    const std::filesystem::path& path_;
    NumberFormat format_;
    const CheckProblemSink& report_;
    CheckTotals& totals_;
    const CheckOptions& options_;
    std::vector<SpecimenShape> shapes_;  // only with options_.outliers
    long long specimensBefore_ = 0;
    std::vector<std::pair<long long, CheckProblem>> held_;  // with the line they are told at
    std::unordered_set<long long> idsEmptied_;

    // What the warnings need, nothing per coordinate.
    CommonForm common_;
    NegativeValues negatives_;
    std::unordered_map<std::size_t, long long> ids_;
    std::unordered_map<std::size_t, long long> images_;
    std::unordered_map<std::string, std::string> variableNames_;  // upper case -> first spelling
    std::unordered_set<std::string> namesTold_;
    Presence idPresence_;
    Presence imagePresence_;
    Presence scalePresence_;
    std::vector<std::string> fields_;
    std::string key_;
    std::string value_;
};

LmkChecker::Outcome LmkChecker::readPiece(const Piece& piece)
{
    Outcome out;
    // A buffer of the piece's size: a file's default one would be allocated per specimen.
    TextReader reader = TextReader::fromString(piece.text, piece.text.size() + 1);
    reader.setLineNumber(piece.firstLine);
    MessageCatcher boxes;
    boxes.onError = [&](std::string_view message) {
        out.boxes.emplace_back(piece.lineReached(reader), std::string(message));
    };
    reader.setPlatform(boxes);
    const SpecimenSink take = [&out](std::unique_ptr<TSpecimen> s) { out.specimens.push_back(std::move(s)); };
    std::string why;
    try {
        if (!ReadLmkFilePart(reader, take, format_, static_cast<int>(specimensBefore_), &why)) {
            out.failed = true;
            out.message = LmkNotReadMessage(path_, why);
        }
    } catch (const std::exception& e) {
        out.failed = true;
        out.message = e.what();
    }
    if (out.failed) {
        out.line = piece.lineReached(reader);
        out.atEnd = reader.eof();
    }
    return out;
}

void LmkChecker::run(TextReader& file)
{
    common_ = CommonFormOf(path_);
    const long long errorsBefore = totals_.errors;
    PieceSource source(file);
    Piece piece;
    Piece next;
    bool haveNext = false;
    while (true) {
        if (haveNext) {
            std::swap(piece, next);
            haveNext = false;
        } else if (!source.read(piece)) {
            break;
        }
        if (piece.specimens.empty() && piece.blank)
            continue;
        Outcome outcome = readPiece(piece);
        // The reader stopped at the end of the piece: on the whole file it
        // might have read on into the next one, so it is given that too.
        // When that changes nothing, the next piece stays a piece of its own;
        // when the reader stops at the next piece's first line (a count that
        // took it for one of its lines), the error is this piece's and the
        // next piece is read on its own from that line.
        while (outcome.failed && outcome.atEnd && piece.text.size() < kMaxPieceBytes && source.read(next)) {
            Piece merged = piece;
            merged.append(next);
            Outcome longer = readPiece(merged);
            if (longer.failed && longer.line == outcome.line && longer.message == outcome.message) {
                haveNext = true;
                break;
            }
            if (longer.failed && longer.line == next.firstLine && !next.specimens.empty()) {
                outcome = std::move(longer);
                haveNext = true;
                break;
            }
            piece = std::move(merged);
            outcome = std::move(longer);
        }
        for (const auto& [line, message] : outcome.boxes) {
            const int k = piece.specimenAt(line);
            emit(false, line, OneLineMessage(message), k < 0 ? 0 : specimensBefore_ + k + 1,
                 k < 0 ? std::string() : piece.specimens[static_cast<std::size_t>(k)].name());
            diagnoseBox(piece, line, message);
        }
        for (std::size_t k = 0; k < outcome.specimens.size() && k < piece.specimens.size(); ++k)
            warnAbout(*outcome.specimens[k], piece.specimens[k], specimensBefore_ + static_cast<long long>(k) + 1);
        if (outcome.failed) {
            const int k = piece.specimenAt(outcome.line);
            const long long number = k < 0 ? 0 : specimensBefore_ + k + 1;
            const std::string name = k < 0 ? std::string() : piece.specimens[static_cast<std::size_t>(k)].name();
            emit(true, outcome.line, OneLineMessage(outcome.message), number, name);
            if (k >= 0) {
                const long long lm = piece.specimens[static_cast<std::size_t>(k)].lm;
                if (std::string count = CountMismatch(piece, lm); !count.empty())
                    note(outcome.line, lm, std::move(count), number, name);
            }
        }
        tellHeld();
        specimensBefore_ += static_cast<long long>(piece.specimens.size());
    }
    totals_.specimens += specimensBefore_;
    if (specimensBefore_ == 0 && totals_.errors == errorsBefore) {
        // What every operation refuses such a file with.
        ++totals_.errors;
        report_(CheckProblem{true, 0, OneLineMessage(LmkNotReadMessage(path_, "it holds no specimens")), 0, {}});
    }
    finish();
}

/// The reader's "=" not found: the line is read as one more line of the
/// keyword before it. After ID= that silently empties the ID.
void LmkChecker::diagnoseBox(const Piece& piece, long long line, std::string_view message)
{
    const int k = piece.specimenAt(line);
    if (k < 0 || message != "Error in input file, \"=\" not found" || line > piece.lastLine())
        return;
    const SpecimenLines& lines = piece.specimens[static_cast<std::size_t>(k)];
    const long long specimenEnd =
        static_cast<std::size_t>(k) + 1 < piece.specimens.size() ? piece.specimens[static_cast<std::size_t>(k) + 1].lm
                                                                 : piece.lastLine() + 1;
    std::string keyword;
    for (long long l = line - 1; l >= lines.lm && keyword.empty(); --l) {
        const std::string_view text = piece.lineText(l);
        if (const std::size_t eq = text.find('='); eq != std::string_view::npos)
            keyword = ToUpperAscii(text.substr(0, eq));
    }
    if (keyword != "ID")
        return;
    for (long long l = line + 1; l < specimenEnd; ++l) {
        const std::string_view text = piece.lineText(l);
        if (const std::size_t eq = text.find('='); eq != std::string_view::npos && ToUpperAscii(text.substr(0, eq)) == "ID")
            return;  // a later ID= line names it again
    }
    const long long number = specimensBefore_ + k + 1;
    if (idsEmptied_.insert(number).second)
        emit(true, line, fmt::format("the ID of specimen {} becomes empty: a line without \"=\" is read as one more "
                                     "ID= line",
                                     number),
             number, lines.name());
}

void LmkChecker::warnAbout(const TSpecimen& s, const SpecimenLines& lines, long long number)
{
    if (common_.dims != 0 && s.nDims() != common_.dims)
        warn(lines.lm,
             fmt::format("{} dimensions, while {} of {} specimens have {}", s.nDims(), common_.withDims,
                         common_.specimens, common_.dims),
             number, lines);
    if (common_.landmarks >= 0 && s.nLM() != common_.landmarks)
        warn(lines.lm,
             fmt::format("{} landmarks, while {} of {} specimens have {}", s.nLM(), common_.withLandmarks,
                         common_.specimens, common_.landmarks),
             number, lines);

    if (options_.outliers)
        shapes_.push_back(ShapeOf(s, number, lines.name(), lines.lm));

    const std::hash<std::string> hash;
    if (lines.id) {
        const auto [it, isNew] = ids_.emplace(hash(s.ID()), number);
        if (!isNew)
            warn(lines.id, fmt::format("ID \"{}\" repeats the ID of specimen {}", lines.idText, it->second), number,
                 lines);
    }
    if (!s.ImageFn().empty()) {
        const auto [it, isNew] = images_.emplace(hash(s.ImageFn()), number);
        if (!isNew)
            warn(lines.image, fmt::format("image \"{}\" repeats the image of specimen {}", s.ImageFn(), it->second),
                 number, lines);
    }
    idPresence_.add(lines.id != 0, number, lines.lm, lines.name());
    imagePresence_.add(lines.image != 0, number, lines.lm, lines.name());
    scalePresence_.add(lines.scale != 0, number, lines.lm, lines.name());

    negatives_.add(s, number, lines.lm, lines.name());

    // Landmarks: points met before.
    const int n = s.nLM();
    const int d = s.nDims() == 2 ? 2 : 3;
    std::unordered_map<std::string, int> points;
    char key[3 * sizeof(double)];
    for (int i = 1; i <= n; ++i) {
        double c[3];
        LandmarkCoordinates(s, i, c);
        for (int j = 0; j < d; ++j)
            c[j] += 0.0;  // -0 and 0 are one point
        std::memcpy(key, c, sizeof key);
        const auto [it, isNew] = points.emplace(std::string(key, sizeof key), i);
        if (!isNew)
            warn(lines.lm + i, fmt::format("landmarks {} and {} are on the same point", it->second, i), number, lines);
    }

    if (lines.variables && !s.Variables().empty()) {
        SplitFields(s.Variables(), format_.listSeparator, fields_);
        for (const std::string& field : fields_) {
            if (!SplitAtChar(field, '=', key_, value_))
                continue;
            const auto [it, isNew] = variableNames_.emplace(ToUpperAscii(key_), key_);
            if (!isNew && it->second != key_ && namesTold_.insert(key_).second)
                warn(lines.variables,
                     fmt::format("variable name \"{}\" is also written \"{}\"", key_, it->second), number, lines);
        }
    }
}

void LmkChecker::finish()
{
    const auto tell = [this](const Presence& p, const char* what) {
        if (p.with == 0 || p.without == 0)
            return;
        ++totals_.warnings;
        const long long total = p.with + p.without;
        report_(CheckProblem{
            false, p.firstWithoutLine,
            p.without == 1 ? fmt::format("no {}, while {} of {} specimens have one", what, p.with, total)
                           : fmt::format("no {} here nor in {} later specimens, while {} of {} have one", what,
                                         p.without - 1, p.with, total),
            p.firstWithout, p.firstWithoutName});
    };
    tell(idPresence_, "ID");
    tell(imagePresence_, "IMAGE");
    tell(scalePresence_, "SCALE");
    negatives_.tell([this](long long line, std::string message, long long specimen, std::string name) {
        ++totals_.warnings;
        report_(CheckProblem{false, line, std::move(message), specimen, std::move(name)});
    });
    if (options_.outliers)
        CheckOutliers(shapes_, options_.rules, report_, totals_);
}

bool EndsWithLineEnd(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in || in.tellg() <= 0)
        return false;
    in.seekg(-1, std::ios::end);
    const int last = in.get();
    return last == '\n' || last == '\r';
}

/// QMX landmark data: the reader reads the whole matrix or raises; the rows
/// it made are then checked as specimens.
void CheckQmxFile(const std::filesystem::path& path, NumberFormat format, const CheckProblemSink& report,
                  CheckTotals& totals, TextReader& reader, const CheckOptions& options)
{
    TdataList list;
    TSpecimen* last = nullptr;
    try {
        if (!ReadQmxLandmarks(reader, format, last, list)) {
            // A matrix without rows: the loader's own words for it.
            LoadLandmarkFile(path, format);
            return;
        }
    } catch (const std::exception& e) {
        ++totals.errors;
        // The reader takes whole lines: the line it stopped in is the one
        // before, unless it stopped in a last line without a line end.
        const bool inLastLine = reader.eof() && !EndsWithLineEnd(path);
        report(CheckProblem{true, std::max(1LL, reader.lineNumber() - (inLastLine ? 0 : 1)), OneLineMessage(e.what()),
                            0, {}});
        return;
    }
    totals.specimens += list.Count();
    std::unordered_map<std::string, long long> ids;
    for (int r = 0; r < list.Count(); ++r) {
        const TSpecimen& s = list.Items(r);
        const auto [it, isNew] = ids.emplace(s.ID(), r + 1);
        if (!isNew) {
            ++totals.warnings;
            report(CheckProblem{false, 0, fmt::format("row label \"{}\" repeats the label of row {}", s.ID(), it->second),
                                r + 1, s.ID()});
        }
    }
    if (options.outliers) {
        std::vector<SpecimenShape> shapes;
        for (int r = 0; r < list.Count(); ++r)
            shapes.push_back(ShapeOf(list.Items(r), r + 1, list.Items(r).ID()));
        CheckOutliers(shapes, options.rules, report, totals);
    }
}

}  // namespace

void CheckLandmarkFile(const std::filesystem::path& path, NumberFormat format, const CheckProblemSink& report,
                       CheckTotals& totals, const CheckOptions& options)
{
    ++totals.files;
    std::unique_ptr<TextReader> reader;
    try {
        reader = std::make_unique<TextReader>(OpenLandmarkInput(path));
    } catch (const std::exception& e) {
        ++totals.errors;
        report(CheckProblem{true, 0, OneLineMessage(e.what()), 0, {}});
        return;
    }
    try {
        if (IsLmkFileName(path))
            LmkChecker(path, format, report, totals, options).run(*reader);
        else
            CheckQmxFile(path, format, report, totals, *reader, options);
    } catch (const std::exception& e) {
        // Reading the file itself failed (a line too long, an input error).
        ++totals.errors;
        report(CheckProblem{true, reader->lineNumber(), OneLineMessage(e.what()), 0, {}});
    }
}

void CheckOutliers(const std::vector<SpecimenShape>& shapes, const OutlierRules& rules,
                   const CheckProblemSink& report, CheckTotals& totals)
{
    const auto tellNote = [&](std::string message) {
        CheckProblem p{false, 0, std::move(message), 0, {}};
        p.note = true;
        report(p);
    };
    const ShapeSet set = CollectConfigurations(shapes);
    const std::size_t aligned = set.configurations.count();
    const int needed = std::max(1, rules.minimumSpecimens);
    if (aligned < static_cast<std::size_t>(needed)) {
        tellNote(shapes.empty() ? std::string("outliers not judged: no specimen was read")
                                : fmt::format("outliers not judged: {} of {} specimens can be aligned, {} are needed",
                                              aligned, shapes.size(), needed));
        return;
    }
    const OutlierReport found = AlignAndJudge(set.configurations, rules).outliers;
    for (const SpecimenOutliers& f : found.specimens) {
        const SpecimenShape& shape = shapes[set.shapes[f.configuration]];
        const auto tell = [&](int landmarkNumber, std::string message) {
            ++totals.warnings;
            const long long line = shape.line > 0 ? shape.line + landmarkNumber : 0;
            report(CheckProblem{false, line, std::move(message), shape.number, shape.name});
        };
        if (f.looksMirrored)
            tell(0, fmt::format("looks mirrored: Procrustes distance {:.4f}, {:.4f} for its mirror image (limit {:.4f})",
                                f.distance, f.mirroredDistance, found.distanceLimit));
        else if (f.isFar)
            tell(0, fmt::format("far from the other specimens: Procrustes distance {:.4f} (limit {:.4f})", f.distance,
                                found.distanceLimit));
        // In the order of their lines: by the first landmark named.
        std::size_t w = 0;
        for (const LandmarkOutlier& l : f.landmarks) {
            for (; w < f.swaps.size() && f.swaps[w].firstIndex < l.landmarkIndex; ++w)
                tell(f.swaps[w].firstIndex + 1,
                     fmt::format("landmarks {} and {} look swapped", f.swaps[w].firstIndex + 1, f.swaps[w].secondIndex + 1));
            tell(l.landmarkIndex + 1, fmt::format("landmark {} is far from its consensus position: {:.4f} away (limit {:.4f})",
                                                  l.landmarkIndex + 1, l.distance, l.limit));
        }
        for (; w < f.swaps.size(); ++w)
            tell(f.swaps[w].firstIndex + 1,
                 fmt::format("landmarks {} and {} look swapped", f.swaps[w].firstIndex + 1, f.swaps[w].secondIndex + 1));
    }
    if (!found.judged || found.landmarkLimits.empty())
        return;
    // The limits, so that a quiet report on very variable shapes is not read as a clean one.
    const auto [low, high] = std::minmax_element(found.landmarkLimits.begin(), found.landmarkLimits.end());
    tellNote(fmt::format("outliers judged on {} of {} specimens, limits at unit centroid size: Procrustes distance "
                         "{:.4f}, landmark distance {:.4f} (landmark {}) to {:.4f} (landmark {})",
                         aligned, shapes.size(), found.distanceLimit, *low, low - found.landmarkLimits.begin() + 1,
                         *high, high - found.landmarkLimits.begin() + 1));
}

std::string OneLineMessage(std::string_view message)
{
    std::string out;
    out.reserve(message.size());
    for (const char c : message) {
        if (c == '\n')
            out += " / ";
        else if (c != '\r')
            out += c;
    }
    return out;
}

std::vector<std::string> FormatCheckProblem(std::string_view fileName, const CheckProblem& problem)
{
    std::vector<std::string> lines;
    const char* kind = problem.note ? "note" : problem.error ? "error" : "warning";
    if (problem.line > 0)
        lines.push_back(fmt::format("{}:{}: {}: {}", fileName, problem.line, kind, problem.message));
    else
        lines.push_back(fmt::format("{}: {}: {}", fileName, kind, problem.message));
    if (problem.specimen > 0) {
        if (problem.name.empty())
            lines.push_back(fmt::format("  specimen {}", problem.specimen));
        else
            lines.push_back(fmt::format("  specimen {} ({})", problem.specimen, problem.name));
    }
    return lines;
}

std::string FormatCheckTotals(const CheckTotals& totals)
{
    return fmt::format("files: {}, specimens: {}, errors: {}, warnings: {}", totals.files, totals.specimens,
                       totals.errors, totals.warnings);
}

}  // namespace marlix
