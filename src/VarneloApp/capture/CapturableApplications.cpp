/*
 * Lists the processes connected to the PulseAudio server for the source picker. The client list is
 * read under the connection's lock, and ClientCollector keeps the first named client of each
 * process ID other than this one. pickerOrder sorts them by priority and then by name with an ICU
 * collator, and puts the off and system-output entries first. requireCapturable lists again and
 * throws when the chosen process is gone.
 */
#include "VarneloApp/capture/CapturableApplications.hpp"

#include "MeetingCore/MeetingError.hpp"
#include "VarneloApp/capture/PulseConnection.hpp"

#include <pulse/introspect.h>
#include <unicode/coll.h>

#include <algorithm>
#include <charconv>
#include <memory>
#include <optional>
#include <set>
#include <unistd.h>

namespace varnelo {

namespace {

std::optional<std::int32_t> processID(const pa_proplist* properties) {
    const char* text = pa_proplist_gets(properties, PA_PROP_APPLICATION_PROCESS_ID);
    if (text == nullptr) return std::nullopt;
    const std::string_view digits(text);
    std::int32_t pid = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), pid);
    // For example "1234" gives 1234, while "12a", "0" or "-5" give no ID; the end check rejects a
    // parse that stops early.
    if (error != std::errc() || end != digits.data() + digits.size() || pid <= 0) return std::nullopt;
    return pid;
}

std::string property(const pa_proplist* properties, const char* key) {
    const char* value = pa_proplist_gets(properties, key);
    return value == nullptr ? std::string() : std::string(value);
}

// Collects the clients in the server's order, as the picker may show them.
struct ClientCollector {
    std::vector<CaptureApplication> applications;
    std::set<std::int32_t> seen;
    // This process is left out so the app never offers to capture itself.
    std::int32_t ownProcess = static_cast<std::int32_t>(::getpid());

    static void onClient(pa_context*, const pa_client_info* info, int endOfList, void* self) {
        // The callback runs once more at the end of the list, with no client info.
        if (endOfList != 0 || info == nullptr) return;
        static_cast<ClientCollector*>(self)->add(*info);
    }

    void add(const pa_client_info& info) {
        const auto pid = processID(info.proplist);
        // A process's first named client wins; seen is filled only after the name check, so a
        // nameless client does not hide a later named one.
        if (!pid || *pid == ownProcess || seen.contains(*pid)) return;
        std::string name = property(info.proplist, PA_PROP_APPLICATION_NAME);
        if (name.empty()) return;
        seen.insert(*pid);
        applications.push_back({*pid, std::move(name), property(info.proplist, PA_PROP_APPLICATION_PROCESS_BINARY)});
    }
};

std::unique_ptr<icu::Collator> caseInsensitiveCollator(const std::string& localeID) {
    UErrorCode status = U_ZERO_ERROR;
    // An empty ID means the process's default locale.
    const icu::Locale locale = localeID.empty() ? icu::Locale::getDefault() : icu::Locale(localeID.c_str());
    std::unique_ptr<icu::Collator> collator(icu::Collator::createInstance(locale, status));
    if (U_FAILURE(status) || !collator) {
        throw MeetingError::invalidData("Die Sortierung der Anwendungen ist nicht verfügbar.");
    }
    // Secondary strength tells accents apart but not case.
    collator->setStrength(icu::Collator::SECONDARY);
    return collator;
}

}  // namespace

std::vector<CaptureApplication> capturableApplications(PulseConnection& connection) {
    ClientCollector collector;
    {
        // The lock covers only the listing; sorting happens after it is released.
        const PulseConnection::Lock lock(connection);
        connection.await(pa_context_get_client_info_list(connection.context(), &ClientCollector::onClient, &collector));
    }
    return pickerOrder(std::move(collector.applications));
}

void requireCapturable(PulseConnection& connection, std::int32_t processID) {
    const auto running = capturableApplications(connection);
    const bool found = std::any_of(running.begin(), running.end(), [&](const CaptureApplication& entry) {
        // id > 0 keeps the two fixed entries, whose IDs are not positive, from matching.
        return entry.id == processID && entry.id > 0;
    });
    if (!found) throw MeetingError::invalidData("Die ausgewählte Anwendung ist nicht mehr verfügbar. Quellen neu laden.");
}

std::vector<CaptureApplication> pickerOrder(std::vector<CaptureApplication> running, const std::string& localeID) {
    const auto collator = caseInsensitiveCollator(localeID);
    std::stable_sort(running.begin(), running.end(), [&](const CaptureApplication& a, const CaptureApplication& b) {
        if (a.priority() != b.priority()) return a.priority() < b.priority();
        UErrorCode status = U_ZERO_ERROR;
        // Names equal at secondary strength, such as "Zoom" and "zoom", keep the server's order
        // because the sort is stable.
        return collator->compareUTF8(a.name, b.name, status) == UCOL_LESS;
    });
    // The two fixed entries always come first, unsorted.
    std::vector<CaptureApplication> list{CaptureApplication::off(), CaptureApplication::systemOutput()};
    list.insert(list.end(), running.begin(), running.end());
    return list;
}

}  // namespace varnelo
