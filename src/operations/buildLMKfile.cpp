/*
 * Builds an LMK file of empty specimens from a directory of images, in two steps. Opening lists
 * the matching images and picks a default for the path option; creating writes two lines for each
 * ticked entry. Both steps derive the directory from `files`, which should therefore name the same
 * place each time.
 */
#include "operations/buildLMKfile.h"

#include "formats/text_writer.h"
#include "model/lmkcnst.h"
#include "model/platform.h"
#include "model/text_helpers.h"
#include "model/file_names.h"
#include "model/file_paths.h"

#include <string>

namespace marlix::ops {

const std::string_view ImageFileMasks =
    "*.tif;*.tiff;*.fax;*.g3n;*.g3f;*.gif;*.jpg;*.jpeg;*.jpe;*.pcx;*.bmp;*.dib;*.rle;*.png;*.wmf;"
    "*.emf;*.tga;*.targa;*.vda;*.icb;*.vst;*.pix;*.pxm;*.ppm;*.pgm;*.pbm;*.wbmp;*.jp2;*.j2k;*.jpc;"
    "*.j2c;*.dng;*.cr2;*.crw;*.dcr;*.mrw;*.nef";

BuildLmkFileOptions OpenBuildLmkFile(const RunContext& run, const RunFiles& files)
{
    // The guard restores the cursor on every way out, exceptions included.
    BusyCursorGuard busy(run.platform);
    const std::string inputDirectory = EntriesDirectory(files);
    BuildLmkFileOptions options;
    options.includePath = !EqualNoCase(inputDirectory, ExtractFileDir(files.output));
    options.entries = ListFileEntries(inputDirectory, ImageFileMasks);
    return options;
}

void CreateBuildLmkFile(const RunContext& run, const RunFiles& files, const BuildLmkFileOptions& options)
{
    BusyCursorGuard busy(run.platform);
    const std::string inputDirectory = EntriesDirectory(files);
    run.list("@H..... Create lmk file .....");
    TextWriter out(PathFromName(files.output));
    out.setPlatform(run.platform);
    run.list("Building LMK file: " + files.output);
    run.list("From directory: " + inputDirectory);
    run.list("Image files selected:");
    int selected = 0;
    for (const FileEntry& entry : options.entries) {
        if (!entry.ticked)
            continue;
        // Written before the image name, because LM= begins a new specimen.
        out.writeLine("LM=0");
        const std::string_view name = TrimBlanks(entry.name);
        out.writeLine("IMAGE=" + (options.includePath ? InDirectory(inputDirectory, name) : std::string(name)));
        ++selected;
    }
    run.list(std::to_string(selected) + " image files selected");
    out.close();
    // Tested only after close(), so the empty output is finished and the zero count listed before
    // the error is raised.
    if (selected == 0)
        throw ElmkException("No files selected, nothing to do.");
}

}  // namespace marlix::ops
