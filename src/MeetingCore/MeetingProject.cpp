/*
 * Maps a project to and from its JSON object of id and name, both required on reading.
 */
#include "MeetingCore/MeetingProject.hpp"

namespace varnelo {

Json MeetingProject::toJson() const {
    return {{"id", encodeJson(id)}, {"name", name}};
}

MeetingProject MeetingProject::fromJson(const Json& json) {
    return {requireKey<Uuid>(json, "id"), requireKey<std::string>(json, "name")};
}

}  // namespace varnelo
