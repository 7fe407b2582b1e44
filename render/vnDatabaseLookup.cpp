/*
 * Keeps one replaceable function for the whole process and answers connection names through it,
 * with empty text until one is set.
 */
#include "vnDatabaseLookup.h"

namespace {

TVNDatabaseLookup& lookup()
{
    static TVNDatabaseLookup current;
    return current;
}

} // namespace

void vnSetDatabaseLookup(TVNDatabaseLookup ALookup)
{
    lookup() = std::move(ALookup);
}

QString vnDatabaseConnectionName(const void* AConnection)
{
    if (!AConnection || !lookup())
        return QString();
    return lookup()(AConnection);
}
