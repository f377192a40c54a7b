/*
 * Parses the release manifest JSON into an UpdateManifest and checks each field's presence and
 * type. Any failure becomes one message. Top-level fields are read first, then each platform
 * entry, and the first error stops the parse. check_release_url splits the scheme, authority, port
 * and host by hand, then compares the lowercased host with the allowed names.
 */
#include "update_manifest.hpp"

#include <algorithm>
#include <cctype>
#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "text_clip.hpp"

namespace quillet {

namespace {

// Each byte goes through unsigned char, because std::tolower is undefined for negative char
// values.
std::string lower(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// `where` is appended after the key in messages, for example " for linux-x86_64", so an error in a
// platform entry names its platform. The top-level version passes "".
Result<std::string> required_string(const nlohmann::json& object, const char* key, std::string_view where) {
    auto it = object.find(key);
    if (it == object.end()) return Error{fmt::format("the update manifest lacks \"{}\"{}", key, where)};
    if (!it->is_string()) return Error{fmt::format("the update manifest's \"{}\"{} is not a text", key, where)};
    return it->get<std::string>();
}

// A missing key and a null value both give an empty string. Any other type that is not a string is
// an error.
Result<std::string> optional_string(const nlohmann::json& object, const char* key) {
    auto it = object.find(key);
    if (it == object.end() || it->is_null()) return std::string();
    if (!it->is_string()) return Error{fmt::format("the update manifest's \"{}\" is not a text", key)};
    return it->get<std::string>();
}

}  // namespace

Result<UpdateManifest> parse_update_manifest(std::string_view text) {
    nlohmann::json json;
    try {
        // nlohmann's parse throws on malformed input. Its message is clipped before it goes into
        // the returned error.
        json = nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& e) {
        return Error{fmt::format("the update manifest is not JSON: {}", clip_text(e.what(), kClipErrorBytes))};
    }
    if (!json.is_object()) return Error{"the update manifest is not a JSON object"};
    UpdateManifest manifest;
    auto version = required_string(json, "version", "");
    if (!version) return Error{version.error()};
    auto parsed = parse_version(version.value());
    if (!parsed) return Error{fmt::format("the update manifest's version: {}", clip_text(parsed.error(), kClipErrorBytes))};
    manifest.version = parsed.value();
    auto notes = optional_string(json, "notes");
    if (!notes) return Error{notes.error()};
    manifest.notes = notes.value();
    auto pub_date = optional_string(json, "pub_date");
    if (!pub_date) return Error{pub_date.error()};
    manifest.pub_date = pub_date.value();
    auto platforms = json.find("platforms");
    if (platforms == json.end()) return Error{"the update manifest lacks \"platforms\""};
    if (!platforms->is_object()) return Error{"the update manifest's \"platforms\" is not an object"};
    // The first entry that is not an object, or that lacks a text url or signature, fails the
    // whole manifest, so a partial platform map is never returned.
    for (const auto& [name, entry] : platforms->items()) {
        std::string where = fmt::format(" for {}", clip_text(name));
        if (!entry.is_object()) return Error{fmt::format("the update manifest's entry{} is not an object", where)};
        auto url = required_string(entry, "url", where);
        if (!url) return Error{url.error()};
        auto signature = required_string(entry, "signature", where);
        if (!signature) return Error{signature.error()};
        manifest.platforms[name] = UpdatePackage{url.value(), signature.value()};
    }
    return manifest;
}

Status check_release_url(std::string_view url, const ReleaseHosts& allowed) {
    auto refused = [&](std::string_view why) { return Error{fmt::format("refused the update address {}: {}", clip_text(url), why)}; };
    std::string_view rest;
    std::string scheme_end = lower(url.substr(0, std::min<size_t>(url.size(), 8)));
    if (scheme_end.starts_with("https://"))
        rest = url.substr(8);
    else if (scheme_end.starts_with("http://")) {
        if (!allowed.allow_plain_http) return refused("only HTTPS addresses are followed");
        rest = url.substr(7);
    } else {
        return refused("only HTTPS addresses are followed");
    }
    // The authority ends at the first '/', '?' or '#'. When none is present, find_first_of gives
    // npos and substr takes the whole rest.
    std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
    if (authority.find('@') != std::string_view::npos) return refused("the address carries user information");
    std::string_view host = authority;
    // The last ':' splits off a port, which must be one or more digits. "github.com:443" leaves
    // the host "github.com", while "github.com:" and "github.com:x" are refused.
    if (auto colon = host.rfind(':'); colon != std::string_view::npos) {
        auto port = host.substr(colon + 1);
        if (port.empty() || !std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return refused("the port is not a number");
        host = host.substr(0, colon);
    }
    std::string name = lower(host);
    // The match is exact, so a subdomain or a trailing dot passes only if it is listed. List
    // entries are compared as they are, so only lowercase entries can match.
    if (std::find(allowed.hosts.begin(), allowed.hosts.end(), name) == allowed.hosts.end())
        return refused("the host is not a release host of Quillet");
    return ok_status();
}

}  // namespace quillet
