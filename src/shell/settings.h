#pragma once
// The settings file (an INI text file), the window-placement value kept in it,
// the busy-cursor stack and the extension of a file-dialog filter entry.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace marlix {

/// An INI file kept in memory with its exact text: comments, blank lines,
/// order, spelling and line ends survive every write. Section and key names
/// are compared without regard to case. Every write that changes a value
/// rewrites the file at once (to a temporary file renamed over it), so a
/// failed write never leaves half a settings file. A missing or unreadable
/// file reads as empty: every key gives its default.
class TIniFile {
public:
    explicit TIniFile(std::string fileName);

    const std::string& fileName() const { return fileName_; }

    std::string ReadString(std::string_view section, std::string_view key, std::string_view def) const;
    /// The value as a whole number; a missing key or one that is not a
    /// whole number gives `def`.
    long long ReadInteger(std::string_view section, std::string_view key, long long def) const;
    bool ValueExists(std::string_view section, std::string_view key) const;
    bool SectionExists(std::string_view section) const;

    /// Sets the value and writes the file when it changed. Line breaks in
    /// names and values are dropped (they would split the line). Throws
    /// FileError when the file cannot be written; the file is then unchanged.
    void WriteString(std::string_view section, std::string_view key, std::string_view value);
    void WriteInteger(std::string_view section, std::string_view key, long long value);
    /// Removes the key's line; writes the file when there was one.
    void DeleteKey(std::string_view section, std::string_view key);

    /// Reads the file again (for example after another program changed it).
    void Reload();
    /// The text as it would be written.
    const std::string& text() const { return text_; }

private:
    struct Line {
        std::size_t begin = 0;    // offset of the line in text_
        std::size_t length = 0;   // without the line end
        std::size_t end = 0;      // offset after the line end
    };
    struct Found {
        bool sectionFound = false;
        std::size_t sectionEnd = 0;    // where a new key of the section goes
        std::optional<std::size_t> keyLine;  // index into lines_
    };

    void parse();
    Found find(std::string_view section, std::string_view key) const;
    std::string_view lineText(const Line& line) const;
    void save(std::string newText);

    std::string fileName_;
    std::string text_;
    std::vector<Line> lines_;
};

/// Reads `Config`/`DecimalChar`: a missing or empty value gives
/// `systemDefault`; its first character is taken; anything but '.' or ','
/// becomes '.'. A null settings object gives the default checked the same way.
char ReadDecimalChar(const TIniFile* ini, char systemDefault);
/// Writes the decimal character under `Config`/`DecimalChar`.
void WriteDecimalChar(TIniFile* ini, char decimalChar);
/// Reads `Config`/`DimHeader`: "1" asks for DIM=2 in 2-D landmark matrix
/// headers; a missing key, a null settings object or any other value is off.
bool ReadDimHeader(const TIniFile* ini);
/// Writes `Config`/`DimHeader` as "1" or "0".
void WriteDimHeader(TIniFile* ini, bool dimHeader);
/// Reads `Config`/`Precision`: "full" asks for coordinates and scales written
/// in full; a missing key, a null settings object, "fixed" or any other value
/// keeps the fixed number of decimals.
bool ReadFullPrecision(const TIniFile* ini);
/// Writes `Config`/`Precision` as "full" or "fixed".
void WriteFullPrecision(TIniFile* ini, bool fullPrecision);
/// The program's name and version: written to `Prog`, from where the About
/// box shows them, and printed by the command line's --version.
inline constexpr std::string_view ProgName = "Marlix";
inline constexpr std::string_view ProgVersion = "1.82";

/// Writes `Prog`: ProgName, ProgVersion, CopyYear, Bits.
void WriteProgramSection(TIniFile& ini);

/// The ten integers of a window's placement, in the order they are stored.
struct WindowPlacement {
    int flags = 0;
    int showCmd = 0;
    int minX = 0;
    int minY = 0;
    int maxX = 0;
    int maxY = 0;
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    bool operator==(const WindowPlacement&) const = default;
};

constexpr int ShowNormal = 1;
constexpr int ShowMinimized = 2;

/// "flags showCmd minX minY maxX maxY left top right bottom".
std::string FormatWindowPlacement(const WindowPlacement& wp);
/// Ten whole numbers separated by blanks; anything else gives nothing.
std::optional<WindowPlacement> ParseWindowPlacement(std::string_view text);

/// Writes the placement under `WinPos`/`name`; nothing when `ini` is null.
/// A normal main window of a minimized application is recorded as minimized.
void SaveWindowPlacement(TIniFile* ini, std::string_view name, WindowPlacement wp,
                         bool isMainWindow = false, bool applicationMinimized = false);
/// The placement stored under `WinPos`/`name`; nothing when `ini` is null or
/// the value is missing or malformed.
std::optional<WindowPlacement> RestoreWindowPlacement(const TIniFile* ini, std::string_view name);

/// Mouse-cursor codes of the platform.
constexpr int crDefault = 0;
constexpr int crHourGlass = -11;

/// The cursors saved by nested busy steps. A front end's Platform pushes the
/// screen's cursor and shows `crHourGlass`, and shows what `pop` gives back.
class TBusyCursorStack {
public:
    void push(int cursorCode) { codes_.push_back(cursorCode); }
    /// The last pushed code. Throws RangeError for a code outside 16 bits and
    /// ListIndexError when nothing was pushed.
    std::int16_t pop();
    std::size_t depth() const { return codes_.size(); }

private:
    std::vector<int> codes_;
};

/// The pattern of the `index`-th entry (1-based) of a dialog filter, cut before
/// its first ';', without '*': ("LMK files (*.LMK)|*.LMK|QMX files (*.QMX)|*.QMX", 2)
/// gives ".QMX". An index without an entry gives an empty text.
std::string FilterExtension(std::string_view filter, int index);

}  // namespace marlix
