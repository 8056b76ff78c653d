// The database tool's only way onto the network: one GET or POST with
// redirects followed here, retries after transient failures, and the body
// streamed into a CBuffer.
#pragma once

#include "core/Buffer.h"
#include "core/String.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class CHttpClient {
public:
    // Result codes of Get, Post and Request besides 0 and the negated status.
    enum : int {
        kNoWriteCursor = -1000, // also: the buffer refused the body
        kCannotOpen = -1001,
        kConnectFailed = -1002, // also: not connected within connectSeconds
        kCannotOpenRequest = -1003,
        // Also: the head or body cut short (a compressed page also when its
        // stream stops short of its end), a status line without a code, or
        // the job was cancelled.
        kSendFailed = -1004,
        kBadUrl = -1005,
        kBadHeader = -1006,
        kNoLocation = -1007,
        kBadLocation = -1008, // also: more than kMaxRedirects redirects
        // The server's certificate did not verify: not retried, since asking
        // again cannot change the answer.
        kCertificateFailed = -1009,
        // The server took the request, then sent less than a byte a second
        // of its answer's head for stallSeconds.
        kStalled = -1010,
        // The head came, then the body averaged less than minimumRate bytes a
        // second (or stalled): what came is not kept as the answer.
        kTooSlow = -1011,
        // A page sent in a content encoding that could not be undone (a
        // form unknown here, or bytes that are not what it names): not
        // retried, since asking again brings the same bytes.
        kBadEncoding = -1012,
        // A 200 answer without a byte of body where emptyBodyFails: retried
        // as a failed transfer, yet told apart from a cut one.
        kEmptyBody = -1013,
        // A page sent compressed that unpacked past kMaxUnpackedBytes: the
        // try ends there, not retried, since asking again brings the same.
        kTooLarge = -1014,
        // The server answered 401 to a request that carried the URL's user
        // name and password: it did not take them.
        kPasswordRefused = -1015,
    };
    static constexpr int kMaxRedirects = 10;
    static constexpr size_t kReadBufferSize = 1 << 20;
    // The most a body sent compressed unasked may unpack to: pages are a few
    // hundred KB, so 8 MiB leaves them room many times over while a small
    // body made to unpack to gigabytes costs no more memory than this.
    static constexpr uint64_t kMaxUnpackedBytes = 8 << 20;
    // A try that receives less than a byte a second for this long is given up.
    static constexpr int kStallSeconds = 60;
    // A try not connected (the TLS handshake included) within this long is given up.
    static constexpr int kConnectSeconds = 30;
    // The slowest body taken, averaged from the head on once kStallSeconds
    // have passed: far below the slowest lines in use (a mobile line slowed
    // to 128 kbit/s brings 16 KB a second), yet it bounds every file by its
    // length: a 2.3 MB year file has come or is given up within 10 minutes.
    static constexpr int kMinimumRate = 4096;

    struct UrlParts {
        bool secure = false;
        int port = 0;
        String host;
        String path; // escapes decoded
        String user;
        String password;
        String extra; // "?query#fragment" as the caller wrote it, or "#fragment"
    };

    // Form parameters: (name, value) pairs in insertion order, names may repeat.
    class CCGIParams : public std::vector<std::pair<String, String>> {
    public:
        virtual ~CCGIParams() = default;
        void Add(const String& name, const String& value);
        void Set(const String& name, const String& value);
        String GetValue(const String& name) const;
        void ParseQuery(const String& text);
        String Encode() const;
        void Print() const;
    };

    CHttpClient();
    virtual ~CHttpClient();
    CHttpClient(const CHttpClient&) = delete;
    CHttpClient& operator=(const CHttpClient&) = delete;

    // A job's cancel flag bound to the thread (platform/cancel.h) ends the
    // transfer within about a second and cuts the retry pause short.
    int Get(const String& url, CBuffer& out, const StringList* headers = nullptr);
    int Post(const String& url, const StringList* headers, const CCGIParams& params, CBuffer& out);
    // One attempt, redirects included.
    int Request(const String& url, const StringList* headers, const CCGIParams* params,
                CBuffer& out);

    static bool CrackUrl(const String& url, UrlParts& parts);
    static bool IsRetryable(int result) {
        return result == kSendFailed || result == kConnectFailed || result == -500 ||
               result == kEmptyBody;
    }

    String agent = "CHttpClient";
    int retryCount = 5;
    int retryWait = 3000; // milliseconds between tries
    // How the pause between tries is waited: platform::cancel::Sleep, which
    // a cancel cuts short (then false).
    std::function<bool(int milliseconds)> pause;
    int stallSeconds = kStallSeconds;
    int connectSeconds = kConnectSeconds;
    int minimumRate = kMinimumRate; // bytes a second
    // Whether a try given up for time (kStalled, kTooSlow) counts among the
    // retried failures.
    bool retryStalled = true;
    // Whether a 200 answer with an empty body is a failed transfer
    // (kEmptyBody, retried): no page of a site is empty, nor an archive file.
    bool emptyBodyFails = false;
    // Told, on the job's thread, the bytes of the answer's body received so
    // far and its announced length (0 when not announced) as they change.
    std::function<void(uint64_t received, uint64_t expected)> progress;
    // Certificates to trust for https; empty: the system's store.
    String caFile;

private:
    int Attempts(const String& url, const StringList* headers, const CCGIParams* params,
                 CBuffer& out);

    std::unique_ptr<char[]> m_readBuffer;
};
