// SPDX-License-Identifier: GPL-3.0-or-later
// The program's folders in the user's state folder, opened only when they are the user's
// own, and the record of the files the writers make beside their targets.
#pragma once

#include <string>

#include <sys/stat.h>

// $XDG_STATE_HOME/brantholm, else $HOME/.local/state/brantholm; "" when neither is set.
std::string chain_state_folder();

// Opens the folder `name` of the state folder (made, owner only, when `make` and it is
// missing), checked to be this user's own: neither it nor the state folder a symbolic link,
// both owned by this user, the state folder writable by no one else and `name` open to no
// one else (0700). A descriptor of it, or -1 with the reason in French in *reason.
int state_folder_open(const char* name, bool make, std::string* reason);

// Six random characters of [A-Za-z0-9].
std::string random_tail();

// What a writer makes beside its target, and the names it gives them: names no one would
// choose (".NAME.brantholm-tmp.XXXXXX" and ".NAME.brantholm-old.XXXXXX").
enum class SideFile { temporary, second_name };
std::string side_file_name(const std::string& target, SideFile kind);

// Notes in this process's record (in the state folder, locked while the process lives) that
// the file at `path`, of this device and inode, was made by a writer. Once the process is
// gone, chain_clean_stale_temps() removes the file if it is still there under that name
// with that inode. Without a state folder nothing is noted (nor ever removed).
void side_file_made(const std::string& path, const struct stat& st);
// `count` files noted by side_file_made are renamed or removed; when none is left the
// record is emptied.
void side_files_done(int count);
// Removes the files that the records of processes that are gone name, where each still is
// the file that was made (a regular file of this user under the noted name, on the noted
// device and inode), and the records themselves.
void chain_clean_stale_temps();
