/*
 * Delivered events become JSON lines appended to an open file, which is sealed into numbered batch
 * files that a pool job posts over HTTP, oldest first. Writing and sealing happen on the main
 * thread, reading back and posting on the pool; the two meet in State, where a mutex guards the
 * list of sealed batches and the flags around a post. Update links them: it seals what is due,
 * then queues the job unless one is already out, the queue is empty or a retry pause is running. A
 * sealed file is removed once its post succeeds, so what a stopped run leaves behind is picked up
 * by LoadQueue, which has to run before the first Update.
 */
#include "platform/analytics/HttpBackend.h"

#include "platform/core/Log.h"

#include <curl/curl.h>
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <fstream>
#include <iterator>
#include <limits>
#include <mutex>
#include <random>
#include <system_error>
#include <type_traits>
#include <utility>

#include "platform/core/Assert.h"
#include "platform/jobs/ThreadPool.h"

namespace sd {
namespace {

using Clock = std::chrono::steady_clock;

namespace fs = std::filesystem;

constexpr const char* kOpenFile = "open.jsonl";
// Holds one line: 16 lowercase hex digits, a space and the next batch number. Seal writes it and
// LoadQueue parses it, so the two must agree on the form.
constexpr const char* kIdFile = "queue-id";
constexpr std::string_view kBatchPrefix = "batch-";
constexpr std::string_view kBatchSuffix = ".jsonl";

// Twenty digits hold the largest 64-bit number, so the width never varies: 7 becomes
// "batch-00000000000000000007.jsonl".
std::string BatchFileName(std::uint64_t number) {
    std::string digits = std::to_string(number);
    // Padded, so a listing sorts in batch order.
    return std::string(kBatchPrefix) +
           std::string(20 - std::min<std::size_t>(20, digits.size()), '0') + digits +
           std::string(kBatchSuffix);
}

// The batch number in a sealed batch's file name; nothing for any other file.
std::optional<std::uint64_t> BatchNumber(const std::string& name) {
    // At least one character must stand between prefix and suffix, so "batch-.jsonl" is refused.
    // The length test comes first because the suffix comparison subtracts from the size.
    if (name.size() <= kBatchPrefix.size() + kBatchSuffix.size() ||
        name.compare(0, kBatchPrefix.size(), kBatchPrefix) != 0 ||
        name.compare(name.size() - kBatchSuffix.size(), kBatchSuffix.size(), kBatchSuffix) != 0)
        return std::nullopt;
    const char* first = name.data() + kBatchPrefix.size();
    const char* last = name.data() + name.size() - kBatchSuffix.size();
    std::uint64_t n = 0;
    auto [end, ec] = std::from_chars(first, last, n);
    // from_chars reports a number too big for 64 bits through ec and stops at the first non-digit,
    // so "batch-12x.jsonl" fails on end != last.
    if (ec != std::errc() || end != last)
        return std::nullopt;
    return n;
}

// An empty file gives an empty string; nothing is returned only when the file cannot be opened or
// reading it fails.
std::optional<std::string> ReadWholeFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::string text{std::istreambuf_iterator<char>(in), {}};
    if (in.bad())
        return std::nullopt;
    return text;
}

// Counts line feeds, so text after the last one is not a line. LoadQueue relies on this when it
// counts a file that ends in a torn line.
std::size_t CountLines(std::string_view text) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

// Writes `text` as `path` through a file beside it renamed over, so a crash leaves the old
// text or the new, never half.
bool ReplaceFile(const fs::path& path, const std::string& text) {
    fs::path aside = path;
    // Appends to the file name, giving "queue-id.tmp" in the same folder; a rename within one file
    // system replaces the target in one step.
    aside += ".tmp";
    {
        std::ofstream out(aside, std::ios::trunc | std::ios::binary);
        out << text;
        out.flush();
        // Checked after the flush, since a full disk may show only once the buffered text is
        // really written. On failure the old file is still untouched.
        if (!out)
            return false;
    }
    std::error_code ec;
    fs::rename(aside, path, ec);
    return !ec;
}

// write may take only part of the bytes, so the loop drops what was taken and goes on. A false
// return can therefore leave part of the text in the file, which Append has to cut off again.
bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// The collector as it may appear in the log: scheme, host and path, never a user name,
// password or query string that might carry a key.
std::string UrlForLog(const std::string& url) {
    std::size_t schemeEnd = url.find("://");
    std::size_t hostStart = schemeEnd == std::string::npos ? 0 : schemeEnd + 3;
    std::size_t pathStart = url.find('/', hostStart);
    std::string host = url.substr(
        hostStart, pathStart == std::string::npos ? std::string::npos : pathStart - hostStart);
    // Everything up to the last '@' of the host part goes: "user:pw@host" is logged as "host".
    if (std::size_t at = host.rfind('@'); at != std::string::npos)
        host = host.substr(at + 1);
    // With no '?' or '#' the search gives npos, and npos - pathStart is still longer than the rest
    // of the text, so substr takes the path to its end.
    std::string path = pathStart == std::string::npos
                           ? ""
                           : url.substr(pathStart, url.find_first_of("?#", pathStart) - pathStart);
    return url.substr(0, hostStart) + host + path;
}

// Takes fractional seconds to the clock's whole ticks. Validate keeps the settings below 1e9 s,
// which is 1e18 ns and so fits a 64-bit nanosecond count.
Clock::duration Seconds(double s) {
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(s));
}

// Create calls this on the main thread before any post can be queued, so libcurl is set up before
// a pool thread makes a handle.
void InitCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Without a write function libcurl prints the answer's body to stdout. The full size must be
// returned, as any other count makes the transfer fail.
std::size_t DiscardBody(char*, std::size_t size, std::size_t count, void*) {
    return size * count;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Settings

Result<HttpBackendSettings> HttpBackendSettings::FromJson(const nlohmann::json& object,
                                                          const std::filesystem::path& dataDir) {
    auto fail = [](std::string why) -> Result<HttpBackendSettings> { return Fail(std::move(why)); };
    if (!object.is_object())
        return fail("analytics collector settings are not an object");
    HttpBackendSettings s;
    // Set before Validate runs below, which refuses an empty queue folder.
    s.queueDir = dataDir / kQueueFolder;
    // These three readers leave the default in place when a key is absent and fail when it is
    // present with the wrong type, so an explicit null is an error and not a way to ask for the
    // default.
    auto text = [&](const char* key, std::string& out, bool required) {
        auto it = object.find(key);
        if (it == object.end())
            return !required;
        if (!it->is_string())
            return false;
        out = it->get<std::string>();
        return true;
    };
    // T follows the field, so one reader serves the int batch size and the 64-bit cap. A
    // batch_size of 3000000000 is refused by the range test instead of being cut to fit, and 50.0
    // is refused because it is not stored as an integer.
    auto whole = [&](const char* key, auto& out) {
        using T = std::decay_t<decltype(out)>;
        auto it = object.find(key);
        if (it == object.end())
            return true;
        if (!it->is_number_integer())
            return false;
        const auto v = it->get<std::int64_t>();
        if (v < std::numeric_limits<T>::min() || v > std::numeric_limits<T>::max())
            return false;
        out = static_cast<T>(v);
        return true;
    };
    auto real = [&](const char* key, double& out) {
        auto it = object.find(key);
        if (it == object.end())
            return true;
        if (!it->is_number())
            return false;
        out = it->get<double>();
        return true;
    };
    if (!text("collector_url", s.collectorUrl, true))
        return fail("\"collector_url\" is missing or not text");
    if (!text("api_key", s.apiKey, false))
        return fail("\"api_key\" is not text");
    if (!whole("batch_size", s.batchSize))
        return fail("\"batch_size\" is not a whole number");
    if (!whole("max_queue_bytes", s.maxQueueBytes))
        return fail("\"max_queue_bytes\" is not a whole number");
    if (!real("send_interval_seconds", s.sendIntervalSeconds))
        return fail("\"send_interval_seconds\" is not a number");
    if (!real("timeout_seconds", s.timeoutSeconds))
        return fail("\"timeout_seconds\" is not a number");
    if (!real("retry_min_seconds", s.retryMinSeconds))
        return fail("\"retry_min_seconds\" is not a number");
    if (!real("retry_max_seconds", s.retryMaxSeconds))
        return fail("\"retry_max_seconds\" is not a number");
    if (Result<> valid = s.Validate(); !valid)
        return fail(valid.error());
    return s;
}

Result<> HttpBackendSettings::Validate() const {
    auto fail = [](const char* why) -> Result<> { return Fail(why); };
    if (collectorUrl.rfind("http://", 0) != 0 && collectorUrl.rfind("https://", 0) != 0) {
        return fail("collector URL must start with http:// or https://");
    }
    if (queueDir.empty())
        return fail("no queue folder given");
    if (batchSize < 1)
        return fail("batch size must be at least 1");
    if (maxQueueBytes < 1)
        return fail("queue cap must be at least 1 byte");
    // NaN fails both comparisons and infinity fails the upper one, so neither reaches Seconds.
    auto positive = [](double v) { return v > 0.0 && v < 1e9; };
    if (!positive(timeoutSeconds) || !positive(retryMinSeconds) || !positive(retryMaxSeconds) ||
        !positive(sendIntervalSeconds) || retryMaxSeconds < retryMinSeconds) {
        return fail("timeouts, intervals and retry pauses must be positive, min <= max");
    }
    return Ok();
}

// ---------------------------------------------------------------------------------------
// Queue and posting

struct HttpBackend::State {
    // Const, so both the main thread and the post read it without the lock.
    const HttpBackendSettings settings;
    // Declared after settings because members are built in declaration order and this one is made
    // from settings.collectorUrl.
    const std::string logUrl;

    // Only the bookkeeping of a sealed batch is kept in memory; its text stays on disk until
    // PostQueued reads it.
    struct Batch {
        std::uint64_t number = 0;
        std::size_t lines = 0;
        std::int64_t bytes = 0;
    };

    // Shared with the post on the pool, under `mutex`.
    std::mutex mutex;
    // Notified wherever posting turns false; the back end's destructor waits on it.
    std::condition_variable idle;
    std::deque<Batch> sealed;  // oldest first; the front is the one being posted
    // True from the moment Update queues the job until PostQueued returns. It keeps a second job
    // from starting, which is what lets the post use curl without the lock.
    bool posting = false;
    bool stopping = false;
    // The default is the clock's epoch, which is already past, so no pause applies until a post
    // has failed.
    Clock::time_point retryAt{};
    // Zero means the last finished post succeeded or none has failed yet; PostQueued uses that to
    // pick the first pause and to log a recovery once.
    double retryPause = 0.0;
    std::atomic<bool> abandon{false};  // read by curl's progress callback

    // Counters any thread may read.
    std::atomic<std::size_t> queuedLines{0};
    std::atomic<std::uint64_t> sentLines{0};
    std::atomic<std::uint64_t> failedPosts{0};
    // Adds up three losses: batches dropped over the cap, lines Append could not write and batches
    // whose file could not be read back.
    std::atomic<std::uint64_t> droppedLines{0};

    // Main thread only.
    std::string queueId;
    std::uint64_t nextNumber = 1;
    // -1 while no file is open, as at the start and after each Seal; Append opens it when the next
    // line comes.
    int openFd = -1;
    std::size_t openLines = 0;
    // The length of the whole lines in the open file, and so also the point to which Append cuts
    // back after a failed write.
    std::int64_t openBytes = 0;
    Clock::time_point openSince{};
    // Set by Flush and cleared once a seal succeeds, so a seal that failed is tried again at the
    // next Update.
    bool sealWanted = false;
    bool writeWarned = false;

    // The post on the pool only (one at a time).
    CURL* curl = nullptr;

    explicit State(HttpBackendSettings s)
        : settings(std::move(s)), logUrl(UrlForLog(settings.collectorUrl)) {}
    // Runs on whichever thread lets go of the last reference: the main thread, or the pool when a
    // job outlives the back end.
    ~State() {
        if (openFd >= 0)
            close(openFd);
        if (curl)
            curl_easy_cleanup(curl);
    }

    fs::path OpenPath() const { return settings.queueDir / kOpenFile; }
    fs::path BatchPath(std::uint64_t number) const {
        return settings.queueDir / BatchFileName(number);
    }
    std::string BatchId(std::uint64_t number) const {
        return queueId + "-" + std::to_string(number);
    }

    void CountQueued() {
        std::size_t lines = openLines;
        std::lock_guard lock(mutex);
        for (const Batch& b : sealed) lines += b.lines;
        queuedLines.store(lines);
    }

    // Main thread, at start: the queue's id and next number, the sealed batches an earlier
    // run left, and its open batch, sealed at once so it goes out first.
    void LoadQueue() {
        std::error_code ec;
        fs::create_directories(settings.queueDir, ec);
        if (auto text = ReadWholeFile(settings.queueDir / kIdFile)) {
            const std::size_t space = text->find(' ');
            // Accepts exactly 16 hex digits followed by a space: "0123456789abcdef 7" gives that
            // id and next number 7. The id is taken only if the number parses too, so the pair
            // stays together.
            if (space == 16 && text->find_first_not_of("0123456789abcdef") == 16) {
                std::uint64_t n = 0;
                const char* last = text->data() + text->size();
                while (last > text->data() && (last[-1] == '\n' || last[-1] == ' ')) --last;
                auto [end, err] = std::from_chars(text->data() + space + 1, last, n);
                if (err == std::errc() && end == last) {
                    queueId = text->substr(0, 16);
                    nextNumber = n;
                }
            }
            if (queueId.empty())
                log::Warning("Analytics: {} is not a queue id; the queue starts a new one",
                             (settings.queueDir / kIdFile).string());
        }
        // Two 32-bit draws make 64 bits, printed with leading zeros because the check above
        // demands 16 digits; the 17th char is the terminator.
        if (queueId.empty()) {
            std::random_device random;
            const std::uint64_t id = (std::uint64_t{random()} << 32) ^ random();
            char hex[17];
            std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(id));
            queueId = hex;
        }
        std::vector<Batch> found;
        for (const auto& entry : fs::directory_iterator(settings.queueDir, ec)) {
            const auto number = BatchNumber(entry.path().filename().string());
            if (!number)
                continue;
            // Read only to count lines and bytes; the text is dropped again, so memory use does
            // not grow with the queue.
            auto text = ReadWholeFile(entry.path());
            if (!text)
                continue;
            found.push_back({*number, CountLines(*text), static_cast<std::int64_t>(text->size())});
        }
        // A directory listing has no set order, while posting and dropping both take the front of
        // the list as the oldest.
        std::sort(found.begin(), found.end(),
                  [](const Batch& a, const Batch& b) { return a.number < b.number; });
        // Keeps a new batch from being renamed over an existing one: if queue-id says 5 but batch
        // 7 is on disk, the next number is 8.
        if (!found.empty())
            nextNumber = std::max(nextNumber, found.back().number + 1);
        // No lock is needed yet, since no job can be running before the first Update.
        sealed.assign(found.begin(), found.end());

        if (auto open = ReadWholeFile(OpenPath()); open && !open->empty()) {
            // A run killed in the middle of a line leaves its start; the line was never
            // reported as delivered.
            const std::size_t whole = open->rfind('\n') + 1;  // 0 when no line ended
            if (whole < open->size()) {
                fs::resize_file(OpenPath(), whole, ec);
                log::Warning("Analytics: dropped the unfinished last line of {}",
                             OpenPath().string());
            }
            // Counted from the text read before the cut, which gives the same number because the
            // torn end holds no line feed.
            openLines = CountLines(*open);
            openBytes = static_cast<std::int64_t>(whole);
            // The real age of the lines is not stored, so if the seal below fails, the send
            // interval counts from now.
            openSince = Clock::now();
            if (openLines > 0)
                Seal();
        }
        DropBeyondCap();
        // Recounts from scratch after the drops above, because queuedLines was still 0 when
        // DropBeyondCap subtracted from it.
        CountQueued();
    }

    // Main thread: appends one line to the open batch.
    void Append(const std::string& line) {
        if (openFd < 0) {
            std::error_code ec;
            fs::create_directories(settings.queueDir, ec);
            openFd = open(OpenPath().c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        }
        const bool written = openFd >= 0 && WriteAll(openFd, line);
        if (!written) {
            // Saved first, because ftruncate and close may overwrite errno before the warning
            // prints it.
            const int error = errno;
            // A line cut short would run into the next one: back to the last whole line.
            if (openFd >= 0 && ftruncate(openFd, openBytes) != 0) {
                close(openFd);
                openFd = -1;
            }
            // One warning for each run of failures: the flag is cleared by the next line that is
            // written, so a full disk does not log every event.
            if (!writeWarned) {
                log::Warning(
                    "Analytics: cannot write the queue {} ({}); events are lost until it can",
                    OpenPath().string(), std::strerror(error));
            }
            writeWarned = true;
            droppedLines.fetch_add(1);
            return;
        }
        writeWarned = false;
        // The first line of a batch sets its age, which Update compares with the send interval.
        if (openLines == 0)
            openSince = Clock::now();
        ++openLines;
        openBytes += static_cast<std::int64_t>(line.size());
        queuedLines.fetch_add(1);
        if (openLines >= static_cast<std::size_t>(settings.batchSize))
            Seal();
    }

    // Main thread: the open batch becomes a sealed one under the next number. The number is
    // on disk before any batch carries it, so no later batch can reuse it.
    void Seal() {
        if (openLines == 0)
            return;
        const std::uint64_t number = nextNumber;
        // The file names the number after this one. If the game dies before the rename, number 7
        // is simply skipped: the lines are still in the open file and the next run seals them as
        // 8.
        if (!ReplaceFile(settings.queueDir / kIdFile,
                         queueId + " " + std::to_string(number + 1) + "\n")) {
            return;  // tried again at the next update; the lines stay in the open batch
        }
        nextNumber = number + 1;
        if (openFd >= 0)
            close(openFd);
        openFd = -1;
        std::error_code ec;
        fs::rename(OpenPath(), BatchPath(number), ec);
        // The counts are kept, so the lines still belong to the open batch; the next Append
        // reopens the file and a later seal takes a new number.
        if (ec)
            return;
        {
            // The lock must end with this block, since DropBeyondCap below takes the same
            // non-recursive mutex.
            std::lock_guard lock(mutex);
            sealed.push_back({number, openLines, openBytes});
        }
        openLines = 0;
        openBytes = 0;
        sealWanted = false;
        DropBeyondCap();
    }

    // Main thread: past the cap, the oldest batches not being posted are dropped.
    void DropBeyondCap() {
        std::size_t dropped = 0;
        {
            std::lock_guard lock(mutex);
            // The open batch counts towards the total but is never dropped itself. With a cap of
            // 100, 10 open bytes and sealed batches of 50, 40 and 30, the total is 130: the 50
            // goes, or the 40 if the 50 is being posted.
            std::int64_t total = openBytes;
            for (const Batch& b : sealed) total += b.bytes;
            auto it = sealed.begin();
            if (posting && it != sealed.end())
                ++it;  // the batch on its way stays
            while (total > settings.maxQueueBytes && it != sealed.end()) {
                std::error_code ec;
                fs::remove(BatchPath(it->number), ec);
                total -= it->bytes;
                dropped += it->lines;
                it = sealed.erase(it);
            }
        }
        if (dropped > 0) {
            droppedLines.fetch_add(dropped);
            // Taking the smaller value keeps the unsigned counter from wrapping below zero.
            queuedLines.fetch_sub(std::min(dropped, queuedLines.load()));
            log::Warning(
                "Analytics: the queue is over its cap of {} bytes on disk; dropped the {} "
                "oldest events",
                settings.maxQueueBytes, dropped);
        }
    }

    // Main thread: seals what is due and starts a post when one may go.
    void Update(const std::shared_ptr<State>& self) {
        const Clock::time_point now = Clock::now();
        if (openLines == 0)
            sealWanted = false;  // a flush with nothing open asks for nothing later
        // Runs before the lock below is taken, because Seal locks the mutex itself.
        if (openLines > 0 &&
            (sealWanted || now - openSince >= Seconds(settings.sendIntervalSeconds)))
            Seal();
        std::lock_guard lock(mutex);
        if (posting || stopping || sealed.empty() || now < retryAt)
            return;
        // Set under the lock before the job is queued, so the next Update already sees it. The job
        // holds a shared pointer to the state, which stays alive even if the back end is destroyed
        // first.
        posting = true;
        ThreadPool::Instance().Queue([self] { self->PostQueued(); });
    }

    // On the pool: posts the sealed batches oldest first until they are gone, one fails, or
    // the back end stops.
    void PostQueued() {
        while (true) {
            Batch batch;
            {
                std::lock_guard lock(mutex);
                if (stopping || sealed.empty()) {
                    posting = false;
                    idle.notify_all();
                    return;
                }
                // A copy, because the lock is released during the slow read and post while the
                // main thread may add or drop batches behind this one.
                batch = sealed.front();
            }
            const fs::path path = BatchPath(batch.number);
            std::optional<std::string> body = ReadWholeFile(path);
            const Result<> posted =
                body ? Post(*body, BatchId(batch.number)) : Fail("the batch file cannot be read");
            const bool ok = posted.ok();
            std::unique_lock lock(mutex);
            // A batch whose file cannot be read is given up like a finished one, but counted as
            // dropped; otherwise it would hold up every batch behind it.
            if (ok || !body) {
                std::error_code ec;
                fs::remove(path, ec);
                if (!sealed.empty() && sealed.front().number == batch.number)
                    sealed.pop_front();
                queuedLines.fetch_sub(std::min(batch.lines, queuedLines.load()));
                if (!ok) {
                    droppedLines.fetch_add(batch.lines);
                    continue;
                }
                sentLines.fetch_add(batch.lines);
                // Read before the pause is reset, so the recovery is logged only for the first
                // success after a failure.
                const bool wasDown = retryPause > 0.0;
                retryPause = 0.0;
                retryAt = {};
                lock.unlock();
                if (wasDown)
                    log::Info("Analytics: collector {} reachable again", logUrl);
                continue;
            }
            // The batch file and its list entry stay, and no failure is counted; the next run
            // sends it again under the same id.
            if (stopping) {
                posting = false;  // abandoned for shutdown: not the collector's fault
                idle.notify_all();
                return;
            }
            failedPosts.fetch_add(1);
            // With the default settings the pauses run 2, 4, 8 and so on up to 256 s, then stay at
            // 300 s.
            retryPause = retryPause <= 0.0 ? settings.retryMinSeconds
                                           : std::min(retryPause * 2.0, settings.retryMaxSeconds);
            retryAt = Clock::now() + Seconds(retryPause);
            // Copied because once posting is false and the lock is gone, a new job may change
            // retryPause before the warning is logged.
            const double pause = retryPause;
            posting = false;
            idle.notify_all();
            lock.unlock();
            log::Warning("Analytics: collector {} did not take {} events ({}); retry in {:.3g} s",
                         logUrl, batch.lines, posted.error(), pause);
            return;
        }
    }

    // Sends one batch and waits for the answer, blocking its pool thread for up to the timeout. It
    // runs without the lock, so Deliver and Update go on meanwhile.
    Result<> Post(const std::string& body, const std::string& batchId) {
        if (!curl)
            curl = curl_easy_init();
        if (!curl)
            return Fail("no HTTP client");
        // Clears the options of the last post but keeps the handle's open connections, so batches
        // in a row can share one.
        curl_easy_reset(curl);
        curl_slist* headers = nullptr;
        headers = curl_slist_append(headers, "Content-Type: application/x-ndjson");
        headers = curl_slist_append(headers, "Expect:");  // no 100-continue round trip
        const std::string idHeader = "X-Batch-Id: " + batchId;
        headers = curl_slist_append(headers, idHeader.c_str());
        std::string auth;
        if (!settings.apiKey.empty()) {
            auth = "Authorization: Bearer " + settings.apiKey;
            headers = curl_slist_append(headers, auth.c_str());
        }
        curl_easy_setopt(curl, CURLOPT_URL, settings.collectorUrl.c_str());
        curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
        // libcurl does not copy the header list, so it is freed only after the transfer.
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        // The body is not copied either and must stay alive until curl_easy_perform returns. Its
        // size is given separately, so libcurl does not look for a terminator.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);  // signals are not ours to take
        auto timeoutMs = static_cast<long>(settings.timeoutSeconds * 1000.0);
        curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, timeoutMs);
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, timeoutMs);
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &DiscardBody);
        // Shutting down abandons a post under way instead of waiting out its timeout.
        curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(curl, CURLOPT_XFERINFODATA, this);
        // A nonzero return makes libcurl end the transfer with an error. The unary plus turns the
        // lambda into a plain function pointer, which the variadic curl_easy_setopt needs.
        curl_easy_setopt(
            curl, CURLOPT_XFERINFOFUNCTION,
            +[](void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t) -> int {
                return static_cast<State*>(self)->abandon.load() ? 1 : 0;
            });
        CURLcode code = curl_easy_perform(curl);
        long status = 0;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        curl_slist_free_all(headers);
        // The header copy held the key; clear it rather than leave it in freed memory.
        std::fill(auth.begin(), auth.end(), '\0');
        if (code != CURLE_OK)
            return Fail(curl_easy_strerror(code));
        // Redirects are not followed by default, so a 3xx answer counts as a failure too and the
        // batch is kept for another try.
        if (status < 200 || status > 299)
            return Fail("HTTP " + std::to_string(status));
        return Ok();
    }
};

// ---------------------------------------------------------------------------------------
// Back end

Result<std::shared_ptr<HttpBackend>> HttpBackend::Create(HttpBackendSettings settings) {
    SD_ASSERT_MAIN_THREAD();
    if (Result<> valid = settings.Validate(); !valid) {
        log::Error("Analytics: collector settings rejected: {}", valid.error());
        return Fail(valid.error());
    }
    InitCurlOnce();
    auto state = std::make_shared<State>(std::move(settings));
    state->LoadQueue();
    // The constructor is private, which rules out make_shared here.
    std::shared_ptr<HttpBackend> backend(new HttpBackend(state));
    backend->Update();  // what an earlier run left goes out first
    return backend;
}

HttpBackend::HttpBackend(std::shared_ptr<State> state) : state_(std::move(state)) {}

HttpBackend::~HttpBackend() {
    std::unique_lock lock(state_->mutex);
    // Set under the lock together with abandon, so a post cut short by the callback finds stopping
    // true when it takes the mutex, and does not count itself as failed.
    state_->stopping = true;
    state_->abandon.store(true);
    // The post gives up within curl's next progress call; the bound only guards against a
    // pool that never runs it (a test's manual pool), and the post keeps the state alive.
    state_->idle.wait_for(lock, Seconds(state_->settings.timeoutSeconds + 1.0),
                          [&] { return !state_->posting; });
}

void HttpBackend::Deliver(const AnalyticsEvent& event) {
    SD_ASSERT_MAIN_THREAD();
    std::string line = event.ToJsonLine();
    line.push_back('\n');
    // Append seals the batch itself when this line fills it, so the Update that follows can post
    // it at once.
    state_->Append(line);
    state_->Update(state_);
}

void HttpBackend::Flush() {
    SD_ASSERT_MAIN_THREAD();
    // Only a request: Update does the sealing, and drops the request when no line is open.
    state_->sealWanted = true;
    state_->Update(state_);
}

void HttpBackend::Update() {
    SD_ASSERT_MAIN_THREAD();
    state_->Update(state_);
}

HttpBackend::Status HttpBackend::GetStatus() const {
    // Each counter is read on its own, so lines moving from queued to sent at that moment may show
    // in both or in neither.
    return Status{.queuedLines = state_->queuedLines.load(),
                  .sentLines = state_->sentLines.load(),
                  .failedPosts = state_->failedPosts.load(),
                  .droppedLines = state_->droppedLines.load()};
}

}  // namespace sd
