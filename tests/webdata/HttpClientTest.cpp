// The HTTP client against a real local server: request forms, redirects,
// retries, result codes, TLS with the test's own certificate, form encoding.
#include "../common/ScopedEnv.h"
#include "ArchiveFixture.h"
#include "EncodedBodies.h"
#include "LocalServer.h"
#include "platform/cancel.h"
#include "webdata/BufferFile.h"
#include "webdata/HttpClient.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <fstream>

#include <sys/wait.h>
#include <unistd.h>

namespace {

std::string Text(CBuffer& buffer) {
    std::string text;
    CBufferCursor* c = buffer.OpenRead();
    for (int ch; (ch = buffer.GetChar(c)) != -1 || !buffer.IsEnd(c);)
        text += static_cast<char>(ch);
    buffer.Close(c);
    return text;
}

class HttpClientTest : public ::testing::Test {
protected:
    HttpClientTest() {
        client.retryWait = 0;
        client.caFile = server.CaFile();
    }
    LocalServer server;
    CHttpClient client;
    CBufferString page;
};

TEST(CrackUrl, SplitsAndRefuses) {
    struct Case {
        const char* url;
        bool ok;
        bool secure;
        int port;
        const char* host;
        const char* path;
        const char* extra;
    };
    const std::string longPath = "http://h/" + std::string(255, 'p');
    const Case cases[] = {
        {"http://example.jp/a/b.html", true, false, 80, "example.jp", "/a/b.html", ""},
        {"HTTPS://Example.jp:8443/x?a=%41&b=1#f", true, true, 8443, "Example.jp", "/x",
         "?a=%41&b=1#f"},
        {"http://h/a%20b", true, false, 80, "h", "/a b", ""},
        {"http://[::1]:81/", true, false, 81, "::1", "/", ""},
        {"ftp://example.jp/file", false, false, 0, "", "", ""},
        {"example.jp/index.html", false, false, 0, "", "", ""},
        {"http://:80/", false, false, 0, "", "", ""},
        {"http://h:99999/", false, false, 0, "", "", ""},
        {"http://h:/", false, false, 0, "", "", ""},
        {longPath.c_str(), false, false, 0, "", "", ""},
    };
    for (const Case& c : cases) {
        CHttpClient::UrlParts parts;
        ASSERT_EQ(CHttpClient::CrackUrl(c.url, parts), c.ok) << c.url;
        if (!c.ok) continue;
        EXPECT_EQ(parts.secure, c.secure) << c.url;
        EXPECT_EQ(parts.port, c.port) << c.url;
        EXPECT_EQ(parts.host, c.host) << c.url;
        EXPECT_EQ(parts.path, c.path) << c.url;
        EXPECT_EQ(parts.extra, c.extra) << c.url;
    }
    CHttpClient::UrlParts parts;
    ASSERT_TRUE(CHttpClient::CrackUrl("http://ann:se%40cret@h/", parts));
    EXPECT_EQ(parts.user, "ann");
    EXPECT_EQ(parts.password, "se@cret");
    // One byte shorter than the limit cracks.
    EXPECT_TRUE(CHttpClient::CrackUrl("http://h/" + std::string(254, 'p'), parts));
}

TEST_F(HttpClientTest, GetSendsAgentHeadersAndQueryAsWritten) {
    server.Serve("/page", "<html>ok</html>", "text/html");
    StringList extra{"X-One: 1\r\n", "X-Two: 2"};
    ASSERT_EQ(client.Get(server.HttpUrl("/page?a=%41&b=x+y"), page, &extra), 0);
    EXPECT_EQ(Text(page), "<html>ok</html>");
    const auto log = server.Requests();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].method, "GET");
    EXPECT_EQ(log[0].target, "/page?a=%41&b=x+y");
    EXPECT_EQ(log[0].Header("User-Agent"), "CHttpClient");
    EXPECT_EQ(log[0].Header("X-One"), "1");
    EXPECT_EQ(log[0].Header("X-Two"), "2");
    EXPECT_FALSE(log[0].HasHeader("Accept-Encoding"));
}

TEST_F(HttpClientTest, BodyIsStoredRawWithoutContentDecoding) {
    const std::string gz("\x1f\x8b\x08\x00rawbytes", 12);
    server.ServeEncoded("/z", gz, "gzip", "application/octet-stream");
    StringList extra{"Accept-Encoding: gzip, deflat"};
    CBufferString out;
    ASSERT_EQ(client.Get(server.HttpUrl("/z"), out, &extra), 0);
    // The zero byte is stored as '.' by the in-memory buffer.
    EXPECT_EQ(Text(out), std::string("\x1f\x8b\x08.rawbytes"));
    EXPECT_EQ(server.Requests()[0].Header("Accept-Encoding"), "gzip, deflat");
}

// A page sent compressed though not asked for (a server or proxy that
// compresses whatever the request says), in any encoding curl knew or in a
// few stacked, is read as the page it holds, and the request still asks for
// no encoding. A page in an encoding that cannot be undone, or stacked more
// deeply than is undone, is no page: a failure of its own, not asked again.
// A caller that
// asks for an encoding itself (the archive's gzip file) gets the bytes as
// sent, into a file byte for byte.
TEST_F(HttpClientTest, APageSentCompressedUnaskedIsReadAsThePageItHolds) {
    const std::string html = "<html><body><p>the page</p></body></html>";
    const struct {
        const char* encoding;
        std::string sent;
        int result;
    } cases[] = {
        {"gzip", Gzip(html), 0},
        {"x-gzip", Gzip(html), 0},
        {"deflate", Deflate(html), 0},
        {"deflate", Deflated(html, -15), 0}, // bare, as some servers send it
        {"br", Brotli(html), 0},
        {"zstd", Zstd(html), 0},
        {"gzip, gzip", Gzip(Gzip(html)), 0},
        {"gzip, br", Brotli(Gzip(html)), 0},
        {"deflate,identity, zstd", Zstd(Deflate(html)), 0},
        {"gzip, gzip, gzip, gzip", Gzip(Gzip(Gzip(Gzip(html)))), 0},
        {"identity", html, 0},
        {"gzip", html, CHttpClient::kBadEncoding},
        {"zstd", html, CHttpClient::kBadEncoding},
        {"compress", html, CHttpClient::kBadEncoding},
        {"gzip, compress", Gzip(html), CHttpClient::kBadEncoding},
        {"gzip, gzip, gzip, gzip, gzip", Gzip(Gzip(Gzip(Gzip(Gzip(html))))),
         CHttpClient::kBadEncoding},
    };
    client.retryCount = 3;
    CHttpClient::CCGIParams form;
    form.Add("code", "7203");
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.encoding) + " " + std::to_string(c.result));
        server.ServeEncoded("/page", c.sent, c.encoding);
        server.ClearLog();
        page.SetText("old text");
        EXPECT_EQ(client.Get(server.HttpsUrl("/page"), page), c.result);
        if (c.result == 0) {
            EXPECT_EQ(Text(page), html);
        }
        EXPECT_EQ(client.Post(server.HttpUrl("/page"), nullptr, form, page), c.result) << "POST";
        if (c.result == 0) {
            EXPECT_EQ(Text(page), html) << "POST";
        }
        const auto log = server.Requests();
        ASSERT_EQ(log.size(), 2u);
        for (const LocalServer::Logged& r : log)
            EXPECT_FALSE(r.HasHeader("Accept-Encoding")) << r.method;
    }
    EXPECT_FALSE(CHttpClient::IsRetryable(CHttpClient::kBadEncoding));

    const std::string file = Gzip(std::string(100000, 'f'));
    server.ServeEncoded("/file.bin", file, "gzip", "application/octet-stream");
    const StringList asked{"Accept-Encoding: gzip, deflat"};
    CBufferFile download;
    ASSERT_EQ(client.Get(server.HttpUrl("/file.bin"), download, &asked), 0);
    std::string saved;
    ASSERT_TRUE(platform::fs::ReadFile(download.GetPath(), saved));
    EXPECT_TRUE(saved == file);
}

// A page sent compressed is whole only when its stream reaches its end and
// its trailer checks: one that stops short, whether its length was true to
// the bytes sent or the close ended it, is a failed try as a cut transfer
// is, asked again and then told so. A bad check value is damage.
TEST_F(HttpClientTest, ACompressedPageCutShortIsAFailedTry) {
    std::string html;
    for (int i = 0; i < 200; ++i)
        html += "<tr><td>2026/11/" + std::to_string(i % 30 + 1) + "</td><td>" +
                std::to_string(i * 7919 % 10007) + "</td></tr>";
    const std::string gz = Gzip(html), zlib = Deflate(html), br = Brotli(html), zst = Zstd(html);
    std::string badCheck = gz;
    badCheck[gz.size() - 8] ^= 1;
    constexpr int kCut = CHttpClient::kSendFailed;
    const struct {
        const char* what;
        const char* encoding;
        std::string sent;
        bool byClose; // no length: the body ends with the connection
        int result;
    } cases[] = {
        {"gzip cut at half", "gzip", gz.substr(0, gz.size() / 2), false, kCut},
        {"deflate cut at half", "deflate", zlib.substr(0, zlib.size() / 2), false, kCut},
        {"gzip without its trailer", "gzip", gz.substr(0, gz.size() - 8), false, kCut},
        {"gzip trailer cut", "gzip", gz.substr(0, gz.size() - 3), false, kCut},
        {"deflate without its check", "deflate", zlib.substr(0, zlib.size() - 4), false, kCut},
        {"gzip cut at half by the close", "gzip", gz.substr(0, gz.size() / 2), true, kCut},
        {"deflate cut at half by the close", "deflate", zlib.substr(0, zlib.size() / 2), true,
         kCut},
        {"br cut at half", "br", br.substr(0, br.size() / 2), false, kCut},
        {"zstd cut at half", "zstd", zst.substr(0, zst.size() / 2), false, kCut},
        {"br cut at half by the close", "br", br.substr(0, br.size() / 2), true, kCut},
        {"zstd cut at half by the close", "zstd", zst.substr(0, zst.size() / 2), true, kCut},
        {"gzip, gzip with the first cut", "gzip, gzip", Gzip(gz.substr(0, gz.size() / 2)), false,
         kCut},
        {"gzip whole by the close", "gzip", gz, true, 0},
        {"br whole by the close", "br", br, true, 0},
        {"zstd whole by the close", "zstd", zst, true, 0},
        {"gzip bad CRC", "gzip", badCheck, false, CHttpClient::kBadEncoding},
    };
    client.retryCount = 2;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int tries = c.result == kCut ? 2 : 1;
        page.SetText("old text");
        if (c.byClose) {
            RawServer raw(std::string("HTTP/1.0 200 OK\r\nContent-Encoding: ") + c.encoding +
                              "\r\n\r\n" + c.sent,
                          false);
            EXPECT_EQ(client.Get(raw.Url(), page), c.result);
            EXPECT_EQ(raw.Connections(), tries);
        } else {
            server.ServeEncoded("/page", c.sent, c.encoding);
            server.ClearLog();
            EXPECT_EQ(client.Get(server.HttpUrl("/page"), page), c.result);
            EXPECT_EQ(server.Requests().size(), static_cast<size_t>(tries));
        }
        if (c.result == 0) {
            EXPECT_TRUE(Text(page) == html);
        }
    }
}

// A site that asks for a password answers the first request, sent without
// it, 401 with a Basic challenge (bare, or with a page of its own, that page
// compressed too), and the page in the second answer of the same try. That
// answer's own encoding is undone, within the page's bound, a stream cut
// short failing as any cut page; nothing of the challenge's head carries
// over to it.
TEST_F(HttpClientTest, APageAfterAPasswordChallengeIsReadAsItsOwnAnswerSays) {
    const std::string html = "<html><body><p>the page behind the password</p></body></html>";
    const std::string gz = Gzip(html);
    const std::string refusal = "<html><body>401 Authorization Required</body></html>";
    struct Challenge {
        const char* what;
        std::string page;
        const char* encoding;
    };
    const Challenge challenges[] = {
        {"a bare 401", "", ""},
        {"a 401 page", refusal, ""},
        {"a gzip 401 page", Gzip(refusal), "gzip"},
    };
    struct Case {
        const char* encoding;
        std::string sent;
        int result;
    };
    const Case pages[] = {
        {"gzip", gz, 0},
        {"deflate", Deflate(html), 0},
        {"br", Brotli(html), 0},
        {"zstd", Zstd(html), 0},
        {"gzip, br", Brotli(gz), 0},
        {"", html, 0},
        {"gzip", gz.substr(0, gz.size() / 2), CHttpClient::kSendFailed},
        {"gzip", GzipZeros(2 * CHttpClient::kMaxUnpackedBytes), CHttpClient::kTooLarge},
    };
    const std::string credentials = "Basic YW5uOnNlY3JldA=="; // ann:secret
    client.retryCount = 2;
    for (const Challenge& challenge : challenges)
        for (const Case& c : pages) {
            SCOPED_TRACE(std::string(challenge.what) + ", then \"" + c.encoding + "\" " +
                         std::to_string(c.result));
            server.On("/private", [&](const httplib::Request& req, httplib::Response& res) {
                if (req.get_header_value("Authorization") != credentials) {
                    res.status = 401;
                    res.set_header("WWW-Authenticate", "Basic realm=\"members\"");
                    if (*challenge.encoding) res.set_header("Content-Encoding", challenge.encoding);
                    if (!challenge.page.empty()) res.set_content(challenge.page, "text/html");
                    return;
                }
                if (*c.encoding) res.set_header("Content-Encoding", c.encoding);
                res.set_content(c.sent, "text/html");
            });
            for (const bool secure : {false, true}) {
                SCOPED_TRACE(secure ? "https" : "http");
                const std::string url =
                    secure ? server.HttpsUrl("/private") : server.HttpUrl("/private");
                const size_t scheme = url.find("://") + 3;
                server.ClearLog();
                page.SetText("old text");
                EXPECT_EQ(
                    client.Get(url.substr(0, scheme) + "ann:secret@" + url.substr(scheme), page),
                    c.result);
                if (c.result == 0) {
                    EXPECT_EQ(Text(page), html);
                }
                // Each try asks without the password, then with it.
                const size_t tries = c.result == CHttpClient::kSendFailed ? 2 : 1;
                const auto log = server.Requests();
                EXPECT_EQ(log.size(), 2 * tries);
                for (size_t i = 0; i < log.size(); ++i)
                    EXPECT_EQ(log[i].Header("Authorization"), i % 2 ? credentials : "") << i;
            }
        }
}

long StatusKb(const char* key) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(key, 0) == 0) return std::stol(line.substr(std::strlen(key)));
    return -1;
}

// A page sent as a small body that unpacks to hundreds of MB, in any
// encoding and with a bomb inside another, ends its try as soon as it
// passes the bound, with a result of its own, asked once; the client's peak
// memory (in a process of its own, so that nothing else counts) grows by no
// more than a few tens of MB.
TEST_F(HttpClientTest, APageThatUnpacksPastItsBoundEndsAtOnce) {
    const std::string gzipBomb = GzipZeros(400u << 20);
    ASSERT_LT(gzipBomb.size(), 4u << 20); // a few MB
    std::string zstdBomb;                 // frames in a row
    const std::string frame = Zstd(std::string(16u << 20, '\0'));
    for (int i = 0; i < 25; ++i)
        zstdBomb += frame;
    const struct {
        const char* encoding;
        std::string sent;
    } cases[] = {
        {"gzip", gzipBomb},
        {"zstd", zstdBomb},
        {"br", Brotli(std::string(64u << 20, '\0'), 1)},
        {"gzip, gzip", Gzip(gzipBomb)},
        {"gzip, br", Brotli(gzipBomb)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.encoding);
        server.ServeEncoded("/page", c.sent, c.encoding);
        server.ClearLog();
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            long figures[3] = {0, StatusKb("VmHWM:"), 0};
            {
                CHttpClient own;
                own.retryWait = 0;
                CBufferString buffer;
                figures[0] = own.Get(server.HttpUrl("/page"), buffer);
            }
            figures[2] = StatusKb("VmHWM:");
            const bool sent = ::write(fds[1], figures, sizeof figures) == sizeof figures;
            ::_exit(sent ? 0 : 1);
        }
        ::close(fds[1]);
        long figures[3] = {};
        const bool read = ::read(fds[0], figures, sizeof figures) == sizeof figures;
        ::close(fds[0]);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(read);
        EXPECT_EQ(figures[0], CHttpClient::kTooLarge);
        EXPECT_GT(figures[1], 0);
        EXPECT_LT(figures[2] - figures[1], 48L << 10) << "peak growth in KB";
        EXPECT_EQ(server.Requests().size(), 1u);
    }
    EXPECT_FALSE(CHttpClient::IsRetryable(CHttpClient::kTooLarge));
}

// A proxy that asks for a password answers 407, to the tunnel of an https
// request and to a plain http request alike: the status is the answer, asked
// once, as a site's own status is.
TEST_F(HttpClientTest, AProxyAskingForAPasswordIsAnsweredStatus407) {
    RawServer proxy("HTTP/1.1 407 Proxy Authentication Required\r\n"
                    "Proxy-Authenticate: Basic realm=\"proxy\"\r\nContent-Length: 0\r\n\r\n",
                    false);
    std::string address = proxy.Url();
    address.pop_back(); // no path
    const ScopedEnv http("http_proxy", address.c_str()), https("https_proxy", address.c_str()),
        httpsUpper("HTTPS_PROXY", nullptr), all("all_proxy", nullptr),
        allUpper("ALL_PROXY", nullptr), none("no_proxy", nullptr), noneUpper("NO_PROXY", nullptr);
    server.Serve("/page", "page");
    client.retryCount = 3;
    CHttpClient::CCGIParams form;
    form.Add("code", "7203");
    int connections = 0;
    for (const std::string& url : {server.HttpsUrl("/page"), server.HttpUrl("/page")}) {
        SCOPED_TRACE(url);
        EXPECT_EQ(client.Get(url, page), -407);
        EXPECT_EQ(proxy.Connections(), ++connections);
        EXPECT_EQ(client.Post(url, nullptr, form, page), -407) << "POST";
        EXPECT_EQ(proxy.Connections(), ++connections) << "POST";
    }
    EXPECT_TRUE(server.Requests().empty());
}

TEST_F(HttpClientTest, LargeBodyArrivesWholeAcrossReadChunks) {
    std::string body(3 * CHttpClient::kReadBufferSize + 12345, 'a');
    for (size_t i = 0; i < body.size(); ++i)
        body[i] = static_cast<char>('a' + i % 26);
    server.Serve("/big", body);
    ASSERT_EQ(client.Get(server.HttpUrl("/big"), page), 0);
    EXPECT_TRUE(Text(page) == body);
}

TEST_F(HttpClientTest, EmptyBodyEmptiesTheBuffer) {
    server.Serve("/empty", "");
    page.SetText("old text");
    ASSERT_EQ(client.Get(server.HttpUrl("/empty"), page), 0);
    EXPECT_EQ(Text(page), "");
}

TEST_F(HttpClientTest, PostSendsEncodedFormWithContentType) {
    server.Serve("/form", "done");
    CHttpClient::CCGIParams params;
    params.Add("code", "7203");
    params.Add("my name", "a&b");
    ASSERT_EQ(client.Post(server.HttpUrl("/form"), nullptr, params, page), 0);
    const auto log = server.Requests();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].method, "POST");
    EXPECT_EQ(log[0].body, "code=7203&my+name=a%26b");
    EXPECT_EQ(log[0].Header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(log[0].Header("Content-Length"), "23");
    EXPECT_EQ(Text(page), "done");
}

// A site behind a password that sends the request on to another of its
// pages (another path, the same scheme, host and port), which asks for the
// password too: the password goes again there and the page is read. A
// redirect to another site (another port is another site) carries neither
// the user nor the password. A password that the site refuses is told as
// such, apart from a 401 to a request without one.
TEST_F(HttpClientTest, TheUrlsPasswordGoesAgainToItsOwnSiteOnlyAndItsRefusalIsTold) {
    LocalServer other;
    const std::string credentials = "Basic YW5uOnNlY3JldA=="; // ann:secret
    const auto movedTo = [&credentials](std::string location) {
        return BehindPassword(credentials,
                              [location](const httplib::Request&, httplib::Response& res) {
                                  res.status = 302;
                                  res.set_header("Location", location);
                              });
    };
    const auto thePage =
        BehindPassword(credentials, [](const httplib::Request&, httplib::Response& res) {
            res.set_content("the page", "text/html");
        });
    for (LocalServer* site : {&server, &other})
        site->On("/next", thePage);
    for (const bool secure : {false, true}) {
        SCOPED_TRACE(secure ? "https" : "http");
        const auto at = [secure](const LocalServer& site, const std::string& path,
                                 const std::string& user = "") {
            const std::string url = secure ? site.HttpsUrl(path) : site.HttpUrl(path);
            const size_t host = url.find("://") + 3;
            return url.substr(0, host) + user + url.substr(host);
        };
        server.On("/start", movedTo("/next"));
        server.On("/whole", movedTo(at(server, "/next")));
        server.On("/away", movedTo(at(other, "/next")));
        for (const char* start : {"/start", "/whole"}) {
            SCOPED_TRACE(start);
            server.ClearLog();
            ASSERT_EQ(client.Get(at(server, start, "ann:secret@"), page), 0);
            EXPECT_EQ(Text(page), "the page");
            const auto log = server.Requests();
            ASSERT_FALSE(log.empty());
            EXPECT_EQ(log.back().path, "/next");
            EXPECT_EQ(log.back().Header("Authorization"), credentials);
        }
        other.ClearLog();
        EXPECT_EQ(client.Get(at(server, "/away", "ann:secret@"), page), -401);
        ASSERT_FALSE(other.Requests().empty());
        for (const LocalServer::Logged& request : other.Requests())
            EXPECT_FALSE(request.HasHeader("Authorization"));

        EXPECT_EQ(client.Get(at(server, "/next", "ann:wrong@"), page),
                  CHttpClient::kPasswordRefused);
        EXPECT_EQ(client.Get(at(server, "/next"), page), -401);
    }
}

TEST_F(HttpClientTest, RedirectsKeepMethodAndBody) {
    server.Serve("/final", "landed");
    for (int status : {301, 302, 303, 307}) {
        server.ClearLog();
        server.On("/moved", [&, status](const httplib::Request&, httplib::Response& res) {
            res.status = status;
            res.set_header("Location", server.HttpUrl("/final?k=%41"));
        });
        CHttpClient::CCGIParams params;
        params.Add("a", "1");
        ASSERT_EQ(client.Post(server.HttpUrl("/moved"), nullptr, params, page), 0) << status;
        const auto log = server.Requests();
        ASSERT_EQ(log.size(), 2u) << status;
        EXPECT_EQ(log[1].method, "POST") << status;
        EXPECT_EQ(log[1].target, "/final?k=%41") << status;
        EXPECT_EQ(log[1].body, "a=1") << status;
        EXPECT_EQ(Text(page), "landed");
    }
    // A GET follows too, also to a location on the same server and across to https.
    server.On("/rel", [](const httplib::Request&, httplib::Response& res) {
        res.status = 302;
        res.set_header("Location", "/final");
    });
    EXPECT_EQ(client.Get(server.HttpUrl("/rel"), page), 0);
    server.On("/tls", [&](const httplib::Request&, httplib::Response& res) {
        res.status = 301;
        res.set_header("Location", server.HttpsUrl("/final"));
    });
    EXPECT_EQ(client.Get(server.HttpUrl("/tls"), page), 0);
    EXPECT_TRUE(server.Requests().back().secure);
}

TEST_F(HttpClientTest, BrokenRedirectsFail) {
    server.On("/noloc", [](const httplib::Request&, httplib::Response& res) { res.status = 302; });
    server.On("/ftp", [](const httplib::Request&, httplib::Response& res) {
        res.status = 301;
        res.set_header("Location", "ftp://127.0.0.1/file");
    });
    server.On("/loop", [&](const httplib::Request&, httplib::Response& res) {
        res.status = 302;
        res.set_header("Location", server.HttpUrl("/loop"));
    });
    EXPECT_EQ(client.Get(server.HttpUrl("/noloc"), page), CHttpClient::kNoLocation);
    EXPECT_EQ(client.Get(server.HttpUrl("/ftp"), page), CHttpClient::kBadLocation);
    server.ClearLog();
    EXPECT_EQ(client.Get(server.HttpUrl("/loop"), page), CHttpClient::kBadLocation);
    EXPECT_EQ(server.Requests().size(), 1u + CHttpClient::kMaxRedirects);
}

TEST_F(HttpClientTest, StatusResultsAndRetries) {
    int calls = 0;
    server.On("/missing", [&](const httplib::Request&, httplib::Response& res) {
        ++calls;
        res.status = 404;
    });
    EXPECT_EQ(client.Get(server.HttpUrl("/missing"), page), -404);
    EXPECT_EQ(calls, 1);

    calls = 0;
    server.On("/broken", [&](const httplib::Request&, httplib::Response& res) {
        ++calls;
        res.status = 500;
    });
    client.retryCount = 3;
    EXPECT_EQ(client.Get(server.HttpUrl("/broken"), page), -500);
    EXPECT_EQ(calls, 3);

    // A server error that clears up is retried to success.
    calls = 0;
    server.On("/flaky", [&](const httplib::Request&, httplib::Response& res) {
        if (++calls < 3)
            res.status = 500;
        else
            res.set_content("fine", "text/plain");
    });
    EXPECT_EQ(client.Get(server.HttpUrl("/flaky"), page), 0);
    EXPECT_EQ(Text(page), "fine");

    // A retry count below one still makes one attempt.
    calls = 0;
    client.retryCount = 0;
    EXPECT_EQ(client.Get(server.HttpUrl("/broken"), page), -500);
    EXPECT_EQ(calls, 1);
}

// The retry pause comes between tries only: the failure of the last try
// (or of the only one) is handed back at once, so an owner with a fallback
// asks it without a wait. The same for a GET and a POST, whatever the failure.
TEST_F(HttpClientTest, TheRetryPauseComesOnlyBetweenTries) {
    server.On("/broken", [](const httplib::Request&, httplib::Response& res) { res.status = 500; });
    server.Serve("/empty", "", "text/html");
    server.Cut("/cut", "<html><body>", 4000);
    const SilentPort refused;
    ASSERT_NE(refused.Port(), 0);
    std::vector<int> paused;
    client.pause = [&](int milliseconds) {
        paused.push_back(milliseconds);
        return true;
    };
    client.retryWait = 3000;
    client.emptyBodyFails = true;
    CHttpClient::CCGIParams form;
    form.Add("code", "7203");
    const struct {
        std::string url;
        int result;
        const char* path; // on the local server, or none
    } cases[] = {
        {server.HttpUrl("/broken"), -500, "/broken"},
        {server.HttpUrl("/empty"), CHttpClient::kEmptyBody, "/empty"},
        {server.HttpUrl("/cut"), CHttpClient::kSendFailed, "/cut"},
        {refused.Url(), CHttpClient::kConnectFailed, nullptr},
    };
    for (const auto& c : cases)
        for (const int tries : {1, 3})
            for (const bool post : {false, true}) {
                SCOPED_TRACE(c.url + (post ? " POST " : " GET ") + std::to_string(tries));
                client.retryCount = tries;
                paused.clear();
                server.ClearLog();
                EXPECT_EQ(post ? client.Post(c.url, nullptr, form, page) : client.Get(c.url, page),
                          c.result);
                EXPECT_EQ(paused, std::vector<int>(tries - 1, 3000));
                if (c.path) {
                    EXPECT_EQ(server.Targets(c.path).size(), static_cast<size_t>(tries));
                }
            }
}

// An answer cut short, in its header block or a 200 answer's body (before
// the announced length or the last chunk), or one whose status line has no
// code to read, is no answer: retried as a failed transfer, by a GET, a POST
// and a download into a file alike. Another status stands as sent, whatever
// came of its body, and so does a whole 200 answer, even an empty one.
TEST_F(HttpClientTest, AnswersCutShortAreRetriedAsFailedTransfers) {
    constexpr int kFailed = CHttpClient::kSendFailed;
    const struct {
        const char* reply;
        int result;
        const char* body; // of a whole answer
    } cases[] = {
        // The head ends early: after the status line, inside a header line,
        // after a header line, with or without a length announced.
        {"HTTP/1.1 200 OK\r\n", kFailed, ""},
        {"HTTP/1.1 200 OK\r\nContent-Ty", kFailed, ""},
        {"HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n", kFailed, ""},
        {"HTTP/1.1 200 OK\r\nContent-Length: 100\r\n", kFailed, ""},
        {"HTTP/1.1 404 Not Found\r\n", kFailed, ""},
        {"HTTP/1.1 100 Continue\r\n\r\n", kFailed, ""},
        // The body ends early.
        {"HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n<html><head>", kFailed, ""},
        {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nc\r\n<html><head>\r\n", kFailed, ""},
        // No code to read in the status line.
        {"HTTP/x 404 Not Found\r\nContent-Length: 4\r\n\r\npage", kFailed, ""},
        {"HTTP/x 500 Internal Server Error\r\n\r\npage", kFailed, ""},
        {"HTTP/1.1 abc OK\r\nContent-Length: 4\r\n\r\npage", kFailed, ""},
        {"HTTP/1.1 2000 OK\r\nContent-Length: 4\r\n\r\npage", kFailed, ""},
        {"garbage\r\n\r\npage", kFailed, ""},
        // Whole answers.
        {"HTTP/1.1 404 Not Found\r\nContent-Length: 100\r\n\r\nNot", -404, ""},
        {"HTTP/1.1 204 No Content\r\n\r\n", -204, ""},
        {"HTTP/1.1 304 Not Modified\r\n\r\n", -304, ""},
        {"HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n", 0, ""},
        {"HTTP/1.0 200 OK\r\n\r\nto the close", 0, "to the close"},
        {"HTTP/1.1 200\r\nContent-Length: 4\r\n\r\npage", 0, "page"},
        {"HTTP/2 200 \r\nContent-Length: 4\r\n\r\npage", 0, "page"},
        {"HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\npage", 0,
         "page"},
        {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n4\r\npage\r\n0\r\nX-Sum: 1\r\n\r\n",
         0, "page"},
    };
    client.retryCount = 2;
    CHttpClient::CCGIParams form;
    form.Add("code", "7203");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        const int tries = c.result == kFailed ? 2 : 1;
        {
            RawServer raw(c.reply, false);
            page.SetText("old text");
            EXPECT_EQ(client.Get(raw.Url(), page), c.result);
            EXPECT_EQ(raw.Connections(), tries);
            if (c.result == 0) {
                EXPECT_EQ(Text(page), c.body);
            }
        }
        {
            RawServer raw(c.reply, false);
            EXPECT_EQ(client.Post(raw.Url(), nullptr, form, page), c.result) << "POST";
            EXPECT_EQ(raw.Connections(), tries) << "POST";
        }
        {
            RawServer raw(c.reply, false);
            CBufferFile file;
            EXPECT_EQ(client.Get(raw.Url(), file), c.result) << "file";
            EXPECT_EQ(raw.Connections(), tries) << "file";
            if (c.result == 0) {
                EXPECT_EQ(Text(file), c.body) << "file";
            }
        }
    }
}

// An empty 200 body is no page of a site: where the owner says so it is
// retried as a failed transfer (with a result of its own), and a page that
// comes on a later try is taken. Elsewhere it is an answer.
TEST_F(HttpClientTest, AnEmptyBodyFailsOnlyWhereAsked) {
    int calls = 0;
    server.On("/empty-once", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content(++calls == 1 ? "" : "page", "text/html");
    });
    server.Serve("/empty", "", "text/html");
    client.retryCount = 3;
    CHttpClient::CCGIParams form;
    form.Add("code", "7203");
    for (const bool fails : {false, true}) {
        SCOPED_TRACE(fails);
        client.emptyBodyFails = fails;
        server.ClearLog();
        calls = 0;
        EXPECT_EQ(client.Get(server.HttpUrl("/empty"), page), fails ? CHttpClient::kEmptyBody : 0);
        EXPECT_EQ(client.Post(server.HttpUrl("/empty"), nullptr, form, page),
                  fails ? CHttpClient::kEmptyBody : 0);
        EXPECT_EQ(server.Targets("/empty").size(), fails ? 6u : 2u);
        EXPECT_EQ(client.Get(server.HttpUrl("/empty-once"), page), 0);
        EXPECT_EQ(Text(page), fails ? "page" : "");
        EXPECT_EQ(calls, fails ? 2 : 1);
    }
}

// A refused connection, and one that takes no TLS handshake within the
// connect time, fail to connect and are retried.
TEST_F(HttpClientTest, ConnectionFailuresAreRetried) {
    client.retryCount = 2;
    const SilentPort silent;
    ASSERT_NE(silent.Port(), 0);
    EXPECT_EQ(client.Get(silent.Url(), page), CHttpClient::kConnectFailed);
    EXPECT_EQ(client.Get("ftp://127.0.0.1/", page), CHttpClient::kBadUrl);

    SilentPort mute;
    ASSERT_NE(mute.Port(), 0);
    mute.Listen();
    client.connectSeconds = 1;
    const std::string url = "https://127.0.0.1:" + std::to_string(mute.Port()) + "/";
    EXPECT_EQ(client.Get(url, page), CHttpClient::kConnectFailed);
    EXPECT_EQ(mute.Taken(), 2);
}

// A server that takes the request and then sends nothing: each try ends at
// the stall time, and is made again only by a client that retries stalls.
TEST_F(HttpClientTest, AStalledTryEndsAtTheStallTimeAndIsRetriedOnlyWhereAsked) {
    server.Stall("/stalled");
    client.stallSeconds = 1;
    client.retryCount = 3;
    EXPECT_EQ(client.Get(server.HttpUrl("/stalled"), page), CHttpClient::kStalled);
    EXPECT_EQ(server.Targets("/stalled").size(), 3u);
    client.retryStalled = false;
    EXPECT_EQ(client.Get(server.HttpUrl("/stalled"), page), CHttpClient::kStalled);
    EXPECT_EQ(server.Targets("/stalled").size(), 4u);
}

// A body that comes a few bytes at a time, or stops part-way, ends its try
// once the stall time has passed since the head, is not kept as the answer,
// and is tried again only by a client that retries stalls. Meanwhile the
// client tells how much has come of how much.
TEST_F(HttpClientTest, ATricklingOrStoppedBodyEndsItsTryAndIsNoAnswer) {
    const std::string body(100000, 'x');
    server.Trickle("/trickle", body);
    client.stallSeconds = 1;
    client.retryCount = 2;
    std::vector<std::pair<uint64_t, uint64_t>> told;
    client.progress = [&](uint64_t received, uint64_t expected) {
        told.emplace_back(received, expected);
    };
    for (const bool retried : {true, false}) {
        SCOPED_TRACE(retried);
        client.retryStalled = retried;
        server.ClearLog();
        told.clear();
        EXPECT_EQ(client.Get(server.HttpUrl("/trickle"), page), CHttpClient::kTooSlow);
        EXPECT_EQ(server.Targets("/trickle").size(), retried ? 2u : 1u);
        ASSERT_FALSE(told.empty());
        EXPECT_GT(told.back().first, 0u);
        EXPECT_LT(told.back().first, body.size());
        EXPECT_EQ(told.back().second, body.size());
    }

    // Ten bytes of a hundred, then nothing on an open connection.
    RawServer stopped("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n0123456789", true);
    client.retryStalled = false;
    EXPECT_EQ(client.Get(stopped.Url(), page), CHttpClient::kTooSlow);
    EXPECT_EQ(stopped.Connections(), 1);
}

TEST_F(HttpClientTest, HttpsChecksTheCertificate) {
    server.Serve("/secure", "tls");
    ASSERT_EQ(client.Get(server.HttpsUrl("/secure"), page), 0);
    EXPECT_EQ(Text(page), "tls");
    EXPECT_TRUE(server.Requests()[0].secure);

    // A certificate that does not verify is a failure of its own, not retried.
    const std::string wrongHost = "https://localhost:" + server.HttpsHost().substr(10) + "/secure";
    const struct {
        std::string url;
        std::string caFile;
    } cases[] = {
        {server.HttpsUrl("/secure"), ""},             // signed by an authority not trusted
        {wrongHost, server.CaFile()},                 // made for another host name
        {server.HttpsUrl("/secure"), "/nonexistent"}, // the trusted list cannot be read
    };
    for (const auto& c : cases) {
        CHttpClient strict;
        strict.caFile = c.caFile;
        strict.retryWait = 60000;
        EXPECT_EQ(strict.Get(c.url, page), CHttpClient::kCertificateFailed) << c.url;
    }
    EXPECT_FALSE(CHttpClient::IsRetryable(CHttpClient::kCertificateFailed));
    EXPECT_EQ(server.Requests().size(), 1u);
}

TEST_F(HttpClientTest, CancelEndsTransferAndRetryPauseAndLaterRequests) {
    int calls = 0;
    server.On("/broken", [&](const httplib::Request&, httplib::Response& res) {
        ++calls;
        res.status = 500;
    });
    RawServer silent("", true); // accepts and never answers
    client.retryCount = 5;
    client.retryWait = 60000;
    for (const std::string& url : {silent.Url(), server.HttpUrl("/broken")}) {
        std::atomic<bool> cancel{false};
        platform::cancel::Scope scope(cancel);
        std::thread press([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            cancel = true;
        });
        const auto start = std::chrono::steady_clock::now();
        const int result = client.Get(url, page);
        press.join();
        EXPECT_TRUE(result == CHttpClient::kSendFailed || result == -500) << url << " " << result;
        // Without the flag this takes five minutes: a hang guard, not a speed figure.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20)) << url;
        // Once cancelled, the thread sends nothing more.
        server.ClearLog();
        EXPECT_EQ(client.Get(server.HttpUrl("/broken"), page), CHttpClient::kSendFailed);
        EXPECT_TRUE(server.Requests().empty());
    }
    EXPECT_EQ(silent.Connections(), 1);
    EXPECT_EQ(calls, 1);
}

// A buffer that gives no cursor or refuses writes.
class FailingBuffer : public CBufferString {
public:
    bool noCursor = false;
    CBufferCursor* OpenWrite() override { return noCursor ? nullptr : CBufferString::OpenWrite(); }
    bool Write(CBufferCursor*, const char*, size_t) override { return false; }
};

TEST_F(HttpClientTest, BufferFailuresGiveNoWriteCursor) {
    server.Serve("/page", "content");
    server.Serve("/empty", "");
    FailingBuffer refusing;
    EXPECT_EQ(client.Get(server.HttpUrl("/page"), refusing), CHttpClient::kNoWriteCursor);
    FailingBuffer closed;
    closed.noCursor = true;
    EXPECT_EQ(client.Get(server.HttpUrl("/page"), closed), CHttpClient::kNoWriteCursor);
    EXPECT_EQ(client.Get(server.HttpUrl("/empty"), closed), CHttpClient::kNoWriteCursor);
}

TEST_F(HttpClientTest, BadHeaderLinesAreRefusedBeforeSending) {
    const StringList cases[] = {
        {"X-A: 1", "x-a: 2"},         // the same name twice
        {"X-A: 1\r\nX-Injected: 2"},  // a line break inside
        {"no colon here"},            // no name
        {"Content-Type: text/plain"}, // a form post has its own
    };
    CHttpClient::CCGIParams params;
    params.Add("a", "1");
    for (const StringList& headers : cases)
        EXPECT_EQ(client.Post(server.HttpUrl("/x"), &headers, params, page),
                  CHttpClient::kBadHeader)
            << headers[0];
    EXPECT_TRUE(server.Requests().empty());
}

TEST(CGIParams, EncodesAsForms) {
    CHttpClient::CCGIParams params;
    params.Add("a b", "x&y=z");
    params.Add("keep", "*-.@_AZaz09");
    params.Add("sjis", "\x83\x5c~");
    params.Add("a b", "again");
    EXPECT_EQ(params.Encode(), "a+b=x%26y%3Dz&keep=*-.@_AZaz09&sjis=%83%5C%7E&a+b=again");
    EXPECT_EQ(CHttpClient::CCGIParams().Encode(), "");

    params.Set("a b", "first");
    params.Set("new", "n");
    EXPECT_EQ(params.GetValue("a b"), "first");
    EXPECT_EQ(params[3].second, "again");
    EXPECT_EQ(params.GetValue("new"), "n");
    EXPECT_EQ(params.GetValue("absent"), "");
}

TEST(CGIParams, ParsesQueries) {
    struct Case {
        const char* text;
        std::vector<std::pair<std::string, std::string>> pairs;
    };
    const Case cases[] = {
        {"http://h/p?a=1&b&c=2=3", {{"a", "1"}, {"c", "2=3"}}},
        {"?x=a+b%41%4a&y=", {{"x", "a bAJ"}, {"y", ""}}},
        {"?p=%G4z1", {{"p", "A"}}},
        {"no query at all", {}},
        {"?only", {}},
        {"?a=1&", {{"a", "1"}}},
    };
    for (const Case& c : cases) {
        CHttpClient::CCGIParams params;
        params.Add("stale", "1");
        params.ParseQuery(c.text);
        std::vector<std::pair<std::string, std::string>> got(params.begin(), params.end());
        EXPECT_EQ(got, c.pairs) << c.text;
    }
}

} // namespace
