// vnsaux: the program folder's helper for keeping VornaServer running.
//   vnsaux                           restart the running server (started by the "__restart" command)
//   vnsaux --watchdog [server args]  run the server and restart it whenever it dies
#include "vnsProcess.h"
#include "vnsRestart.h"
#include "vnsWatchdog.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

int main(int argc, char* argv[])
{
    const std::string folder = vnOwnFolder();
    if (argc >= 2 && std::strcmp(argv[1], "--watchdog") == 0)
        return vnRunWatchdog(folder, std::vector<std::string>(argv + 2, argv + argc));
    if (argc >= 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::printf("usage: vnsaux                           restart the running VornaServer of this folder\n"
                    "       vnsaux --watchdog [server args]  run VornaServer and restart it when it dies\n");
        return 0;
    }
    if (argc >= 2) {
        std::fprintf(stderr, "vnsaux: unknown argument %s (see --help)\n", argv[1]);
        return 2;
    }
    return vnRunRestart(folder);
}
