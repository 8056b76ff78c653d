// A real HTTP and HTTPS server on 127.0.0.1 for the web tests (cpp-httplib),
// with a certificate made at start and every request logged, so tests check
// what the client sent and answer with what a site would.
#pragma once

#include "../library/ScratchFolder.h"

#include <httplib.h>
#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

class LocalServer {
public:
    struct Logged {
        bool secure = false;
        std::string method;
        std::string target; // as sent, query included
        std::string path;   // decoded, without the query
        std::multimap<std::string, std::string, httplib::detail::ci> headers;
        std::string body;

        std::string Header(const std::string& name) const {
            auto it = headers.find(name);
            return it == headers.end() ? std::string() : it->second;
        }
        bool HasHeader(const std::string& name) const { return headers.count(name) != 0; }
    };
    using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;

    // Whose certificate the https server shows: the one every server of the
    // test program shares (CaFile, trusted by the tests' clients), or one
    // made for this server alone, which a client trusting the shared one
    // refuses as signed by another authority.
    enum class Authority { Shared, Own };

    explicit LocalServer(Authority authority = Authority::Shared) {
        MakeCertificate(authority);
        m_https = std::make_unique<httplib::SSLServer>(m_folder.File("cert.pem").c_str(),
                                                       m_folder.File("key.pem").c_str());
        // Handshakes are counted where they begin: one the client gives up
        // on never becomes a request of the log.
        SSL_CTX_set_app_data(m_https->ssl_context(), &m_handshakes);
        SSL_CTX_set_info_callback(m_https->ssl_context(), CountHandshake);
        Start(m_http, m_httpPort, m_httpThread, false);
        Start(*m_https, m_httpsPort, m_httpsThread, true);
    }
    ~LocalServer() {
        {
            std::lock_guard<std::mutex> lock(m_stallMutex);
            m_stopping = true;
        }
        m_stallEnd.notify_all();
        m_http.stop();
        m_https->stop();
        if (m_httpThread.joinable()) m_httpThread.join();
        if (m_httpsThread.joinable()) m_httpsThread.join();
    }
    LocalServer(const LocalServer&) = delete;
    LocalServer& operator=(const LocalServer&) = delete;

    // Answers every method on that path (query not included), on both servers.
    void On(const std::string& path, Handler handler) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_routes[path] = std::move(handler);
    }
    // Answers every path that has no handler of its own (else 404).
    void OnOther(Handler handler) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_other = std::move(handler);
    }
    // A fixed 200 answer.
    void Serve(const std::string& path, std::string body,
               std::string type = "application/octet-stream") {
        ServeEncoded(path, std::move(body), {}, std::move(type));
    }
    // A fixed 200 answer whose body is sent in `encoding` (its
    // Content-Encoding, none when empty), whatever the request asked for.
    void ServeEncoded(const std::string& path, std::string body, std::string encoding,
                      std::string type = "text/html") {
        On(path, [body = std::move(body), encoding = std::move(encoding),
                  type = std::move(type)](const httplib::Request&, httplib::Response& res) {
            if (!encoding.empty()) res.set_header("Content-Encoding", encoding);
            res.set_content(body, type.c_str());
        });
    }

    // Takes each request for the path and sends nothing until the server
    // stops: a server that accepts and stalls. Each held request keeps one of
    // the server's threads.
    void Stall(const std::string& path) {
        On(path, [this](const httplib::Request&, httplib::Response& res) {
            std::unique_lock<std::mutex> lock(m_stallMutex);
            m_stallEnd.wait(lock, [this] { return m_stopping; });
            res.status = 503;
        });
    }

    // Answers 200 announcing `announced` bytes, sends `part` of them and
    // closes the connection: an answer cut short after its head.
    void Cut(const std::string& path, std::string part, size_t announced,
             std::string type = "text/html; charset=utf-8") {
        On(path, [part = std::move(part), announced,
                  type = std::move(type)](const httplib::Request&, httplib::Response& res) {
            res.set_content_provider(announced, type.c_str(),
                                     [part](size_t offset, size_t, httplib::DataSink& sink) {
                                         return offset == 0 && sink.write(part.data(), part.size());
                                     });
        });
    }

    // Answers 200 with the head at once, its length announced, then sends
    // the body a few bytes every tenth of a second: slower than any line,
    // yet never idle long enough to stall. After `seconds` it closes the
    // connection with the body cut short. `sent(bytes)` hears of each piece
    // once it went out.
    void Trickle(const std::string& path, std::string body, int seconds = 10,
                 std::function<void(size_t bytes)> sent = {}) {
        On(path, [this, body = std::move(body), seconds, sent](const httplib::Request&,
                                                               httplib::Response& res) {
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
            res.set_content_provider(
                body.size(), "application/octet-stream",
                [this, body, end, sent](size_t offset, size_t, httplib::DataSink& sink) {
                    const size_t n = std::min<size_t>(3, body.size() - offset);
                    if (!sink.write(body.data() + offset, n)) return false;
                    if (sent) sent(offset + n);
                    std::unique_lock<std::mutex> lock(m_stallMutex);
                    m_stallEnd.wait_for(lock, std::chrono::milliseconds(100),
                                        [this] { return m_stopping; });
                    return !m_stopping && std::chrono::steady_clock::now() < end;
                });
        });
    }

    bool IsRunning() const { return m_http.is_running() && m_https->is_running(); }
    std::string HttpUrl(const std::string& target = "") const {
        return "http://127.0.0.1:" + std::to_string(m_httpPort) + target;
    }
    std::string HttpsUrl(const std::string& target = "") const {
        return "https://127.0.0.1:" + std::to_string(m_httpsPort) + target;
    }
    // "127.0.0.1:port" of the plain server, as a host setting holds it.
    std::string HttpHost() const { return "127.0.0.1:" + std::to_string(m_httpPort); }
    std::string HttpsHost() const { return "127.0.0.1:" + std::to_string(m_httpsPort); }
    // The server's certificate, for the client's CA file setting.
    std::string CaFile() const { return m_folder.File("cert.pem"); }

    // TLS handshakes the https server began, whether or not they ended in a request.
    int Handshakes() const { return m_handshakes; }

    std::vector<Logged> Requests() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_log;
    }
    // The targets asked for that begin with prefix, in order.
    std::vector<std::string> Targets(const std::string& prefix = "") const {
        std::vector<std::string> targets;
        for (const Logged& r : Requests())
            if (r.target.rfind(prefix, 0) == 0) targets.push_back(r.target);
        return targets;
    }
    void ClearLog() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_log.clear();
    }

private:
    void Start(httplib::Server& server, int& port, std::thread& thread, bool secure) {
        auto dispatch = [this, secure](const httplib::Request& req, httplib::Response& res) {
            Handler handler;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                Logged entry;
                entry.secure = secure;
                entry.method = req.method;
                entry.target = req.target;
                entry.path = req.path;
                for (const auto& [name, value] : req.headers)
                    entry.headers.emplace(name, value);
                entry.body = req.body;
                m_log.push_back(std::move(entry));
                auto it = m_routes.find(req.path);
                handler = it != m_routes.end() ? it->second : m_other;
            }
            if (handler)
                handler(req, res);
            else
                res.status = 404;
        };
        // Room for stalled requests beside the ones answered.
        server.new_task_queue = [] { return new httplib::ThreadPool(kThreads); };
        server.Get(".*", dispatch);
        server.Post(".*", dispatch);
        server.Put(".*", dispatch);
        server.Delete(".*", dispatch);
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([&server] { server.listen_after_bind(); });
        for (int i = 0; i < 500 && !server.is_running(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }

    // A self-signed certificate for 127.0.0.1, valid for a day; the shared
    // one made once per test program, since making the key takes a while.
    void MakeCertificate(Authority authority) {
        static const std::pair<std::string, std::string> shared = NewCertificate();
        const std::pair<std::string, std::string> pem =
            authority == Authority::Shared ? shared : NewCertificate();
        m_folder.Write("cert.pem", pem.first);
        m_folder.Write("key.pem", pem.second);
    }

    static void CountHandshake(const SSL* ssl, int where, int) {
        if (where & SSL_CB_HANDSHAKE_START)
            ++*static_cast<std::atomic<int>*>(SSL_CTX_get_app_data(SSL_get_SSL_CTX(ssl)));
    }

    static std::string Pem(const std::function<void(BIO*)>& write) {
        BIO* bio = BIO_new(BIO_s_mem());
        write(bio);
        char* data = nullptr;
        const long length = BIO_get_mem_data(bio, &data);
        std::string text(data, static_cast<size_t>(length));
        BIO_free(bio);
        return text;
    }

    static std::pair<std::string, std::string> NewCertificate() {
        EVP_PKEY* key = EVP_RSA_gen(2048);
        X509* cert = X509_new();
        X509_set_version(cert, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
        X509_gmtime_adj(X509_getm_notBefore(cert), -60);
        X509_gmtime_adj(X509_getm_notAfter(cert), 24 * 3600);
        X509_set_pubkey(cert, key);
        X509_NAME* name = X509_get_subject_name(cert);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                   reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
        X509_set_issuer_name(cert, name);
        X509V3_CTX ctx;
        X509V3_set_ctx_nodb(&ctx);
        X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
        for (const char* ext : {"subjectAltName", "basicConstraints"}) {
            const char* value = ext[0] == 's' ? "IP:127.0.0.1" : "critical,CA:TRUE";
            if (X509_EXTENSION* e = X509V3_EXT_conf(nullptr, &ctx, ext, value)) {
                X509_add_ext(cert, e, -1);
                X509_EXTENSION_free(e);
            }
        }
        X509_sign(cert, key, EVP_sha256());
        std::pair<std::string, std::string> pem{
            Pem([&](BIO* bio) { PEM_write_bio_X509(bio, cert); }), Pem([&](BIO* bio) {
                PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr);
            })};
        X509_free(cert);
        EVP_PKEY_free(key);
        return pem;
    }

    static constexpr size_t kThreads = 16;

    ScratchFolder m_folder;
    httplib::Server m_http;
    std::unique_ptr<httplib::SSLServer> m_https;
    int m_httpPort = 0;
    int m_httpsPort = 0;
    std::thread m_httpThread;
    std::thread m_httpsThread;
    mutable std::mutex m_mutex;
    std::map<std::string, Handler> m_routes;
    Handler m_other;
    std::vector<Logged> m_log;
    std::atomic<int> m_handshakes{0};
    std::mutex m_stallMutex;
    std::condition_variable m_stallEnd;
    bool m_stopping = false;
};

// A site behind a password: a request without the Basic credentials
// ("Basic YW5uOnNlY3JldA==" as sent) gets the challenge, 401; one with them
// gets the answer.
inline LocalServer::Handler
BehindPassword(std::string credentials,
               std::function<void(const httplib::Request&, httplib::Response&)> answer) {
    return [credentials = std::move(credentials),
            answer = std::move(answer)](const httplib::Request& req, httplib::Response& res) {
        if (req.get_header_value("Authorization") != credentials) {
            res.status = 401;
            res.set_header("WWW-Authenticate", "Basic realm=\"members\"");
            return;
        }
        answer(req, res);
    };
}

// Binds the socket to a free port on 127.0.0.1; the port, or 0 when none
// could be had.
inline int BindLoopback(int socket) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(socket, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return 0;
    return ntohs(address.sin_port);
}

// A port on 127.0.0.1 where nothing listens: bound and never listening, so a
// connection is refused and no other program can take the port meanwhile.
class SilentPort {
public:
    SilentPort() : m_socket(::socket(AF_INET, SOCK_STREAM, 0)), m_port(BindLoopback(m_socket)) {}
    ~SilentPort() { ::close(m_socket); }
    SilentPort(const SilentPort&) = delete;
    SilentPort& operator=(const SilentPort&) = delete;

    int Port() const { return m_port; } // 0 when no port could be bound
    std::string Url(const std::string& target = "/") const {
        return "http://127.0.0.1:" + std::to_string(m_port) + target;
    }
    // From now on the port takes connections into its backlog and answers
    // none of them, not even a TLS greeting.
    void Listen() { ::listen(m_socket, 8); }
    // How many connections the port took since Listen; each is let go here.
    int Taken() {
        int taken = 0;
        for (pollfd p{m_socket, POLLIN, 0}; ::poll(&p, 1, 0) > 0; ++taken)
            ::close(::accept(m_socket, nullptr, nullptr));
        return taken;
    }

private:
    int m_socket;
    int m_port;
};

// A listener on 127.0.0.1 that reads each request whole, sends it the same
// bytes (none: a server that takes the request and never answers), then
// holds the connection open or closes it: answers no HTTP library would send.
class RawServer {
public:
    RawServer(std::string reply, bool hold) : m_reply(std::move(reply)), m_hold(hold) {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        m_port = BindLoopback(m_listener);
        ::listen(m_listener, 8);
        m_thread = std::thread([this] { Serve(); });
    }
    ~RawServer() {
        m_stop = true;
        m_thread.join();
        for (int fd : m_held)
            ::close(fd);
        ::close(m_listener);
    }
    RawServer(const RawServer&) = delete;
    RawServer& operator=(const RawServer&) = delete;

    std::string Url() const { return "http://127.0.0.1:" + std::to_string(m_port) + "/"; }
    int Connections() const { return m_connections; }

private:
    void Serve() {
        while (!m_stop) {
            pollfd p{m_listener, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) continue;
            const int fd = ::accept(m_listener, nullptr, nullptr);
            if (fd < 0) continue;
            ++m_connections;
            // The request is read first, so that closing never resets the
            // connection before the client has read the answer.
            ReadRequest(fd);
            if (!m_reply.empty()) (void)::send(fd, m_reply.data(), m_reply.size(), MSG_NOSIGNAL);
            if (m_hold)
                m_held.push_back(fd);
            else
                ::close(fd);
        }
    }

    // The head and as much body as it announces; gives up after five
    // seconds without a byte.
    static void ReadRequest(int fd) {
        std::string request;
        size_t wanted = std::string::npos;
        while (request.size() < wanted) {
            pollfd p{fd, POLLIN, 0};
            char piece[4096];
            if (::poll(&p, 1, 5000) <= 0) return;
            const ssize_t n = ::recv(fd, piece, sizeof piece, 0);
            if (n <= 0) return;
            request.append(piece, static_cast<size_t>(n));
            const size_t end = request.find("\r\n\r\n");
            if (wanted != std::string::npos || end == std::string::npos) continue;
            size_t length = 0;
            std::string head = request.substr(0, end);
            std::transform(head.begin(), head.end(), head.begin(), ::tolower);
            if (const size_t at = head.find("\r\ncontent-length:"); at != std::string::npos)
                length = std::stoul(head.substr(at + 17));
            wanted = end + 4 + length;
        }
    }

    std::string m_reply;
    bool m_hold;
    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_connections{0};
    std::vector<int> m_held;
    std::thread m_thread;
};
