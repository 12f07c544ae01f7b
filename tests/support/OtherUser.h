#pragma once
// A piece of a test run in a process of its own, as a program started anew would run it (nothing
// kept open from the test's earlier calls), or as another Linux user of the same program folder
// would run it: when this test runs as root, the child takes the user "nobody" (uid and gid 65534)
// first. Run so, a file owned by root with 0644 is one it may read and not write, and a file of
// 0000 one it may not read.

#include <functional>
#include <string>

// Runs `work` in a child process and returns what it returned, or "excepción: " and the text of
// what it threw; "<sin respuesta>" when the child died or could not change its user.
std::string InNewProcess(const std::function<std::string()>& work);
// The same as the user "nobody", when OtherUserAvailable().
std::string AsOtherUser(const std::function<std::string()>& work);

// Whether AsOtherUser runs as another user here (the test runs as root).
bool OtherUserAvailable();
