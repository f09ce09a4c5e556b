// The file commands: Browse, Load, Append, Save. All four use the one chain_path.
#pragma once

void browse_command();  // 601
void load_command();    // 602
void append_command();  // 603
void save_command();    // 4
// Edit 600 shows chain_path; it is written after every use of the chooser, never read.
void show_chain_path();
