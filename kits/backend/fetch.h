#pragma once
// One HTTP(S) GET of a remote configuration, within a time-out and a size
// limit. On a desktop it runs through libcurl on the calling worker thread and
// `done` is called before it returns; in a page it is the browser's fetch and
// `done` is called later on the page's thread, between frames.

#include <cstddef>
#include <functional>
#include <string>

namespace kits::backend {

/// `done(read, body, reason)`: the body when read, else why not ("URL did not
/// answer: …", "URL answered HTTP 404", "the answer of URL is larger than N bytes").
using FetchDone = std::function<void(bool read, std::string body, std::string reason)>;

void fetchUrl(const std::string& url, double timeoutSeconds, std::size_t sizeLimit, FetchDone done);

}  // namespace kits::backend
