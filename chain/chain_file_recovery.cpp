// SPDX-License-Identifier: GPL-3.0-or-later
// In-place writes with a recovery copy (chain/recovery_copy.h); chain_file_startup.cpp
// finishes them after a crash. The copy is locked while its write runs, and so is the file: a copy no one holds
// is a write that was killed. The recovery folder and every copy in it must be the user's
// own; each copy is named after a hash of its file, so that a save finds the older copies
// of its file by name.
#include "chain/chain_file_recovery.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "chain/chain_file_io.h"
#include "chain/chain_state_folder.h"
#include "chain/recovery_copy.h"
#include "chain/recovery_steps.h"

using file_io_detail::probe_step;
using file_io_detail::write_all;
using namespace recovery_detail;

namespace {

bool fail(char* reason, const std::string& text) {
    std::snprintf(reason, FILE_REASON_SIZE, "%s", text.c_str());
    return false;
}

}  // namespace

std::string chain_recovery_folder() {
    std::string state = chain_state_folder();
    return state.empty() ? state : state + "/" + RECOVERY_FOLDER;
}

void recovery_copies_superseded(const std::string& path) {
    std::string why;
    int dir = state_folder_open(RECOVERY_FOLDER, false, &why);
    if (dir < 0) return;
    remove_copies_of(dir, path);
    ::close(dir);
}

bool chain_file_write_in_place(const char* path, const uint8_t* bytes, int length, char* reason) {
    char resolved[PATH_MAX];
    if (::realpath(path, resolved) == nullptr) return fail(reason, std::strerror(errno));
    std::string why;
    int dir = state_folder_open(RECOVERY_FOLDER, true, &why);
    if (dir < 0) return fail(reason, "Pas de dossier de r\xc3\xa9""cup\xc3\xa9ration (" + why + ")");
    int fd = -1;
    struct stat st {};
    if (int error = open_locked(resolved, &fd, &st)) {
        ::close(dir);
        return fail(reason, error == EWOULDBLOCK ? FILE_BUSY : std::strerror(error));
    }
    // Everything below holds the file's lock: no other save of it runs meanwhile.
    RecoveryCopy c{resolved, static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino), {},
                   std::string(reinterpret_cast<const char*>(bytes), static_cast<size_t>(length))};
    auto done = [&](bool ok) {
        ::close(fd);
        ::close(dir);
        return ok;
    };
    if (!read_fd(fd, RECOVERY_FILE_MAX, &c.old_bytes)) return done(fail(reason, std::strerror(EFBIG)));
    int steps = 0;
    std::string name;
    int copy = create_in(dir, recovery_copy_prefix(resolved), &name);
    if (copy < 0) return done(fail(reason, std::strerror(errno)));
    probe_step(&steps);
    std::string text = recovery_copy_text(c);
    int error = ::flock(copy, LOCK_EX) != 0 ? errno : 0;
    if (error == 0)
        error = write_all(copy, reinterpret_cast<const uint8_t*>(text.data()), static_cast<int64_t>(text.size()), 0,
                          &steps);
    if (error == 0 && ::fsync(copy) != 0) error = errno;
    if (error != 0) {
        // The file is not touched yet: the copy goes.
        ::unlinkat(dir, name.c_str(), 0);
        ::close(copy);
        return done(fail(reason, std::strerror(error)));
    }
    ::fsync(dir);
    bool touched = false;
    error = overwrite(fd, c.new_bytes, &steps, &touched);
    if (error != 0) {
        // The old bytes go back where the write had begun; only a file that stays part new
        // keeps its copy, for the next start.
        bool whole = !touched || overwrite(fd, c.old_bytes, &steps, &touched) == 0;
        if (whole) ::unlinkat(dir, name.c_str(), 0);
        ::fsync(dir);
        ::close(copy);
        std::string text_reason = std::strerror(error);
        if (!whole) text_reason += " ; la copie de r\xc3\xa9""cup\xc3\xa9ration est gard\xc3\xa9""e";
        return done(fail(reason, text_reason));
    }
    ::unlinkat(dir, name.c_str(), 0);
    probe_step(&steps);
    ::close(copy);
    remove_copies_of(dir, resolved);
    ::fsync(dir);
    return done(true);
}
