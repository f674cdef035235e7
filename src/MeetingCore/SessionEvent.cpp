/*
 * Builds and stores log events: the public constructor stamps a fresh random id and the current
 * time before delegating to the private full constructor, which fromJson also uses to restore
 * every stored field as read.
 */
#include "MeetingCore/SessionEvent.hpp"

namespace varnelo {

SessionEvent::SessionEvent(std::string kind, std::optional<std::string> detail)
    : SessionEvent(Uuid::random(), Date::now(), std::move(kind), std::move(detail)) {}

SessionEvent::SessionEvent(Uuid id, Date date, std::string kind, std::optional<std::string> detail)
    : id_(id), date_(date), kind_(std::move(kind)), detail_(std::move(detail)) {}

Json SessionEvent::toJson() const {
    Json object = {{"id", encodeJson(id_)}, {"date", encodeJson(date_)}, {"kind", kind_}};
    // The detail key is written only when present, matching optionalKey on the way back.
    putOptional(object, "detail", detail_);
    return object;
}

SessionEvent SessionEvent::fromJson(const Json& json) {
    return {requireKey<Uuid>(json, "id"), requireKey<Date>(json, "date"), requireKey<std::string>(json, "kind"),
            optionalKey<std::string>(json, "detail")};
}

}  // namespace varnelo
