// Where vnDatabaseConnectionName (include/vorna/vnDatabase.h) finds its answer: the host's pools
// register a lookup when they are built. Modules reach the pools only through this, so the base
// library does not depend on the host.
#pragma once

#include <QString>

#include <functional>

using TVNDatabaseLookup = std::function<QString(const void* AConnection)>;

// Declared for modules in include/vorna/vnDatabase.h (which needs Qt's SQL headers; this library
// does not).
QString vnDatabaseConnectionName(const void* AConnection);

// Replaces the lookup (an empty function: no pools, every handle unknown).
void vnSetDatabaseLookup(TVNDatabaseLookup ALookup);
