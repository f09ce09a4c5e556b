// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/window_services.h"

DWORD GetCurrentDirectoryA(DWORD size, char* buffer) {
    char path[4096];
    if (::getcwd(path, sizeof path) == nullptr || size == 0) return 0;
    size_t n = std::strlen(path);
    // A path too long for the buffer is cut to size - 1 bytes, which leaves room for the
    // terminator; the returned length does not count it.
    if (n > size - 1) n = size - 1;
    std::memcpy(buffer, path, n);
    buffer[n] = '\0';
    return static_cast<DWORD>(n);
}

DWORD GetModuleFileNameA(HINSTANCE module, char* buffer, DWORD size) {
    if (module != nullptr || size == 0) return 0;
    ssize_t n = ::readlink("/proc/self/exe", buffer, size);
    // readlink cuts silently and writes no terminator, so a result that fills the whole buffer
    // counts as a failure.
    if (n <= 0 || static_cast<DWORD>(n) >= size) return 0;
    buffer[n] = '\0';
    return static_cast<DWORD>(n);
}

DWORD GetFileAttributesA(const char* path) {
    struct stat info;
    if (::stat(path, &info) != 0) return INVALID_FILE_ATTRIBUTES;
    return S_ISDIR(info.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
}
