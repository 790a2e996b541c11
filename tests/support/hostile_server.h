#pragma once
// A local web server that misbehaves on purpose, on a thread of its own:
//   /good      a small JSON object of texts
//   /slow      a JSON object trickled a byte every 50 ms (about 2 s in all)
//   /never     takes the request and never answers (until the server ends)
//   /huge      a body of `hugeBytes` with its length announced
//   /endless   the same size, chunked, with no length announced
//   /garbage   bytes that are neither JSON nor text
//   /html      an HTML error page with status 200
//   /redirect  redirects to itself, for ever
//   /error     status 500 with a body that would parse as a configuration
// Link it with cpp-httplib.

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace testing_support {

class HostileServer {
public:
    static constexpr std::size_t hugeBytes = 64 * 1024;

    HostileServer() {
        server.Get("/good", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(R"({"a": "served", "needAds": "yes"})", "application/json");
        });
        server.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider("application/json", [this](std::size_t offset, httplib::DataSink& sink) {
                static const std::string body = R"({"a": "slow", "pad": ")" + std::string(20, 'x') + "\"}";
                if (offset >= body.size() || stopping) {
                    sink.done();
                    return true;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                return sink.write(body.data() + offset, 1);
            });
        });
        server.Get("/never", [this](const httplib::Request&, httplib::Response& res) {
            auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (!stopping && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            res.status = 204;
        });
        server.Get("/huge", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("{\"a\": \"" + std::string(hugeBytes, 'x') + "\"}", "application/json");
        });
        server.Get("/endless", [this](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider("application/json", [this](std::size_t offset, httplib::DataSink& sink) {
                if (offset > 16 * hugeBytes || stopping) {
                    sink.done();
                    return true;
                }
                static const std::string chunk(4096, 'x');
                return sink.write(chunk.data(), chunk.size());
            });
        });
        server.Get("/garbage", [](const httplib::Request&, httplib::Response& res) {
            std::string bytes;
            for (int i = 0; i < 512; ++i) bytes += static_cast<char>((i * 131 + 7) & 0xff);
            res.set_content(bytes, "application/octet-stream");
        });
        server.Get("/html", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("<html><body>Service Unavailable</body></html>", "text/html");
        });
        server.Get("/redirect", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/redirect"); });
        server.Get("/error", [](const httplib::Request&, httplib::Response& res) {
            res.status = 500;
            res.set_content(R"({"a": "from an error page"})", "application/json");
        });
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
        while (!server.is_running()) std::this_thread::yield();
    }
    ~HostileServer() {
        stopping = true;
        server.stop();
        thread.join();
    }
    HostileServer(const HostileServer&) = delete;
    HostileServer& operator=(const HostileServer&) = delete;

    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port) + path; }

private:
    httplib::Server server;
    std::atomic<bool> stopping{false};
    std::thread thread;
    int port = 0;
};

}  // namespace testing_support
