// One HTTP or HTTPS exchange through libcurl, without redirects or caching:
// the web client above decides what every answer means.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace platform::http {

// curl_global_init, once per process; Perform calls it too, so calling it at
// program start only moves the cost there.
void Initialize();

struct Request {
    bool post = false;
    std::string url; // http or https; other schemes are refused
    // Complete header lines without CR LF. With an Accept-Encoding line the
    // body comes as sent; without one a body sent compressed all the same
    // (gzip, deflate, br, zstd, or a few of them stacked) is undone, and the
    // request still names no encoding.
    std::vector<std::string> headers;
    // The most such an undone body may unpack to: past it the transfer ends
    // at once (TooLarge), so a small body that unpacks to gigabytes is never
    // held. 0 takes no compressed body.
    uint64_t maxUnpackedBytes = 0;
    std::string body; // sent for a POST only
    std::string agent;
    std::string user, password; // offered only when the server asks
    std::string caFile;         // certificates to trust; empty: the system's store
    long connectTimeoutSeconds = 30;
    // A transfer slower than this many bytes per second for the whole period
    // is abandoned, so a stalled server never hangs a job. The thread's
    // cancel flag (platform/cancel.h) ends a transfer within about a second.
    long lowSpeedBytes = 1;
    long lowSpeedSeconds = 60;
    // Once lowSpeedSeconds have passed since the header block, a body that
    // has averaged fewer bytes a second than this is abandoned: a trickle
    // that keeps the low speed at bay still ends, and no body takes longer
    // than its length at this rate. 0: no floor.
    long minimumBytesPerSecond = 0;
    // Told the bytes of the body received so far and its announced length
    // (0 when the server announced none), whenever either changes.
    std::function<void(uint64_t received, uint64_t expected)> progress;
};

enum class Outcome {
    Answered,          // a whole header block arrived (the server's, or a proxy's refusing
                       // the tunnel), and a 200 answer's whole body
    SetupFailed,       // the request could not be prepared
    ConnectFailed,     // name look-up or connection failed, or it was not made (TLS
                       // included) within connectTimeoutSeconds
    TransferFailed,    // sending failed, the header block or a 200 body was cut short
                       // (a compressed one also when its stream stops short of its end),
                       // or the status line had no code to read
    Stalled,           // the request went out, then the header block fell under the low speed
    TooSlow,           // the header block came, then the body fell under the low speed or the floor
    SinkFailed,        // the sink refused the body
    CertificateFailed, // the server's certificate did not verify
    Undecodable,       // a 200 body in a content encoding that could not be undone
    TooLarge,          // a 200 body that unpacked past the request's bound
    Cancelled,         // the thread's cancel flag was set
};

// Receives the body of a 200 answer only: Begin once (also for an empty
// body), then the bytes in order. Returning false abandons the transfer.
class BodySink {
public:
    virtual ~BodySink() = default;
    virtual bool Begin() = 0;
    virtual bool Data(const char* bytes, size_t count) = 0;
};

struct Response {
    Outcome outcome = Outcome::SetupFailed;
    int status = 0; // of the final answer or a proxy's refusal, 0 when none came
    bool hasLocation = false;
    std::string location; // the Location header as sent
    std::string error;    // curl's text, for diagnostics
};

Response Perform(const Request& request, BodySink& sink);

} // namespace platform::http
