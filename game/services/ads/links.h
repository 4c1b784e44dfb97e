// Links the ad package opens: the app's store page, the privacy-policy page and the promoted apps'
// store pages, all from the ad settings. A link opens only through the device, and only when read
// as an address it is one of those exactly: https, the configured host and port, no user-info, the
// configured path (prefixes at a segment boundary); anything else is refused with a log line and
// opens nothing, and a setting that could widen what opens matches nothing.
#pragma once

#include <string>
#include <string_view>

namespace VornaPkg {

// The store page of a package identifier (letters, digits, '.', '_').
bool openStorePage(std::string_view packageIdentifier);
bool openPrivacyPolicy();
bool openPromotedApp(std::string_view packageIdentifier);
// The gate every link goes through; true when the device accepted it.
bool openAllowedLink(std::string_view url);
bool isAllowedLink(std::string_view url);

}  // namespace VornaPkg
