/*
 * Keeps the settings file as one text in memory and reads and changes single values in it. parse
 * turns the text into line offsets, find searches those lines, and each change builds a complete
 * new text that save puts on disk before it replaces the one in memory. The option and
 * window-placement functions convert their values to strings and go through ReadString and
 * WriteString. The cursor stack and the filter function stand apart and share no state with the
 * settings.
 */
#include "shell/settings.h"

#include "formats/params.h"
#include "model/lmkcnst.h"
#include "model/text_helpers.h"
#include "model/file_paths.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace marlix {
namespace {

// The result is a view into the argument, so it lives only as long as that text does.
std::string_view trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

std::string withoutLineBreaks(std::string_view s)
{
    std::string out;
    out.reserve(s.size());
    for (char c : s)
        if (c != '\r' && c != '\n')
            out += c;
    return out;
}

/// The section name of a "[name]" line, if it is one.
std::optional<std::string_view> sectionName(std::string_view line)
{
    line = trim(line);
    if (line.empty() || line.front() != '[')
        return std::nullopt;
    // Text after the first ']' is ignored. A line with '[' but no ']' is neither a section nor a
    // key, since keyValue rejects it too.
    const auto close = line.find(']');
    if (close == std::string_view::npos)
        return std::nullopt;
    return trim(line.substr(1, close - 1));
}

/// Key and value of a "key=value" line; comments and other lines give nothing.
std::optional<std::pair<std::string_view, std::string_view>> keyValue(std::string_view line)
{
    const std::string_view t = trim(line);
    if (t.empty() || t.front() == ';' || t.front() == '[')
        return std::nullopt;
    // The first '=' divides the line, so "a=b=c" has the key "a" and the value "b=c".
    const auto eq = line.find('=');
    if (eq == std::string_view::npos)
        return std::nullopt;
    return std::pair{trim(line.substr(0, eq)), trim(line.substr(eq + 1))};
}

bool readWholeFile(const std::string& name, std::string& text)
{
    // Binary mode keeps the line ends exactly as stored; text mode on Windows would turn CR LF
    // into LF, and the next save would work from altered text.
    std::FILE* f = OpenFile(PathFromName(name), "rb");
    if (!f)
        return false;
    char buffer[8192];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        text.append(buffer, n);
    // fread returns 0 both at the end of the file and on an error; only ferror tells them apart.
    const bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

}  // namespace

TIniFile::TIniFile(std::string fileName) : fileName_(std::move(fileName))
{
    Reload();
}

void TIniFile::Reload()
{
    // readWholeFile appends, so the old text must go first. The second clear drops whatever was
    // read before an error, so a half-read file counts as empty.
    text_.clear();
    if (!readWholeFile(fileName_, text_))
        text_.clear();
    parse();
}

void TIniFile::parse()
{
    lines_.clear();
    std::size_t pos = 0;
    while (pos < text_.size()) {
        const auto lf = text_.find('\n', pos);
        const std::size_t end = lf == std::string::npos ? text_.size() : lf + 1;
        std::size_t length = (lf == std::string::npos ? text_.size() : lf) - pos;
        while (length > 0 && text_[pos + length - 1] == '\r')
            --length;
        // For "a=1\r\n" at the start of the text this stores begin 0, length 3 and end 5. These
        // are offsets into the current text_, so every change of text_ must be followed by parse.
        lines_.push_back({pos, length, end});
        pos = end;
    }
}

std::string_view TIniFile::lineText(const Line& line) const
{
    return std::string_view(text_).substr(line.begin, line.length);
}

TIniFile::Found TIniFile::find(std::string_view section, std::string_view key) const
{
    Found found;
    bool inSection = false;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        const std::string_view line = lineText(lines_[i]);
        if (const auto name = sectionName(line)) {
            if (found.sectionFound && inSection)
                return found;  // only the first section of a name counts
            inSection = EqualNoCase(*name, section);
            if (inSection) {
                found.sectionFound = true;
                found.sectionEnd = lines_[i].end;
            }
            continue;
        }
        if (!inSection)
            continue;
        if (const auto kv = keyValue(line)) {
            // The insertion point moves only past key lines, so a new key goes before the blank
            // lines and comments that close a section. In "[A]\r\nx=1\r\n\r\n[B]" it is 10, right
            // after the x line.
            found.sectionEnd = lines_[i].end;
            // The first of several equal keys counts. The scan still goes on, to find the last key
            // line of the section.
            if (!found.keyLine && EqualNoCase(kv->first, key))
                found.keyLine = i;
        }
    }
    return found;
}

std::string TIniFile::ReadString(std::string_view section, std::string_view key, std::string_view def) const
{
    const Found found = find(section, key);
    if (!found.keyLine)
        return std::string(def);
    // find records only lines that keyValue accepted, so the result can be dereferenced. A key
    // with nothing after its '=' gives an empty text, not `def`.
    return std::string(keyValue(lineText(lines_[*found.keyLine]))->second);
}

long long TIniFile::ReadInteger(std::string_view section, std::string_view key, long long def) const
{
    const std::string s = ReadString(section, key, "");
    return ParseInteger<long long>(s).value_or(def);
}

bool TIniFile::ValueExists(std::string_view section, std::string_view key) const
{
    return find(section, key).keyLine.has_value();
}

bool TIniFile::SectionExists(std::string_view section) const
{
    return find(section, "").sectionFound;
}

void TIniFile::WriteString(std::string_view section, std::string_view key, std::string_view value)
{
    // Names are cleaned before the search, so the lookup uses the same spelling a new line would
    // get.
    const std::string cleanSection = withoutLineBreaks(section);
    const std::string cleanKey = withoutLineBreaks(key);
    const std::string cleanValue = withoutLineBreaks(value);
    const Found found = find(cleanSection, cleanKey);
    std::string newText;
    if (found.keyLine) {
        const Line& line = lines_[*found.keyLine];
        const std::string_view old = lineText(line);
        // Equal values return before save, so storing an unchanged setting does not touch the
        // disk. The comparison is case-sensitive, unlike that of the names.
        if (keyValue(old)->second == cleanValue)
            return;
        // Keep the key as it was spelt, only the value changes.
        const auto eq = old.find('=');
        // Only the part between '=' and the line end is replaced: "Width = 5" set to 7 becomes
        // "Width =7", and the old line end is copied with the rest.
        newText = text_.substr(0, line.begin);
        newText.append(old.substr(0, eq + 1));
        newText += cleanValue;
        newText.append(text_, line.begin + line.length, std::string::npos);
    } else {
        const std::string entry = cleanKey + "=" + cleanValue + "\r\n";
        if (found.sectionFound) {
            newText = text_;
            std::size_t at = found.sectionEnd;
            // A last line without a line end must be closed first, or the entry would be glued to
            // it. The position then moves past the two inserted characters.
            if (at > 0 && newText[at - 1] != '\n') {
                newText.insert(at, "\r\n");
                at += 2;
            }
            newText.insert(at, entry);
        } else {
            newText = text_;
            // The empty check comes first because back() on an empty string is undefined.
            if (!newText.empty() && newText.back() != '\n')
                newText += "\r\n";
            newText += "[" + cleanSection + "]\r\n" + entry;
        }
    }
    save(std::move(newText));
}

void TIniFile::WriteInteger(std::string_view section, std::string_view key, long long value)
{
    WriteString(section, key, std::to_string(value));
}

void TIniFile::DeleteKey(std::string_view section, std::string_view key)
{
    const Found found = find(section, key);
    if (!found.keyLine)
        return;
    const Line& line = lines_[*found.keyLine];
    std::string newText = text_.substr(0, line.begin);
    // Copying resumes after the line end, so no blank line is left behind. The section header
    // stays even when this was its only key.
    newText.append(text_, line.end, std::string::npos);
    save(std::move(newText));
}

void TIniFile::save(std::string newText)
{
    // The temporary file lies beside the real one, so the rename stays within one directory.
    const std::string temporary = fileName_ + ".new";
    std::FILE* f = OpenFile(PathFromName(temporary), "wb");
    if (!f)
        throw FileError("Cannot write settings file: " + fileName_);
    const bool written = std::fwrite(newText.data(), 1, newText.size(), f) == newText.size();
    // Buffered data may reach the disk only in fclose, so a full disk can show up here. The file
    // is closed even after a failed write, and before it is renamed or removed.
    const bool closed = std::fclose(f) == 0;
    std::error_code ec;
    if (written && closed)
        std::filesystem::rename(PathFromName(temporary), PathFromName(fileName_), ec);
    if (!written || !closed || ec) {
        std::filesystem::remove(PathFromName(temporary), ec);
        throw FileError("Cannot write settings file: " + fileName_);
    }
    // Memory changes only after the file was replaced, so an exception leaves text_ and lines_
    // matching the old contents.
    text_ = std::move(newText);
    parse();
}

char ReadDecimalChar(const TIniFile* ini, char systemDefault)
{
    const std::string def(1, systemDefault);
    std::string value = ini ? ini->ReadString("Config", "DecimalChar", def) : def;
    // ReadString falls back to the default only for a missing key; a key with an empty value needs
    // this second step.
    if (value.empty())
        value = def;
    const char c = value.empty() ? '.' : value.front();
    // The system default passes through here as well, so a default of ';' comes back as '.'.
    return c == ',' ? ',' : '.';
}

void WriteDecimalChar(TIniFile* ini, char decimalChar)
{
    if (ini)
        ini->WriteString("Config", "DecimalChar", std::string(1, decimalChar));
}

bool ReadDimHeader(const TIniFile* ini)
{
    return ini && TrimBlanks(ini->ReadString("Config", "DimHeader", "0")) == "1";
}

void WriteDimHeader(TIniFile* ini, bool dimHeader)
{
    if (ini)
        ini->WriteString("Config", "DimHeader", dimHeader ? "1" : "0");
}

bool ReadFullPrecision(const TIniFile* ini)
{
    // The comparison is exact: "Full" keeps the fixed decimals.
    return ini && TrimBlanks(ini->ReadString("Config", "Precision", "fixed")) == "full";
}

void WriteFullPrecision(TIniFile* ini, bool fullPrecision)
{
    if (ini)
        ini->WriteString("Config", "Precision", fullPrecision ? "full" : "fixed");
}

void WriteProgramSection(TIniFile& ini)
{
    // Each of these calls can rewrite the file and throw FileError; when all four values are
    // already stored, nothing is written.
    ini.WriteString("Prog", "ProgName", ProgName);
    ini.WriteString("Prog", "ProgVersion", ProgVersion);
    ini.WriteString("Prog", "CopyYear", "2022");
    ini.WriteString("Prog", "Bits", "64 bits");
}

std::string FormatWindowPlacement(const WindowPlacement& wp)
{
    // The stored text has no field names, so this order must match the one in which
    // ParseWindowPlacement fills the structure.
    const int values[] = {wp.flags, wp.showCmd, wp.minX, wp.minY, wp.maxX,
                          wp.maxY, wp.left, wp.top, wp.right, wp.bottom};
    std::string s;
    for (int v : values) {
        if (!s.empty())
            s += ' ';
        s += std::to_string(v);
    }
    return s;
}

std::optional<WindowPlacement> ParseWindowPlacement(std::string_view text)
{
    std::array<int, 10> values{};
    std::size_t count = 0;
    std::size_t pos = 0;
    while (true) {
        while (pos < text.size() && text[pos] == ' ')
            ++pos;
        if (pos == text.size())
            break;
        // The last number has no blank after it; find then gives npos, and min cuts that back to
        // the end of the text.
        const auto end = std::min(text.find(' ', pos), text.size());
        // An eleventh number is refused here, before it could be stored past the end of the array.
        if (count == values.size())
            return std::nullopt;
        const auto v = ParseInteger<int>(text.substr(pos, end - pos));
        if (!v)
            return std::nullopt;
        values[count++] = *v;
        pos = end;
    }
    if (count != values.size())
        return std::nullopt;
    return WindowPlacement{values[0], values[1], values[2], values[3], values[4],
                           values[5], values[6], values[7], values[8], values[9]};
}

void SaveWindowPlacement(TIniFile* ini, std::string_view name, WindowPlacement wp, bool isMainWindow,
                         bool applicationMinimized)
{
    if (!ini)
        return;
    // wp is a copy, so the caller's value keeps its showCmd. States other than ShowNormal are
    // stored as given.
    if (wp.showCmd == ShowNormal && isMainWindow && applicationMinimized)
        wp.showCmd = ShowMinimized;
    ini->WriteString("WinPos", name, FormatWindowPlacement(wp));
}

std::optional<WindowPlacement> RestoreWindowPlacement(const TIniFile* ini, std::string_view name)
{
    if (!ini)
        return std::nullopt;
    return ParseWindowPlacement(ini->ReadString("WinPos", name, ""));
}

std::int16_t TBusyCursorStack::pop()
{
    if (codes_.empty())
        throw ListIndexError(-1);
    const int code = codes_.back();
    // The code is removed before its range is checked, so one that throws RangeError is gone and
    // the next pop reaches the code below it.
    codes_.pop_back();
    if (code < -32768 || code > 32767)
        throw RangeError();
    return static_cast<std::int16_t>(code);
}

std::string FilterExtension(std::string_view filter, int index)
{
    // Index 0 must stop here, because 0 * 2 - 1 would wrap to a huge unsigned number.
    if (index < 1)
        return {};
    std::vector<std::string_view> parts;
    std::size_t pos = 0;
    while (true) {
        const auto bar = filter.find('|', pos);
        parts.push_back(filter.substr(pos, bar == std::string_view::npos ? std::string_view::npos : bar - pos));
        if (bar == std::string_view::npos)
            break;
        pos = bar + 1;
    }
    // Descriptions and patterns alternate, so the pattern of entry 2 is parts[3].
    const auto at = static_cast<std::size_t>(index) * 2 - 1;
    if (at >= parts.size())
        return {};
    std::string_view pattern = parts[at];
    // Without a ';' find gives npos and the whole pattern is kept; "*.tif;*.jpg" is cut to "*.tif"
    // and gives ".tif".
    pattern = pattern.substr(0, pattern.find(';'));
    std::string out;
    for (char c : pattern)
        if (c != '*')
            out += c;
    return out;
}

}  // namespace marlix
