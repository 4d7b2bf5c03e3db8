/*
 * Answers each batch operation called with a MarlixState by raising an ElmkException that names
 * the operation. The state is neither read nor changed, and control never returns normally,
 * because every function ends in the shared [[noreturn]] helper.
 */
#include "operations/batch_operations.h"

namespace marlix {
namespace {
[[noreturn]] void pending(const char* name)
{
    throw ElmkException(std::string(name) + " is not available yet");
}
}  // namespace

void ScrambleOrder(MarlixState&) { pending("ScrambleOrder"); }
void RestoreOrder(MarlixState&) { pending("RestoreOrder"); }
void BuildVariableMatrix(MarlixState&) { pending("BuildVariableMatrix"); }
void DeleteOutlines(MarlixState&) { pending("DeleteOutlines"); }
void ListImages(MarlixState&) { pending("ListImages"); }
void RemoveImagePaths(MarlixState&) { pending("RemoveImagePaths"); }
void ConvertOutlineToLandmarks(MarlixState&) { pending("ConvertOutlineToLandmarks"); }
void AppendCurvesToLandmarks(MarlixState&) { pending("AppendCurvesToLandmarks"); }

}  // namespace marlix
