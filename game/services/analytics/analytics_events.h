// The game's analytics calls: progression events (a status and one text), design events and the
// engine's custom events. Every text the screens report is listed in analytics_catalogue.h.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace analytics {

enum class Status { Start, Complete, Fail };

void progression(Status status, std::string_view text);
void design(std::string_view text);
void custom(std::string_view name, std::vector<std::pair<std::string, std::string>> params = {});

}  // namespace analytics
