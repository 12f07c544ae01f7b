#pragma once
// What keeps the user running the program from reading and writing a file of the program folder,
// in words for the message that names the file: a folder shared by Linux users, or a file made
// read-only, shows there rather than as a failure of whatever reads the file.

#include <string>
#include <system_error>

// Why the file at `path` cannot be both read and written by this user, or empty when nothing stops
// either: "no se puede leer el archivo (no tiene permiso de lectura)", "no se puede escribir en el
// archivo (...)", "no se puede escribir en su carpeta <folder> (...)". A missing file needs a
// folder that takes it. `sideFiles`: the file keeps files of its own beside it (a SQLite database's
// "-wal" and "-shm"), so the folder must take those that are missing, and those that are there
// must be readable and writable: "no se puede escribir en su archivo <path>-wal (...)". Permission
// bits count for root as well, whom they do not stop: a file nobody may write is not written.
std::string ReadWriteProblem(const std::string& path, bool sideFiles = false);

// The cause of a failed file operation (its errno) in the words of the program's messages, never in
// the system's English: "no queda espacio en el disco", "permiso denegado", "la ruta es una
// carpeta"; every cause that opening, reading, writing, syncing, closing, renaming, linking, copying
// or removing a file or making a folder can meet, on a local disk or a network one, has words of its
// own, and "error N del sistema" is left for any other.
std::string SystemErrorCause(int error);

// The same for a std::error_code (std::filesystem's, the system's); a code of another kind is named
// by its number, never by the library's English text.
std::string SystemErrorCause(const std::error_code& error);

// Whether `folder` takes a new file of `bytes` bytes now: one is made under a name nobody can
// guess (nothing planted in the folder is written through), written and removed. The errno of the
// step that failed (ENOSPC for a short write, the disk being full), or 0.
int WriteProbeError(const std::string& folder, size_t bytes);
