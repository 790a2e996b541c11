#include "services/house_ad_download.h"

#include <curl/curl.h>

#include <array>
#include <mutex>

#include "kits/backend/task.h"

namespace house_ad {

namespace {

struct Sink {
    std::vector<unsigned char>* body;
    std::size_t limit;
    bool tooLarge = false;
};

std::size_t onBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto* sink = static_cast<Sink*>(user);
    std::size_t n = size * count;
    if (sink->body->size() + n > sink->limit) {
        sink->tooLarge = true;
        return 0;  // aborts the transfer
    }
    sink->body->insert(sink->body->end(), data, data + n);
    return n;
}

}  // namespace

Fetched fetch(const std::string& url, double timeoutSeconds, std::size_t sizeLimit) {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    Fetched out;
    CURL* curl = curl_easy_init();
    if (!curl) {
        out.error = "cannot start a web request";
        return out;
    }
    Sink sink{&out.body, sizeLimit};
    long timeoutMs = static_cast<long>(timeoutSeconds * 1000);
    std::array<char, CURL_ERROR_SIZE> message{};
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, timeoutMs);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, timeoutMs);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(sizeLimit));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, message.data());
    CURLcode code = curl_easy_perform(curl);
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &out.status);
    curl_easy_cleanup(curl);
    if (sink.tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
        out.error = "the answer of " + url + " is larger than " + std::to_string(sizeLimit) + " bytes";
    } else if (code != CURLE_OK) {
        out.error = url + " did not answer: " + (message[0] ? std::string(message.data()) : curl_easy_strerror(code));
    } else if (out.status >= 400) {
        out.error = url + " answered HTTP " + std::to_string(out.status);
    } else {
        out.ok = true;
    }
    if (!out.ok) out.body.clear();
    return out;
}

void fetchAsync(const std::string& url, double timeoutSeconds, std::size_t sizeLimit,
                std::function<void(Fetched)> done) {
    kits::backend::runOnWorker([url, timeoutSeconds, sizeLimit, done = std::move(done)] {
        done(fetch(url, timeoutSeconds, sizeLimit));
    });
}

}  // namespace house_ad
