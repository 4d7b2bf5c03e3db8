// Convert an X,Y outline, or the curves, of every specimen to landmarks.

#include "model/lmkcomm.h"
#include "operations/batch_operations.h"
#include "operations/batch_support.h"

#include <fmt/format.h>

#include <vector>

namespace marlix {
namespace {


/// Both operations make two-dimensional landmarks; a z coordinate would be
/// dropped without a word.
void RefuseThreeDimensions(const TSpecimen& specimen, int i)
{
    if (specimen.nDims() != 2)
        throw ElmkException(fmt::format("Specimen {} has 3D landmarks (LM3=): only 2D specimens can be converted", i));
}

/// Steps shared by both operations around the conversion of each specimen.
template <class Convert>
void ConvertSpecimens(MarlixState& state, const char* heading, const char* sameNamesMessage, bool beep,
                      Convert convert)
{
    state.Listing(heading);
    if (state.InputFileName == state.OutputFileName)
        throw ElmkException(sameNamesMessage);
    batch::CheckLmkExtensions(state);
    batch::RunScope scope(state, beep);
    batch::LoadInputData(state);
    TdataList& input = *state.InputData;
    state.Listing(fmt::format("{} specimens", input.Count()));
    for (int i = 1; i <= input.Count(); ++i)
        convert(input[i - 1], i);
    batch::WriteLmkOutput(state, input);
    state.InputData.reset();
    batch::ListLmkWritten(state);
}

}  // namespace

void ConvertOutlineToLandmarks(MarlixState& state)
{
    ConvertSpecimens(state, "@H..... Convert outline points to landmarks .....",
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
                         state.Listing(fmt::format("Specimen {}: outline {} points", i, n));
                         for (int j = 1; j <= n; ++j)
                             landmarks->PutXY(j, {static_cast<double>(outline.getPij(j, 1)),
                                                  static_cast<double>(outline.getPij(j, 2))});
                         specimen.setXy(std::move(landmarks));
                         specimen.setOutlineList(nullptr);
                         specimen.setCurves(nullptr);
                     });
}

void AppendCurvesToLandmarks(MarlixState& state)
{
    int L = 0;
    int C = 0;
    int P = 0;
    std::vector<int> curvePoints;
    ConvertSpecimens(
        state, "@H..... Convert curve points to landmarks .....", "Error: Input and output files are the same.", false,
        [&](TSpecimen& specimen, int i) {
            RefuseThreeDimensions(specimen, i);
            const int Li = specimen.nLM();
            const int Ci = specimen.nCurves();
            state.Listing(fmt::format("Specimen {}: {} landmarks and {} curves", i, Li, Ci));
            if (i == 1) {
                if (!specimen.Curves())
                    throw ElmkException(fmt::format("No curves found in specimen {}", 1));
                L = Li;
                C = Ci;
                for (int k = 1; k <= Ci; ++k) {
                    const int points = specimen.GetNcurvesI(k);
                    state.Listing(fmt::format("Curve {}: {} points", k, points));
                    curvePoints.push_back(points);
                    P += points;
                }
                state.Listing(fmt::format("Total number of points will be {} landmarks + {} curve points.", L, P));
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

}  // namespace marlix
