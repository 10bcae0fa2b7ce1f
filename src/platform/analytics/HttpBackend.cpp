/*
 * Turns analytics events into JSON lines and posts them to a collector from a single background
 * thread. Deliver puts a line in a small mutex-guarded inbox and wakes the sender; Run swaps the
 * inbox out, writes the lines to the queue file, then to the in-memory queue, and posts from its
 * front. Lines leave queue and file only after a 2xx answer; a failure starts a growing pause
 * instead. Settings are checked before the thread starts and stay constant after that. The queue,
 * retry state and curl handle belong to the sender thread, so they need no lock.
 */
#include "platform/analytics/HttpBackend.h"

#include "platform/core/Log.h"

#include <curl/curl.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <fstream>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

namespace sd {
namespace {

using Clock = std::chrono::steady_clock;

// Lines the main thread may hand over before the sender takes them; far beyond what a
// level reports.
constexpr std::size_t kMaxInbox = 4096;

// The collector as it may appear in the log: scheme, host and path, never a user name,
// password or query string that might carry a key.
std::string UrlForLog(const std::string& url) {
    std::size_t schemeEnd = url.find("://");
    std::size_t hostStart = schemeEnd == std::string::npos ? 0 : schemeEnd + 3;
    std::size_t pathStart = url.find('/', hostStart);
    std::string host = url.substr(
        hostStart, pathStart == std::string::npos ? std::string::npos : pathStart - hostStart);
    // The last '@' ends the user info, so a password that itself contains one is still cut off
    // whole.
    if (std::size_t at = host.rfind('@'); at != std::string::npos)
        host = host.substr(at + 1);
    // With no '?' or '#' the search yields npos, and npos minus pathStart still exceeds what is
    // left, so substr runs to the end.
    std::string path = pathStart == std::string::npos
                           ? ""
                           : url.substr(pathStart, url.find_first_of("?#", pathStart) - pathStart);
    return url.substr(0, hostStart) + host + path;
}

// Validate keeps values below 1e9 s. With nanosecond ticks that is 1e18, within the 9.2e18 a
// 64-bit count can hold.
Clock::duration Seconds(double s) {
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(s));
}

// Create calls this before it starts a sender thread, so curl's process-wide setup is finished by
// the time Run asks for a handle, however many back ends are created.
void InitCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Claims the whole chunk as handled: a smaller count would make curl fail the transfer, and with
// no callback at all curl would print the answer to stdout.
std::size_t DiscardBody(char*, std::size_t size, std::size_t count, void*) {
    return size * count;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Settings

std::optional<HttpBackendSettings> HttpBackendSettings::FromJson(
    const nlohmann::json& object, const std::filesystem::path& dataDir, std::string* error) {
    auto fail = [&](std::string why) -> std::optional<HttpBackendSettings> {
        if (error)
            *error = std::move(why);
        return std::nullopt;
    };
    if (!object.is_object())
        return fail("analytics collector settings are not an object");
    HttpBackendSettings s;
    s.queuePath = dataDir / "analytics-queue.jsonl";
    // The three readers share one rule: an absent key leaves the default in place, a key of the
    // wrong type fails. Only here can a key be required, and then absence fails too.
    auto text = [&](const char* key, std::string& out, bool required) {
        auto it = object.find(key);
        if (it == object.end())
            return !required;
        if (!it->is_string())
            return false;
        out = it->get<std::string>();
        return true;
    };
    auto whole = [&](const char* key, int& out) {
        auto it = object.find(key);
        if (it == object.end())
            return true;
        if (!it->is_number_integer())
            return false;
        out = it->get<int>();
        return true;
    };
    // Accepts whole numbers as well, so 30 and 30.5 both work.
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
    if (!whole("max_queued_lines", s.maxQueuedLines))
        return fail("\"max_queued_lines\" is not a whole number");
    if (!real("send_interval_seconds", s.sendIntervalSeconds))
        return fail("\"send_interval_seconds\" is not a number");
    if (!real("timeout_seconds", s.timeoutSeconds))
        return fail("\"timeout_seconds\" is not a number");
    if (!real("retry_min_seconds", s.retryMinSeconds))
        return fail("\"retry_min_seconds\" is not a number");
    if (!real("retry_max_seconds", s.retryMaxSeconds))
        return fail("\"retry_max_seconds\" is not a number");
    // Types are settled by now; Validate judges the values, defaults included, so a file that sets
    // only retry_min_seconds to 400 fails against the default maximum of 300.
    std::string why;
    if (!s.Validate(&why))
        return fail(why);
    return s;
}

bool HttpBackendSettings::Validate(std::string* error) const {
    auto fail = [&](const char* why) {
        if (error)
            *error = why;
        return false;
    };
    if (collectorUrl.rfind("http://", 0) != 0 && collectorUrl.rfind("https://", 0) != 0) {
        return fail("collector URL must start with http:// or https://");
    }
    if (queuePath.empty())
        return fail("no queue file given");
    if (batchSize < 1)
        return fail("batch size must be at least 1");
    if (maxQueuedLines < 1)
        return fail("queue bound must be at least 1");
    // Both comparisons are false for NaN, so it is rejected along with zero, negatives and
    // anything from 1e9 up.
    auto positive = [](double v) { return v > 0.0 && v < 1e9; };
    if (!positive(timeoutSeconds) || !positive(retryMinSeconds) || !positive(retryMaxSeconds) ||
        !positive(sendIntervalSeconds) || retryMaxSeconds < retryMinSeconds) {
        return fail("timeouts, intervals and retry pauses must be positive, min <= max");
    }
    return true;
}

// ---------------------------------------------------------------------------------------
// Sender thread

struct HttpBackend::Sender {
    // Fixed before the thread starts, so it is read without the lock.
    const HttpBackendSettings settings;
    // Must stay below `settings`: members are initialised in declaration order and this one is
    // computed from the collector URL there.
    const std::string logUrl;

    // Shared with the main thread, under `mutex`. The main thread holds it only to push a
    // line or raise a flag.
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::string> inbox;
    bool flushRequested = false;
    // Atomic because the post loop and curl's progress callback read it without the mutex. The
    // destructor still sets it under the mutex, for the sake of `wake`.
    std::atomic<bool> stopping{false};

    // Counters any thread may read.
    std::atomic<std::size_t> queuedLines{0};
    std::atomic<std::uint64_t> sentLines{0};
    std::atomic<std::uint64_t> failedPosts{0};
    std::atomic<std::uint64_t> droppedLines{0};

    // Sender thread only.
    std::deque<std::string> queue;  // mirrors the queue file, oldest first
    bool flushPending = false;      // keep posting until the queue is empty
    // Start of the send interval: set when lines enter an empty queue and again after each
    // accepted post, so lines left behind by a post wait a full interval from then.
    Clock::time_point oldestSince{};
    // Meaningful only while retryPause is above zero.
    Clock::time_point retryAt{};
    // Current pause in seconds; zero means the last post did not fail, and doubles as the "not
    // retrying" flag.
    double retryPause = 0.0;
    bool queueFileWarned = false;
    CURL* curl = nullptr;

    std::thread thread;

    explicit Sender(HttpBackendSettings s)
        : settings(std::move(s)), logUrl(UrlForLog(settings.collectorUrl)) {}

    // Each round sleeps until there is work, takes it under the lock, then does disk and network
    // work with the lock released.
    void Run() {
        curl = curl_easy_init();
        LoadQueueFile();
        if (!queue.empty())
            flushPending = true;  // what an earlier run left goes out first
        while (true) {
            std::deque<std::string> arrived;
            bool flush = false;
            {
                std::unique_lock lock(mutex);
                // Tested under the lock before sleeping and after each wake-up, so a notify sent
                // while the sender was busy posting is not missed and a spurious one does no harm.
                auto ready = [&] { return stopping.load() || !inbox.empty() || flushRequested; };
                if (std::optional<Clock::time_point> due = NextPostDue()) {
                    wake.wait_until(lock, *due, ready);
                } else {
                    wake.wait(lock, ready);
                }
                // The swap is constant time however many lines wait, which keeps Deliver's wait
                // for the lock short. Lines and flag are taken together, so a Flush called after a
                // Deliver covers that line.
                arrived.swap(inbox);
                flush = std::exchange(flushRequested, false);
            }
            // Comes before the stop check so that lines handed over just before shutdown still
            // reach the queue file.
            if (!arrived.empty())
                Enqueue(std::move(arrived));
            if (stopping.load())
                break;  // unsent lines are on disk already
            // A flush of an empty queue is forgotten; a flag left standing would send the next
            // line at once instead of letting a batch gather.
            if (flush && !queue.empty())
                flushPending = true;
            PostWhatIsDue();
        }
        if (curl)
            curl_easy_cleanup(curl);
    }

    // When the next post should happen, if anything waits.
    std::optional<Clock::time_point> NextPostDue() const {
        if (queue.empty())
            return std::nullopt;
        // Checked first, so neither a flush nor a full batch can cut a retry pause short.
        if (retryPause > 0.0)
            return retryAt;
        if (flushPending || queue.size() >= static_cast<std::size_t>(settings.batchSize)) {
            return Clock::now();
        }
        return oldestSince + Seconds(settings.sendIntervalSeconds);
    }

    // Posts batch after batch until nothing is due. With 120 lines and a batch size of 50, two
    // posts go out and the last 20 wait for the interval, unless a flush is pending, which sends
    // them too.
    void PostWhatIsDue() {
        while (!queue.empty() && !stopping.load()) {
            Clock::time_point now = Clock::now();
            if (retryPause > 0.0 && now < retryAt)
                return;
            bool due = flushPending ||
                       queue.size() >= static_cast<std::size_t>(settings.batchSize) ||
                       now >= oldestSince + Seconds(settings.sendIntervalSeconds);
            if (!due)
                return;
            std::size_t count =
                std::min(queue.size(), static_cast<std::size_t>(settings.batchSize));
            std::string body;
            for (std::size_t i = 0; i < count; ++i) body.append(queue[i]).push_back('\n');
            std::string why;
            if (!Post(body, &why)) {
                if (stopping.load())
                    return;  // abandoned for shutdown: not the collector's fault
                failedPosts.fetch_add(1);
                // With the defaults the pauses run 2, 4, 8 and so on to 256 s, then stay at 300
                // because 512 is capped.
                retryPause = retryPause <= 0.0
                                 ? settings.retryMinSeconds
                                 : std::min(retryPause * 2.0, settings.retryMaxSeconds);
                // Counted from the end of the post, not from `now`, since a timed-out post may
                // already have used up several seconds.
                retryAt = Clock::now() + Seconds(retryPause);
                log::Warning(
                    "Analytics: collector {} did not take {} events ({}); {} wait, retry in {:.3g} "
                    "s",
                    logUrl, count, why, queue.size(), retryPause);
                return;
            }
            if (retryPause > 0.0)
                log::Info("Analytics: collector {} reachable again", logUrl);
            retryPause = 0.0;
            // The first `count` lines are still the ones just posted: only this thread touches the
            // queue, and new lines wait in the inbox meanwhile.
            queue.erase(queue.begin(), queue.begin() + static_cast<std::ptrdiff_t>(count));
            sentLines.fetch_add(count);
            oldestSince = Clock::now();
            // A crash after the collector's answer but before this rewrite leaves the batch in the
            // file, and the next run sends it again.
            RewriteQueueFile();
            queuedLines.store(queue.size() + InboxSize());
            if (queue.empty())
                flushPending = false;
        }
    }

    // True only for a 2xx answer; otherwise `why` holds the reason and the caller keeps the lines.
    bool Post(const std::string& body, std::string* why) {
        if (!curl) {
            *why = "no HTTP client";
            return false;
        }
        // Clears the options of the previous post but keeps the open connection, so the next batch
        // can reuse it.
        curl_easy_reset(curl);
        curl_slist* headers = nullptr;
        headers = curl_slist_append(headers, "Content-Type: application/x-ndjson");
        headers = curl_slist_append(headers, "Expect:");  // no 100-continue round trip
        std::string auth;
        if (!settings.apiKey.empty()) {
            auth = "Authorization: Bearer " + settings.apiKey;
            headers = curl_slist_append(headers, auth.c_str());
        }
        curl_easy_setopt(curl, CURLOPT_URL, settings.collectorUrl.c_str());
        curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        // curl keeps only the pointer, so `body` must outlive the transfer; the caller's string
        // does.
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
        // The unary plus turns the lambda into a plain function pointer, which a variadic call
        // needs. Returning 1 makes curl_easy_perform fail, and PostWhatIsDue then sees `stopping`
        // and does not count a failed post.
        curl_easy_setopt(
            curl, CURLOPT_XFERINFOFUNCTION,
            +[](void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t) -> int {
                return static_cast<Sender*>(self)->stopping.load() ? 1 : 0;
            });
        CURLcode code = curl_easy_perform(curl);
        long status = 0;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        // Only now, because curl uses the list during the transfer without copying it.
        curl_slist_free_all(headers);
        // The header copy held the key; clear it rather than leave it in freed memory.
        std::fill(auth.begin(), auth.end(), '\0');
        if (code != CURLE_OK) {
            *why = curl_easy_strerror(code);
            return false;
        }
        // Redirects are not followed by default, so a 3xx answer counts as a failure too and the
        // lines stay queued.
        if (status < 200 || status > 299) {
            *why = "HTTP " + std::to_string(status);
            return false;
        }
        return true;
    }

    void Enqueue(std::deque<std::string> lines) {
        if (queue.empty())
            oldestSince = Clock::now();
        // Has to precede the loop below, which moves the strings out of `lines`.
        bool appended = AppendToQueueFile(lines);
        for (std::string& line : lines) queue.push_back(std::move(line));
        // DropBeyondBound stands first so that the bound is enforced even when the append failed.
        // Either case leaves the file out of step with the queue, and a full rewrite brings them
        // together again.
        if (DropBeyondBound() || !appended)
            RewriteQueueFile();
        queuedLines.store(queue.size() + InboxSize());
    }

    // Takes the mutex itself, so it must not be called with the mutex held.
    std::size_t InboxSize() {
        std::lock_guard lock(mutex);
        return inbox.size();
    }

    // Trims from the front: 10003 lines with a bound of 10000 lose the 3 oldest. True tells the
    // caller that the file still holds the dropped lines and needs a rewrite.
    bool DropBeyondBound() {
        auto bound = static_cast<std::size_t>(settings.maxQueuedLines);
        if (queue.size() <= bound)
            return false;
        std::size_t drop = queue.size() - bound;
        queue.erase(queue.begin(), queue.begin() + static_cast<std::ptrdiff_t>(drop));
        droppedLines.fetch_add(drop);
        log::Warning("Analytics: queue is full ({} events); dropped the {} oldest", bound, drop);
        return true;
    }

    void LoadQueueFile() {
        std::ifstream in(settings.queuePath);
        if (!in)
            return;  // no queue yet: nothing left over
        std::string line;
        while (std::getline(in, line)) {
            if (!line.empty())
                queue.push_back(std::move(line));
        }
        if (!queue.empty())
            oldestSince = Clock::now();
        if (DropBeyondBound())
            RewriteQueueFile();
        queuedLines.store(queue.size());
    }

    bool AppendToQueueFile(const std::deque<std::string>& lines) {
        std::error_code ec;
        if (settings.queuePath.has_parent_path()) {
            // The error is ignored here because a missing folder makes the open below fail, which
            // is reported.
            std::filesystem::create_directories(settings.queuePath.parent_path(), ec);
        }
        std::ofstream out(settings.queuePath, std::ios::app | std::ios::binary);
        for (const std::string& line : lines) out << line << '\n';
        // Pushes buffered bytes out first, so a full disk shows in the stream state tested next.
        out.flush();
        return QueueFileResult(static_cast<bool>(out));
    }

    // Replaces the file by the queue as it is now; written aside and renamed over, so a
    // crash leaves either the old queue or the new one, never half of one.
    void RewriteQueueFile() {
        // In the same folder as the queue file, hence on the same file system, which the rename
        // needs to replace it in one step.
        std::filesystem::path aside = settings.queuePath;
        aside += ".tmp";
        bool ok;
        {
            std::ofstream out(aside, std::ios::trunc | std::ios::binary);
            for (const std::string& line : queue) out << line << '\n';
            out.flush();
            ok = static_cast<bool>(out);
        }
        std::error_code ec;
        // Skipped after a failed write, so the previous queue file survives untouched.
        if (ok)
            std::filesystem::rename(aside, settings.queuePath, ec);
        QueueFileResult(ok && !ec);
    }

    // Warns once per run of failures; the next success arms the warning again.
    bool QueueFileResult(bool ok) {
        if (!ok && !queueFileWarned) {
            // The lines are still held in memory and posted; only a restart would lose them.
            log::Warning("Analytics: cannot write queue file {}", settings.queuePath.string());
        }
        queueFileWarned = !ok;
        return ok;
    }
};

// ---------------------------------------------------------------------------------------
// Back end

std::shared_ptr<HttpBackend> HttpBackend::Create(HttpBackendSettings settings, std::string* error) {
    std::string why;
    if (!settings.Validate(&why)) {
        log::Error("Analytics: collector settings rejected: {}", why);
        if (error)
            *error = why;
        return nullptr;
    }
    InitCurlOnce();
    auto sender = std::make_unique<Sender>(std::move(settings));
    // Stays valid while the unique_ptr is moved into the back end, since the Sender itself does
    // not move; the destructor joins the thread before freeing it.
    Sender* raw = sender.get();
    raw->thread = std::thread([raw] { raw->Run(); });
    return std::shared_ptr<HttpBackend>(new HttpBackend(std::move(sender)));
}

HttpBackend::HttpBackend(std::unique_ptr<Sender> sender) : sender_(std::move(sender)) {}

HttpBackend::~HttpBackend() {
    {
        std::lock_guard lock(sender_->mutex);
        // Set under the lock so it cannot fall between the sender's check and its sleep, where the
        // notify would be lost and the join would hang.
        sender_->stopping.store(true);
    }
    sender_->wake.notify_all();
    if (sender_->thread.joinable())
        sender_->thread.join();
}

void HttpBackend::Deliver(const AnalyticsEvent& event) {
    std::string line = event.ToJsonLine();  // built before the lock is taken
    bool dropped = false;
    {
        std::lock_guard lock(sender_->mutex);
        // The sender empties the inbox between posts; it only fills up when the sender is
        // stuck in one (a slow disk), and then memory is bounded too.
        if (sender_->inbox.size() >= kMaxInbox) {
            // One line out and one in leaves the count as it was, so queuedLines grows only in the
            // other branch.
            sender_->inbox.pop_front();
            dropped = true;
        } else {
            sender_->queuedLines.fetch_add(1);
        }
        sender_->inbox.push_back(std::move(line));
    }
    sender_->wake.notify_one();
    if (dropped) {
        sender_->droppedLines.fetch_add(1);
        log::Warning("Analytics: sender is behind; dropped the oldest waiting event");
    }
}

void HttpBackend::Flush() {
    {
        std::lock_guard lock(sender_->mutex);
        // Several calls before the sender wakes merge into one request.
        sender_->flushRequested = true;
    }
    sender_->wake.notify_one();
}

HttpBackend::Status HttpBackend::GetStatus() const {
    // Each counter is loaded on its own, so the four may come from slightly different moments.
    return Status{.queuedLines = sender_->queuedLines.load(),
                  .sentLines = sender_->sentLines.load(),
                  .failedPosts = sender_->failedPosts.load(),
                  .droppedLines = sender_->droppedLines.load()};
}

}  // namespace sd
