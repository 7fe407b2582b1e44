/*
 * Keeps one process-wide list of trusted subnets and uses it to decide how far a forwarded address
 * list is believed. Configuration replaces the list as a whole; each lookup starts at the
 * connected peer and moves outward one hop at a time while the current hop is trusted. Addresses
 * are brought to one form before they are compared, so a mapped peer still matches an IPv4 subnet.
 */
#include "vnHttpForwardedFor.h"

#include <QHostAddress>
#include <QList>
#include <QPair>

namespace {

using TSubnet = QPair<QHostAddress, int>;

QList<TSubnet> gTrustedProxies;

// An address as the engine keeps it: IPv4-mapped IPv6 addresses in their IPv4 form.
QHostAddress plain(const QHostAddress& AAddress)
{
    // The flag is also true for a plain IPv4 address, which is then rebuilt unchanged; other IPv6
    // addresses pass through as they are.
    bool mapped = false;
    const quint32 v4 = AAddress.toIPv4Address(&mapped);
    return mapped ? QHostAddress(v4) : AAddress;
}

bool trusted(const QHostAddress& AAddress)
{
    for (const TSubnet& subnet : gTrustedProxies)
        if (AAddress.isInSubnet(subnet))
            return true;
    return false;
}

bool parseEntry(const QString& AText, TSubnet& AOut)
{
    const QString text = AText.trimmed();
    if (text.contains(QLatin1Char('/'))) {
        AOut = QHostAddress::parseSubnet(text);
        return !AOut.first.isNull();
    }
    const QHostAddress address(text);
    if (address.isNull())
        return false;
    const QHostAddress one = plain(address);
    // A single address is stored as a subnet of full prefix length, so one membership test serves
    // both kinds of entry.
    AOut = {one, one.protocol() == QAbstractSocket::IPv6Protocol ? 128 : 32};
    return true;
}

} // namespace

void vnApplyTrustedProxies(const TJson& AConfig, QStringList& AProblems)
{
    // Cleared before anything is read, so each early return below leaves nobody trusted, even if
    // an earlier configuration named proxies.
    gTrustedProxies.clear();
    const TJson* item = vnJsonFind(AConfig, "trusted_proxies");
    if (!item || item->is_null())
        return;
    QStringList texts;
    bool typeOk = true;
    if (item->is_string()) {
        texts = vnQ(item->get<std::string>()).split(QLatin1Char(','), Qt::SkipEmptyParts);
    } else if (item->is_array()) {
        for (const TJson& entry : *item) {
            if (entry.is_string())
                texts << vnQ(entry.get<std::string>());
            else
                typeOk = false;
        }
    } else {
        typeOk = false;
    }
    // Collected aside and assigned only at the end: one bad entry among ten good ones must not
    // leave a partly filled list. Blank entries, as from a doubled comma, are skipped without a
    // report.
    QList<TSubnet> subnets;
    QStringList wrong;
    for (const QString& text : texts) {
        if (text.trimmed().isEmpty())
            continue;
        TSubnet subnet;
        if (parseEntry(text, subnet))
            subnets << subnet;
        else
            wrong << text.trimmed().left(60);
    }
    if (!typeOk || !wrong.isEmpty()) {
        AProblems << QStringLiteral("config.json: \"trusted_proxies\" must list addresses or subnets as texts%1; "
                                    "X-Forwarded-For is not believed from anyone.")
                         .arg(wrong.isEmpty() ? QString() : QStringLiteral(", not ") + wrong.join(QStringLiteral(", ")));
        return;
    }
    gTrustedProxies = subnets;
}

void vnForgetTrustedProxies()
{
    gTrustedProxies.clear();
}

bool vnTrustsProxies()
{
    return !gTrustedProxies.isEmpty();
}

QString vnClientAddress(const QString& APeer, const QString& AForwardedFor)
{
    if (gTrustedProxies.isEmpty() || AForwardedFor.isEmpty())
        return APeer;
    QHostAddress hop = plain(QHostAddress(APeer));
    if (hop.isNull() || !trusted(hop))
        return APeer;
    // The proxy nearest to us appended last: walk from the right.
    const QStringList entries = AForwardedFor.split(QLatin1Char(','));
    // With P1 and P2 trusted, peer P1 and the list "A, B, P2", the walk passes P2 and stops at B;
    // A is ignored, since only the untrusted B vouches for it. If every entry is trusted, the
    // leftmost one is returned.
    for (auto it = entries.crbegin(); it != entries.crend(); ++it) {
        const QString text = it->trimmed();
        if (text.isEmpty())
            continue;
        const QHostAddress address = plain(QHostAddress(text));
        if (address.isNull())
            break;  // not an address: the hop that wrote it is what we know
        hop = address;
        if (!trusted(hop))
            break;
    }
    return hop.toString();
}
