#pragma once
// One registration function per command; each lives in the file named after
// its operation's unit and adds its subcommand, options and action.

#include "command_context.h"

namespace marlix::cli {

void addScrambleCommand(CLI::App& app, CommandContext& context);              // ScrambleOrder.cpp
void addRestoreOrderCommand(CLI::App& app, CommandContext& context);          // RestoreOrder.cpp
void addBuildLmkCommand(CLI::App& app, CommandContext& context);              // buildLMKfile.cpp
void addAddVariableCommand(CLI::App& app, CommandContext& context);           // AddVariable.cpp
void addVariableMatrixCommand(CLI::App& app, CommandContext& context);        // BuildVariableMatrix.cpp
void addAppendCommand(CLI::App& app, CommandContext& context);                // appendFiles.cpp
void addDeleteLandmarksCommand(CLI::App& app, CommandContext& context);       // deletelandmarks.cpp
void addDeleteOutlinesCommand(CLI::App& app, CommandContext& context);        // DeleteOutlines.cpp
void addConvertCommand(CLI::App& app, CommandContext& context);               // ConvertLmkFileu.cpp
void addSplitQmxCommand(CLI::App& app, CommandContext& context);              // splitQmxFile.cpp
void addMakeLinksCommand(CLI::App& app, CommandContext& context);             // MakeLinksFile.cpp
void addMakeSlidersCommand(CLI::App& app, CommandContext& context);           // MakeSlidersFile.cpp
void addUnbendCommand(CLI::App& app, CommandContext& context);                // UnbendSpecimens.cpp
void addOutlineToLandmarksCommand(CLI::App& app, CommandContext& context);    // ConvertOutlineToLandmarks.cpp
void addCurvesToLandmarksCommand(CLI::App& app, CommandContext& context);     // AppendCurvesToLandmarks.cpp
void addMakePairsCommand(CLI::App& app, CommandContext& context);             // MakeSym.cpp
void addDeleteSpecimensCommand(CLI::App& app, CommandContext& context);       // deleteSpecimens.cpp
void addAreaCommand(CLI::App& app, CommandContext& context);                  // ComputerAreau.cpp
void addListImagesCommand(CLI::App& app, CommandContext& context);            // ListImages.cpp
void addSplitLmkCommand(CLI::App& app, CommandContext& context);              // splitLmkFile.cpp
void addRemoveImagePathsCommand(CLI::App& app, CommandContext& context);      // RemoveImagePaths.cpp
void addInfoCommand(CLI::App& app, CommandContext& context);                  // info.cpp
void addListCommand(CLI::App& app, CommandContext& context);                  // list.cpp

}  // namespace marlix::cli
