// libcurl behind platform::http: one easy handle per exchange, closed on
// every path; the body reaches the sink only for a 200 answer, unpacked here
// when it came compressed unasked.
#include "platform/http.h"

#include "platform/cancel.h"
#include "platform/clock.h"
#include "platform/decode.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <mutex>
#include <strings.h>

namespace platform::http {
namespace {

// What the answer to one request has shown so far. curl may send several
// requests in one exchange (the first without the password, then with it
// after the server's 401): each answer starts afresh, so the one that
// carries the page is read by its own head alone.
struct Answer {
    bool headersDone = false; // the final block of this answer ended
    bool atStatusLine = true; // the next header line begins a block
    std::string encoding;     // the block's Content-Encoding lines, joined
    // Set at the head's end for a 200 body sent compressed unasked.
    std::unique_ptr<decode::Decoder> decoder;
    uint64_t bodyBytes = 0; // of the 200 body as sent
    long long headEnd = 0;  // steady milliseconds
    curl_off_t reported = -1, reportedTotal = -1;
    bool hasLocation = false;
    std::string location;
};

struct Exchange {
    BodySink* sink = nullptr;
    const Request* request = nullptr;
    CURL* curl = nullptr;
    bool begun = false;
    bool sinkFailed = false;
    bool badStatus = false;   // a status line without a readable code
    bool sent = false;        // connected, a request about to go out
    bool tooSlow = false;     // the body fell under the request's floor
    bool rawBody = false;     // the caller named encodings: the body as sent
    bool undecodable = false; // an encoding not known here, or bytes that are not it
    bool tooLarge = false;    // the body unpacked past the request's bound
    Answer answer;            // to the request curl sent last
};

long StatusOf(CURL* curl) {
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    return status;
}

// Hands the sink the body's bytes as the caller takes them; false when it refused.
bool Deliver(Exchange* x, const char* data, size_t bytes) {
    if (!x->begun) {
        x->begun = true;
        if (!x->sink->Begin()) {
            x->sinkFailed = true;
            return false;
        }
    }
    if (bytes && !x->sink->Data(data, bytes)) {
        x->sinkFailed = true;
        return false;
    }
    return true;
}

// A short count ends the transfer at once: a body past its bound is not
// read any further.
size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto* x = static_cast<Exchange*>(user);
    const size_t bytes = size * count;
    if (StatusOf(x->curl) != 200) return bytes; // other answers' bodies are not wanted
    Answer& a = x->answer;
    a.bodyBytes += bytes;
    if (!a.decoder) return Deliver(x, data, bytes) ? bytes : CURL_WRITEFUNC_ERROR;
    const decode::Result r = a.decoder->Add(
        data, bytes, [x](const char* piece, size_t n) { return Deliver(x, piece, n); });
    if (r == decode::Result::Ok) return bytes;
    x->tooLarge = r == decode::Result::TooLarge;
    x->undecodable = r == decode::Result::Corrupt;
    return CURL_WRITEFUNC_ERROR;
}

// The coding a Content-Encoding token names; false for one not known here.
bool CodingOf(const std::string& token, decode::Coding& coding) {
    if (token == "gzip" || token == "x-gzip")
        coding = decode::Coding::Gzip;
    else if (token == "deflate")
        coding = decode::Coding::Deflate;
    else if (token == "br")
        coding = decode::Coding::Brotli;
    else if (token == "zstd")
        coding = decode::Coding::Zstd;
    else
        return false;
    return true;
}

// The unpacker of a 200 body sent in content encodings nobody asked for,
// every coding listed undone, the last applied first; false for an
// encoding not known here or a list longer than is undone. curl's own
// decoding is not used: it has no bound and takes a stream cut short for a
// whole one.
bool ChooseDecoder(Exchange* x) {
    if (x->rawBody || StatusOf(x->curl) != 200) return true;
    const std::string& encoding = x->answer.encoding;
    std::vector<decode::Coding> codings;
    std::string token;
    for (size_t i = 0; i <= encoding.size(); ++i) {
        const char c = i < encoding.size() ? encoding[i] : ',';
        if (c == ',') {
            if (!token.empty() && token != "identity") {
                decode::Coding coding;
                if (codings.size() == decode::kMaxCodings || !CodingOf(token, coding)) return false;
                codings.push_back(coding);
            }
            token.clear();
        } else if (c != ' ' && c != '\t') {
            token += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
    }
    if (!codings.empty())
        x->answer.decoder =
            std::make_unique<decode::Decoder>(codings, x->request->maxUnpackedBytes);
    return true;
}

// "HTTP/1.1 200 OK", "HTTP/2 200": a version and three digits. curl takes
// some lines without a code ("HTTP/x 404 Not Found") for a 200 answer.
bool HasReadableCode(const std::string& line) {
    auto digit = [&](size_t i) { return i < line.size() && line[i] >= '0' && line[i] <= '9'; };
    if (line.rfind("HTTP/", 0) != 0 || !digit(5)) return false;
    size_t at = 6;
    if (at < line.size() && line[at] == '.') {
        if (!digit(at + 1)) return false;
        at += 2;
    }
    if (at >= line.size() || line[at] != ' ') return false;
    return digit(at + 1) && digit(at + 2) && digit(at + 3) && !digit(at + 4);
}

// Checks each block's status line and keeps the Location of the last block:
// an interim 100 answer has its own.
size_t OnHeader(char* data, size_t size, size_t count, void* user) {
    auto* x = static_cast<Exchange*>(user);
    const size_t bytes = size * count;
    std::string line(data, bytes);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.pop_back();
    Answer& a = x->answer;
    if (a.atStatusLine) {
        // Lines after the final block are trailers, not status lines.
        a.atStatusLine = false;
        a.hasLocation = false;
        a.location.clear();
        a.encoding.clear();
        if (!HasReadableCode(line)) {
            // Whatever curl read into it, there is no status to go by.
            x->badStatus = true;
            return CURL_WRITEFUNC_ERROR;
        }
    } else if (line.empty()) {
        // The blank line after an interim 1xx block is not the answer's end.
        // A blank line after the trailers ends nothing more.
        const bool headEnded = a.headersDone;
        const long status = StatusOf(x->curl);
        a.headersDone = status >= 200;
        a.atStatusLine = !a.headersDone;
        if (a.headersDone && !headEnded) {
            a.headEnd = clock::SteadyMilliseconds();
            if (!ChooseDecoder(x)) {
                x->undecodable = true;
                return CURL_WRITEFUNC_ERROR;
            }
        }
    } else if (line.size() >= 9 && strncasecmp(line.c_str(), "location:", 9) == 0) {
        size_t from = 9;
        while (from < line.size() && (line[from] == ' ' || line[from] == '\t'))
            ++from;
        a.hasLocation = true;
        a.location = line.substr(from);
    } else if (line.size() >= 17 && strncasecmp(line.c_str(), "content-encoding:", 17) == 0) {
        if (!a.encoding.empty()) a.encoding += ',';
        a.encoding += line.substr(17);
    }
    return bytes;
}

// Called before every request curl sends in the exchange, the one after a
// 401 challenge included: its answer is read afresh.
int OnPrerequest(void* user, char*, char*, int, int) {
    auto* x = static_cast<Exchange*>(user);
    x->sent = true;
    x->answer = Answer();
    return CURL_PREREQFUNC_OK;
}

// libcurl calls this about once a second even while nothing arrives, and
// after every piece that does.
int OnProgress(void* user, curl_off_t total, curl_off_t now, curl_off_t, curl_off_t) {
    if (cancel::Requested()) return 1;
    auto* x = static_cast<Exchange*>(user);
    const Request& r = *x->request;
    Answer& a = x->answer;
    if (!a.headersDone) return 0;
    if (r.progress && (now != a.reported || total != a.reportedTotal)) {
        a.reported = now;
        a.reportedTotal = total;
        r.progress(static_cast<uint64_t>(now),
                   static_cast<uint64_t>(std::max<curl_off_t>(total, 0)));
    }
    // The average since the head, so that neither a pause nor a burst now
    // and then decides; the first lowSpeedSeconds are the server's to start.
    const double seconds = static_cast<double>(clock::SteadyMilliseconds() - a.headEnd) / 1000;
    if (r.minimumBytesPerSecond > 0 && seconds >= static_cast<double>(r.lowSpeedSeconds) &&
        static_cast<double>(now) < seconds * static_cast<double>(r.minimumBytesPerSecond)) {
        x->tooSlow = true;
        return 1;
    }
    return 0;
}

bool HasHeader(const std::vector<std::string>& headers, const char* name) {
    const size_t n = std::strlen(name);
    for (const std::string& h : headers)
        if (h.size() > n && h[n] == ':' && strncasecmp(h.c_str(), name, n) == 0) return true;
    return false;
}

Outcome OutcomeOf(CURLcode code) {
    switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
    case CURLE_OPERATION_TIMEDOUT: // never sent: not connected, TLS included, in time
        return Outcome::ConnectFailed;
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
    case CURLE_OUT_OF_MEMORY:
        return Outcome::SetupFailed;
    case CURLE_PEER_FAILED_VERIFICATION: // another authority, expired, wrong host name
    case CURLE_SSL_CACERT_BADFILE:       // the trusted certificates cannot be read
    case CURLE_SSL_ISSUER_ERROR:
        return Outcome::CertificateFailed;
    case CURLE_ABORTED_BY_CALLBACK:
        return Outcome::Cancelled;
    default:
        return Outcome::TransferFailed;
    }
}

} // namespace

void Initialize() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

Response Perform(const Request& request, BodySink& sink) {
    Initialize();
    Response response;
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl) return response;

    curl_slist* list = nullptr;
    bool listOk = true;
    auto add = [&](const std::string& line) {
        curl_slist* next = curl_slist_append(list, line.c_str());
        if (!next)
            listOk = false;
        else
            list = next;
    };
    for (const std::string& h : request.headers)
        add(h);
    // Only what the caller asks for: no Accept of curl's own, no 100-continue pause.
    if (!HasHeader(request.headers, "Accept")) add("Accept:");
    add("Expect:");
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headers(list, curl_slist_free_all);
    if (!listOk) return response;

    Exchange x;
    x.sink = &sink;
    x.request = &request;
    x.curl = curl.get();
    // A caller that names encodings itself takes the body as sent (the
    // archive's gzip stream is the file). Others ask for none, yet a server
    // or proxy may compress all the same: such a body is undone here.
    x.rawBody = HasHeader(request.headers, "Accept-Encoding");
    CURL* c = curl.get();
    char errorText[CURL_ERROR_SIZE] = "";
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(c, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    // Large pieces: fewer calls per byte on fast links.
    curl_easy_setopt(c, CURLOPT_BUFFERSIZE, 512L * 1024);
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(c, CURLOPT_USERAGENT, request.agent.c_str());
    curl_easy_setopt(c, CURLOPT_HTTP_CONTENT_DECODING, 0L);
    if (!request.user.empty()) {
        curl_easy_setopt(c, CURLOPT_USERNAME, request.user.c_str());
        curl_easy_setopt(c, CURLOPT_PASSWORD, request.password.c_str());
        curl_easy_setopt(c, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_ANY));
    }
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, request.connectTimeoutSeconds);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, request.lowSpeedBytes);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, request.lowSpeedSeconds);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!request.caFile.empty()) curl_easy_setopt(c, CURLOPT_CAINFO, request.caFile.c_str());
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &x);
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, OnHeader);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, &x);
    // A proxy's answer to CONNECT is no block of the server's answer.
    curl_easy_setopt(c, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    curl_easy_setopt(c, CURLOPT_PREREQFUNCTION, OnPrerequest);
    curl_easy_setopt(c, CURLOPT_PREREQDATA, &x);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &x);
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    if (request.post) {
        curl_easy_setopt(c, CURLOPT_POST, 1L);
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE,
                         static_cast<curl_off_t>(request.body.size()));
        curl_easy_setopt(c, CURLOPT_POSTFIELDS, request.body.data());
    }

    // A job cancelled between two requests makes no further one.
    const CURLcode code = cancel::Requested() ? CURLE_ABORTED_BY_CALLBACK : curl_easy_perform(c);
    response.status = static_cast<int>(StatusOf(c));
    long tunnelStatus = 0; // the proxy's answer to CONNECT
    curl_easy_getinfo(c, CURLINFO_HTTP_CONNECTCODE, &tunnelStatus);
    const Answer& a = x.answer; // the last request's: the one that ends the exchange
    response.hasLocation = a.hasLocation;
    response.location = a.location;
    response.error = errorText[0] ? errorText : curl_easy_strerror(code);
    if (x.sinkFailed) {
        response.outcome = Outcome::SinkFailed;
    } else if (x.tooLarge) {
        response.outcome = Outcome::TooLarge;
    } else if (x.undecodable) {
        // An encoding not known here, or bytes that are not what it names.
        response.outcome = Outcome::Undecodable;
    } else if (x.badStatus || (x.sent && !a.headersDone && code == CURLE_UNSUPPORTED_PROTOCOL)) {
        // A status line with no code to read; curl refuses some itself
        // (no "HTTP/" at all, a code of four digits).
        response.outcome = Outcome::TransferFailed;
    } else if (code != CURLE_OK && a.headersDone &&
               (x.tooSlow || code == CURLE_OPERATION_TIMEDOUT)) {
        // Given up for time, the body is not the server's answer: a page or
        // a file cut here would pass for a whole one.
        response.outcome = Outcome::TooSlow;
    } else if (a.headersDone && response.status == 200 && code != CURLE_ABORTED_BY_CALLBACK &&
               (code != CURLE_OK ||
                (a.decoder && a.bodyBytes && a.decoder->Finish() != decode::Result::Ok))) {
        // A body that ends before its announced length or last chunk, a
        // connection lost in it, or a compressed stream that stops short of
        // its end or its trailer, is not the server's answer: a page cut here
        // reads as one without rows.
        response.outcome = Outcome::TransferFailed;
    } else if (a.headersDone && code != CURLE_ABORTED_BY_CALLBACK) {
        // Only the status of another answer counts, whatever came of its body.
        response.outcome = Outcome::Answered;
        // An empty 200 body never reached the write callback.
        if (response.status == 200 && !x.begun && !sink.Begin())
            response.outcome = Outcome::SinkFailed;
    } else if (!a.headersDone && tunnelStatus / 100 != 2 && tunnelStatus != 0 &&
               code != CURLE_ABORTED_BY_CALLBACK) {
        // The proxy refused the tunnel with a status of its own (407: it asks
        // for a password), as it would answer a plain http request; curl
        // ends such a transfer with a receive or connect error.
        response.status = static_cast<int>(tunnelStatus);
        response.outcome = Outcome::Answered;
    } else if (code == CURLE_OPERATION_TIMEDOUT && x.sent) {
        // Sent, then too little came; a connect that timed out was never sent.
        response.outcome = Outcome::Stalled;
    } else if ((response.status || code == CURLE_OK) && code != CURLE_ABORTED_BY_CALLBACK) {
        // The header block was cut short: curl ends without an error when
        // the connection closes before a length was announced.
        response.outcome = Outcome::TransferFailed;
    } else {
        response.outcome = OutcomeOf(code);
    }
    return response;
}

} // namespace platform::http
