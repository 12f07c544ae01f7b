#include "FileAccess.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

namespace {

bool Allowed(const std::string& path, const struct stat& st, int mode) {
    const mode_t bits = mode == R_OK ? (S_IRUSR | S_IRGRP | S_IROTH) : (S_IWUSR | S_IWGRP | S_IWOTH);
    return (st.st_mode & bits) != 0 && ::access(path.c_str(), mode) == 0;
}

// Whether the existing entry may be written; false also for a missing one.
bool Writable(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && Allowed(path, st, W_OK);
}

std::string FolderProblem(const std::string& folder) {
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0)
        return {}; // a missing folder is made, or its making fails with its own message
    if (Allowed(folder, st, W_OK) && ::access(folder.c_str(), X_OK) == 0)
        return {};
    return "no se puede escribir en su carpeta " + folder + " (no tiene permiso de escritura)";
}

} // namespace

std::string ReadWriteProblem(const std::string& path, bool sideFiles) {
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    const std::string folder = parent.empty() ? std::string(".") : parent.string();
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return FolderProblem(folder);
    if (!S_ISREG(st.st_mode))
        return {}; // not a file: whatever opens it says so
    if (!Allowed(path, st, R_OK))
        return "no se puede leer el archivo (no tiene permiso de lectura)";
    if (!Allowed(path, st, W_OK))
        return "no se puede escribir en el archivo (no tiene permiso de escritura)";
    if (sideFiles && !(Writable(path + "-wal") && Writable(path + "-shm")))
        return FolderProblem(folder);
    return {};
}
