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
#include <fstream>
#include <memory>
#include <system_error>
#include <utility>
#include <vector>

namespace marlix {

namespace {

/// A COMMENT= line made of comment lines stays well inside what the reader
/// keeps of a line.
constexpr std::size_t kMaxJoinedComment = 900;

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
    }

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
    std::streambuf* buf_ = nullptr;
    bool emptyCrLine_ = false;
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

/// The fields of a coordinate line. With tabs, an empty field between two
/// tabs is kept (empty: a missing value); trailing empty fields are not.
std::vector<std::string> CoordinateFields(std::string_view line)
{
    std::vector<std::string> fields;
    const auto splitBlanks = [&fields](std::string_view part, bool keepEmpty) {
        std::size_t i = 0;
        bool any = false;
        while (i < part.size()) {
            while (i < part.size() && IsSeparator(part[i]))
                ++i;
            const std::size_t start = i;
            while (i < part.size() && !IsSeparator(part[i]))
                ++i;
            if (i > start) {
                fields.emplace_back(part.substr(start, i - start));
                any = true;
            }
        }
        if (!any && keepEmpty)
            fields.emplace_back();
    };
    if (line.find('\t') == std::string_view::npos) {
        splitBlanks(line, false);
        return fields;
    }
    std::size_t pos = 0;
    while (true) {
        const std::size_t tab = line.find('\t', pos);
        splitBlanks(line.substr(pos, tab == std::string_view::npos ? std::string_view::npos : tab - pos), true);
        if (tab == std::string_view::npos)
            break;
        pos = tab + 1;
    }
    while (!fields.empty() && fields.back().empty())
        fields.pop_back();
    return fields;
}

std::string JoinFields(const std::vector<std::string>& fields)
{
    std::string out;
    for (const std::string& f : fields) {
        if (!out.empty())
            out += ' ';
        out += f;
    }
    return out;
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

    /// Reads everything; writes the specimens to `out` while no error was found.
    RepairResult run(TextWriter& out);

private:
    bool nextLine(std::string& line, long long& number);
    bool readPiece(Piece& piece);
    void repairSpecimen(Piece& piece, TextWriter& out);
    void readWithReader(const Piece& piece, TextWriter* out);

    void fix(long long line, std::string text)
    {
        ++result_.fixes;
        note_(RepairNote{false, line, std::move(text)});
    }
    void fail(long long line, std::string text)
    {
        ++result_.errors;
        note_(RepairNote{true, line, std::move(text)});
    }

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
    long long crLines_ = 0, crcrlfLines_ = 0, firstCr_ = 0, firstCrcrlf_ = 0;
    long long specimensBefore_ = 0;
};

/// The next input line after the byte- and line-level fixes; comment lines
/// are kept aside for the next specimen.
bool Repairer::nextLine(std::string& line, long long& number)
{
    LineEnd end = LineEnd::None;
    while (raw_.next(line, end)) {
        number = ++lineNumber_;
        if (end == LineEnd::CR && crLines_++ == 0)
            firstCr_ = number;
        if (end == LineEnd::CRCRLF && crcrlfLines_++ == 0)
            firstCrcrlf_ = number;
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
        }
        piece.lines.push_back(std::move(line));
        piece.numbers.push_back(number);
        any = true;
    }
    return any;
}

RepairResult Repairer::run(TextWriter& out)
{
    Piece piece;
    while (readPiece(piece)) {
        if (IsSpecimenLine(piece.lines.front())) {
            repairSpecimen(piece, out);
            ++specimensBefore_;
            continue;
        }
        // Lines before the first specimen: nothing but blanks may stand there.
        const auto it = std::find_if(piece.lines.begin(), piece.lines.end(),
                                     [](const std::string& l) { return !TrimBlanks(l).empty(); });
        if (it != piece.lines.end())
            readWithReader(piece, nullptr);
    }
    for (const auto& [line, text] : comments_)
        fix(line, "comment line dropped: no specimen follows it");
    if (crLines_ > 0)
        fix(firstCr_, fmt::format("line end CR alone (on {} line{}) written as CR LF", crLines_,
                                  crLines_ == 1 ? "" : "s"));
    if (crcrlfLines_ > 0)
        fix(firstCrcrlf_, fmt::format("line end CR CR LF (on {} line{}) written as CR LF", crcrlfLines_,
                                      crcrlfLines_ == 1 ? "" : "s"));
    result_.specimens = specimensBefore_;
    return result_;
}

void Repairer::repairSpecimen(Piece& piece, TextWriter& out)
{
    const long long k = specimensBefore_ + 1;
    const long long errorsBefore = result_.errors;
    std::string value;
    bool hasID = false;
    bool hasComment = false;
    for (std::size_t j = 1; j < piece.lines.size(); ++j) {
        const std::string_view t = TrimBlanks(piece.lines[j]);
        hasID = hasID || StartsWithNoCase(t, "ID=");
        hasComment = hasComment || StartsWithNoCase(t, "COMMENT=");
    }

    // The keyword line: a name after the count becomes the ID.
    const std::string_view t = TrimBlanks(piece.lines[0]);
    const std::size_t eq = t.find('=');
    std::string keyword = ToUpperAscii(t.substr(0, eq));
    const std::string_view after = TrimBlanks(t.substr(eq + 1));
    const std::size_t gap =
        std::find_if(after.begin(), after.end(), IsSeparator) - after.begin();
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
            std::vector<std::vector<std::string>> rows;
            bool allThree = keyword == "LM";
            for (std::size_t j = 1; j <= n; ++j) {
                rows.push_back(CoordinateFields(piece.lines[j]));
                allThree = allThree && rows.back().size() == 3;
            }
            if (allThree) {
                keyword = "LM3";
                fix(piece.numbers[0], fmt::format("three values on every coordinate line of specimen {}: written as LM3=", k));
            }
            for (std::size_t j = 1; j <= n; ++j) {
                std::vector<std::string>& fields = rows[j - 1];
                for (std::string& f : fields) {
                    if (!f.empty() && !IsMissingToken(f))
                        continue;
                    const std::string shown = f.empty() ? "empty" : f;
                    ++result_.missing;
                    if (!options_.missing) {
                        fail(piece.numbers[j], fmt::format("missing coordinate ({}) of landmark {} of specimen {}: "
                                                           "a coordinate is never guessed",
                                                           shown, j, k));
                    } else {
                        fix(piece.numbers[j], fmt::format("missing coordinate ({}) of landmark {} of specimen {} "
                                                          "written as {}",
                                                          shown, j, k, *options_.missing));
                        f = *options_.missing;
                    }
                }
                piece.lines[j] = JoinFields(fields);
            }
        }
    }
    piece.lines[0] = keyword + "=" + countText;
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

    if (result_.errors == errorsBefore)
        readWithReader(piece, result_.errors == 0 ? &out : nullptr);
}

/// Reads the fixed lines with the reader itself: what it refuses is an
/// error with its own message; what it reads is written in its form.
void Repairer::readWithReader(const Piece& piece, TextWriter* out)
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
    boxes.onError = [&](std::string_view message) {
        boxShown = true;
        fail(lineReached(), OneLineMessage(message));
    };
    reader.setPlatform(boxes);
    std::vector<std::unique_ptr<TSpecimen>> specimens;
    std::string why;
    try {
        if (!ReadLmkFilePart(
                reader, [&specimens](std::unique_ptr<TSpecimen> s) { specimens.push_back(std::move(s)); }, format_,
                static_cast<int>(specimensBefore_), &why)) {
            fail(lineReached(), OneLineMessage(LmkNotReadMessage(input_, why)));
            return;
        }
    } catch (const std::exception& e) {
        fail(lineReached(), OneLineMessage(e.what()));
        return;
    }
    if (boxShown || !out || result_.errors > 0)
        return;
    for (auto& s : specimens) {
        TdataList one;
        one.Add(std::move(s));
        WriteLmkFile(*out, one, format_);
    }
}

}  // namespace

RepairResult RepairLmkFile(const std::filesystem::path& input, const std::filesystem::path& output,
                           NumberFormat format, const RepairOptions& options, const RepairNoteSink& note)
{
    OpenLandmarkInput(input);  // the operations' message for a file that cannot be opened
    if (options.missing)
        ParseReal(*options.missing, format);  // the reader's message for what is not a number
    // The writer replaces OUTPUT only on close, so on an error nothing is written
    // and an OUTPUT that names the input keeps its bytes.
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
