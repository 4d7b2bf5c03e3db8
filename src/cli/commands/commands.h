#pragma once
// One registration function per command with options of its own; each lives
// in the file named after its operation's unit and adds its subcommand,
// options and action. Commands that take only INPUT and OUTPUT are built from
// their row of the operation table.

#include "command_context.h"

namespace marlix::cli {

void addScrambleCommand(CLI::App& app, CommandContext& context);              // ScrambleOrder.cpp
void addBuildLmkCommand(CLI::App& app, CommandContext& context);              // buildLMKfile.cpp
void addAddVariableCommand(CLI::App& app, CommandContext& context);           // AddVariable.cpp
void addAppendCommand(CLI::App& app, CommandContext& context);                // appendFiles.cpp
void addDeleteLandmarksCommand(CLI::App& app, CommandContext& context);       // deletelandmarks.cpp
void addConvertCommand(CLI::App& app, CommandContext& context);               // ConvertLmkFileu.cpp
void addSplitQmxCommand(CLI::App& app, CommandContext& context);              // splitQmxFile.cpp
void addMakeLinksCommand(CLI::App& app, CommandContext& context);             // MakeLinksFile.cpp
void addMakeSlidersCommand(CLI::App& app, CommandContext& context);           // MakeSlidersFile.cpp
void addUnbendCommand(CLI::App& app, CommandContext& context);                // UnbendSpecimens.cpp
void addMakePairsCommand(CLI::App& app, CommandContext& context);             // MakeSym.cpp
void addDeleteSpecimensCommand(CLI::App& app, CommandContext& context);       // deleteSpecimens.cpp
void addAreaCommand(CLI::App& app, CommandContext& context);                  // ComputerAreau.cpp
void addSplitLmkCommand(CLI::App& app, CommandContext& context);              // splitLmkFile.cpp
void addInfoCommand(CLI::App& app, CommandContext& context);                  // info.cpp
void addListCommand(CLI::App& app, CommandContext& context);                  // list.cpp
void addCheckCommand(CLI::App& app, CommandContext& context);                 // check.cpp
void addRepairCommand(CLI::App& app, CommandContext& context);                // repair.cpp
void addPlotCommand(CLI::App& app, CommandContext& context);                  // plot.cpp

}  // namespace marlix::cli
