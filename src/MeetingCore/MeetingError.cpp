#include "MeetingCore/MeetingError.hpp"
