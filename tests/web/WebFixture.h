// What the browser-pane tests share: a tiny HTTP server on 127.0.0.1 that
// records the paths asked of it, and waiting for the web view while the wx
// events go on.
#pragma once

#include "../library/ScratchFolder.h"

#include <arpa/inet.h>
#include <atomic>
#include <functional>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <string_view>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <wx/app.h>
#include <wx/stopwatch.h>
#include <wx/utils.h>

// The folder WebKit would save downloads in (set up by the test entry).
std::string DownloadFolder();

// Runs the wx events until done() holds or the time is up; the result is done().
inline bool WaitUntil(const std::function<bool()>& done, int milliseconds = 10000) {
    const wxStopWatch clock;
    while (clock.Time() < milliseconds) {
        wxTheApp->Yield(true);
        if (done()) return true;
        wxMilliSleep(10);
    }
    return done();
}

// Runs the wx events for a while, to see that something does not happen.
inline void Pump(int milliseconds) {
    WaitUntil([] { return false; }, milliseconds);
}

// Answers "/download" with an attachment and every other path with a page
// that links to a pop-up window, a data: address and the download.
class LocalServer {
public:
    LocalServer() {
        m_socket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (m_socket < 0 || ::bind(m_socket, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            ::listen(m_socket, 16) != 0 ||
            ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { Run(); });
    }
    ~LocalServer() {
        m_stop = true;
        if (m_thread.joinable()) m_thread.join();
        for (std::thread& answer : m_answers)
            answer.join();
        if (m_socket >= 0) ::close(m_socket);
    }
    LocalServer(const LocalServer&) = delete;
    LocalServer& operator=(const LocalServer&) = delete;

    bool IsRunning() const { return m_port != 0; }
    std::string Url(std::string_view path) const {
        return "http://127.0.0.1:" + std::to_string(m_port) + std::string(path);
    }
    // The paths asked for that begin with prefix, in order.
    std::vector<std::string> Requests(std::string_view prefix = "/") const {
        std::lock_guard lock(m_mutex);
        std::vector<std::string> found;
        for (const std::string& path : m_requests)
            if (path.starts_with(prefix)) found.push_back(path);
        return found;
    }

private:
    // The browser may open connections ahead of its requests, so each one
    // gets a thread of its own.
    void Run() {
        while (!m_stop) {
            pollfd waiting{m_socket, POLLIN, 0};
            if (::poll(&waiting, 1, 20) <= 0) continue;
            const int client = ::accept(m_socket, nullptr, nullptr);
            if (client < 0) continue;
            m_answers.emplace_back([this, client] {
                Answer(client);
                ::close(client);
            });
        }
    }

    void Answer(int client) {
        std::string request;
        char buffer[2048];
        while (request.find("\r\n\r\n") == std::string::npos) {
            if (m_stop) return;
            pollfd waiting{client, POLLIN, 0};
            if (::poll(&waiting, 1, 20) < 0) return;
            if (waiting.revents == 0) continue;
            const ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
            if (got <= 0) return;
            request.append(buffer, static_cast<size_t>(got));
        }
        const size_t start = request.find(' ') + 1;
        const std::string path = request.substr(start, request.find(' ', start) - start);
        {
            std::lock_guard lock(m_mutex);
            m_requests.push_back(path);
        }
        std::string headers = "HTTP/1.1 200 OK\r\nConnection: close\r\n";
        std::string body;
        if (path == "/download") {
            headers += "Content-Type: application/octet-stream\r\n"
                       "Content-Disposition: attachment; filename=\"quotes.bin\"\r\n";
            body = "not for the disk";
        } else {
            headers += "Content-Type: text/html\r\n";
            body = "<html><head><title>" + path +
                   "</title></head><body>"
                   "<a id='popup' href='/popup' target='_blank'>popup</a> "
                   "<a id='data' href='data:text/html,local'>data</a> "
                   "<a id='download' href='/download'>download</a></body></html>";
        }
        const std::string response =
            headers + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
        ::send(client, response.data(), response.size(), MSG_NOSIGNAL);
    }

    int m_socket = -1;
    int m_port = 0;
    std::thread m_thread;
    std::vector<std::thread> m_answers; // of the accepting thread only
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_mutex;
    std::vector<std::string> m_requests;
};
