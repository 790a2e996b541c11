#pragma once
// One HTTP(S) GET of a remote configuration, within a time-out and a size
// limit. On a desktop it runs through libcurl on the calling worker thread and
// `done` is called before it returns; in a page it is the browser's fetch and
// `done` is called later on the page's thread, between frames.

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace kits::backend {

/// `done(read, body, reason)`: the body when read, else why not ("URL did not
/// answer: …", "URL answered HTTP 404", "the answer of URL is larger than N bytes").
using FetchDone = std::function<void(bool read, std::string body, std::string reason)>;

void fetchUrl(const std::string& url, double timeoutSeconds, std::size_t sizeLimit, FetchDone done);

/// What one blocking GET brought back. Desktop only: a page has no thread to block.
struct HttpAnswer {
    bool ok = false;    ///< a body arrived with a status below 400, within the limits
    long status = 0;    ///< the HTTP status; 0 when none arrived
    std::string body;   ///< empty unless ok
    std::string error;  ///< why not ok, in the words of `FetchDone`
    double retryAfter = -1;  ///< the answer's Retry-After in seconds; negative: none
};

/// Blocks for at most `timeoutSeconds`; refuses bodies over `sizeLimit` bytes,
/// schemes other than http and https, and redirects to them.
HttpAnswer httpGet(const std::string& url, double timeoutSeconds, std::size_t sizeLimit);

/// The same client's POST of `body` with extra header lines ("Name: value").
/// `status` is set whenever an answer's status line arrived, even when its body
/// then broke off or was too large. Desktop only.
HttpAnswer httpPost(const std::string& url, const std::string& body, const std::vector<std::string>& headers,
                    double timeoutSeconds, std::size_t sizeLimit);

}  // namespace kits::backend
