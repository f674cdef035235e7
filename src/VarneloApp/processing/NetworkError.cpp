/*
 * Turns a transfer library error number into a NetworkError whose description is a German sentence
 * for the user. Related CURLcodes share one sentence, grouped as timeout, name lookup, connection,
 * interrupted transfer, certificate or TLS trouble and redirects. Any other code gets a general
 * sentence that carries the number.
 */
#include "VarneloApp/processing/NetworkError.hpp"

#include <curl/curl.h>

namespace varnelo {
namespace {

std::string sentenceFor(CURLcode code) {
    switch (code) {
        case CURLE_OPERATION_TIMEDOUT:
            return "Zeitüberschreitung bei der Anforderung.";
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
            return "Es wurde kein Server mit dem angegebenen Hostnamen gefunden.";
        case CURLE_COULDNT_CONNECT:
            return "Es konnte keine Verbindung zum Server hergestellt werden.";
        case CURLE_PARTIAL_FILE:
        case CURLE_RECV_ERROR:
        case CURLE_SEND_ERROR:
        case CURLE_GOT_NOTHING:
        case CURLE_HTTP2:
        case CURLE_HTTP2_STREAM:
            return "Die Netzwerkverbindung wurde unterbrochen.";
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_ISSUER_ERROR:
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        case CURLE_SSL_INVALIDCERTSTATUS:
            return "Ein SSL-Fehler ist aufgetreten. Eine sichere Verbindung zum Server kann nicht hergestellt werden.";
        case CURLE_TOO_MANY_REDIRECTS:
            return "Zu viele Umleitungen.";
        default:
            // Every unlisted code ends here, including one outside the CURLcode enumeration, and
            // its number is kept in the sentence for diagnosis.
            return "Der Download ist fehlgeschlagen (Netzwerkfehler " + std::to_string(static_cast<int>(code)) + ").";
    }
}

}  // namespace

NetworkError NetworkError::fromTransferCode(int code) {
    // The number is stored unchanged as code() next to the sentence chosen for it.
    return {code, sentenceFor(static_cast<CURLcode>(code))};
}

}  // namespace varnelo
