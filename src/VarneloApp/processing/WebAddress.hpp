#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

struct Curl_URL;

namespace varnelo {

// An absolute web address as the transfer library reads it, so the address that is checked
// is exactly the address that is fetched.
class WebAddress {
public:
    // No value for text that is no absolute address.
    static std::optional<WebAddress> parse(std::string_view text);

    WebAddress(const WebAddress& other);
    WebAddress& operator=(const WebAddress& other);
    WebAddress(WebAddress&&) noexcept = default;
    WebAddress& operator=(WebAddress&&) noexcept = default;
    ~WebAddress();

    // The scheme as written (not lower-cased), e.g. "https".
    std::string scheme() const;
    // The host as written, without port and user; empty when there is none.
    std::string host() const;
    // The path with percent escapes decoded.
    std::string decodedPath() const;
    // The whole address in the form the transfer library sends.
    std::string text() const;

    // `reference` (absolute, or relative to this address, as in a Location header) resolved
    // against this address; no value when it is no valid reference.
    std::optional<WebAddress> resolve(std::string_view reference) const;

private:
    struct Free {
        void operator()(Curl_URL* handle) const noexcept;
    };
    WebAddress(std::unique_ptr<Curl_URL, Free> handle, std::string scheme);

    std::unique_ptr<Curl_URL, Free> handle_;
    std::string scheme_;
};

}  // namespace varnelo
