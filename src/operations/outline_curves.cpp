// Convert an X,Y outline, or the curves, of every specimen to landmarks.

#include "model/lmkcomm.h"
#include "operations/batch_operations.h"
#include "operations/batch_support.h"

#include <vector>

namespace marlix {
namespace {

using batch::Format;

/// Both operations make two-dimensional landmarks; a z coordinate would be
/// dropped without a word.
void RefuseThreeDimensions(const TSpecimen& specimen, int i)
{
    if (specimen.nDims() != 2)
        throw ElmkException(Format("Specimen %d has 3D landmarks (LM3=): only 2D specimens can be converted", i));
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
    state.Listing(Format("%d specimens", input.Count()));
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
                             throw ElmkException(Format("No outline to convert in specimen %d", i));
                         const TOutline& outline = (*outlines)[0];
                         if (outline.kind() != OutlineXY)
                             throw ElmkException(Format("Outline %d is not of X,Y coordinates", i));
                         const int n = outline.n();
                         auto landmarks = std::make_unique<Txy>(n);
                         specimen.setNLM(n);
                         state.Listing(Format("Specimen %d: outline %d points", i, n));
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
            state.Listing(Format("Specimen %d: %d landmarks and %d curves", i, Li, Ci));
            if (i == 1) {
                if (!specimen.Curves())
                    throw ElmkException(Format("No curves found in specimen %d", 1));
                L = Li;
                C = Ci;
                for (int k = 1; k <= Ci; ++k) {
                    const int points = specimen.GetNcurvesI(k);
                    state.Listing(Format("Curve %d: %d points", k, points));
                    curvePoints.push_back(points);
                    P += points;
                }
                state.Listing(Format("Total number of points will be %d landmarks + %d curve points.", L, P));
            } else {
                if (Li != L)
                    throw ElmkException(
                        Format("Specimen %d: number of landmarks (%d) not same as prior (%d).", i, Li, L));
                if (Ci != C)
                    throw ElmkException(Format("Specimen %d: number of curves (%d) not same as prior (%d).", i, Ci, C));
                for (int k = 1; k <= Ci; ++k) {
                    const int points = specimen.GetNcurvesI(k);
                    const int reference = curvePoints[static_cast<std::size_t>(k - 1)];
                    if (points != reference)
                        throw ElmkException(
                            Format("Number of points (%d) of curve %d\nfor specimen %d is not same (%d) as prior "
                                   "specimen.",
                                   points, k, i, reference));
                }
            }
            if (Ci == 0)
                throw ElmkException(Format("No curves to convert in specimen %d", i));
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
