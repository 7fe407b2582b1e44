// The client's own address behind a reverse proxy. Every connection through a proxy comes from
// the proxy, which names the client in X-Forwarded-For; anybody can send that header, so it is
// believed only from the proxies the setting "trusted_proxies" names (none by default).
#pragma once

#include "vnJson.h"

#include <QString>
#include <QStringList>

// Reads "trusted_proxies": an array of addresses or subnets ("10.0.0.0/8"), or one text of them
// separated by commas. A wrong type or entry is reported in AProblems and trusts nothing.
void vnApplyTrustedProxies(const TJson& AConfig, QStringList& AProblems);
// Forgets every trusted proxy.
void vnForgetTrustedProxies();
// True when some proxy is trusted at all (the per-request work is skipped otherwise).
bool vnTrustsProxies();
// The client's address for a request from APeer whose X-Forwarded-For values, in order, are
// AForwardedFor (several header lines joined by ","). APeer itself unless it is a trusted proxy;
// then the list is walked from the right past trusted proxies, and the first other address is
// the client. An entry that is not an address stops the walk at the hop that wrote it.
QString vnClientAddress(const QString& APeer, const QString& AForwardedFor);
