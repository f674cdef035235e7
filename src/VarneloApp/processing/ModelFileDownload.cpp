/*
 * Downloads one model file over https into a partial file, resuming from that file's current size
 * with a Range request. Redirects are followed by hand so each hop is checked before it is
 * requested. `run` builds a `Transfer` that holds the offset, the open file and the first failure,
 * and it wires the header and data callbacks of one request handle to it. It then performs one
 * request per address, taking the next address from the `Transfer`. Header parsing decides, answer
 * by answer, whether a body is the model: only a 200 or a matching 206 opens the file, and every
 * other body is skipped or ends the transfer. Afterwards the file is synced and closed. Then
 * cancellation, the stored failure or a short file is thrown, in that order.
 */
#include "VarneloApp/processing/ModelFileDownload.hpp"

#include "VarneloApp/processing/ModelInstallError.hpp"
#include "VarneloApp/processing/ModelInstallation.hpp"
#include "VarneloApp/processing/NetworkError.hpp"
#include "VarneloApp/processing/ProgressThrottle.hpp"
#include "VarneloApp/processing/WebAddress.hpp"
#include "VarneloApp/support/CancellationError.hpp"

#include <curl/curl.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace varnelo {
namespace {

// More redirects than this end the transfer; the hub uses one or two.
constexpr int maximumRedirects = 10;
// Longest single wait in `perform`; a cancellation wakes it earlier, so this only bounds how long
// the loop sleeps between checks.
constexpr long pollMilliseconds = 1000;

void initialiseTransferLibrary() {
    // The static runs the global set-up once per process. A failed result is kept and thrown again
    // on every later call.
    static const CURLcode initialised = curl_global_init(CURL_GLOBAL_DEFAULT);
    if (initialised != CURLE_OK) throw NetworkError::fromTransferCode(initialised);
}

struct EasyFree {
    void operator()(CURL* handle) const noexcept { curl_easy_cleanup(handle); }
};
struct ListFree {
    void operator()(curl_slist* list) const noexcept { curl_slist_free_all(list); }
};
using EasyHandle = std::unique_ptr<CURL, EasyFree>;
using HeaderList = std::unique_ptr<curl_slist, ListFree>;

bool isRedirect(long status) {
    // Other statuses such as 300 or 304 go to `acceptAnswer` and fail as unavailable.
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

std::string lowerCased(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

std::optional<std::int64_t> wholeNumber(std::string_view text) {
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Accepts only plain digits filling the whole text: "600" gives 600, while "600 ", "+6" and
    // "-1" give none.
    if (error != std::errc() || end != text.data() + text.size() || value < 0) return std::nullopt;
    return value;
}

// The status line and headers of one answer; a redirect chain brings several.
struct Answer {
    long status = 0;
    // Keys are lower-cased header names; a repeated header keeps only its last value.
    std::map<std::string, std::string> headers;

    std::optional<std::string> header(const std::string& name) const {
        const auto found = headers.find(name);
        return found == headers.end() ? std::nullopt : std::optional<std::string>(found->second);
    }

    // The announced body length; none when the answer does not announce one.
    std::optional<std::int64_t> announcedLength() const {
        // With a transfer encoding the content-length does not describe the body, so no length is
        // checked.
        if (header("transfer-encoding")) return std::nullopt;
        const auto length = header("content-length");
        return length ? wholeNumber(*length) : std::nullopt;
    }
};

// The state of one transfer, shared by the transfer library's callbacks, which all run on the
// calling thread.
class Transfer {
public:
    Transfer(const InstallableModel& model, const std::filesystem::path& file, const ModelFileDownload::ByteHandler& progress,
             FileSystem& files, const CancellationToken& cancellation)
        : model_(model), file_(file), progress_(progress), files_(files), cancellation_(cancellation),
          offset_(ModelInstallation::size(file)) {}

    std::int64_t offset() const { return offset_; }
    const std::exception_ptr& failure() const { return failure_; }
    // Where the last answer redirects to, taken out.
    std::optional<WebAddress> takeRedirect() { return std::exchange(redirect_, std::nullopt); }
    void setAddress(WebAddress address) { address_ = std::move(address); }
    void setFailure(std::exception_ptr failure) { failure_ = std::move(failure); }

    // Syncs and closes the partial file; the first error becomes the failure unless one exists.
    void closeFile() {
        // Nothing to do when no answer was ever accepted.
        if (!handle_) return;
        try {
            files_.sync(handle_);
        } catch (...) {
            if (!failure_) failure_ = std::current_exception();
        }
        // The handle is closed even when the sync failed.
        handle_.close();
    }

    static std::size_t onHeader(char* buffer, std::size_t size, std::size_t count, void* transfer) {
        // Returning anything but the full count makes the transfer library abort; the reason is
        // kept in `failure_`.
        return static_cast<Transfer*>(transfer)->header(std::string_view(buffer, size * count)) ? size * count : 0;
    }

    static std::size_t onData(char* buffer, std::size_t size, std::size_t count, void* transfer) {
        const ByteView piece(reinterpret_cast<const std::uint8_t*>(buffer), size * count);
        return static_cast<Transfer*>(transfer)->data(piece) ? piece.size() : 0;
    }

private:
    bool header(std::string_view line) {
        // A status line begins a new answer, so each redirect hop and each 1xx answer starts with
        // empty headers and is not accepted. Example: "HTTP/2 206 Partial Content" yields the
        // three characters after the first space, 206. A line without a space yields 0, which
        // `acceptAnswer` refuses.
        if (line.starts_with("HTTP/")) {
            answer_ = Answer{};
            accepted_ = false;
            const auto space = line.find(' ');
            const auto status = space == std::string_view::npos ? std::nullopt : wholeNumber(line.substr(space + 1, 3));
            answer_.status = status ? static_cast<long>(*status) : 0;
            return true;
        }
        const std::string_view content = trimmed(line);
        if (content.empty()) return endOfHeaders();
        const auto colon = content.find(':');
        if (colon != std::string_view::npos) {
            // Lines without a colon are dropped.
            answer_.headers[lowerCased(trimmed(content.substr(0, colon)))] = std::string(trimmed(content.substr(colon + 1)));
        }
        return true;
    }

    // Every failure here ends the transfer at once, before a byte of the body is written.
    bool endOfHeaders() {
        // A 1xx answer is followed by another status line, so nothing is decided yet.
        if (answer_.status >= 100 && answer_.status < 200) return true;
        try {
            // A redirect without a location falls through to `acceptAnswer` and fails with its
            // status.
            if (isRedirect(answer_.status) && answer_.header("location")) {
                followLater(*answer_.header("location"));
                return true;
            }
            acceptAnswer();
            return true;
        } catch (...) {
            failure_ = std::current_exception();
            return false;
        }
    }

    // The redirect's body is skipped; the new request is made once this answer has ended. A
    // refused redirect ends the transfer with its own sentence at once, so the redirect's
    // status never stands in for it.
    void followLater(const std::string& location) {
        // Resolved against the address of the current request, so relative locations work. With no
        // address set, nothing resolves and the redirect is refused.
        std::optional<WebAddress> target = address_ ? address_->resolve(location) : std::nullopt;
        if (!target || target->scheme() != "https") {
            throw ModelInstallError("Der Download wurde auf eine unsichere Verbindung umgeleitet.");
        }
        redirect_ = std::move(target);
    }

    void acceptAnswer() {
        if (answer_.status == 0) throw ModelInstallError("Ungültige Downloadantwort.");
        if (answer_.status == 200) {
            // A full answer restarts the file from its first byte; `openFile` then truncates it.
            offset_ = 0;
        } else if (answer_.status == 206) {
            // Example: size 1000 and offset 400 require exactly "bytes 400-999/1000". A missing
            // header compares unequal and is refused.
            const std::string expected = "bytes " + std::to_string(offset_) + "-" + std::to_string(model_.size - 1) + "/" +
                                         std::to_string(model_.size);
            if (answer_.header("content-range") != expected) {
                throw ModelInstallError("Der Download konnte nicht sicher fortgesetzt werden. Bitte erneut versuchen.");
            }
        } else {
            throw ModelInstallError("Download nicht verfügbar (HTTP " + std::to_string(answer_.status) +
                                    "). Bitte später erneut versuchen.");
        }
        const auto length = answer_.announcedLength();
        // Example: with size 1000 and offset 400, an announced length must be 600.
        if (length && *length != model_.size - offset_) {
            throw ModelInstallError("Die Downloadgröße stimmt nicht mit dem Modellkatalog überein.");
        }
        openFile();
        // Reports the resumed position at once, so progress does not appear to start from zero.
        progress_(offset_);
        accepted_ = true;
    }

    void openFile() {
        // `symlink_status` does not follow links, so any existing entry, including a link, is
        // opened rather than created. A new file is created exclusively with owner-only
        // permissions.
        if (!std::filesystem::exists(std::filesystem::symlink_status(file_))) {
            try {
                handle_ = files_.open(file_, O_WRONLY | O_CREAT | O_EXCL, 0600);
            } catch (const std::system_error&) {
                throw ModelInstallError("Der Download kann nicht gespeichert werden.");
            }
        } else {
            handle_ = files_.open(file_, O_WRONLY | (offset_ == 0 ? O_TRUNC : 0), 0);
        }
        // The file is opened without append, so writing at the resume point needs this explicit
        // seek.
        if (::lseek(handle_.get(), static_cast<off_t>(offset_), SEEK_SET) < 0) {
            throw std::system_error(errno, std::generic_category(), "Positionieren fehlgeschlagen: " + file_.string());
        }
    }

    bool data(ByteView piece) {
        // Checked for every piece, so a cancellation or earlier failure stops the body at the next
        // callback.
        if (cancellation_.isCancelled() || failure_) return false;
        // The body of a redirect is not the model.
        if (!accepted_) return true;
        // More bytes than the catalog size are refused before they are written.
        if (offset_ + static_cast<std::int64_t>(piece.size()) > model_.size || !handle_) {
            failure_ = std::make_exception_ptr(ModelInstallError("Der Download enthält unerwartete Daten."));
            return false;
        }
        try {
            files_.write(handle_, piece);
        } catch (...) {
            failure_ = std::current_exception();
            return false;
        }
        offset_ += static_cast<std::int64_t>(piece.size());
        // The throttle is told whether this piece completed the file.
        if (throttle_.shouldReport(ProgressThrottle::Clock::now(), offset_ == model_.size)) progress_(offset_);
        return true;
    }

    // References to `run`'s object and locals; a `Transfer` must not outlive that call.
    const InstallableModel& model_;
    const std::filesystem::path& file_;
    const ModelFileDownload::ByteHandler& progress_;
    FileSystem& files_;
    const CancellationToken& cancellation_;
    std::int64_t offset_;
    std::exception_ptr failure_;
    std::optional<WebAddress> address_;
    std::optional<WebAddress> redirect_;
    Answer answer_;
    bool accepted_ = false;
    FileDescriptor handle_;
    ProgressThrottle throttle_;
};

// The connection must not leak into the worker processes the app starts meanwhile.
curl_socket_t openPrivateSocket(void*, curlsocktype, curl_sockaddr* address) {
    // `SOCK_CLOEXEC` closes the socket in any program started through exec.
    return ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
}

HeaderList requestHeaders(std::int64_t offset) {
    // Identity encoding keeps the body byte-for-byte equal to the file, so the announced length
    // can be checked against the catalog size.
    curl_slist* list = curl_slist_append(nullptr, "Accept-Encoding: identity");
    // Open-ended range from the resume point. A server answering 200 instead restarts the file
    // from zero.
    if (offset > 0) list = curl_slist_append(list, ("Range: bytes=" + std::to_string(offset) + "-").c_str());
    return HeaderList(list);
}

EasyHandle makeRequest(const ModelHubSettings& hub, curl_slist* headers, Transfer& transfer) {
    EasyHandle easy(curl_easy_init());
    if (!easy) throw NetworkError::fromTransferCode(CURLE_FAILED_INIT);
    CURL* handle = easy.get();
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_OPENSOCKETFUNCTION, &openPrivateSocket);
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    // Automatic redirects are off: `run` requests each target only after `followLater` has checked
    // it.
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
    if (hub.certificateAuthorities) {
        curl_easy_setopt(handle, CURLOPT_CAINFO, hub.certificateAuthorities->c_str());
        // Clearing the folder makes the given bundle the only source of trusted authorities.
        curl_easy_setopt(handle, CURLOPT_CAPATH, nullptr);
    }
    curl_easy_setopt(handle, CURLOPT_USERAGENT, "Tessivo");
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, static_cast<long>(hub.stallTimeout.count()));
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, 1L);
    // Fewer than one byte per second for the stall time aborts the request; the counts are passed
    // as seconds.
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, static_cast<long>(hub.stallTimeout.count()));
    curl_easy_setopt(handle, CURLOPT_TIMEOUT, static_cast<long>(hub.transferTimeout.count()));
    curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, &Transfer::onHeader);
    curl_easy_setopt(handle, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &Transfer::onData);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &transfer);
    return easy;
}

// Runs one request to its end or until `cancellation` asks to stop; a cancellation wakes the
// wait at once. Returns the transfer library's result, or no value when cancelled.
std::optional<CURLcode> perform(CURL* easy, const CancellationToken& cancellation) {
    // The cancellation handler may still be running on another thread when this returns, so
    // it keeps the multi handle alive itself.
    const std::shared_ptr<CURLM> multi(curl_multi_init(), curl_multi_cleanup);
    if (!multi) throw NetworkError::fromTransferCode(CURLE_FAILED_INIT);
    // The handler holds its own copy of `multi`, so a late wake-up still finds the handle alive.
    const CancellationRegistration wakeUp = cancellation.onCancel([multi] { curl_multi_wakeup(multi.get()); });
    curl_multi_add_handle(multi.get(), easy);
    std::optional<CURLcode> result;
    // `running` starts at 1 so the first pass always performs.
    for (int running = 1; !cancellation.isCancelled();) {
        if (curl_multi_perform(multi.get(), &running) != CURLM_OK) {
            result = CURLE_FAILED_INIT;
            break;
        }
        if (running == 0) {
            int queued = 0;
            const CURLMsg* message = curl_multi_info_read(multi.get(), &queued);
            // Only one request handle is added, so the first message is its result.
            result = message != nullptr && message->msg == CURLMSG_DONE ? message->data.result : CURLE_FAILED_INIT;
            break;
        }
        curl_multi_poll(multi.get(), nullptr, 0, pollMilliseconds, nullptr);
    }
    // Removed before returning, so the same request handle can be reused for the next address.
    curl_multi_remove_handle(multi.get(), easy);
    // A cancellation that arrives after completion still reports as cancelled.
    return cancellation.isCancelled() ? std::nullopt : result;
}

}  // namespace

ModelFileDownload::ModelFileDownload(InstallableModel model, std::filesystem::path partialFile, ModelHubSettings hub,
                                     ByteHandler progress, FileSystem& files)
    : model_(std::move(model)), file_(std::move(partialFile)), hub_(std::move(hub)), progress_(std::move(progress)),
      files_(files) {}

void ModelFileDownload::run(const CancellationToken& cancellation) {
    if (cancellation.isCancelled()) throw CancellationError();
    initialiseTransferLibrary();
    Transfer transfer(model_, file_, progress_, files_, cancellation);
    // Built once from the starting offset; the same Range goes to every redirect hop.
    const HeaderList headers = requestHeaders(transfer.offset());
    const EasyHandle easy = makeRequest(hub_, headers.get(), transfer);
    std::optional<WebAddress> address = WebAddress::parse(model_.url);
    bool cancelled = false;
    for (int redirects = 0; address && !transfer.failure(); ++redirects) {
        // `redirects` counts the hops already followed: up to 11 requests are made, and a twelfth
        // address fails as too many redirects.
        if (redirects > maximumRedirects) {
            transfer.setFailure(std::make_exception_ptr(NetworkError::fromTransferCode(CURLE_TOO_MANY_REDIRECTS)));
            break;
        }
        curl_easy_setopt(easy.get(), CURLOPT_URL, address->text().c_str());
        transfer.setAddress(*address);
        const std::optional<CURLcode> result = perform(easy.get(), cancellation);
        if (!result) {
            cancelled = true;
            break;
        }
        // A failure stored by a callback wins over the library's generic abort code.
        if (*result != CURLE_OK && !transfer.failure()) transfer.setFailure(std::make_exception_ptr(NetworkError::fromTransferCode(*result)));
        // A redirect is followed only after its request ended without error.
        address = *result == CURLE_OK ? transfer.takeRedirect() : std::nullopt;
    }
    // Runs after any outcome, so bytes already written stay on disk for a later resume.
    transfer.closeFile();
    if (cancelled || cancellation.isCancelled()) throw CancellationError();
    if (transfer.failure()) std::rethrow_exception(transfer.failure());
    // Catches a 200 answer without an announced length that ended early.
    if (transfer.offset() != model_.size) throw ModelInstallError("Der Download ist unvollständig. Bitte fortsetzen.");
}

}  // namespace varnelo
