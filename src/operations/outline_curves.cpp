// Convert an X,Y outline, or the curves, of every specimen to landmarks.

#include "formats/lmk_file.h"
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

/// Steps shared by both operations around the conversion of each specimen.
/// The input is read twice instead of held: a first pass counts the
/// specimens for the "%d specimens" line, a second converts each specimen
/// and writes it at once (its text made on a second thread). A file that
/// cannot be created or written stops the writing only: its error is raised
/// once every specimen was converted, so that the listing and a refusal come
/// as when the conversions all preceded the writing. The output replaces an existing file only once
/// complete.
template <class Convert>
void ConvertSpecimens(const RunContext& run, const RunFiles& files, const char* heading,
                      const char* sameNamesMessage, bool beep, Convert convert)
{
    run.list(heading);
    if (files.input == files.output)
        throw ElmkException(sameNamesMessage);
    batch::CheckLmkExtensions(files);
    batch::RunScope scope(run, beep);
    const std::size_t count = batch::ReadSpecimensPass(run, files, 0, 2, [](std::unique_ptr<TSpecimen>) {});
    run.list(fmt::format("{} specimens", count));

    batch::HeldErrorLmkOutput output(run, files);
    batch::PipelinedLmkOutput text([&](std::string_view converted) { output.write(converted); }, run.format);
    batch::ReadAgainPass(run, files, 1, 2, count, [&](std::size_t i, std::unique_ptr<TSpecimen> specimen) {
        convert(*specimen, static_cast<int>(i));
        text.write(std::move(specimen));
    });
    text.finish();
    output.close();
    batch::ListLmkWritten(run, files);
}

}  // namespace

void ConvertOutlineToLandmarks(const RunContext& run, const RunFiles& files)
{
    ConvertSpecimens(run, files, "@H..... Convert outline points to landmarks .....",
                     "Input and output files are the same.", true, [&](TSpecimen& specimen, int i) {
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
                         run.list(fmt::format("Specimen {}: outline {} points", i, n));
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
        false, [&](TSpecimen& specimen, int i) {
            RefuseThreeDimensions(specimen, i);
            const int Li = specimen.nLM();
            const int Ci = specimen.nCurves();
            run.list(fmt::format("Specimen {}: {} landmarks and {} curves", i, Li, Ci));
            if (i == 1) {
                if (!specimen.Curves())
                    throw ElmkException(fmt::format("No curves found in specimen {}", 1));
                L = Li;
                C = Ci;
                for (int k = 1; k <= Ci; ++k) {
                    const int points = specimen.GetNcurvesI(k);
                    run.list(fmt::format("Curve {}: {} points", k, points));
                    curvePoints.push_back(points);
                    P += points;
                }
                run.list(fmt::format("Total number of points will be {} landmarks + {} curve points.", L, P));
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
