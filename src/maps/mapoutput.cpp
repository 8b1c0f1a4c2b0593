// Output files replaced only whole: a temporary beside the target, renamed over it.
#include "maps/mapoutput.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void syncdirectory(const char* path) {
    char directory[MAP_PATH_SIZE];
    const char* slash = strrchr(path, '/');
    if (slash == nullptr) {
        memcpy(directory, ".", 2);
    } else {
        size_t length = slash == path ? 1 : static_cast<size_t>(slash - path);
        if (length >= sizeof directory) {
            return;
        }
        memcpy(directory, path, length);
        directory[length] = '\0';
    }
    int fd = open(directory, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

} // namespace

bool map_output_open(MapOutput* out, const char* name) {
    out->stream = nullptr;
    out->temporary[0] = '\0';
    char resolved[PATH_MAX];
    const char* target = realpath(name, resolved) != nullptr ? resolved : name;
    size_t length = strlen(target);
    if (length + 8 > sizeof out->target) {
        errno = ENAMETOOLONG;
        return false;
    }
    memcpy(out->target, target, length + 1);
    struct stat status;
    bool exists = stat(out->target, &status) == 0;
    if (exists && S_ISDIR(status.st_mode)) {
        errno = EISDIR;
        return false;
    }
    if (exists && !S_ISREG(status.st_mode)) {
        errno = EINVAL; // a device or a pipe cannot be replaced by renaming
        return false;
    }
    mode_t mode = 0;
    if (exists) {
        mode = status.st_mode & 07777;
    } else {
        mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }
    snprintf(out->temporary, sizeof out->temporary, "%s.XXXXXX", out->target);
    int fd = mkostemp(out->temporary, O_CLOEXEC);
    if (fd < 0) {
        out->temporary[0] = '\0';
        return false;
    }
    fchmod(fd, mode);
    out->stream = fdopen(fd, "wb");
    if (out->stream == nullptr) {
        int error = errno;
        close(fd);
        unlink(out->temporary);
        out->temporary[0] = '\0';
        errno = error;
        return false;
    }
    return true;
}

bool map_output_commit(MapOutput* out) {
    if (out->stream == nullptr) {
        errno = EBADF;
        return false;
    }
    bool written = fflush(out->stream) == 0 && ferror(out->stream) == 0;
    written = written && fsync(fileno(out->stream)) == 0;
    int error = errno;
    bool closed = fclose(out->stream) == 0;
    out->stream = nullptr;
    if (written && !closed) {
        error = errno;
    }
    written = written && closed;
    if (written && rename(out->temporary, out->target) != 0) {
        error = errno;
        written = false;
    }
    if (!written) {
        unlink(out->temporary);
        out->temporary[0] = '\0';
        errno = error;
        return false;
    }
    out->temporary[0] = '\0';
    syncdirectory(out->target);
    return true;
}

void map_output_abandon(MapOutput* out) {
    if (out->stream != nullptr) {
        fclose(out->stream);
        out->stream = nullptr;
    }
    if (out->temporary[0] != '\0') {
        unlink(out->temporary);
        out->temporary[0] = '\0';
    }
}
