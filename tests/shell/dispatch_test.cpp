/*
 * Checks the path from picking an operation to running it, with dialogs and listing replaced by
 * small functions. SelectOperation puts a code into MarlixState and empties the file names,
 * ChooseInput and ChooseOutput fill in names, directories and extensions, CheckOperation refuses
 * unfit pairs, and Compute lists the name, checks, calls the hook and writes the closing line.
 * These steps share one state object, so their order matters: a new selection discards earlier
 * choices. Further tests cover the operation table, the error text, the number format and the
 * random source.
 */
#include "shell/dispatch.h"

#include "model/lmkcomm.h"
#include "model/file_names.h"
#include "shell/listing.h"
#include "shell/settings.h"
#include "support/temp_dir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

namespace {

using marlix::ElmkException;
using marlix::OpCode;
using marlix::toInt;
using testing::ElementsAre;
using testing::ThrowsMessage;

// The list shows operations in another order than their codes. Positions count from 1, so position
// 1 gives code 2 and position 21 gives code 20; the array holds each code from 0 to 20 once.
TEST(OperationTable, ListPositionsMapToCodesInDisplayOrder)
{
    const int expected[] = {2, 0, 1, 16, 9, 19, 5, 8, 3, 4, 6, 7, 13, 14, 15, 10, 11, 12, 17, 18, 20};
    for (int position = 1; position <= 21; ++position)
        EXPECT_EQ(marlix::CodeAtListPosition(position), expected[position - 1]) << position;
    // A position outside the list yields -1, while a code outside the table raises RangeError, so
    // a caller has to test the position result before using it as a code.
    EXPECT_EQ(marlix::CodeAtListPosition(0), -1);
    EXPECT_EQ(marlix::CodeAtListPosition(22), -1);
    EXPECT_THROW(marlix::OperationInfo(21), marlix::RangeError);
}

// Flag and pointer must agree in both directions: a batch row needs a runner, and a row without
// the flag must not have one.
TEST(OperationTable, BatchRowsAndOnlyTheyHaveTheirRunner)
{
    for (const marlix::TOperationInfo& row : marlix::OperationTable()) {
        SCOPED_TRACE(row.code);
        EXPECT_EQ(row.isBatch, row.runner != nullptr);
    }
}

TEST(OperationTable, DialogSettingsFollowCodeAndInputType)
{
    struct Case {
        int code;
        const char* inputExtension;
        marlix::FileDialogSettings input;
        marlix::FileDialogSettings output;
    };
    const Case cases[] = {
        {toInt(OpCode::ScrambleOrder), ".LMK", {"LMK files (*.LMK)|*.LMK", "LMK", "Select input file", "*.LMK"},
         {"LMK files (*.LMK)|*.LMK", "LMK", "LMK output file", ""}},
        {toInt(OpCode::AppendFiles), ".LMK", {"LMK files (*.LMK)|*.LMK|QMX files (*.QMX)|*.QMX", "LMK", "Select file in directory", "*.LMK"},
         {"LMK files (*.LMK)|*.LMK|QMX files (*.QMX)|*.QMX", "LMK", "LMK or QMX output file", ""}},
        {toInt(OpCode::ConvertLmkFile), ".QMX", {"LMK files (*.LMK)|*.LMK|QMX files (*.QMX)|*.QMX", "LMK", "Select file in directory", "*.LMK"},
         {"QMX files (*.QMX)|*.QMX|LMK files (*.LMK)|*.LMK|MATLAB files (*.M)|*.M|CSV files (*.CSV)|*.CSV", "LMK",
          "LMK, QMX, M, or CSV output file", ""}},
        {toInt(OpCode::ConvertLmkFile), ".LMK", {"LMK files (*.LMK)|*.LMK|QMX files (*.QMX)|*.QMX", "LMK", "Select file in directory", "*.LMK"},
         {"QMX files (*.QMX)|*.QMX|MATLAB files (*.M)|*.M|CSV files (*.CSV)|*.CSV", "QMX",
          "QMX, M, or CSV output file", ""}},
        {toInt(OpCode::DeleteLandmarks), ".QMX", {"LMK files (*.LMK)|*.LMK|QMX files (*.QMX)|*.QMX", "LMK", "Select file in directory", "*.LMK"},
         {"QMX files (*.QMX)|*.QMX", "QMX", "QMX output file", ""}},
        {toInt(OpCode::SplitQmxFile), ".QMX", {"QMX files (*.QMX)|*.QMX", "QMX", "Select input file", "*.QMX"},
         {"QMX files (*.QMX)|*.QMX", "QMX", "QMX output file", ""}},
        {toInt(OpCode::BuildVariableMatrix), ".LMK", {"LMK files (*.LMK)|*.LMK", "LMK", "Select input file", "*.LMK"},
         {"QMX files (*.QMX)|*.QMX|MATLAB files (*.M)|*.M|CSV files (*.CSV)|*.CSV", "QMX",
          "LMK,QMX, M, or CSV output file", ""}},
        {toInt(OpCode::ListImages), ".LMK", {"LMK files (*.LMK)|*.LMK", "LMK", "Select input file", "*.LMK"},
         {"CSV files (*.CSV)|*.CSV", "CSV", "CSV output file", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "code " << c.code << " " << c.inputExtension);
        EXPECT_EQ(marlix::InputDialogSettings(c.code), c.input);
        EXPECT_EQ(marlix::OutputDialogSettings(c.code, c.inputExtension), c.output);
    }
    // The image filter is long, so just its beginning and end are compared.
    const auto images = marlix::InputDialogSettings(toInt(OpCode::BuildLmkFile));
    EXPECT_EQ(images.title, "Select file in directory");
    EXPECT_EQ(images.defaultExtension, "");
    EXPECT_TRUE(images.filter.starts_with("All graphics|*.tif;*.tiff;*.fax;"));
    EXPECT_TRUE(images.filter.ends_with("|JPEG2000 Code Stream (J2K;JPC;J2C)|*.j2k;*.jpc;*.j2c"));
}

TEST(SelectOperation, SetsCodeCaptionAndLabelsAndEmptiesNames)
{
    marlix::MarlixState state;
    // Names left from an earlier operation must be gone afterwards, or the new operation could run
    // on the old files.
    state.InputFileName = "/d/a.lmk";
    state.OutputFileName = "/d/b.lmk";
    state.CurrentDirectory = "/d/";
    auto texts = marlix::SelectOperation(state, marlix::CodeAtListPosition(1));
    EXPECT_EQ(state.OptCode, 2);
    EXPECT_EQ(texts.caption, "Marlix ver. 1.82 64 bits : build lmk file");
    EXPECT_EQ(texts.computeCaption, "Setup");
    EXPECT_EQ(texts.inputLabel, "Directory= ?");
    EXPECT_EQ(texts.inputBox, "Input directory");
    EXPECT_TRUE(state.InputFileName.empty());
    EXPECT_TRUE(state.OutputFileName.empty());
    EXPECT_TRUE(state.CurrentDirectory.empty());

    // The labels of the two sides are set separately: splitting writes to a directory, scrambling
    // reads and writes single files. The second call also shows that directory labels do not
    // linger.
    texts = marlix::SelectOperation(state, toInt(OpCode::SplitLmkFile));
    EXPECT_EQ(texts.outputLabel, "Directory");
    EXPECT_EQ(texts.outputBox, "Output directory");
    EXPECT_EQ(texts.computeCaption, "Create");
    texts = marlix::SelectOperation(state, toInt(OpCode::ScrambleOrder));
    EXPECT_EQ(texts.outputLabel, "File= ?");
    EXPECT_EQ(texts.outputBox, "Output file");
    EXPECT_EQ(texts.inputLabel, "File= ?");
    EXPECT_EQ(texts.inputBox, "Input file");
}

// Gives a test a state wired to an ini file in a temporary directory and to a recorder that keeps
// the listing lines.
class FileSteps : public testing::Test {
protected:
    void SetUp() override
    {
        // The ini object has to exist before its address is taken, as an empty optional has
        // nothing to point to.
        ini.emplace((dir / "Marlix.ini").string());
        state.IniFile = &*ini;
        state.Listing = recorder.sink();
    }

    // Makes a dialog that answers at once with the given name; nullopt stands for Cancel. The
    // start directory it was offered goes to startSeen, which must outlive the returned function
    // since just the pointer is captured.
    static marlix::FileDialogFn picks(std::optional<std::string> name, std::string* startSeen = nullptr)
    {
        return [name, startSeen](const marlix::FileDialogSettings&, const std::string& start) {
            if (startSeen)
                *startSeen = start;
            return name;
        };
    }

    // The order of the members matters: dir is initialised from temp, and state points to ini, so
    // state has to be destroyed first.
    marlix::test::TempDir temp;
    std::filesystem::path dir = temp.path();
    std::optional<marlix::TIniFile> ini;
    marlix::MarlixState state;
    marlix::ListingRecorder recorder;
};

// The directory is kept in two spellings: CurrentDirectory and the ini entry after an input end
// with a separator, while InputDirectory, OutputDirectory and the ini entry after an output do
// not. Extensions are stored in upper case, so b.Lmk gives .LMK.
TEST_F(FileSteps, InputAndOutputSetNamesDirectoriesAndExtensions)
{
    marlix::SelectOperation(state, toInt(OpCode::ScrambleOrder));
    std::string start;
    auto in = marlix::ChooseInput(state, picks("/data/set/a.lmk", &start));
    EXPECT_TRUE(in.chosen);
    // The computation stays disabled until both names are set.
    EXPECT_FALSE(in.computeEnabled);
    EXPECT_EQ(in.label, "/data/set/a.lmk");
    EXPECT_EQ(state.InputFileName, "/data/set/a.lmk");
    EXPECT_EQ(state.CurrentDirectory, "/data/set/");
    EXPECT_EQ(state.InputDirectory, "/data/set");
    EXPECT_EQ(state.InputExtension, ".LMK");
    EXPECT_EQ(ini->ReadString("Files", "Directory", "?"), "/data/set/");

    auto out = marlix::ChooseOutput(state, picks("/data/out/b.Lmk", &start));
    EXPECT_EQ(start, "/data/set");
    EXPECT_TRUE(out.computeEnabled);
    EXPECT_EQ(state.OutputDirectory, "/data/out");
    EXPECT_EQ(state.OutputExtension, ".LMK");
    EXPECT_EQ(ini->ReadString("Files", "Directory", "?"), "/data/out");
    EXPECT_THAT(recorder.lines, ElementsAre("@H..... Load input file .....", "Input file: /data/set/a.lmk",
                                            "@H..... Specify output file .....", "Output file: /data/out/b.Lmk"));

    // The next input dialog starts in the stored directory.
    marlix::ChooseInput(state, picks(std::nullopt, &start));
    EXPECT_EQ(start, "/data/out");
}

TEST_F(FileSteps, CancelledInputKeepsNameAndStoredDirectory)
{
    marlix::SelectOperation(state, toInt(OpCode::DeleteOutlines));
    marlix::ChooseInput(state, picks("/data/set/a.lmk"));
    // Changing the stored directory shows what Cancel leaves alone. The name and the ini entry
    // stay, but InputDirectory becomes /elsewhere, as it is taken from the ini entry even when no
    // file is chosen.
    ini->WriteString("Files", "Directory", "/elsewhere/");
    const auto result = marlix::ChooseInput(state, picks(std::nullopt));
    EXPECT_FALSE(result.chosen);
    EXPECT_EQ(result.label, "");
    EXPECT_EQ(state.InputFileName, "/data/set/a.lmk");
    EXPECT_EQ(ini->ReadString("Files", "Directory", "?"), "/elsewhere/");
    EXPECT_EQ(state.InputDirectory, "/elsewhere");
}

// The picked file stands for its directory here, so the label drops one.qmx, while the extension
// is still taken from that file.
TEST_F(FileSteps, DirectoryInputShowsDirectoryWithSeparator)
{
    marlix::SelectOperation(state, toInt(OpCode::AppendFiles));
    const auto result = marlix::ChooseInput(state, picks("/data/files/one.qmx"));
    EXPECT_EQ(result.label, "/data/files/");
    EXPECT_EQ(state.InputExtension, ".QMX");
    // Selecting again empties the input name, so an output alone does not enable the computation.
    marlix::SelectOperation(state, toInt(OpCode::ScrambleOrder));
    EXPECT_FALSE(marlix::ChooseOutput(state, picks("/x/b.lmk")).computeEnabled);
}

// The order of the checks shows where two reasons meet: SplitQmxFile with a.lmk on both sides
// reports the type; with a.qmx on both sides it passes that check and reports the equal names. The
// wording differs between operations, so it is compared in full. The last four cases accept equal
// names.
TEST(CheckOperation, RefusesInTableOrderWithExactMessages)
{
    struct Case {
        int code;
        const char* input;
        const char* output;
        const char* message;  // nullptr: passes
    };
    const Case cases[] = {
        {toInt(OpCode::ScrambleOrder), "a.lmk", "a.lmk", "Input file has same name as output file."},
        {toInt(OpCode::RestoreOrder), "a.lmk", "a.lmk", "Input and output files are the same."},
        {toInt(OpCode::AppendCurvesToLandmarks), "a.lmk", "a.lmk", "Error: Input and output files are the same."},
        {toInt(OpCode::SplitQmxFile), "a.lmk", "a.lmk", "Input file type must be .QMX"},
        {toInt(OpCode::SplitQmxFile), "a.qmx", "a.qmx", "Input and output files are the same."},
        {toInt(OpCode::SplitQmxFile), "a.qmx", "b.qmx", nullptr},
        {toInt(OpCode::SplitLmkFile), "a.qmx", "b", "Input file type must be .LMK"},
        {toInt(OpCode::SplitLmkFile), "a.lmk", "a.lmk", "Input and output files are the same."},
        {toInt(OpCode::ListImages), "a.lmk", "a.lmk", "Input and output files are the same."},
        {toInt(OpCode::AddVariable), "a.lmk", "a.lmk", "Input and output files are the same."},
#ifdef _WIN32
        // One file where names ignore letter case.
        {toInt(OpCode::ScrambleOrder), "a.lmk", "A.lmk", "Input file has same name as output file."},
#else
        {toInt(OpCode::ScrambleOrder), "a.lmk", "A.lmk", nullptr},
#endif
        {toInt(OpCode::BuildLmkFile), "a.lmk", "a.lmk", nullptr},
        {toInt(OpCode::AppendFiles), "a.lmk", "a.lmk", nullptr},
        {toInt(OpCode::ComputeArea), "a.lmk", "a.lmk", nullptr},
        {toInt(OpCode::RemoveImagePaths), "a.lmk", "a.lmk", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "code " << c.code << " " << c.input << " " << c.output);
        marlix::MarlixState state;
        state.OptCode = c.code;
        state.InputFileName = c.input;
        state.OutputFileName = c.output;
        // No dialog runs here, so the extension that ChooseInput would have stored is set by hand.
        state.InputExtension = marlix::UpperExtension(c.input);
        if (c.message)
            EXPECT_THAT([&] { marlix::CheckOperation(state); }, ThrowsMessage<ElmkException>(c.message));
        else
            EXPECT_NO_THROW(marlix::CheckOperation(state));
    }
}

TEST(Compute, ListsOperationThenHookThenClosingLine)
{
    marlix::MarlixState state;
    marlix::ListingRecorder recorder;
    state.Listing = recorder.sink();
    state.OptCode = toInt(OpCode::AddVariable);
    state.InputFileName = "a.lmk";
    state.OutputFileName = "b.lmk";
    int seenCode = -1;
    // The hook gets the caller's state while the operation runs, so its line falls between the
    // name and the closing line.
    marlix::Compute(state, [&](marlix::MarlixState& s) {
        seenCode = s.OptCode;
        s.Listing("dialog opened");
    });
    EXPECT_EQ(seenCode, 3);
    EXPECT_EQ(state.OperationName, "Add variable");
    EXPECT_THAT(recorder.lines, ElementsAre("Operation = Add variable", "dialog opened", "-----------------"));
    EXPECT_FALSE(state.Running);
}

// The operation name is listed before the checks, and the hook comes after them, so a refused
// input leaves one line. Running must be false again, or the next Compute would be refused as
// nested.
TEST(Compute, FailureLeavesNoClosingLineAndSkipsTheHook)
{
    marlix::MarlixState state;
    marlix::ListingRecorder recorder;
    state.Listing = recorder.sink();
    state.OptCode = toInt(OpCode::SplitQmxFile);
    state.InputFileName = "a.lmk";
    state.InputExtension = ".LMK";
    state.OutputFileName = "b.qmx";
    bool called = false;
    EXPECT_THAT([&] { marlix::Compute(state, [&](marlix::MarlixState&) { called = true; }); },
                ThrowsMessage<ElmkException>("Input file type must be .QMX"));
    EXPECT_FALSE(called);
    EXPECT_THAT(recorder.lines, ElementsAre("Operation = Split QMX file"));
    EXPECT_FALSE(state.Running);

    // A hook that raises also leaves the closing line out.
    state.OptCode = toInt(OpCode::AddVariable);
    recorder.lines.clear();
    EXPECT_THROW(marlix::Compute(state, [](marlix::MarlixState&) { throw ElmkException("x"); }), ElmkException);
    EXPECT_THAT(recorder.lines, ElementsAre("Operation = Add variable"));
}

TEST(Compute, RefusesDialogOperationWithoutHookAndNestedRuns)
{
    marlix::MarlixState state;
    state.OptCode = toInt(OpCode::AddVariable);
    state.InputFileName = "a.lmk";
    state.OutputFileName = "b.lmk";
    EXPECT_THAT([&] { marlix::Compute(state, {}); },
                ThrowsMessage<ElmkException>("Operation not available: Add variable"));
    // The inner call has no hook either, yet it reports the running operation, so that check comes
    // first. Its exception passes through the outer call, which must still reset Running.
    EXPECT_THAT([&] { marlix::Compute(state, [](marlix::MarlixState& s) { marlix::Compute(s, {}); }); },
                ThrowsMessage<ElmkException>("Another operation is still running."));
    EXPECT_FALSE(state.Running);
}

// The last character decides by its ASCII value against '.', which is 46. '2' (50), '/' (47) and
// letters get a full stop; ')' (41), '!' (33), a blank (32) and '.' itself do not. An empty
// message has no last character and stays empty.
TEST(ErrorBoxText, AppendsFullStopAfterCharactersSortingAfterIt)
{
    struct Case {
        const char* message;
        const char* shown;
    };
    const Case cases[] = {
        {"Input file type must be .QMX", "Input file type must be .QMX."},
        {"Input file has same name as output file.", "Input file has same name as output file."},
        {"Range check error", "Range check error."},
        {"List index out of bounds (3)", "List index out of bounds (3)"},
        {"Error in line 12", "Error in line 12."},
        {"Done!", "Done!"},
        {"a b ", "a b "},
        {"x/", "x/."},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(marlix::ErrorBoxText(c.message), c.shown) << c.message;
}

// The list separator follows the decimal character so that the two never coincide: ',' pairs with
// ';' and '.' with ','.
TEST(MarlixState, DecimalCharSetsListSeparatorAndSeededRandomRepeats)
{
    marlix::MarlixState state;
    state.setDecimalChar(',');
    EXPECT_EQ(state.ListSeparator, ';');
    EXPECT_EQ(state.numberFormat(), (marlix::NumberFormat{',', ';'}));
    state.setDecimalChar('.');
    EXPECT_EQ(state.ListSeparator, ',');

    state.Random.seed(42);
    const double first = marlix::RandomUnit(state);
    state.Random.seed(42);
    EXPECT_EQ(marlix::RandomUnit(state), first);
    // The range includes 0 and excludes 1. ASSERT stops at the first bad draw instead of reporting
    // up to 1000 of them.
    for (int i = 0; i < 1000; ++i) {
        const double u = marlix::RandomUnit(state);
        ASSERT_GE(u, 0.0);
        ASSERT_LT(u, 1.0);
    }
}

}  // namespace
