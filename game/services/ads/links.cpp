/*
 * Builds links from the ad settings and opens them through one gate. The three page functions join
 * a configured address with an identifier, or take it whole, and pass the text to openAllowedLink
 * without checking it themselves. The gate takes the link and the configured addresses apart with
 * parseHttps and compares them piece by piece, so that text which merely looks alike does not
 * match. Only a link that passes reaches the device.
 */
#include "game/services/ads/links.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include "engine/core/log.h"
#include "engine/services/device.h"
#include "game/services/ads/ad_config.h"

namespace VornaPkg {

namespace {

// Neither '/', '&', '%' nor '#' is accepted, so an identifier joined to a prefix cannot add a path
// segment, a second query parameter or an escape.
bool isPackageIdentifier(std::string_view id) {
    if (id.empty() || id.front() == '.') return false;
    return std::all_of(id.begin(), id.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_';
    });
}

bool equalNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// An absolute https address taken apart: "https://host[:port]/path[?query]". No user-info, no
// fragment, a host of letters, digits, '-' and '.', and a path without "." or ".." segments.
struct Address {
    // These views point into the text given to parseHttps, which must outlive the Address.
    std::string_view authority;  // host and port, as written
    std::string_view path;
    std::optional<std::string_view> query;
};

std::optional<Address> parseHttps(std::string_view url) {
    constexpr std::string_view scheme = "https://";
    if (url.size() < scheme.size() || !equalNoCase(url.substr(0, scheme.size()), scheme)) return std::nullopt;
    std::string_view rest = url.substr(scheme.size());
    Address a;
    // find_first_of gives npos when the address ends after the host; min turns that into the full
    // length.
    const std::size_t authorityEnd = std::min(rest.find_first_of("/?#"), rest.size());
    a.authority = rest.substr(0, authorityEnd);
    rest.remove_prefix(authorityEnd);
    // The split is at the first colon, so "user:pw@host" yields the port "pw@host", which fails
    // the digit test below; "user@host" fails on '@' in the host.
    const std::size_t colon = a.authority.find(':');
    const std::string_view host = a.authority.substr(0, colon);
    const std::string_view port = colon == std::string_view::npos ? "" : a.authority.substr(colon + 1);
    auto hostChar = [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.';
    };
    auto digit = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; };
    if (host.empty() || host.front() == '.' || host.front() == '-' ||
        !std::all_of(host.begin(), host.end(), hostChar) ||
        (colon != std::string_view::npos && (port.empty() || !std::all_of(port.begin(), port.end(), digit))))
        return std::nullopt;  // user-info ('@'), an empty host, anything else
    if (rest.find('#') != std::string_view::npos) return std::nullopt;
    const std::size_t q = rest.find('?');
    a.path = rest.substr(0, q);
    if (q != std::string_view::npos) a.query = rest.substr(q + 1);
    // Visits the text between slashes: "/store/apps" gives "store" with at 0 and end 6, then
    // "apps" with at 6 and end 11. A non-empty path starts with '/', because the authority ended
    // there.
    for (std::size_t at = 0; at < a.path.size();) {
        const std::size_t end = std::min(a.path.find('/', at + 1), a.path.size());
        const std::string_view segment = a.path.substr(at + 1, end - at - 1);
        // Any '%' is refused because "%2e%2e" is another spelling of ".." and would get past the
        // plain comparison.
        if (segment == "." || segment == ".." || segment.find('%') != std::string_view::npos)
            return std::nullopt;
        at = end;
    }
    return a;
}

bool sameAuthority(const Address& a, const Address& b) {
    // The port is compared as written, so "host" and "host:443" count as different.
    return equalNoCase(a.authority, b.authority);
}

// `url` is `prefix` (an address of the settings) followed by a package identifier: on the same host,
// and either in the query the prefix ends with ("...details?id=") or as a last path segment after
// a prefix ending in '/'. A prefix that ends anywhere else widens nothing: it matches no link.
bool isPrefixWithPackage(std::string_view url, std::string_view prefix) {
    const auto link = parseHttps(url), base = parseHttps(prefix);
    if (!link || !base || !sameAuthority(*link, *base)) return false;
    if (base->query) {
        // With a prefix query "id=", the link query "id=com.a" leaves "com.a" and matches;
        // "id=com.a&x=1" leaves an '&' and does not.
        return link->path == base->path && link->query && link->query->starts_with(*base->query) &&
               isPackageIdentifier(link->query->substr(base->query->size()));
    }
    // The prefix "/apps/" accepts "/apps/com.a" but not "/apps/com.a/b". Without the closing
    // slash, "/apps" would also match the start of "/appsother".
    return !link->query && base->path.ends_with('/') && link->path.starts_with(base->path) &&
           isPackageIdentifier(link->path.substr(base->path.size()));
}

bool isSameAddress(std::string_view url, std::string_view configured) {
    const auto link = parseHttps(url), page = parseHttps(configured);
    // The queries are compared as optionals, so an address ending in a bare "?" differs from one
    // with no query at all.
    return link && page && sameAuthority(*link, *page) && link->path == page->path &&
           link->query == page->query;
}

// Replaces control characters, so that a refused link cannot break the log line or start a new
// one.
std::string printable(std::string_view url) {
    std::string s(url);
    for (char& c : s)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
    return s;
}

}  // namespace

bool isAllowedLink(std::string_view url) {
    const AdConfig::Links& links = adConfig().links;
    // A setting that does not parse as https makes its comparison false, so a bad setting blocks
    // links and opens none.
    bool configured = isSameAddress(url, links.privacyPolicy) || isPrefixWithPackage(url, links.storePage) ||
                      isPrefixWithPackage(url, links.promotionStorePage);
    return configured && eng::Device::isOpenableUrl(url);
}

bool openAllowedLink(std::string_view url) {
    if (!isAllowedLink(url)) {
        eng::log::warn("ads: refused to open '" + printable(url) +
                       "': not an https store, privacy or promotion address of the ad settings");
        return false;
    }
    // These are free functions with no component to ask, so the device comes from the current
    // world, which may be absent.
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
