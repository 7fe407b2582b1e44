// Process helpers of the restart program: its own folder, a time-stamped log on standard error,
// and what /proc tells about another process.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

// The folder of this executable, ending in "/" (the program folder it was installed into).
std::string vnOwnFolder();
// The resolved path of a process's executable; empty when the process is gone or not ours.
std::string vnProcessExe(pid_t APid);
// A process's command line, program name first; empty when it cannot be read.
std::vector<std::string> vnProcessArgs(pid_t APid);
// True while the process exists and is not a zombie waiting for its parent (with all its threads
// ended, so its sockets are closed).
bool vnProcessAlive(pid_t APid);
// Every process of this user whose executable is APath.
std::vector<pid_t> vnProcessesRunning(const std::string& APath);
// Waits until the process is gone; false after ATimeoutMs.
bool vnWaitProcessGone(pid_t APid, int ATimeoutMs);
// Milliseconds of a steady clock.
long long vnNowMs();
void vnSleepMs(long long AMs);
// One line on standard error: "vnsaux <date time> <text>".
void vnLog(const std::string& AText);
// A positive process id from a text, 0 when it is none.
pid_t vnPidFrom(const char* AText);
