#pragma once
// A minisign key pair made with the minisign tool for one test, and files
// signed with it (legacy or prehashed).

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "temp_dir.hpp"

namespace quillet::test_support {

class MinisignKeys {
public:
    MinisignKeys() { ok_ = run("minisign -G -W -p " + path("key.pub") + " -s " + path("key.sec") + " >/dev/null 2>&1"); }
    bool ok() const { return ok_; }

    // The key file as minisign writes it ("untrusted comment: ..." and the key line).
    std::string public_key_file() const { return read("key.pub"); }

    // The ".minisig" text for `data`; prehashed unless `legacy`.
    std::string sign(const std::string& data, bool legacy = false, const std::string& trusted_comment = "release") const {
        write("data", data);
        std::string cmd = "minisign -S " + std::string(legacy ? "-l " : "") + "-s " + path("key.sec") + " -m " + path("data") + " -x " +
                          path("data.minisig") + " -t '" + trusted_comment + "' >/dev/null 2>&1";
        if (!run(cmd)) return {};
        return read("data.minisig");
    }

    // Standard Base64 with padding, as the 152-character key text is written.
    static std::string base64(const std::string& bytes) {
        static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        std::string out;
        size_t i = 0;
        for (; i + 2 < bytes.size(); i += 3) {
            unsigned n = (uint8_t(bytes[i]) << 16) | (uint8_t(bytes[i + 1]) << 8) | uint8_t(bytes[i + 2]);
            for (int shift : {18, 12, 6, 0}) out += alphabet[(n >> shift) & 63];
        }
        if (i + 1 == bytes.size()) {
            unsigned n = uint8_t(bytes[i]) << 16;
            out += alphabet[(n >> 18) & 63];
            out += alphabet[(n >> 12) & 63];
            out += "==";
        } else if (i + 2 == bytes.size()) {
            unsigned n = (uint8_t(bytes[i]) << 16) | (uint8_t(bytes[i + 1]) << 8);
            for (int shift : {18, 12, 6}) out += alphabet[(n >> shift) & 63];
            out += '=';
        }
        return out;
    }

private:
    std::string path(const std::string& name) const { return (dir_.path() / name).string(); }
    static bool run(const std::string& cmd) { return std::system(cmd.c_str()) == 0; }
    std::string read(const std::string& name) const {
        std::ifstream in(dir_.path() / name, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    void write(const std::string& name, const std::string& text) const {
        std::ofstream out(dir_.path() / name, std::ios::binary | std::ios::trunc);
        out << text;
    }

    TempDir dir_;
    bool ok_ = false;
};

}  // namespace quillet::test_support
