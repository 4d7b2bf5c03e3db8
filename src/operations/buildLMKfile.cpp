#include "operations/buildLMKfile.h"

#include "formats/text_writer.h"
#include "model/lmkcnst.h"
#include "model/platform.h"
#include "model/text_helpers.h"
#include "model/file_names.h"
#include "shell/marlix_globals.h"

#include <string>

namespace marlix::ops {

const std::string_view ImageFileMasks =
    "*.tif;*.tiff;*.fax;*.g3n;*.g3f;*.gif;*.jpg;*.jpeg;*.jpe;*.pcx;*.bmp;*.dib;*.rle;*.png;*.wmf;"
    "*.emf;*.tga;*.targa;*.vda;*.icb;*.vst;*.pix;*.pxm;*.ppm;*.pgm;*.pbm;*.wbmp;*.jp2;*.j2k;*.jpc;"
    "*.j2c;*.dng;*.cr2;*.crw;*.dcr;*.mrw;*.nef";

BuildLmkFileOptions PrepareBuildLmkFile(MarlixState& state)
{
    BusyCursorGuard busy;
    state.InputDirectory = ExtractFileDir(state.InputFileName);
    state.OutputDirectory = ExtractFileDir(state.OutputFileName);
    BuildLmkFileOptions options;
    options.includePath = !EqualNoCase(state.InputDirectory, state.OutputDirectory);
    options.entries = ListFileEntries(state.InputDirectory, ImageFileMasks);
    return options;
}

void BuildLmkFile(MarlixState& state, const BuildLmkFileOptions& options)
{
    BusyCursorGuard busy;
    state.OutputDirectory = ExtractFileDir(state.OutputFileName);
    state.Listing("@H..... Create lmk file .....");
    TextWriter out(state.OutputFileName);
    state.Listing("Building LMK file: " + state.OutputFileName);
    state.Listing("From directory: " + state.InputDirectory);
    state.Listing("Image files selected:");
    int selected = 0;
    for (const FileEntry& entry : options.entries) {
        if (!entry.ticked)
            continue;
        out.writeLine("LM=0");
        const std::string_view name = TrimBlanks(entry.name);
        out.writeLine("IMAGE=" + (options.includePath ? InDirectory(state.InputDirectory, name) : std::string(name)));
        ++selected;
    }
    state.Listing(std::to_string(selected) + " image files selected");
    out.close();
    if (selected == 0)
        throw ElmkException("No files selected, nothing to do.");
}

}  // namespace marlix::ops
