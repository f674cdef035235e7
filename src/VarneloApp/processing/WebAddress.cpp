/*
 * Wraps a transfer library URL handle so that parsing, reading parts and resolving references all
 * go through that library, while the scheme is kept separately as written. Each WebAddress owns
 * its handle: copies duplicate it with curl_url_dup, moves hand it over, and Free releases it with
 * curl_url_cleanup. parse and resolve both build a handle, set the URL on it and pair it with the
 * written scheme of the given text; resolve falls back to the base's scheme for a relative
 * reference.
 */
#include "VarneloApp/processing/WebAddress.hpp"

#include <curl/curl.h>

namespace varnelo {
namespace {

std::string part(CURLU* handle, CURLUPart which, unsigned int flags = 0) {
    char* value = nullptr;
    // A failed get or a null result gives an empty string, so a missing part reads as empty; the
    // library's copy is freed once it has been taken over.
    if (curl_url_get(handle, which, &value, flags) != CURLUE_OK || value == nullptr) return {};
    std::string text(value);
    curl_free(value);
    return text;
}

bool isAlpha(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isSchemeCharacter(char c) {
    return isAlpha(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

// The scheme as written: the transfer library lower-cases it, but the check wants it exactly.
// Empty for a relative reference.
std::string writtenScheme(std::string_view text) {
    std::size_t length = 0;
    while (length < text.size() && isSchemeCharacter(text[length])) ++length;
    if (length == 0 || length == text.size() || text[length] != ':' || !isAlpha(text[0])) return {};
    return std::string(text.substr(0, length));
}

}  // namespace

void WebAddress::Free::operator()(Curl_URL* handle) const noexcept {
    curl_url_cleanup(handle);
}

WebAddress::WebAddress(std::unique_ptr<Curl_URL, Free> handle, std::string scheme)
    : handle_(std::move(handle)), scheme_(std::move(scheme)) {}

// Copying duplicates the handle, so two addresses never share one handle.
WebAddress::WebAddress(const WebAddress& other) : handle_(curl_url_dup(other.handle_.get())), scheme_(other.scheme_) {}

WebAddress& WebAddress::operator=(const WebAddress& other) {
    if (this != &other) {
        handle_.reset(curl_url_dup(other.handle_.get()));
        scheme_ = other.scheme_;
    }
    return *this;
}

WebAddress::~WebAddress() = default;

std::optional<WebAddress> WebAddress::parse(std::string_view text) {
    std::unique_ptr<Curl_URL, Free> handle(curl_url());
    // The text is copied into a std::string because the library needs a null-terminated string.
    if (!handle || curl_url_set(handle.get(), CURLUPART_URL, std::string(text).c_str(), 0) != CURLUE_OK) return std::nullopt;
    return WebAddress(std::move(handle), writtenScheme(text));
}

std::string WebAddress::scheme() const {
    return scheme_;
}

std::string WebAddress::host() const {
    return part(handle_.get(), CURLUPART_HOST);
}

std::string WebAddress::decodedPath() const {
    return part(handle_.get(), CURLUPART_PATH, CURLU_URLDECODE);
}

std::string WebAddress::text() const {
    return part(handle_.get(), CURLUPART_URL);
}

std::optional<WebAddress> WebAddress::resolve(std::string_view reference) const {
    // The base handle is duplicated, so setting the reference on it resolves against this address
    // without changing it.
    std::unique_ptr<Curl_URL, Free> handle(curl_url_dup(handle_.get()));
    if (!handle || curl_url_set(handle.get(), CURLUPART_URL, std::string(reference).c_str(), 0) != CURLUE_OK) {
        return std::nullopt;
    }
    // A relative reference keeps this address's scheme; an absolute one brings its own.
    std::string scheme = writtenScheme(reference);
    return WebAddress(std::move(handle), scheme.empty() ? scheme_ : std::move(scheme));
}

}  // namespace varnelo
