#pragma once
// Whether some connection has a database open in write-ahead mode now, asked of the kernel. SQLite's
// unix files keep the log's index in the "-shm" beside the database, and every connection that has
// it open holds a lock on the index's lock bytes: a read lock on the last of them (the "dead-man
// switch", taken alone by the first connection while it makes the index ready) for as long as it is
// open, and others while it reads or writes. A lock test on those bytes answers for any process on
// this machine, whatever its pid namespace and whatever the file system numbers its devices.

#include <string>

// True when a lock is held on the lock bytes of `databasePath`'s "-shm", by another process or by
// another connection of this one; false when there is no "-shm" or none is held.
bool SharedMemoryLocked(const std::string& databasePath);
