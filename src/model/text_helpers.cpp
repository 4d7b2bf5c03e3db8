/*
 * Trims, splits, compares and matches single-byte text, tidies path strings and lists the files of
 * a directory. Case is ignored for ASCII letters only, through ToUpperAscii, so results do not
 * depend on the locale. SplitFields parses what CleanLine returns, and SplitBlankFields turns to
 * it for quoted lines. MyGetFiles cuts its mask list with SplitAtChar, tests names with
 * MatchesMask and sorts with caseBlindLess. No state is kept between calls.
 */
#include "model/text_helpers.h"

#include "model/lmkcnst.h"
#include "model/file_paths.h"

#include <algorithm>
#include <system_error>
#include <utility>

namespace marlix {

namespace {

// Upper-cased, as the file lists' Sort compares, so that '_' sorts after the
// letters in both; names equal but for case then go by their bytes.
bool caseBlindLess(std::string_view a, std::string_view b)
{
    // Compared as unsigned, so bytes above 127 sort after the ASCII letters even where char is
    // signed.
    const auto upperLess = [](char x, char y) {
        return static_cast<unsigned char>(ToUpperAscii(x)) < static_cast<unsigned char>(ToUpperAscii(y));
    };
    if (std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), upperLess))
        return true;
    if (std::lexicographical_compare(b.begin(), b.end(), a.begin(), a.end(), upperLess))
        return false;
    // Reached only when neither name is less ignoring case, so "A.txt" comes before "a.txt"
    // whatever order they arrived in.
    return a < b;
}

// Codes 1..32: SplitFields skips these (code 0 has become a blank by then).
bool isSkippable(char c)
{
    const auto u = static_cast<unsigned char>(c);
    return u >= 1 && u <= 32;
}

}  // namespace

std::string ToUpperAscii(std::string_view text)
{
    std::string upper(text);
    for (char& c : upper)
        c = ToUpperAscii(c);
    return upper;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix)
{
    // The size test comes first so that a text shorter than the prefix fails; an empty prefix
    // matches any text.
    return text.size() >= prefix.size() && EqualNoCase(text.substr(0, prefix.size()), prefix);
}

bool EqualNoCase(std::string_view a, std::string_view b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char x, char y) { return ToUpperAscii(x) == ToUpperAscii(y); });
}

std::string_view TrimBlanks(std::string_view text)
{
    std::size_t b = 0;
    std::size_t e = text.size();
    while (b < e && IsBlank(text[b]))
        ++b;
    while (e > b && IsBlank(text[e - 1]))
        --e;
    // Text of blanks only ends with b == e and gives an empty view. The result points into the
    // caller's text and must not outlive it.
    return text.substr(b, e - b);
}

std::string CleanLine(std::string_view text)
{
    const std::string_view t = TrimBlanks(text);
    std::string out;
    out.reserve(t.size());
    for (std::size_t i = 0; i < t.size(); ++i) {
        const char c = static_cast<unsigned char>(t[i]) <= 31 ? ' ' : t[i];
        // '\0' marks the end here and cannot be confused with a code 0 in the text, which has
        // become a blank.
        const char next = i + 1 < t.size() ? (static_cast<unsigned char>(t[i + 1]) <= 31 ? ' ' : t[i + 1]) : '\0';
        out.push_back(c);
        // A pair of blanks collapses to one; the pass then continues after the pair.
        if (c == ' ' && next == ' ')
            ++i;
    }
    return out;
}

int SplitFields(std::string_view text, char separator, std::vector<std::string>& list)
{
    // Emptied before text is read, so text must not point into the strings of list.
    list.clear();
    const std::string s = CleanLine(text);
    const std::size_t n = s.size();
    std::size_t i = 0;
    while (i < n && isSkippable(s[i]))
        ++i;
    // Each turn starts at a field and takes that field, the blanks after it and at most one
    // separator. With ',' the text "a,,b" gives "a", "" and "b": the second turn starts on a
    // separator and adds an empty field.
    while (i < n) {
        if (s[i] == '"') {
            std::string field;
            ++i;
            while (i < n) {
                if (s[i] == '"') {
                    // A doubled quote adds one and the field goes on; a single one closes it.
                    // Without a closing quote the field runs to the end of the line.
                    if (i + 1 < n && s[i + 1] == '"') {
                        field.push_back('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                field.push_back(s[i++]);
            }
            list.push_back(std::move(field));
        } else {
            const std::size_t start = i;
            while (i < n && static_cast<unsigned char>(s[i]) > 32 && s[i] != separator)
                ++i;
            list.emplace_back(s, start, i - start);
        }
        while (i < n && isSkippable(s[i]))
            ++i;
        if (i < n && s[i] == separator) {
            // A separator at the very end still announces a field, so "a," gives "a" and "". With
            // ' ' as separator this is not reached, because the blanks were skipped just above.
            if (i == n - 1)
                list.emplace_back();
            ++i;
            while (i < n && isSkippable(s[i]))
                ++i;
        }
    }
    return static_cast<int>(list.size());
}

std::vector<std::string> SplitFields(std::string_view text, char separator)
{
    std::vector<std::string> list;
    SplitFields(text, separator, list);
    return list;
}

std::size_t SplitBlankFields(std::string_view text, std::span<std::string_view> out,
                             std::vector<std::string>& storage)
{
    if (text.find('"') != std::string_view::npos) {
        SplitFields(text, ' ', storage);
        // These views point into storage, not into text, and hold only until storage is changed.
        for (std::size_t k = 0; k < storage.size() && k < out.size(); ++k)
            out[k] = storage[k];
        return storage.size();
    }
    // Without quotes the fields are exactly the runs of bytes above 32.
    std::size_t count = 0;
    const char* p = text.data();
    const char* const end = p + text.size();
    while (true) {
        while (p < end && IsBlank(*p))
            ++p;
        if (p == end)
            break;
        const char* start = p;
        while (p < end && !IsBlank(*p))
            ++p;
        // Counting goes on when out is full, so the caller can tell a line with too many fields.
        if (count < out.size())
            out[count] = std::string_view(start, static_cast<std::size_t>(p - start));
        ++count;
    }
    return count;
}

std::string ReplaceBlanks(std::string_view text, std::string_view replacement)
{
    const std::string_view t = TrimBlanks(text);
    if (t.size() <= 1)
        return std::string(t);
    std::string out;
    out.reserve(t.size());
    for (char c : t) {
        // Only the space itself is replaced, each one separately; a tab inside the text stays.
        if (c == ' ')
            out.append(replacement);
        else
            out.push_back(c);
    }
    return out;
}

std::string FixPath(std::string_view text)
{
    const std::string_view t = TrimBlanks(text);
    std::string out;
    out.reserve(t.size());
    for (std::size_t i = 0; i < t.size(); ++i) {
        out.push_back(t[i]);
        // Only two equal separators form a pair: "a///b" becomes "a//b", and "a\/b" stays as it
        // is.
        if (IsPathSeparator(t[i]) && i + 1 < t.size() && t[i + 1] == t[i])
            ++i;
    }
    return out;
}

std::string StripTrailingSeparators(std::string_view path, TrailingSeparators which)
{
    if (which == TrailingSeparators::All) {
        while (!path.empty() && IsPathSeparator(path.back()))
            path.remove_suffix(1);
        return std::string(path);
    }
    const std::size_t n = path.size();
    // "C:\" stays because ':' precedes its separator and "\\" because it is too short; "d//" loses
    // one and gives "d/".
    if (n > 2 && IsPathSeparator(path[n - 1]) && path[n - 2] != ':')
        path.remove_suffix(1);
    return std::string(path);
}

std::string StripTrailingBackslash(std::string_view path)
{
    return StripTrailingSeparators(path, TrailingSeparators::OneKeepingRoots);
}

bool SplitAtChar(std::string_view text, char c, std::string& before, std::string& after)
{
    const std::size_t pos = text.find(c);
    if (pos == std::string_view::npos) {
        before.clear();
        after.clear();
        return false;
    }
    // text is read again after before is written, so it must not be a view into before.
    before.assign(text.substr(0, pos));
    after.assign(text.substr(pos + 1));
    return true;
}

bool MatchesMask(std::string_view name, std::string_view mask)
{
    // Iterative wildcard match with one backtrack point: linear in practice.
    std::size_t n = 0;
    std::size_t m = 0;
    std::size_t starM = std::string_view::npos;
    std::size_t starN = 0;
    while (n < name.size()) {
        if (m < mask.size() && (mask[m] == '?' || ToUpperAscii(mask[m]) == ToUpperAscii(name[n]))) {
            ++n;
            ++m;
        } else if (m < mask.size() && mask[m] == '*') {
            // The star first stands for an empty run; its place in mask and name is kept for a
            // retry.
            starM = m++;
            starN = n;
        } else if (starM != std::string_view::npos) {
            // On a mismatch the latest star takes one more character and matching resumes behind
            // it. For "aab" against "*ab", 'b' fails on the second 'a', so the star takes the
            // first 'a' and "ab" then fits.
            m = starM + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    // The name is used up, so what is left of the mask may only be stars, which match nothing.
    while (m < mask.size() && mask[m] == '*')
        ++m;
    return m == mask.size();
}

std::vector<std::string> MyGetFiles(const std::filesystem::path& directory, std::string_view masks)
{
    namespace fs = std::filesystem;
    if (directory.empty())
        throw FileError("Invalid characters in path");
    std::error_code ec;
    if (!fs::is_directory(directory, ec))
        throw FileError("The specified path was not found");

    std::vector<std::string> maskList;
    std::string before;
    std::string after;
    std::string remaining(masks);
    while (true) {
        const bool more = SplitAtChar(remaining, ';', before, after);
        const std::string_view one = TrimBlanks(more ? std::string_view(before) : std::string_view(remaining));
        // Empty pieces, as in "*.a;;*.b", are dropped; if no mask is left, no file is found.
        if (!one.empty())
            maskList.emplace_back(one);
        if (!more)
            break;
        remaining = after;
    }

    // (file name, full name)
    std::vector<std::pair<std::string, std::string>> found;
    // Opening can fail even for an existing directory, for example without read permission, and is
    // reported the same way.
    fs::directory_iterator it(directory, ec);
    if (ec)
        throw FileError("The specified path was not found");
    for (const fs::directory_entry& entry : it) {
        std::error_code typeError;
        if (!entry.is_regular_file(typeError))
            continue;
        std::string name = NameFromPath(entry.path().filename());
        for (const std::string& mask : maskList) {
            if (MatchesMask(name, mask)) {
                // The break lists a file once even if several masks match, and keeps the
                // moved-from name from being tested again.
                found.emplace_back(std::move(name), NameFromPath(entry.path()));
                break;
            }
        }
    }
    // The order a directory is listed in differs between file systems, and
    // between two copies of one folder (hash order on ext4); name order does not.
    std::sort(found.begin(), found.end(),
              [](const auto& a, const auto& b) { return caseBlindLess(a.first, b.first); });
    std::vector<std::string> files;
    files.reserve(found.size());
    for (auto& f : found)
        files.push_back(std::move(f.second));
    return files;
}

}  // namespace marlix
