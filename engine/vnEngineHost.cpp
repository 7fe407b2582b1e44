/*
 * Hands out one function-local static, built on the first call.
 */
#include "vnEngineHost.h"

TVNEngineHost& vnEngineHost()
{
    static TVNEngineHost host;
    return host;
}
