#include "model/file_paths.h"
#include "formats/lmk_repair.h"

#include "formats/landmark_check.h"
#include "formats/landmark_file.h"
#include "formats/lmk_file.h"
#include "formats/params.h"
#include "formats/text_reader.h"
#include "formats/text_writer.h"
#include "model/lmkcomm.h"
#include "model/platform.h"
#include "model/text_helpers.h"

#include <fmt/core.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <system_error>
#include <utility>
#include <vector>

namespace marlix {

namespace {

/// A COMMENT= line made of comment lines stays well inside what the reader
/// keeps of a line.
constexpr std::size_t kMaxJoinedComment = 900;

/// UTF-16 text (after its byte-order mark) as UTF-8, up to the first code
/// unit that is not valid UTF-16.
struct Utf16Text {
    std::string text;
    long long errorLine = 0;  // 1-based line of the first invalid unit; 0 when none
    std::string error;
};

Utf16Text DecodeUtf16(std::string_view bytes, bool little)
{
    Utf16Text out;
    out.text.reserve(bytes.size() / 2 + bytes.size() / 8);
    const auto unit = [&](std::size_t i) {
        const auto a = static_cast<unsigned char>(bytes[i]);
        const auto b = static_cast<unsigned char>(bytes[i + 1]);
        return little ? static_cast<std::uint32_t>(a | (b << 8)) : static_cast<std::uint32_t>((a << 8) | b);
    };
    const auto stop = [&](std::string why) {
        out.errorLine = std::count(out.text.begin(), out.text.end(), '\n') + 1;
        out.error = std::move(why);
    };
    std::size_t i = 0;
    while (i + 1 < bytes.size()) {
        std::uint32_t c = unit(i);
        i += 2;
        if (c >= 0xDC00 && c <= 0xDFFF) {
            stop("a UTF-16 low surrogate without its high surrogate");
            return out;
        }
        if (c >= 0xD800 && c <= 0xDBFF) {
            const std::uint32_t low = i + 1 < bytes.size() ? unit(i) : 0;
            if (low < 0xDC00 || low > 0xDFFF) {
                stop("a UTF-16 high surrogate without its low surrogate");
                return out;
            }
            i += 2;
            c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
        }
        if (c < 0x80) {
            out.text += static_cast<char>(c);
        } else if (c < 0x800) {
            out.text += static_cast<char>(0xC0 | (c >> 6));
            out.text += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out.text += static_cast<char>(0xE0 | (c >> 12));
            out.text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out.text += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out.text += static_cast<char>(0xF0 | (c >> 18));
            out.text += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out.text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out.text += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    if (i < bytes.size())
        stop("an odd number of bytes: the last is half a UTF-16 unit");
    return out;
}

enum class LineEnd { None, LF, CRLF, CRCRLF, CR };

/// The input's lines with the line end each had, read with the reader's
/// rules (LF, CR LF, CR CR LF, CR), one byte at a time through the stream's
/// buffer.
class RawLines {
public:
    explicit RawLines(const std::filesystem::path& path) : in_(path, std::ios::binary)
    {
        if (!in_)
            throw FileError("Cannot open file \"" + NameFromPath(path) + "\"");
        buf_ = in_.rdbuf();
        const int first = buf_->sgetc();
        if (first != 0xFF && first != 0xFE)
            return;
        std::string text((std::istreambuf_iterator<char>(in_)), std::istreambuf_iterator<char>());
        if (in_.bad())
            throw FileError("Error reading the input file");
        const bool little = text.starts_with("\xFF\xFE");
        if (!little && !text.starts_with("\xFE\xFF")) {
            decoded_.str(std::move(text));  // read as it is
        } else {
            utf16_ = DecodeUtf16(std::string_view(text).substr(2), little);
            mark_ = little ? "FF FE" : "FE FF";
            decoded_.str(std::move(utf16_->text));
        }
        buf_ = decoded_.rdbuf();
    }

    /// The UTF-16 byte-order mark the file began with ("FF FE", "FE FF"), or null.
    const char* utf16Mark() const { return mark_; }
    /// Where the UTF-16 text stopped being valid: its line, and why; line 0 when it was valid.
    long long utf16ErrorLine() const { return utf16_ ? utf16_->errorLine : 0; }
    const std::string& utf16Error() const { return utf16_->error; }

    bool next(std::string& line, LineEnd& end)
    {
        line.clear();
        if (emptyCrLine_) {
            emptyCrLine_ = false;
            end = LineEnd::CR;
            return true;
        }
        using Traits = std::char_traits<char>;
        while (true) {
            const int c = buf_->sbumpc();
            if (c == Traits::eof()) {
                end = LineEnd::None;
                if (in_.bad())
                    throw FileError("Error reading the input file");
                return !line.empty();
            }
            if (c == '\n') {
                end = LineEnd::LF;
                return true;
            }
            if (c != '\r') {
                line += static_cast<char>(c);
                continue;
            }
            if (buf_->sgetc() == '\n') {
                buf_->sbumpc();
                end = LineEnd::CRLF;
                return true;
            }
            if (buf_->sgetc() == '\r') {
                buf_->sbumpc();
                if (buf_->sgetc() == '\n') {
                    buf_->sbumpc();
                    end = LineEnd::CRCRLF;
                    return true;
                }
                // CR CR and something else: two lines, each ended by a CR alone.
                emptyCrLine_ = true;
            }
            end = LineEnd::CR;
            return true;
        }
    }

private:
    std::ifstream in_;
    std::istringstream decoded_;
    std::streambuf* buf_ = nullptr;
    bool emptyCrLine_ = false;
    std::optional<Utf16Text> utf16_;
    const char* mark_ = nullptr;
};



bool IsMissingToken(std::string_view t)
{
    if (!t.empty() && (t.front() == '-' || t.front() == '+'))
        t.remove_prefix(1);
    return EqualNoCase(t, "NA") || EqualNoCase(t, "NAN");
}

bool IsSeparator(char c)
{
    return static_cast<unsigned char>(c) <= ' ';
}

/// A field of a coordinate line: where it stands in the line.
struct Field {
    std::size_t pos = 0;
    std::size_t size = 0;
};

/// The fields of a coordinate line. With tabs, a part between two tabs (or
/// before the first, or after the last) that holds no value is kept as an
/// empty field, where the gap begins.
std::vector<Field> CoordinateFields(std::string_view line)
{
    std::vector<Field> fields;
    const auto splitBlanks = [&fields, line](std::size_t from, std::size_t to, bool keepEmpty) {
        std::size_t i = from;
        bool any = false;
        while (i < to) {
            while (i < to && IsSeparator(line[i]))
                ++i;
            const std::size_t start = i;
            while (i < to && !IsSeparator(line[i]))
                ++i;
            if (i > start) {
                fields.push_back(Field{start, i - start});
                any = true;
            }
        }
        if (!any && keepEmpty)
            fields.push_back(Field{from, 0});
    };
    if (line.find('\t') == std::string_view::npos) {
        splitBlanks(0, line.size(), false);
        return fields;
    }
    std::size_t pos = 0;
    while (true) {
        const std::size_t tab = line.find('\t', pos);
        splitBlanks(pos, tab == std::string_view::npos ? line.size() : tab, true);
        if (tab == std::string_view::npos)
            break;
        pos = tab + 1;
    }
    return fields;
}

/// The fields of a coordinate line but the empty ones at its end.
std::size_t FieldsBeforeTheEnd(std::string_view line)
{
    std::vector<Field> fields = CoordinateFields(line);
    while (!fields.empty() && fields.back().size == 0)
        fields.pop_back();
    return fields.size();
}

/// The `dims` values of a coordinate line. With fewer values than `dims`,
/// an empty field after a tab (or before the first) is a missing value, but
/// for tabs at the end of the line beyond `dims` fields; with as many or
/// more, tabs are separators. None when the line does not hold `dims`
/// values so read.
std::optional<std::vector<Field>> ValueFields(std::string_view line, std::size_t dims)
{
    std::vector<Field> fields = CoordinateFields(line);
    const auto given = static_cast<std::size_t>(
        std::count_if(fields.begin(), fields.end(), [](const Field& f) { return f.size > 0; }));
    if (given >= dims)
        std::erase_if(fields, [](const Field& f) { return f.size == 0; });
    while (fields.size() > dims && fields.back().size == 0)
        fields.pop_back();
    if (fields.size() != dims)
        return std::nullopt;
    return fields;
}

/// The input lines from one that begins a specimen up to the next, after
/// the line-level fixes; comment lines met before it go with it.
struct Piece {
    std::vector<std::string> lines;
    std::vector<long long> numbers;
    std::vector<std::pair<long long, std::string>> comments;
};

class Repairer {
public:
    Repairer(const std::filesystem::path& input, NumberFormat format, const RepairOptions& options,
             const RepairNoteSink& note)
        : input_(input), raw_(input), format_(format), options_(options), note_(note)
    {
    }

    /// Reads everything; writes the fixed lines to `out` while no error was found.
    RepairResult run(TextWriter& out);

private:
    bool nextLine(std::string& line, long long& number);
    bool readPiece(Piece& piece);
    void repairSpecimen(Piece& piece);
    void repairMissing(std::string& line, long long number, std::size_t dims, std::size_t landmark, long long specimen);
    bool readWithReader(const Piece& piece);
    void write(const Piece& piece, TextWriter& out) const;

    void fix(long long line, std::string text) { tell(RepairNote{false, line, std::move(text)}); }
    void fail(long long line, std::string text)
    {
        ++result_.errors;
        tell(RepairNote{true, line, std::move(text)});
    }
    void tell(RepairNote note)
    {
        if (holding_) {
            held_.push_back(std::move(note));
            return;
        }
        result_.fixes += note.error ? 0 : 1;
        note_(note);
    }
    /// Tells the notes held for a specimen, but the fixes made in a line
    /// the reader then refused: what ends as an error was not fixed.
    void tellHeld()
    {
        holding_ = false;
        for (RepairNote& note : held_)
            if (note.error || std::find(refusedLines_.begin(), refusedLines_.end(), note.line) == refusedLines_.end())
                tell(std::move(note));
        held_.clear();
        refusedLines_.clear();
    }

    /// Lines ended other than by CR LF: how many, and the first.
    struct EndCount {
        long long lines = 0;
        long long first = 0;
        void add(long long line)
        {
            if (lines++ == 0)
                first = line;
        }
    };

    const std::filesystem::path& input_;
    RawLines raw_;
    NumberFormat format_;
    const RepairOptions& options_;
    const RepairNoteSink& note_;
    RepairResult result_;

    long long lineNumber_ = 0;
    bool pending_ = false;
    std::string pendingLine_;
    long long pendingNumber_ = 0;
    std::vector<std::pair<long long, std::string>> comments_;
    EndCount cr_, crcrlf_, lf_;
    long long unendedLine_ = 0;  // the last line, kept, when nothing ends it
    long long specimensBefore_ = 0;
    bool holding_ = false;
    std::vector<RepairNote> held_;
    std::vector<long long> refusedLines_;  // lines of the held specimen the reader refused
};

/// The next input line after the byte- and line-level fixes; comment lines
/// are kept aside for the next specimen.
bool Repairer::nextLine(std::string& line, long long& number)
{
    LineEnd end = LineEnd::None;
    while (raw_.next(line, end)) {
        number = ++lineNumber_;
        if (end == LineEnd::CR)
            cr_.add(number);
        if (end == LineEnd::CRCRLF)
            crcrlf_.add(number);
        if (end == LineEnd::LF)
            lf_.add(number);
        if (number == 1 && line.starts_with("\xEF\xBB\xBF")) {
            line.erase(0, 3);
            fix(number, "UTF-8 byte-order mark removed");
        }
        if (const auto nuls = std::count(line.begin(), line.end(), '\0'); nuls > 0) {
            line.erase(std::remove(line.begin(), line.end(), '\0'), line.end());
            fix(number, fmt::format("{} NUL byte{} removed", nuls, nuls == 1 ? "" : "s"));
        }
        const std::string_view t = TrimBlanks(line);
        if (!t.empty() && t.front() == '#') {
            comments_.emplace_back(number, std::string(TrimBlanks(t.substr(1))));
            continue;
        }
        if (t.size() >= 2 && t.front() == '"' && t.back() == '"') {
            const std::string_view inner = t.substr(1, t.size() - 2);
            const std::size_t eq = inner.find('=');
            const bool keyword = eq != std::string_view::npos && eq > 0 &&
                                 std::all_of(inner.begin(), inner.begin() + static_cast<std::ptrdiff_t>(eq),
                                             [](char c) { return std::isalnum(static_cast<unsigned char>(c)); });
            if (keyword) {
                line.assign(inner);
                fix(number, "keyword line taken out of its double quotation marks");
            }
        }
        if (end == LineEnd::None)
            unendedLine_ = number;
        return true;
    }
    return false;
}

bool Repairer::readPiece(Piece& piece)
{
    piece.lines.clear();
    piece.numbers.clear();
    piece.comments.clear();
    std::string line;
    long long number = 0;
    bool any = false;
    while (true) {
        if (pending_) {
            line = std::move(pendingLine_);
            number = pendingNumber_;
            pending_ = false;
        } else if (!nextLine(line, number)) {
            break;
        }
        if (IsSpecimenLine(line) && !piece.lines.empty()) {
            pending_ = true;
            pendingLine_ = std::move(line);
            pendingNumber_ = number;
            break;
        }
        if (piece.lines.empty() && IsSpecimenLine(line)) {
            // The comments met since the previous specimen go with this one.
            piece.comments = std::move(comments_);
            comments_.clear();
        } else if (!piece.lines.empty() && IsSpecimenLine(piece.lines.front()) && !TrimBlanks(line).empty()) {
            // Comments among a specimen's lines (its landmarks, say) are its own.
            piece.comments.insert(piece.comments.end(), comments_.begin(), comments_.end());
            comments_.clear();
        }
        piece.lines.push_back(std::move(line));
        piece.numbers.push_back(number);
        any = true;
    }
    return any;
}

RepairResult Repairer::run(TextWriter& out)
{
    if (const char* mark = raw_.utf16Mark()) {
        fix(1, fmt::format("UTF-16 text (byte-order mark {}) written as UTF-8", mark));
        if (raw_.utf16ErrorLine() > 0)
            fail(raw_.utf16ErrorLine(), "not UTF-16 text from here on: " + raw_.utf16Error());
    }
    Piece piece;
    while (readPiece(piece)) {
        if (IsSpecimenLine(piece.lines.front())) {
            const long long errorsBefore = result_.errors;
            holding_ = true;
            repairSpecimen(piece);
            // Read on after an error, for the errors still to come; write only while there was none.
            if (result_.errors == errorsBefore && readWithReader(piece) && result_.errors == 0)
                write(piece, out);
            tellHeld();
            ++specimensBefore_;
            continue;
        }
        // Lines before the first specimen: nothing but blanks may stand there.
        const auto it = std::find_if(piece.lines.begin(), piece.lines.end(),
                                     [](const std::string& l) { return !TrimBlanks(l).empty(); });
        if (it != piece.lines.end()) {
            readWithReader(piece);
            refusedLines_.clear();
        }
        else if (result_.errors == 0)
            write(piece, out);
    }
    for (const auto& [line, text] : comments_)
        fix(line, "comment line dropped: no specimen follows it");
    const auto lineEnds = [this](const EndCount& count, std::string_view end) {
        if (count.lines > 0)
            fix(count.first, fmt::format("line end {} (on {} line{}) written as CR LF", end, count.lines,
                                         count.lines == 1 ? "" : "s"));
    };
    lineEnds(cr_, "CR alone");
    lineEnds(crcrlf_, "CR CR LF");
    lineEnds(lf_, "LF");
    if (unendedLine_ > 0)
        fix(unendedLine_, "no line end after the last line: CR LF written");
    result_.specimens = specimensBefore_;
    return result_;
}

/// Makes the specimen's own fixes in its lines, leaving the rest of their
/// text as it is: the keyword line, missing coordinates, the comments
/// before it.
void Repairer::repairSpecimen(Piece& piece)
{
    const long long k = specimensBefore_ + 1;
    // The keyword another program writes for the comment.
    for (std::size_t j = 1; j < piece.lines.size(); ++j) {
        std::string& line = piece.lines[j];
        const std::string_view t = TrimBlanks(line);
        if (StartsWithNoCase(t, "COMMENTS=")) {
            line.replace(static_cast<std::size_t>(t.data() - line.data()), 8, "COMMENT");
            fix(piece.numbers[j], "COMMENTS= written as COMMENT=");
        }
    }
    bool hasID = false;
    bool hasComment = false;
    for (std::size_t j = 1; j < piece.lines.size(); ++j) {
        const std::string_view t = TrimBlanks(piece.lines[j]);
        hasID = hasID || StartsWithNoCase(t, "ID=");
        hasComment = hasComment || StartsWithNoCase(t, "COMMENT=");
    }

    // The keyword line: a name after the count becomes the ID.
    const std::string& first = piece.lines[0];
    const std::string_view t = TrimBlanks(first);
    const std::size_t keywordStart = static_cast<std::size_t>(t.data() - first.data());
    const std::size_t eq = t.find('=');
    const std::string keyword = ToUpperAscii(t.substr(0, eq));
    const std::string_view after = TrimBlanks(t.substr(eq + 1));
    const std::size_t gap =
        std::find_if(after.begin(), after.end(), IsSeparator) - after.begin();
    const std::size_t countEnd = static_cast<std::size_t>(after.data() - first.data()) + gap;
    const std::string countText(after.substr(0, gap));
    const std::string name(TrimBlanks(after.substr(gap)));
    const auto count = ParseInteger<int>(countText);
    if (!name.empty()) {
        if (!hasID) {
            fix(piece.numbers[0], fmt::format("the name \"{}\" after the count made the ID of specimen {}", name, k));
        } else {
            fix(piece.numbers[0],
                fmt::format("the name \"{}\" after the count dropped: specimen {} has an ID= line", name, k));
        }
    }

    bool threeValues = false;
    if (count && *count > 0) {
        const auto n = static_cast<std::size_t>(*count);
        // The coordinate lines: up to the next keyword line, blank lines at
        // the end left out. Their number must be the count.
        std::size_t end = 1;
        while (end < piece.lines.size() && piece.lines[end].find('=') == std::string::npos)
            ++end;
        while (end > 1 && TrimBlanks(piece.lines[end - 1]).empty())
            --end;
        if (end - 1 != n) {
            fail(piece.numbers[0], fmt::format("{}={} is followed by {} coordinate line{}: a count is never guessed",
                                               keyword, countText, end - 1, end - 1 == 1 ? "" : "s"));
        } else {
            threeValues = keyword == "LM";
            for (std::size_t j = 1; j <= n && threeValues; ++j)
                threeValues = FieldsBeforeTheEnd(piece.lines[j]) == 3;
            if (threeValues)
                fix(piece.numbers[0], fmt::format("three values on every coordinate line of specimen {}: written as LM3=", k));
            const std::size_t dims = keyword == "LM" && !threeValues ? 2 : 3;
            for (std::size_t j = 1; j <= n; ++j)
                repairMissing(piece.lines[j], piece.numbers[j], dims, j, k);
        }
    }
    if (!name.empty() || threeValues) {
        std::string fixed = first.substr(0, countEnd);
        if (threeValues)
            fixed.replace(keywordStart, eq, "LM3");
        piece.lines[0] = std::move(fixed);
    }
    if (!name.empty() && !hasID) {
        piece.lines.push_back("ID=" + name);
        piece.numbers.push_back(piece.numbers[0]);
    }

    // Comment lines before the specimen.
    if (!piece.comments.empty()) {
        std::string joined;
        for (const auto& [line, text] : piece.comments) {
            if (text.empty())
                continue;
            if (!joined.empty())
                joined += ' ';
            joined += text;
        }
        const bool tooLong = joined.size() > kMaxJoinedComment;
        for (const auto& [line, text] : piece.comments) {
            if (hasComment)
                fix(line, fmt::format("comment line dropped: specimen {} has a COMMENT= line", k));
            else if (tooLong)
                fix(line, fmt::format("comment line dropped: too long for one COMMENT= line of specimen {}", k));
            else
                fix(line, fmt::format("comment line kept as the COMMENT= of specimen {}", k));
        }
        if (!hasComment && !tooLong && !joined.empty()) {
            piece.lines.push_back("COMMENT=" + joined);
            piece.numbers.push_back(piece.numbers[0]);
        }
    }
}

/// The missing coordinates of one coordinate line of `dims` values: one
/// note for the line, and only when the line then holds `dims` values.
void Repairer::repairMissing(std::string& line, long long number, std::size_t dims, std::size_t landmark,
                             long long specimen)
{
    const std::optional<std::vector<Field>> fields = ValueFields(line, dims);
    if (!fields)
        return;  // the reader says what is wrong with the line
    std::vector<std::size_t> missing;
    std::vector<std::string> shown;
    for (std::size_t i = 0; i < fields->size(); ++i) {
        const Field& f = (*fields)[i];
        const std::string_view text = std::string_view(line).substr(f.pos, f.size);
        if (!text.empty() && !IsMissingToken(text))
            continue;
        missing.push_back(i);
        const std::string token = text.empty() ? "empty" : std::string(text);
        if (std::find(shown.begin(), shown.end(), token) == shown.end())
            shown.push_back(token);
    }
    if (missing.empty())
        return;
    result_.missing += static_cast<long long>(missing.size());
    std::string what = missing.size() == 1 ? "missing coordinate" : "missing coordinates ";
    if (missing.size() > 1) {
        static constexpr const char* axes[] = {"x", "y", "z"};
        for (std::size_t m = 0; m < missing.size(); ++m)
            what += std::string(m == 0 ? "" : m + 1 == missing.size() ? " and " : ", ") + axes[missing[m]];
    }
    std::string tokens;
    for (const std::string& t : shown)
        tokens += (tokens.empty() ? "" : ", ") + t;
    if (!options_.missing) {
        fail(number, fmt::format("{} ({}) of landmark {} of specimen {}: a coordinate is never guessed", what, tokens,
                                 landmark, specimen));
        return;
    }
    fix(number, fmt::format("{} ({}) of landmark {} of specimen {} written as {}", what, tokens, landmark, specimen,
                            *options_.missing));
    // From the right, so that the places of the fields before stay true.
    for (auto m = missing.rbegin(); m != missing.rend(); ++m) {
        const Field& f = (*fields)[*m];
        line.replace(f.pos, f.size, *options_.missing);
    }
}

/// Reads the fixed lines with the reader itself: what it refuses is an
/// error with its own message. True when it read them without a word.
bool Repairer::readWithReader(const Piece& piece)
{
    std::string text;
    std::vector<std::size_t> starts;
    for (const std::string& line : piece.lines) {
        starts.push_back(text.size());
        text += line;
        text += '\n';
    }
    const std::size_t size = text.size() + 1;
    TextReader reader = TextReader::fromString(std::move(text), size);
    reader.setLineNumber(piece.numbers.front());
    const auto lineReached = [&] {
        const std::uint64_t pos = reader.position();
        const auto it = std::upper_bound(starts.begin(), starts.end(), pos == 0 ? 0 : static_cast<std::size_t>(pos - 1));
        return piece.numbers[static_cast<std::size_t>(it - starts.begin()) - 1];
    };
    MessageCatcher boxes;
    bool boxShown = false;
    const auto refuse = [&](std::string message) {
        const long long line = lineReached();
        refusedLines_.push_back(line);
        fail(line, OneLineMessage(message));
    };
    boxes.onError = [&](std::string_view message) {
        boxShown = true;
        refuse(std::string(message));
    };
    reader.setPlatform(boxes);
    std::string why;
    try {
        if (!ReadLmkFilePart(
                reader, [](std::unique_ptr<TSpecimen>) {}, format_, static_cast<int>(specimensBefore_), &why)) {
            refuse(LmkNotReadMessage(input_, why));
            return false;
        }
    } catch (const std::exception& e) {
        refuse(e.what());
        return false;
    }
    return !boxShown;
}

/// The lines as they are now, each ended by CR LF.
void Repairer::write(const Piece& piece, TextWriter& out) const
{
    for (const std::string& line : piece.lines)
        out.writeLine(line);
}

}  // namespace

RepairResult RepairLmkFile(const std::filesystem::path& input, const std::filesystem::path& output,
                           NumberFormat format, const RepairOptions& options, const RepairNoteSink& note)
{
    OpenLandmarkInput(input);  // the operations' message for a file that cannot be opened
    // Refused before anything is made: the output would replace the input,
    // through a link even the input's own bytes.
    const std::string inputName = NameFromPath(input);
    const std::string outputName = NameFromPath(output);
    if (SameFile(inputName, outputName))
        throw FileError(fmt::format("OUTPUT \"{}\" is the same file as INPUT \"{}\": choose another name for the output.",
                                    outputName, inputName));
    if (options.missing)
        ParseReal(*options.missing, format);  // the reader's message for what is not a number
    // The writer replaces OUTPUT only on close, so on an error nothing is written.
    TextWriter writer(output);
    RepairResult result;
    {
        Repairer repairer(input, format, options, note);
        result = repairer.run(writer);
    }  // the input closed first: Windows cannot rename over an open file
    if (result.errors == 0)
        writer.close();
    return result;
}

}  // namespace marlix
