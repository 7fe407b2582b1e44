// Caps on live instances (max_instances in all, max_instances_per_client per client address) and
// what an instance keeps of the request that made it.
#pragma once

#include <QString>

class TCustomForm;
struct TVNRequest;

// True when a new instance for a client at APeer fits under both caps. When it does not, the
// expired instances are freed first (housekeeping's own walk, at most once a second so that a
// flood of refused requests does not walk the form list every time) and the caps are asked
// again. A refusal is logged and remembered for vnTakeInstanceRefusal.
bool vnInstanceRoomFor(const QString& APeer);
// Counts a new live instance for its client until the form is destroyed.
void vnTrackInstance(TCustomForm* AForm, const QString& APeer);
int vnLiveInstanceCount();
int vnClientInstanceCount(const QString& APeer);

// True (once) when the request that ran last was refused for the caps; GetResponse forgets it
// at its start. The front end answers a refused page request 503 with Retry-After.
bool vnTakeInstanceRefusal();
void vnForgetInstanceRefusal();
// Seconds a refused client is told to wait.
inline constexpr int kVnInstanceRetryAfter = 30;

// The request as an instance keeps it: header texts cut to a sane size (a Cookie header keeps
// its whole "name=value" pairs), so that a crafted header does not live on for the instance's
// whole life.
TVNRequest vnInstanceRequest(const TVNRequest& ARequest);
// A text from a message that an instance keeps, cut the same way.
QString vnKeptText(const QString& AText);
inline constexpr int kVnKeptHeaderChars = 8192;       // Cookie, query text, message texts
inline constexpr int kVnKeptShortHeaderChars = 1024;  // User-Agent, Host and its parts
