/*
 * Keeps the fixed facts of every operation in one constant table and answers lookups on it. A code
 * doubles as the row index, which is checked at compile time, so OperationInfo can index directly
 * after its range check, and both dialog lookups go through it. CodeAtListPosition has to search,
 * because the order of the list differs from that of the codes. Callers act on the row they get:
 * its messages switch checks on or off, and its runner decides between a batch run and a dialog.
 */
#include "shell/operation_table.h"

#include "formats/file_kind.h"
#include "operations/batch_operations.h"
#include "model/lmkcnst.h"

namespace marlix {
namespace {

// Filters are pairs of label and pattern parted by '|'; several patterns within one pair are
// parted by ';'.
constexpr std::string_view LmkFilter = "LMK files (*.LMK)|*.LMK";
constexpr std::string_view QmxFilter = "QMX files (*.QMX)|*.QMX";
constexpr std::string_view LmkQmxFilter = "LMK files (*.LMK)|*.LMK|QMX files (*.QMX)|*.QMX";
// BuildVariableMatrix accepts just these three kinds, so a kind added here would be offered in its
// dialog and then refused when it runs.
constexpr std::string_view QmxMatlabCsvFilter =
    "QMX files (*.QMX)|*.QMX|MATLAB files (*.M)|*.M|CSV files (*.CSV)|*.CSV";
// The first entry repeats the patterns of all the entries below it, so a new format belongs in
// both places. Patterns such as *.dng and *.nef appear in the first entry alone.
constexpr std::string_view GraphicsFilterText =
    "All graphics|*.tif;*.tiff;*.fax;*.g3n;*.g3f;*.gif;*.jpg;*.jpeg;*.jpe;*.pcx;*.bmp;*.dib;*.rle;"
    "*.png;*.wmf;*.emf;*.tga;*.targa;*.vda;*.icb;*.vst;*.pix;*.pxm;*.ppm;*.pgm;*.pbm;*.wbmp;*.jp2;"
    "*.j2k;*.jpc;*.j2c;*.dng;*.cr2;*.crw;*.dcr;*.mrw;*.nef"
    "|TIFF Bitmap (TIF;TIFF;FAX;G3N;G3F)|*.tif;*.tiff;*.fax;*.g3n;*.g3f"
    "|GIF files (GIF)|*.gif"
    "|JPEG Bitmap (JPG;JPEG;JPE)|*.jpg;*.jpeg;*.jpe"
    "|PaintBrush (PCX)|*.pcx"
    "|Windows Bitmap (BMP;DIB;RLE)|*.bmp;*.dib;*.rle"
    "|Portable Network Graphics (PNG)|*.png"
    "|Windows Metafile (WMF)|*.wmf"
    "|Enhanced Windows Metafile (EMF)|*.emf"
    "|Targa Bitmap (TGA;TARGA;VDA;ICB;VST;PIX)|*.tga;*.targa;*.vda;*.icb;*.vst;*.pix"
    "|Portable Pixmap, GrayMap, BitMap (PXM;PPM;PGM;PBM)|*.pxm;*.ppm;*.pgm;*.pbm"
    "|Wireless Bitmap (WBMP)|*.wbmp"
    "|JPEG2000 (JP2)|*.jp2"
    "|JPEG2000 Code Stream (J2K;JPC;J2C)|*.j2k;*.jpc;*.j2c";

// Input dialogs.
constexpr FileDialogSettings LmkInput{LmkFilter, "LMK", "Select input file", "*.LMK"};
// Serves Append files, whose input is a directory, as well as rows whose input is the picked file
// itself, such as Unbend specimens.
constexpr FileDialogSettings LmkOrQmxInput{LmkQmxFilter, "LMK", "Select file in directory", "*.LMK"};
constexpr FileDialogSettings QmxInput{QmxFilter, "QMX", "Select input file", "*.QMX"};
constexpr FileDialogSettings ImageInput{GraphicsFilterText, "", "Select file in directory", ""};

// Output dialogs.
constexpr FileDialogSettings LmkOutput{LmkFilter, "LMK", "LMK output file", ""};
constexpr FileDialogSettings QmxOutput{QmxFilter, "QMX", "QMX output file", ""};
constexpr FileDialogSettings LmkOrQmxOutput{LmkQmxFilter, "LMK", "LMK or QMX output file", ""};
constexpr FileDialogSettings MatrixOutput{QmxMatlabCsvFilter, "QMX", "LMK,QMX, M, or CSV output file", ""};
constexpr FileDialogSettings ExportOutput{QmxMatlabCsvFilter, "QMX", "QMX, M, or CSV output file", ""};
// Takes the place of ExportOutput in the convert row when the input is not an LMK file, and adds
// LMK to the kinds offered.
constexpr FileDialogSettings QmxConversionOutput{
    "QMX files (*.QMX)|*.QMX|LMK files (*.LMK)|*.LMK|MATLAB files (*.M)|*.M|CSV files (*.CSV)|*.CSV", "LMK",
    "LMK, QMX, M, or CSV output file", ""};
constexpr FileDialogSettings CsvOutput{"CSV files (*.CSV)|*.CSV", "CSV", "CSV output file", ""};
// OutputDialogSettings takes an empty filter to mean that a row has no second output dialog, so
// this fills that place in rows with a single one.
constexpr FileDialogSettings NoOtherDialog{};

// Not just a text: a row with an empty message instead skips the comparison in CheckOperation and
// makes OperationRun open its FileScope for rewriting in place. Clearing or filling it in a row
// therefore changes how its files are handled.
constexpr std::string_view SameNames = "Input and output files are the same.";

// Each row starts with its code and its list position: "Randomly order specimens" is code 0 at
// position 2. The first flag is true in exactly the rows that end with a runner. Rows that stop
// after their dialogs name no runner, so Compute hands them to the dialog hook. A new operation
// goes at the end, since moving a row would break the match of index and code.
constexpr std::array<TOperationInfo, OperationCount> Table{{
    {0, 2, "Randomly order specimens", " : scramble file", "Create", true, false, false, "scramble", "scramble.html",
     "", "", "", "Input file has same name as output file.", LmkInput, LmkOutput, NoOtherDialog,
     ops::ScrambleOrder},
    {1, 3, "Restore original order", " : restore order", "Create", true, false, false, "restore-order",
     "restore-order.html",
     "Restore original order: writes the specimens of a scrambled LMK file back in their OrigNum order and"
     " removes the OrigNum field",
     "", "", SameNames, LmkInput, LmkOutput, NoOtherDialog,
     ops::RestoreOrder},
    {2, 1, "Build lmk file from images", " : build lmk file", "Setup", false, true, false, "build-lmk",
     "build-lmk.html", "", "", "", "", ImageInput, LmkOutput, NoOtherDialog},
    {3, 9, "Add variable", " : add variable", "Setup", false, false, false, "add-variable", "add-variable.html", "", "",
     "", SameNames, LmkInput, LmkOutput, NoOtherDialog},
    {4, 10, "Build variable matrix", " : build variable file", "Setup", true, false, false, "variable-matrix",
     "variable-matrix.html",
     "Build variable matrix: tabulates the VARIABLES of an LMK file as a matrix, one row per specimen; "
     "OUTPUT ends in .QMX, .M or .CSV",
     "", "", SameNames, LmkInput, MatrixOutput, NoOtherDialog,
     ops::BuildVariableMatrix},
    {5, 7, "Append files", " : append files", "Setup", false, true, false, "append", "append.html", "", "", "", "",
     LmkOrQmxInput, LmkOrQmxOutput, NoOtherDialog},
    {6, 11, "Delete/reorder landmarks", " : delete landmarks", "Setup", false, false, false, "delete-landmarks",
     "delete-landmarks.html", "", "", "", SameNames, LmkOrQmxInput, LmkOutput, QmxOutput},
    {7, 12, "Delete outlines & curves", " : delete outlines", "Create", true, false, false, "delete-outlines",
     "delete-outlines.html",
     "Delete outlines & curves: writes the LMK file without its outlines and curves",
     "", "", SameNames, LmkInput, LmkOutput, NoOtherDialog,
     ops::DeleteOutlines},
    {8, 8, "Convert lmk/qmx coordinates file", " : convert lmk file", "Create", false, false, false, "convert",
     "convert.html", "", "", "", SameNames, LmkOrQmxInput, ExportOutput, QmxConversionOutput},
    {9, 5, "Split QMX file", " : split QMX file", "Setup", false, false, false, "split-qmx", "split-qmx.html", "",
     ".QMX", "Input file type must be .QMX", SameNames, QmxInput, QmxOutput, NoOtherDialog},
    {10, 16, "Make links file", " : make links file", "Setup", false, false, false, "make-links", "make-links.html", "",
     "", "", SameNames, LmkOrQmxInput, QmxOutput, NoOtherDialog},
    {11, 17, "Make sliders file", " : make sliders file", "Setup", false, false, false, "make-sliders",
     "make-sliders.html", "", "", "", SameNames, LmkOrQmxInput, QmxOutput, NoOtherDialog},
    {12, 18, "Unbend specimens", " : unbend file", "Setup", false, false, false, "unbend", "unbend.html", "", "", "",
     SameNames, LmkOrQmxInput, LmkOrQmxOutput, NoOtherDialog},
    {13, 13, "Convert lmk XY outline to landmarks", " : convert outlines", "Create", true, false, false,
     "outline-to-landmarks", "outline-to-landmarks.html",
     "Convert lmk XY outline to landmarks: replaces each specimen's landmarks by the points of its first "
     "X,Y outline",
     "", "", SameNames, LmkInput, LmkOutput, NoOtherDialog,
     ops::ConvertOutlineToLandmarks},
    {14, 14, "Append lmk Curve to landmarks", " : append curve", "Create", true, false, false, "curves-to-landmarks",
     "curves-to-landmarks.html",
     "Append lmk Curve to landmarks: appends the points of every curve to each specimen's landmarks",
     "", "", "Error: Input and output files are the same.", LmkInput, LmkOutput,
     NoOtherDialog,
     ops::AppendCurvesToLandmarks},
    {15, 15, "Make landmark pairs file", " : pair landmarks", "Setup", false, false, false, "make-pairs",
     "make-pairs.html", "", "", "", SameNames, LmkOrQmxInput, QmxOutput, NoOtherDialog},
    {16, 4, "Delete/reorder specimens", " : delete/reorder specimens", "Setup", false, false, false,
     "delete-specimens", "delete-specimens.html", "", "", "", SameNames, LmkOrQmxInput, LmkOrQmxOutput, NoOtherDialog},
    {17, 19, "Compute area & perimeter", " : compute area", "Setup", false, false, false, "area", "area.html", "", "",
     "", "", LmkOrQmxInput, MatrixOutput, NoOtherDialog},
    {18, 20, "List images in lmk file", " : list images in lmk file", "Create", true, false, false, "list-images",
     "list-images.html",
     "List images in lmk file: writes the image name of every specimen to a CSV file (OUTPUT) and the "
     "listing",
     "", "", SameNames, LmkInput, CsvOutput, NoOtherDialog,
     ops::ListImages},
    {19, 6, "Split LMK file", " : split LMK file", "Create", false, false, true, "split-lmk", "split-lmk.html", "",
     ".LMK", "Input file type must be .LMK", SameNames, LmkInput, LmkOutput, NoOtherDialog},
    {20, 21, "Remove path from image names", " : remove image paths from lmk", "Create", true, false, false,
     "remove-image-paths", "remove-image-paths.html",
     "Remove path from image names: keeps only the file name of every image name; OUTPUT may be INPUT",
     "", "", "", LmkInput, LmkOutput, NoOtherDialog,
     ops::RemoveImagePaths},
}};

// Row i is the operation with code i, and every operation has its row. (That
// a batch row, and only one, has its runner is a test: a sanitizing build
// cannot compare function addresses at compile time.)
constexpr bool rowsInCodeOrder()
{
    // Too few initializers would not be an error by themselves, as the array fills up with empty
    // rows; such a row fails here on its code or its empty texts. A row with code 5 placed at
    // index 4 fails too, where OperationInfo(4) would otherwise return the wrong operation.
    for (std::size_t i = 0; i < Table.size(); ++i)
        if (Table[i].code != static_cast<int>(i) || Table[i].listItem.empty() || Table[i].commandName.empty() ||
            Table[i].inputDialog.filter.empty() || Table[i].outputDialog.filter.empty())
            return false;
    return true;
}
static_assert(rowsInCodeOrder(), "the operation table needs one full row per code, in code order");
// Ties the table to the OpCode enumeration: RemoveImagePaths is 20, so there must be 21 rows. An
// operation added after it needs this line changed as well.
static_assert(Table.size() == static_cast<std::size_t>(OpCode::RemoveImagePaths) + 1);

}  // namespace

// Initialized from a constant, so it already holds its value when dynamic initializers in other
// source files run.
const std::string_view GraphicsFilter = GraphicsFilterText;

const std::array<TOperationInfo, OperationCount>& OperationTable()
{
    return Table;
}

const TOperationInfo& OperationInfo(int code)
{
    // The sign is tested before the cast below, which would turn -1, the OptCode before any
    // selection, into a huge index.
    if (code < 0 || code >= OperationCount)
        throw RangeError();
    return Table[static_cast<std::size_t>(code)];
}

int CodeAtListPosition(int position)
{
    // Positions run from 1 to 21 without repeats, so the first match is the only one. Position 1
    // gives code 2; 0 or 22 gives -1, which OperationInfo rejects with RangeError.
    for (const auto& row : Table)
        if (row.listPosition == position)
            return row.code;
    return -1;
}

FileDialogSettings InputDialogSettings(int code)
{
    return OperationInfo(code).inputDialog;
}

FileDialogSettings OutputDialogSettings(int code, std::string_view inputExtension)
{
    const TOperationInfo& info = OperationInfo(code);
    // Whatever is not LMK counts as QMX here, a missing extension included. Code 6 gets QmxOutput
    // for ".QMX" and LmkOutput for ".LMK"; code 0 has no second dialog and gets LmkOutput for
    // both.
    if (FileKindOf(inputExtension) != FileKind::Lmk && !info.outputDialogForQmxInput.filter.empty())
        return info.outputDialogForQmxInput;
    return info.outputDialog;
}

}  // namespace marlix
