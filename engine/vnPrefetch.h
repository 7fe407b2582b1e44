// Fetching a live instance's state ahead of the message that will need it. With thousands of
// live instances each one's state is out of the processor's caches by the time its next message
// comes; asked for while another request is being answered, it is there when this one's turn
// comes. Hints only: nothing here changes anything, and wrong guesses cost a few loads.
#pragma once

#include <string_view>

#include <cstdint>

// The first bytes of an HTTP request not yet parsed: for an event message posted to the
// interaction road, starts fetching the state of the instance it names.
void vnPrefetchForRequest(std::string_view ARequest);
// The client id such a request's message names, read as the page writes it; -1 for any other
// request, or when the id cannot be seen in these bytes.
std::int64_t vnRequestedInstance(std::string_view ARequest);
