/*
 * Runs a small HTTP endpoint on a loopback port for testing how a client copes with bad servers.
 * One thread accepts connections and gives each its own thread, which reads the request, plays the
 * chosen behaviour and closes the socket. The mutex guards the behaviour settings, the kept
 * requests and the growth of the thread list, while an atomic flag tells the loops to stop. Waits
 * are kept short so that the destructor can join the threads soon after setting that flag.
 */
#pragma once
// A collector on 127.0.0.1 that misbehaves on purpose, at the socket level
// (what a web framework would not let a test do), on a thread of its own.
// Each connection takes the behaviour set at the time it arrives:
//   Ok          reads the request, answers 200 and keeps the (gunzipped) body
//   Never       reads the request and answers nothing until the server ends
//   Trickle     answers "200 OK" a byte every 100 ms
//   Status      answers `status` (with Retry-After: `retryAfter` when set)
//   Reset       reads part of the body, then resets the connection
//   NotHttp     answers bytes that are no HTTP at all
//   Garbage200  answers 200 with a body of random bytes
// Link it with zlib.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testing_support {

class HostileCollector {
public:
    enum class Behaviour { Ok, Never, Trickle, Status, Reset, NotHttp, Garbage200 };

    struct Received {
        std::string headers;  ///< the request line and headers, as sent
        std::string body;     ///< gunzipped when it was gzip
    };

    HostileCollector() {
        m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        int one = 1;
        ::setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listen, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(m_listen, 16);
        // The address was bound with port 0, which lets the system choose a free port; getsockname
        // reads back the choice for url(). Listening starts before the thread does, so early
        // connections wait in the queue.
        socklen_t length = sizeof address;
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { serve(); });
    }
    ~HostileCollector() {
        // The order matters: the accepting thread is joined first because it alone adds to
        // m_connections, so the loop after it needs no lock. The listening socket is closed once
        // nothing polls it.
        m_stopping = true;
        m_thread.join();
        for (auto& t : m_connections) t.join();
        ::close(m_listen);
    }
    HostileCollector(const HostileCollector&) = delete;
    HostileCollector& operator=(const HostileCollector&) = delete;

    std::string url() const { return "http://127.0.0.1:" + std::to_string(m_port) + "/ingest"; }

    // Affects connections accepted from now on; a running one keeps the values it was started
    // with. Only Status uses the two numbers. A negative retryAfter leaves the header out, while 0
    // sends "Retry-After: 0".
    void behave(Behaviour behaviour, int status = 200, int retryAfter = -1) {
        std::lock_guard lock(m_mutex);
        m_behaviour = behaviour;
        m_status = status;
        m_retryAfter = retryAfter;
    }
    std::vector<Received> received() const {
        std::lock_guard lock(m_mutex);
        return m_received;
    }
    int connections() const { return m_count; }

private:
    void serve() {
        while (!m_stopping) {
            pollfd p{m_listen, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0) continue;
            int fd = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) continue;
            ++m_count;
            // Held while the settings are copied into the new thread, so a connection gets a
            // behaviour and numbers from the same behave call.
            std::lock_guard lock(m_mutex);
            m_connections.emplace_back([this, fd, b = m_behaviour, s = m_status, r = m_retryAfter] {
                handle(fd, b, s, r);
                ::close(fd);
            });
        }
    }

    // Reads until `done` says enough, the peer stops, or the server ends.
    template <class Done>
    std::string readUntil(int fd, Done done) {
        std::string data;
        char buffer[4096];
        while (!m_stopping && !done(data)) {
            pollfd p{fd, POLLIN, 0};
            // Waits at most 20 ms at a time, so a silent peer cannot keep the loop from noticing
            // m_stopping.
            if (::poll(&p, 1, 20) <= 0) continue;
            ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            data.append(buffer, static_cast<std::size_t>(n));
        }
        return data;
    }

    static std::size_t contentLength(const std::string& headers) {
        auto p = headers.find("Content-Length:");
        if (p == std::string::npos) p = headers.find("content-length:");
        // 15 is the length of the header name with its colon; stoul skips the space and stops at
        // the line end. Without the header the length is 0.
        return p == std::string::npos ? 0 : std::stoul(headers.substr(p + 15));
    }

    std::string readRequest(int fd, std::string& headers) {
        std::string data = readUntil(fd, [](const std::string& d) { return d.find("\r\n\r\n") != std::string::npos; });
        auto end = data.find("\r\n\r\n");
        if (end == std::string::npos) return {};
        headers = data.substr(0, end + 4);
        std::size_t length = contentLength(headers);
        // The first read may already have taken part of the body. With length 100 and 30 bytes
        // here, the next read goes on until it has 70 more.
        std::string body = data.substr(end + 4);
        if (body.size() < length) body += readUntil(fd, [&](const std::string& d) { return body.size() + d.size() >= length; });
        return body;
    }

    static std::string gunzip(const std::string& in) {
        z_stream z{};
        // 15 is the largest window, and adding 32 makes zlib detect a gzip or zlib header by
        // itself. The loop goes on while inflate returns Z_OK; cut-off or foreign data ends it
        // with another code, and the marker text is returned instead of partial output.
        if (inflateInit2(&z, 15 + 32) != Z_OK) return in;
        std::string out;
        char buffer[16384];
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
        z.avail_in = static_cast<uInt>(in.size());
        int rc = Z_OK;
        while (rc == Z_OK) {
            z.next_out = reinterpret_cast<Bytef*>(buffer);
            z.avail_out = sizeof buffer;
            rc = inflate(&z, Z_NO_FLUSH);
            out.append(buffer, sizeof buffer - z.avail_out);
        }
        inflateEnd(&z);
        return rc == Z_STREAM_END ? out : std::string("<not gzip>");
    }

    static void sendAll(int fd, const std::string& data) {
        std::size_t sent = 0;
        while (sent < data.size()) {
            // MSG_NOSIGNAL makes a send to a closed peer return an error instead of raising
            // SIGPIPE, which would end the test process. A short send continues from the first
            // unsent byte.
            ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return;
            sent += static_cast<std::size_t>(n);
        }
    }

    void handle(int fd, Behaviour behaviour, int status, int retryAfter) {
        std::string headers;
        if (behaviour == Behaviour::Reset) {
            // Counts headers and body together and goes on after more than 300 bytes. A shorter
            // request waits here until the peer stops or the server ends. The reset itself goes
            // out when serve's connection thread closes the socket.
            readUntil(fd, [](const std::string& d) { return d.size() > 300; });
            linger hard{1, 0};  // the close sends a reset
            ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
            return;
        }
        std::string body = readRequest(fd, headers);
        switch (behaviour) {
            case Behaviour::Ok: {
                {
                    // The request is stored before the answer is sent, so a client that has its
                    // 200 can already be found in received().
                    std::lock_guard lock(m_mutex);
                    bool zipped = headers.find("Content-Encoding: gzip") != std::string::npos;
                    m_received.push_back({headers, zipped ? gunzip(body) : body});
                }
                sendAll(fd, "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok");
                break;
            }
            case Behaviour::Never:
                readUntil(fd, [](const std::string&) { return false; });
                break;
            case Behaviour::Trickle: {
                // 40 bytes at 100 ms each take about 4 s, and the stop check before each byte
                // keeps the destructor from waiting for the rest.
                const std::string answer = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok";
                for (char c : answer) {
                    if (m_stopping) break;
                    sendAll(fd, std::string(1, c));
                    std::this_thread::sleep_for(std::chrono::milliseconds(100));
                }
                break;
            }
            case Behaviour::Status: {
                std::string answer = "HTTP/1.1 " + std::to_string(status) + " Whatever\r\nContent-Length: 4\r\n";
                if (retryAfter >= 0) answer += "Retry-After: " + std::to_string(retryAfter) + "\r\n";
                sendAll(fd, answer + "Connection: close\r\n\r\nnope");
                break;
            }
            case Behaviour::NotHttp: {
                std::string bytes;
                for (int i = 0; i < 256; ++i) bytes += static_cast<char>((i * 97 + 13) & 0xff);
                sendAll(fd, bytes);
                break;
            }
            case Behaviour::Garbage200: {
                std::string bytes;
                // The bytes come from a formula, so they are the same on each run, and their
                // number matches the Content-Length sent below.
                for (int i = 0; i < 300; ++i) bytes += static_cast<char>((i * 131 + 7) & 0xff);
                {
                    std::lock_guard lock(m_mutex);
                    m_received.push_back({headers, gunzip(body)});
                }
                sendAll(fd, "HTTP/1.1 200 OK\r\nContent-Length: 300\r\nConnection: close\r\n\r\n" + bytes);
                break;
            }
            case Behaviour::Reset:
                break;
        }
    }

    int m_listen = -1;
    int m_port = 0;
    std::atomic<bool> m_stopping{false};
    std::atomic<int> m_count{0};
    mutable std::mutex m_mutex;
    Behaviour m_behaviour = Behaviour::Ok;
    int m_status = 200, m_retryAfter = -1;
    std::vector<Received> m_received;
    std::vector<std::thread> m_connections;
    std::thread m_thread;
};

}  // namespace testing_support
