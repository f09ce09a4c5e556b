#include <cstring>

#include <unistd.h>

#include "platform/window_services.h"

DWORD GetCurrentDirectoryA(DWORD size, char* buffer) {
    char path[4096];
    if (::getcwd(path, sizeof path) == nullptr || size == 0) return 0;
    size_t n = std::strlen(path);
    if (n > size - 1) n = size - 1;
    std::memcpy(buffer, path, n);
    buffer[n] = '\0';
    return static_cast<DWORD>(n);
}
