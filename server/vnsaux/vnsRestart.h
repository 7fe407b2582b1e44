// The restart command: the server starts this program (without arguments) from its program folder
// when a client asks for "__restart", and goes on answering. The program then brings that server
// back with a fresh process:
//   - under the watchdog (VORNA_WATCHDOG_PID): asks the watchdog to restart it (SIGHUP);
//   - under systemd (INVOCATION_ID): stops the server; the unit's Restart=always starts it again;
//   - otherwise: stops the server and becomes the new server itself, with the old command line.
// The server is the one named by VORNA_SERVER_PID (the server sets it for the programs it starts),
// else the one process running the program folder's VornaServer.
#pragma once

#include <string>

constexpr const char* kVnServerPidVariable = "VORNA_SERVER_PID";

// Returns an exit code when it does not become the server.
int vnRunRestart(const std::string& AFolder);
