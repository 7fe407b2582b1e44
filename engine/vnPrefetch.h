// Fetching a live instance's state ahead of the message that will need it. With thousands of
// live instances each one's state is out of the processor's caches by the time its next message
// comes; asked for while another request is being answered, it is there when this one's turn
// comes. Hints only: nothing here changes anything, and wrong guesses cost a few loads.
#pragma once

#include <string_view>

class TCustomForm;

#include <cstdint>

// The first bytes of an HTTP request not yet parsed, whose turn comes ATurnsAhead turns later:
// for an event message posted to the interaction road, starts fetching the state of the instance
// it names, a link of the chain per turn. Three turns ahead only the instance's entry in the
// index of handles (its address is known without a load), two turns ahead the form found through
// that entry, one turn ahead what the form points to. ANote is what the call at the same
// request's turn before answered (0 at its first): the client id it read (with a mark once the
// form was asked for), or -1 for none, so the bytes are read once.
std::int64_t vnPrefetchForRequest(std::string_view ARequest, int ATurnsAhead = 1, std::int64_t ANote = 0);
// The client id such a request's message names, read as the page writes it; -1 for any other
// request, or when the id cannot be seen in these bytes.
std::int64_t vnRequestedInstance(std::string_view ARequest);
// Starts fetching the state of a live instance whose message is being handled now: what the
// read-ahead fetched one turn ahead (unless it did for one of the last two requests), then what is
// reached through that (its controls' stamps, the marks of its last answer), then what is
// reached through the control its last event went to and the controls its last answer found
// changed.
void vnPrefetchInstance(const TCustomForm* AForm);
