// Convert an X,Y outline, or the curves, of every specimen to landmarks.

#include "formats/lmk_file.h"
#include "formats/spool.h"
#include "formats/text_writer.h"
#include "model/file_paths.h"
#include "model/lmkcomm.h"
#include "operations/batch_operations.h"
#include "operations/batch_support.h"
#include "operations/specimen_pipeline.h"

#include <fmt/format.h>

#include <exception>
#include <optional>
#include <vector>

namespace marlix::ops {
namespace {

/// Both operations make two-dimensional landmarks; a z coordinate would be
/// dropped without a word.
void RefuseThreeDimensions(const TSpecimen& specimen, int i)
{
    if (specimen.nDims() != 2)
        throw ElmkException(fmt::format("Specimen {} has 3D landmarks (LM3=): only 2D specimens can be converted", i));
}

/// Steps shared by both operations around the conversion of each specimen,
/// which `convert` lists through the context it is given. The input is read
/// once: each specimen is converted and written as it is read (its text
/// made on a second thread), and the lines of the conversions wait in a
/// spool until the pass has ended and the "%d specimens" line, which the
/// count of the whole file begins, is listed. A refused input is thus
/// refused before any of them; a conversion that fails stops the
/// conversions, and is raised after the lines before it. A file that cannot
/// be created or written stops the writing only: its error is raised once
/// every specimen was converted. Listing and refusals come as when the
/// whole file was read, then converted, then written. The output replaces
/// an existing file only once complete. Without a place for the spool, a
/// first pass counts and a second converts.
template <class Convert>
void ConvertSpecimens(const RunContext& run, const RunFiles& files, const char* heading,
                      const char* sameNamesMessage, bool beep, Convert convert)
{
    run.list(heading);
    if (SameFile(files.input, files.output))
        throw ElmkException(sameNamesMessage);
    batch::CheckLmkExtensions(files);
    batch::RunScope scope(run, beep);

    Spool lines;
    std::size_t listed = 0;
    const RunContext spooling{.platform = run.platform,
                              .listing =
                                  [&](std::string_view line) {
                                      lines.put(line);
                                      ++listed;
                                  },
                              .format = run.format};
    batch::HeldErrorLmkOutput output(run, files);
    batch::PipelinedLmkOutput text([&](std::string_view converted) { output.write(converted); }, run.format);
    std::size_t count = 0;
    if (lines.usable()) {
        std::exception_ptr convertError;
        std::size_t read = 0;
        count = batch::ReadSpecimensPass(run, files, 0, 1, [&](std::unique_ptr<TSpecimen> specimen) {
            ++read;
            if (convertError)
                return;
            try {
                convert(spooling, *specimen, static_cast<int>(read));
            } catch (...) {
                convertError = std::current_exception();
                return;
            }
            text.write(std::move(specimen));
        });
        text.finish();
        run.list(fmt::format("{} specimens", count));
        lines.replayTexts(listed, [&](const std::string& line) { run.list(line); });
        if (convertError)
            std::rethrow_exception(convertError);
    } else {
        count = batch::ReadSpecimensPass(run, files, 0, 2, [](std::unique_ptr<TSpecimen>) {});
        run.list(fmt::format("{} specimens", count));
        batch::ReadAgainPass(run, files, 1, 2, count, [&](std::size_t i, std::unique_ptr<TSpecimen> specimen) {
            convert(run, *specimen, static_cast<int>(i));
            text.write(std::move(specimen));
        });
        text.finish();
    }
    output.close();
    batch::ListLmkWritten(run, files);
}

}  // namespace

void ConvertOutlineToLandmarks(const RunContext& run, const RunFiles& files)
{
    ConvertSpecimens(run, files, "@H..... Convert outline points to landmarks .....",
                     "Input and output files are the same.", true,
                     [&](const RunContext& listing, TSpecimen& specimen, int i) {
                         RefuseThreeDimensions(specimen, i);
                         specimen.setXy(nullptr);
                         const TOutlineList* outlines = specimen.OutlineList();
                         if (!outlines || outlines->Count() == 0)
                             throw ElmkException(fmt::format("No outline to convert in specimen {}", i));
                         const TOutline& outline = (*outlines)[0];
                         if (outline.kind() != OutlineXY)
                             throw ElmkException(fmt::format("Outline {} is not of X,Y coordinates", i));
                         const int n = outline.n();
                         auto landmarks = std::make_unique<Txy>(n);
                         specimen.setNLM(n);
                         listing.list(fmt::format("Specimen {}: outline {} points", i, n));
                         for (int j = 1; j <= n; ++j)
                             landmarks->PutXY(j, {static_cast<double>(outline.getPij(j, 1)),
                                                  static_cast<double>(outline.getPij(j, 2))});
                         specimen.setXy(std::move(landmarks));
                         specimen.setOutlineList(nullptr);
                         specimen.setCurves(nullptr);
                     });
}

void AppendCurvesToLandmarks(const RunContext& run, const RunFiles& files)
{
    int L = 0;
    int C = 0;
    int P = 0;
    std::vector<int> curvePoints;
    ConvertSpecimens(
        run, files, "@H..... Convert curve points to landmarks .....", "Error: Input and output files are the same.",
        false, [&](const RunContext& listing, TSpecimen& specimen, int i) {
            RefuseThreeDimensions(specimen, i);
            const int Li = specimen.nLM();
            const int Ci = specimen.nCurves();
            listing.list(fmt::format("Specimen {}: {} landmarks and {} curves", i, Li, Ci));
            if (i == 1) {
                if (!specimen.Curves())
                    throw ElmkException(fmt::format("No curves found in specimen {}", 1));
                L = Li;
                C = Ci;
                for (int k = 1; k <= Ci; ++k) {
                    const int points = specimen.GetNcurvesI(k);
                    listing.list(fmt::format("Curve {}: {} points", k, points));
                    curvePoints.push_back(points);
                    P += points;
                }
                listing.list(fmt::format("Total number of points will be {} landmarks + {} curve points.", L, P));
            } else {
                if (Li != L)
                    throw ElmkException(
                        fmt::format("Specimen {}: number of landmarks ({}) not same as prior ({}).", i, Li, L));
                if (Ci != C)
                    throw ElmkException(
                        fmt::format("Specimen {}: number of curves ({}) not same as prior ({}).", i, Ci, C));
                for (int k = 1; k <= Ci; ++k) {
                    const int points = specimen.GetNcurvesI(k);
                    const int reference = curvePoints[static_cast<std::size_t>(k - 1)];
                    if (points != reference)
                        throw ElmkException(
                            fmt::format("Number of points ({}) of curve {}\nfor specimen {} is not same ({}) as prior "
                                   "specimen.",
                                   points, k, i, reference));
                }
            }
            if (Ci == 0)
                throw ElmkException(fmt::format("No curves to convert in specimen {}", i));
            auto landmarks = std::make_unique<Txy>(L + P);
            int at = 0;
            for (int j = 1; j <= L; ++j)
                landmarks->PutXY(++at, specimen.GetXY(j));
            for (const Txy& curve : specimen.Curves()->all())
                for (int j = 1; j <= curve.n(); ++j)
                    landmarks->PutXY(++at, curve.GetXY(j));
            specimen.setXy(std::move(landmarks));
            specimen.setNLM(L + P);
            specimen.setCurves(nullptr);
            specimen.setOutlineList(nullptr);
        });
}

}  // namespace marlix::ops
