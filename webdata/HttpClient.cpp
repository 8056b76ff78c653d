// CHttpClient: URL cracking, the redirect and retry loops and the form
// encoding; the exchange itself goes through platform::http (libcurl).
#include "webdata/HttpClient.h"

#include "platform/cancel.h"
#include "platform/http.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <strings.h>

namespace {

// The component sizes of the URL cracker: longer components do not crack.
constexpr size_t kComponentMax = 255;
// The longest query-and-fragment part CrackUrl accepts; the scheme, host, path, user and password
// are held to kComponentMax instead.
constexpr size_t kExtraMax = 2047;

// Gives the value of one hex digit in either case, or -1 for any other character, so callers can
// tell a digit from the rest.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "%XX" becomes its byte; a "%" without two hex digits after it stays.
String DecodeEscapes(std::string_view text) {
    String out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // Both digits must lie inside the text: "%41" gives 'A', while "%4" at the end and "%G1"
        // are copied as they stand.
        if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 &&
            HexValue(text[i + 2]) >= 0) {
            out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
            // Skips the two digits just used; the loop's own increment passes the '%'.
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Bytes that cannot stand in a request line are escaped; in a path the
// decoded '%', '?' and '#' are escaped as well so they keep their meaning.
String EscapeForWire(std::string_view text, bool path) {
    static const char* hex = "0123456789ABCDEF";
    String out;
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        // Blanks, control bytes, DEL and every byte of 0x80 or more become "%XX", so a space goes
        // out as "%20" and each byte of a UTF-8 character gets its own escape; in a path the
        // decoded "/50%" goes out as "/50%25".
        if (c <= 0x20 || c >= 0x7f || (path && (c == '%' || c == '?' || c == '#'))) {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += ch;
        }
    }
    return out;
}

String Origin(const CHttpClient::UrlParts& parts) {
    const bool v6 = parts.host.find(':') != String::npos;
    return FormatText("%s://%s%s%s:%d", parts.secure ? "https" : "http", v6 ? "[" : "",
                      parts.host.c_str(), v6 ? "]" : "", parts.port);
}

// One site: the same scheme, host and port.
bool SameSite(const CHttpClient::UrlParts& a, const CHttpClient::UrlParts& b) {
    // Host names compare without regard to case, while scheme and port must match exactly, so http
    // and https on one host count as two sites.
    return a.secure == b.secure && a.port == b.port &&
           strcasecmp(a.host.c_str(), b.host.c_str()) == 0;
}

String WireUrl(const CHttpClient::UrlParts& parts) {
    // An empty path is sent as "/".
    String url = Origin(parts) + EscapeForWire(parts.path.empty() ? "/" : parts.path, true);
    // The fragment never goes to the server, and with no '#' the whole query is kept; the query is
    // escaped without the path rule, so escapes the caller wrote in it stay as written.
    const size_t hash = parts.extra.find('#');
    url += EscapeForWire(std::string_view(parts.extra).substr(0, hash), false);
    return url;
}

// A header line as sent: "Name: value", without its line end. False for a
// line with no name, a blank in its name, or a line break inside.
bool HeaderLine(String line, String& out, String& name) {
    // One trailing CRLF is allowed and dropped; any CR or LF left after that rejects the line, so
    // one entry can never carry a second header.
    if (line.size() >= 2 && line.compare(line.size() - 2, 2, "\r\n") == 0)
        line.resize(line.size() - 2);
    const size_t colon = line.find(':');
    if (colon == 0 || colon == String::npos) return false;
    if (line.find_first_of("\r\n") != String::npos) return false;
    name = line.substr(0, colon);
    // "Accept: x\r\n" gives the line "Accept: x" and the name "Accept"; "Bad Name: x" fails here.
    if (name.find_first_of(" \t") != String::npos) return false;
    out = std::move(line);
    return true;
}

// Streams a 200 body through the client's read buffer into the CBuffer.
class BufferSink : public platform::http::BodySink {
public:
    // m_chunk is the client's read buffer of kReadBufferSize bytes, borrowed and not owned; the
    // sink only gathers bytes in it between writes.
    BufferSink(CBuffer& out, char* chunk) : m_out(out), m_chunk(chunk) {}
    // Finishing here means that every early return in Request still flushes and closes the cursor
    // it opened.
    ~BufferSink() override { Finish(); }

    bool Begin() override {
        m_cursor = m_out.OpenWrite();
        return m_cursor != nullptr;
    }
    bool Data(const char* bytes, size_t count) override {
        // Bytes are counted before any write, so Received reports every byte delivered, even after
        // a write has failed.
        m_received += count;
        while (count) {
            // Bytes fill the free rest of the chunk, and a full chunk is written in one call: a
            // 2.5 MiB body makes two full writes here, and Finish writes the last half MiB.
            const size_t n = std::min(count, CHttpClient::kReadBufferSize - m_held);
            std::memcpy(m_chunk + m_held, bytes, n);
            m_held += n;
            bytes += n;
            count -= n;
            // Returns false once a write has failed, which refuses the rest of the body.
            if (m_held == CHttpClient::kReadBufferSize && !Flush()) return false;
        }
        return true;
    }
    // Writes what is held and closes the cursor; false when a write failed.
    bool Finish() {
        // A second call, including the one from the destructor, finds no cursor and only repeats
        // the result.
        if (!m_cursor) return m_ok;
        Flush();
        m_out.Close(m_cursor);
        m_cursor = nullptr;
        return m_ok;
    }
    uint64_t Received() const { return m_received; }

private:
    bool Flush() {
        // The held count is reset even when the write fails, and m_ok stays false from then on.
        if (m_held && !m_out.Write(m_cursor, m_chunk, m_held)) m_ok = false;
        m_held = 0;
        return m_ok;
    }

    CBuffer& m_out;
    char* m_chunk;
    CBufferCursor* m_cursor = nullptr;
    size_t m_held = 0;
    uint64_t m_received = 0;
    bool m_ok = true;
};

} // namespace

// The read buffer is allocated once per client and reused by every request and every redirect; the
// pause defaults to the cancellable sleep.
CHttpClient::CHttpClient()
    : pause(platform::cancel::Sleep), m_readBuffer(new char[kReadBufferSize]) {}

CHttpClient::~CHttpClient() = default;

bool CHttpClient::CrackUrl(const String& url, UrlParts& parts) {
    const size_t sep = url.find("://");
    if (sep == String::npos || sep > kComponentMax) return false;
    const String scheme = url.substr(0, sep);
    bool secure;
    // Only http and https are taken, in any case, and the scheme decides both secure and the
    // default port.
    if (strcasecmp(scheme.c_str(), "http") == 0)
        secure = false;
    else if (strcasecmp(scheme.c_str(), "https") == 0)
        secure = true;
    else
        return false;

    const size_t authFrom = sep + 3;
    // The authority runs from just after "://" to the first '/', '?' or '#', or to the end of the
    // URL.
    const size_t authEnd = std::min(url.find_first_of("/?#", authFrom), url.size());
    std::string_view auth(url.data() + authFrom, authEnd - authFrom);
    UrlParts p;
    p.secure = secure;
    // The last '@' ends the user information, so an earlier '@' stays inside it; the first ':'
    // before it divides the user from the password, and both are unescaped.
    const size_t at = auth.rfind('@');
    if (at != std::string_view::npos) {
        const std::string_view info = auth.substr(0, at);
        const size_t colon = info.find(':');
        p.user = DecodeEscapes(info.substr(0, colon));
        if (colon != std::string_view::npos) p.password = DecodeEscapes(info.substr(colon + 1));
        auth.remove_prefix(at + 1);
    }
    std::string_view portText;
    // A bracketed host is an IPv6 literal, taken without unescaping; after ']' only a ':' and a
    // port may follow.
    if (!auth.empty() && auth.front() == '[') {
        const size_t close = auth.find(']');
        if (close == std::string_view::npos) return false;
        p.host = String(auth.substr(1, close - 1));
        const std::string_view rest = auth.substr(close + 1);
        if (!rest.empty() && rest.front() != ':') return false;
        if (!rest.empty())
            portText = rest.substr(1);
        else
            portText = {};
    } else {
        const size_t colon = auth.find(':');
        // Without brackets the first ':' starts the port, and "host:" with nothing after it is
        // rejected.
        p.host = DecodeEscapes(auth.substr(0, colon));
        if (colon != std::string_view::npos) {
            portText = auth.substr(colon + 1);
            if (portText.empty()) return false;
        }
    }
    if (p.host.empty()) return false;
    p.port = secure ? 443 : 80;
    if (!portText.empty()) {
        // At most five characters, all digits, so signs and blanks fail; 0 and 65536 through 99999
        // then fail the range test.
        if (portText.size() > 5 ||
            portText.find_first_not_of("0123456789") != std::string_view::npos)
            return false;
        p.port = LeadingInt(portText);
        if (p.port < 1 || p.port > 65535) return false;
    }

    // The path runs from the end of the authority to the first '?' or '#'; it may be empty, which
    // WireUrl sends as "/".
    const size_t extraFrom = std::min(url.find_first_of("?#", authEnd), url.size());
    p.path = DecodeEscapes(std::string_view(url).substr(authEnd, extraFrom - authEnd));
    // The query goes to the server exactly as the caller wrote it.
    p.extra = url.substr(extraFrom);
    if (p.host.size() > kComponentMax || p.path.size() > kComponentMax ||
        p.user.size() > kComponentMax || p.password.size() > kComponentMax ||
        p.extra.size() > kExtraMax)
        return false;
    // parts is written only on success, so a failed crack leaves the caller's value as it was.
    parts = std::move(p);
    return true;
}

int CHttpClient::Get(const String& url, CBuffer& out, const StringList* headers) {
    return Attempts(url, headers, nullptr, out);
}

int CHttpClient::Post(const String& url, const StringList* headers, const CCGIParams& params,
                      CBuffer& out) {
    return Attempts(url, headers, &params, out);
}

int CHttpClient::Attempts(const String& url, const StringList* headers, const CCGIParams* params,
                          CBuffer& out) {
    // retryCount counts the requests in all, not the repeats: 5 makes at most five, and 0 or less
    // still makes one.
    const int attempts = std::max(1, retryCount);
    for (int made = 1;; ++made) {
        const int result = Request(url, headers, params, out);
        // A stalled or too slow try is retried only when retryStalled is set; every other result
        // that IsRetryable rejects, success included, ends the loop at once.
        const bool again =
            IsRetryable(result) || ((result == kStalled || result == kTooSlow) && retryStalled);
        // No pause after the last try: nothing follows it, and an owner with
        // a fallback asks that at once.
        if (!again || made >= attempts || platform::cancel::Requested()) return result;
        // A pause cut short by a cancel ends the loop with the last result; a retryWait of 0
        // retries at once.
        if (retryWait > 0 && !pause(retryWait)) return result;
    }
}

int CHttpClient::Request(const String& url, const StringList* headers, const CCGIParams* params,
                         CBuffer& out) {
    UrlParts parts;
    if (!CrackUrl(url, parts)) return kBadUrl;
    // The URL as first asked, kept so its credentials can be handed back after a redirect to the
    // same site.
    const UrlParts asked = parts;

    platform::http::Request request;
    request.post = params != nullptr;
    request.agent = agent;
    request.caFile = caFile;
    request.connectTimeoutSeconds = connectSeconds;
    request.lowSpeedSeconds = stallSeconds;
    request.minimumBytesPerSecond = minimumRate;
    request.progress = progress;
    request.maxUnpackedBytes = kMaxUnpackedBytes;
    // Each line is added only when no line of its name is there yet; a
    // repeated or malformed line fails the request.
    StringList names;
    // Names compare without regard to case, so a caller's "content-type" line on a Post clashes
    // with the line added below and fails with kBadHeader.
    auto addHeader = [&](const String& text) {
        String line, name;
        if (!HeaderLine(text, line, name)) return false;
        for (const String& n : names)
            if (strcasecmp(n.c_str(), name.c_str()) == 0) return false;
        names.push_back(name);
        request.headers.push_back(line);
        return true;
    };
    // The form's Content-Type is registered before the caller's headers so that a clash is found;
    // the body is encoded only once.
    if (params) {
        if (!addHeader("Content-Type: application/x-www-form-urlencoded\r\n")) return kBadHeader;
        request.body = params->Encode();
    }
    if (headers)
        for (const String& h : *headers)
            if (!addHeader(h)) return kBadHeader;

    // The method, headers and body stay as set above on every hop; only the URL and the
    // credentials change.
    for (int redirects = 0;; ++redirects) {
        request.url = WireUrl(parts);
        request.user = parts.user;
        request.password = parts.password;
        // Each hop gets a fresh sink over the same output buffer and read buffer.
        BufferSink sink(out, m_readBuffer.get());
        const platform::http::Response response = platform::http::Perform(request, sink);
        // Finish runs before the outcome is read, so the cursor is closed whatever the outcome is.
        const bool written = sink.Finish();
        using platform::http::Outcome;
        switch (response.outcome) {
        case Outcome::SetupFailed:
            return kCannotOpenRequest;
        case Outcome::ConnectFailed:
            return kConnectFailed;
        case Outcome::TransferFailed:
        // A cancelled transfer maps to kSendFailed, which IsRetryable accepts; Attempts checks the
        // cancel flag first, so the request is not made again.
        case Outcome::Cancelled:
            return kSendFailed;
        case Outcome::Stalled:
            return kStalled;
        case Outcome::TooSlow:
            return kTooSlow;
        case Outcome::CertificateFailed:
            return kCertificateFailed;
        case Outcome::Undecodable:
            return kBadEncoding;
        case Outcome::TooLarge:
            return kTooLarge;
        case Outcome::SinkFailed:
            return kNoWriteCursor;
        case Outcome::Answered:
            break;
        }
        const int status = response.status;
        if (status == 200) {
            // A 200 whose body could not be written fails even though the server answered.
            if (!written) return kNoWriteCursor;
            // A 200 with no body bytes becomes kEmptyBody only when emptyBodyFails is set.
            return emptyBodyFails && sink.Received() == 0 ? kEmptyBody : 0;
        }
        if (status < 100 || status > 599) return kSendFailed;
        // A 401 to a URL without a user name falls through and returns -401.
        if (status == 401 && !parts.user.empty()) return kPasswordRefused;
        // Any other status comes back negated: 404 gives -404, 500 gives -500 (which IsRetryable
        // accepts), and 308 is not followed.
        if (status != 301 && status != 302 && status != 303 && status != 307) return -status;
        if (!response.hasLocation) return kNoLocation;
        String location = response.location;
        // A location on the same server ("/path") is taken against this one.
        if (location.size() >= 1 && location[0] == '/' &&
            (location.size() < 2 || location[1] != '/'))
            location = Origin(parts) + location;
        // redirects counts the hops already followed: with kMaxRedirects at 10, ten redirects are
        // followed and an eleventh redirect answer returns kBadLocation; on success parts holds
        // the new URL.
        if (redirects >= kMaxRedirects || !CrackUrl(location, parts)) return kBadLocation;
        // Another page of the URL's own site asks for its password again;
        // another site never gets it.
        if (parts.user.empty() && SameSite(parts, asked)) {
            // A location with its own user keeps it; one without a user gets the credentials of
            // the URL as asked only on the same scheme, host and port.
            parts.user = asked.user;
            parts.password = asked.password;
        }
    }
}

void CHttpClient::CCGIParams::Add(const String& name, const String& value) {
    emplace_back(name, value);
}

void CHttpClient::CCGIParams::Set(const String& name, const String& value) {
    // Only the first pair with the name is replaced; later pairs of that name stay, and a name not
    // found is appended.
    for (auto& pair : *this)
        if (pair.first == name) {
            pair.second = value;
            return;
        }
    Add(name, value);
}

String CHttpClient::CCGIParams::GetValue(const String& name) const {
    // The first pair with the name wins; a missing name and an empty value both give an empty
    // string.
    for (const auto& pair : *this)
        if (pair.first == name) return pair.second;
    return String();
}

namespace {

String FormEncode(const String& text) {
    static const char* hex = "0123456789ABCDEF";
    String out;
    out.reserve(text.size() * 3);
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        // "a b&c" becomes "a+b%26c".
        if (c == ' ') {
            out += '+';
        } else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                   (c && std::strchr("*-.@_", c))) {
            // Letters, digits and *-.@_ pass unchanged; the c test keeps a zero byte from matching
            // strchr's terminator, so that byte is escaped as "%00".
            out += ch;
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// '+' is a blank; after '%' the next two hex digits make a byte, anything
// else between them is skipped.
String FormDecode(std::string_view text) {
    String out;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+') {
            out += ' ';
        } else if (c == '%') {
            int value = 0, digits = 0;
            // Non-hex characters after a '%' are consumed and dropped, so "%4x1" gives 'A'; with
            // fewer than two digits before the end, the '%' and what followed it vanish.
            while (digits < 2 && ++i < text.size()) {
                const int v = HexValue(text[i]);
                if (v < 0) continue;
                value = value * 16 + v;
                ++digits;
            }
            if (digits == 2) out += static_cast<char>(value);
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace

void CHttpClient::CCGIParams::ParseQuery(const String& text) {
    clear();
    const size_t q = text.find('?');
    if (q == String::npos) return;
    // Only what follows the first '?' is read, and a '#' there stays part of a name or value.
    std::string_view rest = std::string_view(text).substr(q + 1);
    String name, value;
    bool inValue = false;
    // "p?a=1&b&c=2=3&d=" gives (a,"1"), (c,"2=3") and (d,""): b has no '=' and is dropped, and a
    // later '=' belongs to the value.
    for (char c : rest) {
        if (!inValue) {
            if (c == '=')
                inValue = true;
            else if (c == '&')
                name.clear(); // a name without a value is dropped
            else
                name += c;
        } else if (c == '&') {
            // Names and values are decoded only once the pair is complete, so an escaped '&' or
            // '=' inside them does not split it.
            emplace_back(FormDecode(name), FormDecode(value));
            name.clear();
            value.clear();
            inValue = false;
        } else {
            value += c;
        }
    }
    // The last pair needs no trailing '&', but a last name with no '=' is dropped.
    if (inValue) emplace_back(FormDecode(name), FormDecode(value));
}

String CHttpClient::CCGIParams::Encode() const {
    // Pairs keep their order and their repeats; an empty list gives an empty string.
    String out;
    bool first = true;
    for (const auto& [name, value] : *this) {
        if (!first) out += '&';
        first = false;
        out += FormEncode(name);
        out += '=';
        out += FormEncode(value);
    }
    return out;
}

void CHttpClient::CCGIParams::Print() const {
    // Writes each pair to standard output as it is held, one per line, without escaping.
    for (const auto& [name, value] : *this)
        std::printf("%s=%s\n", name.c_str(), value.c_str());
}
