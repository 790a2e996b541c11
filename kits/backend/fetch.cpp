/*
 * Runs blocking web requests through libcurl: one shared routine configures a handle, performs the
 * transfer on the calling thread and turns the outcome into an HttpAnswer. GET and POST are thin
 * wrappers around it that differ in the body and headers they pass. Received bytes go through a
 * write callback that enforces the size limit, and they are moved into the answer only when
 * nothing went wrong.
 */
#include "kits/backend/fetch.h"

#include <curl/curl.h>

#include <array>
#include <mutex>
#include <vector>

namespace kits::backend {

namespace {

struct Download {
    std::string body;
    std::size_t limit;
    bool tooLarge = false;
};

// libcurl calls this for each chunk. Returning less than `n` makes the transfer fail with a write
// error, so `tooLarge` records that the limit was the cause. With a limit of 100 and 90 bytes
// held, a chunk of 10 is kept and one of 11 aborts.
std::size_t onBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto* download = static_cast<Download*>(user);
    std::size_t n = size * count;
    if (download->body.size() + n > download->limit) {
        download->tooLarge = true;
        return 0;  // aborts the transfer
    }
    download->body.append(data, n);
    return n;
}

// One request through the client every web address of the game goes through:
// only http and https (also for redirects), a time-out, a size limit.
HttpAnswer perform(const std::string& url, const std::string* postBody, const std::vector<std::string>& headers,
                   double timeoutSeconds, std::size_t sizeLimit) {
    static std::once_flag once;
    // Global set-up must finish before the first handle is made; several workers may arrive here
    // at once, and call_once makes them wait for it.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    HttpAnswer out;
    CURL* curl = curl_easy_init();
    if (!curl) {
        out.error = "cannot start a web request";
        return out;
    }
    Download download{{}, sizeLimit};
    long timeoutMs = static_cast<long>(timeoutSeconds * 1000);
    std::array<char, CURL_ERROR_SIZE> message{};
    curl_slist* headerList = nullptr;
    for (const std::string& h : headers) headerList = curl_slist_append(headerList, h.c_str());
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    // Only web addresses: a configured URL must not reach files or other schemes.
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
    // Covers the whole transfer, redirects included: 2.5 s becomes 2500. libcurl reads 0 as no
    // limit, so the time-out must be at least a millisecond.
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, timeoutMs);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, timeoutMs);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // Refuses early when the server announces the length; onBody catches an answer that does not.
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(sizeLimit));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &download);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, message.data());
    if (headerList) curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headerList);
    if (postBody) {
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        // libcurl keeps this pointer without copying, so the body must outlive the transfer. The
        // explicit size lets it hold zero bytes, as compressed data does.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, postBody->data());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(postBody->size()));
        // A redirected POST stays a POST with its body.
        curl_easy_setopt(curl, CURLOPT_POSTREDIR, static_cast<long>(CURL_REDIR_POST_ALL));
    }
    CURLcode code = curl_easy_perform(curl);
    // Read even after a failed transfer, because a status line may have arrived before the body
    // broke off.
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &out.status);
    curl_off_t retryAfter = -1;
    if (curl_easy_getinfo(curl, CURLINFO_RETRY_AFTER, &retryAfter) == CURLE_OK && retryAfter > 0)
        out.retryAfter = static_cast<double>(retryAfter);
    curl_easy_cleanup(curl);
    curl_slist_free_all(headerList);
    // The size test comes first: an abort by onBody also sets a failing `code` and would otherwise
    // be reported as no answer.
    if (download.tooLarge || code == CURLE_FILESIZE_EXCEEDED)
        out.error = "the answer of " + url + " is larger than " + std::to_string(sizeLimit) + " bytes";
    else if (code != CURLE_OK)
        out.error = url + " did not answer: " + (message[0] ? std::string(message.data()) : curl_easy_strerror(code));
    else if (out.status >= 400)
        out.error = url + " answered HTTP " + std::to_string(out.status);
    else {
        out.ok = true;
        out.body = std::move(download.body);
    }
    return out;
}

}  // namespace

HttpAnswer httpGet(const std::string& url, double timeoutSeconds, std::size_t sizeLimit) {
    return perform(url, nullptr, {}, timeoutSeconds, sizeLimit);
}

HttpAnswer httpPost(const std::string& url, const std::string& body, const std::vector<std::string>& headers,
                    double timeoutSeconds, std::size_t sizeLimit) {
    return perform(url, &body, headers, timeoutSeconds, sizeLimit);
}

void fetchUrl(const std::string& url, double timeoutSeconds, std::size_t sizeLimit, FetchDone done) {
    HttpAnswer answer = httpGet(url, timeoutSeconds, sizeLimit);
    done(answer.ok, std::move(answer.body), std::move(answer.error));
}

}  // namespace kits::backend
