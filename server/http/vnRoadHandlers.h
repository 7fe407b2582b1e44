// The handlers of the roads of the route table (vnRoutes.h), each with the request and its
// complete body in, a typed answer out.
#pragma once

#include "vnRouteRequest.h"

#include <optional>

// GET roads the engine answers (its reading of the path is in the request): its text as
// "text/html"; nothing to say is the file; 503 while there is no room for another live instance.
TVNHttpAnswer vnAnswerFromEngine(const TVNHttpRequest& ARequest);
// The file the path names (the listener's own answer).
TVNHttpAnswer vnAnswerFile(const TVNHttpRequest& ARequest);

// POST: the engine's answer to the message in the path, also when it is empty.
TVNHttpAnswer vnAnswerMessageInPath(const TVNHttpRequest& ARequest);
// POST "/vorna/post": the engine's answer to the body, one character per byte, also when empty.
TVNHttpAnswer vnAnswerInteraction(const TVNHttpRequest& ARequest);
// POST "/x.dll" and "/x.wx": the module's answer; 500 when it failed.
TVNHttpAnswer vnAnswerDirectPost(const TVNHttpRequest& ARequest);
TVNHttpAnswer vnAnswerWeChatPost(const TVNHttpRequest& ARequest);
// POST anywhere else: the upload (whole body; multipart bodies normally stream instead).
TVNHttpAnswer vnAnswerUpload(const TVNHttpRequest& ARequest);

// Prechecks: an empty body gets an empty answer; a missing module "no library".
std::optional<TVNHttpAnswer> vnAnswerEmptyBody(const TVNHttpRequest& ARequest);
std::optional<TVNHttpAnswer> vnAnswerMissingModule(const TVNHttpRequest& ARequest);
std::optional<TVNHttpAnswer> vnAnswerMissingWeChatModule(const TVNHttpRequest& ARequest);
