#pragma once
// This test program started again as a process of its own on one of its tests, for the tests of
// processes side by side on one program folder: the test it runs reads what to do from the
// environment it is given.

#include <sys/types.h>

#include <string>
#include <vector>

// Runs the test `test` ("Suite.Name") of this program in a new process, with this process's
// environment less GTEST_* and the variables whose "NAME=" begins with one of `dropped`, plus
// `added` ("NAME=value" each).
pid_t StartThisTestProgram(const std::string& test, const std::vector<std::string>& dropped,
                           const std::vector<std::string>& added);

// The wait status of a process started so, once it has ended.
int WaitForProcess(pid_t pid);
