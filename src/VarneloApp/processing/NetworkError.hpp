#pragma once

#include <exception>
#include <string>

namespace varnelo {

// A transfer that the network ended: no connection, a refused certificate, a dropped
// connection, a server that stopped sending. It carries the transfer library's error number
// (CURLcode) for diagnosis and a German sentence for the user as its description.
class NetworkError : public std::exception {
public:
    // The German sentence for one CURLcode.
    static NetworkError fromTransferCode(int code);

    int code() const noexcept { return code_; }
    const std::string& message() const noexcept { return message_; }
    const char* what() const noexcept override { return message_.c_str(); }

private:
    NetworkError(int code, std::string message) : code_(code), message_(std::move(message)) {}

    int code_;
    std::string message_;
};

}  // namespace varnelo
