/*
 * Records vibrations and accepted links, and decides which links may be opened: openUrl puts each
 * address through isOpenableUrl before it is stored or reaches the opener.
 */
#include "engine/services/device.h"

#include <algorithm>
#include <cctype>

#include "engine/core/log.h"

namespace eng {

void Device::vibrate() {
    World* w = world_ ? world_ : World::current();
    // Without a world there is no clock, and the call is recorded at time 0.
    vibrations_.push_back(w ? w->time().realTime() : 0.0);
}

bool Device::isOpenableUrl(std::string_view url) {
    constexpr std::string_view scheme = "https://";
    // Also keeps the loop below from reading past the end of a short string.
    if (url.size() <= scheme.size()) return false;
    for (std::size_t i = 0; i < scheme.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i]) return false;
    // Nothing a shell or an opener could read as a second argument or a control sequence.
    for (char c : url) {
        auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u == 0x7f || c == '"' || c == '\'' || c == '`' || c == '\\') return false;
    }
    const std::string_view rest = url.substr(scheme.size());
    // Cutting at the path, query or fragment first means an '@' further on isn't taken for the end
    // of the user part. From "user@:80/x" this leaves ":80", which is refused for lack of a host.
    const std::size_t hostEnd = std::min(rest.find_first_of("/?#"), rest.size());
    std::string_view host = rest.substr(0, hostEnd);
    if (const std::size_t at = host.rfind('@'); at != std::string_view::npos) host = host.substr(at + 1);
    return !host.empty() && host.front() != ':' && host.front() != '.';
}

bool Device::openUrl(std::string_view url) {
    if (!isOpenableUrl(url)) {
        std::string shown(url);
        for (char& c : shown)
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';  // one log line stays one line
        log::warn("device: refused to open '" + shown + "': only https links are opened");
        return false;
    }
    // Recorded before the opener runs, so a link that then fails to open is listed too.
    openedUrls_.emplace_back(url);
    if (!opener_) return true;
    if (opener_(openedUrls_.back())) return true;
    log::warn("device: could not open " + std::string(url));
    return false;
}

void Device::setLogEnabled(bool on) {
    log::setConsoleEnabled(on);
}
bool Device::logEnabled() const {
    return log::consoleEnabled();
}

}  // namespace eng
