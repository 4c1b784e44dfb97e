#include "game/services/ads/links.h"

#include <algorithm>
#include <cctype>

#include "engine/core/log.h"
#include "engine/services/device.h"
#include "game/services/ads/ad_config.h"

namespace VornaPkg {

namespace {

bool isPackageIdentifier(std::string_view id) {
    if (id.empty() || id.front() == '.') return false;
    return std::all_of(id.begin(), id.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_';
    });
}

bool isPrefixWithPackage(std::string_view url, std::string_view prefix) {
    return !prefix.empty() && url.starts_with(prefix) && isPackageIdentifier(url.substr(prefix.size()));
}

std::string printable(std::string_view url) {
    std::string s(url);
    for (char& c : s)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
    return s;
}

}  // namespace

bool isAllowedLink(std::string_view url) {
    const AdConfig::Links& links = adConfig().links;
    bool configured = (!links.privacyPolicy.empty() && url == links.privacyPolicy) ||
                      isPrefixWithPackage(url, links.storePage) ||
                      isPrefixWithPackage(url, links.promotionStorePage);
    return configured && eng::Device::isOpenableUrl(url);
}

bool openAllowedLink(std::string_view url) {
    if (!isAllowedLink(url)) {
        eng::log::warn("ads: refused to open '" + printable(url) +
                       "': not an https store, privacy or promotion address of the ad settings");
        return false;
    }
    eng::World* w = eng::World::current();
    eng::Device* device = w ? w->system<eng::Device>() : nullptr;
    if (!device) {
        eng::log::warn("ads: no device to open '" + printable(url) + "'");
        return false;
    }
    return device->openUrl(url);
}

bool openStorePage(std::string_view packageIdentifier) {
    return openAllowedLink(adConfig().links.storePage + std::string(packageIdentifier));
}

bool openPrivacyPolicy() {
    return openAllowedLink(adConfig().links.privacyPolicy);
}

bool openPromotedApp(std::string_view packageIdentifier) {
    return openAllowedLink(adConfig().links.promotionStorePage + std::string(packageIdentifier));
}

}  // namespace VornaPkg
