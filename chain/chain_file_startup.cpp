// SPDX-License-Identifier: GPL-3.0-or-later
// The start-up recovery: the copies of in-place writes that were killed are applied where
// the file is still the one they were made for, and kept aside where it is not.
#include "chain/chain_file_io.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "chain/chain_file_recovery.h"
#include "chain/chain_state_folder.h"
#include "chain/recovery_copy.h"
#include "chain/recovery_steps.h"

using file_io_detail::write_all;
using namespace recovery_detail;

namespace {

constexpr char KEPT_PREFIX[] = "kept-";

// Puts the copy's new bytes aside in a plain file of the folder, which the user can open;
// its path, or "" when even that fails.
std::string keep_aside(int dir, const std::string& folder, const RecoveryCopy& c) {
    size_t slash = c.path.rfind('/');
    std::string name;
    int fd = create_in(dir, KEPT_PREFIX, &name);
    if (fd < 0) return {};
    std::string kept = name + "-" + c.path.substr(slash + 1);
    int steps = 0;
    bool ok = write_all(fd, reinterpret_cast<const uint8_t*>(c.new_bytes.data()),
                        static_cast<int64_t>(c.new_bytes.size()), 0, &steps) == 0 &&
              ::fsync(fd) == 0 && ::renameat(dir, name.c_str(), dir, kept.c_str()) == 0;
    ::close(fd);
    if (!ok) {
        ::unlinkat(dir, name.c_str(), 0);
        return {};
    }
    return folder + "/" + kept;
}

// Applies one whole copy, unlocked; false when a write in progress holds its file.
bool apply(int dir, const std::string& folder, const std::string& name, const RecoveryCopy& c,
           RecoveredFile* out) {
    *out = {c.path, false, {}, RecoveryOutcome::kept, {}};
    struct stat st {};
    bool same = ::lstat(c.path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_dev == c.device &&
                st.st_ino == c.inode;
    std::string now;
    int fd = -1;
    if (same && ::access(c.path.c_str(), W_OK) != 0) {
        out->outcome = RecoveryOutcome::ignored;
        out->reason = std::string("vous ne pouvez pas \xc3\xa9""crire ce fichier (") + std::strerror(errno) + ")";
        return true;
    }
    if (same) {
        int error = open_locked(c.path, &fd, &st);
        if (error == EWOULDBLOCK) return false;
        if (error != 0) {
            out->outcome = RecoveryOutcome::failed;
            out->reason = std::strerror(error);
            return true;
        }
        same = st.st_dev == c.device && st.st_ino == c.inode && read_fd(fd, RECOVERY_FILE_MAX, &now) &&
               recovery_could_have_left(c, now);
    }
    if (same && now == c.new_bytes) {
        // The write had ended; only its copy was left.
        ::unlinkat(dir, name.c_str(), 0);
        ::close(fd);
        out->outcome = RecoveryOutcome::restored;
        out->path.clear();
        return true;
    }
    if (same) {
        int steps = 0;
        bool touched = false;
        int error = overwrite(fd, c.new_bytes, &steps, &touched);
        ::close(fd);
        if (error != 0) {
            out->outcome = RecoveryOutcome::failed;
            out->reason = std::strerror(error);
            return true;
        }
        ::unlinkat(dir, name.c_str(), 0);
        out->outcome = RecoveryOutcome::restored;
        out->restored = true;
        return true;
    }
    if (fd >= 0) ::close(fd);
    out->copy = keep_aside(dir, folder, c);
    if (out->copy.empty())
        out->copy = folder + "/" + name;
    else
        ::unlinkat(dir, name.c_str(), 0);
    return true;
}

}  // namespace

std::vector<RecoveredFile> chain_file_recover() {
    std::vector<RecoveredFile> report;
    std::string folder = chain_recovery_folder();
    struct stat st {};
    if (folder.empty() || ::lstat(folder.c_str(), &st) != 0) return report;
    std::string why;
    int dir = state_folder_open(RECOVERY_FOLDER, false, &why);
    if (dir < 0) {
        report.push_back({folder, false, why, RecoveryOutcome::ignored, {}});
        return report;
    }
    for (const std::string& name : names_in(dir, RECOVERY_COPY_PREFIX)) {
        bool foreign = false;
        int fd = open_copy(dir, name, &foreign);
        if (foreign)
            report.push_back({folder + "/" + name, false, "copie d'un autre utilisateur", RecoveryOutcome::ignored, {}});
        if (fd < 0) continue;
        std::string text;
        RecoveryCopy c;
        RecoveredFile result;
        if (!read_fd(fd, copy_text_max(), &text)) {
            ::close(fd);
            continue;
        }
        if (recovery_copy_parse(text, &c)) {
            if (apply(dir, folder, name, c, &result) && !result.path.empty()) report.push_back(result);
        } else if (recovery_copy_parse_first(text, &c)) {
            // Of an earlier version, which did not record what the file held: nothing
            // tells whether the file is still the one it was made for.
            report.push_back({c.path, false, {}, RecoveryOutcome::kept, keep_aside(dir, folder, c)});
            if (report.back().copy.empty())
                report.back().copy = folder + "/" + name;
            else
                ::unlinkat(dir, name.c_str(), 0);
        } else {
            ::unlinkat(dir, name.c_str(), 0);  // cut short: the file was not touched
        }
        ::close(fd);
    }
    ::fsync(dir);
    ::close(dir);
    return report;
}
