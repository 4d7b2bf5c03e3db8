#pragma once
// The program-wide state that the main window owns and every operation reads.
// One object, passed explicitly: each front end (window, command line, test)
// holds its own.

#include "formats/file_scope.h"
#include "model/lmkcnst.h"
#include "model/number_format.h"
#include "model/run_context.h"

#include <memory>
#include <optional>
#include <random>
#include <string>

namespace marlix {

class TIniFile;

/// "Marlix ver. 1.82" followed by one blank and "64 bits".
extern const char* const DefaultBaseCaption;

struct MarlixState {
    MarlixState();
    ~MarlixState();
    MarlixState(const MarlixState&) = delete;
    MarlixState& operator=(const MarlixState&) = delete;

    int OptCode = -1;                 // 0..20; -1 before the first selection
    std::string InputFileName;
    std::string OutputFileName;
    std::string CurrentDirectory;
    std::string InputDirectory;       // without a trailing separator
    std::string OutputDirectory;      // without a trailing separator
    std::string InputExtension;       // upper case, with its dot: ".LMK"
    std::string OutputExtension;
    std::string BaseCaption = DefaultBaseCaption;
    std::string OperationName;
    char DecimalChar = '.';
    char ListSeparator = ',';
    /// DIM=2 in the headers of 2-D landmark matrices (Options menu, `Config`/`DimHeader`).
    bool DimHeader = false;
    /// Coordinates and scales written in full (Options menu, `Config`/`Precision`).
    bool FullPrecision = false;

    /// The listing sink; never empty (lines are dropped until a front end binds it).
    AddProc Listing;
    /// The front end's message boxes, sound, cursor and events; null for none.
    Platform* UserInterface = nullptr;
    /// The open settings file, or null (the command line keeps no settings).
    TIniFile* IniFile = nullptr;
    /// The generator of random orders, seeded from the clock once at start.
    std::mt19937_64 Random;
    /// True while an operation runs (OperationRun); operations never nest.
    bool Running = false;

    /// Sets the decimal character ('.' or ',') and the list separator that goes with it.
    void setDecimalChar(char decimalChar);
    NumberFormat numberFormat() const { return {DecimalChar, ListSeparator, DimHeader, FullPrecision}; }
    Platform& platform() const { return UserInterface ? *UserInterface : SilentPlatform(); }
    /// What an operation run from this window gets: its platform, listing,
    /// number format and random generator.
    RunContext context();
    /// The names the input and output steps chose.
    RunFiles files() const;
};

/// The one rule for "another operation is running": an operation (Compute,
/// or a dialog's core step) runs inside an OperationRun, and a second one
/// is refused with ElmkException "Another operation is still running.".
class OperationRun {
public:
    /// Also opens the run's FileScope over the state's input and output:
    /// the run may rewrite its input, but no other file it reads or writes.
    explicit OperationRun(MarlixState& state);
    /// Drops the outputs of a run that did not commit().
    ~OperationRun();
    OperationRun(const OperationRun&) = delete;
    OperationRun& operator=(const OperationRun&) = delete;

    /// Puts every output the run wrote in place, together.
    void commit() { files_->commit(); }

private:
    MarlixState& state_;
    std::optional<FileScope> files_;
};

/// A uniform number in [0, 1) from the state's generator, the same on every
/// platform for the same seed.
double RandomUnit(MarlixState& state);

}  // namespace marlix
