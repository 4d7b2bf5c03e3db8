#include "shell/operation_table.h"

#include "model/lmkcnst.h"

namespace marlix {
namespace {

constexpr std::array<TOperationInfo, OperationCount> Table{{
    {0, 2, "Randomly order specimens", " : scramble file", "Create", true, false, false},
    {1, 3, "Restore original order", " : restore order", "Create", true, false, false},
    {2, 1, "Build lmk file from images", " : build lmk file", "Setup", false, true, false},
    {3, 9, "Add variable", " : add variable", "Setup", false, false, false},
    {4, 10, "Build variable matrix", " : build variable file", "Setup", true, false, false},
    {5, 7, "Append files", " : append files", "Setup", false, true, false},
    {6, 11, "Delete/reorder landmarks", " : delete landmarks", "Setup", false, false, false},
    {7, 12, "Delete outlines & curves", " : delete outlines", "Create", true, false, false},
    {8, 8, "Convert lmk/qmx coordinates file", " : convert lmk file", "Create", false, false, false},
    {9, 5, "Split QMX file", " : split QMX file", "Setup", false, false, false},
    {10, 16, "Make links file", " : make links file", "Setup", false, false, false},
    {11, 17, "Make sliders file", " : make sliders file", "Setup", false, false, false},
    {12, 18, "Unbend specimens", " : unbend file", "Setup", false, false, false},
    {13, 13, "Convert lmk XY outline to landmarks", " : convert outlines", "Create", true, false, false},
    {14, 14, "Append lmk Curve to landmarks", " : append curve", "Create", true, false, false},
    {15, 15, "Make landmark pairs file", " : pair landmarks", "Setup", false, false, false},
    {16, 4, "Delete/reorder specimens", " : delete/reorder specimens", "Setup", false, false, false},
    {17, 19, "Compute area & perimeter", " : compute area", "Setup", false, false, false},
    {18, 20, "List images in lmk file", " : list images in lmk file", "Create", true, false, false},
    {19, 6, "Split LMK file", " : split LMK file", "Create", false, false, true},
    {20, 21, "Remove path from image names", " : remove image paths from lmk", "Create", true, false, false},
}};

constexpr std::string_view LmkFilter = "LMK files (*.LMK)|*.LMK";
constexpr std::string_view QmxFilter = "QMX files (*.QMX)|*.QMX";
constexpr std::string_view LmkQmxFilter = "LMK files (*.LMK)|*.LMK|QMX files (*.QMX)|*.QMX";
constexpr std::string_view QmxMatlabCsvFilter =
    "QMX files (*.QMX)|*.QMX|MATLAB files (*.M)|*.M|CSV files (*.CSV)|*.CSV";

}  // namespace

const std::string_view GraphicsFilter =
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

const std::array<TOperationInfo, OperationCount>& OperationTable()
{
    return Table;
}

const TOperationInfo& OperationInfo(int code)
{
    if (code < 0 || code >= OperationCount)
        throw RangeError();
    return Table[static_cast<std::size_t>(code)];
}

int CodeAtListPosition(int position)
{
    for (const auto& row : Table)
        if (row.listPosition == position)
            return row.code;
    return -1;
}

FileDialogSettings InputDialogSettings(int code)
{
    switch (code) {
    case 2:
        return {GraphicsFilter, "", "Select file in directory", ""};
    case 5:
    case 6:
    case 8:
    case 10:
    case 11:
    case 12:
    case 15:
    case 16:
    case 17:
        return {LmkQmxFilter, "LMK", "Select file in directory", "*.LMK"};
    case 9:
        return {QmxFilter, "QMX", "Select input file", "*.QMX"};
    default:
        OperationInfo(code);
        return {LmkFilter, "LMK", "Select input file", "*.LMK"};
    }
}

FileDialogSettings OutputDialogSettings(int code, std::string_view inputExtension)
{
    const bool lmkInput = inputExtension == ".LMK";
    switch (code) {
    case 5:
    case 12:
    case 16:
        return {LmkQmxFilter, "LMK", "LMK or QMX output file", ""};
    case 4:
    case 17:
        return {QmxMatlabCsvFilter, "QMX", "LMK,QMX, M, or CSV output file", ""};
    case 8:
        if (lmkInput)
            return {QmxMatlabCsvFilter, "QMX", "QMX, M, or CSV output file", ""};
        return {"QMX files (*.QMX)|*.QMX|LMK files (*.LMK)|*.LMK|MATLAB files (*.M)|*.M|CSV files (*.CSV)|*.CSV",
                "LMK", "LMK, QMX, M, or CSV output file", ""};
    case 6:
        if (lmkInput)
            return {LmkFilter, "LMK", "LMK output file", ""};
        return {QmxFilter, "QMX", "QMX output file", ""};
    case 18:
        return {"CSV files (*.CSV)|*.CSV", "CSV", "CSV output file", ""};
    case 9:
    case 10:
    case 11:
    case 15:
        return {QmxFilter, "QMX", "QMX output file", ""};
    default:
        OperationInfo(code);
        return {LmkFilter, "LMK", "LMK output file", ""};
    }
}

}  // namespace marlix
