// The dialogs a person meets when a calamity strikes one of his groups: a
// storm, sandstorm or rock fall with its picture and the losses it takes; a
// pirate or brigand attack with the battle fought in it; the plague. Each
// has one button: "Go" does the work, "Done" closes the dialog.
#pragma once
#include <cstdint>

#include "pirovane/gui/normal.h"

namespace pirovane {

struct DIALOG;
struct GroupRecord;

// What terrain_calamity_losses answered.
int terrain_calamity_dialog_run(GroupRecord* group);
// The combat result (0 when the battle did not take place).
int pirate_attack_dialog_run(GroupRecord* group, GroupRecord* attackers);
// What plague_deaths answered.
int plague_dialog_run(GroupRecord* group);

std::int32_t terrain_calamity_dialog_proc(DIALOG* dialog, int message, GuiArg a, GuiArg b);
std::int32_t pirate_attack_dialog_proc(DIALOG* dialog, int message, GuiArg a, GuiArg b);
std::int32_t plague_dialog_proc(DIALOG* dialog, int message, GuiArg a, GuiArg b);

}  // namespace pirovane
